#pragma once
// The list window "热键管理": the signed-in user's hotkeys and the built-in functions' keys,
// with the buttons that add, change and delete them. Every change takes effect at once: the
// key is registered, moved or given back as the row is saved.

#include "gui/BaseFrm.h"
#include "hotkeys/HotKeyTable.h"

class HotKeyListModel;
class QLabel;
class QPushButton;
class QTableView;
class THotKeyManager;
class TrayHost;

class THotkeyManagerForm : public TBaseForm {
    Q_OBJECT
public:
    explicit THotkeyManagerForm(QWidget* owner = nullptr);
    ~THotkeyManagerForm() override;

    void Reload(int keepId = -1);
    const QList<HotKeyRow>& rows() const;

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();

    QTableView* grdHotkey;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnClose;
    QLabel* lblUnavailable;  // shown only where the desktop has no global hotkeys

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The current row, or the last one when the cursor is past the end; -1 on an empty list.
    int currentRow() const;
    HotKeyListModel* model_;
};

// The open list window, while there is one.
inline THotkeyManagerForm* HotkeyManagerForm = nullptr;

// Shows the open list window in front, or opens one.
void ShowHotkeyManager(QWidget* owner);

// The hotkey component of the tray program (made on first use with the desktop's back end).
THotKeyManager& hkmMain();
// Frees the component and its keys, so that the next hkmMain() makes a new one with the back
// end then in use (tests).
void ResetHotKeyManager();

// The tray program's start: registers the keys and routes their presses. When the desktop has
// no global hotkeys (said once) or refused some of them, a later start step says so in a
// balloon, after the start balloon.
void StartHotKeys(TrayHost& host);
// A registered key was pressed: runs the built-in function or starts the program of its row.
void HotKeyPressed(quint32 hotKey, quint16 index);
// After a key was refused by the desktop: says which key and why (nothing for other answers).
void TellRefusedKey(quint16 keyValue);
