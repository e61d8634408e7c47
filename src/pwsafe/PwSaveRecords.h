#pragma once
// The password safe as stored: tblPrivate rows of the signed-in user, each an account name, a
// remark, a category and the password enciphered with HexCrypt under the safe's key from
// keys.ini. Lists never carry the password; it is deciphered only for the one entry the
// editor shows or the user copies.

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

// The user's entries by account name; typeId -1 gives every category.
Result<QList<PwSaveRow>> OpenByType(int typeId);
// The user's entries whose account or remark contains `keyword` (taken literally, blanks at
// both ends dropped), whatever their category, by account name.
Result<QList<PwSaveRow>> SearchPwSave(const QString& keyword);
// One entry of the signed-in user, password deciphered; nothing when there is no such entry
// (or it belongs to someone else).
Result<std::optional<PwSaveEntry>> LoadPwSave(int id);
// The deciphered password of one of the user's entries; nothing when the entry is gone.
Result<std::optional<QString>> PwSavePassword(int id);
// Adds (id -1) or changes an entry of the signed-in user; answers its id. An empty account is
// refused with "账号不能空！", an entry that is gone with "未找到相关的记录！".
Result<int> SavePwSave(int id, const PwSaveEdit& edit);
// Deletes one of the user's entries; an entry that is already gone is no failure.
Status DeletePwSave(int id);

// The safe's ciphers with the key of keys.ini. An empty password is stored as "".
QString EncipherPassword(const QString& password);
QString DecipherPassword(const QString& stored);
