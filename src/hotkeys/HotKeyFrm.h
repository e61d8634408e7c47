#pragma once
// The edit dialog "热键设置": one entry's name, key and program. Built-in functions keep their
// program (their fixed function name) and only take a new key.

#include <QDialog>
#include <QLineEdit>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

// The key input: shows the combination as text and takes the next key pressed, with the rules
// of the classic hot-key control — a key without Ctrl or Alt (alone or with Shift only) gets
// Alt instead, so that no plain typing key is ever taken from every program. Backspace or
// Delete alone clears it. While it has the focus it has the whole keyboard, so that a key
// another program holds for itself reaches it too.
class THotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit THotKeyEdit(QWidget* parent = nullptr);
    quint16 hotKey() const { return hotKey_; }
    void setHotKey(quint16 value);

    // The stored value of a key press, with the rules above; 0 for a key that only clears,
    // -1 for a key the control does not take (modifiers alone, Tab, Esc, Enter).
    static int valueOfKeyPress(int qtKey, Qt::KeyboardModifiers modifiers);

signals:
    void hotKeyChanged(quint16 value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    quint16 hotKey_ = 0;
};

struct HotKeyEntry {
    QString name;
    quint16 keyValue = 0;
    QString fileName;
};

class THotKeyForm : public QDialog {
    Q_OBJECT
public:
    // `rowId`: the table row being changed (0 for a new one), whose own key is not "taken".
    THotKeyForm(QWidget* owner, const HotKeyEntry& entry, bool builtIn, int rowId);

    HotKeyEntry entry() const;
    void Button1Click();  // 保存
    void btnOpenFileClick();

    QLineEdit* edtName;
    QLabel* lblHotkey;
    THotKeyEdit* hkHotkey;
    QLabel* lblKeyState;  // says when another program holds the key
    QLineEdit* edtFileName;
    QToolButton* btnOpenFile;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showKeyState();

    int rowId_;
};

// The dialog, modal; the entry as saved, or nothing when the user gave up.
std::optional<HotKeyEntry> ExecuteHotKeyEdit(QWidget* owner, const HotKeyEntry& entry, bool builtIn,
                                             int rowId = 0);
