// The splitter's window: the checks before a split with their messages, the size edit taking
// digits only, a split through the window ending in "文件分割完毕！", a failing one ending in its
// error and never in that text, closing the window stopping a split, the command-line opening,
// and the registration.

#include "core/DetachableJob.h"
#include "filesplit/FileSpFrm.h"
#include "filesplit/FileSplit.h"
#include "gui/FeatureRegistry.h"
#include "gui/FileDialogs.h"
#include "platform/dummy/FaultyFileWriter.h"
#include "support/FullDisk.h"
#include "support/Skins.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <atomic>

void RegisterFileSplit(FeatureRegistry& registry);

class TestFileSpForm : public QObject {
    Q_OBJECT

    QString source(const QTemporaryDir& dir, qint64 size) {
        const QString file = dir.filePath(QStringLiteral("name.ext"));
        WriteFile(file, QByteArray(size, 'a'));
        return file;
    }

private slots:
    void cleanup() { SetOpenFileChooserForTests({}); }

    void typingLettersChangesNothing() {
        TFileSpForm form;
        form.show();
        form.edtNewSize->setFocus();
        QTest::keyClicks(form.edtNewSize, QStringLiteral("1a0-b.2"));
        QCOMPARE(form.edtNewSize->text(), QStringLiteral("102"));
        form.edtNewSize->clear();
        form.edtNewSize->insert(QStringLiteral("x5"));  // as a paste would
        QCOMPARE(form.edtNewSize->text(), QString());
    }

    void choosingAFile() {
        QTemporaryDir dir;
        const QString file = source(dir, 1536);
        SetOpenFileChooserForTests([&](const OpenFileRequest&) { return file; });
        TFileSpForm form;
        form.btnOpenFile->click();
        QCOMPARE(form.edtFileName->text(), file);
        QCOMPARE(form.edtOriSize->text(), QStringLiteral("1.5 KB"));
        QCOMPARE(form.lblPath->text(), dir.filePath(QStringLiteral("name/")));
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("MB"));
        form.edtFileName->setText(QStringLiteral("  "));
        QCOMPARE(form.fileSize(), 0);
        QVERIFY(form.edtOriSize->text().isEmpty());
    }

    // Every refusal before the worker starts, and the folder left as it was.
    void refusals_data() {
        QTest::addColumn<qint64>("fileSize");  // -1: no file chosen
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("unit");  // 0 KB, 1 MB
        QTest::addColumn<bool>("blockFolder");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no file") << -1LL << "1" << 0 << false
                                 << QStringList{"请先选择要分割的文件！"};
        QTest::newRow("no size") << 4096LL << "" << 0 << false
                                 << QStringList{"请指定分割后的文件大小！"};
        QTest::newRow("zero") << 4096LL << "0" << 0 << false
                              << QStringList{"请指定分割后的文件大小！"};
        QTest::newRow("piece as large as the file")
            << 4096LL << "4" << 0 << false
            << QStringList{"按照您选择的文件和您指定的文件大小，此文件不需要分割！"};
        QTest::newRow("far beyond any file")
            << 4096LL << "99999999999999999" << 1 << false
            << QStringList{"按照您选择的文件和您指定的文件大小，此文件不需要分割！"};
        QTest::newRow("1000 pieces declined")
            << 1024LL * 1024 << "1" << 0 << false
            << QStringList{
                   "按照文件大小和您指定的分割大小，文件将被\r\n分割成超过1000个，是否继续？"};
        QTest::newRow("folder cannot be made")
            << 4096LL << "1" << 0 << true
            << QStringList{"创建文件保存路径失败！\r\n无法创建文件夹 %DIR/name：已有同名的文件"};
    }
    void refusals() {
        QFETCH(qint64, fileSize);
        QFETCH(QString, size);
        QFETCH(int, unit);
        QFETCH(bool, blockFolder);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        MessageRecorder recorder;
        TFileSpForm form;
        if (fileSize >= 0) form.setFileName(source(dir, fileSize));
        // A file where the output folder would go.
        if (blockFolder) QVERIFY(WriteFile(dir.filePath(QStringLiteral("name")), "x"));
        form.edtNewSize->setText(size);
        form.ComboBox1->setCurrentIndex(unit);
        form.btnStart->click();
        for (QString& m : messages) m.replace(QStringLiteral("%DIR"), dir.path());
        QCOMPARE(recorder.texts(), messages);
        QVERIFY(!form.busy());
        QVERIFY(form.btnStart->isEnabled());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("name/name.001"))));
    }

    void splitThroughTheWindow() {
        QTemporaryDir dir;
        MessageRecorder recorder;
        recorder.answers = {true};  // 1024 pieces: go on
        TFileSpForm form;
        form.setFileName(source(dir, 1024 * 1024));
        form.edtNewSize->setText(QStringLiteral("1"));
        form.ComboBox1->setCurrentIndex(0);
        form.btnStart->click();
        QVERIFY(form.busy());
        QVERIFY(!form.btnStart->isEnabled());
        QVERIFY(!form.Panel1->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!form.busy(), 30000);
        QCOMPARE(form.SB->currentMessage(), QStringLiteral("文件分割完毕！"));
        QCOMPARE(recorder.texts().size(), 1);  // the question only
        QVERIFY(form.btnStart->isEnabled() && form.Panel1->isEnabled());
        QVERIFY(form.PB->isHidden());
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("name/name.1024"))));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("name/name.ext.sh"))));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("name/name.ext.bat"))));
    }

    // The joined file cannot take the name of the first piece: the window says which it takes.
    void pieceNamedFileThroughTheWindow() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("backup.7z.001"));
        QVERIFY(WriteFile(file, QByteArray(2500, 'a')));
        MessageRecorder recorder;
        TFileSpForm form;
        form.setFileName(file);
        form.edtNewSize->setText(QStringLiteral("1"));
        form.ComboBox1->setCurrentIndex(0);
        form.btnStart->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form.busy(), 30000);
        QCOMPARE(form.SB->currentMessage(), QStringLiteral("文件分割完毕！"));
        QCOMPARE(recorder.texts(),
                 QStringList{
                     "第一个分割文件与原文件同名，连接后的文件将命名为“backup.7z_joined.001”。"});
    }

    void failureIsReported() {
        QTemporaryDir dir;
        MessageRecorder recorder;
        TFileSpForm form;
        form.setFileName(source(dir, 10 * 1024));
        form.edtNewSize->setText(QStringLiteral("4"));
        form.ComboBox1->setCurrentIndex(0);
        const FullDisk full(5000);
        form.btnStart->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form.busy(), 30000);
        QCOMPARE(form.SB->currentMessage(), QStringLiteral("文件分割失败！"));
        QCOMPARE(recorder.entries.size(), 1);
        QCOMPARE(recorder.entries[0].kind, MessageSink::Kind::Error);
        QCOMPARE(recorder.entries[0].text,
                 QStringLiteral("写入分割文件 %1 失败：No space left on device")
                     .arg(dir.filePath(QStringLiteral("name/name.002"))));
    }

    // Closing the window during a split stops it after the piece being written: that piece
    // stays whole, no other is begun, and no script claims the split is complete.
    void closingStopsTheSplit() {
        QTemporaryDir dir;
        MessageRecorder recorder;
        FaultyFileWriter writer;
        QSemaphore writing, goOn;
        std::atomic_bool first{true};
        writer.onWrite = [&] {
            if (!first.exchange(false)) return;
            writing.release();
            goOn.acquire();
        };
        const Service<FileWriter>::Override use(writer);
        auto* form = new TFileSpForm;
        form->setFileName(source(dir, 10 * 1024));
        form->edtNewSize->setText(QStringLiteral("4"));
        form->ComboBox1->setCurrentIndex(0);
        form->show();
        form->btnStart->click();
        writing.acquire();
        form->close();  // frees the window
        goOn.release();
        WaitForDetachedJobs();
        QCOMPARE(QDir(dir.filePath(QStringLiteral("name"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"name.001"});
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("name/name.001"))).size(), 4096);
        QVERIFY(recorder.entries.isEmpty());
    }

    void commandLine() {
        QTemporaryDir dir;
        MessageRecorder recorder;
        QVERIFY(!ShowFileSplitter(nullptr, true, dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!ShowFileSplitter(nullptr, true, dir.path()));
        QCOMPARE(recorder.texts(), (QStringList{"文件不存在！", "文件不存在！"}));

        const QString file = source(dir, 3000);
        QString shown;
        QTimer::singleShot(50, [&] {
            if (auto* form = qobject_cast<TFileSpForm*>(QApplication::activeModalWidget())) {
                shown = form->edtFileName->text() + u'|' + form->lblPath->text();
                form->close();
            }
        });
        QVERIFY(!ShowFileSplitter(nullptr, true, file));
        QCOMPARE(shown, file + u'|' + dir.filePath(QStringLiteral("name/")));
    }

    // In every skin the window is as tall as its rows need: no edit is squeezed until it cuts
    // off the descenders and the bottom of Chinese characters, and the output folder has the
    // lines it wraps to. Also with a long folder, and after the skin is taken away while the
    // window is open (the plain style needs the most height).
    void rowsFit_data() { AddSkinRows(); }
    void rowsFit() {
        QFETCH(QString, styleSheet);
        AppliedSkin skin(styleSheet);
        TFileSpForm form;
        form.setFileName(QStringLiteral("/home/用户/下载/旅行录像 gjpqy.avi"));
        form.show();
        const auto fits = [&form] {
            for (const QLineEdit* edit : {form.edtFileName, form.edtOriSize, form.edtNewSize})
                if (edit->height() < edit->minimumSizeHint().height()) return false;
            return form.width() == 335 &&
                   form.lblPath->height() >= form.lblPath->heightForWidth(form.lblPath->width());
        };
        QVERIFY(fits());
        form.setFileName(
            QStringLiteral("/home/用户/下载/2026年 夏天 全家 去 海边 旅行 时 拍 的 录像 "
                           "第一部分 到 第三部分/旅行录像 gjpqy.avi"));
        QTRY_VERIFY(fits());
        qApp->setStyleSheet(QString());
        QTRY_VERIFY(fits());
    }

    void registration() {
        FeatureRegistry registry;
        RegisterFileSplit(registry);
        QVERIFY(registry.hasCommand(Commands::FileSplit));
        QVERIFY(registry.tool(QStringLiteral("/filesp")));
    }
};

QTEST_MAIN(TestFileSpForm)
#include "tst_filespform.moc"
