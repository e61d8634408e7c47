/*
 * Tests the sign-in and new-user dialogs against a fresh data module for each test. Each test
 * starts signed out, adds users through SQL and AddCredential, and drives the dialogs either
 * directly or through OnModal handlers. Those handlers must be registered before the click or call
 * that opens the dialog. The checks look at the messages caught by MessageRecorder, the dialog
 * result, the global current-user values and the stored rows.
 */
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Utils.h"
#include "gui/ProgramStyle.h"
#include "support/FullDisk.h"
#include "support/ModalDriver.h"
#include "support/Skins.h"
#include "support/TestSupport.h"
#include "users/LoginFrm.h"
#include "users/NewUserFrm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Fills the new-user dialog when it appears and presses OK.
void FillNewUser(const QString& name, const QString& pass, const QString& pass2) {
    // The handler runs later, when the new-user dialog opens, after FillNewUser has returned. So
    // the lambda captures the strings by value, and FillNewUser must be called before the click
    // that opens the dialog.
    OnModal<TNewUserForm>([=](TNewUserForm* f) {
        f->edtUser->setText(name);
        f->edtPass->setText(pass);
        f->edtPass2->setText(pass2);
        f->btnOk->click();
    });
}

}  // namespace

// data owns the opened data module; dm and folder point into it. They are only valid between init
// and cleanup, because both are replaced or left dangling when data is reset.
class TestSignIn : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    TDM* dm = nullptr;
    TempDataFolder* folder = nullptr;

    // Inserts the row, takes its id from lastInsertId, then stores the password under that id.
    // qFatal stops the whole run because QVERIFY returns from the function and so cannot be used
    // in one that returns an int.
    int AddUser(const QString& name, const QString& password) {
        const int id =
            SqlExec("Insert Into tblUser(FName) Values(?)", {name}).lastInsertId().toInt();
        if (!dm->AddCredential(id, password)) qFatal("AddCredential failed");
        return id;
    }

private slots:
    void initTestCase() {
        // initTestCase runs once before all tests, so the minimum hash strength holds for every
        // AddCredential and Login below.
        SetPasswordHashStrength(HashStrength::Minimum);
        // QApplication takes ownership of the style object.
        QApplication::setStyle(new ProgramStyle);  // as the program does
    }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        dm = data->dm();
        folder = &data->folder;
        // Every test starts with no one signed in, so CurUserID is -1 as
        // signInFallsBackToTheDialog expects.
        SignOut();
    }
    // Destroys the module after each test; dm and folder dangle until the next init sets them
    // again.
    void cleanup() { data.reset(); }

    // The login and new-user dialogs mask the passwords with "*", under every skin; the user
    // name is shown as typed.
    void passwordsShowStars_data() { AddSkinRows(); }
    void passwordsShowStars() {
        QFETCH(QString, styleSheet);
        AppliedSkin skin(styleSheet);
        TLoginForm login;
        TNewUserForm newUser;
        login.show();
        newUser.show();
        for (QLineEdit* e : {login.edtPass, newUser.edtPass, newUser.edtPass2}) {
            QTest::keyClicks(e, "pw 12");
            QCOMPARE(e->text(), "pw 12");
            // keyClicks sends real key events, so the password echo mode applies: the text keeps
            // all five characters, the space included, and each one is shown as one star.
            QCOMPARE(e->displayText(), "*****");
        }
        QTest::keyClicks(newUser.edtUser, "li");
        QCOMPARE(newUser.edtUser->displayText(), "li");
    }

    void signInFallsBackToTheDialog() {
        // Button3 ends the login dialog without a user, so SignIn reports failure and CurUserID
        // stays -1.
        OnModal<TLoginForm>([](TLoginForm* f) { f->Button3->click(); });
        QVERIFY(!SignIn());
        QCOMPARE(CurUserID, -1);
    }

    void firstRunCreatesAndSignsIn() {
        MessageRecorder messages;
        TLoginForm login;
        QCOMPARE(login.cbUser->count(), 0);
        // The surrounding blanks are there to see them dropped when the name is stored.
        FillNewUser("  新用户 ", "pw 1", "pw 1");
        // Because the list is empty, this click shows the first-use message and then the new-user
        // dialog that FillNewUser fills in. Afterwards the list holds the new name and the
        // password field holds its password.
        login.Button2->click();  // no users yet: first-use message, then the new-user dialog
        QCOMPARE(messages.texts(),
                 QStringList{"您是第一次使用本软件，还没有任何用户，请先新建用户！"});
        QCOMPARE(login.cbUser->count(), 1);
        QCOMPARE(login.cbUser->currentText(), QStringLiteral("新用户"));  // stored trimmed
        QCOMPARE(login.edtPass->text(), QStringLiteral("pw 1"));
        // The second click signs in with the filled values; the first user also becomes the
        // default (FIsDefault 1).
        login.Button2->click();
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(CurUserName, QStringLiteral("新用户"));
        QCOMPARE(SqlInt("Select FIsDefault From tblUser Where FID=?", {CurUserID}), 1);
    }

    void wrongPasswordThenAnotherUser() {
        const int a = AddUser("A", "pa");
        const int b = AddUser("B", "pb");
        SetDefaultUser(a);
        MessageRecorder messages;
        {
            TLoginForm login;
            QCOMPARE(login.cbUser->currentText(), QStringLiteral("A"));
            // Index 1 is B, the second user added. The wrong-case password "PB" is refused, which
            // shows passwords are compared with case.
            login.cbUser->setCurrentIndex(1);
            login.edtPass->setText("PB");
            login.Button2->click();
            QCOMPARE(messages.texts(), QStringList{"密码错误！"});
            // The dialog is not closed by a wrong password: its result stays Rejected and nobody
            // is signed in until the right one is typed.
            QCOMPARE(login.result(), int(QDialog::Rejected));
            QCOMPARE(CurUserID, -1);
            login.edtPass->setText("pb");
            login.Button2->click();
            QCOMPARE(login.result(), int(QDialog::Accepted));
            QCOMPARE(CurUserID, b);
        }
        // The inner block has destroyed the first dialog. Exactly one default row remains, and it
        // has moved from A to B, the user who signed in.
        QCOMPARE(SqlInt("Select Count(*) From tblUser Where FIsDefault<>0"), 1);
        TLoginForm next;  // the next start preselects B
        QCOMPARE(next.cbUser->currentText(), QStringLiteral("B"));
    }

    void newUserRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("pass2");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // An empty message column means the user must be created. The focus column names the
        // widget that must hold focus after the error.
        QTest::newRow("existing name, blanks around") << " A "
                                                      << "x"
                                                      << "x"
                                                      << "此用户已经存在！"
                                                      << "edtUser";
        // The passwords differ too, yet the duplicate-name message is shown, so the name is
        // checked before the passwords.
        QTest::newRow("existing name, other case") << "a"
                                                   << "x"
                                                   << "y"
                                                   << "此用户已经存在！"
                                                   << "edtUser";
        QTest::newRow("passwords differ") << "C"
                                          << "x"
                                          << "y"
                                          << "两次输入的密码不一致，请检查输入！"
                                          << "edtPass2";
        QTest::newRow("empty name") << ""
                                    << "x"
                                    << "x"
                                    << "用户名不能为空！"
                                    << "edtUser";
        // Empty passwords here still give the name message; the next row shows that two empty
        // passwords alone are accepted.
        QTest::newRow("blank name") << "   "
                                    << ""
                                    << ""
                                    << "用户名不能为空！"
                                    << "edtUser";
        QTest::newRow("both passwords empty") << "D"
                                              << ""
                                              << ""
                                              << ""
                                              << "";
        QTest::newRow("quote in name") << "O'Brien \"x\""
                                       << "q"
                                       << "q"
                                       << ""
                                       << "";
        // Shown as boxes and gaps in the login list.
        QTest::newRow("tab in name") << "张\t三"
                                     << "x"
                                     << "y"
                                     << "用户名不能包含控制字符（如制表符、换行符）！"
                                     << "edtUser";
        QTest::newRow("bell in name") << "铃\a"
                                      << "x"
                                      << "x"
                                      << "用户名不能包含控制字符（如制表符、换行符）！"
                                      << "edtUser";
    }

    // User A is the only user, so the duplicate rows clash with it and a refused form leaves the
    // count at 1.
    void newUserRules() {
        QFETCH(QString, name);
        QFETCH(QString, pass);
        QFETCH(QString, pass2);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        AddUser("A", "pa");
        MessageRecorder messages;
        TNewUserForm form;
        form.show();
        // The window must be active for focusWidget to report where the dialog put focus after an
        // error.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.edtUser->setText(name);
        form.edtPass->setText(pass);
        form.edtPass2->setText(pass2);
        form.btnOk->click();
        if (message.isEmpty()) {
            QVERIFY(messages.entries.isEmpty());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(dm->Login(name.trimmed(), pass));
        } else {
            QCOMPARE(messages.texts(), QStringList{message});
            // The duplicate-name message has its own caption; every other message shares a second
            // caption.
            QCOMPARE(messages.entries[0].caption, message == "此用户已经存在！" ? "错误" : "提示");
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
            QCOMPARE(SqlInt("Select Count(*) From tblUser"), 1);
        }
    }

    void newUserIsAllOrNothing() {
        MessageRecorder messages;
        TNewUserForm form;
        form.edtUser->setText("E");
        form.edtPass->setText("pe");
        form.edtPass2->setText("pe");
        {
            // While full is in scope, writing the credential fails; the click must then undo the
            // user row too.
            const FullDisk full;  // the credential file cannot be written
            form.btnOk->click();
        }
        QCOMPARE(messages.entries.size(), 1);
        QCOMPARE(messages.entries[0].kind, MessageSink::Kind::Error);
        QVERIFY(messages.entries[0].text.contains("Citys.dat"));
        QCOMPARE(form.result(), int(QDialog::Rejected));  // stays open
        QCOMPARE(SqlInt("Select Count(*) From tblUser"), 0);
        // Neither the tblUser row nor the password record is kept, and the form stays open with
        // the same entries.
        QCOMPARE(dm->adtPassWord.rowCount(), 0);

        // full has gone out of scope, so the same click with the same fields now succeeds.
        form.btnOk->click();  // and works once the disk does
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(dm->Login("E", "pe"));
    }
};

QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
