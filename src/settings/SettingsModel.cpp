/*
 * Holds the settings dialog's logic apart from its widgets: reading and storing the general
 * options, changing passwords, deleting and merging other users, and editing categories. Each
 * public function returns a Status or Result, so the dialog can show the failure text, while
 * refusals meant for the user come back as enum values. Every category query is limited to the
 * signed-in user's rows and the shared rows with FUserID 0. Adding and deleting a category run
 * inside a Transaction, so the check and the write see the same data.
 */
#include "SettingsModel.h"

#include "backup/DailyCopy.h"
#include "core/Clock.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Sql.h"
#include "core/Utils.h"
#include "messenger/NetSend.h"
#include "messenger/NetSendTransport.h"
#include "pwsafe/Vault.h"
#include "pwsafe/VaultIdleLock.h"
#include "reminders/WarnRecords.h"
#include "users/UserAccounts.h"

#include <QCoreApplication>

namespace {

// Translation context Settings for the messages built in this file.
QString Tr(const char* text) {
    return QCoreApplication::translate("Settings", text);
}

// Puts 保存设置失败！ on a line of its own before the underlying error text.
Status SaveFailed(const Status& why) {
    return Failure{Tr("保存设置失败！") + QLatin1Char('\n') + why.message()};
}

// Checks in a fixed order and writes nothing until every check passes. Identical old and new text
// means there is nothing to do; then the old password is checked, then the two new entries must
// match. For example, boxes a, b, c give WrongOriginal when a is wrong and Mismatch otherwise.
Result<PasswordChange> ChangePassword(const PasswordBoxes& boxes, bool extended) {
    // Typing the same text as old and new asks for nothing (all boxes left empty included).
    if (boxes.original == boxes.fresh) return PasswordChange::Unchanged;
    const bool known = extended ? DM->CheckExtPassword(boxes.original)
                                : DM->CheckPassword(CurUserID, boxes.original);
    if (!known) return PasswordChange::WrongOriginal;
    if (boxes.fresh != boxes.again) return PasswordChange::Mismatch;
    // The additional password is changed by ChangeExtPassword, whose three outcomes map one to one
    // onto the dialog's values; EmptyRefused can only come from this path.
    if (extended) {
        const auto changed =
            ChangeExtPassword(ACMain(), CurUserID, boxes.original, boxes.fresh, *DM);
        if (!changed) return Failure{changed.message()};
        switch (*changed) {
            case ExtPasswordChange::Changed:
                return PasswordChange::Changed;
            case ExtPasswordChange::WrongOriginal:
                return PasswordChange::WrongOriginal;
            case ExtPasswordChange::EmptyRefused:
                return PasswordChange::EmptyRefused;
        }
    }
    // The login password path stores the new password with SetPassword.
    if (Status stored = DM->SetPassword(boxes.fresh); !stored) return Failure{stored.message()};
    return PasswordChange::Changed;
}

// The category `classId` as this user sees it (shared or own), or nothing.
struct ClassInfo {
    int type = 0;
    int userId = 0;
};
// Returns an empty optional when no row with this id is visible to the user; a query error comes
// back as a Failure instead.
Result<std::optional<ClassInfo>> FindClass(int classId) {
    auto q =
        Exec(QStringLiteral("Select FType, FUserID From tblClass Where FID=? and FUserID in (0,?)"),
             {classId, CurUserID});
    if (!q) return Failure{q.message()};
    if (!q->next()) return std::optional<ClassInfo>();
    return std::optional<ClassInfo>(ClassInfo{q->value(0).toInt(), q->value(1).toInt()});
}

// Shared rows, with owner 0, are never deletable. An own row may go unless a record in its type's
// table still has FType equal to its id; for example, a type-2 category with id 7 is InUse while
// tblTxl holds a row with FType 7.
Result<ClassChange> DeleteVerdict(int classId) {
    const auto found = FindClass(classId);
    if (!found) return Failure{found.message()};
    if (!found.value()) return ClassChange::Missing;
    const ClassInfo info = *found.value();
    if (info.userId == 0) return ClassChange::System;
    const QString table = ClassTable(info.type);
    if (table.isEmpty()) return ClassChange::Done;  // a type no records refer to
    const auto used = DM->HasRecords(table, QStringLiteral("FType"), classId);
    if (!used) return Failure{used.message()};
    return *used ? ClassChange::InUse : ClassChange::Done;
}

}  // namespace

// ---- options, autostart, automatic sign-in -------------------------------------------------

GeneralSettings LoadGeneralSettings(const QString& program) {
    GeneralSettings s;
    s.hourWarn = Option(Opt::HourWarn);
    s.autoHelp = Option(Opt::AutoHelp);
    s.autoDel = Option(Opt::AutoDel);
    s.autoClose = Option(Opt::AutoClose);
    s.balloon = Option(Opt::Balloon);
    // The time-out is read only when auto close is on, and reading it also updates the TimeOut
    // global; otherwise timeOut keeps the struct's default.
    if (s.autoClose) {
        TimeOut = Option(Opt::TimeOut);
        s.timeOut = QString::number(TimeOut);
    }
    s.workLogPass = Option(Opt::WorkLogPass);
    // Autostart is read from the entry for this program's path, not from the stored options.
    s.autoRun = IsAutoRun(QString::fromLatin1(AutoRunName), program);
    // Automatic sign-in comes from the global flag that SetAutoLogin keeps up to date.
    s.autoLogin = AutoLogin;
    const NetSendSettings net = LoadNetSendSettings();
    s.netSendListen = net.listen;
    s.netSendAllNetworks = net.scope == NetSendScope::All;
    s.netSendPort = net.port;
    s.dailyBackup = DailyCopyEnabled();
    s.safeLockMinutes = SafeIdleMinutes();
    return s;
}

// Accepts a number from 1 to 99 with surrounding whitespace: " 15 " gives 15, while "", "0" or
// "100" give nothing.
std::optional<int> TimeOutSeconds(const QString& text) {
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    if (!ok || seconds < 1 || seconds > 99) return std::nullopt;
    return seconds;
}

// Every bound is checked before anything is written, so one bad value stores nothing at all; the
// time-out is checked only when auto close is on.
Status ApplyGeneralSettings(const GeneralSettings& settings, const GeneralSettings& loaded,
                            const QString& program) {
    const std::optional<int> seconds = TimeOutSeconds(settings.timeOut);
    if (settings.autoClose && !seconds) return Failure{Tr("请输入1到99之间的秒数！")};
    if (settings.netSendPort < 1 || settings.netSendPort > 65535)
        return Failure{Tr("端口必须是1到65535之间的整数！")};
    if (settings.safeLockMinutes < 1 || settings.safeLockMinutes > SafeIdleMaxMinutes)
        return Failure{Tr("密码保管箱的自动锁定时间必须是1到%1分钟！").arg(SafeIdleMaxMinutes)};

    const NetSendScope scope = settings.netSendAllNetworks ? NetSendScope::All : NetSendScope::Lan;
    QList<OptionValue> options = {
        {Opt::HourWarn, settings.hourWarn},
        {Opt::AutoHelp, settings.autoHelp},
        {Opt::AutoDel, settings.autoDel},
        {Opt::AutoClose, settings.autoClose},
        {Opt::Balloon, settings.balloon},
        {Opt::WorkLogPass, settings.workLogPass},
        {Opt::NetSendListen, NetSendListenOptionValue(settings.netSendListen, scope)},
        {Opt::NetSendPort, settings.netSendPort},
        {Opt::DailyBackup, settings.dailyBackup},
        {Opt::SafeLockMinutes, settings.safeLockMinutes},
    };
    // TimeOut is stored only while auto close is on, so switching the box off leaves the last
    // stored seconds in place.
    if (settings.autoClose) options.append({Opt::TimeOut, *seconds});
    // All options are stored in a single StoreOptions call for the signed-in user.
    if (Status stored = StoreOptions(CurUserID, options); !stored) return SaveFailed(stored);

    // What the running program reads from its caches. Switching AutoDel off waits for the next
    // start, as the other cached flags do; switching it on clears the expired reminders now.
    NeedWorkLogPass = settings.workLogPass;
    if (settings.autoClose) TimeOut = *seconds;
    if (settings.autoDel) {
        AutoDel = true;
        if (Status deleted = DeleteExpiredWarns(Today()); !deleted) return deleted;
    }
    // Only a change of the box touches the entry: an entry of another copy of the program,
    // which the box shows unticked, is not removed by merely confirming the dialog.
    if (settings.autoRun != loaded.autoRun &&
        !SetAutoRun(QString::fromLatin1(AutoRunName), program, settings.autoRun))
        return Failure{settings.autoRun ? Tr("无法设置开机自动运行！")
                                        : Tr("无法取消开机自动运行！")};
    // ApplyNetSendSettings runs last, after the listen and port options are stored, and its Status
    // becomes the result.
    return ApplyNetSendSettings();
}

// Counts every user row; if the query yields no row, the count is 0.
Result<int> UserCount() {
    auto q = Exec(QStringLiteral("Select Count(*) From tblUser"));
    if (!q) return Failure{q.message()};
    return q->next() ? q->value(0).toInt() : 0;
}

Status SetAutoLogin(bool on) {
    if (on) {
        if (!StoreAutoLoginUser(CurUserID)) return Failure{Tr("无法保存自动登陆设置！")};
    } else {
        // Removing a value that is not there is no failure; one that stays is.
        (void)ForgetAutoLoginUser();
        if (!ReadAppReg(AutoLoginSettingName()).isEmpty())
            return Failure{Tr("无法取消自动登陆设置！")};
    }
    // The global flag changes only after the stored value did.
    AutoLogin = on;
    return {};
}

// ---- passwords -----------------------------------------------------------------------------

Result<PasswordChange> ChangeLoginPassword(const PasswordBoxes& boxes) {
    return ChangePassword(boxes, false);
}

Result<PasswordChange> ChangeExtPassword(const PasswordBoxes& boxes) {
    return ChangePassword(boxes, true);
}

// ---- other users ---------------------------------------------------------------------------

Result<QList<UserRow>> LoadUsers() {
    // Ordered by FID, so the dialog's grid keeps a stable order.
    auto q = Exec(QStringLiteral("Select FID, FName From tblUser Order By FID"));
    if (!q) return Failure{q.message()};
    QList<UserRow> rows;
    while (q->next()) rows.append({q->value(0).toInt(), q->value(1).toString()});
    return rows;
}

bool IsUsersPassword(int userId, const QString& password) {
    return DM->CheckPassword(userId, password);
}

bool IsUsersExtPassword(int userId, const QString& extPassword) {
    return DM->CheckUserExtPassword(userId, extPassword);
}

// Refuses the signed-in user, and requires both the other user's password and additional password
// before DeleteUser runs.
Result<UserAction> DeleteOtherUser(int userId, const QString& password,
                                   const QString& extPassword) {
    if (userId == CurUserID) return UserAction::OwnUser;
    if (!IsUsersPassword(userId, password)) return UserAction::WrongPassword;
    if (!IsUsersExtPassword(userId, extPassword)) return UserAction::WrongExtPassword;
    if (Status deleted = DM->DeleteUser(userId); !deleted) return Failure{deleted.message()};
    return UserAction::Done;
}

Result<UserAction> MergeOtherUser(int userId, const QString& password, const QString& extPassword,
                                  const Vault* mine) {
    if (userId == CurUserID) return UserAction::OwnUser;
    if (!IsUsersPassword(userId, password)) return UserAction::WrongPassword;
    // The password safe is the one thing guarded by the additional password: without it, or
    // without the signed-in user's safe open to take the entries, the safe stays with its
    // owner.
    std::function<Status()> moveSafe;
    std::unique_ptr<Vault> theirs;
    // The password safe moves only when all of these hold: a vault of the signed-in user is given,
    // it is unlocked, and the other user's additional password is correct.
    if (mine && mine->isUnlocked() && IsUsersExtPassword(userId, extPassword)) {
        theirs = UserVault(userId);
        // Unlocked when it has a key; entries still in the old form move without one.
        const auto opened = theirs->unlock(extPassword, *DM);
        if (!opened) return Failure{opened.message()};
        // The lambda captures theirs by reference, so it stays valid only while this function
        // runs, which covers the MoveUserData call below.
        moveSafe = [&theirs, mine] { return MoveSafeEntries(*theirs, *mine); };
    }
    // moveSafe is left empty when any condition above failed.
    if (Status moved = DM->MoveUserData(QString::number(userId), CurUserIDStr, moveSafe); !moved)
        return Failure{moved.message()};
    return UserAction::Done;
}

// ---- categories ----------------------------------------------------------------------------

QString ClassTable(int type) {
    switch (type) {
        case 1:
            return QStringLiteral("tblWorkLog");
        case 2:
            return QStringLiteral("tblTxl");
        case 3:
            return QStringLiteral("tblPrivate");
        default:
            return {};
    }
}

// Shared rows, with FUserID 0, come first, then the user's own rows, each group ordered by FID.
Result<QList<ClassRow>> LoadClassRows(int type) {
    auto q = Exec(QStringLiteral("Select FID, FName, FUserID From tblClass Where FType=? and "
                                 "FUserID in (0,?) Order By FUserID, FID"),
                  {type, CurUserID});
    if (!q) return Failure{q.message()};
    QList<ClassRow> rows;
    while (q->next())
        rows.append({q->value(0).toInt(), q->value(1).toString(), q->value(2).toInt()});
    return rows;
}

// The duplicate check and the insert run in one transaction; the new id comes from lastInsertId,
// so the dialog can select the new row.
Result<ClassAdded> AddCategory(int type, const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty()) return ClassAdded{ClassChange::EmptyName};
    Transaction transaction;
    if (!transaction.began()) return Failure{transaction.began().message()};
    auto same = Exec(QStringLiteral("Select FID From tblClass Where FType=? and FUserID in (0,?) "
                                    "and FName=?"),
                     {type, CurUserID, n});
    if (!same) return Failure{same.message()};
    if (same->next()) return ClassAdded{ClassChange::Duplicate};
    auto insert = Exec(QStringLiteral("Insert Into tblClass(FName, FType, FUserID) Values(?,?,?)"),
                       {n, type, CurUserID});
    if (!insert) return Failure{insert.message()};
    const int id = insert->lastInsertId().toInt();
    if (Status committed = transaction.commit(); !committed) return Failure{committed.message()};
    return ClassAdded{ClassChange::Done, id};
}

// Shared rows may be renamed as well as own ones; the result is Missing when no visible row has
// this id, and an empty trimmed name is refused.
Result<ClassChange> RenameCategory(int classId, const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty()) return ClassChange::EmptyName;
    auto update =
        Exec(QStringLiteral("Update tblClass Set FName=? Where FID=? and FUserID in (0,?)"),
             {n, classId, CurUserID});
    if (!update) return Failure{update.message()};
    return update->numRowsAffected() > 0 ? ClassChange::Done : ClassChange::Missing;
}

Result<ClassChange> CheckDeleteCategory(int classId) {
    return DeleteVerdict(classId);
}

Result<ClassChange> DeleteCategory(int classId) {
    // The check and the delete go together, so that a record saved in between is never left
    // pointing at a category that is gone.
    Transaction transaction;
    if (!transaction.began()) return Failure{transaction.began().message()};
    const auto verdict = DeleteVerdict(classId);
    if (!verdict) return Failure{verdict.message()};
    if (*verdict != ClassChange::Done) return *verdict;
    // Deletes only a row owned by the user; DeleteVerdict has already refused the shared ones.
    auto removed = Exec(QStringLiteral("Delete From tblClass Where FID=? and FUserID=?"),
                        {classId, CurUserID});
    if (!removed) return Failure{removed.message()};
    if (Status committed = transaction.commit(); !committed) return Failure{committed.message()};
    return ClassChange::Done;
}
