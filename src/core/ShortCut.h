#pragma once
// Key combinations as the hotkey table stores them: a 16-bit value with the virtual-key code
// in the low byte and Shift 0x2000, Ctrl 0x4000, Alt 0x8000.

#include <QKeyCombination>
#include <QString>

inline constexpr quint16 scShift = 0x2000;
inline constexpr quint16 scCtrl = 0x4000;
inline constexpr quint16 scAlt = 0x8000;

// "Shift+", "Ctrl+", "Alt+" in that order, then the key's name ("Ctrl+Alt+A", "F5",
// "Shift+PgUp"); "" for 0 or a key without a name.
QString ShortCutToText(quint16 shortCut);

// The same combination as a Qt key; Qt::Key_unknown when the key has no Qt counterpart.
QKeyCombination ShortCutToKey(quint16 shortCut);
// The stored value of a Qt key combination; 0 when the key has no virtual-key code.
quint16 KeyToShortCut(QKeyCombination key);
