/*
 * Builds the modal editor for one hotkey entry, which holds a name field, a key-capture control
 * and a read-only program path with a file chooser. THotKeyEdit turns each key press into a stored
 * shortcut value through valueOfKeyPress. That function first folds number-pad keys seen with
 * NumLock off, and US shifted characters, back to their base key, then calls KeyToShortCut. A
 * changed value is emitted as hotKeyChanged, and the form reacts by asking the hotkey manager
 * whether another program holds the key. Saving checks the name, then the table, then the program
 * file, and only then accepts. ExecuteHotKeyEdit runs the dialog and returns the edited entry only
 * when it was accepted.
 */
#include "HotKeyFrm.h"

#include "core/MessageSink.h"
#include "core/ShortCut.h"
#include "gui/BaseFrm.h"
#include "gui/FileDialogs.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotKeyTable.h"
#include "hotkeys/HotkeyManagerFrm.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The number pad's keys as they come with NumLock off, back to the key itself: the table
// stores the key (Num 0 … Num 9, Num Del), which the desktop gives whatever NumLock says.
Qt::Key NumberPadKey(int key) {
    // Only called when the press carries KeypadModifier, so the arrow and paging keys of the main
    // block are never changed here. For example, Key_End with the keypad flag becomes Key_1. A key
    // not listed, such as a digit arriving with NumLock on, passes through unchanged.
    switch (key) {
        case Qt::Key_Insert:
            return Qt::Key_0;
        case Qt::Key_End:
            return Qt::Key_1;
        case Qt::Key_Down:
            return Qt::Key_2;
        case Qt::Key_PageDown:
            return Qt::Key_3;
        case Qt::Key_Left:
            return Qt::Key_4;
        case Qt::Key_Clear:
            return Qt::Key_5;
        case Qt::Key_Right:
            return Qt::Key_6;
        case Qt::Key_Home:
            return Qt::Key_7;
        case Qt::Key_Up:
            return Qt::Key_8;
        case Qt::Key_PageUp:
            return Qt::Key_9;
        case Qt::Key_Delete:
            return Qt::Key_Period;
        default:
            return Qt::Key(key);
    }
}

// What the keys of the US layout give with Shift, back to the key itself: the table stores
// the key, not the character. The number pad's keys are not shifted ones: its * is not 8.
Qt::Key Unshifted(int key) {
    // Shift itself stays in the modifiers the caller passes on, so Shift+1 arriving as Key_Exclam
    // ends up as Key_1. Any key not listed, letters included, is returned as it came.
    switch (key) {
        case Qt::Key_Exclam:
            return Qt::Key_1;
        case Qt::Key_At:
            return Qt::Key_2;
        case Qt::Key_NumberSign:
            return Qt::Key_3;
        case Qt::Key_Dollar:
            return Qt::Key_4;
        case Qt::Key_Percent:
            return Qt::Key_5;
        case Qt::Key_AsciiCircum:
            return Qt::Key_6;
        case Qt::Key_Ampersand:
            return Qt::Key_7;
        case Qt::Key_Asterisk:
            return Qt::Key_8;
        case Qt::Key_ParenLeft:
            return Qt::Key_9;
        case Qt::Key_ParenRight:
            return Qt::Key_0;
        case Qt::Key_Underscore:
            return Qt::Key_Minus;
        case Qt::Key_Plus:
            return Qt::Key_Equal;
        case Qt::Key_BraceLeft:
            return Qt::Key_BracketLeft;
        case Qt::Key_BraceRight:
            return Qt::Key_BracketRight;
        case Qt::Key_Bar:
            return Qt::Key_Backslash;
        case Qt::Key_Colon:
            return Qt::Key_Semicolon;
        case Qt::Key_QuoteDbl:
            return Qt::Key_Apostrophe;
        case Qt::Key_Less:
            return Qt::Key_Comma;
        case Qt::Key_Greater:
            return Qt::Key_Period;
        case Qt::Key_Question:
            return Qt::Key_Slash;
        case Qt::Key_AsciiTilde:
            return Qt::Key_QuoteLeft;
        case Qt::Key_Backtab:
            return Qt::Key_Tab;
        default:
            return Qt::Key(key);
    }
}

QLineEdit* NewEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

}  // namespace

THotKeyEdit::THotKeyEdit(QWidget* parent) : QLineEdit(parent) {
    // The text is only ever the key's name: no typing, no input method, no context menu.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Starting at 0 puts the "none" text in place, so the field is never blank before an entry is
    // loaded.
    setHotKey(0);
}

// Stores the value without emitting hotKeyChanged. Only keyPressEvent signals, so a value set from
// code does not trigger the form's held-elsewhere check.
void THotKeyEdit::setHotKey(quint16 value) {
    hotKey_ = value;
    setText(value == 0 ? tr("无") : ShortCutToText(value));
}

// Worked example: Ctrl+Shift+1 arrives as Key_Exclam with Shift and Ctrl. plain is false, so mods
// keep Shift|Ctrl, Unshifted gives Key_1, and the value is that of Ctrl+Shift+1. The modifier keys
// and unknown keys are refused first, so holding Ctrl alone changes nothing in the control.
int THotKeyEdit::valueOfKeyPress(int qtKey, Qt::KeyboardModifiers modifiers) {
    switch (qtKey) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_unknown:
            return -1;
        default:
            break;
    }
    // plain means neither Ctrl nor Alt is held; Shift may still be down.
    const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && !(modifiers & Qt::ShiftModifier)) {
        // Only an unmodified Backspace or Delete clears the control. With Shift they fall through
        // and are stored as Alt combinations, like any other plain key.
        if (qtKey == Qt::Key_Backspace || qtKey == Qt::Key_Delete) return 0;
        // Left to the dialog: moving on, giving up, saving.
        if (qtKey == Qt::Key_Tab || qtKey == Qt::Key_Escape || qtKey == Qt::Key_Return ||
            qtKey == Qt::Key_Enter)
            return -1;
    }
    // Shift+Tab arrives as Backtab; it is left to the dialog for moving back a field.
    if (plain && qtKey == Qt::Key_Backtab) return -1;
    // Meta and any other modifier are dropped here. KeypadModifier is kept so the number-pad
    // mapping can be chosen and so it reaches KeyToShortCut.
    Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier |
                                              Qt::AltModifier | Qt::KeypadModifier);
    // Shift is dropped as well as Alt being added, so Shift+A and a bare A both give Alt+A, and
    // Shift+'!' gives Alt+1.
    if (plain) mods = (mods & Qt::KeypadModifier) | Qt::AltModifier;
    const Qt::Key key = mods.testFlag(Qt::KeypadModifier) ? NumberPadKey(qtKey) : Unshifted(qtKey);
    const quint16 value = KeyToShortCut(QKeyCombination(mods, key));
    // A combination that KeyToShortCut turns into 0 is refused with -1. This way only the explicit
    // Backspace/Delete path can produce the "none" value 0.
    return value == 0 ? -1 : value;
}

void THotKeyEdit::keyPressEvent(QKeyEvent* event) {
    const int value = valueOfKeyPress(event->key(), event->modifiers());
    if (value < 0) {
        // Modifiers alone wait for their key; the dialog's own keys go on to it.
        if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab ||
            event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
            event->key() == Qt::Key_Enter)
            event->ignore();
        else
            event->accept();
        return;
    }
    event->accept();
    // Pressing the key already shown emits nothing, so the form does not ask the desktop about the
    // same key again.
    if (quint16(value) == hotKey_) return;
    setHotKey(quint16(value));
    emit hotKeyChanged(hotKey_);
}

bool THotKeyEdit::event(QEvent* event) {
    // Shortcuts of the dialog (mnemonics, Alt+key) must not fire while a key is being chosen.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only presses the control would store are claimed. The -1 keys go on to QLineEdit, so
        // Tab, Esc and Enter still reach the dialog's own handling.
        if (valueOfKeyPress(key->key(), key->modifiers()) >= 0) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void THotKeyEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Composed text is dropped as well, so an input method cannot write into the field that shows
    // the key's name.
    event->ignore();
}

void THotKeyEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The grab follows the focus and is released on focus loss or hide. A control left holding the
    // grab would keep receiving every key press of the application.
    grabKeyboard();
}

void THotKeyEdit::focusOutEvent(QFocusEvent* event) {
    releaseKeyboard();
    QLineEdit::focusOutEvent(event);
}

void THotKeyEdit::hideEvent(QHideEvent* event) {
    // Hiding need not move the focus away first, so the grab is released here too.
    releaseKeyboard();
    QLineEdit::hideEvent(event);
}

// builtIn only disables the file button. The name and the key stay editable, and a built-in
// entry's program text is kept exactly as given.
THotKeyForm::THotKeyForm(QWidget* owner, const HotKeyEntry& entry, bool builtIn, int rowId)
    : QDialog(owner), rowId_(rowId) {
    setObjectName(QStringLiteral("HotKeyForm"));
    setWindowTitle(tr("热键设置"));
    setFont(ProgramFont());

    edtName = NewEdit("edtName", this);
    edtName->setText(entry.name);
    edtName->setMaxLength(50);
    auto* lblName = new QLabel(tr("热键功能名称"), this);
    lblName->setBuddy(edtName);

    hkHotkey = new THotKeyEdit(this);
    hkHotkey->setObjectName(QStringLiteral("hkHotkey"));
    hkHotkey->setHotKey(entry.keyValue);
    lblHotkey = new QLabel(tr("热键"), this);
    lblHotkey->setObjectName(QStringLiteral("lblHotkey"));
    lblHotkey->setBuddy(hkHotkey);
    lblKeyState = new QLabel(this);
    lblKeyState->setObjectName(QStringLiteral("lblKeyState"));
    // Connected after the starting key is set, and setHotKey emits nothing anyway, so the first
    // check is done by hand at the end of the constructor.
    connect(hkHotkey, &THotKeyEdit::hotKeyChanged, this, &THotKeyForm::showKeyState);

    edtFileName = NewEdit("edtFileName", this);
    edtFileName->setReadOnly(true);
    edtFileName->setText(entry.fileName);
    auto* lblFile = new QLabel(tr("运行程序名称"), this);
    lblFile->setBuddy(edtFileName);

    btnOpenFile = new QToolButton(this);
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    btnOpenFile->setAutoRaise(true);
    btnOpenFile->setToolTip(tr("打开文件"));
    btnOpenFile->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    btnOpenFile->setEnabled(!builtIn);
    connect(btnOpenFile, &QToolButton::clicked, this, &THotKeyForm::btnOpenFileClick);

    Button1 = new QPushButton(tr("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Save is the default button, so an Enter that the key control passes on saves the entry. Give
    // up is not auto-default, so focusing it does not take over Enter.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &THotKeyForm::Button1Click);
    Button2 = new QPushButton(tr("放弃"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(lblHotkey, 0, 1);
    grid->addWidget(edtName, 1, 0);
    grid->addWidget(hkHotkey, 1, 1);
    grid->addWidget(lblKeyState, 2, 1);
    grid->setRowMinimumHeight(2, 6);
    grid->addWidget(lblFile, 3, 0, 1, 2);
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    fileRow->addWidget(edtFileName);
    fileRow->addWidget(btnOpenFile);
    grid->addLayout(fileRow, 4, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(332, 160);
    // Shows at once whether the starting key is held by another program.
    showKeyState();
}

void THotKeyForm::showKeyState() {
    // HeldElsewhere briefly grabs and releases the key, so every key change costs one round trip
    // to the desktop. Value 0 and keys this program already holds always read as free.
    lblKeyState->setText(hkmMain().HeldElsewhere(hkHotkey->hotKey()) ? tr("已被其他程序占用")
                                                                     : QString());
}

HotKeyEntry THotKeyForm::entry() const {
    // The name is trimmed the same way Button1Click checks it, so a name made only of spaces never
    // gets through. The file name is returned untrimmed.
    return {edtName->text().trimmed(), hkHotkey->hotKey(), edtFileName->text()};
}

void THotKeyForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edtName->setFocus();
}

void THotKeyForm::btnOpenFileClick() {
    // The chooser starts in the folder of the current program when there is one.
    const QString file = ChooseOpenFile(
        this,
        {tr("打开文件"), tr("所有程序(*);;所有文件(*)"),
         edtFileName->text().isEmpty() ? QString() : QFileInfo(edtFileName->text()).absolutePath(),
         true});
    // An empty answer leaves the field as it was.
    if (!file.isEmpty()) edtFileName->setText(file);
}

// Checks run in order, and the first failure stops with a message and the focus on the field at
// fault. An empty name comes first, then a key already used by another row (rowId_ is exempt, so a
// row's own key passes), then, for user entries, a program path that is not an existing file. A
// database error in the key lookup is shown, and the dialog stays open.
void THotKeyForm::Button1Click() {
    if (edtName->text().trimmed().isEmpty()) {
        ShowInfo(tr("请为此热键设置指定一个名称！"));
        edtName->setFocus();
        return;
    }
    // One key, one entry: a second row with the same key could never be pressed.
    const auto holder = KeyTakenBy(hkHotkey->hotKey(), rowId_);
    if (!OkOrShowError(holder.status())) return;
    if (*holder) {
        ShowInfo(tr("热键 %1 已被“%2”使用，请另选一个热键！")
                     .arg(ShortCutToText(hkHotkey->hotKey()), **holder));
        hkHotkey->setFocus();
        return;
    }
    // The file button's enabled state stands for "not built-in", since the constructor sets it
    // from that flag alone. Built-in rows hold a function name here, not a file.
    if (btnOpenFile->isEnabled() && !QFileInfo(edtFileName->text()).isFile()) {
        ShowInfo(tr("请为该热键功能指定一个运行程序！"));
        return;
    }
    accept();
}

std::optional<HotKeyEntry> ExecuteHotKeyEdit(QWidget* owner, const HotKeyEntry& entry, bool builtIn,
                                             int rowId) {
    THotKeyForm form(owner, entry, builtIn, rowId);
    // The form lives on the stack, so its entry is read here, before it is destroyed.
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.entry();
}
