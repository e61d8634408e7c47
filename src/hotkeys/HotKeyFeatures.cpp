// The hotkeys' place in the program: the keys are registered when the tray program starts,
// their presses run the tray menu's commands or start programs, and the menu command
// "热键管理" opens the list window.

#include "HotkeyManagerFrm.h"
#include "core/MessageSink.h"
#include "gui/Controls.h"
#include "gui/FeatureRegistry.h"
#include "gui/kmwTrayIconOk.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotKeyTable.h"
#include "platform/DocumentViewer.h"
#include "platform/Launcher.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

std::unique_ptr<THotKeyManager>& ManagerSlot() {
    static std::unique_ptr<THotKeyManager> manager;
    return manager;
}

// Said once per run: every later start step (a new sign-in) would only repeat it.
bool toldUnavailable = false;

void RunBuiltIn(const QString& caption) {
    // As if its menu item had been clicked, so that what the menu does after a command (the
    // chime re-armed after the settings, the end of the program for "退出") happens as well.
    if (TrayHost* host = Features().trayHost()) {
        for (QAction* item : host->mainForm()->findChildren<QAction*>()) {
            if (MenuCaption(item) != caption || item->menu()) continue;
            if (item->isEnabled()) item->trigger();
            return;
        }
    }
    Features().run(caption);
}

void Balloon(TrayHost& host, const QString& text) {
    // After the start balloon, not in place of it.
    QPointer<QWidget> form = host.mainForm();
    TkmwTrayIconOk* tray = host.trayIcon();
    QTimer::singleShot(0, form, [form, tray, text] {
        if (form && tray) tray->ShowBalloon(THotkeyManagerForm::tr("热键管理"), text, 2, 10);
    });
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
}

void StartHotKeys(TrayHost& host) {
    THotKeyManager& manager = hkmMain();
    const auto load = LoadHotKeys(manager);
    if (!OkOrShowError(load.status())) return;
    host.ApplyMenuShortCuts();
    if (!manager.available()) {
        if (toldUnavailable) return;
        toldUnavailable = true;
        Balloon(host, THotkeyManagerForm::tr("此桌面不支持全局热键（例如 Wayland 桌面），"
                                             "热键只显示在菜单中。"));
        return;
    }
    if (!load->refused.isEmpty())
        Balloon(host, THotkeyManagerForm::tr("以下热键已被其他程序占用，未能注册：%1")
                          .arg(load->refused.join(QStringLiteral("，"))));
}

void HotKeyPressed(quint32 /*hotKey*/, quint16 index) {
    const auto found = HotKeyRowByIndex(index);
    if (!found || !*found) return;
    const HotKeyRow& row = **found;
    if (row.fileName.trimmed().isEmpty()) return;
    if (row.builtIn) {
        const int function = InternalFunctionIndex(row.fileName);
        if (function > 0) RunBuiltIn(InternalFunctionName(function));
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
    registry.addStartStep([](TrayHost& host) { StartHotKeys(host); });
    registry.addCommand(QStringLiteral("热键管理"), [](int) {
        QWidget* owner = Features().trayHost() ? Features().trayHost()->mainForm() : nullptr;
        ShowHotkeyManager(owner);
    });
}
