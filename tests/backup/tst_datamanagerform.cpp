/*
 * Drives the user-data manager form through its backup, restore and daily-copy pages, answering
 * each modal prompt and file chooser in advance, then checks ticked items, labels and recorded
 * messages. init gives every test function a fresh data module, a current test user with an
 * additional password, one work-log row, one old-format safe entry and a newly shown form. cleanup
 * deletes the form and clears the file-chooser overrides before it drops the recorder and the data
 * module. Answers to prompts are registered with OnModal before the click that opens the dialog.
 * The form is held in a QPointer so a test can see the form close itself.
 */
#include "backup/DailyCopy.h"
#include "backup/DataBackup.h"
#include "backup/DataManagerFrm.h"
#include "core/Ciphers.h"
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Globals.h"
#include "gui/ExtPassWordFrm.h"
#include "gui/FeatureRegistry.h"
#include "gui/FileDialogs.h"
#include "gui/PassFrm.h"
#include "platform/dummy/DummyLauncher.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/Vault.h"
#include "support/ModalDriver.h"
#include "support/Skins.h"
#include "support/TestSupport.h"
#include "users/UserAccounts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// Called once in initTestCase with the shared registry; cleanupTestCase empties that registry
// again.
void RegisterPasswordSafe(FeatureRegistry& registry);

namespace {

// Row indexes of the fully checked items, in list order; for example, items 0 and 3 checked give
// {0, 3}.
QList<int> Ticked(QListWidget* list) {
    QList<int> ticked;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) ticked << i;
    return ticked;
}

// Answers the next password prompt with `typed`, or cancels it.
void AnswerPassword(const std::optional<QString>& typed) {
    // The handler is queued before the click that opens the dialog, so the lambda copies typed to
    // keep it after this function has returned.
    OnModal<TPassForm>([typed](TPassForm* f) {
        // An empty optional cancels; an empty string would instead be typed and confirmed.
        if (typed) {
            f->Edit1->setText(*typed);
            f->btnOk->click();
        } else {
            f->btnCancel->click();
        }
    });
}

// Answers the next additional-password prompt with each of `typed` in turn; cancels it when
// they are used up and it is still open.
void AnswerExtPassword(const QStringList& typed) {
    OnModal<TExtPassWordForm>([typed](TExtPassWordForm* f) {
        for (const QString& t : typed) {
            f->Edit1->setText(t);
            f->Button1->click();
            // After a wrong password the dialog stays open, so the next entry is tried in the same
            // dialog; once it hides, the remaining entries are skipped.
            if (!f->isVisible()) return;
        }
        // Reached with no entries or when all were refused; with {"FJ"}, one wrong try is made and
        // then the prompt is cancelled, which gives both messages expected in passwordSafeItem.
        f->Button2->click();
    });
}

// Each top-level row as its first two columns joined by a space, in display order, so the order of
// the list can be compared too.
QStringList Rows(QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1);
    return rows;
}

}  // namespace

// Each slot runs between init and cleanup, so ticks, messages and data never carry over; only dir
// lives for the whole run, which is why every test uses its own file names.
class TestDataManagerForm : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    // Records the texts of the message boxes the form shows; answers gives the replies to its
    // questions, as dailyRestore sets them.
    std::unique_ptr<MessageRecorder> messages;
    // A QPointer becomes null when the form deletes itself, which dailyRestore waits for;
    // cleanup's delete of a null pointer then does nothing.
    QPointer<TDataManagerForm> form;
    QTemporaryDir dir;
    // Id of the user made in init, used in the row inserts and the count queries.
    int ann = 0;

    // Setting the state directly stands for the user's tick, and the form reacts to it (prompting,
    // locking cbPass) as the tests expect.
    void Tick(QListWidget* list, int row, bool on = true) {
        list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    // Two days' copies and a damaged one; the daily page shown.
    void ShowDailyPage() {
        QVERIFY(MakeDailyCopy(DataPath, QDate(2026, 12, 12)));
        QVERIFY(MakeDailyCopy(DataPath, QDate(2026, 12, 14)));
        // Two intact copies around a middle day whose folder holds only a text file, so the page
        // must list three days and mark the middle one damaged.
        QVERIFY(QDir().mkpath(DataPath + "Backup/2026-12-13"));
        QVERIFY(WriteFile(DataPath + "Backup/2026-12-13/data.db", "damaged"));
        // Index 2 is the daily page, whose tab text dailyPage checks.
        form->PageControl1->setCurrentIndex(2);
    }

private slots:
    void initTestCase() {
        // Set before any user is created, so every password hash in the run uses the minimum
        // strength.
        SetPasswordHashStrength(HashStrength::Minimum);
        RegisterPasswordSafe(Features());
    }
    void cleanupTestCase() { Features().clear(); }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        // The user becomes current before the additional password is set, so that password is set
        // while this user is current.
        ann = CreateUser("Ann", "pw").value();
        SetCurUser(ann);
        QVERIFY(DM->SetExtPassword("fj"));
        // One work-log row: a restore of a work-log backup then yields two rows, and dailyRestore
        // can count the rows added after its copy.
        SqlExec("Insert Into tblWorkLog(FUserID, FTitle) Values (?, '周报')", {ann});
        // An entry of the earlier version, converted when the safe is first opened.
        SqlExec("Insert Into tblPrivate(FUserID, FTitle, FInfo, FPw) Values (?, '邮箱', '', ?)",
                {ann, HexCrypt("mail-pw", "mubtak", 'a')});
        messages = std::make_unique<MessageRecorder>();
        // Made with a plain new; cleanup deletes it unless the form has already deleted itself.
        form = new TDataManagerForm;
        form->show();
    }
    void cleanup() {
        delete form.data();
        // Cleared so that a later test's dialogs are not answered by lambdas that captured this
        // test's locals by reference.
        SetOpenFileChooserForTests({});
        SetSaveFileChooserForTests({});
        messages.reset();
        // The data module goes last, after the form and the recorder.
        data.reset();
    }

    void initialState() {
        QCOMPARE(form->windowTitle(), "用户数据管理");
        QCOMPARE(form->PageControl1->currentIndex(), 0);
        QVERIFY(!form->edtPass1->isEnabled());
        // cbPass starts unchecked with the password edits disabled; one click enables both edits,
        // which accept at most 18 characters.
        form->cbPass->click();
        QVERIFY(form->edtPass1->isEnabled() && form->edtPass2->isEnabled());
        QCOMPARE(form->edtPass1->maxLength(), 18);
        QCOMPARE(form->Label2->text(), "请先选择备份文件");
        // The restore list stays disabled until a backup file has been read.
        QVERIFY(!form->clbRestore->isEnabled());
    }

    // The password safe's records leave only with the additional password (the safe opened),
    // and only under a backup password, which becomes required while they are ticked.
    void passwordSafeItem_data() {
        // typed holds the entries for the additional-password prompt, kept tells whether the safe
        // item stays ticked, and texts holds every expected message in order.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("right") << QStringList{"fj"} << true << QStringList{};
        QTest::newRow("wrong, then cancelled")
            << QStringList{"FJ"} << false
            << QStringList{"附加密码不正确！", "附加密码不正确，不能导出密码保管箱的数据！"};
        QTest::newRow("cancelled")
            << QStringList{} << false << QStringList{"附加密码不正确，不能导出密码保管箱的数据！"};
    }
    void passwordSafeItem() {
        QFETCH(QStringList, typed);
        QFETCH(bool, kept);
        QFETCH(QStringList, texts);
        AnswerExtPassword(typed);
        // Item 1 is the password-safe entry; ticking it raises the prompt queued just above.
        Tick(form->clbSave, 1);
        QCOMPARE(Ticked(form->clbSave), kept ? QList<int>{1} : QList<int>{});
        QCOMPARE(messages->texts(), texts);
        // A kept safe item forces the backup password on: cbPass is checked and locked, and
        // lblSafePass is shown.
        QCOMPARE(form->cbPass->isChecked(), kept);
        QCOMPARE(form->cbPass->isEnabled(), !kept);
        QCOMPARE(form->lblSafePass->isVisible(), kept);
        if (!kept) return;
        // Ticking another item needs no second prompt while the safe is open.
        Tick(form->clbSave, 0);
        QCOMPARE(Ticked(form->clbSave), (QList<int>{0, 1}));
        // Unticking the safe item unlocks cbPass and hides the note again.
        Tick(form->clbSave, 1, false);
        QVERIFY(form->cbPass->isEnabled());
        QVERIFY(!form->lblSafePass->isVisible());
    }

    // A backup of the safe restored: the backup password when the file is chosen, the
    // additional password when it is restored (cancelled: nothing is added).
    void safeBackupAndRestore() {
        const QString file = dir.filePath("safe.pxb");
        // The safe is opened while item 1 is ticked, so the backup holds its records under
        // password p1.
        AnswerExtPassword({"fj"});
        Tick(form->clbSave, 1);
        form->edtPass1->setText("p1");
        form->edtPass2->setText("p1");
        SetSaveFileChooserForTests([&](const SaveFileRequest&) { return file; });
        form->btnSave->click();
        QCOMPARE(messages->texts().last(), "数据备份完成！");
        // The safe's password must not appear as plain text in the file.
        QVERIFY(!ReadFile(file).contains("mail-pw"));

        form->PageControl1->setCurrentIndex(1);
        SetOpenFileChooserForTests([&](const OpenFileRequest&) { return file; });
        // The backup password is asked when the file is chosen, so the answer is queued before
        // btnSelectFile.
        AnswerPassword("p1");
        form->btnSelectFile->click();
        // Only the safe's kind, row 1, was backed up.
        QCOMPARE(Ticked(form->clbRestore), QList<int>{1});
        // Cancelling the additional-password prompt refuses the restore and leaves tblPrivate with
        // its one old row.
        AnswerExtPassword({});
        form->btnRestore->click();
        QCOMPARE(messages->texts().last(), "没有打开密码保管箱，不能恢复备份数据！");
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate"), 1);
        AnswerExtPassword({"fj"});
        form->btnRestore->click();
        QCOMPARE(messages->texts().last(), "数据导入成功！");
        const std::unique_ptr<Vault> safe = UserVault(ann);
        QCOMPARE(safe->unlock("fj", *DM).value(), Vault::Unlocking::Unlocked);
        const auto rows = FindPwSave(*safe, "邮箱");
        // The restore adds a second entry beside the converted old one, and both give the same
        // password once the safe is unlocked.
        QCOMPARE(rows->size(), 2);
        for (const PwSaveRow& r : *rows) QCOMPARE(PwSavePassword(*safe, r.id)->value(), "mail-pw");
    }

    void backupChecks_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        // The explanation both password messages end with, after their own first line.
        const QString why =
            "您选择为此备份指定一个\r\n密码，这样在恢复数据时\r\n将要求输入此密码！";
        QTest::newRow("empty") << ""
                               << ""
                               << "请输入密码！\r\n" + why;
        QTest::newRow("different") << "ab"
                                   << "ac"
                                   << "两次输入的密码不一样！\r\n" + why;
    }
    void backupChecks() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        form->btnSave->click();
        // With nothing ticked, the save is refused before the passwords are checked.
        QCOMPARE(messages->texts(), QStringList{"必须至少选择一种备份数据！"});
        Tick(form->clbSave, 0);
        form->cbPass->click();
        form->edtPass1->setText(first);
        form->edtPass2->setText(second);
        bool asked = false;
        // The chooser records whether it was called; a failed password check must stop the save
        // before any file is chosen.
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
        // Items 0 and 3 are saved together under p1.
        Tick(form->clbSave, 0);
        Tick(form->clbSave, 3);
        form->cbPass->click();
        form->edtPass1->setText("p1");
        form->edtPass2->setText("p1");
        SetSaveFileChooserForTests([&](const SaveFileRequest& r) {
            // Only a request with the pxb suffix gets a path.
            return r.defaultSuffix == "pxb" ? withPassword : QString();
        });
        form->btnSave->click();
        QCOMPARE(messages->texts().last(), "数据备份完成！");
        const QString plain = dir.filePath("b.pxb");
        // A second file made directly, with kind 2 only and an empty password.
        QVERIFY(CreateBackupFile(plain, ann, {2}, false, QString()));

        form->PageControl1->setCurrentIndex(1);
        // Restoring before any file is chosen only asks for a file to be chosen.
        form->btnRestore->click();
        QCOMPARE(messages->texts().last(), "请先选择备份文件！");
        QString chosen = plain;
        // chosen is captured by reference, so changing it below changes the next answer.
        SetOpenFileChooserForTests([&](const OpenFileRequest&) { return chosen; });
        form->btnSelectFile->click();
        QCOMPARE(Ticked(form->clbRestore), QList<int>{2});
        QCOMPARE(form->Label2->text(), "备份文件读取正确，点<开始恢复>按钮开始恢复数据！");
        chosen = withPassword;
        // Differs from p1 only in letter case, and is refused.
        AnswerPassword("P1");
        form->btnSelectFile->click();
        QCOMPARE(messages->texts().last(), "密码错误，不能恢复备份数据！");
        // The failed read keeps the earlier file's ticks but forgets the selection.
        QCOMPARE(Ticked(form->clbRestore), QList<int>{2});
        QVERIFY(form->selectedFile().isEmpty());
        AnswerPassword("p1");
        form->btnSelectFile->click();
        QCOMPARE(Ticked(form->clbRestore), (QList<int>{0, 3}));
        form->btnRestore->click();
        QCOMPARE(messages->texts().last(), "数据导入成功！");
        // The init row plus its restored copy: the restore adds rows instead of replacing them.
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {ann}), 2);
    }

    // A damaged file: the read error, nothing ticked.
    void damagedFile() {
        const QString path = dir.filePath("bad.pxb");
        // Four bytes that cannot be read as a backup.
        QVERIFY(WriteFile(path, QByteArray("\x08\x06\x00\x02", 4)));
        SetOpenFileChooserForTests([&](const OpenFileRequest&) { return path; });
        form->btnSelectFile->click();
        QCOMPARE(messages->texts().last(), "读取备份文件出错！");
        // The label keeps its first text and nothing is ticked.
        QCOMPARE(form->Label2->text(), "请先选择备份文件");
        QVERIFY(Ticked(form->clbRestore).isEmpty());
    }

    // The daily copies, newest first; only an intact one can be restored.
    void dailyPage() {
        QCOMPARE(form->PageControl1->count(), 3);
        QCOMPARE(form->PageControl1->tabText(2), "每日备份");
        ShowDailyPage();
        // Newest first, with the middle day marked as not restorable.
        QCOMPARE(Rows(form->lvDaily), (QStringList{"2026-12-14 完好", "2026-12-13 已损坏，不能恢复",
                                                   "2026-12-12 完好"}));
        // The first row is current from the start, so restoring is enabled; selecting the damaged
        // row disables it.
        QVERIFY(form->btnDailyRestore->isEnabled());
        form->lvDaily->setCurrentItem(form->lvDaily->topLevelItem(1));
        QVERIFY(!form->btnDailyRestore->isEnabled());
        form->lvDaily->setCurrentItem(form->lvDaily->topLevelItem(2));
        QVERIFY(form->btnDailyRestore->isEnabled());
    }

    // Refused while another program has the folder open; after the question, the program
    // ends, the day comes back once its database is closed, and the program starts again.
    void dailyRestore() {
        // One row is added before the copies are made and one after, so the restored day has two
        // rows against three now.
        SqlExec("Insert Into tblWorkLog(FUserID, FTitle) Values (?, '备份之后')", {ann});
        ShowDailyPage();
        SqlExec("Insert Into tblWorkLog(FUserID, FTitle) Values (?, '更晚')", {ann});
        // Row 2 is the oldest intact day.
        form->lvDaily->setCurrentItem(form->lvDaily->topLevelItem(2));
        {
            // A shared lock on the data folder stands for another program using it; the restore is
            // refused while it is held, and the lock is released at the end of the block.
            DataFolderLock cli(DataPath);
            QVERIFY(cli.tryLock(DataFolderLock::Mode::Shared));
            form->btnDailyRestore->click();
            QCOMPARE(messages->texts().last(),
                     "deve的另一个程序（托盘程序、工具窗口或 "
                     "pxa-cli）正在使用数据文件夹，请先退出它，再恢复每日备份。");
        }
        // Declining the question leaves the form open.
        messages->answers = {false};
        form->btnDailyRestore->click();
        QVERIFY(messages->texts().last().startsWith(
            "确定要把整个数据文件夹（所有用户的数据）恢复到 2026-12-12 的每日备份吗？"));
        QVERIFY(form->isVisible());
        DummyLauncher launcher;
        // The override records the program started, which the last checks read.
        Service<Launcher>::Override use(launcher);
        messages->answers = {true};
        form->btnDailyRestore->click();
        // The form closes itself once the restore is confirmed; the open database still shows
        // three rows until it is reopened.
        QTRY_VERIFY(!form);
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {ann}), 3);
        data->Reopen();  // the program's end: the database closes, the day comes back
        QVERIFY(data->ok());
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {ann}), 2);
        // The final message names the folder where the replaced data was moved.
        QVERIFY2(messages->texts().last().startsWith(
                     "已恢复到 2026-12-12 的每日备份。原来的数据文件已移到：\n" + DataPath +
                     "Backup/before-restore-"),
                 qPrintable(messages->texts().last()));
        QCOMPARE(launcher.calls.size(), 1);
        // One restart, of this same executable.
        QCOMPARE(launcher.calls[0].program, QCoreApplication::applicationFilePath());
    }

    // The daily page in every skin: its texts and button whole.
    void dailyPageInSkins_data() { AddSkinRows(); }
    void dailyPageInSkins() {
        QFETCH(QString, styleSheet);
        // The skin stays applied for this scope only.
        const AppliedSkin skin(styleSheet);
        ShowDailyPage();
        // The form is sized to its hint and shown, and the pending events are processed so that
        // the layouts are final before any geometry is read.
        form->resize(form->sizeHint());
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCoreApplication::processEvents();
        // Child positions are relative to the page, so the page rectangle starts at the origin.
        const QRect page = QRect(QPoint(0, 0), form->PageControl1->currentWidget()->size());
        for (QWidget* w :
             {static_cast<QWidget*>(form->btnDailyRestore), static_cast<QWidget*>(form->lvDaily),
              static_cast<QWidget*>(form->lblDaily)})
            QVERIFY(page.contains(QRect(w->pos(), w->size())));
        // The button is not squeezed below its hint, and the label has the height its wrapped text
        // needs at its width.
        QVERIFY(form->btnDailyRestore->width() >= form->btnDailyRestore->sizeHint().width());
        QVERIFY(form->lblDaily->height() >=
                form->lblDaily->heightForWidth(form->lblDaily->width()));
        // When PXA_SHOTS names a folder, one picture of the form per skin row is saved there.
        const QString dir = qEnvironmentVariable("PXA_SHOTS");
        if (!dir.isEmpty())
            form->grab().save(QDir(dir).filePath(
                QStringLiteral("datamanager-daily-%1.png").arg(QTest::currentDataTag())));
    }
};

// Runs every private slot, with the rows of its _data slot, in declaration order.
QTEST_MAIN(TestDataManagerForm)
#include "tst_datamanagerform.moc"
