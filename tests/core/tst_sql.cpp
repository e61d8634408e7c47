#include "core/Sql.h"
#include "support/TestSupport.h"

#include <QtTest>

class TestSql : public QObject {
    Q_OBJECT

private slots:
    void containsTextIsLiteral_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent") << "50%" << QStringList{"50%"};
        QTest::newRow("underscore") << "a_b" << QStringList{"a_b"};
        QTest::newRow("backslash") << "\\" << QStringList{"a\\b"};
        QTest::newRow("quote") << "O'B" << QStringList{"O'Brien"};
        QTest::newRow("letters in either case") << "AXB" << QStringList{"axb"};
        QTest::newRow("empty finds all") << "" << QStringList{"50%", "500", "O'Brien", "a\\b", "a_b", "axb"};
    }

    void containsTextIsLiteral() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        OpenDataModule data;
        QVERIFY(data.ok());
        for (const char* name : {"50%", "500", "a_b", "axb", "a\\b", "O'Brien"})
            SqlExec("Insert Into tblUser(FName) Values(?)", {QString::fromUtf8(name)});
        const LikeClause like = ContainsText("FName", keyword);
        auto q = Exec("Select FName From tblUser Where " + like.sql + " Order By FName", {like.value});
        QVERIFY2(q, qPrintable(q.message()));
        QStringList names;
        while (q->next()) names << q->value(0).toString();
        QCOMPARE(names, found);
    }

    void foreignColumnMatchesNothing() {
        OpenDataModule data;
        QVERIFY(data.ok());
        SqlExec("Insert Into tblUser(FName) Values('x')");
        const LikeClause like = ContainsText("FName) Or (1=1", "x");
        auto q = Exec("Select Count(*) From tblUser Where " + like.sql, {like.value});
        QVERIFY2(q, qPrintable(q.message()));
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSql)
#include "tst_sql.moc"
