// The password safe in the database: what is stored for a password, searching by keyword
// (every character literal), categories, and one user's entries kept from another.

#include "core/Ciphers.h"
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Keys.h"
#include "core/Sql.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/Vault.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The unlocked safe of the user whose entries the test works on.
std::unique_ptr<Vault> safe;

int Add(const QString& title, const QString& password, const QString& info = QString(),
        int type = -1) {
    PwSaveEdit e;
    e.title = title;
    e.password = password;
    e.info = info;
    e.type = type;
    const auto id = SavePwSave(*safe, -1, e);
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

// The safe of `userId`, with an additional password set and unlocked.
std::unique_ptr<Vault> OpenSafe(TDM* dm, int userId) {
    if (!dm->AddCredential(userId, "login")) qFatal("no credential record");
    auto vault = std::make_unique<Vault>(ACMain(), userId);
    if (!vault->create(QStringLiteral("附加-%1").arg(userId), *dm)) qFatal("no safe");
    return vault;
}

}  // namespace

class TestPwSaveRecords : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;

private slots:
    void initTestCase() { SetPasswordHashStrength(HashStrength::Minimum); }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SetCurUser(1);
        safe = OpenSafe(data->dm(), 1);
    }
    void cleanup() {
        safe.reset();
        data.reset();
    }

    // What is stored is sealed afresh on every save, hides the password and its exact length,
    // and reads back as typed.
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
        QVERIFY2(QRegularExpression("^v1:[A-Za-z0-9+/]+=*$").match(stored).hasMatch(),
                 qPrintable(stored));
        QVERIFY(password.isEmpty() || !stored.contains(password));
        QVERIFY(StoredPw(second) != stored);  // a fresh nonce each time
        // Passwords of up to 31 bytes look alike.
        QCOMPARE(StoredPw(Add("acc", "x")).size(), StoredPw(Add("acc", QString(31, 'y'))).size());
        const auto entry = LoadPwSave(*safe, first);
        QVERIFY(entry && *entry);
        QCOMPARE((*entry)->password, password);
        QCOMPARE(PwSavePassword(*safe, second)->value(), password);
    }

    // Rows of earlier versions are read with the key of keys.ini until they are converted;
    // without that key they cannot be, and say so instead of showing nonsense.
    void oldFormNeedsTheKeysFile() {
        AppKeys keys = Keys();
        keys.pwSafe = QStringLiteral("another");
        SetKeys(keys);
        Vault old(ACMain(), 1);
        const QString hex = HexCrypt("pw", "another", 'a');
        QCOMPARE(old.open(9, hex).value(), QStringLiteral("pw"));  // also while locked
        Vault keyless(ACMain(), 1, QString());
        QVERIFY(!keyless.open(9, hex));
        QVERIFY(!keyless.open(9, hex).message().contains("pw"));
        QCOMPARE(keyless.open(9, QString()).value(), QString());
        data->Reopen();  // reads keys.ini again
        QCOMPARE(Keys().pwSafe, QStringLiteral("mubtak"));
    }

    // A locked safe lists, reads and writes nothing.
    void lockedSafeRefuses() {
        const int id = Add("acc", "pw");
        QSignalSpy locked(safe.get(), &Vault::locked);
        safe->lock();
        safe->lock();
        QCOMPARE(locked.size(), 1);
        const QString refusal = Vault::lockedFailure().message;
        QCOMPARE(OpenByType(*safe, -1).message(), refusal);
        QCOMPARE(SearchPwSave(*safe, "acc").message(), refusal);
        QCOMPARE(LoadPwSave(*safe, id).message(), refusal);
        PwSaveEdit e;
        e.title = "new";
        QCOMPARE(SavePwSave(*safe, -1, e).message(), refusal);
        QCOMPARE(DeletePwSave(*safe, id).message(), refusal);
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate"), 1);
    }

    void saveRules() {
        PwSaveEdit e;
        e.title = "  ";
        QCOMPARE(SavePwSave(*safe, -1, e).message(), QStringLiteral("账号不能空！"));
        e.title = "  gmail  ";
        e.info = " 备注 ";
        const auto id = SavePwSave(*safe, -1, e);
        QVERIFY(id);
        const auto entry = LoadPwSave(*safe, *id);
        QCOMPARE((*entry)->row.title, QStringLiteral("gmail"));  // account trimmed
        QCOMPARE((*entry)->row.info, QStringLiteral(" 备注 "));
        QCOMPARE((*entry)->row.type, -1);
        QCOMPARE(SqlInt("Select FUserID From tblPrivate Where FID=?", {*id}), 1);
        // Changing an entry that is gone.
        QCOMPARE(SavePwSave(*safe, *id + 100, e).message(), QStringLiteral("未找到相关的记录！"));
        QVERIFY(DeletePwSave(*safe, *id));
        QVERIFY(LoadPwSave(*safe, *id) && !LoadPwSave(*safe, *id)->has_value());
        QVERIFY(DeletePwSave(*safe, *id));  // already gone: nothing to do
    }

    // By account name; a category shows its entries only.
    void listsByType() {
        Add("zeta", "1", "", 7);
        Add("alpha", "2", "", 8);
        Add("mid", "3", "", 7);
        Add("nocat", "4");
        QCOMPARE(Titles(OpenByType(*safe, -1)), QStringList({"alpha", "mid", "nocat", "zeta"}));
        QCOMPARE(Titles(OpenByType(*safe, 7)), QStringList({"mid", "zeta"}));
        QCOMPARE(Titles(OpenByType(*safe, 9)), QStringList());
    }

    // Accounts in the order of the address book's names: Chinese by pinyin, letters whatever
    // their case, equal names in the order they were added; searching keeps it.
    void ordersAsTheAddressBook() {
        for (const char* title : {"Bank", "alipay", "招商银行", "工商银行", "支付宝", "bank"})
            Add(QString::fromUtf8(title), "x", "银");
        const QStringList expected{"工商银行", "招商银行", "支付宝", "alipay", "Bank", "bank"};
        QCOMPARE(Titles(OpenByType(*safe, -1)), expected);
        QCOMPARE(Titles(SearchPwSave(*safe, "银")), expected);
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
        QCOMPARE(Titles(SearchPwSave(*safe, keyword)), found);
    }

    // Another user's entries are never listed, found, read, changed or deleted.
    void otherUsersEntries() {
        const int mine = Add("mine", "p1", "mail");
        std::unique_ptr<Vault> own = std::move(safe);
        safe = OpenSafe(data->dm(), 2);
        const int theirs = Add("theirs", "p2", "mail");
        QCOMPARE(Titles(OpenByType(*safe, -1)), QStringList({"theirs"}));
        QCOMPARE(Titles(SearchPwSave(*safe, "mail")), QStringList({"theirs"}));
        QVERIFY(!LoadPwSave(*safe, mine)->has_value());
        QVERIFY(!PwSavePassword(*safe, mine)->has_value());
        QCOMPARE(FindPwSave(*safe, "mine")->size(), 0);
        PwSaveEdit e;
        e.title = "taken";
        QVERIFY(!SavePwSave(*safe, mine, e));
        QVERIFY(DeletePwSave(*safe, mine));
        safe = std::move(own);
        QCOMPARE(Titles(OpenByType(*safe, -1)), QStringList({"mine"}));
        QCOMPARE(PwSavePassword(*safe, mine)->value(), QStringLiteral("p1"));
        QVERIFY(!LoadPwSave(*safe, theirs)->has_value());
    }

    // Several entries go in together or not at all.
    void addingSeveralIsAllOrNothing() {
        QList<PwSaveEdit> edits(3);
        edits[0].title = "one";
        edits[0].password = "1";
        edits[1].title = "  ";  // refused: the two before it must not stay
        edits[2].title = "three";
        QVERIFY(!AddPwSaves(*safe, edits));
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate"), 0);
        edits[1].title = "two";
        const auto ids = AddPwSaves(*safe, edits);
        QVERIFY(ids);
        QCOMPARE(ids->size(), 3);
        QCOMPARE(PwSavePassword(*safe, ids->at(0))->value(), QStringLiteral("1"));
        QCOMPARE(Titles(FindPwSave(*safe, " two ")), QStringList({"two"}));
    }
};

QTEST_GUILESS_MAIN(TestPwSaveRecords)
#include "tst_pwsaverecords.moc"
