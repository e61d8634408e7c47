/*
 * Drives the settings dialog TSetForm through its widgets and checks three things: what the dialog
 * shows, what it stores in tblOptions and the credentials, and which messages it raises. Each test
 * gets a fresh data module with two users, and 甲 is signed in with the login password "old".
 * MessageRecorder captures message boxes, and its answers list supplies the yes/no replies to
 * questions in the order they are asked. Nested modal prompts are answered in advance through
 * OnModal. A DummyAutostart stands in for the autostart service for the whole run, so ticking the
 * autorun box only changes its in-memory entries.
 */
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Options.h"
#include "core/Utils.h"
#include "gui/ExtPassWordFrm.h"
#include "gui/FeatureRegistry.h"
#include "gui/PassFrm.h"
#include "gui/kmwIDComboBox.h"
#include "platform/dummy/DummyAutostart.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/Vault.h"
#include "settings/SetFrm.h"
#include "support/ModalDriver.h"
#include "support/StoredOptions.h"
#include "support/TestSupport.h"
#include "users/UserAccounts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

// These fill a FeatureRegistry: menuCommand uses the settings command, and mergeOpensBothSafes
// needs the password safe registered so that merging prompts for the signed-in user's own safe.
void RegisterSettings(FeatureRegistry& registry);
void RegisterPasswordSafe(FeatureRegistry& registry);

namespace {

QString Option(const QString& name) {
    QSqlQuery q =
        SqlExec("Select FValue From tblOptions Where FOption=? and FUserID=?", {name, CurUserID});
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

// Types the two passwords into the prompt of the users page when it appears.
void AnswerPasswords(const QString& password, const QString& extPassword) {
    // The handler must be registered before the click that opens the prompt, because the prompt
    // runs modally inside that click; tests call this once before each such click.
    OnModal<TCheckPasswordForm>([=](TCheckPasswordForm* f) {
        f->edtPass->setText(password);
        f->edtExtPass->setText(extPassword);
        f->btnOk->click();
    });
}

// Looks a row up by its first-column text, so tests do not depend on the grid's order; returns -1
// when no row has that text.
int RowOf(QTableWidget* grid, const QString& text) {
    for (int i = 0; i < grid->rowCount(); ++i)
        if (grid->item(i, 0) && grid->item(i, 0)->text() == text) return i;
    return -1;
}

}  // namespace

class TestSetForm : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    // Owned by data and reset with it in cleanup, so it is valid only between init and cleanup.
    TDM* dm = nullptr;
    // Ids of 甲 and 乙, created anew in every init.
    int me = -1;
    int other = -1;
    // Its entries are cleared in each init, so the autorun check in showsAndStoresOptions starts
    // from none.
    DummyAutostart autostart;
    // Holds the service override for the whole run; the override ends when the test object is
    // destroyed.
    std::unique_ptr<Service<Autostart>::Override> useAutostart;

    // Inserts the user row and then its credential; qFatal stops the run, since every later check
    // depends on these users being able to sign in.
    int AddUser(const QString& name, const QString& password) {
        const int id =
            SqlExec("Insert Into tblUser(FName) Values(?)", {name}).lastInsertId().toInt();
        if (!dm->AddCredential(id, password)) qFatal("AddCredential failed");
        return id;
    }

private slots:
    void initTestCase() {
        // The cheapest hashing keeps the many logins and password checks fast; it is set once for
        // the whole run.
        SetPasswordHashStrength(HashStrength::Minimum);
        useAutostart = std::make_unique<Service<Autostart>::Override>(autostart);
    }
    void init() {
        // A new data module per test keeps each test's database apart.
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        dm = data->dm();
        // Signing out first means the Login below starts from no session.
        SignOut();
        me = AddUser("甲", "old");
        other = AddUser("乙", "p2");
        QVERIFY(dm->Login("甲", "old"));
        // Cleared after the users are made, so only what the dialog does is seen.
        autostart.entries.clear();
    }
    void cleanup() { data.reset(); }

    // The dialog opens on its first page with the stored options, and "确定" stores what the
    // boxes show.
    void showsAndStoresOptions() {
        // Options are stored before the form is built, because the form reads them when it is
        // constructed.
        SetOption(Opt::HourWarn, true);
        SetOption(Opt::AutoClose, true);
        // Stored with spaces; the box below shows them trimmed to "12".
        PutOptionText(Opt::TimeOut, " 12 ");
        SetOption(Opt::DailyBackup, false);
        TSetForm form;
        QCOMPARE(form.windowTitle(), "设置");
        QCOMPARE(form.PageControl1->currentIndex(), 0);
        QCOMPARE(form.PageControl1->tabText(1), "信息安全");
        QCOMPARE(form.PageControl1->tabText(3), "分类信息");
        QVERIFY(form.cbWarn->isChecked());
        QVERIFY(form.cbWarnInfo->isChecked());
        QCOMPARE(form.edtTimeOut->text(), "12");
        QVERIFY(form.edtTimeOut->isEnabled());
        QVERIFY(!form.cbDailyBackup->isChecked());
        // Nothing about listening was stored, yet the box is ticked, so listening defaults to on.
        QVERIFY(form.cbNetSendListen->isChecked());
        QVERIFY(!form.cbNetSendAll->isChecked() && form.cbNetSendAll->isEnabled());
        // No lock minutes were stored, and the box shows 5.
        QCOMPARE(form.seSafeLock->value(), 5);
        form.cbWarnInfo->setChecked(false);
        // Unticking cbWarnInfo disables the seconds box, which ties the seconds to that box.
        QVERIFY(!form.edtTimeOut->isEnabled());

        MessageRecorder messages;
        form.cbWarn->setChecked(false);
        form.cbAutoRun->setChecked(true);
        form.cbDailyBackup->setChecked(true);
        form.cbWorkLogPass->setChecked(true);
        form.cbNetSendAll->setChecked(true);
        form.cbNetSendListen->setChecked(false);
        // Unticking listening disables the every-network box, even though it is still ticked.
        QVERIFY(!form.cbNetSendAll->isEnabled());
        form.edtNetSendPort->setValue(50010);
        form.seSafeLock->setValue(12);
        form.btnOk->click();
        // No message at all means no check refused the values.
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(Option("HourWarn"), "0");
        // AutoClose follows cbWarnInfo, which was unticked earlier.
        QCOMPARE(Option("AutoClose"), "0");
        QCOMPARE(Option("DailyBackup"), "1");
        QCOMPARE(Option("wlnp"), "1");
        // Stored as "0" although cbNetSendAll is ticked: listening off wins.
        QCOMPARE(Option("NetSendListen"), "0");
        QCOMPARE(Option("NetSendPort"), "50010");
        QCOMPARE(Option("SafeLockMinutes"), "12");
        QVERIFY(NeedWorkLogPass);
        // Ticking autorun writes the entry "pxa" pointing at this test executable.
        QCOMPARE(autostart.entries.value("pxa"), QCoreApplication::applicationFilePath());
    }

    // What each refusal says; the dialog stays open.
    void refusals_data() {
        QTest::addColumn<QStringList>("boxes");  // edtOriPass … edtNewPw2, then edtTimeOut
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each row leaves the other password group empty, so only the intended refusal can
        // trigger.
        QTest::newRow("login: original wrong") << QStringList{"x", "new", "new", "", "", "", "6"}
                                               << "更改登陆密码前必须正确输入原来的登陆密码！"
                                               << "edtOriPass";
        QTest::newRow("login: new ones differ") << QStringList{"old", "new", "neu", "", "", "", "6"}
                                                << "两次输入的新登陆密码不一致，请检查输入！"
                                                << "edtNewPass";
        QTest::newRow("additional: original wrong")
            << QStringList{"", "", "", "x", "new", "new", "6"}
            << "更改附加密码前必须正确输入原来的附加密码！"
            << "edtOriPw";
        QTest::newRow("additional: new ones differ")
            << QStringList{"", "", "", "", "new", "neu", "6"}
            << "两次输入的新附加密码不一致，请检查输入！"
            << "edtNewPw";
        // Refused only because refusals ticks both warning boxes, which makes the seconds box
        // required.
        QTest::newRow("no seconds")
            << QStringList{"", "", "", "", "", "", ""} << "请输入1到99之间的秒数！"
            << "edtTimeOut";
    }
    void refusals() {
        QFETCH(QStringList, boxes);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TSetForm form;
        // The form must be shown and active for focusWidget to name the box that was focused after
        // the refusal.
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Ticking both boxes makes the seconds box count in every row.
        form.cbWarnInfo->setChecked(true);
        form.cbWarn->setChecked(true);
        const QList<QLineEdit*> edits = {form.edtOriPass, form.edtNewPass, form.edtNewPass2,
                                         form.edtOriPw,   form.edtNewPw,   form.edtNewPw2,
                                         form.edtTimeOut};
        // boxes[i] goes into edits[i], so the column order must match this list.
        for (int i = 0; i < edits.size(); ++i) edits[i]->setText(boxes[i]);
        MessageRecorder messages;
        form.btnOk->click();
        // Exactly one message: the first refusal stops the remaining checks.
        QCOMPARE(messages.texts(), QStringList{message});
        QVERIFY(form.isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // HourWarn was ticked but not stored, so a refusal stores no options at all.
        QCOMPARE(Option("HourWarn"), "<none>");
        // The login password stays "old" in every row, including the rows that refuse the
        // additional password or the seconds.
        QVERIFY(dm->CheckPassword(me, "old"));
    }

    // The login password changed, the additional one refused: putting that right and pressing
    // "确定" again goes through, without the old login password being asked for once more.
    void secondTryAfterAPartialApply() {
        TSetForm form;
        form.edtOriPass->setText("old");
        form.edtNewPass->setText("new");
        form.edtNewPass2->setText("new");
        form.edtOriPw->setText("wrong");
        form.edtNewPw->setText("x1");
        form.edtNewPw2->setText("x1");
        MessageRecorder messages;
        form.btnOk->click();
        // The login change went through before the additional one was refused.
        QCOMPARE(messages.texts(), QStringList{"更改附加密码前必须正确输入原来的附加密码！"});
        QVERIFY(dm->CheckPassword(me, "new"));
        // Users here have no additional password, so an empty original is the right one.
        form.edtOriPw->setText("");
        // The login boxes still hold "old", which no longer matches the stored password; the form
        // must not check it again.
        form.btnOk->click();
        // Still only the one message from the first click, so the stale original password raised
        // no refusal.
        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(dm->CheckPassword(me, "new"));
        QVERIFY(dm->CheckExtPassword("x1"));
    }

    // With more than one user, automatic sign-in is confirmed with the number of users; No
    // keeps the dialog open with nothing after the passwords applied.
    void autoLoginQuestion_data() {
        QTest::addColumn<int>("users");
        QTest::addColumn<bool>("answer");
        QTest::newRow("two users, no") << 2 << false;
        QTest::newRow("two users, yes") << 2 << true;
        QTest::newRow("three users, yes") << 3 << true;
        QTest::newRow("one user") << 1 << true;
    }
    void autoLoginQuestion() {
        QFETCH(int, users);
        QFETCH(bool, answer);
        // Deleting 乙 leaves one user, and then no question is asked.
        if (users == 1) SqlExec("Delete From tblUser Where FID=?", {other});
        if (users == 3) AddUser("丙", "p3");
        TSetForm form;
        form.cbSavePass->setChecked(true);
        form.cbWarn->setChecked(true);
        MessageRecorder messages;
        // Answers the confirmation, if one is asked.
        messages.answers = {answer};
        form.btnOk->click();
        const QStringList asked =
            users > 1
                ? QStringList{QString("系统存在%"
                                      "1个用户，但是你选择了自动登陆\n本软件，您确定这样设置吗？")
                                  .arg(users)}
                : QStringList{};
        // The question names the count: with three users it reads "系统存在3个用户…".
        QCOMPARE(messages.texts(), asked);
        // A single user is never asked, so its settings always apply.
        const bool applied = answer || users == 1;
        QCOMPARE(form.result(), int(applied ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(AutoLogin, applied);
        // The stored sign-in setting is empty exactly when the choice was not applied.
        QCOMPARE(ReadAppReg(AutoLoginSettingName()).isEmpty(), !applied);
        // Options are stored only when applied; a No stores nothing after the password step.
        QCOMPARE(Option("HourWarn"), applied ? "1" : "<none>");
    }

    // The signed-in user's own row can be neither deleted nor merged; another user's row can,
    // with its passwords.
    void usersPage() {
        // Records owned by 乙, used to see what a merge moves.
        SqlExec("Insert Into tblWorkLog(FUserID, FTitle) Values(?, '乙的日志')", {other});
        SqlExec("Insert Into tblPrivate(FUserID, FTitle) Values(?, '乙的密码')", {other});
        TSetForm form;
        // The third page lists the users.
        form.PageControl1->setCurrentIndex(2);
        QCOMPARE(form.grdUser->rowCount(), 2);
        form.grdUser->setCurrentCell(RowOf(form.grdUser, "甲"), 0);
        // Button1 deletes and Button2 merges; both are disabled on the signed-in user's own row.
        QVERIFY(!form.Button1->isEnabled());
        QVERIFY(!form.Button2->isEnabled());
        form.grdUser->setCurrentCell(RowOf(form.grdUser, "乙"), 0);
        QVERIFY(form.Button1->isEnabled());
        QVERIFY(form.Button2->isEnabled());

        MessageRecorder messages;
        // A wrong login password is refused before any question.
        AnswerPasswords("nope", "");
        form.Button2->click();
        // A right login with a wrong additional password asks whether to merge only the general
        // records; the answer given is yes.
        AnswerPasswords("p2", "wrong");
        messages.answers = {true};
        form.Button2->click();
        QCOMPARE(messages.texts(), (QStringList{"密码不正确，不能合并用户信息！",
                                                "附加密码不正确，只能合并该用户的一般信息，不能\n合"
                                                "并密码保管箱中的数据！是否继续合并？",
                                                "合并用户数据成功！"}));
        // The work log row moved to 甲.
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {me}), 1);
        // The private row stayed with 乙, because the additional password was wrong.
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate Where FUserID=?", {me}), 0);

        messages.entries.clear();
        AnswerPasswords("nope", "");
        form.Button1->click();
        // 乙 has no additional password here, so "x" is wrong and "" is right.
        AnswerPasswords("p2", "x");
        form.Button1->click();
        AnswerPasswords("p2", "");
        form.Button1->click();
        QCOMPARE(messages.texts(),
                 (QStringList{"密码不正确，不能删除用户！", "附加密码不正确，不能删除用户！",
                              "删除用户成功！"}));
        QCOMPARE(SqlInt("Select Count(*) From tblUser Where FID=?", {other}), 0);
        // Gone from the list too; the signed-in user is left, protected.
        QCOMPARE(form.grdUser->rowCount(), 1);
        QVERIFY(!form.Button1->isEnabled());
    }

    // Merging another user's safe needs the signed-in user's safe open too: asked after the
    // other user's passwords; without it only the general records move, if the user agrees.
    void mergeOpensBothSafes() {
        // Each additional password is set while its own user is signed in; signing 甲 in last
        // leaves 甲 signed in.
        QVERIFY(dm->Login("乙", "p2"));
        QVERIFY(dm->SetExtPassword("x2"));
        QVERIFY(dm->Login("甲", "old"));
        QVERIFY(dm->SetExtPassword("xo"));
        SqlExec("Insert Into tblWorkLog(FUserID, FTitle) Values(?, '乙的日志')", {other});
        {
            // Scoped, so 乙's vault is released before the dialog works on it.
            const std::unique_ptr<Vault> theirs = UserVault(other);
            QCOMPARE(theirs->unlock("x2", *dm).value(), Vault::Unlocking::Unlocked);
            PwSaveEdit e;
            e.title = "乙的密码";
            e.password = "乙-1";
            QVERIFY(SavePwSave(*theirs, -1, e));
        }
        Features().clear();
        // With the safe registered, merging asks for the signed-in user's own safe through
        // TExtPassWordForm.
        RegisterPasswordSafe(Features());
        TSetForm form;
        form.PageControl1->setCurrentIndex(2);
        form.grdUser->setCurrentCell(RowOf(form.grdUser, "乙"), 0);
        MessageRecorder messages;
        AnswerPasswords("p2", "x2");
        // Button2 of that prompt leaves the signed-in user's safe closed, which the following
        // question reports.
        OnModal<TExtPassWordForm>([](TExtPassWordForm* p) { p->Button2->click(); });
        // Answering No to that question merges nothing, not even the general records.
        messages.answers = {false};
        form.Button2->click();
        QCOMPARE(messages.texts(),
                 QStringList{"您的密码保管箱没有打开，只能合并该用户的一般信息，不能\n"
                             "合并密码保管箱中的数据！是否继续合并？"});
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {me}), 0);

        messages.entries.clear();
        AnswerPasswords("p2", "x2");
        // Typing 甲's additional password and pressing Button1 opens the safe, so no question
        // follows.
        OnModal<TExtPassWordForm>([](TExtPassWordForm* p) {
            p->Edit1->setText("xo");
            p->Button1->click();
        });
        form.Button2->click();
        QCOMPARE(messages.texts(), QStringList{"合并用户数据成功！"});
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {me}), 1);
        const std::unique_ptr<Vault> mine = UserVault(me);
        QCOMPARE(mine->unlock("xo", *dm).value(), Vault::Unlocking::Unlocked);
        // The merged entry is found and decrypted in 甲's safe, so it was sealed anew for 甲.
        const auto rows = FindPwSave(*mine, "乙的密码");
        QCOMPARE(rows->size(), 1);
        QCOMPARE(PwSavePassword(*mine, rows->first().id)->value(), "乙-1");
        // Cleared, so later tests do not see the safe's registration.
        Features().clear();
    }

    // The password page refuses to leave the safe without a password.
    void emptyExtPasswordRefusedWithSafe() {
        QVERIFY(dm->SetExtPassword("xo"));
        const std::unique_ptr<Vault> mine = UserVault(me);
        // Unlocking once makes the safe's key, after which the additional password cannot become
        // empty.
        QCOMPARE(mine->unlock("xo", *dm).value(), Vault::Unlocking::Unlocked);
        TSetForm form;
        // The original is right and both new boxes are empty, which asks for an empty password.
        form.edtOriPw->setText("xo");
        MessageRecorder messages;
        form.btnOk->click();
        QCOMPARE(messages.texts(),
                 QStringList{"密码保管箱中的密码用附加密码加密，新附加密码不能为空！"});
        // The dialog was not accepted, and the stored additional password is unchanged.
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(dm->CheckExtPassword("xo"));
    }

    // The categories page: read when first shown, the row's name into the name box, and the
    // refusals with their texts.
    void categoriesPage() {
        // The signed-in user's own category of type 2.
        SqlExec("Insert Into tblClass(FName, FType, FUserID) Values('球友', 2, ?)", {me});
        const int used = SqlInt("Select FID From tblClass Where FName='球友'");
        // A contact uses that category, so deleting it must be refused.
        SqlExec("Insert Into tblTxl(FName, FType, FUserID) Values('张三', ?, ?)", {used, me});
        TSetForm form;
        // The grid stays empty until its page is first shown.
        QCOMPARE(form.DBGridEh1->rowCount(), 0);
        form.PageControl1->setCurrentIndex(3);
        QCOMPARE(form.cbClassType->currentText(), "工作日志");
        // Showing the page loads the first type, and its first row fills the name box.
        QCOMPARE(form.DBGridEh1->rowCount(), 3);
        QCOMPARE(form.Edit1->text(), "日常工作");

        form.cbClassType->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted the way a user's pick
        // would emit it.
        emit form.cbClassType->activated(1);
        // Type 2 shows four rows, one of which is 球友.
        QCOMPARE(form.DBGridEh1->rowCount(), 4);
        form.DBGridEh1->setCurrentCell(RowOf(form.DBGridEh1, "球友"), 0);
        QCOMPARE(form.Edit1->text(), "球友");

        MessageRecorder messages;
        form.btnNew->click();  // the name is there already
        // 球友 is used by the contact, so deleting it is refused.
        form.btnDelete->click();
        form.DBGridEh1->setCurrentCell(RowOf(form.DBGridEh1, "同事"), 0);
        // 同事 is a shared row, which may be renamed but not deleted.
        form.btnDelete->click();
        // A blank name is refused both for adding and for renaming.
        form.Edit1->setText("  ");
        form.btnNew->click();
        form.btnEdit->click();
        QCOMPARE(
            messages.texts(),
            (QStringList{"项目名称：球友 已经存在！", "项目：球友 已经在通讯录中使用了，不能删除！",
                         "项目：同事 是系统保留项目\n您可以修改它，但是不能删除！",
                         "请先输入项目名称！", "请先输入项目名称！"}));

        messages.entries.clear();
        // Two yes answers: one confirms the rename and one confirms the delete.
        messages.answers = {true, true};
        form.Edit1->setText("驴友");
        form.btnNew->click();
        // The new row becomes the current one.
        QCOMPARE(form.DBGridEh1->item(form.DBGridEh1->currentRow(), 0)->text(), "驴友");
        form.Edit1->setText("老驴友");
        form.btnEdit->click();
        form.btnDelete->click();
        QCOMPARE(messages.texts(), (QStringList{"您确定要把项目名称：驴友 更名为：老驴友 吗？",
                                                "确定要删除项目：老驴友？"}));
        QCOMPARE(SqlInt("Select Count(*) From tblClass Where FName like '%驴友'"), 0);
        // Back to four rows after adding and then deleting the row.
        QCOMPARE(form.DBGridEh1->rowCount(), 4);
    }

    // The menu command opens the dialog modally; 关闭 applies nothing.
    void menuCommand() {
        Features().clear();
        // Only the settings feature is registered, so the command must come from it.
        RegisterSettings(Features());
        QVERIFY(Features().hasCommand(Commands::Settings));
        bool seen = false;
        // Registered before run, because run opens the dialog modally and blocks.
        OnModal<TSetForm>([&seen](TSetForm* f) {
            seen = true;
            f->cbWarn->setChecked(true);
            f->btnCancel->click();
        });
        QVERIFY(Features().run(Commands::Settings));
        QVERIFY(seen);
        // Ticking a box and then cancelling stores nothing.
        QCOMPARE(Option("HourWarn"), "<none>");
    }
};

// A full application object is needed, because the tests create widgets.
QTEST_MAIN(TestSetForm)
#include "tst_setform.moc"
