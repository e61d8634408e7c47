/*
 * Qt Test cases for the hot-key editor THotKeyEdit, the single-entry form THotKeyForm and the list
 * THotkeyManagerForm. They run against an opened data module and DummyGlobalHotKeys, which stands
 * in for the desktop's global keys. init gives each case a fresh module, current user 1, a fresh
 * desktop and two built-in commands that record their runs in ran; cleanup undoes this in reverse.
 * Key values are 16-bit: modifier flags such as scCtrl, scAlt and scShift or-ed with a key code.
 * Cases seed tblHotKey by SQL, drive dialogs through OnModal and press keys through
 * desktop->press.
 */
#include "core/Globals.h"
#include "core/ShortCut.h"
#include "gui/FeatureRegistry.h"
#include "gui/FileDialogs.h"
#include "hotkeys/HotKeyFrm.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotkeyManagerFrm.h"
#include "platform/dummy/DummyDocumentViewer.h"
#include "platform/dummy/DummyGlobalHotKeys.h"
#include "platform/dummy/DummyLauncher.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Ctrl and Alt flags or-ed with the letter's code.
constexpr quint16 CtrlAltN = scCtrl | scAlt | 'N';
// 0x74 is the code the editor gives F5, as the plain-F5 row of keyInput_data shows.
constexpr quint16 AltF5 = scAlt | 0x74;

// Linear search of the form's rows by name; it returns -1 when absent, which deleteEntries uses to
// check that a row went.
int RowOf(const THotkeyManagerForm& form, const QString& name) {
    for (int r = 0; r < form.rows().size(); ++r)
        if (form.rows()[r].name == name) return r;
    return -1;
}

}  // namespace

class TestHotKeyForms : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    std::unique_ptr<DummyGlobalHotKeys> desktop;
    // Reset before desktop in cleanup, so the override never outlives the dummy it refers to.
    std::unique_ptr<Service<GlobalHotKeys>::Override> useDesktop;
    QTemporaryDir dir;
    // Path of an executable shell script made once in dir; user entries use it as their program.
    QString program;
    // Captions of the built-in commands run by key presses, in the order they ran.
    QStringList ran;

private slots:
    void initTestCase() {
        program = dir.filePath("tool");
        // A shebang line and the owner execute bit make the file a runnable program without an
        // extension.
        QVERIFY(WriteFile(program, "#!/bin/sh\n"));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        // User 1 matches the FUserID of the row deleteEntries inserts.
        SetCurUser(1);
        desktop = std::make_unique<DummyGlobalHotKeys>();
        useDesktop = std::make_unique<Service<GlobalHotKeys>::Override>(*desktop);
        ran.clear();
        // The registry is emptied and given just Calendar and MemDefrag; each callback appends its
        // caption to ran, so a case can tell which built-in a key press ran.
        Features().clear();
        for (const auto& [id, caption] :
             {std::pair{Commands::Calendar, "万年历"}, std::pair{Commands::MemDefrag, "内存整理"}})
            Features().addCommand(id, caption,
                                  [this, caption](int) { ran << QString::fromUtf8(caption); });
    }
    void cleanup() {
        // The manager is reset first, while the desktop it may hold keys on is still in place.
        ResetHotKeyManager();
        useDesktop.reset();
        desktop.reset();
        data.reset();
        Features().clear();
    }

    // The key input as the user presses keys: the rules of the classic hot-key control.
    void keyInput_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        // The remaining columns are a Qt key, its modifiers and the hot-key value valueOfKeyPress
        // must return.
        QTest::addColumn<int>("value");  // -1: the key is not taken
        QTest::newRow("ctrl alt letter")
            << int(Qt::Key_N) << int(Qt::ControlModifier | Qt::AltModifier) << int(CtrlAltN);
        // A key without Ctrl or Alt is given Alt, and a lone Shift is dropped: F5 gives Alt+F5,
        // Shift+A gives Alt+A.
        QTest::newRow("plain key gets alt") << int(Qt::Key_F5) << 0 << int(AltF5);
        QTest::newRow("shift only gets alt")
            << int(Qt::Key_A) << int(Qt::ShiftModifier) << int(scAlt | 'A');
        // A shifted symbol maps back to its unshifted main-block key with Shift kept: Shift+Ctrl+!
        // gives Shift+Ctrl+'1'.
        QTest::newRow("shifted digit is the digit")
            << int(Qt::Key_Exclam) << int(Qt::ShiftModifier | Qt::ControlModifier)
            << int(scShift | scCtrl | '1');
        // Plus maps to code 0xBB, the key that carries both = and +.
        QTest::newRow("shifted plus is the equal key")
            << int(Qt::Key_Plus) << int(Qt::ShiftModifier | Qt::ControlModifier)
            << int(scShift | scCtrl | 0xBB);
        // KeypadModifier picks the pad codes: pad 7 gives 0x67, not the main-block '7'.
        QTest::newRow("number pad")
            << int(Qt::Key_7) << int(Qt::ControlModifier | Qt::KeypadModifier)
            << int(scCtrl | 0x67);
        // The number pad's own keys are no shifted keys of the main block.
        const int ctrlPad = int(Qt::ControlModifier | Qt::KeypadModifier);
        QTest::newRow("number pad *") << int(Qt::Key_Asterisk) << ctrlPad << int(scCtrl | 0x6A);
        QTest::newRow("number pad +") << int(Qt::Key_Plus) << ctrlPad << int(scCtrl | 0x6B);
        QTest::newRow("number pad -") << int(Qt::Key_Minus) << ctrlPad << int(scCtrl | 0x6D);
        QTest::newRow("number pad /") << int(Qt::Key_Slash) << ctrlPad << int(scCtrl | 0x6F);
        QTest::newRow("number pad .") << int(Qt::Key_Period) << ctrlPad << int(scCtrl | 0x6E);
        // A pad key alone also gets Alt, like any key without Ctrl or Alt.
        QTest::newRow("number pad * alone gets alt")
            << int(Qt::Key_Asterisk) << int(Qt::KeypadModifier) << int(scAlt | 0x6A);
        QTest::newRow("shift number pad +")
            << int(Qt::Key_Plus)
            << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier)
            << int(scShift | scCtrl | 0x6B);
        // With NumLock off the pad sends moving keys: still the same pad key.
        QTest::newRow("number pad 8, NumLock off")
            << int(Qt::Key_Up) << ctrlPad << int(scCtrl | 0x68);
        // The pad's middle key sends Clear with NumLock off and still counts as pad 5, 0x65.
        QTest::newRow("number pad 5, NumLock off")
            << int(Qt::Key_Clear) << ctrlPad << int(scCtrl | 0x65);
        QTest::newRow("number pad 0, NumLock off")
            << int(Qt::Key_Insert) << ctrlPad << int(scCtrl | 0x60);
        QTest::newRow("number pad ., NumLock off")
            << int(Qt::Key_Delete) << ctrlPad << int(scCtrl | 0x6E);
        // Without KeypadModifier, Up keeps the arrow key's own code 0x26, unlike pad 8 above.
        QTest::newRow("arrow key is no pad key")
            << int(Qt::Key_Up) << int(Qt::ControlModifier) << int(scCtrl | 0x26);
        // Outside the pad, the asterisk typed with Shift+8 maps back to '8'.
        QTest::newRow("shifted 8 is 8")
            << int(Qt::Key_Asterisk) << int(Qt::ShiftModifier | Qt::ControlModifier)
            << int(scShift | scCtrl | '8');
        // Plain Backspace clears the value to 0 (no key), while Ctrl+Backspace is taken as a key
        // with code 0x08.
        QTest::newRow("backspace clears") << int(Qt::Key_Backspace) << 0 << 0;
        QTest::newRow("ctrl backspace is a key")
            << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << int(scCtrl | 0x08);
        // The -1 rows: a modifier alone, Tab and Esc all leave the value unset.
        QTest::newRow("modifier alone waits")
            << int(Qt::Key_Control) << int(Qt::ControlModifier) << -1;
        QTest::newRow("tab moves on") << int(Qt::Key_Tab) << 0 << -1;
        QTest::newRow("escape gives up") << int(Qt::Key_Escape) << 0 << -1;
    }
    void keyInput() {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, value);
        // The modifiers travel as an int in the table and are cast back here.
        QCOMPARE(THotKeyEdit::valueOfKeyPress(key, Qt::KeyboardModifiers(mods)), value);
    }

    // The text follows each accepted key, with pad keys named "Num" and plain Delete clearing the
    // key, shown as "无".
    void keyInputShowsTheKey() {
        THotKeyEdit edit;
        edit.setHotKey(CtrlAltN);
        QCOMPARE(edit.text(), QStringLiteral("Ctrl+Alt+N"));
        // F5 with no modifier becomes Alt+F5, as in the key table.
        QTest::keyClick(&edit, Qt::Key_F5);
        QCOMPARE(edit.hotKey(), AltF5);
        QCOMPARE(edit.text(), QStringLiteral("Alt+F5"));
        QTest::keyClick(&edit, Qt::Key_Asterisk, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(edit.text(), QStringLiteral("Ctrl+Num *"));
        QTest::keyClick(&edit, Qt::Key_Delete);
        QCOMPARE(edit.text(), QStringLiteral("无"));
    }

    // The editor says at once when the key pressed is held by another program (it would not
    // work), not when it is free or held by this program itself.
    void editorSaysWhenAnotherProgramHoldsTheKey() {
        // The dummy desktop now refuses Ctrl+Alt+N as held by another program.
        desktop->takenElsewhere.insert(CtrlAltN);
        // This program holds Ctrl+Alt+M itself, so the editor must tell its own keys from foreign
        // ones; a positive index means it was registered.
        QVERIFY(hkmMain().AddHotKey(scCtrl | scAlt | 'M') > 0);
        // The form opened with the foreign-held key shows the state at once, before any key is
        // pressed.
        THotKeyForm form(nullptr, {"工具", CtrlAltN, program}, false, 0);
        QCOMPARE(form.lblKeyState->text(), QStringLiteral("已被其他程序占用"));
        QTest::keyClick(form.hkHotkey, Qt::Key_F5);
        QCOMPARE(form.lblKeyState->text(), QString());
        QTest::keyClick(form.hkHotkey, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(form.lblKeyState->text(), QStringLiteral("已被其他程序占用"));
        QTest::keyClick(form.hkHotkey, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(form.lblKeyState->text(), QString());
        // Asking took nothing from anyone.
        QVERIFY(!desktop->held.contains(AltF5));
        // Ctrl+Alt+M stays held by this program after the editor checked it.
        QVERIFY(desktop->held.contains(scCtrl | scAlt | 'M'));
    }

    // The list marks a key that does not reach the program.
    void listMarksKeysThatAreNotLive() {
        // Both built-ins get keys in the table before the form loads; the desktop refuses Alt+F5
        // and accepts Ctrl+Alt+N.
        desktop->takenElsewhere.insert(AltF5);
        SqlExec("Update tblHotKey Set FKeyValue=?, FKeyString='Alt+F5' Where FFileName='万年历'",
                {int(AltF5)});
        SqlExec(
            "Update tblHotKey Set FKeyValue=?, FKeyString='Ctrl+Alt+N' Where FFileName='内存整理'",
            {int(CtrlAltN)});
        THotkeyManagerForm form;
        const auto keyText = [&form](const char* name) {
            // Column 1 of the grid holds the key text.
            return form.grdHotkey->model()->index(RowOf(form, name), 1).data().toString();
        };
        // A refused key is shown with the "（未生效）" prefix and a tooltip, a live key is shown
        // plainly, and an entry without a key shows nothing.
        QCOMPARE(keyText("万年历"), QStringLiteral("（未生效）Alt+F5"));
        QCOMPARE(keyText("内存整理"), QStringLiteral("Ctrl+Alt+N"));
        QCOMPARE(keyText("设置"), QString());
        QVERIFY(form.grdHotkey->model()
                    ->index(RowOf(form, "万年历"), 1)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains("其他程序占用"));
    }

    // Programs here mostly have no extension: the picker's first filter lists them (and the
    // scripts and Windows programs), not the other files.
    void programPickerListsProgramsWithoutExtension() {
        // The folder holds an executable without extension, a shell script and a text file, one of
        // each kind the filter must sort.
        QTemporaryDir folder;
        const QString tool = folder.filePath("tool");
        QVERIFY(WriteFile(tool, "#!/bin/sh\n"));
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(WriteFile(folder.filePath("setup.sh"), "echo\n"));
        QVERIFY(WriteFile(folder.filePath("notes.txt"), "text\n"));
        // The entry starts with notes.txt as its file, which the picker's first filter must still
        // leave out.
        THotKeyForm form(nullptr, {"工具", 0, folder.filePath("notes.txt")}, false, 0);
        QStringList listed;
        OnModal<QFileDialog>([&listed](QFileDialog* dialog) {
            // view is null if the dialog has no child by that name, and names() then returns an
            // empty list.
            auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
            const auto names = [view] {
                QStringList seen;
                for (int r = 0; view && r < view->model()->rowCount(view->rootIndex()); ++r)
                    seen << view->model()->index(r, 0, view->rootIndex()).data().toString();
                return seen;
            };
            (void)QTest::qWaitFor([&] { return names().contains("setup.sh"); },
                                  10000);  // checked below
            listed = names();
            dialog->reject();
        });
        // Opens the picker, which the callback reads and then rejects.
        form.btnOpenFileClick();
        QVERIFY2(listed.contains("tool"), qPrintable(listed.join(",")));
        QVERIFY(listed.contains("setup.sh"));
        QVERIFY(!listed.contains("notes.txt"));
    }

    // Each row is one invalid entry and the single message it must produce.
    void editRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("message");
        // A name of spaces counts as no name.
        QTest::newRow("no name") << "  " << int(CtrlAltN) << true << "请为此热键设置指定一个名称！";
        QTest::newRow("no program")
            << "工具" << int(CtrlAltN) << false << "请为该热键功能指定一个运行程序！";
        // Alt+F5 is put on "万年历" before the form opens, so this row's key is taken by a built-in.
        QTest::newRow("key of a built-in")
            << "工具" << int(AltF5) << true << "热键 Alt+F5 已被“万年历”使用，请另选一个热键！";
    }
    void editRefusals() {
        QFETCH(QString, name);
        QFETCH(int, key);
        QFETCH(bool, withFile);
        QFETCH(QString, message);
        SqlExec("Update tblHotKey Set FKeyValue=? Where FFileName='万年历'", {int(AltF5)});
        MessageRecorder messages;
        // Without withFile the entry has an empty program path.
        THotKeyForm form(nullptr, {name, quint16(key), withFile ? program : QString()}, false, 0);
        // Each refusal shows exactly one message and leaves result() at Rejected.
        form.Button1Click();
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void builtInNeedsNoProgram() {
        MessageRecorder messages;
        // A built-in entry's file button is disabled, and OK accepts with no message although its
        // file is the function's name, not a program.
        THotKeyForm form(nullptr, {"万年历", AltF5, "万年历"}, true, 1);
        QVERIFY(!form.btnOpenFile->isEnabled());
        QCOMPARE(form.windowTitle(), QStringLiteral("热键设置"));
        form.Button1Click();
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    // A new entry with a key: registered at once, shown with its key, and its press starts
    // the program as a program, with no shell between.
    void addEntryAndPress() {
        THotkeyManagerForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("热键管理"));
        // The chooser hook returns program instead of showing a dialog, so btnOpenFile fills in
        // the file name.
        SetOpenFileChooserForTests([this](const OpenFileRequest&) { return program; });
        OnModal<THotKeyForm>([](THotKeyForm* dialog) {
            dialog->edtName->setText("工具");
            dialog->hkHotkey->setHotKey(CtrlAltN);
            dialog->btnOpenFile->click();
            dialog->Button1Click();
        });
        form.btnAddClick();
        // Cleared again so the hook does not reach later cases.
        SetOpenFileChooserForTests({});
        const int r = RowOf(form, "工具");
        QVERIFY(r >= 0);
        QCOMPARE(form.grdHotkey->model()->index(r, 1).data().toString(),
                 QStringLiteral("Ctrl+Alt+N"));
        QCOMPARE(form.grdHotkey->model()->index(r, 2).data().toString(), program);
        // A positive index is a live registration; keyHeldElsewhereIsSaid shows 0 for none.
        QVERIFY(form.rows()[r].index > 0);

        DummyLauncher launcher;
        Service<Launcher>::Override useLauncher(launcher);
        // press returns true for a registered key; the start goes through the overriding launcher,
        // with the path as given and no arguments.
        QVERIFY(desktop->press(CtrlAltN));
        QCOMPARE(launcher.calls.size(), 1);
        QCOMPARE(launcher.calls[0].program, program);
        QVERIFY(launcher.calls[0].args.isEmpty());
    }

    void keyHeldElsewhereIsSaid() {
        // Foreign-held before the form loads, so registering the new entry fails.
        desktop->takenElsewhere.insert(CtrlAltN);
        MessageRecorder messages;
        THotkeyManagerForm form;
        OnModal<THotKeyForm>([this](THotKeyForm* dialog) {
            dialog->edtName->setText("工具");
            dialog->hkHotkey->setHotKey(CtrlAltN);
            dialog->edtFileName->setText(program);
            dialog->Button1Click();
        });
        form.btnAddClick();
        // One message names the key that could not be registered.
        QCOMPARE(messages.texts(), QStringList{"热键 Ctrl+Alt+N 已被其他程序占用，未能注册。"});
        // The entry is kept, without a live registration.
        QCOMPARE(form.rows()[RowOf(form, "工具")].index, 0);
    }

    // Changing a built-in function's key: the new key runs the function, the old one is free.
    void changeBuiltInKey() {
        // The form registers Alt+F5 for "内存整理" as it loads, so a press runs that built-in at once.
        SqlExec("Update tblHotKey Set FKeyValue=? Where FFileName='内存整理'", {int(AltF5)});
        THotkeyManagerForm form;
        QVERIFY(desktop->press(AltF5));
        QCOMPARE(ran, QStringList{"内存整理"});
        form.grdHotkey->selectRow(RowOf(form, "内存整理"));
        OnModal<THotKeyForm>([](THotKeyForm* dialog) {
            dialog->hkHotkey->setHotKey(CtrlAltN);
            dialog->Button1Click();
        });
        form.btnEditClick();
        // After the edit the old key is released (press returns false) and the new one runs the
        // same command.
        QVERIFY(!desktop->press(AltF5));
        QVERIFY(desktop->press(CtrlAltN));
        QCOMPARE(ran, (QStringList{"内存整理", "内存整理"}));
        QCOMPARE(form.rows()[RowOf(form, "内存整理")].keyString, QStringLiteral("Ctrl+Alt+N"));

        // No key: the registration goes, and the row no longer claims one.
        OnModal<THotKeyForm>([](THotKeyForm* dialog) {
            // 0 means no key.
            dialog->hkHotkey->setHotKey(0);
            dialog->Button1Click();
        });
        form.btnEditClick();
        QVERIFY(!desktop->press(CtrlAltN));
        QCOMPARE(form.rows()[RowOf(form, "内存整理")].index, 0);
    }

    // A key that the desktop refused at the start gets registered when the user picks another.
    void changeKeyThatWasRefused() {
        // Refused by the desktop when the form loads, so the row starts with index 0.
        desktop->takenElsewhere.insert(AltF5);
        SqlExec("Update tblHotKey Set FKeyValue=? Where FFileName='万年历'", {int(AltF5)});
        THotkeyManagerForm form;
        form.grdHotkey->selectRow(RowOf(form, "万年历"));
        QCOMPARE(form.rows()[RowOf(form, "万年历")].index, 0);
        OnModal<THotKeyForm>([](THotKeyForm* dialog) {
            dialog->hkHotkey->setHotKey(CtrlAltN);
            dialog->Button1Click();
        });
        form.btnEditClick();
        // Picking a free key registers it, and its press runs "万年历".
        QVERIFY(desktop->press(CtrlAltN));
        QCOMPARE(ran, QStringList{"万年历"});
    }

    void deleteEntries() {
        // A user entry for user 1 with FType 0, whose key the form registers as it loads.
        SqlExec(
            "Insert Into tblHotKey(FName, FKeyValue, FFileName, FType, FUserID) "
            "Values('工具', ?, ?, 0, 1)",
            {int(CtrlAltN), program});
        MessageRecorder messages;
        THotkeyManagerForm form;
        QVERIFY(desktop->held.contains(CtrlAltN));

        // "设置" is a built-in, so deleting it is refused with a message and the row stays.
        form.grdHotkey->selectRow(RowOf(form, "设置"));
        form.btnDeleteClick();
        QCOMPARE(messages.texts(), QStringList{"软件内部功能不允许删除，只能修改热键！"});

        form.grdHotkey->selectRow(RowOf(form, "工具"));
        form.btnDeleteClick();  // answered No
        QCOMPARE(messages.texts().last(), QStringLiteral("您确定删除功能热键：工具？"));
        QVERIFY(RowOf(form, "工具") >= 0);

        // The next question is answered Yes.
        messages.answers = {true};
        // Releasing Delete in the grid deletes like the button: the row, the key registration and
        // the table row all go.
        QTest::keyRelease(form.grdHotkey, Qt::Key_Delete);
        QCOMPARE(RowOf(form, "工具"), -1);
        QVERIFY(!desktop->held.contains(CtrlAltN));
        QCOMPARE(SqlInt("Select count(*) From tblHotKey Where FName='工具'"), 0);
    }

    void withoutGlobalHotKeys() {
        // With global keys unavailable, the form shows its notice label.
        desktop->isAvailable = false;
        THotkeyManagerForm form;
        QVERIFY(!form.lblUnavailable->isHidden());
    }
};

QTEST_MAIN(TestHotKeyForms)
#include "tst_hotkeyforms.moc"
