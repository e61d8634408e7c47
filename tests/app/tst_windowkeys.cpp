// The keyboard as every window of the program answers it: Esc closes each window, editors ask
// before Esc or the close box throws away what was typed, and Tab goes through an editor's
// fields in the order they are laid out.

#include "addressbook/TxlEditFrm.h"
#include "app/Features.h"
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "core/MessageSink.h"
#include "gui/ExtPassWordFrm.h"
#include "gui/kmwIDComboBox.h"
#include "messenger/NetMsgFrm.h"
#include "messenger/NetSendTransport.h"
#include "pwsafe/PwSaveEditFrm.h"
#include "reminders/WarnEditFrm.h"
#include "support/ModalDriver.h"
#include "support/OpenSafe.h"
#include "support/TestSupport.h"
#include "worklog/WorkLogEditFrm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

QList<QWidget*> VisibleWindows() {
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) shown << w;
    return shown;
}

// Esc as the user presses it: to the widget with the focus, else to the window.
void PressEscape(QWidget* window) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Escape);
}

// The close box of the title bar: a close from outside the window.
void CloseBox(QWidget* window) {
    window->close();
}

// An editor opened modally as its list window opens it, for a new record.
using OpenEditor = std::function<void()>;

}  // namespace

class TestWindowKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;

private slots:
    void initTestCase() {
        RegisterAllFeatures(Features());
        SetPasswordHashStrength(HashStrength::Minimum);
    }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SqlExec("Insert Into tblUser(FID, FName) Values(1, '张三')");
        QVERIFY(data->dm()->AddCredential(1, "pw"));  // no additional password
        SetCurUser(1);
        CurUserName = "张三";
    }
    void cleanup() {
        for (QWidget* w : VisibleWindows()) delete w;
        data.reset();
    }

    // Every window of the menu, and a message that arrived, closes on Esc as a dialog does.
    void escapeClosesEveryWindow_data() {
        QTest::addColumn<QString>("command");  // the menu command's id, or "" for a message
        for (const CommandId id :
             {Commands::Reminders, Commands::WorkLog, Commands::PasswordSafe, Commands::AddressBook,
              Commands::Calendar, Commands::IdCard, Commands::PostCode, Commands::AreaCode,
              Commands::Mobile, Commands::FileLock, Commands::FileSplit, Commands::FileShred,
              Commands::Urls, Commands::BrowserRestore, Commands::Messenger, Commands::SysInfo,
              Commands::HotKeys, Commands::Backup})
            QTest::newRow(id.name().data()) << id.toString();
        QTest::newRow("a message that arrived") << QString();
    }
    void escapeClosesEveryWindow() {
        QFETCH(QString, command);
        MessageRecorder messages;  // a window with something to say does not stop the test
        const QList<QWidget*> before = VisibleWindows();
        if (command.isEmpty()) {
            ShowNetMessage(
                {"192.168.1.20", "李四", "pc-lisi", "开会", QDateTime::currentDateTime(), 0, {}});
        } else {
            // The password safe asks for the additional password first.
            if (command == Commands::PasswordSafe.toString()) {
                OpenSafe(QStringLiteral("附加-1"));
                OnModal<TExtPassWordForm>([](TExtPassWordForm* p) {
                    p->Edit1->setText(QStringLiteral("附加-1"));
                    p->Button1->click();
                });
            }
            const auto id = Commands::find(command.toStdString());
            QVERIFY(id);
            QVERIFY(Features().run(*id));
        }
        QList<QWidget*> opened = VisibleWindows();
        for (QWidget* w : before) opened.removeAll(w);
        QCOMPARE(opened.size(), 1);
        QPointer<QWidget> window = opened.first();
        PressEscape(window);
        QTRY_VERIFY(!window || !window->isVisible());
    }

    // An editor with something typed asks before Esc or the close box throws it away; No
    // keeps it open with the text, Yes closes it without saving. Unchanged, it just closes.
    void editorsAskBeforeDiscarding_data() {
        QTest::addColumn<OpenEditor>("open");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("table");
        QTest::newRow("work log") << OpenEditor([] { ExecuteWorkLogEdit(nullptr, -1, 0); })
                                  << "Memo1"
                                  << "tblWorkLog";
        QTest::newRow("password safe")
            << OpenEditor([] { ExecutePwSaveEdit(nullptr, *OpenSafe(), -1, 0); }) << "Edit1"
            << "tblPrivate";
        QTest::newRow("reminder") << OpenEditor([] { ExecuteWarnEdit(nullptr, -1, 0); }) << "Edit1"
                                  << "tblWarn";
        QTest::newRow("contact") << OpenEditor([] {
            // As the address book opens it: empty fields for a new contact.
            TTxlEditForm form;
            form.ClearFields();
            form.exec();
        }) << "feXM"
                                 << "tblTXL";
    }
    void editorsAskBeforeDiscarding() {
        QFETCH(OpenEditor, open);
        QFETCH(QString, field);
        QFETCH(QString, table);
        MessageRecorder messages;

        // Unchanged: Esc closes at once.
        bool asked = true;
        OnModal<QDialog>([&](QDialog* editor) {
            PressEscape(editor);
            asked = !messages.entries.isEmpty();
            if (editor->isVisible()) editor->reject();  // the test goes on either way
        });
        open();
        QVERIFY(!asked);

        // Typed into: Esc asks (No), the close box asks (No), then Esc asks (Yes).
        bool keptOpen = false, keptText = false, closed = false;
        OnModal<QDialog>([&](QDialog* editor) {
            QWidget* input = editor->findChild<QWidget*>(field);
            input->setFocus();
            QTest::keyClicks(input, "abc");
            messages.answers = {false, false, true};
            PressEscape(editor);
            CloseBox(editor);
            keptOpen = editor->isVisible();
            const auto* line = qobject_cast<QLineEdit*>(input);
            const auto* memo = qobject_cast<QPlainTextEdit*>(input);
            keptText = (line ? line->text() : memo->toPlainText()).contains("abc");
            PressEscape(editor);
            closed = !editor->isVisible();
            if (!closed) editor->reject();
        });
        open();
        QVERIFY(keptOpen);
        QVERIFY(keptText);
        QVERIFY(closed);
        QCOMPARE(messages.texts(), QStringList(3, "是否放弃修改？"));
        QCOMPARE(messages.entries.first().caption, "确认");
        QCOMPARE(SqlInt("Select Count(*) From " + table + " Where FUserID=1"), 0);
    }

    // Tab goes from field to field as they are laid out: along a row, then down to the next
    // row, through every field, never back up.
    void addressBookEditorTabsInReadingOrder() {
        TTxlEditForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QList<QWidget*> fields = {form.feXM, form.fcblb, form.Edit1,   form.feqq,
                                        form.fedh, form.Edit2, form.feemail, form.edtPostCode,
                                        form.fedw, form.fedz,  form.fmbz};
        QList<QWidget*> visited{form.feXM};
        for (QWidget* at = form.feXM; visited.size() < fields.size();) {
            do at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisible());
            QVERIFY2(fields.contains(at), qPrintable(at->objectName()));
            const QPoint from = visited.last()->mapTo(&form, QPoint(0, 0));
            const QPoint to = at->mapTo(&form, QPoint(0, 0));
            const bool sameRow = std::abs(to.y() - from.y()) <= 4;
            QVERIFY2(sameRow ? to.x() > from.x() : to.y() > from.y(),
                     qPrintable(visited.last()->objectName() + " → " + at->objectName()));
            visited << at;
        }
    }
};

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
