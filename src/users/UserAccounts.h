#pragma once
// The users of the data folder: creating one, and signing in the user stored for automatic
// sign-in. The dialogs of this folder only ask and show; the work is done here.

#include "core/Result.h"

#include <QString>

#include <optional>

// Whether a user of that name exists (compared without letter case). When the question cannot
// be answered the answer is yes, so that a failing database never lets a name in twice.
bool UserNameTaken(const QString& name);

// The id of the user of that name (letter case of A-Z aside), or nothing.
std::optional<int> FindUserId(const QString& name);

// Whether `name` (trimmed already) can name a new user: not empty, and without control
// characters (a tab, a bell, a line break), which the login list cannot show.
Status CheckUserName(const QString& name);

// Makes the user row and its credential record (login password hashed, no additional
// password) together: the new user's id, or the failure with nothing of either left behind.
// A name that CheckUserName refuses is refused here too.
Result<int> CreateUser(const QString& name, const QString& password);

// The user signed in without the login dialog is kept per data folder: "UserNo" (the user's
// number enciphered with the auto-login key) in a settings group named after the canonical
// path of DataPath, so that a choice made in one data folder never signs anybody into another.
QString AutoLoginSettingName();
bool StoreAutoLoginUser(int userId);
bool ForgetAutoLoginUser();

// Signs in the user stored for this data folder when it has a credential record: the globals
// then describe that user and AutoLogin is set. A stored number without a record clears
// AutoLogin; text that is not a number we wrote leaves it alone. False when nobody was signed
// in this way.
bool AutoSignIn();
