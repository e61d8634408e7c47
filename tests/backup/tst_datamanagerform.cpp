#include "backup/DataBackup.h"
#include "backup/DataManagerFrm.h"
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "gui/FileDialogs.h"
#include "gui/PassFrm.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "users/UserAccounts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

QList<int> Ticked(QListWidget* list) {
    QList<int> ticked;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) ticked << i;
    return ticked;
}

// Answers the next password prompt with `typed`, or cancels it.
void AnswerPassword(const std::optional<QString>& typed) {
    OnModal<TPassForm>([typed](TPassForm* f) {
        if (typed) {
            f->Edit1->setText(*typed);
            f->btnOk->click();
        } else {
            f->btnCancel->click();
        }
    });
}

}  // namespace

class TestDataManagerForm : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    std::unique_ptr<MessageRecorder> messages;
    QPointer<TDataManagerForm> form;
    QTemporaryDir dir;
    int ann = 0;

    void Tick(QListWidget* list, int row, bool on = true) {
        list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

private slots:
    void initTestCase() { SetPasswordHashStrength(HashStrength::Minimum); }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        ann = CreateUser("Ann", "pw").value();
        SetCurUser(ann);
        QVERIFY(DM->SetExtPassword("fj"));
        SqlExec("Insert Into tblWorkLog(FUserID, FTitle) Values (?, '周报')", {ann});
        messages = std::make_unique<MessageRecorder>();
        form = new TDataManagerForm;
        form->show();
    }
    void cleanup() {
        delete form.data();
        SetOpenFileChooserForTests({});
        SetSaveFileChooserForTests({});
        messages.reset();
        data.reset();
    }

    void initialState() {
        QCOMPARE(form->windowTitle(), "用户数据管理");
        QCOMPARE(form->PageControl1->currentIndex(), 0);
        QVERIFY(!form->edtPass1->isEnabled());
        form->cbPass->click();
        QVERIFY(form->edtPass1->isEnabled() && form->edtPass2->isEnabled());
        QCOMPARE(form->edtPass1->maxLength(), 18);
        QCOMPARE(form->Label2->text(), "请先选择备份文件");
        QVERIFY(!form->clbRestore->isEnabled());
    }

    // The password safe's records leave only with the additional password.
    void passwordSafeItem_data() {
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<bool>("kept");
        QTest::newRow("right") << std::optional<QString>("fj") << true;
        QTest::newRow("wrong") << std::optional<QString>("FJ") << false;
        QTest::newRow("cancelled") << std::optional<QString>() << false;
    }
    void passwordSafeItem() {
        QFETCH(std::optional<QString>, typed);
        QFETCH(bool, kept);
        AnswerPassword(typed);
        Tick(form->clbSave, 1);
        QCOMPARE(Ticked(form->clbSave), kept ? QList<int>{1} : QList<int>{});
        QCOMPARE(messages->texts(),
                 kept ? QStringList{} : QStringList{"附加密码不正确，不能导出密码保管箱的数据！"});
    }

    void backupChecks_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        const QString why = "您选择为此备份指定一个\r\n密码，这样在恢复数据时\r\n将要求输入此密码！";
        QTest::newRow("empty") << "" << "" << "请输入密码！\r\n" + why;
        QTest::newRow("different") << "ab" << "ac" << "两次输入的密码不一样！\r\n" + why;
    }
    void backupChecks() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        form->btnSave->click();
        QCOMPARE(messages->texts(), QStringList{"必须至少选择一种备份数据！"});
        Tick(form->clbSave, 0);
        form->cbPass->click();
        form->edtPass1->setText(first);
        form->edtPass2->setText(second);
        bool asked = false;
        SetSaveFileChooserForTests([&](const SaveFileRequest&) {
            asked = true;
            return QString();
        });
        form->btnSave->click();
        QCOMPARE(messages->texts().last(), message);
        QVERIFY(!asked);
    }

    // Backing up with a password, then selecting and restoring: a wrong password leaves the
    // page as it was and the file unremembered; a second file shows only its own kinds.
    void backupAndRestore() {
        const QString withPassword = dir.filePath("a.pxb");
        Tick(form->clbSave, 0);
        Tick(form->clbSave, 3);
        form->cbPass->click();
        form->edtPass1->setText("p1");
        form->edtPass2->setText("p1");
        SetSaveFileChooserForTests([&](const SaveFileRequest& r) {
            return r.defaultSuffix == "pxb" ? withPassword : QString();
        });
        form->btnSave->click();
        QCOMPARE(messages->texts().last(), "数据备份完成！");
        const QString plain = dir.filePath("b.pxb");
        QVERIFY(CreateBackupFile(plain, ann, {2}, false, QString()));

        form->PageControl1->setCurrentIndex(1);
        form->btnRestore->click();
        QCOMPARE(messages->texts().last(), "请先选择备份文件！");
        QString chosen = plain;
        SetOpenFileChooserForTests([&](const OpenFileRequest&) { return chosen; });
        form->btnSelectFile->click();
        QCOMPARE(Ticked(form->clbRestore), QList<int>{2});
        QCOMPARE(form->Label2->text(), "备份文件读取正确，点<开始恢复>按钮开始恢复数据！");
        chosen = withPassword;
        AnswerPassword("P1");
        form->btnSelectFile->click();
        QCOMPARE(messages->texts().last(), "密码错误，不能恢复备份数据！");
        QCOMPARE(Ticked(form->clbRestore), QList<int>{2});
        QVERIFY(form->selectedFile().isEmpty());
        AnswerPassword("p1");
        form->btnSelectFile->click();
        QCOMPARE(Ticked(form->clbRestore), (QList<int>{0, 3}));
        form->btnRestore->click();
        QCOMPARE(messages->texts().last(), "数据导入成功！");
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {ann}), 2);
    }

    // A damaged file: the read error, nothing ticked.
    void damagedFile() {
        const QString path = dir.filePath("bad.pxb");
        QVERIFY(WriteFile(path, QByteArray("\x08\x06\x00\x02", 4)));
        SetOpenFileChooserForTests([&](const OpenFileRequest&) { return path; });
        form->btnSelectFile->click();
        QCOMPARE(messages->texts().last(), "读取备份文件出错！");
        QCOMPARE(form->Label2->text(), "请先选择备份文件");
        QVERIFY(Ticked(form->clbRestore).isEmpty());
    }
};

QTEST_MAIN(TestDataManagerForm)
#include "tst_datamanagerform.moc"
