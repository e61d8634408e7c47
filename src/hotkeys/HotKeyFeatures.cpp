// The hotkeys' place in the program: the keys are registered when the tray program starts,
// their presses run the tray menu's commands or start programs, and the menu command
// "热键管理" opens the list window.

#include "HotkeyManagerFrm.h"
#include "core/MessageSink.h"
#include "gui/FeatureRegistry.h"
#include "gui/kmwTrayIconOk.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotKeyTable.h"
#include "platform/DocumentViewer.h"
#include "platform/Launcher.h"

#include <QFileInfo>
#include <QWidget>

#include <memory>
#include <utility>

namespace {

std::unique_ptr<THotKeyManager>& ManagerSlot() {
    static std::unique_ptr<THotKeyManager> manager;
    return manager;
}

// Said once per run: every later start step (a new sign-in) would only repeat it.
bool toldUnavailable = false;

// What the start has to tell about the keys, for the balloon after the start balloon.
QString& StartNotice() {
    static QString notice;
    return notice;
}

void TellStartNotice(TrayHost& host) {
    const QString notice = std::exchange(StartNotice(), QString());
    if (!notice.isEmpty())
        host.trayIcon()->ShowBalloon(THotkeyManagerForm::tr("热键管理"), notice, 2, 10);
}

}  // namespace

THotKeyManager& hkmMain() {
    auto& manager = ManagerSlot();
    if (!manager) {
        manager = std::make_unique<THotKeyManager>(Service<GlobalHotKeys>::get());
        QObject::connect(manager.get(), &THotKeyManager::OnHotKeyPressed, &HotKeyPressed);
    }
    return *manager;
}

void ResetHotKeyManager() {
    ManagerSlot().reset();
    toldUnavailable = false;
    StartNotice().clear();
}

void StartHotKeys(TrayHost& host) {
    StartNotice().clear();
    THotKeyManager& manager = hkmMain();
    const auto load = LoadHotKeys(manager);
    if (!OkOrShowError(load.status())) return;
    host.ApplyMenuShortCuts();
    if (!manager.available()) {
        if (toldUnavailable) return;
        toldUnavailable = true;
        StartNotice() = THotkeyManagerForm::tr(
            "此桌面不支持全局热键（例如 Wayland 桌面），热键只显示在菜单中。");
        return;
    }
    if (!load->refused.isEmpty())
        StartNotice() = THotkeyManagerForm::tr("以下热键已被其他程序占用，未能注册：%1")
                            .arg(load->refused.join(QStringLiteral("，")));
}

void HotKeyPressed(quint32 /*hotKey*/, quint16 index) {
    const auto found = HotKeyRowByIndex(index);
    if (!found || !*found) return;
    const HotKeyRow& row = **found;
    if (row.fileName.trimmed().isEmpty()) return;
    if (row.builtIn) {
        if (const auto command = InternalFunctionCommand(row.fileName)) Features().run(*command);
        return;
    }
    // A program starts by itself with no arguments; any other file (a script without the
    // right to run) opens in the desktop's program for its type. Neither goes through a shell.
    const QFileInfo file(row.fileName);
    const bool started = file.isFile() && file.isExecutable()
                             ? StartProgram(file.absoluteFilePath())
                             : Service<DocumentViewer>::get().open(row.fileName);
    if (!started)
        ShowInfo(THotkeyManagerForm::tr("无法运行热键“%1”的程序：%2").arg(row.name, row.fileName));
}

void RegisterHotKeys(FeatureRegistry& registry) {
    registry.addStartStep(StartPhase::HotKeys, [](TrayHost& host) { StartHotKeys(host); });
    registry.addStartStep(StartPhase::Notices, &TellStartNotice);
    registry.addCommand(Commands::HotKeys, QT_TRANSLATE_NOOP("Commands", "热键管理"), [](int) {
        QWidget* owner = Features().trayHost() ? Features().trayHost()->mainForm() : nullptr;
        ShowHotkeyManager(owner);
    });
    // The menu shows the keys as the table holds them now.
    registry.addFollowUp(Commands::HotKeys, [](TrayHost& host) { host.ApplyMenuShortCuts(); });
}
