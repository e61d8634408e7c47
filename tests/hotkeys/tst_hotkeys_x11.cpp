// Global hotkeys on a real X server: an Xvfb of the test's own, keys pressed with xdotool.
// Skipped where Xvfb or xdotool is missing.

#include "core/Globals.h"
#include "core/ShortCut.h"
#include "gui/FeatureRegistry.h"
#include "hotkeys/HotKeyFrm.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotKeyTable.h"
#include "hotkeys/HotkeyManagerFrm.h"
#include "support/ModalDriver.h"
#include "support/OwnXServer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <memory>

namespace {

constexpr quint16 CtrlAltK = scCtrl | scAlt | 'K';
constexpr quint16 CtrlAltL = scCtrl | scAlt | 'L';
constexpr quint16 CtrlAltJ = scCtrl | scAlt | 'J';
constexpr quint16 AltF7 = scAlt | 0x76;

bool haveX = false;

void Press(const char* keys) {
    QProcess::execute("xdotool", {"key", QString::fromLatin1(keys)});
}

// A second X client that takes `keysym` with Ctrl+Alt for itself, as a hotkey program does;
// null when it could not.
xcb_connection_t* HoldElsewhere(xcb_keysym_t keysym) {
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(other)) return nullptr;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const bool held =
        codes && codes[0] != XCB_NO_SYMBOL &&
        !xcb_request_check(
            other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                        codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    free(codes);
    xcb_key_symbols_free(symbols);
    if (held) return other;
    xcb_disconnect(other);
    return nullptr;
}

}  // namespace

class TestHotKeysX11 : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    QStringList ran;

    // Presses `keys`, then the sentinel Ctrl+Alt+L (registered to "工作日志") and waits for
    // the sentinel: X delivers in order, so whatever `keys` did has happened by then.
    QStringList PressAndSettle(const char* keys) {
        const qsizetype before = ran.size();
        Press(keys);
        Press("ctrl+alt+l");
        if (!QTest::qWaitFor([&] { return ran.contains("工作日志") && ran.last() == "工作日志"; },
                             10000))
            return {"<no sentinel>"};
        QStringList got = ran.mid(before);
        got.removeLast();
        ran.clear();
        return got;
    }

private slots:
    void initTestCase() {
        if (!haveX) QSKIP("no Xvfb or xdotool here");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        Features().clear();
        for (const auto& [id, caption] :
             {std::pair{Commands::Calendar, "万年历"}, std::pair{Commands::WorkLog, "工作日志"},
              std::pair{Commands::MemDefrag, "内存整理"}})
            Features().addCommand(id, caption,
                                  [this, caption](int) { ran << QString::fromUtf8(caption); });
    }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SetCurUser(1);
        ran.clear();
        SqlExec("Update tblHotKey Set FKeyValue=? Where FFileName='万年历'", {int(CtrlAltK)});
        SqlExec("Update tblHotKey Set FKeyValue=? Where FFileName='工作日志'", {int(CtrlAltL)});
        QVERIFY(hkmMain().available());
        QVERIFY(LoadHotKeys(hkmMain()));
    }
    void cleanup() {
        ResetHotKeyManager();
        data.reset();
    }

    void pressRunsTheFunction() {
        QCOMPARE(PressAndSettle("ctrl+alt+k"), QStringList{"万年历"});
        // Not the same key without its modifiers.
        QCOMPARE(PressAndSettle("ctrl+k"), QStringList{});
    }

    void capsLockOn() {
        Press("Caps_Lock");
        const QStringList got = PressAndSettle("ctrl+alt+k");
        Press("Caps_Lock");
        QCOMPARE(got, QStringList{"万年历"});
    }

    void changedAndRemovedKeys() {
        // The window frees itself when closed.
        auto* form = new THotkeyManagerForm;
        int row = -1;
        for (int r = 0; r < form->rows().size(); ++r)
            if (form->rows()[r].fileName == "万年历") row = r;
        QVERIFY(row >= 0);
        form->grdHotkey->selectRow(row);
        OnModal<THotKeyForm>([](THotKeyForm* dialog) {
            dialog->hkHotkey->setHotKey(AltF7);
            dialog->Button1Click();
        });
        form->btnEditClick();
        QCOMPARE(PressAndSettle("ctrl+alt+k"), QStringList{});
        QCOMPARE(PressAndSettle("alt+F7"), QStringList{"万年历"});

        OnModal<THotKeyForm>([](THotKeyForm* dialog) {
            dialog->hkHotkey->setHotKey(0);
            dialog->Button1Click();
        });
        form->btnEditClick();
        QCOMPARE(PressAndSettle("alt+F7"), QStringList{});
        form->close();
        // After the window closed the keys are taken anew: still as stored.
        QCOMPARE(PressAndSettle("alt+F7"), QStringList{});
    }

    // Another X client holds the key first: registering it answers 0.
    void keyHeldByAnotherClient() {
        xcb_connection_t* other = HoldElsewhere(XK_j);
        QVERIFY(other);

        QCOMPARE(hkmMain().AddHotKey(CtrlAltJ), quint16(0));
        QCOMPARE(hkmMain().lastRefusal(), THotKeyManager::Refusal::Taken);
        // Nothing of the refused key is left held: once the other client goes, it can be had.
        xcb_disconnect(other);
        QVERIFY(hkmMain().AddHotKey(CtrlAltJ) > 0);
    }

    // While the key is being chosen the editor has the whole keyboard: a key another program
    // holds reaches it as well, and it says that the key is taken. The number pad's keys come
    // as its own, with NumLock on or off.
    void editorTakesEveryKey() {
        xcb_connection_t* other = HoldElsewhere(XK_j);
        QVERIFY(other);
        auto release = qScopeGuard([other] { xcb_disconnect(other); });
        THotKeyForm form(nullptr, {"工具", 0, QString()}, false, 0);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.hkHotkey->setFocus();
        QTRY_VERIFY(form.hkHotkey->hasFocus());

        Press("ctrl+alt+j");
        QTRY_COMPARE(form.hkHotkey->hotKey(), CtrlAltJ);
        QCOMPARE(form.lblKeyState->text(), QStringLiteral("已被其他程序占用"));
        const std::pair<const char*, int> pad[] = {{"ctrl+KP_Multiply", scCtrl | 0x6A},
                                                   {"ctrl+KP_Add", scCtrl | 0x6B},
                                                   {"ctrl+KP_Up", scCtrl | 0x68}};
        for (const auto& [keys, value] : pad) {
            Press(keys);
            QTRY_COMPARE(int(form.hkHotkey->hotKey()), value);
            QCOMPARE(form.lblKeyState->text(), QString());
        }
    }
};

int main(int argc, char** argv) {
    OwnXServer x;
    // The keys are pressed with xdotool.
    haveX = !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() && x.start(71);
    return ExecOnOwnX<TestHotKeysX11>(haveX, argc, argv);
}

#include "tst_hotkeys_x11.moc"
