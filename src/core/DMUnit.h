#pragma once
// The data module: the database connection ACMain, the in-memory credential table, the
// per-user options store and the small services every feature uses.

#include "Globals.h"
#include "MessageSink.h"
#include "Recordset.h"
#include "Result.h"
#include "Sql.h"

#include <QObject>
#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <memory>

class DataFolderLock;

class TDM : public QObject {
    Q_OBJECT
public:
    // Opens DataPath's data.db and loads its Citys.dat (DataModuleCreate). A data folder that
    // cannot be used is reported with message 20010 (database, keys) or 20011 (credential
    // file) and the program is asked to end; the object still exists then, but ok() is false.
    explicit TDM(QObject* parent = nullptr);
    // DataModuleDestroy: closes the connection (which folds SQLite's write-ahead log back into
    // data.db and removes it), lets the data folder go, then runs what runWhenClosed() asked.
    ~TDM() override;

    bool ok() const { return ok_; }

    // Whether data.db is no longer the file this module opened: deleted, or replaced by
    // another. What the program writes then goes into a file nobody will see again.
    bool databaseFileGone() const;
    // Whether another program (a second pxa, a tool window, pxa-cli) has the data folder open.
    bool dataFolderUsedElsewhere() const;
    // `action` runs once the database is closed and the data folder let go, when the module
    // is destroyed (for work on the data files that must not happen under an open database).
    void runWhenClosed(std::function<void()> action);

    // The credential file in memory: FID (the user id), F1 (login password hash), F2
    // (additional password hash, empty until set). The file on disk always equals it.
    Recordset adtPassWord;
    QString credentialFile() const;

    // Credentials. Passwords match exactly (case-sensitive). The changing operations rewrite
    // the file atomically and keep its last-write time; when the file cannot be saved they
    // fail with the reason, and the file and memory stay as they were.
    // Signs the user in: CurUserID/CurUserIDStr := -1, then on success the user's id and
    // CurUserName := userName.
    bool Login(const QString& userName, const QString& password);
    bool CheckPassword(int userId, const QString& password);
    // A never-set additional password matches the empty text.
    bool CheckUserExtPassword(int userId, const QString& extPassword);
    bool CheckExtPassword(const QString& extPassword);  // for CurUserID
    // For the signed-in user; fails (nothing written) when it has no credential record.
    Status SetPassword(const QString& password);
    Status SetExtPassword(const QString& extPassword);
    // The same for any user (the password safe's first use, pxa-cli).
    Status SetUserExtPassword(int userId, const QString& extPassword);
    // Whether the user ever set an additional password (F2 not empty).
    bool HasExtPassword(int userId) const;
    // Adds the record of a new user with its login password and no additional password
    // (replacing any record the id already has).
    Status AddCredential(int userId, const QString& password);
    // Removes the user's record; nothing to do when there is none.
    Status RemoveCredential(int userId);

    struct UserNames {
        QStringList names;      // every user name, in the table's order
        int defaultIndex = -1;  // the default user's position (the last one marked), -1 when none
    };
    Result<UserNames> LoadUserNames();
    // Empty when there is no such user.
    QString GetUserName(int userId);
    // Removes the user with every row that belongs to it (work log, address book, password
    // safe with its key, reminders with their actions, URLs, URL classes, categories, hotkeys,
    // options)
    // and its credential record, all together or not at all.
    Status DeleteUser(int userId);
    // Gives another user's URLs, URL classes, categories, address book, work log and reminders
    // to ToUserID, and runs `moveSafe` (the password safe's entries, which are sealed for
    // their owner and cannot simply change hands) in the same transaction: all together or
    // not at all.
    Status MoveUserData(const QString& fromUserId, const QString& toUserId,
                        const std::function<Status()>& moveSafe = {});
    struct HelpTip {
        QString title;
        QString text;  // empty when there is no tip at all
    };
    // Tip `id` of the day (1..13, anything else means 1; a missing tip falls back to tip 1).
    Result<HelpTip> GetHelpTip(int id);
    struct ClassItem {
        int id = 0;
        QString name;
    };
    // The categories of one type visible to the user (shared ones first), in database order.
    Result<QList<ClassItem>> OpenClassList(int classType, int userId);
    // Whether `table` has a row with `field` = value. Table and field must be plain names.
    Result<bool> HasRecords(const QString& table, const QString& field, int value);
    // Applies the skin SharePath + "skin/" + name + ".pxk" (a style sheet) through the applier the
    // windows installed. False, with the look unchanged, when the file is missing or
    // unreadable or the applier refuses it.
    bool LoadSkin(const QString& name);

private:
    void DataModuleCreate();
    int credentialRow(int userId) const;
    Status storeHash(int userId, const char* field, const QString& password);
    Status saveCredentials(Recordset& changed);
    void fail(const QString& message);

    bool ok_ = false;
    std::unique_ptr<DataFolderLock> folderLock_;
    QString databaseFile_;
    quint64 databaseDevice_ = 0, databaseInode_ = 0;
    std::vector<std::function<void()>> whenClosed_;
};

// A failure when data.db is no longer the file the data module opened (see
// TDM::databaseFileGone), naming the newest intact daily copy; success otherwise, also when
// no data module is open.
Status CheckDatabaseFile();
// "数据文件 … 已被删除或替换，…": the first sentence of that failure.
QString DatabaseFileGoneText();

// The one data module of the process, null before start-up creates it.
extern TDM* DM;

// Connect options added to the database's (tests open it read-only this way, as SQLite opens a
// file it may not write). Empty restores the normal connection.
void SetDatabaseOptionsForTests(const QString& options);

// Whether commits are forced to the disk (SQLite's synchronous mode; on by default, always in
// the program). Tests whose data folders are thrown away switch it off: a test never loses
// power, and the syncs were most of the suite's time. Applies to connections opened later.
void SetDiskSyncForTests(bool on);

// How a skin's style sheet reaches the windows (installed by the application object).
void SetSkinApplier(std::function<bool(const QString& styleSheet)> applier);

// True when the select returns no row or fails.
bool QueryIsEmpty(const QString& sql, std::initializer_list<QVariant> values = {});
// Makes this user the only one marked as default. Failures are rolled back silently.
void SetDefaultUser(int userId);
