#pragma once
// Categories of the work log, the address book and the password safe: rows of tblClass told
// apart by FType; FUserID 0 marks a category every user is offered.

#include "core/Result.h"

#include <QList>
#include <QString>

enum CategoryType { WorkLogCategory = 1, AddressBookCategory = 2, PasswordCategory = 3 };

struct Category {
    QString id;  // tblClass.FID as decimal text, as the combo box keeps it
    QString name;
};

// The categories of `type` offered to the signed-in user, in the database's row order.
Result<QList<Category>> LoadCategories(int type);
