// The password safe's windows: the list never shows a password, filtering and searching,
// the editor's modes and save rules, copying a password to the clipboard and taking it off
// again, and the additional password before the window opens.

#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "gui/ExtPassWordFrm.h"
#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"
#include "gui/kmwIDComboBox.h"
#include "pwsafe/PasswordClipboard.h"
#include "pwsafe/PwSaveEditFrm.h"
#include "pwsafe/PwSaveFrm.h"
#include "pwsafe/PwSaveRecords.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <memory>

void RegisterPasswordSafe(FeatureRegistry& registry);

namespace {

int Add(const QString& title, const QString& password, const QString& info, int type = -1) {
    PwSaveEdit e;
    e.title = title;
    e.password = password;
    e.info = info;
    e.type = type;
    const auto id = SavePwSave(-1, e);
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
        form = new TPwSaveForm;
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
        messages = std::make_unique<MessageRecorder>();
        QApplication::clipboard()->clear();
    }
    void cleanup() {
        delete form.data();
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
                    QVERIFY(!f->DBGridEh1->model()->index(r, c).data(role).toString().contains("pw-"));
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
            QCOMPARE(e->Edit2->echoMode(), QLineEdit::Normal);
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
        QCOMPARE(PwSavePassword(id)->value(), QStringLiteral("s3cr3t"));
    }

    // The editor's rules: an empty account, the remark question, nothing written when
    // nothing changed, the password shown deciphered.
    void editorRules() {
        const int id = Add("acc", "原密码", "note", CategoryId("邮箱"));
        const QString stored = StoredPw(id);
        TPwSaveForm* f = Open();

        // Opened and saved unchanged: closes, writes nothing (a new seed would change FPw).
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
        QCOMPARE(messages->texts(),
                 QStringList({"账号不能空！", "为了以后查找方便，建议您输入备注，您想现在输入备注吗？",
                              "为了以后查找方便，建议您输入备注，您想现在输入备注吗？"}));
        QCOMPARE(StoredPw(id), QString());  // the password emptied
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

    // The editor shows the password but hands it on only as a secret: Ctrl+C there puts it on
    // the clipboard marked for clipboard managers and taken off after the delay; the other
    // fields copy as usual.
    void editorCopiesPasswordAsSecret() {
        Add("acc", "看得见-9", "r");
        TPwSaveForm* f = Open();
        OnModal<TPwSaveEditForm>([](TPwSaveEditForm* e) {
            QCOMPARE(e->Edit2->text(), "看得见-9");
            QCOMPARE(e->Edit2->echoMode(), QLineEdit::Normal);
            e->Edit1->selectAll();
            QTest::keyClick(e->Edit1, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), "acc");
            QVERIFY(!QApplication::clipboard()->mimeData()->hasFormat("x-kde-passwordManagerHint"));
            e->Edit2->selectAll();
            QTest::keyClick(e->Edit2, Qt::Key_C, Qt::ControlModifier);
            e->btnCancel->click();
        });
        f->DBGridEh1->setCurrentIndex(f->DBGridEh1->model()->index(0, 0));
        f->btnView->click();
        QCOMPARE(QApplication::clipboard()->text(), "看得见-9");
        QCOMPARE(QApplication::clipboard()->mimeData()->data("x-kde-passwordManagerHint"), "secret");
        PasswordClipboard& guard = PasswordClipboard::instance();
        QVERIFY(guard.pending());
        guard.clearIfUnchanged();
        QCOMPARE(QApplication::clipboard()->text(), QString());
    }

    void copyWithoutPassword() {
        TPwSaveForm* f = Open();
        f->btnCopy->click();  // empty list: nothing
        QVERIFY(messages->entries.isEmpty());
        f->close();
        Add("acc", "", "r");
        f = Open();
        QApplication::clipboard()->setText("kept");
        f->btnCopy->click();
        QCOMPARE(messages->texts(), QStringList({"这个账号没有保存密码。"}));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    // The menu command asks for the additional password before every opening: a wrong one
    // keeps the prompt, cancel keeps the safe closed, the right one opens it once.
    void openThroughMenu() {
        QVERIFY(data->dm()->AddCredential(1, "login"));
        QVERIFY(data->dm()->SetExtPassword("额外-1"));
        Features().clear();
        RegisterPasswordSafe(Features());

        OnModal<TExtPassWordForm>([](TExtPassWordForm* p) { p->Button2->click(); });
        QVERIFY(Features().run("密码保管箱"));
        QVERIFY(!PwSaveForm);

        OnModal<TExtPassWordForm>([](TExtPassWordForm* p) {
            p->Edit1->setText("wrong");
            p->Button1->click();
            QVERIFY(p->isVisible());
            p->Edit1->setText("额外-1");
            p->Button1->click();
        });
        QVERIFY(Features().run("密码保管箱"));
        QVERIFY(PwSaveForm);
        form = PwSaveForm;
        QCOMPARE(messages->texts(), QStringList({"附加密码不正确！"}));

        // Open already: no prompt, the same window.
        QVERIFY(Features().run("密码保管箱"));
        QCOMPARE(PwSaveForm, form.data());
        QCOMPARE(FeatureWindows().find("TPwSaveForm"), form.data());
        Features().clear();
    }
};

QTEST_MAIN(TestPwSaveForm)
#include "tst_pwsaveform.moc"
