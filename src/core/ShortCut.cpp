/*
 * Converts between the stored 16-bit hotkey value, a display text and a Qt key combination. All
 * three functions classify a virtual-key code the same way: digits and capital letters stand for
 * themselves, 0x70–0x87 are F1–F24, 0x60–0x69 are the keypad digits, and any other code is looked
 * up in NamedKeys. Qt::KeypadModifier marks keypad keys in both directions, so KeyToShortCut can
 * tell a keypad key from its main-keyboard twin.
 */
#include "ShortCut.h"

#include <array>

namespace {

// One row of the lookup table: `key` is what ShortCutToKey yields and KeyToShortCut matches, and
// `name` is what ShortCutToText shows.
struct KeyName {
    quint8 vk;
    Qt::Key key;
    const char* name;
};

// Virtual-key codes with their Qt keys and display names. Letters, digits and function keys
// follow below as ranges.
constexpr std::array<KeyName, 33> NamedKeys = {{
    {0x08, Qt::Key_Backspace, "BkSp"}, {0x09, Qt::Key_Tab, "Tab"},
    {0x0D, Qt::Key_Return, "Enter"},   {0x1B, Qt::Key_Escape, "Esc"},
    {0x20, Qt::Key_Space, "Space"},    {0x21, Qt::Key_PageUp, "PgUp"},
    {0x22, Qt::Key_PageDown, "PgDn"},  {0x23, Qt::Key_End, "End"},
    {0x24, Qt::Key_Home, "Home"},      {0x25, Qt::Key_Left, "Left"},
    {0x26, Qt::Key_Up, "Up"},          {0x27, Qt::Key_Right, "Right"},
    {0x28, Qt::Key_Down, "Down"},      {0x2D, Qt::Key_Insert, "Ins"},
    {0x2E, Qt::Key_Delete, "Del"},     {0x13, Qt::Key_Pause, "Pause"},
    {0x2C, Qt::Key_Print, "PrtSc"},    {0x6A, Qt::Key_Asterisk, "Num *"},
    {0x6B, Qt::Key_Plus, "Num +"},     {0x6D, Qt::Key_Minus, "Num -"},
    {0x6E, Qt::Key_Period, "Num Del"}, {0x6F, Qt::Key_Slash, "Num /"},
    {0xBA, Qt::Key_Semicolon, ";"},    {0xBB, Qt::Key_Equal, "="},
    {0xBC, Qt::Key_Comma, ","},        {0xBD, Qt::Key_Minus, "-"},
    {0xBE, Qt::Key_Period, "."},       {0xBF, Qt::Key_Slash, "/"},
    {0xC0, Qt::Key_QuoteLeft, "`"},    {0xDB, Qt::Key_BracketLeft, "["},
    {0xDC, Qt::Key_Backslash, "\\"},   {0xDD, Qt::Key_BracketRight, "]"},
    {0xDE, Qt::Key_Apostrophe, "'"},
}};

}  // namespace

QString ShortCutToText(quint16 shortCut) {
    // Modifier bits sit in the high byte, so masking with 0xFF leaves the key code: 0x4041 gives
    // 0x41, shown as "Ctrl+A".
    const int vk = shortCut & 0xFF;
    QString name;
    // Virtual-key codes of digits and capital letters equal their ASCII codes, so the code itself
    // is the character.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
        name = QChar(vk);
    } else if (vk >= 0x70 && vk <= 0x87) {
        // 0x74 - 0x70 + 1 = 5, so 0x74 shows as "F5".
        name = QStringLiteral("F%1").arg(vk - 0x70 + 1);
    } else if (vk >= 0x60 && vk <= 0x69) {
        // 0x63 shows as "Num 3".
        name = QStringLiteral("Num %1").arg(vk - 0x60);
    } else {
        for (const KeyName& k : NamedKeys)
            if (k.vk == vk) {
                name = QString::fromLatin1(k.name);
                break;
            }
    }
    // An unknown code gives an empty text even when modifier bits are set, so 0x2000 alone shows
    // nothing.
    if (name.isEmpty()) return {};
    QString text;
    if (shortCut & scShift) text += QStringLiteral("Shift+");
    if (shortCut & scCtrl) text += QStringLiteral("Ctrl+");
    if (shortCut & scAlt) text += QStringLiteral("Alt+");
    return text + name;
}

QKeyCombination ShortCutToKey(quint16 shortCut) {
    const int vk = shortCut & 0xFF;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
        // Qt's values for A–Z and 0–9 also equal their ASCII codes, so the code passes straight
        // through.
        key = Qt::Key(vk);
    } else if (vk >= 0x70 && vk <= 0x87) {
        key = Qt::Key(Qt::Key_F1 + (vk - 0x70));
    } else if (vk >= 0x60 && vk <= 0x69) {
        // Keypad digits become the ordinary Qt digit plus KeypadModifier, which KeyToShortCut maps
        // back to 0x60–0x69.
        key = Qt::Key(Qt::Key_0 + (vk - 0x60));
        mods |= Qt::KeypadModifier;
    } else {
        for (const KeyName& k : NamedKeys)
            if (k.vk == vk) {
                key = k.key;
                // Only the keypad rows 0x6A–0x6F get KeypadModifier, while the main-keyboard "-",
                // "." and "/" share their Qt keys without it.
                if (vk >= 0x6A && vk <= 0x6F) mods |= Qt::KeypadModifier;
                break;
            }
    }
    if (shortCut & scShift) mods |= Qt::ShiftModifier;
    if (shortCut & scCtrl) mods |= Qt::ControlModifier;
    if (shortCut & scAlt) mods |= Qt::AltModifier;
    // An unmatched code leaves Qt::Key_unknown, still with the modifier bits that were set.
    return QKeyCombination(mods, key);
}

quint16 KeyToShortCut(QKeyCombination combination) {
    const Qt::Key key = combination.key();
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    const bool keypad = mods.testFlag(Qt::KeypadModifier);
    int vk = 0;
    // Letters match whatever the keypad flag is, and digits match here only without it.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) ||
        (key >= Qt::Key_0 && key <= Qt::Key_9 && !keypad)) {
        vk = key;
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        vk = 0x60 + (key - Qt::Key_0);
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        vk = 0x70 + (key - Qt::Key_F1);
    } else {
        for (const KeyName& k : NamedKeys) {
            const bool keypadEntry = k.vk >= 0x6A && k.vk <= 0x6F;
            // Both the Qt key and the keypad flag must agree, so Qt::Key_Minus with KeypadModifier
            // finds 0x6D and without it finds 0xBD.
            if (k.key == key && keypadEntry == keypad) {
                vk = k.vk;
                break;
            }
        }
        // Qt::Key_Enter is in no row, so it is stored as 0x0D like Return, whatever the keypad
        // flag.
        if (vk == 0 && key == Qt::Key_Enter) vk = 0x0D;
    }
    // When no code is found, 0 is returned and the modifiers are dropped.
    if (vk == 0) return 0;
    quint16 value = quint16(vk);
    if (mods.testFlag(Qt::ShiftModifier)) value |= scShift;
    if (mods.testFlag(Qt::ControlModifier)) value |= scCtrl;
    if (mods.testFlag(Qt::AltModifier)) value |= scAlt;
    return value;
}
