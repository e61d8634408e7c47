// The password safe's key: what opens it and what does not, a stored password bound to its
// row and owner, changing the additional password, converting the entries of earlier
// versions (in data.db and in the copies under Backup/), deleting for good, and locking on
// idle time.

#include "core/Ciphers.h"
#include "core/Clock.h"
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Keys.h"
#include "core/Sql.h"
#include "core/Utils.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/Vault.h"
#include "pwsafe/VaultIdleLock.h"
#include "support/StoredOptions.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>

#include <memory>

namespace {

const QString Legacy = QStringLiteral("mubtak");  // the key keys.ini ships

int AddEntry(const Vault& vault, const QString& title, const QString& password) {
    PwSaveEdit e;
    e.title = title;
    e.password = password;
    const auto id = SavePwSave(vault, -1, e);
    if (!id) qFatal("%s", qPrintable(id.message()));
    return *id;
}

// A row as an earlier version wrote it: the password in hexadecimal under the key of keys.ini.
int AddOldRow(int userId, const QString& title, const QString& password) {
    return SqlExec("Insert Into tblPrivate(FUserID, FTitle, FInfo, FType, FPw) Values(?,?,'',-1,?)",
                   {userId, title, HexCrypt(password, Legacy, 'a')})
        .lastInsertId()
        .toInt();
}

QString Stored(int id) {
    QSqlQuery q = SqlExec("Select FPw From tblPrivate Where FID=?", {id});
    return q.next() ? q.value(0).toString() : QString();
}

QByteArray VaultRow(int userId) {
    QSqlQuery q = SqlExec(
        "Select FOpsLimit||'/'||FMemLimit, FSalt, FKey From tblVault Where FUserID=?", {userId});
    return q.next() ? q.value(0).toByteArray() + q.value(1).toByteArray() + q.value(2).toByteArray()
                    : QByteArray();
}

// Every password-safe text of `file` that the key of keys.ini deciphers to one of `secrets`.
QStringList Deciphered(const QString& file, const QStringList& secrets) {
    QStringList found;
    const QString name = QStringLiteral("scan-") + file;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (!db.open()) return {"cannot open " + file};
        QSqlQuery q(db);
        q.exec("Select FPw From tblPrivate");
        while (q.next()) {
            const QString plain = HexCrypt(q.value(0).toString(), Legacy, 'x');
            if (secrets.contains(plain)) found << plain;
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

}  // namespace

class TestVault : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    TDM* dm() { return data->dm(); }

    // User `id` with a login password and, when `ext` is given, an additional password set as
    // an earlier version did (no vault key yet).
    void MakeUser(int id, const QString& ext = QString()) {
        SqlExec("Insert Into tblUser(FID, FName) Values(?, ?)",
                {id, QStringLiteral("user%1").arg(id)});
        QVERIFY(dm()->AddCredential(id, "login"));
        if (!ext.isEmpty()) QVERIFY(dm()->SetUserExtPassword(id, ext));
    }

private slots:
    void initTestCase() { SetPasswordHashStrength(HashStrength::Minimum); }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SetCurUser(1);
    }
    void cleanup() {
        SetClockForTests({});
        data.reset();
    }

    // The first use sets the additional password; then only that password opens the safe,
    // and a wrong one changes nothing.
    void onlyTheRightPasswordOpens() {
        MakeUser(1);
        Vault vault(ACMain(), 1);
        QCOMPARE(vault.unlock("", *dm()).value(), Vault::Unlocking::NeedsPassword);
        QCOMPARE(vault.unlock("anything", *dm()).value(), Vault::Unlocking::NeedsPassword);
        QCOMPARE(vault.create("", *dm()).message(), QStringLiteral("附加密码不能为空！"));
        QVERIFY(vault.create("正确-1", *dm()));
        QVERIFY(vault.isUnlocked());
        QVERIFY(dm()->CheckUserExtPassword(1, "正确-1"));
        QVERIFY(!vault.create("again", *dm()));
        const int id = AddEntry(vault, "bank", "s3cret");
        const QString stored = Stored(id);
        const QByteArray key = VaultRow(1);

        Vault other(ACMain(), 1);
        for (const char* wrong : {"", "正确-2", "正确-1 "})
            QCOMPARE(other.unlock(QString::fromUtf8(wrong), *dm()).value(),
                     Vault::Unlocking::WrongPassword);
        QVERIFY(!other.isUnlocked());
        QVERIFY(!other.open(id, stored));
        QCOMPARE(Stored(id), stored);
        QCOMPARE(VaultRow(1), key);
        QCOMPARE(other.unlock("正确-1", *dm()).value(), Vault::Unlocking::Unlocked);
        QCOMPARE(other.open(id, stored).value(), QStringLiteral("s3cret"));
    }

    // A sealed password is bound to its row and its owner: copied into another row, another
    // user's row, or changed by one character, it does not open.
    void storedTextIsBoundToItsRow() {
        MakeUser(1);
        MakeUser(2);
        Vault mine(ACMain(), 1), theirs(ACMain(), 2);
        QVERIFY(mine.create("m", *dm()));
        QVERIFY(theirs.create("t", *dm()));
        const int a = AddEntry(mine, "a", "password-a");
        const int b = AddEntry(mine, "b", "password-b");
        const int c = AddEntry(theirs, "c", "password-c");
        const QString sealedA = Stored(a);
        SqlExec("Update tblPrivate Set FPw=? Where FID=?", {sealedA, b});
        QVERIFY(!LoadPwSave(mine, b));
        SqlExec("Update tblPrivate Set FPw=? Where FID=?", {sealedA, c});
        QVERIFY(!LoadPwSave(theirs, c));
        // Moved with its row to another user, the row's own text does not open either.
        SqlExec("Update tblPrivate Set FUserID=2 Where FID=?", {a});
        QVERIFY(!LoadPwSave(theirs, a));
        QString damaged = sealedA;
        damaged[10] = damaged[10] == u'A' ? u'B' : u'A';
        QVERIFY(!mine.open(a, damaged));
        QCOMPARE(mine.open(a, sealedA).value(), QStringLiteral("password-a"));
        QVERIFY(!mine.open(a, "v1:not base64!"));
        QVERIFY(LoadPwSave(mine, b).message().contains("无法解密"));
    }

    // A new additional password wraps the key anew: every entry stays readable, none is
    // written again, and the old password no longer opens.
    void changingThePasswordRewrapsOnly() {
        MakeUser(1);
        Vault vault(ACMain(), 1);
        QVERIFY(vault.create("old-1", *dm()));
        const int a = AddEntry(vault, "a", "pa"), b = AddEntry(vault, "b", "");
        const QString storedA = Stored(a), storedB = Stored(b);
        const QByteArray key = VaultRow(1);
        QCOMPARE(ChangeExtPassword(ACMain(), 1, "wrong", "new-1", *dm()).value(),
                 ExtPasswordChange::WrongOriginal);
        QCOMPARE(ChangeExtPassword(ACMain(), 1, "old-1", "", *dm()).value(),
                 ExtPasswordChange::EmptyRefused);
        QCOMPARE(VaultRow(1), key);
        QCOMPARE(ChangeExtPassword(ACMain(), 1, "old-1", "new-1", *dm()).value(),
                 ExtPasswordChange::Changed);
        QVERIFY(VaultRow(1) != key);
        QCOMPARE(Stored(a), storedA);
        QCOMPARE(Stored(b), storedB);
        QVERIFY(dm()->CheckUserExtPassword(1, "new-1"));
        Vault again(ACMain(), 1);
        QCOMPARE(again.unlock("old-1", *dm()).value(), Vault::Unlocking::WrongPassword);
        QCOMPARE(again.unlock("new-1", *dm()).value(), Vault::Unlocking::Unlocked);
        QCOMPARE(LoadPwSave(again, a)->value().password, QStringLiteral("pa"));
        QCOMPARE(LoadPwSave(again, b)->value().password, QString());
    }

    // The first opening after the update converts the user's rows of the earlier version, in
    // data.db and in the copies under Backup/ (which keep their time stamps), once; another
    // user's rows wait for that user. Afterwards the key of keys.ini deciphers no password.
    void oldRowsAreConvertedOnce() {
        MakeUser(1, "ext-1");
        MakeUser(2, "ext-2");
        const int a = AddOldRow(1, "bank", "bank-pw-1");
        const int empty = AddOldRow(1, "nopw", "");
        const int theirs = AddOldRow(2, "theirs", "their-pw-2");
        // A daily copy and the files a restore moved aside, taken before the update.
        for (const char* copy : {"Backup/2026-01-02", "Backup/before-restore-20260103-101010"}) {
            QVERIFY(QDir().mkpath(data->folder.file(copy)));
            SqlExec("VACUUM INTO ?", {data->folder.file(QString::fromLatin1(copy) + "/data.db")});
        }
        // The copies are of a version without the table of keys.
        for (const char* copy : {"Backup/2026-01-02", "Backup/before-restore-20260103-101010"}) {
            const QString file = data->folder.file(QString::fromLatin1(copy) + "/data.db");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
                db.setDatabaseName(file);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec("Drop Table tblVault") && q.exec("PRAGMA user_version = 1"));
                db.close();
            }
            QSqlDatabase::removeDatabase("old");
            QVERIFY(SetFileDateTime(file, 2, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 6))) == 0);
        }
        const QStringList secrets = {"bank-pw-1", "their-pw-2"};
        const QString copyFile = data->folder.file("Backup/2026-01-02/data.db");
        QCOMPARE(Deciphered(copyFile, secrets).size(), 2);

        Vault vault(ACMain(), 1);
        QCOMPARE(vault.unlock("wrong", *dm()).value(), Vault::Unlocking::WrongPassword);
        QVERIFY(!IsVaultForm(Stored(a)));
        QCOMPARE(vault.unlock("ext-1", *dm()).value(), Vault::Unlocking::Unlocked);
        QVERIFY(IsVaultForm(Stored(a)));
        QVERIFY(IsVaultForm(Stored(empty)));
        QVERIFY(!IsVaultForm(Stored(theirs)));
        QCOMPARE(LoadPwSave(vault, a)->value().password, QStringLiteral("bank-pw-1"));
        QCOMPARE(LoadPwSave(vault, empty)->value().password, QString());
        for (const QString& file :
             {data->folder.file("data.db"), copyFile,
              data->folder.file("Backup/before-restore-20260103-101010/data.db")})
            QCOMPARE(Deciphered(file, secrets), QStringList({"their-pw-2"}));
        QCOMPARE(GetFileDateTime(copyFile, 2), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 6)));
        // The converted copy opens with the same password.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "copy");
            db.setDatabaseName(copyFile);
            QVERIFY(db.open());
            Vault inCopy(db, 1);
            QCOMPARE(inCopy.unlock("ext-1", *dm()).value(), Vault::Unlocking::Unlocked);
            QSqlQuery q(db);
            QVERIFY(q.exec("Select FPw From tblPrivate Where FTitle='bank'") && q.next());
            QCOMPARE(inCopy.open(a, q.value(0).toString()).value(), QStringLiteral("bank-pw-1"));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("copy");

        // Once: the next opening writes nothing.
        const QString converted = Stored(a);
        Vault again(ACMain(), 1);
        QCOMPARE(again.unlock("ext-1", *dm()).value(), Vault::Unlocking::Unlocked);
        QCOMPARE(Stored(a), converted);

        Vault other(ACMain(), 2);
        QCOMPARE(other.unlock("ext-2", *dm()).value(), Vault::Unlocking::Unlocked);
        for (const QString& file : {data->folder.file("data.db"), copyFile})
            QCOMPARE(Deciphered(file, secrets), QStringList());
    }

    // A key row a hand edited to an enormous cost is refused at once, not derived for minutes.
    void keyRowBeyondOurLimitsIsRefused() {
        MakeUser(1);
        Vault vault(ACMain(), 1);
        QVERIFY(vault.create("p", *dm()));
        SqlExec("Update tblVault Set FMemLimit=? Where FUserID=1", {qlonglong(1) << 40});
        Vault again(ACMain(), 1);
        const auto refused = again.unlock("p", *dm());
        QVERIFY(!refused);
        QVERIFY(refused.message().contains("损坏"));
    }

    // What is deleted is not left readable in data.db or its log.
    void deletedEntriesAreOverwritten() {
        MakeUser(1);
        Vault vault(ACMain(), 1);
        QVERIFY(vault.create("p", *dm()));
        const QString marker = QStringLiteral("Marker-Account-7f3e9");
        AddEntry(vault, "before", "x");
        const int id = AddEntry(vault, marker, "x");
        AddEntry(vault, "after", "x");  // the row's page stays in use
        QVERIFY(DeletePwSave(vault, id));
        QByteArray files =
            ReadFile(data->folder.file("data.db")) + ReadFile(data->folder.file("data.db-wal"));
        QVERIFY(!files.contains(marker.toUtf8()));
    }

    // Locked after the idle time of the clock, not before; use starts the time again.
    void idleLockFollowsTheClock() {
        MakeUser(1);
        QDateTime now(QDate(2026, 3, 1), QTime(9, 0));
        SetClockForTests([&now] { return now; });
        Vault vault(ACMain(), 1);
        QVERIFY(vault.create("p", *dm()));
        VaultIdleLock idle(vault, 5);
        QSignalSpy locked(&vault, &Vault::locked);
        now = now.addSecs(4 * 60);
        idle.check();
        QVERIFY(vault.isUnlocked());
        idle.touch();
        now = now.addSecs(4 * 60 + 59);
        idle.check();
        QVERIFY(vault.isUnlocked());
        now = now.addSecs(1);
        idle.check();
        QVERIFY(!vault.isUnlocked());
        QCOMPARE(locked.size(), 1);
        // The clock set back does not keep the safe open for ever.
        QCOMPARE(vault.unlock("p", *dm()).value(), Vault::Unlocking::Unlocked);
        idle.touch();
        now = now.addDays(-1);
        idle.check();
        QVERIFY(vault.isUnlocked());
        now = now.addSecs(5 * 60);
        idle.check();
        QVERIFY(!vault.isUnlocked());
    }

    void idleMinutesOption_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("minutes");
        QTest::newRow("unset") << QString() << 5;
        QTest::newRow("chosen") << "12" << 12;
        QTest::newRow("zero") << "0" << 5;
        QTest::newRow("too many") << "61" << 5;
        QTest::newRow("no number") << "abc" << 5;
    }
    void idleMinutesOption() {
        QFETCH(QString, stored);
        QFETCH(int, minutes);
        if (!stored.isNull()) PutOptionText(Opt::SafeLockMinutes, stored);
        QCOMPARE(SafeIdleMinutes(), minutes);
    }
};

QTEST_GUILESS_MAIN(TestVault)
#include "tst_vault.moc"
