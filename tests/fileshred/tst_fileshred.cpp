// The shredder's work without its window: the rename targets, the zero pass over the whole
// length (seen through a second hard link to the same data), the deletion, and the failures:
// a write or sync that fails leaves the file, a rename that fails still deletes it, a
// deletion that fails is reported, links and other non-files are refused untouched.

#include "fileshred/FileShred.h"
#include "platform/dummy/FaultyFileWriter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QStringList Taken(int pa, int pTilde) {
    QStringList names;
    for (int i = 0; i < pa; ++i) names << QString::number(i) + QStringLiteral(".~pa");
    for (int i = 0; i < pTilde; ++i) names << QString::number(i) + QStringLiteral(".~p~");
    return names;
}

QByteArray Pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char(0x5a ^ (i * 7));
    return bytes;
}

// A second name for the file's data, outside its folder, to look at the data after the job.
QString Witness(const QTemporaryDir& other, const QString& file) {
    const QString witness = other.filePath(QStringLiteral("witness"));
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(witness).constData()) != 0)
        return {};
    return witness;
}

constexpr qint64 MB = 1048576;

// A file of `size` bytes that holds data (the pattern) only at `stretches` (offset, length).
bool MakeSparse(const QString& path, qint64 size,
                const QList<std::pair<qint64, qint64>>& stretches) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    bool ok = ::ftruncate(fd, size) == 0;
    for (const auto& [offset, length] : stretches) {
        const QByteArray data = Pattern(length);
        ok = ok && ::pwrite(fd, data.constData(), size_t(length), offset) == length;
    }
    return ::close(fd) == 0 && ok;
}

// Allocated 512-byte blocks.
qint64 Blocks(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_blocks) : -1;
}

struct CliRun {
    int exitCode = -1;
    QString errors;
};

CliRun Cli(const QStringList& args) {
    QProcess cli;
    cli.start(QStringLiteral(PXA_CLI), args);
    if (!cli.waitForFinished(120000) || cli.exitStatus() != QProcess::NormalExit) return {};
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardError())};
}

}  // namespace

class TestFileShred : public QObject {
    Q_OBJECT

private slots:
    void renameTarget_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("target");
        QTest::newRow("empty folder") << QStringList() << "0.~pa";
        QTest::newRow("three taken") << Taken(3, 0) << "3.~pa";
        QTest::newRow("a gap") << QStringList{"0.~pa", "2.~pa"} << "1.~pa";
        QTest::newRow("all ten .~pa") << Taken(10, 0) << "0.~p~";
        QTest::newRow("ten and one") << Taken(10, 1) << "1.~p~";
        QTest::newRow("all twenty") << Taken(10, 10) << "";
    }
    void renameTarget() {
        QFETCH(QStringList, present);
        QFETCH(QString, target);
        QTemporaryDir dir;
        for (const QString& name : present) QVERIFY(WriteFile(dir.filePath(name), "x"));
        const QString file = dir.filePath(QStringLiteral("secret.txt"));
        QVERIFY(WriteFile(file, "secret"));
        QCOMPARE(ShredRenameTarget(file), target.isEmpty() ? QString() : dir.filePath(target));
    }

    // A name held by a dangling link or a folder is taken as well: the rename never replaces it.
    void renameTargetSkipsOtherKinds() {
        QTemporaryDir dir;
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")),
                            dir.filePath(QStringLiteral("0.~pa"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("1.~pa")));
        QCOMPARE(ShredRenameTarget(dir.filePath(QStringLiteral("f"))),
                 dir.filePath(QStringLiteral("2.~pa")));
    }

    void shred_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("taken");  // rename targets already present
        QTest::newRow("empty file") << 0LL << 0;
        QTest::newRow("one byte") << 1LL << 0;
        QTest::newRow("one block less a byte") << 4095LL << 0;
        QTest::newRow("one block") << 4096LL << 0;
        QTest::newRow("one block and a byte") << 4097LL << 10;
        QTest::newRow("several calls") << 3LL * 1048576 + 5 << 0;
        QTest::newRow("no rename target") << 5000LL << 20;
    }
    void shred() {
        QFETCH(qint64, size);
        QFETCH(int, taken);
        QTemporaryDir dir;
        QTemporaryDir other;
        const QStringList present = Taken(std::min(taken, 10), std::max(taken - 10, 0));
        for (const QString& name : present) QVERIFY(WriteFile(dir.filePath(name), "keep"));
        const QString file = dir.filePath(QStringLiteral("secret.txt"));
        QVERIFY(WriteFile(file, Pattern(size)));
        const QString witness = Witness(other, file);
        QVERIFY(!witness.isEmpty());

        ShredJob job{file, ShredRenameTarget(file)};
        qint64 lastDone = 0;
        const ShredOutcome outcome = ShredFile(job, [&](qint64 done, qint64 total) {
            QVERIFY(done > lastDone && total == size);
            lastDone = done;
        });
        QVERIFY2(outcome.status.ok(), qPrintable(outcome.status.message()));
        QVERIFY(outcome.deleted);
        QCOMPARE(outcome.renamed, taken < 20);
        QCOMPARE(lastDone, size);
        // Only what was there before is left, untouched.
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
        QStringList expected = present;
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
        for (const QString& name : present) QCOMPARE(ReadFile(dir.filePath(name)), "keep");
        // Every byte of the data became zero, and the length stayed.
        QCOMPARE(ReadFile(witness), QByteArray(size, '\0'));
    }

    // Only the stretches that hold data are overwritten: the holes of a sparse file take no
    // disk space at any time during the job, and every byte of data becomes zero.
    void sparseFile() {
        QTemporaryDir dir;
        QTemporaryDir other;
        const QString file = dir.filePath(QStringLiteral("disk.img"));
        const qint64 size = 64 * MB + 100;
        QVERIFY(MakeSparse(file, size, {{32 * MB, 4096}, {size - 100, 100}}));
        const QString witness = Witness(other, file);
        QVERIFY(!witness.isEmpty());
        const qint64 before = Blocks(witness);
        if (before >= size / 512) QSKIP("this file system keeps no holes");

        qint64 most = before;
        qint64 lastDone = 0;
        const ShredOutcome outcome =
            ShredFile({file, ShredRenameTarget(file)}, [&](qint64 done, qint64) {
                most = std::max(most, Blocks(witness));
                QVERIFY(done > lastDone);
                lastDone = done;
            });
        QVERIFY2(outcome.status.ok(), qPrintable(outcome.status.message()));
        QVERIFY(outcome.deleted);
        QCOMPARE(lastDone, size);
        QCOMPARE(most, before);
        QCOMPARE(Blocks(witness), before);
        QVERIFY(ReadFile(witness) == QByteArray(size, '\0'));
    }

    // Other names of the file keep the zeroed data: the warning says how many there are.
    void linkWarning() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secret.txt"));
        QVERIFY(WriteFile(file, "secret"));
        QCOMPARE(ShredLinkWarning(file), QString());
        for (int names = 2; names <= 3; ++names) {
            const QString other = dir.filePath(QStringLiteral("name%1").arg(names));
            QCOMPARE(
                ::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()),
                0);
            QCOMPARE(
                ShredLinkWarning(file),
                QStringLiteral(
                    "此文件还有 %1 个其他文件名（硬链接），它们的内容也会被清零，但不会被删除。")
                    .arg(names - 1));
        }
        QCOMPARE(ShredLinkWarning(dir.path()), QString());
    }

    // pxa-cli shred on a sparse file with a second name: the warning, the holes left alone,
    // the data zeroed, the file's own name gone.
    void cliShredsSparseFile() {
        QTemporaryDir dir;
        QTemporaryDir other;
        const QString file = dir.filePath(QStringLiteral("disk.img"));
        const qint64 size = 64 * MB;
        QVERIFY(MakeSparse(file, size, {{MB, 4096}}));
        const QString witness = Witness(other, file);
        const qint64 before = Blocks(witness);
        if (before >= size / 512) QSKIP("this file system keeps no holes");
        const CliRun run = Cli({QStringLiteral("shred"), file});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.errors,
                 QStringLiteral("pxa-cli: 警告：%1：此文件还有 1 "
                                "个其他文件名（硬链接），它们的内容也会被清零，但不会被删除。\n")
                     .arg(file));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(QDir(dir.path()).isEmpty());
        QCOMPARE(Blocks(witness), before);
        QVERIFY(ReadFile(witness) == QByteArray(size, '\0'));
    }

    // A sparse file far longer than the free space of its file system (a tmpfs of 8 MB, made
    // where the test runs as root): shredded and deleted, the space free again.
    void cliSparseFileLongerThanTheDisk() {
        if (::geteuid() != 0) QSKIP("mounting a small file system needs root");
        QTemporaryDir mountPoint;
        const QByteArray point = QFile::encodeName(mountPoint.path());
        if (::mount("tmpfs", point.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m") != 0)
            QSKIP("no tmpfs can be mounted here");
        struct Unmount {
            QByteArray point;
            ~Unmount() { ::umount2(point.constData(), MNT_DETACH); }
        } unmount{point};
        const QString file = mountPoint.filePath(QStringLiteral("disk.img"));
        QVERIFY(MakeSparse(file, 100 * MB, {{50 * MB, 4096}}));
        const CliRun run = Cli({QStringLiteral("shred"), file});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY(QDir(mountPoint.path()).isEmpty());
        struct statvfs space {};
        QCOMPARE(::statvfs(point.constData(), &space), 0);
        QCOMPARE(space.f_bfree, space.f_blocks);
    }

    void readOnlyFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ro.txt"));
        QVERIFY(WriteFile(file, "secret"));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
        QVERIFY(ClearReadOnly(file).ok());
        QCOMPARE(QFile::permissions(file) &
                     (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QVERIFY(ShredFile({file, ShredRenameTarget(file)}).deleted);
        QVERIFY(!QFileInfo::exists(file));
    }

    // The chosen name was taken meanwhile: the file is deleted under its own name and the other
    // file keeps its name and content.
    void renameFails() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secret.txt"));
        QVERIFY(WriteFile(file, "secret"));
        const ShredJob job{file, ShredRenameTarget(file)};
        QVERIFY(WriteFile(job.renameTarget, "someone else's"));
        const ShredOutcome outcome = ShredFile(job);
        QVERIFY(outcome.status.ok());
        QVERIFY(outcome.deleted);
        QVERIFY(!outcome.renamed);
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(ReadFile(job.renameTarget), "someone else's");
    }

    // Failures before the deletion leave the file in place under its own name and say so.
    void failures_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fileLeft");
        QTest::addColumn<bool>("targetLeft");
        QTest::newRow("write") << 0 << "写入文件 %1 失败，文件没有删除：Input/output error" << true
                               << false;
        QTest::newRow("sync") << 1
                              << "无法把文件 %1 的数据写入磁盘，文件没有删除：Input/output error"
                              << true << false;
        QTest::newRow("delete") << 2 << "文件已清零并改名为 %2，但无法删除：Permission denied"
                                << false << true;
    }
    void failures() {
        QFETCH(int, fault);
        QFETCH(QString, message);
        QFETCH(bool, fileLeft);
        QFETCH(bool, targetLeft);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secret.txt"));
        QVERIFY(WriteFile(file, Pattern(3 * 1048576)));
        FaultyFileWriter faults;
        faults.writeError = EIO;
        if (fault == 0) faults.writeLimit = 1048576;
        if (fault == 1) faults.syncError = EIO;
        if (fault == 2) faults.removeError = EACCES;
        const Service<FileWriter>::Override use(faults);
        const ShredJob job{file, ShredRenameTarget(file)};
        const ShredOutcome outcome = ShredFile(job);
        QVERIFY(!outcome.status.ok());
        QVERIFY(!outcome.deleted);
        QCOMPARE(outcome.status.message(), message.replace(QStringLiteral("%1"), file)
                                               .replace(QStringLiteral("%2"), job.renameTarget));
        QCOMPARE(QFileInfo::exists(file), fileLeft);
        QCOMPARE(QFileInfo::exists(job.renameTarget), targetLeft);
    }

    void deleteFailsWithoutTarget() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("secret.txt"));
        QVERIFY(WriteFile(file, "secret"));
        FaultyFileWriter faults;
        faults.removeError = EACCES;
        const Service<FileWriter>::Override use(faults);
        const ShredOutcome outcome = ShredFile({file, QString()});
        QCOMPARE(outcome.status.message(),
                 QStringLiteral("文件 %1 已清零，但无法删除：Permission denied").arg(file));
        QCOMPARE(ReadFile(file), QByteArray(6, '\0'));
    }

    // Refused untouched: a link (its target would be zeroed and left behind), a folder, a FIFO.
    void refused() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target.txt"));
        QVERIFY(WriteFile(target, "secret"));
        const QString link = dir.filePath(QStringLiteral("link.txt"));
        QVERIFY(QFile::link(target, link));
        ShredOutcome outcome = ShredFile({link, ShredRenameTarget(link)});
        QCOMPARE(outcome.status.message(),
                 QStringLiteral("%1 是一个符号链接，请选择它指向的文件。").arg(link));
        QCOMPARE(ReadFile(target), "secret");
        QVERIFY(QFileInfo(link).isSymLink());

        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        outcome = ShredFile({fifo, ShredRenameTarget(fifo)});
        QCOMPARE(outcome.status.message(),
                 QStringLiteral("%1 不是一个普通文件，不能彻底删除。").arg(fifo));
        QVERIFY(QFileInfo::exists(fifo));

        outcome = ShredFile({dir.path(), QString()});
        QVERIFY(!outcome.status.ok());
        QVERIFY(QFileInfo(dir.path()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestFileShred)
#include "tst_fileshred.moc"
