// pxa-cli's lunar commands as a script sees them: exit status, standard output, standard error.
#include <QProcess>
#include <QTest>

class TestLunarCli : public QObject {
    Q_OBJECT

private slots:
    void run_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::newRow("one day") << QStringList{"lunar", "2006-02-04"} << 0
                                 << "农历贰零零陆年(丙戌狗年)正月初七立春\n";
        QTest::newRow("leap month")
            << QStringList{"lunar", "2023-03-22"} << 0 << "农历贰零贰叁年(癸卯兔年)闰二月初一\n";
        // One CSV header, then a row per day with both ends included: date, lunar year, month,
        // day, leap as 0 or 1, and the term name or nothing.
        QTest::newRow("range") << QStringList{"lunar-range", "2023-03-20", "2023-03-22"} << 0
                               << "date,lyear,lmonth,lday,leap,term\n"
                                  "2023-03-20,2023,2,29,0,\n"
                                  "2023-03-21,2023,2,30,0,春分\n"
                                  "2023-03-22,2023,2,1,1,\n";
        QTest::newRow("range of one day")
            << QStringList{"lunar-range", "2050-12-31", "2050-12-31"} << 0
            << "date,lyear,lmonth,lday,leap,term\n"
               "2050-12-31,2050,11,18,0,\n";
        // Status 2 when the number of dates is wrong; nothing goes to standard output, and
        // standard error is not checked.
        QTest::newRow("no date") << QStringList{"lunar"} << 2 << "";
        QTest::newRow("two dates") << QStringList{"lunar", "2006-02-04", "2006-02-05"} << 2 << "";
        QTest::newRow("range without end") << QStringList{"lunar-range", "2006-02-04"} << 2 << "";
        // Status 1 when a date is not zero-padded, does not exist, is not a date, or lies outside
        // 1901 to 2050, or when the range runs backwards. No row is written even when the range's
        // start is valid.
        QTest::newRow("unpadded") << QStringList{"lunar", "2006-2-4"} << 1 << "";
        QTest::newRow("impossible") << QStringList{"lunar", "2006-02-30"} << 1 << "";
        QTest::newRow("not a date") << QStringList{"lunar", "today"} << 1 << "";
        QTest::newRow("before 1901") << QStringList{"lunar", "1900-12-31"} << 1 << "";
        QTest::newRow("range past 2050")
            << QStringList{"lunar-range", "2050-12-31", "2051-01-01"} << 1 << "";
        QTest::newRow("range backwards")
            << QStringList{"lunar-range", "2023-03-22", "2023-03-20"} << 1 << "";
    }
    void run() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QProcess cli;
        // PXA_CLI must expand to a string literal, as QStringLiteral requires.
        cli.start(QStringLiteral(PXA_CLI), args);
        // waitForFinished without an argument waits up to 30 seconds.
        QVERIFY(cli.waitForFinished());
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), status);
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()), out);
        const QByteArray err = cli.readAllStandardError();
        if (status == 1) {  // one line that names the offending text
            QCOMPARE(err.count('\n'), 1);
            QVERIFY(err.endsWith('\n'));
            // In every status-1 row the last argument is the text at fault, so the message must
            // quote it.
            QVERIFY2(err.contains(args.last().toUtf8()), err.constData());
        }
        if (status == 0) QVERIFY(err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLunarCli)
#include "tst_lunarcli.moc"
