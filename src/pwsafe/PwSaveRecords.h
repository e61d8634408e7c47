#pragma once
// The password safe as stored: tblPrivate rows of one user, each an account name, a remark, a
// category and the password sealed under the user's vault key (pwsafe/Vault.h). Account names,
// remarks and categories stay in the clear, so that they can be listed and searched. Lists
// never carry the password; it is opened only for the one entry the editor shows or the user
// copies. Every routine works on the safe of an unlocked Vault (its user and connection) and
// answers Vault::lockedFailure() on a locked one.

#include "core/Result.h"

#include <QList>
#include <QString>

#include <optional>

// One row of the list window: everything but the password.
struct PwSaveRow {
    int id = -1;
    int type = -1;  // tblClass.FID of a password-safe category, -1 when none
    QString title;  // the account
    QString info;   // the remark
};

// One entry as the editor shows it, the password deciphered.
struct PwSaveEntry {
    PwSaveRow row;
    QString password;
};

// What the editor holds when the user saves.
struct PwSaveEdit {
    int type = -1;
    QString title;  // stored trimmed; must not be empty
    QString password;
    QString info;
};

class Vault;

// The user's entries by account name; typeId -1 gives every category.
Result<QList<PwSaveRow>> OpenByType(const Vault& vault, int typeId);
// The user's entries whose account or remark contains `keyword` (taken literally, blanks at
// both ends dropped), whatever their category, by account name.
Result<QList<PwSaveRow>> SearchPwSave(const Vault& vault, const QString& keyword);
// The user's entries whose account is exactly `title`.
Result<QList<PwSaveRow>> FindPwSave(const Vault& vault, const QString& title);
// One entry of the user, password opened; nothing when there is no such entry (or it belongs
// to someone else).
Result<std::optional<PwSaveEntry>> LoadPwSave(const Vault& vault, int id);
// The password of one of the user's entries; nothing when the entry is gone.
Result<std::optional<QString>> PwSavePassword(const Vault& vault, int id);
// Adds (id -1) or changes an entry of the user; answers its id. An empty account is refused
// with "账号不能空！", an entry that is gone with "未找到相关的记录！".
Result<int> SavePwSave(const Vault& vault, int id, const PwSaveEdit& edit);
// Adds entries all together or not at all (an import); answers their ids.
Result<QList<int>> AddPwSaves(const Vault& vault, const QList<PwSaveEdit>& edits);
// Deletes one of the user's entries, overwriting it in the database file; an entry that is
// already gone is no failure.
Status DeletePwSave(const Vault& vault, int id);
