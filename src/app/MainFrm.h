#pragma once
// The tray program's main form. It is never shown: it owns the tray icon, whose popup menu is
// the program's whole user interface, the chime and reminder timers and the system-dialog
// component. Creating it starts the program for the signed-in user; closing it ends the
// program.

#include "gui/FeatureRegistry.h"
#include "gui/kmwTrayIconOk.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMediaPlayer;
class TkmwShowDlg;
class TkmwThreadTimer;
class TkmwTrayIconOk;

class TMainForm : public QWidget, public TrayHost {
    Q_OBJECT
public:
    // Runs FormCreate. Without a backend the desktop's tray is used.
    explicit TMainForm(std::unique_ptr<TrayBackend> trayBackend = {});
    ~TMainForm() override;

    TkmwTrayIconOk* kmwTI;
    QMenu* pmMain;
    QMenu* miSystem;
    QMenu* miSkin;
    TkmwShowDlg* kmwSD;
    TkmwThreadTimer* kmwttBs;    // hourly chime
    TkmwThreadTimer* kmwttWarn;  // reminder check
    // The player for reminder sounds, made on first use.
    QMediaPlayer* mpMain();

    int FLastHour = -1;  // the hour of the last chime

    // The menu item of that name (N1 … N36, IE1, miSystem, miSkin).
    QAction* item(const QString& name) const { return items_.value(name); }
    // The menu item that runs the command.
    QAction* item(CommandId id) const { return commandItems_.value(id.toString()); }

    void BuildSystemMenu();
    void RunSystemCommand(int code);
    void BuildSkinMenu();
    void SkinMenuClick(QAction* item);
    void ApplyMenuShortCuts() override;
    void SetMenuShortCut(const QString& functionName, quint16 shortCut) override;

    // TrayHost: what the subsystems' start steps get to work with.
    QWidget* mainForm() override;
    TkmwTrayIconOk* trayIcon() override;
    TkmwThreadTimer* timer(const QString& name) override;
    int lastChimeHour() const override { return FLastHour; }
    void setLastChimeHour(int hour) override { FLastHour = hour; }
    void rearmChime() override;

    static void N16Click();
    static void N19Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The keys shown in the menu work while it is open.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void buildMenu();
    // An item with its own handler; disabled without one.
    QAction* addItem(QMenu* menu, const char* name, const QString& caption,
                     std::function<void()> action);
    // An item that runs the registered command with its follow-ups, captioned as registered;
    // disabled when no one registered the command.
    QAction* addCommand(QMenu* menu, const char* name, CommandId id);
    QMenu* addSubmenu(QMenu* menu, const char* name, const QString& caption);
    // The key of a built-in function beside its item; one that does not reach the program is
    // marked as such.
    void showMenuKey(const QString& functionName, quint16 shortCut, bool live);
    void showWithoutTray();

    QHash<QString, QAction*> items_;
    QHash<QString, QAction*> commandItems_;  // by the command's id
    QMediaPlayer* player_ = nullptr;
    QAction* checkedSkin_ = nullptr;  // the skin in use
};
