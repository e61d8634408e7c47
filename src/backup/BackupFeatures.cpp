// The backup window's place in the program, and the daily copy of the data folder: made at
// the tray program's start and in the first minute of every new day; a failure is told once
// a day in a balloon and never stops the program. The same minute check notices when data.db
// has been deleted or replaced under the running program.

#include "DailyCopy.h"
#include "DataManagerFrm.h"
#include "core/Clock.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "gui/FeatureRegistry.h"
#include "gui/kmwTrayIconOk.h"

#include <QThread>
#include <QTimer>

#include <memory>

namespace {

class DailyCopier : public QObject {
public:
    explicit DailyCopier(TrayHost& host) : QObject(host.mainForm()), host_(host) {
        auto* minute = new QTimer(this);
        minute->setInterval(60 * 1000);
        connect(minute, &QTimer::timeout, this, &DailyCopier::check);
        minute->start();
        check();
    }

    ~DailyCopier() override {
        // The program is ending: let a copy under way finish rather than leave it half made.
        if (running_) running_->wait();
        delete running_;
    }

private:
    void check() {
        watchDataFile();
        const QDate today = Now().date();
        if (today == lastDay_ || running_ || dataFileGone_) return;
        lastDay_ = today;
        if (!DailyCopyEnabled()) return;
        // Copying a large database takes a while: never on the thread that draws the windows.
        auto made = std::make_shared<Status>();
        running_ =
            QThread::create([made, path = DataPath, today] { *made = MakeDailyCopy(path, today); });
        connect(running_, &QThread::finished, this, [this, made] {
            running_->deleteLater();
            running_ = nullptr;
            if (!*made)
                if (TkmwTrayIconOk* tray = host_.trayIcon())
                    tray->ShowBalloon(QObject::tr("每日自动备份"), made->message(), 2, 10);
        });
        running_->start(QThread::LowPriority);
    }

    // What the program saves into a deleted data.db is lost when it ends: said once, with the
    // offer to go back to the newest daily copy.
    void watchDataFile() {
        if (dataFileGone_ || !DM || TerminateRequested() || !DM->databaseFileGone()) return;
        dataFileGone_ = true;
        const QString gone = DatabaseFileGoneText();
        const auto copy = NewestIntactDailyCopy(DataPath);
        if (!copy) {
            ShowError(gone + QObject::tr("\r\n请退出本软件，检查数据文件夹后重新启动。"));
            return;
        }
        if (AskYesNo(gone +
                     QObject::tr("\r\n最近一份完好的每日备份是 %1 的。是否现在恢复到这份备份？"
                                 "\r\n（本软件将退出，恢复完成后自动重新启动；"
                                 "被替换的文件会移到备份文件夹中保存。）")
                         .arg(copy->day.toString(QStringLiteral("yyyy-MM-dd")))))
            RestoreDailyCopyAtExit(copy->day);
    }

    TrayHost& host_;
    bool dataFileGone_ = false;
    QDate lastDay_;
    QThread* running_ = nullptr;
};

}  // namespace

void RegisterBackup(FeatureRegistry& registry) {
    registry.addCommand(Commands::Backup, QT_TRANSLATE_NOOP("Commands", "数据备份与恢复"),
                        [](int) { ShowDataManager(); });
    registry.addStartStep(StartPhase::Services, [](TrayHost& host) { new DailyCopier(host); });
}
