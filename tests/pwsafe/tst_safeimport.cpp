// New passwords from the generator, the strength hint, and importing the CSV exports of other
// password managers and browsers.

#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Sql.h"
#include "pwsafe/PasswordGenerator.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/SafeImport.h"
#include "pwsafe/Vault.h"
#include "support/TestSupport.h"

#include <QStringEncoder>
#include <QTest>

#include <memory>

// Tests the password generator, the strength estimate, and the reading and importing of CSV
// password exports. Generator tests ask for characters from chosen classes and check the resulting
// length, that each password has every class requested and no other, that look-alikes are left out
// on request, and that 50 calls give 50 different passwords. The export tests hand raw bytes to
// ReadPasswordExport and compare the accounts, passwords, remarks and counts it returns.
// importsAllOrNothing builds its own data module and unlocked vault. It then imports CSV files
// from disk, checking that a broken file, a missing file or a locked safe adds nothing.
class TestSafeImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetPasswordHashStrength(HashStrength::Minimum); }

    void generator_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("expectedLength");
        QTest::addColumn<QString>("classes");  // l u d s
        QTest::addColumn<bool>("noLookAlikes");
        QTest::newRow("default") << 16 << 16 << "lud" << true;
        QTest::newRow("shortest") << 8 << 8 << "luds" << true;
        // Lengths are clamped to 8..64: a request of 3 gives 8, and 500 gives 64 in the "beyond
        // the longest" row.
        QTest::newRow("below the shortest") << 3 << 8 << "d" << false;
        QTest::newRow("longest") << 64 << 64 << "ls" << false;
        QTest::newRow("beyond the longest") << 500 << 64 << "u" << true;
        QTest::newRow("digits with look-alikes") << 40 << 40 << "d" << false;
    }
    void generator() {
        QFETCH(int, length);
        QFETCH(int, expectedLength);
        QFETCH(QString, classes);
        QFETCH(bool, noLookAlikes);
        PasswordRecipe r;
        r.length = length;
        r.lower = classes.contains('l');
        r.upper = classes.contains('u');
        r.digits = classes.contains('d');
        r.symbols = classes.contains('s');
        r.noLookAlikes = noLookAlikes;
        // These characters are checked only when noLookAlikes is set; the "digits with
        // look-alikes" row turns it off, so 0 and 1 may appear there.
        const QString lookAlikes = "0Oo1lI|";
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString p = GeneratePassword(r);
            QCOMPARE(p.size(), expectedLength);
            seen << p;
            // The index order is lower, upper, digit, symbol, matching the four comparisons after
            // the loop, so every class asked for must appear at least once and no other class may.
            bool hasClass[4] = {};
            for (QChar c : p) {
                // A character outside these four sets, such as a space or a bracket, fails the
                // check below.
                const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z',
                           digit = c.isDigit(), symbol = QString("!#$%&*+-=?@^_~").contains(c);
                QVERIFY2(lower || upper || digit || symbol, qPrintable(p));
                hasClass[0] |= lower, hasClass[1] |= upper, hasClass[2] |= digit,
                    hasClass[3] |= symbol;
                if (noLookAlikes) QVERIFY2(!lookAlikes.contains(c), qPrintable(p));
            }
            QCOMPARE(hasClass[0], r.lower);
            QCOMPARE(hasClass[1], r.upper);
            QCOMPARE(hasClass[2], r.digits);
            QCOMPARE(hasClass[3], r.symbols);
        }
        // Fifty calls must give fifty distinct passwords; any repeat would shrink the set.
        QCOMPARE(seen.size(), 50);
    }

    void generatorWithoutClasses() {
        PasswordRecipe r;
        r.lower = r.upper = r.digits = r.symbols = false;
        // With every class switched off, the generator returns an empty string rather than
        // failing.
        QCOMPARE(GeneratePassword(r), QString());
    }

    // Common passwords, and those made of the account's own words, rate low; generated ones
    // high; nothing is rated for an empty field.
    void strength() {
        QCOMPARE(EstimateStrength("").text, QString());
        QCOMPARE(EstimateStrength("password").score, 0);
        QCOMPARE(EstimateStrength("123456").text, QStringLiteral("很弱"));
        const QString own = "Zhangsan-Example";
        // Passing the account's own words as the second argument must lower the estimated bits for
        // the same password.
        QVERIFY(EstimateStrength(own, {own}).bits < EstimateStrength(own).bits);
        PasswordRecipe r;
        r.length = 20;
        // Apart from its length of 20, the recipe keeps its defaults, and the result must reach
        // the top score of 4.
        const PasswordStrength generated = EstimateStrength(GeneratePassword(r));
        QCOMPARE(generated.score, 4);
        QCOMPARE(generated.text, QStringLiteral("很强"));
    }

    // Exports as the common programs write them: their columns found by name, the account
    // from the user name (else the title or the site), the rest in the remark.
    void readsExports_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<QStringList>("remarks");
        QTest::addColumn<int>("skipped");
        // The second row has no username, so its account falls back to the title "Forum". In the
        // first row the name and URL join the remark with a space and the empty note is dropped,
        // while the newline inside the quoted note becomes a space.
        QTest::newRow("browser")
            << QByteArray(
                   "name,url,username,password,note\r\n"
                   "example.com,https://example.com/login,ann,pw-1,\r\n"
                   "Forum,https://bbs.example.org/,,pw-2,\"first line\nsecond line\"\r\n")
            << QStringList{"ann", "Forum"} << QStringList{"pw-1", "pw-2"}
            << QStringList{"example.com https://example.com/login",
                           "https://bbs.example.org/ first line second line"}
            << 0;
        // The leading BOM is skipped, and a quoted title may hold a comma. Doubled quotes
        // unescape, and the password keeps its outer blanks. The last row has no account, so read
        // is 2 and skipped is 1.
        QTest::newRow("password manager, quoted")
            << QByteArray(
                   "\xEF\xBB\xBF\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\n"
                   "\"Mail, work\",\"bob@example.com\",\" p,\"\"q\"\" \",\"\",\"multi\nline\"\n"
                   "\"\",\"\",\"orphan\",\"\",\"\"\n")
            << QStringList{"bob@example.com"} << QStringList{" p,\"q\" "}
            << QStringList{"Mail, work multi line"} << 1;
        // With no title or username, the account is the URL's host without scheme, port or path,
        // and the whole URL goes to the remark.
        QTest::newRow("site only, other column order")
            << QByteArray("login_uri,login_password,extra\nhttps://shop.example.net:8443/a,x,\n")
            << QStringList{"shop.example.net"} << QStringList{"x"}
            << QStringList{"https://shop.example.net:8443/a"} << 0;
        QTest::newRow("chinese headers")
            << QByteArray("名称,用户名,密码,网址,备注\n工行,张三,pw,,工资卡\n")
            << QStringList{"张三"} << QStringList{"pw"} << QStringList{"工行 工资卡"} << 0;
        // Blank lines are counted neither as read nor as skipped: read is 1 here.
        QTest::newRow("blank lines") << QByteArray("title,password\n\nA,1\n\n") << QStringList{"A"}
                                     << QStringList{"1"} << QStringList{""} << 0;
    }
    void readsExports() {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, accounts);
        QFETCH(QStringList, passwords);
        QFETCH(QStringList, remarks);
        QFETCH(int, skipped);
        // Category 7 must be given to every entry read.
        const auto rows = ReadPasswordExport(csv, 7);
        QVERIFY2(rows, qPrintable(rows.message()));
        QStringList a, p, r;
        for (const PwSaveEdit& e : rows->entries) {
            a << e.title, p << e.password, r << e.info;
            QCOMPARE(e.type, 7);
        }
        QCOMPARE(a, accounts);
        QCOMPARE(p, passwords);
        QCOMPARE(r, remarks);
        QCOMPARE(rows->skipped, skipped);
        // Read must equal the entries kept plus those skipped, e.g. 1 + 1 = 2 for the quoted row.
        QCOMPARE(rows->read, accounts.size() + skipped);
    }

    void readsGb18030() {
        // The bytes carry no BOM, so the reader must find this encoding from the content alone.
        QStringEncoder gbk("GB18030");
        const QByteArray csv =
            gbk.encode(QStringLiteral("名称,用户名,密码\n招商银行,李四,密码一\n"));
        const auto rows = ReadPasswordExport(csv, -1);
        QVERIFY2(rows, qPrintable(rows.message()));
        QCOMPARE(rows->entries.value(0).title, QStringLiteral("李四"));
        QCOMPARE(rows->entries.value(0).password, QStringLiteral("密码一"));
    }

    void refusesOtherFiles_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("starts");
        QTest::newRow("empty") << QByteArray() << "无法识别这个 CSV 文件";
        QTest::newRow("no password column")
            << QByteArray("title,username\na,b\n") << "无法识别这个 CSV 文件";
        QTest::newRow("only a password column")
            << QByteArray("password\nx\n") << "无法识别这个 CSV 文件";
        // An unclosed quote gives a different message prefix from the unrecognised files above.
        QTest::newRow("quote never closed")
            << QByteArray("title,password\na,\"open\n") << "CSV 文件有错误：第 ";
    }
    void refusesOtherFiles() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, starts);
        const auto rows = ReadPasswordExport(csv, -1);
        QVERIFY(!rows);
        QVERIFY2(rows.message().startsWith(starts), qPrintable(rows.message()));
    }

    // Into the safe all together, sealed like every entry; a file that fails half-way adds
    // nothing.
    void importsAllOrNothing() {
        // A local module and vault are used here because this class has no init() fixture.
        OpenDataModule data;
        QVERIFY(data.ok());
        QVERIFY(data.dm()->AddCredential(1, "login"));
        Vault safe(ACMain(), 1);
        QVERIFY(safe.create("p", *data.dm()));
        const QString good = data.folder.root() + "good.csv";
        const QString bad = data.folder.root() + "bad.csv";
        QVERIFY(WriteFile(good, "title,username,password\nA,a@x,1\nB,,2\n,,3\n"));
        // The second row opens a quote that never closes, so even row A, parsed before it, must
        // not be stored.
        QVERIFY(WriteFile(bad, "title,username,password\nA,a@x,1\nB,\"broken\n"));
        QVERIFY(!ImportPasswordExport(safe, bad, -1));
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate"), 0);
        // Row ",,3" has neither title nor username, so it is skipped: 3 read, 2 imported.
        const auto imported = ImportPasswordExport(safe, good, 3);
        QVERIFY(imported);
        QCOMPARE(ImportReport(*imported),
                 QStringLiteral("读取 3 行，导入 2 条，跳过 1 行（没有账号）。"));
        const auto rows = OpenByType(safe, 3);
        QCOMPARE(rows->size(), 2);
        QCOMPARE(PwSavePassword(safe, rows->at(0).id)->value(), QStringLiteral("1"));
        // Both imported passwords are stored in the sealed "v1:" form.
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate Where FPw Like 'v1:%'"), 2);
        // A missing file fails, and so does an import into a locked safe, which leaves the count
        // at 2.
        QVERIFY(!ImportPasswordExport(safe, data.folder.root() + "missing.csv", 3));
        safe.lock();
        QVERIFY(!ImportPasswordExport(safe, good, 3));
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate"), 2);
    }
};

QTEST_GUILESS_MAIN(TestSafeImport)
#include "tst_safeimport.moc"
