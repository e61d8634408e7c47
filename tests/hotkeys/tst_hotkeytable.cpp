/*
 * Checks the hot-key table and the hot-key manager with no real desktop: rows go into tblHotKey
 * through SQL helpers and the table's own calls, key values are turned into text and Qt keys and
 * back, and THotKeyManager runs over a DummyGlobalHotKeys whose held and takenElsewhere sets stand
 * for the desktop's grabs. Each database test opens its own OpenDataModule and sets user 1, and
 * the counts it expects (nine shared rows) assume that module starts from the shared rows only.
 * LoadHotKeys joins the two halves: it reads the rows, registers their keys with a manager and
 * writes each row's registration index back to FIndex.
 */
#include "core/Globals.h"
#include "core/ShortCut.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotKeyTable.h"
#include "platform/dummy/DummyGlobalHotKeys.h"
#include "support/TestSupport.h"

#include <QSet>
#include <QTest>

namespace {

// Modifier flags are or-ed above the key code; ShortCutToText prints this value as "Ctrl+Alt+N".
constexpr quint16 CtrlAltN = scCtrl | scAlt | 'N';
// Printed as "Alt+F5", as the updated row's keyString later shows.
constexpr quint16 AltF5 = scAlt | 0x74;

// Adds a row for `user` that runs /bin/true, with FKeyString made by ShortCutToText so value and
// text agree. The id comes from max(FID), so it is this row's only while nothing else inserts in
// between.
int AddUserRow(const QString& name, quint16 key, int user = 1) {
    SqlExec(
        "Insert Into tblHotKey(FName, FKeyValue, FKeyString, FFileName, FType, FIndex, FUserID)"
        " Values(?, ?, ?, '/bin/true', 0, 0, ?)",
        {name, int(key), ShortCutToText(key), user});
    return SqlInt("Select max(FID) From tblHotKey");
}

// Touches only the shared row (FUserID=0) of that function, never a user's row with the same
// FFileName.
void SetBuiltInKey(const QString& function, quint16 key) {
    SqlExec("Update tblHotKey Set FKeyValue=?, FKeyString=? Where FFileName=? And FUserID=0",
            {int(key), ShortCutToText(key), function});
}

}  // namespace

class TestHotKeyTable : public QObject {
    Q_OBJECT

private slots:
    // The nine shared functions come back in a fixed order. The user's row with FFileName '万年历' is
    // left out, and only '设置' prints a key, Alt+F1, since 0x70 is F1; the others print nothing
    // after "=", as a value of 0 does.
    void builtInKeys() {
        OpenDataModule data;
        QVERIFY(data.ok());
        // A user's own row never counts as a built-in function.
        SqlExec(
            "Insert Into tblHotKey(FName, FKeyValue, FFileName, FType, FUserID) "
            "Values('mine', ?, '万年历', 0, 1)",
            {int(scCtrl | 'M')});
        SqlExec("Update tblHotKey Set FKeyValue=? Where FFileName='设置' And FUserID=0",
                {int(scAlt | 0x70)});
        const auto keys = BuiltInHotKeys();
        QVERIFY(keys);
        QStringList seen;
        for (const BuiltInHotKey& k : *keys)
            seen << k.functionName + "=" + ShortCutToText(k.keyValue);
        QCOMPARE(seen,
                 (QStringList{"万年历=", "工作日志=", "密码保管箱=", "通讯录=", "常用网址管理=",
                              "网络信使=", "内存整理=", "设置=Alt+F1", "退出="}));
    }

    // Modifiers always print as Shift, Ctrl, Alt whatever their bits; number-pad and punctuation
    // codes have their own names, and both 0 and a code with no name give an empty string.
    void shortCutText_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("modifier order")
            << int(scAlt | scCtrl | scShift | 'A') << "Shift+Ctrl+Alt+A";
        QTest::newRow("ctrl alt") << int(CtrlAltN) << "Ctrl+Alt+N";
        QTest::newRow("digit") << int(scCtrl | '7') << "Ctrl+7";
        QTest::newRow("F1") << 0x70 << "F1";
        QTest::newRow("F24") << int(scShift | 0x87) << "Shift+F24";
        QTest::newRow("page up") << int(scShift | 0x21) << "Shift+PgUp";
        QTest::newRow("arrow") << int(scCtrl | 0x25) << "Ctrl+Left";
        QTest::newRow("numpad digit") << int(scAlt | 0x63) << "Alt+Num 3";
        QTest::newRow("numpad plus") << int(scAlt | 0x6B) << "Alt+Num +";
        QTest::newRow("oem semicolon") << int(scCtrl | 0xBA) << "Ctrl+;";
        QTest::newRow("oem backslash") << int(scCtrl | 0xDC) << "Ctrl+\\";
        QTest::newRow("none") << 0 << "";
        QTest::newRow("key without a name") << int(scCtrl | 0xFF) << "";
    }
    void shortCutText() {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(ShortCutToText(quint16(value)), text);
    }

    // Every key that has a name comes back from Qt as the same stored value, so that what the
    // editor captures is what the table and the grab mean.
    void qtKeyRoundTrip() {
        // Counts the codes that have a name, to prove the loop below really covered them.
        int named = 0;
        for (int vk = 1; vk < 0x100; ++vk) {
            if (ShortCutToText(quint16(vk)).isEmpty()) continue;
            ++named;
            // No modifiers, Shift alone and Ctrl+Alt together, so modifier bits must survive the
            // trip too.
            for (quint16 mods : {quint16(0), scShift, quint16(scCtrl | scAlt)}) {
                const quint16 value = quint16(vk | mods);
                const QKeyCombination key = ShortCutToKey(value);
                QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(ShortCutToText(value)));
                QCOMPARE(KeyToShortCut(key), value);
            }
        }
        // Letters, digits, 24 function keys, the number pad and the named keys.
        QVERIFY(named >= 26 + 10 + 24 + 10 + 30);
    }

    // Indexes are one-based, 1 to 9; a name must match exactly, so a leading space gives 0 and no
    // command, and 10 is past the last name.
    void functionIndex() {
        QCOMPARE(InternalFunctionIndex("万年历"), 1);
        QCOMPARE(InternalFunctionIndex("退出"), 9);
        QCOMPARE(InternalFunctionIndex(" 退出"), 0);
        QCOMPARE(InternalFunctionIndex("notepad"), 0);
        QCOMPARE(InternalFunctionName(7), QStringLiteral("内存整理"));
        QCOMPARE(InternalFunctionName(10), QString());
        QVERIFY(InternalFunctionCommand("设置") == Commands::Settings);
        QVERIFY(InternalFunctionCommand("退出") == Commands::Quit);
        QVERIFY(!InternalFunctionCommand(" 退出"));
    }

    // The shared rows keep the functions by name: each of those names runs a command.
    void storedFunctionsRunCommands() {
        OpenDataModule data;
        QVERIFY(data.ok());
        const auto keys = BuiltInHotKeys();
        QVERIFY(keys);
        QCOMPARE(keys->size(), 9);
        QSet<QString> commands;
        for (const BuiltInHotKey& key : *keys) {
            const auto command = InternalFunctionCommand(key.functionName);
            QVERIFY2(command, qPrintable(key.functionName));
            commands << command->toString();
        }
        // Nine distinct command strings: no two stored names run the same command.
        QCOMPARE(commands.size(), 9);
    }

    // The other user's row is left out; shared rows come first and are flagged builtIn, the user's
    // own last.
    void rowsOfTheUser() {
        OpenDataModule data;
        QVERIFY(data.ok());
        SetCurUser(1);
        AddUserRow("mine", CtrlAltN, 1);
        AddUserRow("someone else's", AltF5, 2);
        const auto rows = HotKeyRows();
        QVERIFY(rows);
        QCOMPARE(rows->size(), 10);  // nine shared rows and the user's own
        QCOMPARE(rows->last().name, QStringLiteral("mine"));
        QCOMPARE(rows->last().keyString, QStringLiteral("Ctrl+Alt+N"));
        QVERIFY(rows->first().builtIn);
    }

    void addChangeDelete() {
        OpenDataModule data;
        QVERIFY(data.ok());
        SetCurUser(1);
        // The last argument is stored as FIndex; FType is 0 and the row belongs to the current
        // user.
        const auto id = AddHotKey("编辑器", CtrlAltN, "/usr/bin/editor", 3);
        QVERIFY(id);
        QCOMPARE(
            SqlInt("Select FUserID From tblHotKey Where FID=? And FType=0 And FIndex=3", {*id}), 1);

        // HotKeyRowByIndex answers twice over: the outer value fails on a query error, the inner
        // one is empty when no row has that index.
        HotKeyRow row = *(*HotKeyRowByIndex(3));
        QCOMPARE(row.id, *id);
        row.keyValue = AltF5;
        row.index = 4;
        QVERIFY(UpdateHotKey(row));
        QVERIFY(!(*HotKeyRowByIndex(3)));
        QCOMPARE((*HotKeyRowByIndex(4))->keyString, QStringLiteral("Alt+F5"));

        // A built-in row is never deleted, not even by a direct call.
        const int builtIn =
            SqlInt("Select FID From tblHotKey Where FFileName='设置' And FUserID=0");
        // The call answers true although the shared row stays.
        QVERIFY(DeleteHotKey(builtIn));
        QCOMPARE(SqlInt("Select count(*) From tblHotKey Where FID=?", {builtIn}), 1);
        QVERIFY(DeleteHotKey(*id));
        QCOMPARE(SqlInt("Select count(*) From tblHotKey Where FID=?", {*id}), 0);
    }

    // `holder` is the name of the row that has the key; an empty holder means the key is free.
    void keyTaken_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("selfExcepted");
        QTest::addColumn<QString>("holder");
        QTest::newRow("a built-in row's key") << int(AltF5) << false << "设置";
        QTest::newRow("the user's own row") << int(CtrlAltN) << false << "mine";
        QTest::newRow("the row being changed") << int(CtrlAltN) << true << "";
        QTest::newRow("another user's key is free") << int(scCtrl | 'Q') << false << "";
        QTest::newRow("no key is never taken") << 0 << false << "";
    }
    void keyTaken() {
        QFETCH(int, key);
        QFETCH(bool, selfExcepted);
        QFETCH(QString, holder);
        OpenDataModule data;
        QVERIFY(data.ok());
        SetCurUser(1);
        SetBuiltInKey("设置", AltF5);
        const int mine = AddUserRow("mine", CtrlAltN, 1);
        AddUserRow("theirs", scCtrl | 'Q', 2);
        // The second argument is the FID not to count, so a row being edited does not clash with
        // its own key; 0 counts every row. The answer is again twofold: failure outside, holder or
        // nothing inside.
        const auto taken = KeyTakenBy(quint16(key), selfExcepted ? mine : 0);
        QVERIFY(taken);
        QCOMPARE(taken->value_or(QString()), holder);
    }

    // After a load, FIndex holds the manager's index for a registered row and 0 for the rest: the
    // duplicate Ctrl+Alt+N, the refused Ctrl+B and the row with no key. Refused keys are reported
    // by their text.
    void loadRegistersEveryKey() {
        OpenDataModule data;
        QVERIFY(data.ok());
        SetCurUser(1);
        SetBuiltInKey("万年历", AltF5);
        const int mine = AddUserRow("mine", CtrlAltN, 1);
        const int twin = AddUserRow("twin", CtrlAltN, 1);  // only the first of two works
        const int busy = AddUserRow("busy", scCtrl | 'B', 1);
        AddUserRow("none", 0, 1);
        SqlExec("Update tblHotKey Set FIndex=77");  // left from an earlier run
        DummyGlobalHotKeys desktop;
        // The dummy desktop will refuse to grab this value, as if another program held it.
        desktop.takenElsewhere.insert(scCtrl | 'B');
        THotKeyManager manager(desktop);
        const auto load = LoadHotKeys(manager);
        QVERIFY(load);
        QCOMPARE(load->refused, QStringList{"Ctrl+B"});
        QCOMPARE(desktop.held, (QSet<quint32>{AltF5, CtrlAltN}));
        QVERIFY(SqlInt("Select FIndex From tblHotKey Where FID=?", {mine}) > 0);
        QCOMPARE(SqlInt("Select FIndex From tblHotKey Where FID=?", {twin}), 0);
        QCOMPARE(SqlInt("Select FIndex From tblHotKey Where FID=?", {busy}), 0);
        QCOMPARE(SqlInt("Select count(*) From tblHotKey Where FIndex=77"), 0);

        // A second load starts from nothing: the same keys, no more.
        QVERIFY(LoadHotKeys(manager));
        // Two, not four: the load dropped what the manager held before registering again.
        QCOMPARE(manager.count(), 2);
    }

    // Indexes are nonzero and distinct; 0 always means refused, with the reason in lastRefusal.
    void managerIdentifiers() {
        DummyGlobalHotKeys desktop;
        QList<QPair<quint32, quint16>> pressed;
        {
            THotKeyManager manager(desktop);
            // The signal carries the key value and the index it was registered under.
            connect(&manager, &THotKeyManager::OnHotKeyPressed, [&](quint32 key, quint16 index) {
                pressed.append({key, index});
            });
            const quint16 a = manager.AddHotKey(CtrlAltN);
            const quint16 b = manager.AddHotKey(AltF5);
            QVERIFY(a > 0 && b > 0 && a != b);
            // A key this manager holds already is refused.
            QCOMPARE(manager.AddHotKey(CtrlAltN), quint16(0));
            QCOMPARE(manager.lastRefusal(), THotKeyManager::Refusal::AlreadyRegistered);

            // press answers whether some registration received the key.
            QVERIFY(desktop.press(AltF5));
            QCOMPARE(pressed, (QList<QPair<quint32, quint16>>{{AltF5, b}}));

            // Moving a registration gives the old key back.
            const quint16 c = manager.ChangeHotKey(b, scCtrl | 'X');
            QVERIFY(c > 0);
            QVERIFY(!desktop.held.contains(AltF5));
            QVERIFY(!desktop.press(AltF5));
            // A change gives a new index (c) and ends the old one.
            QCOMPARE(manager.ChangeHotKey(b, AltF5), quint16(0));  // b is gone
            QCOMPARE(manager.lastRefusal(), THotKeyManager::Refusal::NoSuchIndex);

            // A key held elsewhere: refused, and the old one is not kept half-alive.
            desktop.takenElsewhere.insert(scCtrl | 'Y');
            QCOMPARE(manager.ChangeHotKey(c, scCtrl | 'Y'), quint16(0));
            QCOMPARE(manager.lastRefusal(), THotKeyManager::Refusal::Taken);
            // The failed change let Ctrl+X go as well, so index c now holds nothing.
            QVERIFY(!desktop.held.contains(scCtrl | 'X'));

            // Removal is by key value; a second removal of the same key answers false.
            QVERIFY(manager.RemoveHotKey(CtrlAltN));
            QVERIFY(!manager.RemoveHotKey(CtrlAltN));
            // Left held on purpose, so the destructor check below has a key to release.
            manager.AddHotKey(CtrlAltN);
        }
        // The manager gives every key back when it goes.
        QVERIFY(desktop.held.isEmpty());
    }

    // With the desktop unavailable every registration is refused with Unavailable.
    void managerWithoutDesktop() {
        DummyGlobalHotKeys desktop;
        desktop.isAvailable = false;
        THotKeyManager manager(desktop);
        QVERIFY(!manager.available());
        QCOMPARE(manager.AddHotKey(CtrlAltN), quint16(0));
        QCOMPARE(manager.lastRefusal(), THotKeyManager::Refusal::Unavailable);
    }
};

// No display is needed: every grab goes to DummyGlobalHotKeys.
QTEST_GUILESS_MAIN(TestHotKeyTable)
#include "tst_hotkeytable.moc"
