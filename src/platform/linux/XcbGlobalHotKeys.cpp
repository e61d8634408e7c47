// Global hotkeys on X11: each key is grabbed on the root window of Qt's own xcb connection,
// and the key presses arrive among Qt's native events. Without an xcb connection (Wayland,
// the offscreen platform, no display) there are none.

#include "platform/GlobalHotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>

namespace {

constexpr quint32 vkShift = 0x2000, vkCtrl = 0x4000, vkAlt = 0x8000;

// Virtual-key codes of the stored values with the X key symbols of the same keys; letters,
// digits, function keys and the number pad follow in vkToKeysym() as ranges.
struct VkSym {
    quint8 vk;
    xcb_keysym_t sym;
};
constexpr std::array<VkSym, 37> NamedKeys = {{
    {0x08, XK_BackSpace},   {0x09, XK_Tab},          {0x0D, XK_Return},
    {0x13, XK_Pause},       {0x1B, XK_Escape},       {0x20, XK_space},
    {0x21, XK_Prior},       {0x22, XK_Next},         {0x23, XK_End},
    {0x24, XK_Home},        {0x25, XK_Left},         {0x26, XK_Up},
    {0x27, XK_Right},       {0x28, XK_Down},         {0x2C, XK_Print},
    {0x2D, XK_Insert},      {0x2E, XK_Delete},       {0x6A, XK_KP_Multiply},
    {0x6B, XK_KP_Add},      {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},  {0x6F, XK_KP_Divide},    {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock}, {0xBA, XK_semicolon},    {0xBB, XK_equal},
    {0xBC, XK_comma},       {0xBD, XK_minus},        {0xBE, XK_period},
    {0xBF, XK_slash},       {0xC0, XK_grave},        {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},   {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
    {0x5D, XK_Menu},
}};

xcb_keysym_t vkToKeysym(int vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
    for (const VkSym& k : NamedKeys)
        if (k.vk == vk) return k.sym;
    return XCB_NO_SYMBOL;
}

class XcbGlobalHotKeys final : public GlobalHotKeys, public QAbstractNativeEventFilter {
public:
    bool available() override { return connection() != nullptr; }

    Grab grab(quint32 keyValue) override {
        xcb_connection_t* c = connection();
        if (!c) return Grab::Unavailable;
        if (isHeld(keyValue)) return Grab::Done;
        const xcb_keysym_t sym = vkToKeysym(int(keyValue & 0xFF));
        if (sym == XCB_NO_SYMBOL) return Grab::UnknownKey;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
        if (!symbols) return Grab::Unavailable;
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, sym);
        const uint16_t lockMods[] = {0, XCB_MOD_MASK_LOCK, numLockMask(c, symbols),
                                     uint16_t(XCB_MOD_MASK_LOCK | numLockMask(c, symbols))};
        xcb_key_symbols_free(symbols);
        if (!codes || codes[0] == XCB_NO_SYMBOL) {
            std::free(codes);
            return Grab::UnknownKey;
        }
        const uint16_t mods = modifiersOf(keyValue);
        QList<Held> taken;
        bool refused = false;
        for (xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL && !refused; ++code) {
            // CapsLock and NumLock are modifiers to X: the key is taken with each of their
            // states, so that it works whatever the lock lights show.
            for (uint16_t lock : lockMods) {
                const Held h{*code, uint16_t(mods | lock), keyValue};
                if (taken.contains(h)) continue;  // NumLock may be missing: lock twice the same
                xcb_void_cookie_t cookie = xcb_grab_key_checked(
                    c, 1, root(c), h.mods, h.code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
                if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
                    // BadAccess: another client holds this combination.
                    std::free(error);
                    refused = true;
                    break;
                }
                taken.append(h);
            }
        }
        std::free(codes);
        if (refused) {
            for (const Held& h : taken) xcb_ungrab_key(c, h.code, root(c), h.mods);
            xcb_flush(c);
            return Grab::Taken;
        }
        held_.append(taken);
        installFilter();
        return Grab::Done;
    }

    void release(quint32 keyValue) override {
        xcb_connection_t* c = connection();
        for (qsizetype i = held_.size() - 1; i >= 0; --i) {
            if (held_[i].keyValue != keyValue) continue;
            if (c) xcb_ungrab_key(c, held_[i].code, root(c), held_[i].mods);
            held_.removeAt(i);
        }
        if (c) xcb_flush(c);
    }

    void setPressHandler(std::function<void(quint32)> handler) override {
        handler_ = std::move(handler);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || held_.isEmpty()) return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
        auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        for (const Held& h : held_) {
            if (h.code != press->detail || h.mods != press->state) continue;
            // The handler may open windows and modal dialogs: not from inside the dispatch of
            // a native event.
            const quint32 key = h.keyValue;
            QTimer::singleShot(0, qApp, [this, key] {
                if (handler_ && isHeld(key)) handler_(key);
            });
            return true;
        }
        return false;
    }

private:
    struct Held {
        xcb_keycode_t code;
        uint16_t mods;
        quint32 keyValue;
        bool operator==(const Held& o) const { return code == o.code && mods == o.mods; }
    };

    static xcb_connection_t* connection() {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app) return nullptr;
        auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->connection() : nullptr;
    }

    static xcb_window_t root(xcb_connection_t* c) {
        return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }

    static uint16_t modifiersOf(quint32 keyValue) {
        uint16_t mods = 0;
        if (keyValue & vkShift) mods |= XCB_MOD_MASK_SHIFT;
        if (keyValue & vkCtrl) mods |= XCB_MOD_MASK_CONTROL;
        if (keyValue & vkAlt) mods |= XCB_MOD_MASK_1;
        if (keyValue & HotKeyWin) mods |= XCB_MOD_MASK_4;
        return mods;
    }

    // The modifier bit that NumLock sets on this keyboard (Mod2 on nearly every one).
    static uint16_t numLockMask(xcb_connection_t* c, xcb_key_symbols_t* symbols) {
        uint16_t mask = XCB_MOD_MASK_2;
        xcb_keycode_t* numLock = xcb_key_symbols_get_keycode(symbols, XK_Num_Lock);
        xcb_get_modifier_mapping_reply_t* map =
            xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
        if (numLock && map) {
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
            const int perMod = map->keycodes_per_modifier;
            for (int mod = 0; mod < 8; ++mod)
                for (int j = 0; j < perMod; ++j)
                    for (xcb_keycode_t* n = numLock; *n != XCB_NO_SYMBOL; ++n)
                        if (codes[mod * perMod + j] == *n) mask = uint16_t(1u << mod);
        }
        std::free(map);
        std::free(numLock);
        return mask;
    }

    bool isHeld(quint32 keyValue) const {
        for (const Held& h : held_)
            if (h.keyValue == keyValue) return true;
        return false;
    }

    void installFilter() {
        if (filterInstalled_ || !qApp) return;
        qApp->installNativeEventFilter(this);
        filterInstalled_ = true;
    }

    QList<Held> held_;
    std::function<void(quint32)> handler_;
    bool filterInstalled_ = false;
};

}  // namespace

GlobalHotKeys& GlobalHotKeys::system() {
    // Lives as long as the process; the filter goes with the application object.
    static auto* hotKeys = new XcbGlobalHotKeys;
    return *hotKeys;
}
