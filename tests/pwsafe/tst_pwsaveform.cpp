// The password safe's windows: the list never shows a password, filtering and searching,
// the editor's modes and save rules, the masked password with its generator, copying a
// password to the clipboard and taking it off again, the additional password (or the first
// use's prompt that sets it) before the window opens, and the windows closing when the safe
// locks.

#include "core/Ciphers.h"
#include "core/Clock.h"
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "gui/ExtPassWordFrm.h"
#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"
#include "gui/kmwIDComboBox.h"
#include "platform/dummy/DummyScreenLockWatch.h"
#include "pwsafe/PasswordClipboard.h"
#include "pwsafe/PwSaveEditFrm.h"
#include "pwsafe/PwSaveFrm.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/SafeSetupFrm.h"
#include "pwsafe/Vault.h"
#include "pwsafe/VaultIdleLock.h"
#include "pwsafe/VaultWatch.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <memory>

void RegisterPasswordSafe(FeatureRegistry& registry);

namespace {

const QString ExtPassword = QStringLiteral("额外-1");

// The signed-in user's safe, unlocked, for the test's own entries.
std::unique_ptr<Vault> safe;

std::unique_ptr<Vault> UnlockedSafe() {
    auto vault = UserVault(CurUserID);
    const auto opened = vault->unlock(ExtPassword, *DM);
    if (!opened || *opened != Vault::Unlocking::Unlocked) qFatal("the safe does not open");
    return vault;
}

int Add(const QString& title, const QString& password, const QString& info, int type = -1) {
    PwSaveEdit e;
    e.title = title;
    e.password = password;
    e.info = info;
    e.type = type;
    const auto id = SavePwSave(*safe, -1, e);
    if (!id) qFatal("%s", qPrintable(id.message()));
    return *id;
}

QStringList Row(const QTableView* grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        cells << grid->model()->index(row, c).data().toString();
    return cells;
}

QStringList Column(const QTableView* grid, int column) {
    QStringList cells;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        cells << grid->model()->index(r, column).data().toString();
    return cells;
}

QString StoredPw(int id) {
    QSqlQuery q = SqlExec("Select FPw From tblPrivate Where FID=?", {id});
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

int CategoryId(const QString& name) {
    return SqlInt("Select FID From tblClass Where FName=? and FType=3", {name});
}

}  // namespace

class TestPwSaveForm : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    std::unique_ptr<MessageRecorder> messages;
    QPointer<TPwSaveForm> form;

    TPwSaveForm* Open() {
        form = new TPwSaveForm(UnlockedSafe());
        form->show();
        if (!QTest::qWaitForWindowExposed(form)) qWarning("list window not exposed");
        return form;
    }

private slots:
    void initTestCase() { SetPasswordHashStrength(HashStrength::Minimum); }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SetCurUser(1);
        QVERIFY(data->dm()->AddCredential(1, "login"));
        safe = UserVault(1);
        QVERIFY(safe->create(ExtPassword, *data->dm()));
        messages = std::make_unique<MessageRecorder>();
        QApplication::clipboard()->clear();
    }
    void cleanup() {
        delete form.data();
        SetClockForTests({});
        safe.reset();
        messages.reset();
        data.reset();
    }

    // Accounts and remarks with their category names; the passwords appear nowhere. The
    // shared categories and the user's own are offered, "全部" last and chosen.
    void listShowsNoPassword() {
        SqlExec("Insert Into tblClass (FName, FType, FUserID) Values ('我的论坛', 3, 1)");
        SqlExec("Insert Into tblClass (FName, FType, FUserID) Values ('别人的', 3, 2)");
        const int mine = CategoryId("我的论坛");
        Add("bbs", "pw-bbs-1", "论坛账号", mine);
        Add("alice@mail", "pw-mail-2", "", CategoryId("邮箱"));
        Add("orphan", "pw-orphan-3", "x", 999);
        TPwSaveForm* f = Open();
        QCOMPARE(f->windowTitle(), QStringLiteral("密码管理"));
        QStringList items;
        for (int i = 0; i < f->ComboBox1->count(); ++i) items << f->ComboBox1->itemText(i);
        QCOMPARE(items, QStringList({"网站", "邮箱", "银行卡", "我的论坛", "全部"}));
        QCOMPARE(f->ComboBox1->currentText(), QStringLiteral("全部"));
        QCOMPARE(f->DBGridEh1->model()->headerData(0, Qt::Horizontal).toString(), "分类");
        QCOMPARE(f->DBGridEh1->model()->headerData(1, Qt::Horizontal).toString(), "账号");
        QCOMPARE(f->DBGridEh1->model()->headerData(2, Qt::Horizontal).toString(), "备注");
        QCOMPARE(Row(f->DBGridEh1, 0), QStringList({"邮箱", "alice@mail", ""}));
        QCOMPARE(Row(f->DBGridEh1, 1), QStringList({"我的论坛", "bbs", "论坛账号"}));
        QCOMPARE(Row(f->DBGridEh1, 2), QStringList({"", "orphan", "x"}));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int role : {Qt::DisplayRole, Qt::ToolTipRole, Qt::EditRole})
                    QVERIFY(
                        !f->DBGridEh1->model()->index(r, c).data(role).toString().contains("pw-"));
        QCOMPARE(f->DBGridEh1->currentIndex().row(), 0);
        QVERIFY(messages->entries.isEmpty());
    }

    // Filter by category, back to all, and a search that ignores the filter.
    void filterAndSearch() {
        Add("a-site", "1", "", CategoryId("网站"));
        Add("b-mail", "2", "备用", CategoryId("邮箱"));
        Add("c-mail", "3", "mail of c", CategoryId("网站"));
        TPwSaveForm* f = Open();
        f->ComboBox1->setCurrentIndex(f->ComboBox1->findText("邮箱"));
        f->ComboBox1Click();
        QCOMPARE(Column(f->DBGridEh1, 1), QStringList({"b-mail"}));
        f->ComboBox1->setCurrentIndex(f->ComboBox1->findText("银行卡"));
        f->ComboBox1Click();
        QCOMPARE(f->DBGridEh1->model()->rowCount(), 0);
        f->btnAll->click();
        QCOMPARE(Column(f->DBGridEh1, 1), QStringList({"a-site", "b-mail", "c-mail"}));
        QCOMPARE(f->ComboBox1->currentText(), QStringLiteral("全部"));

        f->ComboBox1->setCurrentIndex(f->ComboBox1->findText("银行卡"));
        f->ComboBox1Click();
        f->Edit1->setText(" mail ");
        f->btnQuery->click();
        QCOMPARE(Column(f->DBGridEh1, 1), QStringList({"b-mail", "c-mail"}));
        QCOMPARE(f->ComboBox1->currentText(), QStringLiteral("银行卡"));

        f->Edit1->setText("   ");
        f->btnQuery->click();
        QCOMPARE(messages->texts(), QStringList({"请先输入查询关键词！"}));
        QCOMPARE(Column(f->DBGridEh1, 1), QStringList({"b-mail", "c-mail"}));
    }

    // A new entry through the editor: every category listed afterwards, the new one current.
    void addThroughEditor() {
        Add("aaa", "1", "r");
        Add("zzz", "2", "r");
        TPwSaveForm* f = Open();
        f->ComboBox1->setCurrentIndex(f->ComboBox1->findText("银行卡"));
        f->ComboBox1Click();
        OnModal<TPwSaveEditForm>([](TPwSaveEditForm* e) {
            QCOMPARE(e->windowTitle(), QStringLiteral("密码管理"));
            QCOMPARE(e->lidcbType->currentText(), QStringLiteral("网站"));
            QCOMPARE(e->Edit2->echoMode(), QLineEdit::Password);
            e->lidcbType->setCurrentIndex(e->lidcbType->findText("银行卡"));
            e->Edit1->setText("  mmm  ");
            e->Edit2->setText("s3cr3t");
            e->Edit3->setText("卡");
            e->btnSave->click();
        });
        f->btnAdd->click();
        QCOMPARE(Column(f->DBGridEh1, 1), QStringList({"aaa", "mmm", "zzz"}));
        QCOMPARE(f->DBGridEh1->currentIndex().row(), 1);
        QCOMPARE(Row(f->DBGridEh1, 1), QStringList({"银行卡", "mmm", "卡"}));
        QCOMPARE(f->ComboBox1->currentText(), QStringLiteral("全部"));
        const int id = SqlInt("Select FID From tblPrivate Where FTitle='mmm'");
        QCOMPARE(PwSavePassword(*safe, id)->value(), QStringLiteral("s3cr3t"));
    }

    // The editor's rules: an empty account, the remark question, nothing written when
    // nothing changed, the password shown deciphered.
    void editorRules() {
        const int id = Add("acc", "原密码", "note", CategoryId("邮箱"));
        const QString stored = StoredPw(id);
        TPwSaveForm* f = Open();

        // Opened and saved unchanged: closes, writes nothing (a new nonce would change FPw).
        OnModal<TPwSaveEditForm>([](TPwSaveEditForm* e) {
            QCOMPARE(e->Edit1->text(), QStringLiteral("acc"));
            QCOMPARE(e->Edit2->text(), QStringLiteral("原密码"));
            QCOMPARE(e->Edit3->text(), QStringLiteral("note"));
            QCOMPARE(e->lidcbType->currentText(), QStringLiteral("邮箱"));
            e->btnSave->click();
        });
        f->btnEdit->click();
        QCOMPARE(StoredPw(id), stored);

        // Empty account refused; empty remark: Yes goes back to it, No saves.
        messages->answers = {true, false};
        OnModal<TPwSaveEditForm>([](TPwSaveEditForm* e) {
            e->Edit1->setText(" ");
            e->btnSave->click();
            QVERIFY(e->isVisible());
            e->Edit1->setText("acc2");
            e->Edit3->clear();
            e->btnSave->click();
            QVERIFY(e->isVisible());
            QCOMPARE(QApplication::focusWidget(), e->Edit3);
            e->Edit2->clear();
            e->btnSave->click();
        });
        f->btnEdit->click();
        QCOMPARE(
            messages->texts(),
            QStringList({"账号不能空！", "为了以后查找方便，建议您输入备注，您想现在输入备注吗？",
                         "为了以后查找方便，建议您输入备注，您想现在输入备注吗？"}));
        QCOMPARE(PwSavePassword(*safe, id)->value(), QString());            // the password emptied
        QCOMPARE(Row(f->DBGridEh1, 0), QStringList({"邮箱", "acc2", ""}));  // changed in place

        // Viewing: read-only, "关闭(&C)", nothing to save.
        bool viewed = false;
        OnModal<TPwSaveEditForm>([&viewed](TPwSaveEditForm* e) {
            viewed = true;
            QVERIFY(e->Edit1->isReadOnly() && e->Edit2->isReadOnly() && e->Edit3->isReadOnly());
            QVERIFY(!e->lidcbType->isEnabled());
            QVERIFY(!e->btnSave->isVisible());
            QVERIFY(!e->btnClear->isVisible());
            QCOMPARE(e->btnCancel->text(), QStringLiteral("关闭(&C)"));
            e->btnCancel->click();
        });
        // A view opens on the double click that follows a press on the same row.
        const QPoint cell = f->DBGridEh1->visualRect(f->DBGridEh1->model()->index(0, 1)).center();
        QTest::mouseClick(f->DBGridEh1->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(f->DBGridEh1->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY(viewed);
        QVERIFY(!PwSaveEditForm);
    }

    // An entry deleted meanwhile (by another window of the same user, say).
    void entryGone() {
        const int id = Add("acc", "pw", "r");
        TPwSaveForm* f = Open();
        SqlExec("Delete From tblPrivate Where FID=?", {id});
        OnModal<TPwSaveEditForm>([](TPwSaveEditForm* e) {
            QVERIFY(!e->btnSave->isEnabled());
            QVERIFY(!e->btnClear->isEnabled());
            QVERIFY(e->Edit2->text().isEmpty());
            e->btnCancel->click();
        });
        f->btnEdit->click();
        QCOMPARE(messages->texts(), QStringList({"未找到相关的记录！"}));
    }

    void deleteAsks_data() {
        QTest::addColumn<int>("how");  // 0 button, 1 Delete key, 2 Backspace
        QTest::addColumn<bool>("yes");
        QTest::newRow("button, no") << 0 << false;
        QTest::newRow("button, yes") << 0 << true;
        QTest::newRow("delete key, yes") << 1 << true;
        QTest::newRow("backspace, yes") << 2 << true;
    }
    void deleteAsks() {
        QFETCH(int, how);
        QFETCH(bool, yes);
        Add("one", "1", "r");
        Add("two", "2", "r");
        TPwSaveForm* f = Open();
        messages->answers = {yes};
        if (how == 0) f->btnDelete->click();
        if (how == 1) QTest::keyRelease(f->DBGridEh1, Qt::Key_Delete);
        if (how == 2) QTest::keyRelease(f->DBGridEh1, Qt::Key_Backspace);
        QCOMPARE(messages->texts(), QStringList({"您确定要删除这条记录吗？"}));
        QCOMPARE(Column(f->DBGridEh1, 1), yes ? QStringList({"two"}) : QStringList({"one", "two"}));
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate"), yes ? 1 : 2);
    }

    // "复制密码": the password on the clipboard, taken off after the delay when it is still
    // there, left alone when the user copied something else meanwhile. Never shown.
    void copyPassword_data() {
        QTest::addColumn<bool>("copiedOtherMeanwhile");
        QTest::newRow("still there: cleared") << false;
        QTest::newRow("replaced: left alone") << true;
    }
    void copyPassword() {
        QFETCH(bool, copiedOtherMeanwhile);
        Add("acc", "复制-Me 1", "r");
        TPwSaveForm* f = Open();
        PasswordClipboard& guard = PasswordClipboard::instance();
        QCOMPARE(guard.delay(), 30 * 1000);
        const int designed = guard.delay();
        guard.setDelay(50);
        auto restore = qScopeGuard([&guard, designed] { guard.setDelay(designed); });
        QSignalSpy finished(&guard, &PasswordClipboard::finished);

        f->btnCopy->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("复制-Me 1"));
        QVERIFY(guard.pending());
        QVERIFY(!f->lblCopied->text().isEmpty());
        QVERIFY(!f->lblCopied->text().contains("复制-Me"));
        if (copiedOtherMeanwhile) QApplication::clipboard()->setText("something else");
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), !copiedOtherMeanwhile);
        QCOMPARE(QApplication::clipboard()->text(),
                 copiedOtherMeanwhile ? QStringLiteral("something else") : QString());
        QVERIFY(!guard.pending());
        QVERIFY(f->lblCopied->text().isEmpty());
        QVERIFY(messages->entries.isEmpty());
    }

    // The check itself, run at once: a second copy replaces the first, and only the latest
    // password counts as ours.
    void copyTwice() {
        PasswordClipboard guard;
        guard.copy("first");
        guard.copy("second");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("second"));
        guard.clearIfUnchanged();
        QCOMPARE(QApplication::clipboard()->text(), QString());
        QVERIFY(!guard.pending());

        guard.copy("third");
        QApplication::clipboard()->setText("first");
        guard.clearIfUnchanged();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first"));

        // Going away before the delay: the password does not stay behind.
        {
            PasswordClipboard shortLived;
            shortLived.copy("fourth");
        }
        QCOMPARE(QApplication::clipboard()->text(), QString());
    }

    // The password is masked until "显示"; shown, it still reaches the clipboard only through
    // "复制密码", marked for clipboard managers and taken off after the delay. The other
    // fields copy as usual.
    void editorMasksAndCopiesOnlyOnRequest() {
        Add("acc", "看得见-9", "r");
        TPwSaveForm* f = Open();
        QApplication::clipboard()->setText("before");
        OnModal<TPwSaveEditForm>([](TPwSaveEditForm* e) {
            QCOMPARE(e->Edit2->text(), "看得见-9");
            QCOMPARE(e->Edit2->echoMode(), QLineEdit::Password);
            QCOMPARE(e->btnShow->text(), QStringLiteral("显示"));
            e->btnShow->click();
            QCOMPARE(e->Edit2->echoMode(), QLineEdit::Normal);
            e->Edit1->selectAll();
            QTest::keyClick(e->Edit1, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), "acc");
            QVERIFY(!QApplication::clipboard()->mimeData()->hasFormat("x-kde-passwordManagerHint"));
            QApplication::clipboard()->setText("before");
            for (int key : {Qt::Key_C, Qt::Key_X, Qt::Key_Insert}) {
                e->Edit2->selectAll();
                QTest::keyClick(e->Edit2, Qt::Key(key), Qt::ControlModifier);
            }
            QCOMPARE(QApplication::clipboard()->text(), "before");
            e->btnShow->click();
            QCOMPARE(e->Edit2->echoMode(), QLineEdit::Password);
            e->btnCopyPw->click();
            e->btnCancel->click();
        });
        f->DBGridEh1->setCurrentIndex(f->DBGridEh1->model()->index(0, 0));
        f->btnView->click();
        QCOMPARE(QApplication::clipboard()->text(), "看得见-9");
        QCOMPARE(QApplication::clipboard()->mimeData()->data("x-kde-passwordManagerHint"),
                 "secret");
        PasswordClipboard& guard = PasswordClipboard::instance();
        QVERIFY(guard.pending());
        guard.clearIfUnchanged();
        QCOMPARE(QApplication::clipboard()->text(), QString());
    }

    // The generator fills the password field (masked) with a password of the chosen length
    // and classes; the hint under the field rates what is there.
    void editorGeneratesPasswords() {
        TPwSaveForm* f = Open();
        OnModal<TPwSaveEditForm>([](TPwSaveEditForm* e) {
            QVERIFY(e->gbGenerate->isVisible());
            QCOMPARE(e->lblStrength->text(), QString());
            e->Edit2->setText("123456");
            QCOMPARE(e->lblStrength->text(), QStringLiteral("强度：很弱"));
            e->sePwLength->setValue(24);
            e->cbLower->setChecked(false);
            e->cbUpper->setChecked(false);
            e->cbSymbols->setChecked(false);
            e->btnGenerate->click();
            const QString generated = e->Edit2->text();
            QCOMPARE(generated.size(), 24);
            QVERIFY(std::all_of(generated.begin(), generated.end(),
                                [](QChar c) { return c.isDigit(); }));
            QVERIFY(!generated.contains('0') && !generated.contains('1'));
            QCOMPARE(e->Edit2->echoMode(), QLineEdit::Password);
            QCOMPARE(e->lblStrength->text(), QStringLiteral("强度：很强"));
            e->cbDigits->setChecked(false);
            e->btnGenerate->click();
            QCOMPARE(e->Edit2->text(), generated);
            e->btnCancel->click();
        });
        f->btnAdd->click();
        QCOMPARE(messages->texts(), QStringList({"请至少选择一种字符！"}));
        // Viewing offers no generator.
        Add("acc", "x", "r");
        f->btnAllClick();
        OnModal<TPwSaveEditForm>([](TPwSaveEditForm* e) {
            QVERIFY(!e->gbGenerate->isVisible());
            e->btnCancel->click();
        });
        f->btnView->click();
    }

    // The safe locks on its own when the screen locks or after the idle time: the list and an
    // open editor close, and what was typed is gone with them.
    void lockingClosesTheWindows_data() {
        QTest::addColumn<bool>("screen");
        QTest::newRow("idle time") << false;
        QTest::newRow("screen locked") << true;
    }
    void lockingClosesTheWindows() {
        QFETCH(bool, screen);
        DummyScreenLockWatch screenLock;
        Service<ScreenLockWatch>::Override use(screenLock);
        QDateTime now(QDate(2026, 5, 1), QTime(8, 0));
        SetClockForTests([&now] { return now; });
        Add("acc", "pw", "r");
        TPwSaveForm* f = Open();
        QCOMPARE(f->watch().idleLock().minutes(), 5);
        QVERIFY(f->vault().isUnlocked());
        OnModal<TPwSaveEditForm>([&](TPwSaveEditForm* e) {
            e->Edit2->setText("typed, never saved");
            if (screen) {
                screenLock.lockScreen();
            } else {
                now = now.addSecs(5 * 60);
                f->watch().idleLock().check();
            }
            // At once nothing of the safe is shown; the list goes once the editor is gone.
            QVERIFY(!f->isVisible());
            QCOMPARE(f->DBGridEh1->model()->rowCount(), 0);
        });
        f->btnEdit->click();
        QVERIFY(!PwSaveEditForm);
        QTRY_VERIFY(!form);
        QCOMPARE(PwSavePassword(*safe, SqlInt("Select FID From tblPrivate"))->value(), "pw");
        QVERIFY(messages->entries.isEmpty());
    }

    void copyWithoutPassword() {
        TPwSaveForm* f = Open();
        f->btnCopy->click();  // empty list: nothing
        QVERIFY(messages->entries.isEmpty());
        f->close();
        QTRY_VERIFY(!form);
        Add("acc", "", "r");
        f = Open();
        QApplication::clipboard()->setText("kept");
        f->btnCopy->click();
        QCOMPARE(messages->texts(), QStringList({"这个账号没有保存密码。"}));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    // The menu command asks for the additional password before every opening: a wrong one
    // keeps the prompt, cancel keeps the safe closed, the right one opens it once. Closing the
    // window locks the safe.
    void openThroughMenu() {
        Features().clear();
        RegisterPasswordSafe(Features());

        OnModal<TExtPassWordForm>([](TExtPassWordForm* p) { p->Button2->click(); });
        QVERIFY(Features().run(Commands::PasswordSafe));
        QVERIFY(!PwSaveForm);

        OnModal<TExtPassWordForm>([](TExtPassWordForm* p) {
            p->Edit1->setText("wrong");
            p->Button1->click();
            QVERIFY(p->isVisible());
            p->Edit1->setText(ExtPassword);
            p->Button1->click();
        });
        QVERIFY(Features().run(Commands::PasswordSafe));
        QVERIFY(PwSaveForm);
        form = PwSaveForm;
        QCOMPARE(messages->texts(), QStringList({"附加密码不正确！"}));
        QVERIFY(form->vault().isUnlocked());

        // Open already: no prompt, the same window.
        QVERIFY(Features().run(Commands::PasswordSafe));
        QCOMPARE(PwSaveForm, form.data());
        QCOMPARE(FeatureWindows().find("TPwSaveForm"), form.data());
        QSignalSpy locked(&form->vault(), &Vault::locked);
        form->close();
        QCOMPARE(locked.size(), 1);
        Features().clear();
    }

    // A user who never set an additional password sets one on the first opening: both boxes
    // alike and not empty. Entries of the earlier version are converted then.
    void firstUseSetsThePassword() {
        SqlExec("Insert Into tblUser(FID, FName) Values(2, '乙')");
        QVERIFY(data->dm()->AddCredential(2, "login"));
        SqlExec("Insert Into tblPrivate(FUserID, FTitle, FInfo, FPw) Values(2, 'old', '', ?)",
                {HexCrypt("旧密码", "mubtak", 'a')});
        SetCurUser(2);
        Features().clear();
        RegisterPasswordSafe(Features());
        OnModal<TSafeSetupForm>([](TSafeSetupForm* p) { p->btnCancel->click(); });
        QVERIFY(Features().run(Commands::PasswordSafe));
        QVERIFY(!PwSaveForm);
        OnModal<TSafeSetupForm>([](TSafeSetupForm* p) {
            QCOMPARE(p->windowTitle(), QStringLiteral("设置附加密码"));
            QVERIFY(p->Label1->text().contains("忘记了它，保管箱中的密码将无法找回"));
            p->btnOk->click();
            p->edtNewPw->setText("新的");
            p->edtNewPw2->setText("新的 ");
            p->btnOk->click();
            QVERIFY(p->isVisible());
            p->edtNewPw2->setText("新的");
            p->btnOk->click();
        });
        QVERIFY(Features().run(Commands::PasswordSafe));
        QCOMPARE(messages->texts(),
                 QStringList({"附加密码不能为空！", "两次输入的附加密码不一致，请检查输入！"}));
        QVERIFY(PwSaveForm);
        form = PwSaveForm;
        QVERIFY(data->dm()->CheckUserExtPassword(2, "新的"));
        QCOMPARE(Column(form->DBGridEh1, 1), QStringList({"old"}));
        QVERIFY(IsVaultForm(StoredPw(SqlInt("Select FID From tblPrivate Where FUserID=2"))));
        QCOMPARE(PwSavePassword(form->vault(), SqlInt("Select FID From tblPrivate Where FUserID=2"))
                     ->value(),
                 QStringLiteral("旧密码"));
        Features().clear();
    }
};

QTEST_MAIN(TestPwSaveForm)
#include "tst_pwsaveform.moc"
