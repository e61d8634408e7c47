// pxa-shots: starts the tray program as pxa does and walks through its menu and windows,
// saving a screenshot of each into the folder given as the first argument. Used by
// scripts/shots.sh under Xvfb, so that every window can be looked at after a change.
//
// The walk is made once in every skin of the skin menu, into a folder per skin named after it
// (OUT_DIR/墨夜黑/…); without skins, into OUT_DIR itself.

#include "Features.h"
#include "MainFrm.h"
#include "PxaApplication.h"
#include "Startup.h"
#include "gui/PassFrm.h"
#include "gui/WaitFrm.h"
#include "gui/kmwDateCtrl.h"
#include "reminders/TodayWarnFrm.h"
#include "reminders/WarnEditFrm.h"
#include "reminders/WarnInfoFrm.h"
#include "users/LoginFrm.h"
#include "users/NewUserFrm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

QString outDir;  // where the shots of the current skin go
QElapsedTimer sinceStart;

// Resident memory of this process in kB, from /proc.
long ResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The whole screen, or the part a window covers (with a margin for its shadow).
void Shot(const QString& name, const QWidget* window = nullptr) {
    Wait(400);
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap pixmap = screen->grabWindow(0);
    if (window) pixmap = pixmap.copy(window->frameGeometry().adjusted(-4, -4, 4, 4));
    const QString file = QDir(outDir).filePath(name + QStringLiteral(".png"));
    pixmap.save(file);
    std::printf("%s\n", qPrintable(file));
}

void ShowMenuTour(TMainForm& form) {
    const QPoint at(QGuiApplication::primaryScreen()->geometry().width() - 520, 40);
    form.pmMain->popup(at);
    Shot(QStringLiteral("menu"));
    for (const char* name : {"N21", "N4", "N17", "N20", "N10", "miSkin"}) {
        QAction* item = form.item(QString::fromLatin1(name));
        form.pmMain->setActiveAction(item);
        Wait(200);
        if (QString::fromLatin1(name) == u"N10") {
            QMenu* system = item->menu();
            system->setActiveAction(form.item(QStringLiteral("miSystem")));
        }
        Shot(QStringLiteral("menu-") + QString::fromLatin1(name));
    }
    form.pmMain->hide();
}

// A query typed into a look-up window, so that its screenshot shows an answer.
void AskSample(QWidget* window, const QString& sample) {
    if (sample.isEmpty()) return;
    if (auto* tabs = window->findChild<QTabBar*>(QStringLiteral("TabControl1")))
        tabs->setCurrentIndex(1);
    auto* edit = window->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* query = window->findChild<QPushButton*>(QStringLiteral("btnQuery"));
    if (!edit || !query) return;
    edit->setText(sample);
    query->click();
}

void WindowTour(TMainForm& form) {
    // Every menu item that opens a window of its own, with a sample query where it has one.
    const std::pair<const char*, const char*> items[] = {
        {"N9", ""},            {"N19", ""},    {"N22", ""},    {"N5", "11010119491231202X"},
        {"N8", "13800138000"}, {"N6", "北京"}, {"N7", "0755"}, {"N18", ""}};
    for (const auto& [name, sample] : items) {
        QAction* item = form.item(QString::fromLatin1(name));
        if (!item || !item->isEnabled()) continue;
        item->trigger();
        Wait(300);
        QWidget* window = QApplication::activeWindow();
        if (!window) continue;
        AskSample(window, QString::fromUtf8(sample));
        Shot(QStringLiteral("window-") + QString::fromLatin1(name), window);
        // The calendar once more with a year being typed: the edit and its arrows on the bar.
        if (auto* bar = window->findChild<TkmwYearCtrl*>()) {
            bar->startYearEntry();
            Shot(QStringLiteral("window-") + QString::fromLatin1(name) + QStringLiteral("-year"),
                 window);
        }
        window->close();
    }
}

// The browser restore, once per page.
void ShootBrowserRestore(TMainForm& form) {
    QAction* item = form.item(QStringLiteral("IE1"));
    if (!item || !item->isEnabled()) return;
    item->trigger();
    Wait(300);
    QWidget* window = QApplication::activeWindow();
    if (!window) return;
    auto* pages = window->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    for (int page = 0; pages && page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        Shot(QStringLiteral("window-IE1-%1").arg(page + 1), window);
    }
    window->close();
}

// Runs `open`, which shows a modal dialog; `fill` types into it, then it is shot as `name` and
// closed.
void ShootModal(const QString& name, const std::function<void()>& open,
                const std::function<void(QWidget*)>& fill = {}) {
    QTimer::singleShot(900, [name, fill] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (fill) fill(w);
            Shot(name, w);
            w->close();
        }
    });
    open();
}

void Type(QWidget* dialog, const char* edit, const QString& text) {
    if (auto* e = dialog->findChild<QLineEdit*>(QString::fromLatin1(edit))) e->setText(text);
}

// The memory defragmenter during a run of this machine's memory: shot when a fifth is done,
// then closed, which stops the run and gives the memory back.
void ShootMemDefrag(TMainForm& form) {
    QAction* item = form.item(QStringLiteral("N11"));
    if (!item || !item->isEnabled()) return;
    QTimer::singleShot(900, [] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        auto* bar = w->findChild<QProgressBar*>(QStringLiteral("PB"));
        auto* start = w->findChild<QPushButton*>(QStringLiteral("btnDraf"));
        auto* close = w->findChild<QPushButton*>(QStringLiteral("btnClose"));
        if (!bar || !start || !close) {
            w->close();
            return;
        }
        QObject::connect(bar, &QProgressBar::valueChanged, w, [w, close](int value) {
            if (value < 20 || !w->isVisible()) return;
            Shot(QStringLiteral("window-N11"), w);
            close->click();
        });
        start->click();
    });
    item->trigger();
}

// The reminder windows: the editor in both kinds, today's list and an alert.
void ShootReminders() {
    ShootModal(
        QStringLiteral("warnedit-single"),
        [] { ExecuteWarnEdit(nullptr, -1, TWarnEditForm::NewMode); },
        [](QWidget* w) { Type(w, "Edit1", QObject::tr("给客户回电话")); });
    ShootModal(
        QStringLiteral("warnedit-repeating"),
        [] { ExecuteWarnEdit(nullptr, -1, TWarnEditForm::NewMode); },
        [](QWidget* w) {
            Type(w, "Edit1", QObject::tr("喝杯水，休息一下眼睛"));
            if (auto* repeating = w->findChild<QRadioButton*>(QStringLiteral("RadioButton2")))
                repeating->click();
        });
    ShootModal(QStringLiteral("todaywarn"), [] { ExecuteTodayWarn(); });
    TWarnInfoForm* alert =
        ShowWarnInfo(nullptr, QObject::tr("给客户回电话\r\n喝杯水，休息一下眼睛"), true, 0);
    Wait(400);
    Shot(QStringLiteral("alert"), alert);
    alert->close();
}

void DialogTour(TMainForm& form) {
    ShootBrowserRestore(form);
    ShootReminders();
    ShootMemDefrag(form);
    ShootModal(QStringLiteral("wait"),
               [] { ExecuteWait(QObject::tr("关机"), QObject::tr("30秒后关闭计算机"), 30); });
    // Passwords typed in, to show their masks.
    ShootModal(
        QStringLiteral("login"), [] { ExecuteLogin(); },
        [](QWidget* w) { Type(w, "edtPass", QStringLiteral("mima123")); });
    ShootModal(
        QStringLiteral("newuser"), [] { ExecuteNewUser(); },
        [](QWidget* w) {
            Type(w, "edtUser", QObject::tr("李四"));
            Type(w, "edtPass", QStringLiteral("mima123"));
            Type(w, "edtPass2", QStringLiteral("mima12"));
        });
    ShootModal(
        QStringLiteral("password"), [] { InputPassword(); },
        [](QWidget* w) { Type(w, "Edit1", QStringLiteral("mima")); });
    ShootModal(
        QStringLiteral("checkpassword"), [] { ExecuteCheckPassword(); },
        [](QWidget* w) {
            Type(w, "edtPass", QStringLiteral("mima123"));
            Type(w, "edtExtPass", QStringLiteral("fujia"));
        });
    // A message box: what "磁盘碎片整理" answers on a desktop without a defragmenter.
    const QList<QAction*> system = form.miSystem->actions();
    if (!system.isEmpty())
        ShootModal(QStringLiteral("message"), [&system] { system.first()->trigger(); });
}

}  // namespace

int main(int argc, char** argv) {
    sinceStart.start();
    PxaApplication app(argc, argv);
    RegisterAllFeatures(Features());
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs("usage: pxa-shots OUT_DIR [pxa arguments]\n", stderr);
        return 2;
    }
    outDir = args.takeFirst();
    QDir().mkpath(outDir);

    StartupHooks hooks;
    hooks.dataOverride = qEnvironmentVariable("PXA_DATA");
    hooks.openTool = OpenRegisteredTool;
    hooks.signIn = SignIn;
    hooks.runTray = [] {
        TMainForm form;
        std::printf("tray icon ready %lld ms after the process started\n", sinceStart.elapsed());
        Wait(3000);  // the start balloon; then the program idles
        std::printf("resident memory when idle: %ld kB\n", ResidentKb());
        Shot(QStringLiteral("tray"));
        const QString root = outDir;
        const QList<QAction*> skins = form.miSkin->actions();
        for (QAction* skin : skins) {
            skin->trigger();
            outDir = QDir(root).filePath(skin->text());
            QDir().mkpath(outDir);
            ShowMenuTour(form);
            WindowTour(form);
            DialogTour(form);
        }
        if (skins.isEmpty()) {
            ShowMenuTour(form);
            WindowTour(form);
            DialogTour(form);
        }
        return 0;
    };
    return RunPxa(args, hooks);
}
