// The splitter's work without its window: names and folders, the pieces and both join scripts
// for the usual cases, the scripts joining the pieces back byte for byte, and the failures
// (unreadable source, a piece that cannot be written, a stop request) leaving no half-written
// piece and no script.

#include "filesplit/FileSplit.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Bytes in one mebibyte (1024 × 1024), so 25 * MB is a 25 MB file and 10 * MB a 10 MB piece.
constexpr qint64 MB = 1048576;

// Gives the same content for the same seed on every run, so a failed comparison can be reproduced.
// The result comes back whole from the function.
QByteArray RandomBytes(qint64 size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    // Fills only whole 32-bit words. For size 10 that is 10 / 4 = 2 words, which covers bytes 0 to
    // 7.
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    // Any tail shorter than a word gets its own index as its value. For size 10 that sets bytes 8
    // and 9 to 8 and 9.
    for (qint64 i = size / 4 * 4; i < size; ++i) bytes[i] = char(i);
    return bytes;
}

// Runs the shell script the way a user would, from another folder.
int RunShellScript(const QString& script) {
    // Returns the script's exit code. A timeout after 60 s or a crash both return -1, so neither
    // can pass for a script that ran and returned 0.
    QProcess sh;
    sh.setWorkingDirectory(QDir::tempPath());
    sh.start(QStringLiteral("/bin/sh"), {script});
    if (!sh.waitForFinished(60000)) return -1;
    return sh.exitStatus() == QProcess::NormalExit ? sh.exitCode() : -1;
}

// Fills the job from the same name functions the tests check. It also creates the output folder
// first, so SplitFile here always starts from an existing folder. The result of mkpath is not
// checked.
SplitJob JobFor(const QString& source, qint64 pieceSize) {
    SplitJob job;
    job.source = source;
    job.outputFolder = SplitOutputFolder(source);
    job.baseName = SplitBaseName(source);
    job.pieceSize = pieceSize;
    QDir().mkpath(job.outputFolder);
    return job;
}

}  // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class TestFileSplit : public QObject {
    Q_OBJECT

private slots:
    // From these rows, the folder is the path without its last extension. A name with no
    // extension, or a hidden file, gets "_split" added instead. Piece numbers are padded to three
    // digits, and wider numbers are kept whole: 999 gives .999 and 1000 gives .1000.
    void names_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("piece");
        QTest::newRow("first") << "/x/movie.avi" << 1LL << "/x/movie/"
                               << "movie.001";
        QTest::newRow("three digits") << "/x/movie.avi" << 999LL << "/x/movie/"
                                      << "movie.999";
        QTest::newRow("four digits") << "/x/movie.avi" << 1000LL << "/x/movie/"
                                     << "movie.1000";
        QTest::newRow("last extension only") << "/x/a.tar.gz" << 2LL << "/x/a.tar/"
                                             << "a.tar.002";
        QTest::newRow("no extension") << "/x/README" << 1LL << "/x/README_split/"
                                      << "README.001";
        QTest::newRow("dot in the folder only") << "/x.d/README" << 12LL << "/x.d/README_split/"
                                                << "README.012";
        QTest::newRow("hidden file") << "/x/.bashrc" << 3LL << "/x/.bashrc_split/"
                                     << ".bashrc.003";
        QTest::newRow("Chinese name") << "/x/报告.doc" << 7LL << "/x/报告/"
                                      << "报告.007";
    }
    // The piece name is built from SplitBaseName, so both functions are checked together. With
    // "/x/a.tar.gz" and number 2, only ".gz" is dropped, which gives "a.tar.002".
    void names() {
        QFETCH(QString, source);
        QFETCH(qint64, number);
        QFETCH(QString, folder);
        QFETCH(QString, piece);
        QCOMPARE(SplitOutputFolder(source), folder);
        QCOMPARE(PieceName(SplitBaseName(source), number), piece);
    }

    // The count rounds up. 25 MB in 10 MB pieces is 2 full pieces plus a 5 MB rest, so 3 pieces.
    // The last row, 5 GiB + 1 byte in 1 GiB pieces, gives 6 and needs 64-bit arithmetic
    // throughout.
    void pieceCount_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("pieceSize");
        QTest::addColumn<qint64>("count");
        QTest::newRow("remainder") << 25 * MB << 10 * MB << 3LL;
        QTest::newRow("exact multiple") << 20 * MB << 10 * MB << 2LL;
        QTest::newRow("1024 pieces") << MB << 1024LL << 1024LL;
        QTest::newRow("beyond 32 bits") << (qint64(5) << 30) + 1 << (qint64(1) << 30) << 6LL;
    }
    void pieceCount() {
        QFETCH(qint64, size);
        QFETCH(qint64, pieceSize);
        QFETCH(qint64, count);
        QCOMPARE(PieceCount(size, pieceSize), count);
    }

    // The pieces, their sizes, the exact batch line, and the shell script joining them back.
    void split_data() {
        // "sizes" lists each piece's expected size in order. "batch" is the exact content of the
        // batch script.
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("pieceSize");
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QString>("batch");
        QTest::newRow("25 MB in 10 MB pieces")
            << "name.ext" << 25 * MB << 10 * MB << QList<qint64>{10 * MB, 10 * MB, 5 * MB}
            << R"(copy /b "name.001"+"name.002"+"name.003" "name.ext")";
        QTest::newRow("exact multiple")
            << "name.ext" << 20 * MB << 10 * MB << QList<qint64>{10 * MB, 10 * MB}
            << R"(copy /b "name.001"+"name.002" "name.ext")";
        // 2500 bytes in 1000-byte pieces leaves a 500-byte last piece. Without an extension, the
        // joined file takes the name unchanged.
        QTest::newRow("no extension")
            << "README" << 2500LL << 1000LL << QList<qint64>{1000, 1000, 500}
            << R"(copy /b "README.001"+"README.002"+"README.003" "README")";
        // A % would start a variable of the command interpreter.
        // The first piece has the file's own name: the joined file takes another one, or
        // joining would cut that piece short before reading it.
        QTest::newRow("a piece's own name")
            << "backup.7z.001" << 2500LL << 1000LL << QList<qint64>{1000, 1000, 500}
            << R"(copy /b "backup.7z.001"+"backup.7z.002"+"backup.7z.003" "backup.7z_joined.001")";
        // In the batch line each % is doubled to %%. The single quote and the blanks stay as they
        // are inside the double quotes. The shell script run later in split must also cope with
        // that quote.
        QTest::newRow("quote, blanks and per cent")
            << "it's 50% done.txt" << 10LL << 4LL << QList<qint64>{4, 4, 2}
            << R"(copy /b "it's 50%% done.001"+"it's 50%% done.002"+"it's 50%% done.003" "it's 50%% done.txt")";
    }
    // Checks in one pass the progress reports, the piece count and sizes, the exact folder
    // listing, the batch line, and a byte-for-byte rebuild through the shell script.
    void split() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(qint64, pieceSize);
        QFETCH(QList<qint64>, sizes);
        QFETCH(QString, batch);
        QTemporaryDir dir;
        const QString source = dir.filePath(name);
        const QByteArray content = RandomBytes(size, 7);
        QVERIFY(WriteFile(source, content));

        const SplitJob job = JobFor(source, pieceSize);
        qint64 lastDone = -1;
        // Every progress report must cover more bytes than the one before, and it must name the
        // file's size as the total.
        const SplitOutcome outcome = SplitFile(job, nullptr, [&](qint64 done, qint64 total) {
            QVERIFY(done > lastDone && total == size);
            lastDone = done;
        });
        QVERIFY2(outcome.status.ok(), qPrintable(outcome.status.message()));
        // The last report must cover the whole file.
        QCOMPARE(lastDone, size);
        QCOMPARE(outcome.piecesWritten, qint64(sizes.size()));

        QStringList expected;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const QString piece = PieceName(job.baseName, i + 1);
            expected << piece;
            QCOMPARE(QFileInfo(job.outputFolder + piece).size(), sizes[i]);
        }
        // Sorting matches the QDir::Name order of the listing below. An exact match means no stray
        // or temporary file is left beside the pieces and the two scripts.
        expected << BatchScriptName(job.baseName) << ShellScriptName(job.baseName);
        expected.sort();
        QCOMPARE(QDir(job.outputFolder).entryList(QDir::Files, QDir::Name), expected);
        // One line, no line end.
        QCOMPARE(ReadFile(job.outputFolder + BatchScriptName(job.baseName)), batch.toLatin1());

        // The source is removed first, so the rebuilt file can only come from the pieces. The
        // target is read from outcome.joinTarget because it can differ from the source's name, as
        // in "backup.7z_joined.001".
        QVERIFY(QFile::remove(source));
        QCOMPARE(RunShellScript(job.outputFolder + ShellScriptName(job.baseName)), 0);
        QVERIFY(ReadFile(job.outputFolder + outcome.joinTarget) == content);
        // Joining must leave every piece at its own size. For the "a piece's own name" row, this
        // shows the joined file did not overwrite backup.7z.001.
        for (qsizetype i = 0; i < sizes.size(); ++i)
            QCOMPARE(QFileInfo(job.outputFolder + PieceName(job.baseName, i + 1)).size(), sizes[i]);
    }

    // The joined file never has the name of a piece or a script, also as Windows compares
    // names (case, trailing dots and blanks); nor does a script have a piece's name.
    void joinTarget_data() {
        // "_joined" goes in before the last extension only when the name would match one of pieces
        // 1 to N. With 3 pieces, "backup.7z.004" stays as it is. "a.1000" changes with 1000 pieces
        // but not with 999. "photo.0001" is never a piece name, since pieces do not pad to four
        // digits. "x.001 " matches x.001 once the blank is ignored, as Windows does.
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<qint64>("pieces");
        QTest::addColumn<QString>("target");
        QTest::newRow("usual") << "movie.avi" << 3LL << "movie.avi";
        QTest::newRow("no extension") << "README" << 3LL << "README";
        QTest::newRow("first piece") << "backup.7z.001" << 3LL << "backup.7z_joined.001";
        QTest::newRow("last piece") << "backup.7z.003" << 3LL << "backup.7z_joined.003";
        QTest::newRow("beyond the last piece") << "backup.7z.004" << 3LL << "backup.7z.004";
        QTest::newRow("four digits") << "a.1000" << 1000LL << "a_joined.1000";
        QTest::newRow("four digits, fewer pieces") << "a.1000" << 999LL << "a.1000";
        QTest::newRow("not as pieces are numbered") << "photo.0001" << 3LL << "photo.0001";
        QTest::newRow("trailing blank") << "x.001 " << 3LL << "x_joined.001 ";
        QTest::newRow("script-like") << "x.bat" << 3LL << "x.bat";
        QTest::newRow("hidden") << ".001" << 3LL << ".001";
    }
    // SameFileName decides each clash, so the checks cover every piece and both scripts, not just
    // the expected name.
    void joinTarget() {
        QFETCH(QString, baseName);
        QFETCH(qint64, pieces);
        QFETCH(QString, target);
        QCOMPARE(JoinTargetName(baseName, pieces), target);
        const QStringList scripts{BatchScriptName(baseName), ShellScriptName(baseName)};
        for (const QString& script : scripts) QVERIFY(!SameFileName(target, script));
        for (qint64 i = 1; i <= pieces; ++i) {
            const QString piece = PieceName(baseName, i);
            QVERIFY2(!SameFileName(target, piece), qPrintable(piece));
            for (const QString& script : scripts) QVERIFY(!SameFileName(script, piece));
        }
        // The shell script writes the joined output in one redirection of a brace group into the
        // single-quoted target, as the last line of the script.
        QVERIFY(ShellJoinScript(baseName, pieces).endsWith("} > '" + target.toUtf8() + "'\n"));
    }

    // What a user does: pxa-cli split, then the shell script, on a file that is itself the
    // first piece of another split.
    void cliSplitsAPieceNamedFile() {
        // PXA_CLI holds the path of the command-line tool. "1K" asks for 1024-byte pieces, so 2500
        // bytes become 3 pieces.
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("backup.7z.001"));
        const QByteArray content = RandomBytes(2500, 11);
        QVERIFY(WriteFile(source, content));
        QProcess cli;
        cli.start(QStringLiteral(PXA_CLI), {QStringLiteral("split"), source, QStringLiteral("1K")});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        // The tool must tell the user the changed name of the joined file.
        QVERIFY(cli.readAllStandardOutput().contains("backup.7z_joined.001"));
        const QString folder = dir.filePath(QStringLiteral("backup.7z/"));
        QCOMPARE(RunShellScript(folder + QStringLiteral("backup.7z.001.sh")), 0);
        QVERIFY(ReadFile(folder + QStringLiteral("backup.7z_joined.001")) == content);
        // The first piece has the source's name but sits in the "backup.7z/" folder. It must hold
        // only the first 1024 bytes, while the source beside the folder keeps all its content.
        QVERIFY(ReadFile(folder + QStringLiteral("backup.7z.001")) == content.left(1024));
        QVERIFY(ReadFile(source) == content);
    }

    // 1 MB in 1024-byte pieces gives exactly 1024 pieces. That crosses the step from three-digit
    // to four-digit numbers.
    void thousandAndMorePieces() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("data.bin"));
        const QByteArray content = RandomBytes(MB, 3);
        QVERIFY(WriteFile(source, content));
        const SplitJob job = JobFor(source, 1024);
        const SplitOutcome outcome = SplitFile(job);
        QVERIFY(outcome.status.ok());
        QCOMPARE(outcome.piecesWritten, 1024);
        QVERIFY(QFileInfo::exists(job.outputFolder + QStringLiteral("data.001")));
        QVERIFY(QFileInfo::exists(job.outputFolder + QStringLiteral("data.1024")));
        QVERIFY(!QFileInfo::exists(job.outputFolder + QStringLiteral("data.1025")));
        // The batch script is named after the source's full name plus ".bat".
        const QByteArray batch = ReadFile(job.outputFolder + QStringLiteral("data.bin.bat"));
        QVERIFY(batch.startsWith(R"(copy /b "data.001"+"data.002"+)"));
        // The tail shows that the join order runs on through the width change, from data.999 to
        // data.1000 and on to data.1024, and ends with the target.
        QVERIFY(batch.endsWith(R"("data.999"+"data.1000"+"data.1001"+"data.1002"+"data.1003"+)"
                               R"("data.1004"+"data.1005"+"data.1006"+"data.1007"+"data.1008"+)"
                               R"("data.1009"+"data.1010"+"data.1011"+"data.1012"+"data.1013"+)"
                               R"("data.1014"+"data.1015"+"data.1016"+"data.1017"+"data.1018"+)"
                               R"("data.1019"+"data.1020"+"data.1021"+"data.1022"+"data.1023"+)"
                               R"("data.1024" "data.bin")"));
        QVERIFY(QFile::remove(source));
        QCOMPARE(RunShellScript(job.outputFolder + QStringLiteral("data.bin.sh")), 0);
        QVERIFY(ReadFile(job.outputFolder + QStringLiteral("data.bin")) == content);
    }

    // The batch file is what a Chinese Windows reads: GBK. A name GBK cannot hold fails
    // clearly, after the pieces and the shell script are written.
    void batchEncoding() {
        // The batch bytes must not contain the UTF-8 form of the Chinese name. Decoding them as
        // GBK must give the exact join line.
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("报告.txt"));
        QVERIFY(WriteFile(source, RandomBytes(10, 1)));
        SplitJob job = JobFor(source, 4);
        QVERIFY(SplitFile(job).status.ok());
        const QByteArray bytes = ReadFile(job.outputFolder + QStringLiteral("报告.txt.bat"));
        QVERIFY(!bytes.contains(QStringLiteral("报告").toUtf8()));
        QStringDecoder gbk("GBK");
        QCOMPARE(QString(gbk.decode(bytes)),
                 QStringLiteral(R"(copy /b "报告.001"+"报告.002"+"报告.003" "报告.txt")"));

        // A name Windows cannot hold: no batch line that a quote in it could break.
        const QString quoted = dir.filePath(QStringLiteral("a\"&del *&\".txt"));
        QVERIFY(WriteFile(quoted, RandomBytes(10, 2)));
        job = JobFor(quoted, 4);
        QVERIFY(SplitFile(job).status.message().contains(QStringLiteral("Windows")));
        QVERIFY(QDir(job.outputFolder).entryList({"*.bat"}, QDir::Files).isEmpty());
        QVERIFY(QFile::remove(quoted));
        QCOMPARE(RunShellScript(job.outputFolder + ShellScriptName(job.baseName)), 0);
        QCOMPARE(QFileInfo(job.outputFolder + job.baseName).size(), 10);

        // The emoji has no GBK form. The status fails and names the shell script, which was
        // already written, along with all 3 pieces of 4, 4 and 2 bytes. Only the .bat is missing.
        const QString emoji = dir.filePath(QStringLiteral("photo😀.png"));
        QVERIFY(WriteFile(emoji, RandomBytes(10, 2)));
        job = JobFor(emoji, 4);
        const SplitOutcome outcome = SplitFile(job);
        QVERIFY(!outcome.status.ok());
        QVERIFY(outcome.status.message().contains(QStringLiteral("GBK")));
        QVERIFY(outcome.status.message().contains(QStringLiteral("photo😀.png.sh")));
        QCOMPARE(outcome.piecesWritten, 3);
        QVERIFY(!QFileInfo::exists(job.outputFolder + QStringLiteral("photo😀.png.bat")));
        QVERIFY(QFile::remove(emoji));
        QCOMPARE(RunShellScript(job.outputFolder + QStringLiteral("photo😀.png.sh")), 0);
        QCOMPARE(QFileInfo(job.outputFolder + QStringLiteral("photo😀.png")).size(), 10);
    }

    // A disk that fills up in the second piece: the first stays whole, the broken one goes,
    // and no script claims the split is complete.
    void writeFailure() {
        // With the FullDisk limit at 15 × 1024 bytes, the first 10 KB piece fits. The second runs
        // out 5 KB in and must be removed, which leaves a single file.
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("name.ext"));
        QVERIFY(WriteFile(source, RandomBytes(25 * 1024, 5)));
        const SplitJob job = JobFor(source, 10 * 1024);
        const FullDisk full(15 * 1024);
        const SplitOutcome outcome = SplitFile(job);
        QVERIFY(!outcome.status.ok());
        const QString second = job.outputFolder + QStringLiteral("name.002");
        QCOMPARE(outcome.status.message(),
                 QStringLiteral("写入分割文件 %1 失败：No space left on device").arg(second));
        QCOMPARE(outcome.piecesWritten, 1);
        QCOMPARE(QDir(job.outputFolder).entryList(QDir::Files), QStringList{"name.001"});
        QCOMPARE(QFileInfo(job.outputFolder + QStringLiteral("name.001")).size(), 10 * 1024);
    }

    // The source was never created. The message names its path and the system error, and the
    // folder made by JobFor stays empty.
    void unreadableSource() {
        QTemporaryDir dir;
        const SplitJob job = JobFor(dir.filePath(QStringLiteral("gone.bin")), 10);
        const SplitOutcome outcome = SplitFile(job);
        QCOMPARE(
            outcome.status.message(),
            QStringLiteral("无法打开要分割的文件 %1：No such file or directory").arg(job.source));
        QVERIFY(QDir(job.outputFolder).isEmpty());
    }

    // A script that cannot be saved is a failure too, and leaves no partial script.
    void scriptFailure() {
        // 100 bytes in 40-byte pieces gives 40, 40 and 20 bytes. The pieces fill 100 of the 110
        // allowed bytes. The message shows the shell script is the one attempted first.
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("name.ext"));
        QVERIFY(WriteFile(source, RandomBytes(100, 5)));
        const SplitJob job = JobFor(source, 40);
        const FullDisk full(100 + 10);  // the pieces, then 10 bytes of the first script
        const SplitOutcome outcome = SplitFile(job);
        QVERIFY(!outcome.status.ok());
        QCOMPARE(outcome.status.message(),
                 QStringLiteral("无法保存文件 %1：No space left on device")
                     .arg(job.outputFolder + QStringLiteral("name.ext.sh")));
        // Listing hidden files too shows that no partial or temporary script remains.
        QCOMPARE(QDir(job.outputFolder).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"name.001", "name.002", "name.003"}));
    }

    // A stop request ends the work after the piece being written; no script is written.
    void stop() {
        // The callback raises the stop once 15 bytes are reported, which falls within the second
        // 10-byte piece. That piece is finished, and nothing after it is written.
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("name.ext"));
        QVERIFY(WriteFile(source, RandomBytes(100, 5)));
        const SplitJob job = JobFor(source, 10);
        std::atomic_bool stop{false};
        const SplitOutcome outcome = SplitFile(job, &stop, [&](qint64 done, qint64) {
            if (done >= 15) stop = true;
        });
        // A stop is not a failure: the status stays ok and the stopped flag reports it.
        QVERIFY(outcome.status.ok());
        QVERIFY(outcome.stopped);
        QCOMPARE(outcome.piecesWritten, 2);
        QCOMPARE(QDir(job.outputFolder).entryList(QDir::Files),
                 (QStringList{"name.001", "name.002"}));
    }

    // Two files that differ only in their extension share the folder and the piece names;
    // each has its own scripts.
    void sameStemSharesFolder() {
        // The avi, at 30 bytes, writes movie.001 to movie.003. The mkv, at 20 bytes, then rewrites
        // only movie.001 and movie.002, so movie.003 is still the avi's. The mkv's batch script
        // joins just its own two pieces.
        QTemporaryDir dir;
        const QString avi = dir.filePath(QStringLiteral("movie.avi"));
        const QString mkv = dir.filePath(QStringLiteral("movie.mkv"));
        QVERIFY(WriteFile(avi, RandomBytes(30, 1)));
        QVERIFY(WriteFile(mkv, RandomBytes(20, 2)));
        QCOMPARE(SplitOutputFolder(avi), SplitOutputFolder(mkv));
        QVERIFY(SplitFile(JobFor(avi, 10)).status.ok());
        QVERIFY(SplitFile(JobFor(mkv, 10)).status.ok());
        const QString folder = SplitOutputFolder(avi);
        QCOMPARE(QFileInfo(folder + QStringLiteral("movie.003")).size(), 10);  // the avi's
        QCOMPARE(ReadFile(folder + QStringLiteral("movie.mkv.bat")),
                 QByteArray(R"(copy /b "movie.001"+"movie.002" "movie.mkv")"));
    }

    // A piece that is the source itself (reached through a linked folder) is never truncated.
    void pieceIsTheSource() {
        // The link makes the "movie" folder point back at the source's own folder. movie/movie.001
        // is then the source itself, so the split must fail and leave its 30 bytes as they were.
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("movie.001"));
        const QByteArray content = RandomBytes(30, 9);
        QVERIFY(WriteFile(source, content));
        QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("movie"))));
        SplitJob job = JobFor(source, 10);
        QCOMPARE(job.outputFolder, dir.filePath(QStringLiteral("movie/")));
        const SplitOutcome outcome = SplitFile(job);
        QVERIFY(!outcome.status.ok());
        QVERIFY(ReadFile(source) == content);
    }
};

// The splitter's work is run without a window, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestFileSplit)
#include "tst_filesplit.moc"
