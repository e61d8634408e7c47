// The shredder's window: the checks before a job, the confirmation, a job through the window
// ending in "文件彻底删除完毕！", a failing one ending in its error and never in that text, the
// command-line opening, and the registration.

#include "core/DetachableJob.h"
#include "fileshred/FileClrFrm.h"
#include "fileshred/FileShred.h"
#include "gui/FeatureRegistry.h"
#include "gui/FileDialogs.h"
#include "gui/GuiMessageSink.h"
#include "platform/dummy/FaultyFileWriter.h"
#include "support/Skins.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <unistd.h>

// Declared here so that registration() can fill a fresh registry with the shredder's entries.
void RegisterFileShred(FeatureRegistry& registry);

namespace {
// The confirmation names the file; `links` is the line on other names, when there are some.
QString Confirm(const QString& file, const QString& links = {}) {
    // Confirm("/t/a") gives the file line, a blank line, then the closing question; a non-empty
    // `links` line is inserted with its own CRLF just before that question, so the expected text
    // matches the form's message exactly.
    return QStringLiteral(
               "要彻底删除的文件：\r\n%1\r\n\r\n%2文件彻底删除后将不能被恢复，是否继续？")
        .arg(file, links.isEmpty() ? QString() : links + QStringLiteral("\r\n"));
}
}  // namespace

class TestFileClrForm : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test, so the chooser set by declined() cannot answer the open dialogs of
    // later tests.
    void cleanup() { SetOpenFileChooserForTests({}); }

    // Pressing Start with no file and with a file that does not exist both give the same message,
    // and no question is asked.
    void nothingChosen() {
        MessageRecorder recorder;
        TFileClrForm form;
        form.btnStart->click();
        form.setFileName(QStringLiteral("/nonexistent/file"));
        form.btnStart->click();
        // The recorder's texts hold exactly two entries here, one per click.
        QCOMPARE(recorder.texts(),
                 (QStringList{"请先选择要彻底删除的文件！", "请先选择要彻底删除的文件！"}));
    }

    // The question names the file and, for a file with a second name, warns that the other
    // name keeps the zeros; No is its default.
    void declined() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secret.txt"));
        QVERIFY(WriteFile(file, "secret"));
        // A symbolic link is not another name for the data, so only the hard link made next
        // counts, and the warning says 1.
        QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("shortcut"))));  // no second name
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("copy.txt"))).constData()),
                 0);
        SetOpenFileChooserForTests([&](const OpenFileRequest&) { return file; });
        MessageRecorder recorder;
        // The single queued answer makes the recorder decline the confirmation.
        recorder.answers = {false};
        TFileClrForm form;
        form.btnOpenFile->click();
        // 6 is the length of "secret", which shows that the chooser's answer was opened and
        // measured.
        QCOMPARE(form.fileSize(), 6);
        form.btnStart->click();
        QCOMPARE(
            recorder.texts(),
            QStringList{Confirm(file, QStringLiteral("此文件还有 1 个其他文件名（硬链接），"
                                                     "它们的内容也会被清零，但不会被删除。"))});
        // The recorded entry keeps the message kind and default button, so No as the default is
        // checked without a real box.
        QCOMPARE(recorder.entries[0].kind, MessageSink::Kind::Question);
        QCOMPARE(recorder.entries[0].defaultAnswer, DefaultAnswer::No);
        QVERIFY(!form.busy());
        QCOMPARE(ReadFile(file), "secret");
    }

    // The real question box: Enter answers No, and the file stays.
    void enterKeepsTheFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secret.txt"));
        QVERIFY(WriteFile(file, "secret"));
        GuiMessageSink boxes;
        // The real message boxes replace any recorder; the previous sink is put back once click()
        // returns.
        MessageSink* previous = InstallMessageSink(&boxes);
        TFileClrForm form;
        form.setFileName(file);
        form.show();
        QString text;
        // click() only returns after the modal box is answered, so the box is found by a timer
        // that fires inside the box's own event loop and stops once it has pressed Return.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            poll.stop();
            text = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start(10);
        form.btnStart->click();
        InstallMessageSink(previous);
        QCOMPARE(text, Confirm(file));
        QVERIFY(!form.busy());
        QCOMPARE(ReadFile(file), "secret");
    }

    void shredThroughTheWindow() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secret.txt"));
        // 3 MB owned read-only: the job must clear that right itself before it can overwrite.
        QVERIFY(WriteFile(file, QByteArray(3 * 1048576, 's')));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));  // read-only
        MessageRecorder recorder;
        recorder.answers = {true};
        TFileClrForm form;
        form.setFileName(file);
        form.btnStart->click();
        // Right after the click the job is still running, so Start and the panel are disabled
        // until it ends.
        QVERIFY(!form.btnStart->isEnabled());
        QVERIFY(!form.Panel1->isEnabled());
        // Waits up to 30 s while processing events, so the job's completion can reach the form.
        QTRY_VERIFY_WITH_TIMEOUT(!form.busy(), 30000);
        QCOMPARE(form.SB->currentMessage(), QStringLiteral("文件彻底删除完毕！"));
        QCOMPARE(recorder.texts(), QStringList{Confirm(file)});
        QVERIFY(form.PB->isHidden());
        QVERIFY(form.btnStart->isEnabled() && form.Panel1->isEnabled());
        // Nothing is left in the folder: neither the file nor a renamed copy of it.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void failureIsReported() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secret.txt"));
        QVERIFY(WriteFile(file, "secret"));
        MessageRecorder recorder;
        recorder.answers = {true};
        TFileClrForm form;
        form.setFileName(file);
        FaultyFileWriter faults;
        faults.syncError = EIO;
        // The faulty writer serves every file write until this override goes out of scope; only
        // the sync fails, with EIO.
        const Service<FileWriter>::Override use(faults);
        form.btnStart->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form.busy(), 30000);
        QCOMPARE(form.SB->currentMessage(), QStringLiteral("文件彻底删除失败！"));
        // The confirmation first, then the error at index 1.
        QCOMPARE(recorder.entries.size(), 2);
        QCOMPARE(recorder.entries[1].kind, MessageSink::Kind::Error);
        QCOMPARE(recorder.entries[1].text,
                 QStringLiteral("无法把文件 %1 的数据写入磁盘，文件没有删除：Input/output error")
                     .arg(file));
        QVERIFY(QFileInfo::exists(file));
    }

    void commandLine() {
        QTemporaryDir dir;
        MessageRecorder recorder;
        // A missing file is refused with a message before any window opens.
        QVERIFY(!ShowFileShredder(nullptr, true, dir.filePath(QStringLiteral("missing"))));
        QCOMPARE(recorder.texts(), QStringList{"文件不存在！"});

        const QString file = dir.filePath(QStringLiteral("secret.txt"));
        QVERIFY(WriteFile(file, "secret"));
        QString shown;
        // Fires inside the modal window's event loop, reads the name it shows, and closes it
        // without starting a job.
        QTimer::singleShot(50, [&] {
            if (auto* form = qobject_cast<TFileClrForm*>(QApplication::activeModalWidget())) {
                shown = form->edtFileName->text();
                form->close();
            }
        });
        // Returns false also when the window was shown and closed without a job; the file stays.
        QVERIFY(!ShowFileShredder(nullptr, true, file));
        QCOMPARE(shown, file);
        QVERIFY(QFileInfo::exists(file));
    }

    // Closing the window during a job lets the job finish the file.
    void closingFinishesTheJob() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secret.txt"));
        QVERIFY(WriteFile(file, QByteArray(8 * 1048576, 's')));
        MessageRecorder recorder;
        recorder.answers = {true};
        // Created on the heap without a parent, because close() frees it while the job goes on.
        auto* form = new TFileClrForm;
        form->setFileName(file);
        form->show();
        form->btnStart->click();
        form->close();  // frees the window
        // Blocks until the detached job has finished with the file.
        WaitForDetachedJobs();
        QVERIFY(QDir(dir.path()).isEmpty());
        QCOMPARE(recorder.texts(), QStringList{Confirm(file)});
    }

    // In every skin the file's edit and both texts have the height they need.
    void rowsFit_data() { AddSkinRows(); }
    void rowsFit() {
        QFETCH(QString, styleSheet);
        AppliedSkin skin(styleSheet);
        TFileClrForm form;
        // A long name with wide characters and letters that reach below the line, to test the
        // height the rows need.
        form.setFileName(QStringLiteral("/home/用户/下载/旅行录像 gjpqy.avi"));
        form.show();
        QVERIFY(form.edtFileName->height() >= form.edtFileName->minimumSizeHint().height());
        for (const QLabel* label : {form.Label1, form.Label2})
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(label->objectName()));
    }

    void registration() {
        FeatureRegistry registry;
        RegisterFileShred(registry);
        QVERIFY(registry.hasCommand(Commands::FileShred));
        QVERIFY(registry.tool(QStringLiteral("/FILECLR")));
    }
};

// Unlike the other tests, this one shows widgets, so it needs a full application.
QTEST_MAIN(TestFileClrForm)
#include "tst_fileclrform.moc"
