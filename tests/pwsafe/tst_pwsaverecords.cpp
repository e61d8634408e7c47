// The password safe in the database: what is stored for a password, searching by keyword
// (every character literal), categories, and one user's entries kept from another.

#include "core/Ciphers.h"
#include "core/DMUnit.h"
#include "core/Keys.h"
#include "pwsafe/PwSaveRecords.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

int Add(const QString& title, const QString& password, const QString& info = QString(),
        int type = -1) {
    PwSaveEdit e;
    e.title = title;
    e.password = password;
    e.info = info;
    e.type = type;
    const auto id = SavePwSave(-1, e);
    if (!id) qFatal("%s", qPrintable(id.message()));
    return *id;
}

QString StoredPw(int id) {
    QSqlQuery q = SqlExec("Select FPw From tblPrivate Where FID=?", {id});
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

QStringList Titles(const Result<QList<PwSaveRow>>& rows) {
    if (!rows) return {QStringLiteral("failed: ") + rows.message()};
    QStringList out;
    for (const PwSaveRow& r : *rows) out << r.title;
    return out;
}

}  // namespace

class TestPwSaveRecords : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;

private slots:
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SetCurUser(1);
    }
    void cleanup() { data.reset(); }

    // What is stored is enciphered afresh on every save and reads back as typed; an empty
    // password is stored empty.
    void passwordRoundTrip_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "Secret123";
        QTest::newRow("empty") << "";
        QTest::newRow("chinese") << "密码，一二三";
        QTest::newRow("blanks inside and around") << " a b ";
        QTest::newRow("quotes and signs") << "a\"b'c%_*\\";
        QTest::newRow("long") << QString(300, QLatin1Char('x'));
    }
    void passwordRoundTrip() {
        QFETCH(QString, password);
        const int first = Add("acc", password);
        const int second = Add("acc", password);
        const QString stored = StoredPw(first);
        if (password.isEmpty()) {
            QCOMPARE(stored, QString());
        } else {
            QVERIFY(QRegularExpression("^([0-9A-F]{2})+$").match(stored).hasMatch());
            QVERIFY(!stored.contains(password));
            QCOMPARE(HexCrypt(stored, QStringLiteral("mubtak"), 'x'), password);
            // Same password, a random seed each time: the stored texts differ. The seed is one
            // byte (and two seeds encipher alike), so two saves may match by chance; eight never
            // all do.
            QSet<QString> texts{stored, StoredPw(second)};
            for (int i = 0; i < 6; ++i) texts << StoredPw(Add("acc", password));
            QVERIFY(texts.size() > 1);
        }
        const auto entry = LoadPwSave(first);
        QVERIFY(entry && *entry);
        QCOMPARE((*entry)->password, password);
        QCOMPARE(PwSavePassword(second)->value(), password);
    }

    // The key comes from keys.ini, not from the program.
    void keyFromKeysFile() {
        AppKeys keys = Keys();
        keys.pwSafe = QStringLiteral("another");
        SetKeys(keys);
        const int id = Add("acc", "pw");
        QCOMPARE(HexCrypt(StoredPw(id), QStringLiteral("another"), 'x'), QStringLiteral("pw"));
        keys.pwSafe.clear();
        SetKeys(keys);
        PwSaveEdit e;
        e.title = "acc";
        e.password = "pw";
        const auto refused = SavePwSave(-1, e);
        QVERIFY(!refused);
        QVERIFY(!refused.message().contains("pw"));
        data->Reopen();  // reads keys.ini again
        QCOMPARE(Keys().pwSafe, QStringLiteral("mubtak"));
    }

    void saveRules() {
        PwSaveEdit e;
        e.title = "  ";
        QCOMPARE(SavePwSave(-1, e).message(), QStringLiteral("账号不能空！"));
        e.title = "  gmail  ";
        e.info = " 备注 ";
        const auto id = SavePwSave(-1, e);
        QVERIFY(id);
        const auto entry = LoadPwSave(*id);
        QCOMPARE((*entry)->row.title, QStringLiteral("gmail"));  // account trimmed
        QCOMPARE((*entry)->row.info, QStringLiteral(" 备注 "));
        QCOMPARE((*entry)->row.type, -1);
        QCOMPARE(SqlInt("Select FUserID From tblPrivate Where FID=?", {*id}), 1);
        // Changing an entry that is gone.
        QCOMPARE(SavePwSave(*id + 100, e).message(), QStringLiteral("未找到相关的记录！"));
        QVERIFY(DeletePwSave(*id));
        QVERIFY(LoadPwSave(*id) && !LoadPwSave(*id)->has_value());
        QVERIFY(DeletePwSave(*id));  // already gone: nothing to do
    }

    // By account name; a category shows its entries only.
    void listsByType() {
        Add("zeta", "1", "", 7);
        Add("alpha", "2", "", 8);
        Add("mid", "3", "", 7);
        Add("nocat", "4");
        QCOMPARE(Titles(OpenByType(-1)), QStringList({"alpha", "mid", "nocat", "zeta"}));
        QCOMPARE(Titles(OpenByType(7)), QStringList({"mid", "zeta"}));
        QCOMPARE(Titles(OpenByType(9)), QStringList());
    }

    // Accounts in the order of the address book's names: Chinese by pinyin, letters whatever
    // their case, equal names in the order they were added; searching keeps it.
    void ordersAsTheAddressBook() {
        for (const char* title : {"Bank", "alipay", "招商银行", "工商银行", "支付宝", "bank"})
            Add(QString::fromUtf8(title), "x", "银");
        const QStringList expected{"工商银行", "招商银行", "支付宝", "alipay", "Bank", "bank"};
        QCOMPARE(Titles(OpenByType(-1)), expected);
        QCOMPARE(Titles(SearchPwSave("银")), expected);
    }

    // The keyword is found in the account or the remark, every character as typed.
    void searchIsLiteral_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("word in account or remark") << "mail" << QStringList({"gmail", "qq"});
        QTest::newRow("blanks around") << "  mail " << QStringList({"gmail", "qq"});
        QTest::newRow("percent") << "50%" << QStringList({"50% off"});
        QTest::newRow("underscore") << "a_b" << QStringList({"a_b"});
        QTest::newRow("star") << "star*" << QStringList({"star*"});
        QTest::newRow("double quote") << "\"hi\"" << QStringList({"say \"hi\""});
        QTest::newRow("single quote") << "it's" << QStringList({"it's"});
        QTest::newRow("backslash") << "c:\\d" << QStringList({"c:\\d"});
        QTest::newRow("sql") << "') or 1=1 --" << QStringList();
        QTest::newRow("chinese") << "银行" << QStringList({"工行"});
    }
    void searchIsLiteral() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        Add("gmail", "x");
        Add("qq", "x", "foxmail 邮箱");
        Add("50% off", "x");
        Add("50 percent off", "x");
        Add("a_b", "x");
        Add("axb", "x");
        Add("star*", "x");
        Add("stars", "x");
        Add("say \"hi\"", "x");
        Add("it's", "x");
        Add("its", "x");
        Add("c:\\d", "x");
        Add("cd", "x");
        Add("工行", "x", "银行卡");
        QCOMPARE(Titles(SearchPwSave(keyword)), found);
    }

    // Another user's entries are never listed, found, read, changed or deleted.
    void otherUsersEntries() {
        const int mine = Add("mine", "p1", "mail");
        SetCurUser(2);
        const int theirs = Add("theirs", "p2", "mail");
        QCOMPARE(Titles(OpenByType(-1)), QStringList({"theirs"}));
        QCOMPARE(Titles(SearchPwSave("mail")), QStringList({"theirs"}));
        QVERIFY(!LoadPwSave(mine)->has_value());
        QVERIFY(!PwSavePassword(mine)->has_value());
        PwSaveEdit e;
        e.title = "taken";
        QVERIFY(!SavePwSave(mine, e));
        QVERIFY(DeletePwSave(mine));
        SetCurUser(1);
        QCOMPARE(Titles(OpenByType(-1)), QStringList({"mine"}));
        QCOMPARE(PwSavePassword(mine)->value(), QStringLiteral("p1"));
        QVERIFY(!LoadPwSave(theirs)->has_value());
    }
};

QTEST_GUILESS_MAIN(TestPwSaveRecords)
#include "tst_pwsaverecords.moc"
