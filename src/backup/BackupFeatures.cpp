// The backup window's place in the program, and the daily copy of the data folder: made at
// the tray program's start and in the first minute of every new day; a failure is told once
// a day in a balloon and never stops the program.

#include "DailyCopy.h"
#include "DataManagerFrm.h"
#include "core/Clock.h"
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
        const QDate today = Now().date();
        if (today == lastDay_ || running_) return;
        lastDay_ = today;
        if (!DailyCopyEnabled()) return;
        // Copying a large database takes a while: never on the thread that draws the windows.
        auto made = std::make_shared<Status>();
        running_ = QThread::create([made, path = DataPath, today] {
            *made = MakeDailyCopy(path, today);
        });
        connect(running_, &QThread::finished, this, [this, made] {
            running_->deleteLater();
            running_ = nullptr;
            if (!*made)
                if (TkmwTrayIconOk* tray = host_.trayIcon())
                    tray->ShowBalloon(QObject::tr("每日自动备份"), made->message(), 2, 10);
        });
        running_->start(QThread::LowPriority);
    }

    TrayHost& host_;
    QDate lastDay_;
    QThread* running_ = nullptr;
};

}  // namespace

void RegisterBackup(FeatureRegistry& registry) {
    registry.addCommand(QStringLiteral("数据备份与恢复"), [](int) { ShowDataManager(); });
    registry.addStartStep([](TrayHost& host) { new DailyCopier(host); });
}
