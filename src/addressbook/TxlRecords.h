#pragma once
// Address-book entries as they are stored in tblTxl, one user's at a time. The list window
// reads them all once and filters and sorts them in memory (TxlTable); every change is written
// through these routines at once.

#include "core/Result.h"

#include <QList>
#include <QString>

// One row of tblTxl.
struct Contact {
    int id = -1;  // FID; -1 before the row is written
    QString name;
    QString homeTel;
    QString qq;
    QString email;
    QString company;
    QString address;
    QString info;   // remarks, several lines
    int type = -1;  // category id (tblClass.FID of type 2); -1 when none
    QString mobile;
    QString tel;  // office phone
    int userId = 0;
    QString postCode;

    bool operator==(const Contact&) const = default;
};

// The text fields of an entry, for searching, sorting and the vCard mapping.
enum class ContactField { Name, HomeTel, QQ, Email, Company, Address, Info, Mobile, Tel, PostCode };
QString& FieldOf(Contact& c, ContactField field);
const QString& FieldOf(const Contact& c, ContactField field);

// The entries of the search list "姓名", "办公电话", "家庭电话", "手机", "单位", "地址", "QQ号",
// "Email", in that order: the field searched, and its column name.
inline constexpr int SearchFieldCount = 8;
ContactField SearchField(int index);
QString SearchFieldName(int index);  // "FName", … ; empty for an index outside the list

// Every entry of `userId`, in the database's row order.
Result<QList<Contact>> LoadContacts(int userId);
// Writes a new row for `c` (its id is ignored) and answers the new id.
Result<int> AddContact(const Contact& c);
// Writes `c` over its row; only a row of c.userId is changed. "未找到相关的记录！" when the row
// is gone.
Status ChangeContact(const Contact& c);
// Deletes the row `id` of `userId`; a row that is already gone is no failure.
Status DeleteContact(int id, int userId);
// Appends all of `contacts` for `userId` under the category `type`, all or nothing; answers them
// with their new ids.
Result<QList<Contact>> AppendContacts(QList<Contact> contacts, int userId, int type);

// The text of a missing row.
QString RecordNotFoundText();
