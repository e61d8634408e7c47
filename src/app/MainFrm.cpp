#include "MainFrm.h"

#include "AboutFrm.h"
#include "Features.h"
#include "core/Clock.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Options.h"
#include "core/ShortCut.h"
#include "core/Utils.h"
#include "core/kmwThreadTimer.h"
#include "gui/Controls.h"
#include "gui/FeatureRegistry.h"
#include "gui/ShowDlgUnit.h"
#include "gui/SingleWindow.h"
#include "gui/kmwTrayIconOk.h"
#include "hotkeys/HotKeyTable.h"
#include "platform/DocumentViewer.h"
#include "platform/SystemPanels.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The items of "常用系统功能" with their command codes, in menu order.
const std::pair<const char*, int> SystemCommands[] = {
    {QT_TRANSLATE_NOOP("TMainForm", "磁盘碎片整理"), SystemPanels::Defragmenter},
    {QT_TRANSLATE_NOOP("TMainForm", "磁盘检查"), SystemPanels::DiskCheck},
    {QT_TRANSLATE_NOOP("TMainForm", "添加/删除程序"), SystemPanels::Software},
    {QT_TRANSLATE_NOOP("TMainForm", "打开控制面板"), SystemPanels::ControlPanel},
    {QT_TRANSLATE_NOOP("TMainForm", "Internet 属性"), SystemPanels::Internet},
    {QT_TRANSLATE_NOOP("TMainForm", "桌面显示属性"), SystemPanels::Display},
    {QT_TRANSLATE_NOOP("TMainForm", "日期/时间属性"), SystemPanels::DateTime},
    {QT_TRANSLATE_NOOP("TMainForm", "电源管理属性"), SystemPanels::Power},
};

}  // namespace

void RegisterMainForm(FeatureRegistry& registry) {
    registry.addCommand(Commands::About, QT_TRANSLATE_NOOP("Commands", "关于..."),
                        [](int) { TMainForm::N19Click(); });
    registry.addCommand(Commands::Help, QT_TRANSLATE_NOOP("Commands", "帮助"),
                        [](int) { TMainForm::N16Click(); });
    registry.addCommand(Commands::Quit, QT_TRANSLATE_NOOP("Commands", "退出"), [](int) {
        if (TrayHost* host = Features().trayHost()) host->mainForm()->close();
    });
    registry.addFollowUp(Commands::Settings, [](TrayHost& host) { host.rearmChime(); });
}

TMainForm::TMainForm(std::unique_ptr<TrayBackend> trayBackend)
    : kmwTI(new TkmwTrayIconOk(
          this, trayBackend ? std::move(trayBackend) : makeSystemTray(tr("朗禾deve")))),
      pmMain(new QMenu(this)),
      kmwSD(new TkmwShowDlg(this)),
      kmwttBs(new TkmwThreadTimer(this)),
      kmwttWarn(new TkmwThreadTimer(this)) {
    setObjectName(QStringLiteral("MainForm"));
    pmMain->setObjectName(QStringLiteral("pmMain"));
    pmMain->installEventFilter(this);
    // The chime and the reminders set the handlers of these timers when they start.
    kmwttBs->setObjectName(QStringLiteral("kmwttBs"));
    kmwttBs->setDelay(2000);
    kmwttWarn->setObjectName(QStringLiteral("kmwttWarn"));
    kmwttWarn->setDelay(20000);
    // Installed, the icon goes to the panel by its theme name, and the panel draws it at its own
    // size; the copy inside the program stands in where the theme lacks it (the build tree).
    kmwTI->setIcon(QIcon::fromTheme(QStringLiteral("pxa-tray"),
                                    QIcon(QStringLiteral(":/pxa/icons/pxa-tray.svg"))));
    kmwTI->setHint(tr("deve"));
    kmwTI->setPopupMenu(pmMain);
    kmwTI->setLeftPopup(true);
    kmwTI->setStartMinimized(true);
    kmwTI->setMinimizeToTray(true);
    buildMenu();
    FormCreate();
}

TMainForm::~TMainForm() {
    if (Features().trayHost() == this) Features().forgetTrayHost();
    if (MainHandle == this) MainHandle = nullptr;
}

QMediaPlayer* TMainForm::mpMain() {
    if (!player_) player_ = new QMediaPlayer(this);
    return player_;
}

QAction* TMainForm::addItem(QMenu* menu, const char* name, const QString& caption,
                            std::function<void()> action) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    // A key shown beside an item works while the menu is open (eventFilter); the keys of the
    // built-in functions work from everywhere as global hotkeys as well. Either closes the
    // menu as a click does.
    if (action)
        connect(item, &QAction::triggered, this, [this, action = std::move(action)] {
            pmMain->hide();
            action();
        });
    else
        item->setEnabled(false);  // no subsystem of this build offers it
    items_.insert(item->objectName(), item);
    return item;
}

QAction* TMainForm::addCommand(QMenu* menu, const char* name, CommandId id) {
    QAction* item = Features().hasCommand(id)
                        ? addItem(menu, name, Features().caption(id), [id] { Features().run(id); })
                        : addItem(menu, name, id.toString(), {});
    commandItems_.insert(id.toString(), item);
    return item;
}

QMenu* TMainForm::addSubmenu(QMenu* menu, const char* name, const QString& caption) {
    QMenu* sub = menu->addMenu(caption);
    sub->installEventFilter(this);
    sub->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    sub->menuAction()->setObjectName(QString::fromLatin1(name));
    items_.insert(sub->menuAction()->objectName(), sub->menuAction());
    return sub;
}

void TMainForm::buildMenu() {
    const auto separator = [this](QMenu* menu, const char* name) {
        QAction* s = menu->addSeparator();
        s->setObjectName(QString::fromLatin1(name));
        items_.insert(s->objectName(), s);
    };

    QMenu* work = addSubmenu(pmMain, "N21", tr("工作辅助"));
    addCommand(work, "N9", Commands::Reminders);
    addCommand(work, "N1", Commands::WorkLog);
    addCommand(work, "N2", Commands::PasswordSafe);
    addCommand(work, "N26", Commands::AddressBook);
    separator(pmMain, "N3");

    QMenu* daily = addSubmenu(pmMain, "N4", tr("日常查询"));
    addCommand(daily, "N22", Commands::Calendar);
    addCommand(daily, "N5", Commands::IdCard);
    addCommand(daily, "N6", Commands::PostCode);
    addCommand(daily, "N7", Commands::AreaCode);
    addCommand(daily, "N8", Commands::Mobile);

    QMenu* files = addSubmenu(pmMain, "N17", tr("文件辅助"));
    addCommand(files, "N24", Commands::FileLock);
    addCommand(files, "N25", Commands::FileSplit);
    addCommand(files, "N30", Commands::FileShred);

    QMenu* net = addSubmenu(pmMain, "N20", tr("网络辅助"));
    addCommand(net, "N23", Commands::Urls);
    addCommand(net, "IE1", Commands::BrowserRestore);
    addCommand(net, "N27", Commands::Messenger);

    QMenu* system = addSubmenu(pmMain, "N10", tr("系统辅助"));
    addCommand(system, "N18", Commands::SysInfo);
    addCommand(system, "N11", Commands::MemDefrag);
    addCommand(system, "N32", Commands::HotKeys);
    miSystem = addSubmenu(system, "miSystem", tr("常用系统功能"));
    separator(pmMain, "N28");

    addCommand(pmMain, "N33", Commands::Backup);
    separator(pmMain, "N34");
    addCommand(pmMain, "N29", Commands::Settings);
    miSkin = addSubmenu(pmMain, "miSkin", tr("界面风格"));
    separator(pmMain, "N14");
    addCommand(pmMain, "N19", Commands::About)->setShortcut(Qt::Key_F2);
    addCommand(pmMain, "N16", Commands::Help)->setShortcut(Qt::Key_F1);
    separator(pmMain, "N35");
    addCommand(pmMain, "N36", Commands::DailyTip);
    separator(pmMain, "N12");
    addCommand(pmMain, "N13", Commands::Quit);
}

void TMainForm::FormCreate() {
    WinKind = GetWindowsKind();
    NeedWorkLogPass = Option(Opt::WorkLogPass);
    kmwSD->OwnerHandle = 0;  // this form is never shown; dialogs open as windows of their own
    BuildSystemMenu();
    BuildSkinMenu();
    ApplyMenuShortCuts();
    LoadOptions();
    FLastHour = -1;
    kmwTI->setHint(tr("朗禾deve - 当前用户：") + CurUserName);
    kmwTI->AddIcon();
    if (!kmwTI->trayAvailable()) showWithoutTray();
    kmwttBs->setDelay(Now().time().minute() >= 58 ? 2000 : 30000);
    kmwttBs->setActive(Option(Opt::HourWarn));
    kmwttWarn->setActive(false);  // the reminders switch it on when they start
    Features().runStartSteps(*this);
    MainHandle = this;
}

void TMainForm::showWithoutTray() {
    // Without a tray the menu would be out of reach: this form then shows itself as a small
    // window whose button opens the menu.
    setWindowTitle(tr("朗禾deve - 当前用户：") + CurUserName);
    setWindowIcon(kmwTI->icon());
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(tr("桌面没有系统托盘，本软件以窗口方式运行。"), this);
    auto* open = new QPushButton(tr("打开菜单(&M)"), this);
    open->setObjectName(QStringLiteral("btnMenu"));
    connect(open, &QPushButton::clicked, this,
            [this, open] { pmMain->popup(open->mapToGlobal(QPoint(0, open->height()))); });
    layout->addWidget(note);
    layout->addWidget(open);
    ShowInfo(tr("桌面没有系统托盘，本软件将以一个小窗口运行，请从窗口中的按钮打开菜单。"));
    show();
}

void TMainForm::BuildSystemMenu() {
    miSystem->clear();
    for (const auto& [caption, code] : SystemCommands) {
        QAction* item = miSystem->addAction(tr(caption));
        item->setData(code);
        connect(item, &QAction::triggered, this, [this, code = code] { RunSystemCommand(code); });
    }
}

void TMainForm::RunSystemCommand(int code) {
    // An item that can do nothing on this desktop says so, rather than seem to be ignored.
    switch (code) {
        case SystemPanels::Defragmenter:
            if (!kmwSD->ShowDefrag())
                ShowInfo(
                    tr("此桌面没有可用的磁盘碎片整理程序（Linux 的文件系统一般无需整理碎片）。"));
            return;
        case SystemPanels::DiskCheck:
            if (!kmwSD->ShowScanDisk())
                ShowInfo(
                    tr("此桌面没有可用的磁盘检查程序。请安装“磁盘”（GNOME）、KDE 分区管理器"
                       "或 GParted 后再试。"));
            return;
        default:
            break;
    }
    if (Service<SystemPanels>::get().open(code)) return;
    QString caption;
    for (const auto& [text, c] : SystemCommands)
        if (c == code) caption = tr(text);
    ShowInfo(tr("无法打开“%1”：此桌面没有相应的设置程序（GNOME、KDE 或 XFCE 的设置工具）。")
                 .arg(caption));
}

void TMainForm::BuildSkinMenu() {
    const int stored = Option(Opt::Skin);
    QStringList files =
        GetFileList(SharePath + QStringLiteral("skin"), QStringLiteral("*.pxk"), false);
    // Sorted, so that the menu and the stored index mean the same files on every system.
    files.sort();
    const int chosen = stored > files.size() - 1 ? 0 : stored;
    miSkin->clear();
    checkedSkin_ = nullptr;
    auto* group = new QActionGroup(miSkin);
    for (int i = 0; i < files.size(); ++i) {
        QAction* item = miSkin->addAction(QFileInfo(files[i]).completeBaseName());
        item->setCheckable(true);
        item->setData(i);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { SkinMenuClick(item); });
        if (i == chosen) SkinMenuClick(item);
    }
}

void TMainForm::SkinMenuClick(QAction* item) {
    if (DM->LoadSkin(item->text())) {
        item->setChecked(true);
        checkedSkin_ = item;
        SetOption(Opt::Skin, item->data().toInt());
        return;
    }
    // The look did not change, so neither does the mark.
    item->setChecked(false);
    if (checkedSkin_) checkedSkin_->setChecked(true);
}

void TMainForm::ApplyMenuShortCuts() {
    // The keys are only shown here; a table that cannot be read leaves the menu without them.
    const auto keys = BuiltInHotKeys();
    if (!keys) return;
    for (const BuiltInHotKey& key : *keys) showMenuKey(key.functionName, key.keyValue, key.live);
}

void TMainForm::rearmChime() {
    // No chime for the hour in progress, even when the chime was just switched on.
    FLastHour = Now().time().hour();
    kmwttBs->setActive(Option(Opt::HourWarn));
}

QWidget* TMainForm::mainForm() {
    return this;
}

TkmwTrayIconOk* TMainForm::trayIcon() {
    return kmwTI;
}

TkmwThreadTimer* TMainForm::timer(const QString& name) {
    if (name == kmwttBs->objectName()) return kmwttBs;
    if (name == kmwttWarn->objectName()) return kmwttWarn;
    return nullptr;
}

void TMainForm::SetMenuShortCut(const QString& functionName, quint16 shortCut) {
    showMenuKey(functionName, shortCut, true);
}

void TMainForm::showMenuKey(const QString& functionName, quint16 shortCut, bool live) {
    const auto command = InternalFunctionCommand(functionName);
    QAction* action = command ? item(*command) : nullptr;
    if (!action) return;
    const QKeySequence key = shortCut == 0 ? QKeySequence() : QKeySequence(ShortCutToKey(shortCut));
    action->setShortcut(key);
    // The menu shows the text after a tab in place of the key: there the key carries its mark.
    const QString caption = MenuCaption(action);
    action->setText(live || key.isEmpty()
                        ? caption
                        : caption + u'\t' + key.toString(QKeySequence::NativeText) +
                              tr("（未生效）"));
}

void TMainForm::N16Click() {
    const QString help = SharePath + QStringLiteral("pxaHelp.html");
    // Without the file there is nothing to show, as the shell shows nothing for it.
    if (!QFileInfo::exists(help)) return;
    // Without a program for web pages the user can still read the file: say where it is.
    if (!Service<DocumentViewer>::get().open(help))
        ShowInfo(
            tr("此桌面没有可以打开帮助文件的程序。帮助文件在：\n%1\n可以用任意网页浏览器打开它。")
                .arg(QDir::toNativeSeparators(help)));
}

void TMainForm::N19Click() {
    FeatureWindows().show(QStringLiteral("TAboutForm"), [] { return new TAboutForm; });
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // A popup menu of its own is no window that Qt's shortcuts look at: the keys shown beside
    // the items are matched here, in the whole menu.
    if (event->type() == QEvent::KeyPress && qobject_cast<QMenu*>(watched)) {
        const QKeySequence key(static_cast<QKeyEvent*>(event)->keyCombination());
        for (QAction* a : pmMain->findChildren<QAction*>()) {
            if (a->shortcut() != key || !a->isEnabled() || a->menu()) continue;
            a->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    event->accept();
    QApplication::quit();
}
