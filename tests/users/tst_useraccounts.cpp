#include "core/Ciphers.h"
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Keys.h"
#include "core/Utils.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"
#include "users/UserAccounts.h"

#include <QTest>

#include <memory>

class TestUserAccounts : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    TDM* dm = nullptr;

private slots:
    void initTestCase() { SetPasswordHashStrength(HashStrength::Minimum); }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        dm = data->dm();
        SignOut();
    }
    void cleanup() { data.reset(); }

    void createUser() {
        const auto a = CreateUser("O'Brien \"甲\"", "pw 1");
        QVERIFY2(a, qPrintable(a.message()));
        QVERIFY(dm->Login("o'brien \"甲\"", "pw 1"));
        QCOMPARE(CurUserID, *a);
        QVERIFY(UserNameTaken("O'BRIEN \"甲\""));
        QVERIFY(!UserNameTaken("O'Brien"));

        // The credential file cannot be written: neither the row nor the record is left.
        const auto b = [] {
            const FullDisk full;
            return CreateUser("乙", "pb");
        }();
        QVERIFY(!b);
        QVERIFY(b.message().contains("Citys.dat"));
        QCOMPARE(SqlInt("Select Count(*) From tblUser"), 1);
        QCOMPARE(dm->adtPassWord.rowCount(), 1);
        QVERIFY(!UserNameTaken("乙"));
    }

    // Names the login list could not show are refused by the model itself, so that no way of
    // making a user (dialog, command line) lets one in; nothing of such a user is left.
    void userNamesWithoutControlCharacters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("bell") << QString("a\ab") << false;
        QTest::newRow("tab") << QString("张\t三") << false;
        QTest::newRow("line break") << QString("甲\n乙") << false;
        QTest::newRow("escape") << QString("x\x1b[31m") << false;
        QTest::newRow("nul") << QString("ab") + QChar(0) + "c" << false;
        QTest::newRow("delete") << QString("ab\x7f") << false;
        QTest::newRow("next line (C1)") << QString("ab") + QChar(0x85) << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blank inside") << QString("李 四") << true;
        QTest::newRow("punctuation") << QString("O'Brien-2（测试）") << true;
    }
    void userNamesWithoutControlCharacters() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const auto created = CreateUser(name, "pw");
        QCOMPARE(bool(created), accepted);
        QCOMPARE(bool(CheckUserName(name)), accepted);
        QCOMPARE(SqlInt("Select Count(*) From tblUser"), accepted ? 1 : 0);
        QCOMPARE(dm->adtPassWord.rowCount(), accepted ? 1 : 0);
        if (!accepted && !name.isEmpty())
            QCOMPARE(created.message(), "用户名不能包含控制字符（如制表符、换行符）！");
    }

    void automaticSignIn_data() {
        QTest::addColumn<QString>("stored");  // "" = no value; "id:N" = N enciphered
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("autoLogin");  // -1 = left as it was
        QTest::addColumn<QString>("name");
        QTest::newRow("nothing stored") << "" << false << -1 << "";
        QTest::newRow("known user") << "id:1" << true << 1 << "甲";
        QTest::newRow("record without user row") << "id:9" << true << 1 << "";
        QTest::newRow("record gone") << "id:2" << false << 0 << "";
        QTest::newRow("not a number") << "zz!" << false << -1 << "";
    }

    void automaticSignIn() {
        QFETCH(QString, stored);
        QFETCH(bool, signedIn);
        QFETCH(int, autoLogin);
        QFETCH(QString, name);
        SqlExec("Insert Into tblUser(FID, FName) Values(1, '甲'), (2, '乙')");
        QVERIFY(dm->AddCredential(1, "p1"));
        QVERIFY(dm->AddCredential(9, "p9"));
        if (stored.startsWith("id:")) stored = KeyCrypt(stored.mid(3), Keys().autoLogin, 'a');
        if (!stored.isEmpty()) QVERIFY(WriteAppReg(AutoLoginSettingName(), stored));
        AutoLogin = true;  // to see whether it is left alone
        SetDefaultUser(2);

        QCOMPARE(AutoSignIn(), signedIn);
        if (autoLogin >= 0)
            QCOMPARE(AutoLogin, autoLogin == 1);
        else
            QVERIFY(AutoLogin);
        if (signedIn) {
            QCOMPARE(CurUserName, name);
            QCOMPARE(CurUserIDStr, QString::number(CurUserID));
        }
        QCOMPARE(SqlInt("Select FID From tblUser Where FIsDefault<>0"), 2);  // untouched
    }

    void storedUserBelongsToItsDataFolder() {
        // Folder S stores its user 1 for automatic sign-in; folder R has a user 1 of its own,
        // who must still be asked for a password.
        SqlExec("Insert Into tblUser(FID, FName) Values(1, '张三')");
        QVERIFY(dm->AddCredential(1, "demo"));
        QVERIFY(StoreAutoLoginUser(1));
        const QString folderS = DataPath;

        {
            OpenDataModule other;
            QVERIFY(other.ok());
            SqlExec("Insert Into tblUser(FID, FName) Values(1, 'boss')");
            QVERIFY(other.dm()->AddCredential(1, "secret"));
            QVERIFY(!AutoSignIn());
            QCOMPARE(CurUserID, -1);
        }

        // The same folder reached through another spelling of its path is the same folder.
        data->Reopen();
        DataPath = folderS + "../Data/./";
        QVERIFY(AutoSignIn());
        QCOMPARE(CurUserName, QStringLiteral("张三"));
        QVERIFY(ForgetAutoLoginUser());
        SignOut();
        QVERIFY(!AutoSignIn());
    }
};

QTEST_GUILESS_MAIN(TestUserAccounts)
#include "tst_useraccounts.moc"
