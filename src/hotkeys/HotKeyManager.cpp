/*
 * Keeps a map from its own identifiers to the key values it has grabbed through the GlobalHotKeys
 * backend. It turns the backend's press callbacks into OnHotKeyPressed, carrying the matching
 * identifier. Every add or change sets refusal_ again, so lastRefusal must be read right after the
 * call whose 0 it explains. A key is grabbed before an identifier is chosen, and it is given back
 * if no identifier is left.
 */
#include "HotKeyManager.h"

THotKeyManager::THotKeyManager(GlobalHotKeys& backend, QObject* parent)
    : QObject(parent), backend_(backend) {
    // A press of a value no longer in the map is dropped. The lookup is linear in the number of
    // registered keys.
    backend_.setPressHandler([this](quint32 hotKey) {
        for (auto it = keys_.cbegin(); it != keys_.cend(); ++it)
            if (it.value() == hotKey) {
                emit OnHotKeyPressed(hotKey, it.key());
                return;
            }
    });
}

THotKeyManager::~THotKeyManager() {
    ClearHotKeys();
    // The handler is cleared after the keys are released, so the backend no longer calls into this
    // object once it is gone.
    backend_.setPressHandler({});
}

quint16 THotKeyManager::nextIndex() {
    // Identifiers go round, so that one freed a moment ago is not at once given to another key
    // while a press of the old one may still be on its way.
    for (int tries = 0; tries < 65535; ++tries) {
        // From the initial 0 the first identifier is 1. After 65535 the count wraps to 1, skipping
        // 0, which callers read as failure.
        last_ = last_ == 65535 ? 1 : quint16(last_ + 1);
        if (!keys_.contains(last_)) return last_;
    }
    return 0;
}

quint16 THotKeyManager::AddHotKey(quint32 hotKey) {
    refusal_ = Refusal::None;
    if (IsRegistered(hotKey)) {
        refusal_ = Refusal::AlreadyRegistered;
        return 0;
    }
    switch (backend_.grab(hotKey)) {
        case GlobalHotKeys::Grab::Done:
            break;
        case GlobalHotKeys::Grab::Taken:
            refusal_ = Refusal::Taken;
            return 0;
        case GlobalHotKeys::Grab::UnknownKey:
            refusal_ = Refusal::UnknownKey;
            return 0;
        case GlobalHotKeys::Grab::Unavailable:
            refusal_ = Refusal::Unavailable;
            return 0;
    }
    const quint16 index = nextIndex();
    if (index == 0) {  // every identifier in use
        backend_.release(hotKey);
        refusal_ = Refusal::Unavailable;
        return 0;
    }
    keys_.insert(index, hotKey);
    return index;
}

quint16 THotKeyManager::ChangeHotKey(quint16 index, quint32 newHotKey) {
    if (!keys_.contains(index)) {
        refusal_ = Refusal::NoSuchIndex;
        return 0;
    }
    // The old key is taken out and given back before the new one is grabbed, so changing to the
    // same key works. If the new grab fails, the old key stays released and the old identifier is
    // gone.
    const quint32 old = keys_.take(index);
    backend_.release(old);
    return AddHotKey(newHotKey);
}

bool THotKeyManager::RemoveHotKey(quint32 hotKey) {
    for (auto it = keys_.begin(); it != keys_.end(); ++it)
        if (it.value() == hotKey) {
            keys_.erase(it);
            backend_.release(hotKey);
            return true;
        }
    return false;
}

void THotKeyManager::ClearHotKeys() {
    for (quint32 hotKey : std::as_const(keys_)) backend_.release(hotKey);
    keys_.clear();
}

bool THotKeyManager::HeldElsewhere(quint32 hotKey) {
    // Key 0 and keys held here are answered without touching the desktop. Any other refusal, such
    // as an unknown key or no global hotkeys, reads as not held.
    if (hotKey == 0 || IsRegistered(hotKey)) return false;
    switch (backend_.grab(hotKey)) {
        case GlobalHotKeys::Grab::Done:
            backend_.release(hotKey);
            return false;
        case GlobalHotKeys::Grab::Taken:
            return true;
        default:
            return false;
    }
}

bool THotKeyManager::IsRegistered(quint32 hotKey) const {
    for (quint32 k : keys_)
        if (k == hotKey) return true;
    return false;
}
