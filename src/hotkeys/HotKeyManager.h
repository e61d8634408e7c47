#pragma once
// The hotkey component: registers key values system-wide under identifiers of its own and
// reports the presses of the keys it registered. The desktop's part (taking a key from the
// keyboard) is the GlobalHotKeys service it is given.

#include "platform/GlobalHotKeys.h"

#include <QMap>
#include <QObject>

class THotKeyManager : public QObject {
    Q_OBJECT
public:
    // Why the last AddHotKey or ChangeHotKey answered 0.
    enum class Refusal { None, NoSuchIndex, AlreadyRegistered, Taken, UnknownKey, Unavailable };

    explicit THotKeyManager(GlobalHotKeys& backend, QObject* parent = nullptr);
    // Gives every key back.
    ~THotKeyManager() override;

    // Whether the desktop has global hotkeys at all.
    bool available() const { return backend_.available(); }

    // Registers `hotKey`; answers its identifier (1 to 65535, unique among the live ones), or 0
    // when the desktop refuses it or this manager holds it already.
    quint16 AddHotKey(quint32 hotKey);
    // Registers `newHotKey` in place of the registration `index`; answers the new identifier,
    // or 0 when there is no such registration or the new key is refused (the old key is given
    // back in either case of a known index).
    quint16 ChangeHotKey(quint16 index, quint32 newHotKey);
    // Gives back the registration of `hotKey`; false when it was not registered.
    bool RemoveHotKey(quint32 hotKey);
    void ClearHotKeys();

    bool IsRegistered(quint32 hotKey) const;
    // Whether another program holds `hotKey`, so that the desktop would refuse it here; false
    // for a key this manager holds and where the desktop has no global hotkeys. Asking takes
    // nothing: the key is given back at once.
    bool HeldElsewhere(quint32 hotKey);
    Refusal lastRefusal() const { return refusal_; }
    int count() const { return int(keys_.size()); }

signals:
    // A registered key was pressed: its value and its registration's identifier.
    void OnHotKeyPressed(quint32 hotKey, quint16 index);

private:
    quint16 nextIndex();

    GlobalHotKeys& backend_;
    QMap<quint16, quint32> keys_;  // identifier → key value
    quint16 last_ = 0;
    Refusal refusal_ = Refusal::None;
};
