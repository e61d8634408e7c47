/*
 * Tests how the data module stores and checks sign-in passwords, held in memory in the recordset
 * adtPassWord and on disk in the credential file. Each test starts from init, which opens a fresh
 * data module with three users, gives a record to the first two only and leaves the third without
 * one; cleanup throws the module away. Tests that edit the file directly call Reopen so that the
 * module reads it again, and then take dm anew. Passwords are hashed at the minimum strength set
 * once in initTestCase, so the suite stays fast.
 */
#include "core/Ciphers.h"
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Keys.h"
#include "core/Utils.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>
#include <memory>

class TestCredentials : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    // Borrowed from data. It is no longer valid after data->Reopen(), so every test that reopens
    // assigns it again.
    TDM* dm = nullptr;
    TempDataFolder* folder = nullptr;
    // A fixed modification time with milliseconds, so checkStamp also catches a rewrite that keeps
    // only whole seconds.
    const QDateTime stamp{QDate(2019, 3, 4), QTime(5, 6, 7, 890)};

    // Reads one cell of the in-memory credential recordset by column name, as text.
    QString F(int row, const char* field) const {
        return dm->adtPassWord.text(row, dm->adtPassWord.columnIndex(QString::fromLatin1(field)));
    }
    // Sets time kind 2 of the credential file to stamp. A result of 0 means the helper succeeded.
    void setStamp() { QCOMPARE(SetFileDateTime(dm->credentialFile(), 2, stamp), 0); }
    void checkStamp() { QCOMPARE(GetFileDateTime(dm->credentialFile(), 2), stamp); }
    // The file on disk holds what memory holds.
    void checkDiskEqualsMemory() {
        // Loads the file with its own reader, apart from dm, and compares it byte for byte with
        // the serialised in-memory recordset.
        const auto disk = Recordset::load(dm->credentialFile(), nullptr);
        QVERIFY(disk);
        QCOMPARE(disk->toBytes(), dm->adtPassWord.toBytes());
    }

private slots:
    // weakHashIsRemadeAtSignIn needs this strength to be lower than the interactive one.
    void initTestCase() { SetPasswordHashStrength(HashStrength::Minimum); }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        dm = data->dm();
        folder = &data->folder;
        // User 3 has a user row but never gets a credential record. User 2's name is not ASCII, to
        // test how names are matched.
        SqlExec("Insert Into tblUser(FID, FName) Values(1, 'alice'), (2, '张三'), (3, 'norecord')");
        QVERIFY(dm->AddCredential(1, "Secret-1"));
        // An empty password is stored as a real record, unlike user 3, who has none.
        QVERIFY(dm->AddCredential(2, ""));
    }
    void cleanup() { data.reset(); }

    void passwordsMatchExactly_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::newRow("right") << "alice"
                               << "Secret-1" << true;
        QTest::newRow("case differs") << "alice"
                                      << "secret-1" << false;
        QTest::newRow("blank added") << "alice"
                                     << "Secret-1 " << false;
        QTest::newRow("empty password user") << "张三"
                                             << "" << true;
        QTest::newRow("empty user, any text") << "张三"
                                              << "x" << false;
        QTest::newRow("user without record") << "norecord"
                                             << "" << false;
        QTest::newRow("no such user") << "bob"
                                      << "Secret-1" << false;
    }

    // The user is set to 7 and the name to "before" first. This shows that a failed login sets the
    // ID to -1 but leaves the name as it was.
    void passwordsMatchExactly() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        SetCurUser(7);
        CurUserName = "before";
        QCOMPARE(dm->Login(user, password), ok);
        // Only alice (1) and the user with the empty password (2) can succeed.
        QCOMPARE(CurUserID, ok ? (user == "alice" ? 1 : 2) : -1);
        QCOMPARE(CurUserIDStr, QString::number(CurUserID));
        QCOMPARE(CurUserName, ok ? user : QStringLiteral("before"));
    }

    // Stored hash texts that must never verify against any password, for either Login or
    // CheckPassword.
    void hashesThatMatchNothing_data() {
        QTest::addColumn<QString>("f1");
        QTest::addColumn<QString>("password");
        QTest::newRow("empty F1, empty password") << ""
                                                  << "";
        QTest::newRow("not a hash") << "Secret-1"
                                    << "Secret-1";
        // Hand-edited limits far above the program's own would take hours and 4 GiB to check.
        QTest::newRow("huge cost")
            << "$argon2id$v=19$m=4194304,t=4294967295,p=1$"
               "c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaA"
            << "x";
        // Sixty-four lanes with a memory of only 8 is a parameter set that the hash cannot run
        // with.
        QTest::newRow("many lanes") << "$argon2id$v=19$m=8,t=1,p=64$c2FsdHNhbHRzYWx0c2FsdA$"
                                       "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaA"
                                    << "x";
    }

    void hashesThatMatchNothing() {
        QFETCH(QString, f1);
        QFETCH(QString, password);
        // The edit goes to a copy, which is saved straight to the file and bypasses dm. Reopen
        // then makes the module load the edited file.
        Recordset changed = dm->adtPassWord;
        changed.setValue(0, changed.columnIndex(u"F1"), f1);
        QVERIFY(changed.save(dm->credentialFile(), nullptr));
        data->Reopen();
        dm = data->dm();
        // Confirms that row 0, the row edited, is alice's.
        QCOMPARE(dm->adtPassWord.intValue(0, dm->adtPassWord.columnIndex(u"FID")), 1);
        QVERIFY(!dm->Login("alice", password));
        QVERIFY(!dm->CheckPassword(1, password));
    }

    void weakHashIsRemadeAtSignIn() {
        // alice's hash was made with the test's minimum limits; the program's own are higher.
        const QString before = F(0, "F1");
        // The strength is raised only for the login. It is set back before any QVERIFY, because a
        // failing check returns early and would leave the later hashing slow.
        SetPasswordHashStrength(HashStrength::Interactive);
        const bool signedIn = dm->Login("alice", "Secret-1");
        SetPasswordHashStrength(HashStrength::Minimum);
        QVERIFY(signedIn);
        QVERIFY(F(0, "F1") != before);
        // The new hash carries the interactive parameters in its encoded header.
        QVERIFY(F(0, "F1").contains("m=65536,t=2,p=1"));
        checkDiskEqualsMemory();
        QVERIFY(dm->CheckPassword(1, "Secret-1"));
    }

    void storedFormIsNotReversible() {
        QCOMPARE(dm->adtPassWord.rowCount(), 2);
        // The order of the rows is not assumed: the row is picked by FID.
        const QString f1 = F(0, "FID") == "1" ? F(0, "F1") : F(1, "F1");
        QVERIFY(f1.startsWith("$argon2id$"));
        QVERIFY(!f1.contains("Secret-1"));
        // Decrypting the stored text with the credential key does not give back the password
        // either.
        QVERIFY(HexCrypt(f1, Keys().credential, 'x') != "Secret-1");
        const QByteArray file = ReadFile(dm->credentialFile());
        QVERIFY(!file.contains("Secret-1"));
        // A fresh hash of the same password differs from the stored one, because each hash gets
        // its own salt.
        QVERIFY(HashPassword("Secret-1") != f1);  // salted
    }

    void additionalPassword() {
        // User 1 has a record whose extra password was never set.
        QVERIFY(dm->CheckUserExtPassword(1, ""));  // never set: matches the empty text
        QVERIFY(!dm->CheckUserExtPassword(1, "x"));
        QVERIFY(!dm->CheckUserExtPassword(3, ""));  // no record
        SetCurUser(1);
        QVERIFY(dm->SetExtPassword("附加-Pw"));
        QVERIFY(dm->CheckExtPassword("附加-Pw"));
        QVERIFY(!dm->CheckExtPassword(""));
        QVERIFY(dm->CheckPassword(1, "Secret-1"));
        SetCurUser(3);
        // With no record for user 3, neither setter writes anything, and both return false.
        QVERIFY(!dm->SetExtPassword("x"));  // no record: nothing written
        QVERIFY(!dm->SetPassword("x"));
        checkDiskEqualsMemory();
    }

    void rewritesKeepTheTimeStamp() {
        SetCurUser(1);
        // Every later rewrite of the file must keep this time stamp.
        setStamp();
        QVERIFY(dm->SetPassword("new"));
        checkStamp();
        QVERIFY(dm->CheckPassword(1, "new"));
        QVERIFY(!dm->CheckPassword(1, "Secret-1"));
        // Adding a record for 3 and deleting user 2 leaves two rows, those of users 1 and 3.
        QVERIFY(dm->AddCredential(3, "three"));
        checkStamp();
        QVERIFY(dm->DeleteUser(2));
        checkStamp();
        QCOMPARE(dm->adtPassWord.rowCount(), 2);
        checkDiskEqualsMemory();

        // What was written is what the next start reads.
        data->Reopen();
        dm = data->dm();
        // The user who had no record can now sign in with the password added above.
        QVERIFY(dm->Login("norecord", "three"));
        QVERIFY(dm->Login("alice", "new"));
    }

    // Each number picks one case of the switch in failedSaveChangesNothing. Any value not matched
    // goes to RemoveCredential.
    void failedSaveChangesNothing_data() {
        QTest::addColumn<int>("operation");
        QTest::newRow("set password") << 0;
        QTest::newRow("set additional password") << 1;
        QTest::newRow("add record") << 2;
        QTest::newRow("delete user") << 3;
    }

    void failedSaveChangesNothing() {
        QFETCH(int, operation);
        SetCurUser(1);
        const QByteArray before = ReadFile(dm->credentialFile());
        const QByteArray memory = dm->adtPassWord.toBytes();
        // The full disk exists only inside the lambda, so the reads and checks after run() see a
        // normal disk.
        const auto run = [&] {
            const FullDisk full(10);  // the disk fills up after 10 bytes
            switch (operation) {
                case 0:
                    return dm->SetPassword("new");
                case 1:
                    return dm->SetExtPassword("new");
                case 2:
                    return dm->AddCredential(3, "x");
                default:
                    return dm->RemoveCredential(2);
            }
        };
        const Status failed = run();
        QVERIFY(!failed);
        // The failure message names the credential file.
        QVERIFY(failed.message().contains("Citys.dat"));
        QCOMPARE(ReadFile(dm->credentialFile()), before);
        QCOMPARE(dm->adtPassWord.toBytes(), memory);
        // Exactly one entry that starts with Citys, counting hidden files. The failed save leaves
        // no temporary file behind.
        QCOMPARE(QDir(folder->dataPath()).entryList({"Citys*"}, QDir::Files | QDir::Hidden).size(),
                 1);
        // The old password still verifies, so memory was not changed either.
        QVERIFY(dm->CheckPassword(1, "Secret-1"));
    }

    void readOnlyFolder() {
        // Where permissions are enforced (not as root), a read-only folder refuses the rewrite.
        QVERIFY(QFile::setPermissions(folder->dataPath(), QFile::ReadOwner | QFile::ExeOwner));
        // A probe file is written. If it can be created, the current user is not held to the
        // folder's rights.
        const bool enforced = !QFile(folder->dataPath() + "probe").open(QIODevice::WriteOnly);
        if (!enforced) {
            // The rights are set back and the probe removed before skipping, so cleanup can still
            // delete the folder.
            QFile::setPermissions(folder->dataPath(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::remove(folder->dataPath() + "probe");
            QSKIP("permissions are not enforced for this user; covered by the write-fault cases");
        }
        const QByteArray before = ReadFile(dm->credentialFile());
        SetCurUser(1);
        QVERIFY(!dm->SetPassword("new"));
        // Write rights come back before the comparisons, so a failing QCOMPARE does not leave a
        // folder that cannot be deleted.
        QFile::setPermissions(folder->dataPath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(ReadFile(dm->credentialFile()), before);
        QVERIFY(dm->CheckPassword(1, "Secret-1"));
    }
};

QTEST_GUILESS_MAIN(TestCredentials)
#include "tst_credentials.moc"
