/*
 * Calls the settings functions directly, without the dialog, and checks password changes, general
 * options and their caches, autostart, automatic sign-in, deleting and merging users, and adding,
 * renaming and deleting categories. Each test starts from a fresh data module with two users, each
 * holding a login and an additional password, with 甲 signed in. Refusals the user caused come back
 * as success carrying a PasswordChange, UserAction or ClassChange value, while storage failures
 * come back as errors with a message. FullDisk and an SQL trigger force such failures, to show
 * that a failed operation leaves data as it was. RecordingAutostart replaces the platform service,
 * so the exact add and remove calls can be compared.
 */
#include "backup/DailyCopy.h"
#include "core/Ciphers.h"
#include "core/Clock.h"
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Options.h"
#include "core/Sql.h"
#include "core/Utils.h"
#include "messenger/NetSend.h"
#include "platform/Autostart.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/Vault.h"
#include "settings/SettingsModel.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"
#include "users/UserAccounts.h"

#include <QTest>

#include <memory>

// Registers the enums so data columns and QFETCH can carry them.
Q_DECLARE_METATYPE(PasswordChange)
Q_DECLARE_METATYPE(UserAction)
Q_DECLARE_METATYPE(ClassChange)

namespace {

// Autostart entries in memory, with every call written down; `refuse` makes changes fail.
class RecordingAutostart final : public Autostart {
public:
    // The call is recorded even when refused, so tests see every attempt.
    bool add(const QString& name, const LaunchEntry& entry) override {
        calls << "add " + name;
        if (refuse) return false;
        entries.insert(name, entry.program);
        return true;
    }
    bool remove(const QString& name) override {
        calls << "remove " + name;
        if (refuse) return false;
        entries.remove(name);
        return true;
    }
    // Returns "" when there is no entry with that name.
    QString program(const QString& name) const override { return entries.value(name); }

    QHash<QString, QString> entries;
    QStringList calls;
    bool refuse = false;
};

// This copy's executable; an entry naming any other path belongs to another copy.
const QString Program = QStringLiteral("/opt/pxa/bin/pxa");

QString Option(const QString& name) {
    QSqlQuery q =
        SqlExec("Select FValue From tblOptions Where FOption=? and FUserID=?", {name, CurUserID});
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

}  // namespace

class TestSettingsModel : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    TDM* dm = nullptr;
    int me = -1;     // 甲, signed in, login "old", additional "xo"
    int other = -1;  // 乙, login "p2", additional "x2"

    int AddUser(const QString& name, const QString& password) {
        const int id =
            SqlExec("Insert Into tblUser(FName) Values(?)", {name}).lastInsertId().toInt();
        if (!dm->AddCredential(id, password)) qFatal("AddCredential failed");
        return id;
    }
    // Returns the id of the new category row.
    int AddClass(const QString& name, int type, int userId) {
        return SqlExec("Insert Into tblClass(FName, FType, FUserID) Values(?,?,?)",
                       {name, type, userId})
            .lastInsertId()
            .toInt();
    }
    // Finds a category by both name and type, since the same name may exist under several types.
    int ClassId(const QString& name, int type) {
        return SqlInt("Select FID From tblClass Where FName=? and FType=?", {name, type});
    }

private slots:
    void initTestCase() { SetPasswordHashStrength(HashStrength::Minimum); }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        dm = data->dm();
        SignOut();
        me = AddUser("甲", "old");
        other = AddUser("乙", "p2");
        // An additional password is set for whoever is signed in, so 乙 goes first and 甲 last,
        // which leaves 甲 signed in.
        QVERIFY(dm->Login("乙", "p2"));
        QVERIFY(dm->SetExtPassword("x2"));
        QVERIFY(dm->Login("甲", "old"));
        QVERIFY(dm->SetExtPassword("xo"));
        // These globals persist across tests; autoDelete, for one, leaves AutoDel on.
        AutoDel = false;
        NeedWorkLogPass = false;
    }
    void cleanup() {
        // Drops the fixed clock, so later tests see real time.
        SetClockForTests({});
        data.reset();
    }

    // Which boxes ask for a change, and what is refused; the stored password afterwards.
    void passwordBoxes_data() {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("again");
        QTest::addColumn<PasswordChange>("change");
        QTest::addColumn<QString>("after");
        // Every case runs once for the login password and once for the additional password.
        for (const bool ext : {false, true}) {
            const QString now = ext ? "xo" : "old";
            const char* kind = ext ? "additional: " : "login: ";
            const auto row = [kind](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QString::fromLatin1(kind) + name));
            };
            row("all empty") << ext << ""
                             << ""
                             << "" << PasswordChange::Unchanged << now;
            // When the original and the first new box are equal, no change is made, whatever the
            // third box holds.
            row("same old and new, even when wrong") << ext << "nope"
                                                     << "nope"
                                                     << "other" << PasswordChange::Unchanged << now;
            row("original wrong") << ext << "nope"
                                  << "new"
                                  << "new" << PasswordChange::WrongOriginal << now;
            // An empty original counts as wrong while a password is set.
            row("original empty") << ext << ""
                                  << "new"
                                  << "new" << PasswordChange::WrongOriginal << now;
            row("new ones differ") << ext << now << "new"
                                   << "neW" << PasswordChange::Mismatch << now;
            row("changed") << ext << now << "新密码 1"
                           << "新密码 1" << PasswordChange::Changed << "新密码 1";
            // A right original with both new boxes empty changes the password to empty; no safe
            // key exists yet.
            row("new ones left empty") << ext << now << ""
                                       << "" << PasswordChange::Changed << "";
        }
    }
    void passwordBoxes() {
        QFETCH(bool, extended);
        QFETCH(QString, original);
        QFETCH(QString, fresh);
        QFETCH(QString, again);
        QFETCH(PasswordChange, change);
        QFETCH(QString, after);
        const PasswordBoxes boxes{original, fresh, again};
        const auto r = extended ? ChangeExtPassword(boxes) : ChangeLoginPassword(boxes);
        // The result is an error only for a storage failure, and its message is shown if so.
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(*r, change);
        QVERIFY(extended ? dm->CheckExtPassword(after) : dm->CheckPassword(me, after));
        // The other password of the user is never touched.
        QVERIFY(extended ? dm->CheckPassword(me, "old") : dm->CheckExtPassword("xo"));
    }

    // With the safe's key made, a new additional password wraps it anew: the entries stay
    // readable with the new one, and the safe cannot be left without a password.
    void extPasswordWithSafe() {
        const std::unique_ptr<Vault> safe = UserVault(me);
        // Unlocking makes the safe's key, which the change must then wrap anew.
        QCOMPARE(safe->unlock("xo", *dm).value(), Vault::Unlocking::Unlocked);
        PwSaveEdit e;
        e.title = "bank";
        e.password = "b-1";
        const int id = SavePwSave(*safe, -1, e).value();
        // An empty new password is refused while the safe exists.
        QCOMPARE(ChangeExtPassword({"xo", "", ""}).value(), PasswordChange::EmptyRefused);
        QVERIFY(dm->CheckExtPassword("xo"));
        QCOMPARE(ChangeExtPassword({"xo", "新的", "新的"}).value(), PasswordChange::Changed);
        QVERIFY(dm->CheckExtPassword("新的"));
        const std::unique_ptr<Vault> again = UserVault(me);
        // The old password no longer opens the safe, and the new one does.
        QCOMPARE(again->unlock("xo", *dm).value(), Vault::Unlocking::WrongPassword);
        QCOMPARE(again->unlock("新的", *dm).value(), Vault::Unlocking::Unlocked);
        QCOMPARE(PwSavePassword(*again, id)->value(), "b-1");
    }

    // A credential file that cannot be written: the failure comes back, the password stays.
    void passwordNotSaved() {
        const auto r = [] {
            // FullDisk lives only inside the lambda, so the password check below can read storage
            // normally.
            const FullDisk full;
            return ChangeLoginPassword({"old", "new", "new"});
        }();
        QVERIFY(!r);
        QVERIFY(!r.message().isEmpty());
        // The failed change left the login password as it was.
        QVERIFY(dm->CheckPassword(me, "old"));
    }

    // Every option the dialog shows is stored and read back; the caches follow where the
    // running program reads them.
    void optionsRoundTrip_data() {
        QTest::addColumn<bool>("on");
        QTest::newRow("all on") << true;
        QTest::newRow("all off") << false;
    }
    void optionsRoundTrip() {
        QFETCH(bool, on);
        RecordingAutostart autostart;
        Service<Autostart>::Override use(autostart);
        const GeneralSettings loaded = LoadGeneralSettings(Program);
        // What a fresh user sees: the messenger listens on its port, the daily copy is on.
        QVERIFY(loaded.netSendListen);
        QCOMPARE(loaded.netSendPort, int(kDefaultNetSendPort));
        QVERIFY(loaded.dailyBackup);
        // With nothing stored, the seconds default to "6".
        QCOMPARE(loaded.timeOut, "6");

        GeneralSettings s;
        s.hourWarn = s.autoHelp = s.autoDel = s.autoClose = s.balloon = on;
        s.workLogPass = s.autoRun = s.netSendListen = s.dailyBackup = on;
        s.timeOut = "15";
        s.netSendPort = on ? 50001 : 50002;
        // The cache is set to the opposite value first, so the check below proves the apply
        // updated it.
        NeedWorkLogPass = !on;
        QVERIFY(ApplyGeneralSettings(s, loaded, Program));

        const GeneralSettings back = LoadGeneralSettings(Program);
        QCOMPARE(back.hourWarn, on);
        QCOMPARE(back.autoHelp, on);
        QCOMPARE(back.autoDel, on);
        QCOMPARE(back.autoClose, on);
        QCOMPARE(back.balloon, on);
        QCOMPARE(back.workLogPass, on);
        QCOMPARE(back.autoRun, on);
        QCOMPARE(back.netSendListen, on);
        QCOMPARE(back.netSendPort, s.netSendPort);
        QCOMPARE(back.dailyBackup, on);
        QCOMPARE(Option("wlnp"), on ? "1" : "0");
        QCOMPARE(NeedWorkLogPass, on);
        QCOMPARE(Option("DailyBackup"), on ? "1" : "0");
        QCOMPARE(DailyCopyEnabled(), on);
        QCOMPARE(LoadNetSendSettings().listen, on);
        QCOMPARE(int(LoadNetSendSettings().port), s.netSendPort);
        // The seconds are kept only while the alert window closes itself.
        QCOMPARE(Option("TimeOut"), on ? "15" : "<none>");
        // Without a stored value, reading falls back to the default "6".
        QCOMPARE(back.timeOut, on ? "15" : "6");
        // The integer cache follows the stored seconds.
        if (on) QCOMPARE(TimeOut, 15);
        // One row per option, whatever was there before.
        QVERIFY(ApplyGeneralSettings(s, back, Program));
        // Applying again with what was read back still leaves one row, so rows are replaced rather
        // than added.
        QCOMPARE(SqlInt("Select Count(*) From tblOptions Where FOption='HourWarn'"), 1);
    }

    // Refused values change nothing.
    void badValuesRefused_data() {
        QTest::addColumn<QString>("timeOut");
        QTest::addColumn<int>("port");
        QTest::newRow("no seconds") << "" << 4000;
        QTest::newRow("zero seconds") << "0" << 4000;
        QTest::newRow("not a number") << "ab" << 4000;
        QTest::newRow("port 0") << "6" << 0;
        // 65536 is one above the largest port number.
        QTest::newRow("port too big") << "6" << 65536;
    }
    void badValuesRefused() {
        QFETCH(QString, timeOut);
        QFETCH(int, port);
        GeneralSettings s;
        // Both boxes are on so that the seconds are checked; the port rows give valid seconds.
        s.hourWarn = true;
        s.autoClose = true;
        s.timeOut = timeOut;
        s.netSendPort = port;
        const Status r = ApplyGeneralSettings(s, LoadGeneralSettings(Program), Program);
        QVERIFY(!r);
        QVERIFY(!r.message().isEmpty());
        // Even the valid HourWarn is not stored when another value is refused.
        QCOMPARE(Option("HourWarn"), "<none>");
    }

    // Listening on every interface is read and stored with the listening itself; off wins.
    void messengerOnEveryInterface() {
        // The stored value "all" means listening on every interface.
        SetOption(Opt::NetSendListen, QStringLiteral("all"));
        GeneralSettings s = LoadGeneralSettings(Program);
        QVERIFY(s.netSendListen && s.netSendAllNetworks);
        QVERIFY(ApplyGeneralSettings(s, s, Program));
        QCOMPARE(Option("NetSendListen"), "all");
        s.netSendListen = false;
        QVERIFY(ApplyGeneralSettings(s, s, Program));
        // netSendAllNetworks is still true, yet listening off stores "0".
        QCOMPARE(Option("NetSendListen"), "0");
        s.netSendListen = true;
        s.netSendAllNetworks = false;
        QVERIFY(ApplyGeneralSettings(s, s, Program));
        QCOMPARE(Option("NetSendListen"), "1");
        QVERIFY(!LoadGeneralSettings(Program).netSendAllNetworks);
    }

    // Ticking AutoDel deletes the expired reminders at once; unticking stores "0" and leaves
    // the running program deleting until its next start.
    void autoDelete() {
        // A fixed clock decides which reminder has expired.
        SetClockForTests([] { return QDateTime(QDate(2024, 5, 10), QTime(9, 0)); });
        SqlExec(
            "Insert Into tblWarn(FUserID, FText, FOnceWarn, FDate) Values(?, '过期', 1, "
            "'2024-05-09'), (?, '明天', 1, '2024-05-11')",
            {me, me});
        GeneralSettings s;
        // A port in range is needed, since a refused value would refuse the whole apply.
        s.netSendPort = 4000;
        s.autoDel = true;
        QVERIFY(ApplyGeneralSettings(s, LoadGeneralSettings(Program), Program));
        QVERIFY(AutoDel);
        QCOMPARE(SqlInt("Select Count(*) From tblWarn Where FText='过期'"), 0);
        // Only the reminder before the clock's day went; the later one stays.
        QCOMPARE(SqlInt("Select Count(*) From tblWarn Where FText='明天'"), 1);

        s.autoDel = false;
        QVERIFY(ApplyGeneralSettings(s, LoadGeneralSettings(Program), Program));
        QCOMPARE(Option("AutoDel"), "0");
        // "0" is stored, but the running cache stays on.
        QVERIFY(AutoDel);
    }

    // The autostart entry changes only when its box did: confirming the dialog never removes
    // an entry that another copy of the program made.
    void autostart_data() {
        QTest::addColumn<QString>("before");  // the program of the entry "pxa", "" for none
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("none, ticked") << "" << true << Program << QStringList{"add pxa"};
        QTest::newRow("none, left") << "" << false << "" << QStringList{};
        QTest::newRow("ours, unticked") << Program << false << "" << QStringList{"remove pxa"};
        QTest::newRow("ours, left") << Program << true << Program << QStringList{};
        QTest::newRow("another copy's, left")
            << "/usr/bin/pxa" << false << "/usr/bin/pxa" << QStringList{};
        // Ticking replaces another copy's entry with this program's path.
        QTest::newRow("another copy's, ticked")
            << "/usr/bin/pxa" << true << Program << QStringList{"add pxa"};
    }
    void autostart() {
        QFETCH(QString, before);
        QFETCH(bool, ticked);
        QFETCH(QString, after);
        QFETCH(QStringList, calls);
        RecordingAutostart autostart;
        Service<Autostart>::Override use(autostart);
        if (!before.isEmpty()) autostart.entries.insert("pxa", before);
        const GeneralSettings loaded = LoadGeneralSettings(Program);
        // The box shows ticked only when the entry points at this program, so another copy's entry
        // reads as unticked.
        QCOMPARE(loaded.autoRun, before == Program);
        GeneralSettings s = loaded;
        s.autoRun = ticked;
        QVERIFY(ApplyGeneralSettings(s, loaded, Program));
        QCOMPARE(autostart.entries.value("pxa"), after);
        // No call is made when the box did not change, which keeps another copy's entry.
        QCOMPARE(autostart.calls, calls);
    }

    void autostartRefused() {
        RecordingAutostart autostart;
        autostart.refuse = true;
        Service<Autostart>::Override use(autostart);
        const GeneralSettings loaded = LoadGeneralSettings(Program);
        GeneralSettings s = loaded;
        s.autoRun = true;
        const Status r = ApplyGeneralSettings(s, loaded, Program);
        QVERIFY(!r);
        // A refused add fails the apply with this message.
        QCOMPARE(r.message(), "无法设置开机自动运行！");
    }

    // Automatic sign-in is stored for this data folder and signs the user in at the next start.
    void autoLogin() {
        // Two users are present, so automatic sign-in is stored even when others exist.
        QCOMPARE(*UserCount(), 2);
        QVERIFY(SetAutoLogin(true));
        QVERIFY(AutoLogin);
        QVERIFY(!ReadAppReg(AutoLoginSettingName()).isEmpty());
        SignOut();
        // The stored choice signs 甲 in after a sign-out.
        QVERIFY(AutoSignIn());
        QCOMPARE(CurUserID, me);
        QCOMPARE(CurUserName, "甲");

        QVERIFY(SetAutoLogin(false));
        QVERIFY(!AutoLogin);
        QVERIFY(ReadAppReg(AutoLoginSettingName()).isEmpty());
        QVERIFY(SetAutoLogin(false));  // nothing stored is no failure
        SignOut();
        QVERIFY(!AutoSignIn());
    }

    // Deleting another user takes both of its passwords; the signed-in user is never deleted.
    void deleteUser_data() {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("extPassword");
        QTest::addColumn<UserAction>("action");
        QTest::newRow("both right") << false << "p2"
                                    << "x2" << UserAction::Done;
        QTest::newRow("login wrong") << false << "p"
                                     << "x2" << UserAction::WrongPassword;
        // 乙's additional password is "x2", so an empty one is wrong.
        QTest::newRow("additional wrong") << false << "p2"
                                          << "" << UserAction::WrongExtPassword;
        QTest::newRow("own user") << true << "old"
                                  << "xo" << UserAction::OwnUser;
    }
    void deleteUser() {
        QFETCH(bool, own);
        QFETCH(QString, password);
        QFETCH(QString, extPassword);
        QFETCH(UserAction, action);
        const int id = own ? me : other;
        // A category owned by the user, to show it goes away with the user.
        SqlExec("Insert Into tblClass(FName, FType, FUserID) Values('私有', 1, ?)", {id});
        const auto r = DeleteOtherUser(id, password, extPassword);
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(*r, action);
        const bool gone = action == UserAction::Done;
        QCOMPARE(SqlInt("Select Count(*) From tblUser Where FID=?", {id}), gone ? 0 : 1);
        QCOMPARE(SqlInt("Select Count(*) From tblClass Where FUserID=?", {id}), gone ? 0 : 1);
        // After a delete no password checks out; a wrong login was never valid; otherwise the
        // password still works.
        QCOMPARE(dm->CheckPassword(id, password), !gone && action != UserAction::WrongPassword);
    }

    // A credential file that cannot be rewritten keeps the whole user.
    void deleteUserAllOrNothing() {
        SqlExec("Insert Into tblClass(FName, FType, FUserID) Values('私有', 1, ?)", {other});
        const auto r = [this] {
            // FullDisk lives only inside the lambda, so the checks below read storage normally.
            const FullDisk full;
            return DeleteOtherUser(other, "p2", "x2");
        }();
        QVERIFY(!r);
        QCOMPARE(SqlInt("Select Count(*) From tblUser Where FID=?", {other}), 1);
        QCOMPARE(SqlInt("Select Count(*) From tblClass Where FUserID=?", {other}), 1);
        QVERIFY(dm->CheckPassword(other, "p2"));
    }

    // Merging moves the other user's records to the signed-in one; the password safe only with
    // the right additional password and the signed-in user's safe open, its entries sealed
    // anew for their new owner. The other user stays.
    void mergeUser_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("extPassword");
        QTest::addColumn<bool>("mineOpen");
        QTest::addColumn<UserAction>("action");
        QTest::addColumn<int>("general");  // the other user's work log rows moved to me
        QTest::addColumn<int>("safe");     // its password safe rows moved to me
        QTest::newRow("both right") << "p2"
                                    << "x2" << true << UserAction::Done << 1 << 2;
        // With 甲's safe closed, the merge still succeeds but moves only the general records.
        QTest::newRow("own safe not open") << "p2"
                                           << "x2" << false << UserAction::Done << 1 << 0;
        QTest::newRow("additional wrong") << "p2"
                                          << "x" << true << UserAction::Done << 1 << 0;
        // A wrong login moves nothing.
        QTest::newRow("login wrong") << "p"
                                     << "x2" << true << UserAction::WrongPassword << 0 << 0;
    }
    void mergeUser() {
        QFETCH(QString, password);
        QFETCH(QString, extPassword);
        QFETCH(bool, mineOpen);
        QFETCH(UserAction, action);
        QFETCH(int, general);
        QFETCH(int, safe);
        const int cls = AddClass("乙的分类", 1, other);
        SqlExec("Insert Into tblWorkLog(FUserID, FType, FTitle) Values(?,?,'乙的日志')",
                {other, cls});
        // One entry sealed for 乙 already, one of the earlier version.
        const std::unique_ptr<Vault> theirs = UserVault(other);
        QCOMPARE(theirs->unlock("x2", *dm).value(), Vault::Unlocking::Unlocked);
        PwSaveEdit e;
        e.title = "乙的密码";
        e.password = "乙-1";
        QVERIFY(SavePwSave(*theirs, -1, e));
        // Written with HexCrypt directly, in the form the comment above calls the earlier version;
        // a merged safe must still read it as 乙-0.
        SqlExec("Insert Into tblPrivate(FUserID, FTitle, FPw) Values(?, '乙的旧密码', ?)",
                {other, HexCrypt("乙-0", "mubtak", 'a')});
        const std::unique_ptr<Vault> mine = UserVault(me);
        // Only then is 甲's safe open, which the "own safe not open" row relies on.
        if (mineOpen) QCOMPARE(mine->unlock("xo", *dm).value(), Vault::Unlocking::Unlocked);
        const auto r = MergeOtherUser(other, password, extPassword, mine.get());
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(*r, action);
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {me}), general);
        // 乙's category moves together with the log row that uses it.
        QCOMPARE(SqlInt("Select Count(*) From tblClass Where FUserID=?", {me}), general);
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate Where FUserID=?", {me}), safe);
        // Both private rows move, or neither does.
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate Where FUserID=?", {other}), 2 - safe);
        if (safe > 0) {
            QStringList passwords;
            const auto rows = OpenByType(*mine, -1);
            // Each row is decrypted with 甲's safe, so both entries were sealed anew.
            for (const PwSaveRow& row : *rows) passwords << PwSavePassword(*mine, row.id)->value();
            passwords.sort();
            QCOMPARE(passwords, (QStringList{"乙-0", "乙-1"}));
        }
        QCOMPARE(SqlInt("Select Count(*) From tblUser Where FID=?", {other}), 1);
        // Merging leaves 乙 in place with its login intact.
        QVERIFY(dm->CheckPassword(other, "p2"));
    }

    void mergeOwnUserRefused() {
        SqlExec("Insert Into tblWorkLog(FUserID, FTitle) Values(?, '我的日志')", {me});
        // Refused before any safe is needed, so no vault is passed.
        const auto r = MergeOtherUser(me, "old", "xo", nullptr);
        QVERIFY(r);
        QCOMPARE(*r, UserAction::OwnUser);
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {me}), 1);
    }

    // A table that refuses the change part way leaves every record where it was.
    void mergeAllOrNothing() {
        SqlExec("Insert Into tblWorkLog(FUserID, FTitle) Values(?, '乙的日志')", {other});
        SqlExec("Insert Into tblWarn(FUserID, FText) Values(?, '乙的提醒')", {other});
        SqlExec("Insert Into tblPrivate(FUserID, FTitle, FPw) Values(?, '乙的密码', '')", {other});
        const std::unique_ptr<Vault> mine = UserVault(me);
        QCOMPARE(mine->unlock("xo", *dm).value(), Vault::Unlocking::Unlocked);
        // The safe's entries move last: a refusal there takes back the records moved before.
        SqlExec(
            "Create Trigger refuse Before Update Of FUserID On tblPrivate Begin "
            "Select Raise(Abort, 'refused'); End");
        const auto r = MergeOtherUser(other, "p2", "x2", mine.get());
        QVERIFY(!r);
        // The work log and reminder rows, moved before the refusal, are back with 乙.
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {other}), 1);
        QCOMPARE(SqlInt("Select Count(*) From tblWarn Where FUserID=?", {other}), 1);
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate Where FUserID=?", {other}), 1);
    }

    // Adding: a name the shown list holds (shared or own) is refused; another type or another
    // user's category does not count.
    void addCategory_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<ClassChange>("change");
        QTest::addColumn<QString>("stored");
        // Surrounding spaces are trimmed before the name is checked and stored.
        QTest::newRow("new name") << 1 << "  周报  " << ClassChange::Done << "周报";
        QTest::newRow("blank") << 1 << "   " << ClassChange::EmptyName << "";
        QTest::newRow("shared name") << 1 << "日常工作" << ClassChange::Duplicate << "";
        QTest::newRow("own name") << 2 << "球友" << ClassChange::Duplicate << "";
        QTest::newRow("name of another type") << 1 << "同事" << ClassChange::Done << "同事";
        QTest::newRow("another user's name") << 1 << "乙的分类" << ClassChange::Done << "乙的分类";
        // "bbs" exists, but a different letter case is not a duplicate.
        QTest::newRow("other letter case") << 2 << "BBS" << ClassChange::Done << "BBS";
        // Quotes and LIKE wildcards are stored exactly as typed.
        QTest::newRow("quotes and percent") << 3 << "a'b\"%_" << ClassChange::Done << "a'b\"%_";
    }
    void addCategory() {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(ClassChange, change);
        QFETCH(QString, stored);
        AddClass("球友", 2, me);
        AddClass("bbs", 2, me);
        AddClass("乙的分类", 1, other);
        // Counted after the setup rows, so only the add itself is measured.
        const int before = SqlInt("Select Count(*) From tblClass");
        const auto r = AddCategory(type, name);
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(r->change, change);
        QCOMPARE(SqlInt("Select Count(*) From tblClass"), before + (stored.isEmpty() ? 0 : 1));
        if (stored.isEmpty()) return;
        QCOMPARE(SqlInt("Select Count(*) From tblClass Where FID=? and FName=? and FType=? and "
                        "FUserID=?",
                        {r->id, stored, type, me}),
                 1);
        // It shows after the shared ones.
        const auto rows = LoadClassRows(type);
        QVERIFY(rows);
        QCOMPARE(rows->last().name, stored);
        QVERIFY(rows->first().system());
    }

    // Renaming: shared categories too (for every user), never another user's; no blank names.
    void renameCategory_data() {
        QTest::addColumn<QString>("which");  // "shared", "own", "other"
        QTest::addColumn<QString>("name");
        QTest::addColumn<ClassChange>("change");
        QTest::newRow("shared") << "shared"
                                << "日常事务" << ClassChange::Done;
        QTest::newRow("own") << "own"
                             << " 新名 " << ClassChange::Done;
        QTest::newRow("blank") << "own"
                               << " " << ClassChange::EmptyName;
        QTest::newRow("another user's") << "other"
                                        << "抢来的" << ClassChange::Missing;
    }
    void renameCategory() {
        QFETCH(QString, which);
        QFETCH(QString, name);
        QFETCH(ClassChange, change);
        const int own = AddClass("我的", 1, me);
        const int theirs = AddClass("乙的", 1, other);
        // A shared category is found by name among the shared rows of type 1.
        const int id = which == "shared" ? ClassId("日常工作", 1) : which == "own" ? own : theirs;
        const auto r = RenameCategory(id, name);
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(*r, change);
        QCOMPARE(
            SqlInt("Select Count(*) From tblClass Where FID=? and FName=?", {id, name.trimmed()}),
            change == ClassChange::Done ? 1 : 0);
    }

    // Deleting: shared categories are kept, and so are categories that records use.
    void deleteCategory_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("which");  // "shared", "used", "unused", "other"
        QTest::addColumn<ClassChange>("change");
        // Each of the three category types gets the same three cases.
        for (int type = 1; type <= 3; ++type) {
            const QString t = QString::number(type);
            QTest::newRow(qPrintable("shared " + t)) << type << "shared" << ClassChange::System;
            QTest::newRow(qPrintable("used " + t)) << type << "used" << ClassChange::InUse;
            QTest::newRow(qPrintable("unused " + t)) << type << "unused" << ClassChange::Done;
        }
        QTest::newRow("another user's") << 1 << "other" << ClassChange::Missing;
    }
    void deleteCategory() {
        QFETCH(int, type);
        QFETCH(QString, which);
        QFETCH(ClassChange, change);
        const int used = AddClass("在用", type, me);
        const int unused = AddClass("空闲", type, me);
        const int theirs = AddClass("乙的", type, other);
        // ClassTable(type) names the table whose records refer to categories of that type; this
        // record uses the category made above.
        SqlExec(QString("Insert Into %1(FUserID, FType) Values(?,?)").arg(ClassTable(type)),
                {me, used});
        // Shared categories have FUserID 0; the lowest id picks one of them.
        const int id = which == "shared" ? SqlInt(
                                               "Select Min(FID) From tblClass Where FType=? "
                                               "and FUserID=0",
                                               {type})
                       : which == "used"   ? used
                       : which == "unused" ? unused
                                           : theirs;
        // The check must predict the same outcome that the delete itself then returns.
        const auto check = CheckDeleteCategory(id);
        QVERIFY(check);
        QCOMPARE(*check, change);
        const auto r = DeleteCategory(id);
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(*r, change);
        QCOMPARE(SqlInt("Select Count(*) From tblClass Where FID=?", {id}),
                 change == ClassChange::Done ? 0 : 1);
    }
};

// No widgets are made, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestSettingsModel)
#include "tst_settingsmodel.moc"
