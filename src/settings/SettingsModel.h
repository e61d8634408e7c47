#pragma once
// What the settings dialog reads and changes: the signed-in user's options, both passwords,
// automatic sign-in, autostart, the messenger's listener, the daily copy, the other users
// (delete, merge) and the categories. The dialog only asks and shows; every rule and every
// write lives here.

#include "core/Options.h"
#include "core/Result.h"
#include "messenger/NetSend.h"

#include <QList>
#include <QString>

#include <optional>

class Vault;

// ---- options, autostart, automatic sign-in -------------------------------------------------

// The name of the autostart entry and of this program in it.
inline constexpr char AutoRunName[] = "pxa";

// Where a field holds an option, its default is the option's.
struct GeneralSettings {
    bool hourWarn = Opt::HourWarn.fallback;                    // the hourly chime
    bool autoHelp = Opt::AutoHelp.fallback;                    // a tip of the day at start
    bool autoDel = Opt::AutoDel.fallback;                      // expired reminders are deleted
    bool autoClose = Opt::AutoClose.fallback;                  // the alert window closes itself
    bool balloon = Opt::Balloon.fallback;                      // reminders only as a tray balloon
    QString timeOut = QString::number(Opt::TimeOut.fallback);  // seconds, as typed
    bool workLogPass = Opt::WorkLogPass.fallback;  // the work log asks for the additional password
    bool autoRun = false;                          // the autostart entry starts this program
    bool autoLogin = false;                 // this user is signed in without the login window
    bool netSendListen = true;              // the messenger listens for messages (NetSendListen)
    bool netSendAllNetworks = false;        // on every interface, not only the local network's
    int netSendPort = kDefaultNetSendPort;  // its port
    bool dailyBackup = Opt::DailyBackup.fallback;  // the daily copy of the data folder
    // The password safe locks when unused so long.
    int safeLockMinutes = Opt::SafeLockMinutes.fallback;
};

// The current settings of the signed-in user; `program` is this program's file, which the
// autostart entry must name to count as ours.
GeneralSettings LoadGeneralSettings(const QString& program);

// Seconds from the text of the time-out box: 1..99, else nothing.
std::optional<int> TimeOutSeconds(const QString& text);

// Stores the options all together or not at all, then brings the running program in line:
// the cached AutoDel (only switched on here; off takes effect at the next start) and TimeOut,
// NeedWorkLogPass, expired reminders deleted now when AutoDel is on, the messenger's listener
// re-armed, and the autostart entry added or removed when its box changed since `loaded`
// (an entry of another installation that the box never showed as ours is left alone).
Status ApplyGeneralSettings(const GeneralSettings& settings, const GeneralSettings& loaded,
                            const QString& program);

// How many users the data folder holds.
Result<int> UserCount();
// Stores (or forgets) the signed-in user for automatic sign-in in this data folder and sets
// AutoLogin accordingly.
Status SetAutoLogin(bool on);

// ---- passwords -----------------------------------------------------------------------------

struct PasswordBoxes {
    QString original;  // the password now
    QString fresh;     // the new one
    QString again;     // the new one once more
};
enum class PasswordChange {
    Unchanged,      // original and new are the same text: nothing asked for
    Changed,        // checked and stored
    WrongOriginal,  // the original password is not the user's
    Mismatch,       // the two new passwords differ
    EmptyRefused,   // an empty additional password, which the password safe cannot have
};
// Changes the signed-in user's login (respectively additional) password when asked for. A
// new additional password also wraps the password safe's key anew (its entries stay as they
// are). The failure is a file that could not be written; nothing changed then.
Result<PasswordChange> ChangeLoginPassword(const PasswordBoxes& boxes);
Result<PasswordChange> ChangeExtPassword(const PasswordBoxes& boxes);

// ---- other users ---------------------------------------------------------------------------

struct UserRow {
    int id = 0;
    QString name;
};
// Every user, in the table's order.
Result<QList<UserRow>> LoadUsers();

enum class UserAction {
    Done,
    OwnUser,           // the signed-in user: never deleted or merged
    WrongPassword,     // the login password of that user is wrong
    WrongExtPassword,  // the additional password is wrong (delete only)
};
// Deletes another user once both of its passwords were given correctly.
Result<UserAction> DeleteOtherUser(int userId, const QString& password, const QString& extPassword);

// Whether the texts are that user's login and additional password (a never-set additional
// password matches "").
bool IsUsersPassword(int userId, const QString& password);
bool IsUsersExtPassword(int userId, const QString& extPassword);
// Moves another user's records to the signed-in user, all together or not at all, once its
// login password was given correctly. Its password safe moves only with its right additional
// password and the signed-in user's safe unlocked in `mine` (the entries are sealed anew for
// their new owner); without either it stays with its owner. The user itself stays.
Result<UserAction> MergeOtherUser(int userId, const QString& password, const QString& extPassword,
                                  const Vault* mine);

// ---- categories ----------------------------------------------------------------------------

struct ClassRow {
    int id = 0;
    QString name;
    int userId = 0;  // 0: shared by all users
    bool system() const { return userId == 0; }
};
// The categories of `type` the signed-in user sees: the shared ones first, then its own.
Result<QList<ClassRow>> LoadClassRows(int type);

enum class ClassChange {
    Done,
    EmptyName,  // nothing but blanks
    Duplicate,  // the shown list already holds that name (add only)
    System,     // a shared category (delete only)
    InUse,      // records of that type use it (delete only)
    Missing,    // no such category for this user any more
};
struct ClassAdded {
    ClassChange change = ClassChange::Done;
    int id = -1;  // the new category when Done
};
// Adds a category of the user's own under the trimmed name.
Result<ClassAdded> AddCategory(int type, const QString& name);
// Gives a category (shared or own) the trimmed name.
Result<ClassChange> RenameCategory(int classId, const QString& name);
// What deleting the category would meet: Done when it may go.
Result<ClassChange> CheckDeleteCategory(int classId);
// Deletes an own category that no record uses (checked again, together with the delete).
Result<ClassChange> DeleteCategory(int classId);
// The table whose records use categories of `type`.
QString ClassTable(int type);
