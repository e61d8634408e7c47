// Reading files the program does not control: only regular files, never past the limit, and
// never waiting on a FIFO or reading a device without end. Each case runs in a child process
// with a deadline, so a reader that blocks or keeps reading fails here instead of hanging.

#include "platform/RegularFile.h"
#include "support/Deadline.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(FileContents::Error)

class TestRegularFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath("abc"), "abc"));
        QVERIFY(WriteFile(dir.filePath("empty"), ""));
        QVERIFY(QFile::link(dir.filePath("abc"), dir.filePath("link-to-abc")));
        QVERIFY(QFile::link("/dev/zero", dir.filePath("link-to-zero")));
        QVERIFY(QFile::link(dir.filePath("missing"), dir.filePath("dangling")));
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QVERIFY(MakeFifo(dir.filePath("fifo")));
    }

    void read_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<FileContents::Error>("error");
        QTest::addColumn<QByteArray>("data");  // "*": anything not empty

        using E = FileContents::Error;
        QTest::newRow("regular file") << "abc" << qint64(3) << E::None << QByteArray("abc");
        QTest::newRow("empty file") << "empty" << qint64(0) << E::None << QByteArray();
        QTest::newRow("one byte over the limit")
            << "abc" << qint64(2) << E::TooLarge << QByteArray();
        QTest::newRow("link to a regular file")
            << "link-to-abc" << qint64(10) << E::None << QByteArray("abc");
        // The kernel's files report a size of 0: the size is no promise of what is there.
        QTest::newRow("size 0 that is not")
            << "/proc/self/status" << qint64(1 << 20) << E::None << QByteArray("*");
        QTest::newRow("size 0, too large")
            << "/proc/self/status" << qint64(16) << E::TooLarge << QByteArray();
        QTest::newRow("folder") << "folder" << qint64(1 << 20) << E::NotRegular << QByteArray();
        QTest::newRow("FIFO without a writer")
            << "fifo" << qint64(1 << 20) << E::NotRegular << QByteArray();
        QTest::newRow("device") << "/dev/zero" << qint64(1 << 20) << E::NotRegular << QByteArray();
        QTest::newRow("link to a device")
            << "link-to-zero" << qint64(1 << 20) << E::NotRegular << QByteArray();
        QTest::newRow("missing") << "missing" << qint64(10) << E::Missing << QByteArray();
        QTest::newRow("link to nothing") << "dangling" << qint64(10) << E::Missing << QByteArray();
    }

    void read() {
        QFETCH(QString, path);
        QFETCH(qint64, limit);
        QFETCH(FileContents::Error, error);
        QFETCH(QByteArray, data);
        if (!path.startsWith(u'/')) path = dir.filePath(path);

        const auto answer = RunWithDeadline([&] {
            const FileContents file = readRegularFile(path, limit);
            return QString::number(int(file.error)) + u'\n' + file.message + u'\n' +
                   QString::fromLatin1(file.data.toBase64());
        });
        QVERIFY2(answer, "the reader blocked, kept reading or crashed");
        const QStringList parts = answer->split(u'\n');
        QCOMPARE(parts.size(), 3);
        QCOMPARE(FileContents::Error(parts[0].toInt()), error);
        const QByteArray got = QByteArray::fromBase64(parts[2].toLatin1());
        if (data == "*")
            QVERIFY(!got.isEmpty());
        else
            QCOMPARE(got, data);
        // A refusal says which file and why; success says nothing.
        QCOMPARE(parts[1].contains(path), error != FileContents::Error::None);
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
