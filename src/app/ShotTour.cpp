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
#include "addressbook/TxlFrm.h"
#include "addressbook/TxlRecords.h"
#include "core/Categories.h"
#include "core/Clock.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "core/MessageSink.h"
#include "core/ShortCut.h"
#include "fileshred/FileClrFrm.h"
#include "filesplit/FileSpFrm.h"
#include "gui/ExtPassWordFrm.h"
#include "gui/FileDialogs.h"
#include "gui/PassFrm.h"
#include "gui/SingleWindow.h"
#include "gui/WaitFrm.h"
#include "gui/kmwDateCtrl.h"
#include "gui/kmwTrayIconOk.h"
#include "hotkeys/HotKeyFrm.h"
#include "hotkeys/HotKeyTable.h"
#include "messenger/NetMsgFrm.h"
#include "messenger/NetSendTransport.h"
#include "pwsafe/PwSaveEditFrm.h"
#include "pwsafe/PwSaveFrm.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/SafeSetupFrm.h"
#include "pwsafe/Vault.h"
#include "reminders/TodayWarnFrm.h"
#include "reminders/WarnEditFrm.h"
#include "reminders/WarnInfoFrm.h"
#include "urls/AddUrlClassFrm.h"
#include "urls/AddUrlFrm.h"
#include "urls/UrlManagerFrm.h"
#include "users/LoginFrm.h"
#include "users/NewUserFrm.h"
#include "worklog/WorkLogEditFrm.h"
#include "worklog/WorkLogFrm.h"
#include "worklog/WorkLogRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>
#include <utility>

namespace {

QString outDir;  // where the shots of the current skin go
QElapsedTimer sinceStart;

// Ctrl+Alt+K, held by "another program" of the desktop for the whole tour, and the built-in
// function that the tour gives that key: the menu, the hotkey list and the editor show how a
// key that is not live is marked.
constexpr quint16 HeldKey = scCtrl | scAlt | 'K';
const char* const HeldKeyFunction = "通讯录";

// A second connection to the X server takes Ctrl+Alt+K as a hotkey tool would; null without X.
xcb_connection_t* HoldKeyElsewhere() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, XK_k);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // With CapsLock and NumLock in every state, as the tray program takes its keys.
    const uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                              XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    if (codes && codes[0] != XCB_NO_SYMBOL)
        for (const uint16_t lock : locks)
            xcb_grab_key(c, 1, root, uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | lock),
                         codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    std::free(codes);
    xcb_key_symbols_free(symbols);
    xcb_flush(c);
    return c;
}

// The held key on its built-in function, before the tray program takes its keys.
void GiveTheHeldKey() {
    const auto rows = HotKeyRows();
    if (!rows) return;
    for (HotKeyRow row : *rows)
        if (row.fileName == QString::fromUtf8(HeldKeyFunction)) {
            row.keyValue = HeldKey;
            (void)UpdateHotKey(row);
        }
}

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

// A part of the screen.
void ShotArea(const QString& name, const QRect& area) {
    Wait(400);
    const QPixmap pixmap = QGuiApplication::primaryScreen()->grabWindow(0).copy(area);
    const QString file = QDir(outDir).filePath(name + QStringLiteral(".png"));
    pixmap.save(file);
    std::printf("%s\n", qPrintable(file));
}

// The URL manager open, then docked at the top edge and folded into its strip (the top of the
// screen around it). Its timer is stopped: the folding follows the steps taken here, not the
// pointer of the virtual screen.
void ShootUrlManager(TMainForm& form) {
    QAction* item = form.item(QStringLiteral("N23"));
    if (!item || !item->isEnabled()) return;
    item->trigger();
    Wait(300);
    QPointer<TUrlManagerForm> window =
        qobject_cast<TUrlManagerForm*>(FeatureWindows().find(QStringLiteral("TUrlManagerForm")));
    if (!window) return;
    window->Timer1->stop();
    Shot(QStringLiteral("window-N23"), window);
    window->move(window->x(), window->screenTop() - 20);
    window->moveFinished();
    Wait(200);
    window->foldStep(window->frameGeometry().bottomRight() + QPoint(100, 100));
    const QRect strip = window->frameGeometry();
    ShotArea(QStringLiteral("window-N23-folded"),
             QRect(strip.left() - 40, strip.top(), strip.width() + 80, 40));
    window->foldStep(strip.center());
    Shot(QStringLiteral("window-N23-docked"), window);
    // Gone at once: the tour runs inside an event loop that would keep a closed window until
    // it ends, and the next skin's tour would open that one again.
    window->close();
    delete window.data();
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
    const std::pair<const char*, const char*> items[] = {{"N9", ""},
                                                         {"N33", ""},
                                                         {"N19", ""},
                                                         {"N22", ""},
                                                         {"N5", "11010119491231202X"},
                                                         {"N8", "13800138000"},
                                                         {"N6", "北京"},
                                                         {"N7", "0755"},
                                                         {"N18", ""}};
    for (const auto& [name, sample] : items) {
        QAction* item = form.item(QString::fromLatin1(name));
        if (!item || !item->isEnabled()) continue;
        item->trigger();
        Wait(300);
        QWidget* window = QApplication::activeWindow();
        if (!window) continue;
        AskSample(window, QString::fromUtf8(sample));
        Shot(QStringLiteral("window-") + QString::fromLatin1(name), window);
        // A window of pages: the second page too.
        if (auto* pages = window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))) {
            pages->setCurrentIndex(1);
            Shot(QStringLiteral("window-") + QString::fromLatin1(name) + QStringLiteral("-2"),
                 window);
        }
        // The calendar once more with a year being typed: the edit and its arrows on the bar.
        if (auto* bar = window->findChild<TkmwYearCtrl*>()) {
            bar->startYearEntry();
            Shot(QStringLiteral("window-") + QString::fromLatin1(name) + QStringLiteral("-year"),
                 window);
        }
        window->close();
    }
    ShootUrlManager(form);
}

// Runs `open`, which shows a modal dialog; `fill` types into it, then it is shot as `name` and
// closed (as its cancel button does: an editor asks before the close box drops what was typed).
void ShootModal(const QString& name, const std::function<void()>& open,
                const std::function<void(QWidget*)>& fill = {}) {
    QTimer::singleShot(900, [name, fill] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (fill) fill(w);
            Shot(name, w);
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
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
    // A reminder that can never fire: the editor's warning before it saves.
    ShootModal(
        QStringLiteral("warnedit-never"),
        [] { ExecuteWarnEdit(nullptr, -1, TWarnEditForm::NewMode); },
        [](QWidget* w) {
            auto* editor = qobject_cast<TWarnEditForm*>(w);
            if (!editor) return;
            Type(w, "Edit1", QObject::tr("周会"));
            editor->RadioButton2->click();
            editor->ComboBox1->setCurrentIndex(EveryWeek);
            QTimer::singleShot(900, [] {
                if (QWidget* question = QApplication::activeModalWidget()) {
                    Shot(QStringLiteral("warnedit-warning"), question);
                    question->close();
                }
            });
            editor->Button1->click();
        });
    ShootModal(QStringLiteral("todaywarn"), [] { ExecuteTodayWarn(); });
    TWarnInfoForm* alert =
        ShowWarnInfo(nullptr, QObject::tr("给客户回电话\r\n喝杯水，休息一下眼睛"), true, 0);
    Wait(400);
    Shot(QStringLiteral("alert"), alert);
    alert->close();
    // Alerts that came late, open together: each in a place of its own.
    TWarnInfoForm* missed =
        ShowWarnInfo(nullptr, QObject::tr("喝杯水，休息一下眼睛\n错过 3 次，最近 10:05"), true, 0);
    TWarnInfoForm* late = ShowWarnInfo(
        nullptr, QObject::tr("下班前关机\n应于 17:30 提醒\n已过时间，未执行：关机"), true, 0);
    Wait(400);
    ShotArea(QStringLiteral("alert-late"),
             missed->frameGeometry().united(late->frameGeometry()).adjusted(-4, -4, 4, 4));
    missed->close();
    late->close();
    // A reminder's balloon, as the desktop shows it, until it is answered.
    if (TrayHost* host = Features().trayHost()) {
        const quint32 balloon = host->trayIcon()->ShowStickyBalloon(
            QObject::tr("提醒信息"), QObject::tr("Hi，张三，别忘了：\n给客户回电话"), 1,
            {{QStringLiteral("ok"), QObject::tr("知道了")},
             {QStringLiteral("later"), QObject::tr("稍后提醒")}});
        Wait(1000);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        ShotArea(QStringLiteral("balloon-reminder"),
                 QRect(screen.right() - 480, screen.top(), 480, 240));
        host->trayIcon()->CloseBalloon(balloon);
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

// Answers every question with Yes while the tour drives a window that asks. With a name, a
// question is first shown as the real box and shot under that name.
class YesSink final : public MessageSink {
public:
    explicit YesSink(QString questionShot = {})
        : previous_(InstallMessageSink(this)), questionShot_(std::move(questionShot)) {}
    ~YesSink() override { InstallMessageSink(previous_); }
    bool message(Kind, const QString&, const QString&) override { return true; }
    bool ask(const QString& caption, const QString& text, DefaultAnswer answer) override {
        if (questionShot_.isEmpty() || !previous_) return true;
        QTimer::singleShot(900, [name = questionShot_] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            Shot(name, box);
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
        });
        return previous_->ask(caption, text, answer);
    }

private:
    MessageSink* previous_;
    QString questionShot_;
};

bool WriteRandomFile(const QString& path, int mib) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < mib; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()),
                                              block.size() / 4);
        if (file.write(block) != block.size()) return false;
    }
    return true;
}

// A window of a file tool with a file chosen, once more while its job is a third done (drawn
// straight from the window, as the job does not wait for the screen), and when it ended.
template <class Form>
void ShootFileTool(TMainForm& form, const char* itemName, const QString& file,
                   const std::function<void(Form*)>& prepare) {
    QAction* item = form.item(QString::fromLatin1(itemName));
    if (!item || !item->isEnabled()) return;
    item->trigger();
    Wait(300);
    auto* w = qobject_cast<Form*>(QApplication::activeWindow());
    if (!w) return;
    const QString name = QStringLiteral("window-") + QString::fromLatin1(itemName);
    w->setFileName(file);
    prepare(w);
    Shot(name, w);
    bool shot = false;
    QObject::connect(w->PB, &QProgressBar::valueChanged, w, [&shot, w, name](int value) {
        if (shot || value < 300) return;
        shot = true;
        w->repaint();
        const QString out = QDir(outDir).filePath(name + QStringLiteral("-busy.png"));
        w->grab().save(out);
        std::printf("%s\n", qPrintable(out));
    });
    YesSink yes(name + QStringLiteral("-question"));
    w->btnStart->click();
    QElapsedTimer waited;
    waited.start();
    while (w->busy() && waited.elapsed() < 60000) Wait(50);
    Shot(name + QStringLiteral("-done"), w);
    w->close();
}

void ShootFileTools(TMainForm& form) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("旅行录像.avi"));
    if (!WriteRandomFile(file, 256)) return;
    ShootFileTool<TFileSpForm>(
        form, "N25", file, [](TFileSpForm* w) { w->edtNewSize->setText(QStringLiteral("10")); });
    ShootFileTool<TFileClrForm>(form, "N30", file, [](TFileClrForm*) {});
}

// The messenger: the send window filled in, and a message as it arrives, with the line that
// counts what a flood from that address lost.
void ShootMessenger(TMainForm& form) {
    QAction* item = form.item(QStringLiteral("N27"));
    if (!item || !item->isEnabled()) return;
    item->trigger();
    Wait(300);
    if (QWidget* window = QApplication::activeWindow()) {
        Type(window, "Edit1", QObject::tr("192.168.1.20；pc-lisi"));
        if (auto* memo = window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
            memo->setPlainText(QObject::tr("下午三点在三楼会议室开会，请带上季度报告。"));
        Shot(QStringLiteral("window-N27"), window);
        window->close();
    }
    // The text hides a reversed file name, as the window shows it: marked.
    const NetMessage message{
        QStringLiteral("192.168.1.20"),
        QObject::tr("李四"),
        QStringLiteral("pc-lisi"),
        MarkInvisible(QObject::tr("下午三点在三楼会议室开会，请带上季度报告：report\u202Efdp.exe")),
        QDateTime(QDate(2026, 12, 13), QTime(10, 30, 5)),
        4,
        {7, QStringLiteral("192.168.1.99")}};
    QWidget* received = ShowNetMessage(message);
    Wait(400);
    Shot(QStringLiteral("netmsg"), received);
    received->close();
    // A flood: the message windows fill their places, the rest gather in one list window.
    QList<QWidget*> shown;
    for (int i = 0; i <= kMaxNetMessageWindows + 2; ++i) {
        NetMessage next = message;
        next.address = QStringLiteral("192.168.1.%1").arg(30 + i);
        next.received = message.received.addSecs(i * 7);
        next.text = QObject::tr("第 %1 条：明天上午九点前交周报。").arg(i + 1);
        next.droppedBefore = i == kMaxNetMessageWindows + 1 ? 2 : 0;
        next.refusedBefore = {i == kMaxNetMessageWindows + 2 ? 12 : 0,
                              QStringLiteral("192.168.1.99")};
        if (QWidget* w = ShowNetMessage(next); !shown.contains(w)) shown << w;
    }
    Wait(400);
    Shot(QStringLiteral("netmsg-list"), shown.last());
    for (QWidget* w : shown) w->close();
}

void DialogTour(TMainForm& form) {
    ShootBrowserRestore(form);
    ShootFileTools(form);
    ShootReminders();
    ShootMemDefrag(form);
    ShootMessenger(form);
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
    // The URL manager's dialogs, filled in as for a link dropped from a browser.
    ShootModal(
        QStringLiteral("urlclass"), [] { ExecuteAddUrlClass(); },
        [](QWidget* w) { Type(w, "Edit1", QObject::tr("学习资料")); });
    ShootModal(QStringLiteral("url"), [] {
        ExecuteUrlDialog(nullptr, QStringLiteral("https://www.example.cn/news/2026/index.html"),
                         QObject::tr("示例新闻 – 首页"), QObject::tr("添加网址"));
    });
    // The file dialog as a program is picked for a hotkey: folders and programs (a script, a
    // program without extension), in Chinese.
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QObject::tr("旅行照片"));
        QFile tool(dir.filePath(QObject::tr("备份工具")));
        if (tool.open(QIODevice::WriteOnly)) tool.write("#!/bin/sh\n");
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile script(dir.filePath(QStringLiteral("sync.sh")));
        if (script.open(QIODevice::WriteOnly)) script.write("echo\n");
        QFile notes(dir.filePath(QObject::tr("说明.txt")));
        if (notes.open(QIODevice::WriteOnly)) notes.write("\n");
        ShootModal(QStringLiteral("filedialog"), [&dir] {
            ChooseOpenFile(nullptr, {QObject::tr("打开文件"),
                                     QObject::tr("所有程序(*);;所有文件(*)"), dir.path(), true});
        });
    }
    // A message box: what "磁盘碎片整理" answers on a desktop without a defragmenter.
    const QList<QAction*> system = form.miSystem->actions();
    if (!system.isEmpty())
        ShootModal(QStringLiteral("message"), [&system] { system.first()->trigger(); });
}

// A few entries of the signed-in user, so that the lists show something.
void AddSampleRecords() {
    static bool added = false;
    if (std::exchange(added, true)) return;
    // Days of this week, which the work log opens on.
    const QDate today = Today();
    const QDate sunday = today.addDays(-(today.dayOfWeek() % 7));
    const std::tuple<int, int, const char*, const char*> logs[] = {
        {0, 1, "周例会：讨论第二季度计划", "会议决定下周一前提交计划书。"},
        {1, 2, "与客户沟通需求变更", "客户希望增加导出功能。"},
        {3, 3, "学习 Qt 模型视图", "读完文档第三章。"}};
    for (const auto& [days, type, title, text] : logs) {
        WorkLogEdit e;
        e.date = std::min(today, sunday.addDays(days));
        e.type = type;
        e.title = QString::fromUtf8(title);
        e.text = QString::fromUtf8(text);
        (void)SaveWorkLog(-1, e);
    }
    const std::tuple<int, const char*, const char*, const char*> accounts[] = {
        {8, "zhangsan@example.com", "Mail#2024", "工作邮箱"},
        {7, "论坛账号 zs_2008", "pa55word", "技术论坛"},
        {9, "招商银行 6225****1234", "889900", "工资卡，网银登录"}};
    // The demo user's safe opens with the demo's additional password.
    const std::unique_ptr<Vault> safe = UserVault(CurUserID);
    const auto opened =
        DM ? safe->unlock(QStringLiteral("demo"), *DM) : Result<Vault::Unlocking>(Failure{});
    if (!opened || *opened != Vault::Unlocking::Unlocked) return;
    for (const auto& [type, title, password, info] : accounts) {
        PwSaveEdit e;
        e.type = type;
        e.title = QString::fromUtf8(title);
        e.password = QString::fromUtf8(password);
        e.info = QString::fromUtf8(info);
        (void)SavePwSave(*safe, -1, e);
    }
}

// Answers the additional-password prompt that a menu command is about to show with the demo
// user's additional password.
void PassExtPasswordSoon() {
    QTimer::singleShot(600, [] {
        if (auto* p = qobject_cast<TExtPassWordForm*>(QApplication::activeModalWidget())) {
            p->Edit1->setText(QStringLiteral("demo"));
            p->Button1->click();
        }
    });
}

// The password safe and the work log: the prompt, both lists, their editors.
void RecordsTour(TMainForm& form) {
    AddSampleRecords();
    ShootModal(
        QStringLiteral("extpassword"), [] { ExecuteExtPassword(); },
        [](QWidget* w) { Type(w, "Edit1", QStringLiteral("fujia")); });
    // The safe's first use, as a user without an additional password meets it (cancelled).
    ShootModal(
        QStringLiteral("safe-setup"),
        [] {
            const std::unique_ptr<Vault> other = UserVault(CurUserID + 1);
            TSafeSetupForm setup(*other);
            setup.exec();
        },
        [](QWidget* w) {
            Type(w, "edtNewPw", QStringLiteral("fujia-1"));
            Type(w, "edtNewPw2", QStringLiteral("fujia-1"));
        });

    if (QAction* item = form.item(QStringLiteral("N2")); item && item->isEnabled()) {
        PassExtPasswordSoon();
        item->trigger();
        Wait(300);
        if (TPwSaveForm* safe = PwSaveForm) {
            Shot(QStringLiteral("window-N2"), safe);
            ShootModal(QStringLiteral("window-N2-edit"), [safe] { safe->btnEdit->click(); });
            ShootModal(
                QStringLiteral("window-N2-edit-generated"), [safe] { safe->btnEdit->click(); },
                [](QWidget* w) {
                    if (auto* e = qobject_cast<TPwSaveEditForm*>(w)) {
                        e->cbSymbols->setChecked(true);
                        e->btnGenerate->click();
                        e->btnShow->setChecked(true);
                    }
                });
            safe->btnCopy->click();
            Shot(QStringLiteral("window-N2-copied"), safe);
            safe->close();
        }
    }
    if (QAction* item = form.item(QStringLiteral("N1")); item && item->isEnabled()) {
        item->trigger();
        Wait(300);
        if (TWorkLogForm* log = WorkLogForm) {
            Shot(QStringLiteral("window-N1"), log);
            ShootModal(
                QStringLiteral("window-N1-new"), [log] { log->btnAdd->click(); },
                [](QWidget* w) {
                    if (auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
                        memo->setPlainText(QObject::tr("今天完成了工作日志窗口的截图。"));
                });
            // Esc on a new entry with text typed: the question before it is dropped.
            ShootModal(
                QStringLiteral("window-N1-typed"), [log] { log->btnAdd->click(); },
                [](QWidget* w) {
                    if (auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
                        memo->setPlainText(QObject::tr("写了一半的日志"));
                    QTimer::singleShot(900, [] {
                        if (QWidget* question = QApplication::activeModalWidget()) {
                            Shot(QStringLiteral("window-N1-discard"), question);
                            question->close();  // No: the editor stays
                        }
                    });
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(w, &escape);
                });
            ShootModal(QStringLiteral("window-N1-view"), [log] { log->btnView->click(); });
            log->close();
        }
    }
}

// The address book with a few entries, and its detail window over the first of them.
void ShootAddressBook(TMainForm& form) {
    QAction* item = form.item(QStringLiteral("N26"));
    if (!item || !item->isEnabled()) return;
    if (LoadContacts(CurUserID).valueOr({}).isEmpty()) {
        const auto categories = LoadCategories(AddressBookCategory).valueOr({});
        const auto category = [&categories](int i) {
            return categories.isEmpty() ? -1 : categories[i % categories.size()].id.toInt();
        };
        const char* const rows[][6] = {
            {"李明", "010-62345678", "10001", "liming@example.com", "13912345678", "朗禾科技"},
            {"王芳", "", "20002", "wangfang@example.com", "13800138000", "市第一中学"},
            {"张伟", "021-55556666", "", "zhangwei@example.com", "13698765432", "张记餐馆"},
            {"陈静", "", "30003", "", "15012340000", "人民医院"},
            {"O'Brien", "", "", "obrien@example.com", "", "Example Ltd"},
        };
        int i = 0;
        for (const auto& r : rows) {
            Contact c;
            c.name = QString::fromUtf8(r[0]);
            c.homeTel = QString::fromUtf8(r[1]);
            c.qq = QString::fromUtf8(r[2]);
            c.email = QString::fromUtf8(r[3]);
            c.mobile = QString::fromUtf8(r[4]);
            c.company = QString::fromUtf8(r[5]);
            c.tel = QStringLiteral("0755-8888%1").arg(i);
            c.address = QObject::tr("深圳市南山区科技园%1栋").arg(i + 1);
            c.postCode = QStringLiteral("518057");
            c.info = QObject::tr("大学同学\n喜欢围棋");
            c.type = category(i++);
            c.userId = CurUserID;
            (void)AddContact(c);
        }
    }
    item->trigger();
    Wait(300);
    auto* window = qobject_cast<TTxlForm*>(QApplication::activeWindow());
    if (!window) return;
    Shot(QStringLiteral("window-N26"), window);
    ShootModal(QStringLiteral("window-N26-detail"), [window] { window->btnEditClick(); });
    window->close();
}

// The hotkeys: the list with a key on a built-in function and an entry of the user's own,
// and the edit dialog of that entry.
void HotkeysTour(TMainForm& form) {
    static bool added = false;
    if (!std::exchange(added, true)) {
        if (const auto rows = HotKeyRows(); rows && !rows->isEmpty()) {
            HotKeyRow calendar = rows->first();
            calendar.keyValue = scCtrl | scAlt | 'C';
            (void)UpdateHotKey(calendar);
        }
        (void)AddHotKey(QObject::tr("文本编辑器"), scCtrl | scAlt | 'E',
                        QStringLiteral("/usr/bin/gedit"), 0);
    }
    QAction* item = form.item(QStringLiteral("N32"));
    if (!item || !item->isEnabled()) return;
    item->trigger();
    Wait(300);
    QPointer<QWidget> window = FeatureWindows().find(QStringLiteral("THotkeyManagerForm"));
    if (!window) return;
    Shot(QStringLiteral("window-N32"), window);
    ShootModal(QStringLiteral("hotkeyedit"), [&window] {
        ExecuteHotKeyEdit(window,
                          {QObject::tr("文本编辑器"), quint16(scCtrl | scAlt | 'E'),
                           QStringLiteral("/usr/bin/gedit")},
                          false, -1);
    });
    const QString held = QString::fromUtf8(HeldKeyFunction);
    ShootModal(QStringLiteral("hotkeyedit-held"), [&window, held] {
        ExecuteHotKeyEdit(window, {held, HeldKey, held}, true, -1);
    });
    window->close();
    delete window.data();
}

// The settings dialog, one shot per page, with a password typed in to show its mask.
void SettingsTour(TMainForm& form) {
    QAction* item = form.item(QStringLiteral("N29"));
    if (!item || !item->isEnabled()) return;
    QTimer::singleShot(900, [] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        Type(w, "edtOriPass", QStringLiteral("mima123"));
        if (auto* pages = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))) {
            for (int i = 0; i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                Shot(QStringLiteral("window-N29-%1").arg(i + 1), w);
            }
        }
        w->close();
    });
    item->trigger();
}

// The executable lock, idle, and its settings page.
void ShootExeLock() {
    if (!Features().run(Commands::FileLock)) return;
    Wait(300);
    QWidget* window = QApplication::activeWindow();
    if (!window || window->objectName() != QStringLiteral("ExeLockForm")) return;
    Shot(QStringLiteral("window-exelock"), window);
    if (auto* pages = window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))) {
        pages->setCurrentIndex(1);
        Shot(QStringLiteral("window-exelock-2"), window);
    }
    window->close();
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
        xcb_connection_t* other = HoldKeyElsewhere();
        const auto letGo = qScopeGuard([other] {
            if (other) xcb_disconnect(other);
        });
        GiveTheHeldKey();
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
            ShootAddressBook(form);
            DialogTour(form);
            RecordsTour(form);
            HotkeysTour(form);
            SettingsTour(form);
            ShootExeLock();
        }
        if (skins.isEmpty()) {
            ShowMenuTour(form);
            WindowTour(form);
            ShootAddressBook(form);
            DialogTour(form);
            RecordsTour(form);
            HotkeysTour(form);
            SettingsTour(form);
            ShootExeLock();
        }
        return 0;
    };
    return RunPxa(args, hooks);
}
