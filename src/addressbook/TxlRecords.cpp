/*
 * Reads, writes and deletes one user's rows of tblTxl on the ACMain connection, moving between
 * query columns and Contact fields by position. AddContact and AppendContacts both insert through
 * InsertSql and InsertRow, so they write the same twelve columns in the same order. AppendContacts
 * prepares that statement once and reuses it for every row inside one transaction. ChangeContact
 * and DeleteContact match on both FID and FUserID. FieldOf and the search tables map a field
 * choice to a Contact member and to a column name.
 */
#include "addressbook/TxlRecords.h"

#include "core/Sql.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("TxlRecords", text);
}

// Every column but FID, by name: a row is never written by position, so a reordered table
// cannot shift values into the wrong columns.
const QString InsertSql = QStringLiteral(
    "Insert Into tblTxl (FName, FHomeTel, FQQ, FEmail, FCompany, FAddress, FInfo, FType, "
    "FMobile, FTel, FUserID, FPostCode) Values (?,?,?,?,?,?,?,?,?,?,?,?)");

// A text column never holds NULL from us: an empty field is the empty text, as typed.
QVariant Text(const QString& s) {
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

}  // namespace

// Answers a reference into `c`, so a caller can read the chosen field or assign to it.
QString& FieldOf(Contact& c, ContactField field) {
    switch (field) {
        case ContactField::Name:
            return c.name;
        case ContactField::HomeTel:
            return c.homeTel;
        case ContactField::QQ:
            return c.qq;
        case ContactField::Email:
            return c.email;
        case ContactField::Company:
            return c.company;
        case ContactField::Address:
            return c.address;
        case ContactField::Info:
            return c.info;
        case ContactField::Mobile:
            return c.mobile;
        case ContactField::Tel:
            return c.tel;
        case ContactField::PostCode:
            return c.postCode;
    }
    // Reached only for a ContactField value that none of the cases names, such as a cast integer;
    // the name is the fallback.
    return c.name;
}

// The const overload reuses the mutable switch, and the reference it answers is const again.
const QString& FieldOf(const Contact& c, ContactField field) {
    return FieldOf(const_cast<Contact&>(c), field);
}

ContactField SearchField(int index) {
    // This order must match SearchFieldName's names: index 1 is ContactField::Tel here and "FTel"
    // there.
    static const ContactField fields[SearchFieldCount] = {
        ContactField::Name,    ContactField::Tel,     ContactField::HomeTel, ContactField::Mobile,
        ContactField::Company, ContactField::Address, ContactField::QQ,      ContactField::Email};
    // An index outside 0..7, such as -1, searches the name.
    return index >= 0 && index < SearchFieldCount ? fields[index] : ContactField::Name;
}

QString SearchFieldName(int index) {
    static const char* const names[SearchFieldCount] = {
        "FName", "FTel", "FHomeTel", "FMobile", "FCompany", "FAddress", "FQQ", "FEmail"};
    // Outside the list this answers a null QString, whereas SearchField falls back to the name.
    return index >= 0 && index < SearchFieldCount ? QString::fromLatin1(names[index]) : QString();
}

QString RecordNotFoundText() {
    return tr("未找到相关的记录！");
}

Result<QList<Contact>> LoadContacts(int userId) {
    QSqlQuery q(ACMain());
    // Forward only: tens of thousands of rows are read once, never scrolled back.
    q.setForwardOnly(true);
    if (!TryExec(q,
                 QStringLiteral("Select FID, FName, FHomeTel, FQQ, FEmail, FCompany, FAddress, "
                                "FInfo, FType, FMobile, FTel, FUserID, FPostCode "
                                "From tblTxl Where FUserID=?"),
                 {userId}))
        return DatabaseFailure(q);
    QList<Contact> list;
    while (q.next()) {
        Contact c;
        // Columns are read by their position in the Select list, from 0 for FID to 12 for
        // FPostCode. A column added to the Select shifts these indexes.
        c.id = q.value(0).toInt();
        c.name = q.value(1).toString();
        c.homeTel = q.value(2).toString();
        c.qq = q.value(3).toString();
        c.email = q.value(4).toString();
        c.company = q.value(5).toString();
        c.address = q.value(6).toString();
        c.info = q.value(7).toString();
        const QVariant type = q.value(8);
        bool ok = false;
        // A NULL FType becomes -1, meaning no category. A value that does not convert also becomes
        // -1 rather than the 0 that toInt answers on failure.
        c.type = type.isNull() ? -1 : type.toInt(&ok);
        if (!type.isNull() && !ok) c.type = -1;
        c.mobile = q.value(9).toString();
        c.tel = q.value(10).toString();
        c.userId = q.value(11).toInt();
        c.postCode = q.value(12).toString();
        list.append(std::move(c));
    }
    // An error raised while stepping through the rows fails the whole load instead of answering
    // part of the list.
    if (q.lastError().isValid()) return DatabaseFailure(q);
    return list;
}

namespace {

// The bind order follows InsertSql's column list exactly, and FID is left to the database. Type
// and user id are bound as integers, so a type of -1 is stored as -1.
bool InsertRow(QSqlQuery& q, const Contact& c) {
    q.addBindValue(Text(c.name));
    q.addBindValue(Text(c.homeTel));
    q.addBindValue(Text(c.qq));
    q.addBindValue(Text(c.email));
    q.addBindValue(Text(c.company));
    q.addBindValue(Text(c.address));
    q.addBindValue(Text(c.info));
    q.addBindValue(c.type);
    q.addBindValue(Text(c.mobile));
    q.addBindValue(Text(c.tel));
    q.addBindValue(c.userId);
    q.addBindValue(Text(c.postCode));
    return q.exec();
}

}  // namespace

Result<int> AddContact(const Contact& c) {
    QSqlQuery q(ACMain());
    // The statement is prepared before anything is bound; if either step fails, the query's error
    // is the failure.
    if (!q.prepare(InsertSql) || !InsertRow(q, c)) return DatabaseFailure(q);
    return q.lastInsertId().toInt();
}

Status ChangeContact(const Contact& c) {
    QSqlQuery q(ACMain());
    if (!TryExec(q,
                 QStringLiteral("Update tblTxl Set FName=?, FHomeTel=?, FQQ=?, FEmail=?, "
                                "FCompany=?, FAddress=?, FInfo=?, FType=?, FMobile=?, FTel=?, "
                                "FPostCode=? Where FID=? And FUserID=?"),
                 {Text(c.name), Text(c.homeTel), Text(c.qq), Text(c.email), Text(c.company),
                  Text(c.address), Text(c.info), c.type, Text(c.mobile), Text(c.tel),
                  Text(c.postCode), c.id, c.userId}))
        return DatabaseFailure(q);
    // Nothing matches when the row is gone or belongs to another user, and that is answered as the
    // not-found text instead of success.
    if (q.numRowsAffected() == 0) return Failure{RecordNotFoundText()};
    return {};
}

Status DeleteContact(int id, int userId) {
    // The affected-row count is not checked, so the answer is only the status of the execution.
    auto q = Exec(QStringLiteral("Delete From tblTxl Where FID=? And FUserID=?"), {id, userId});
    return q.status();
}

Result<QList<Contact>> AppendContacts(QList<Contact> contacts, int userId, int type) {
    // Every return before the commit below leaves this transaction uncommitted.
    Transaction t;
    if (!t.began()) return Failure{t.began().message()};
    QSqlQuery q(ACMain());
    // Prepared once; each InsertRow binds fresh values and executes the same statement instead of
    // preparing it again for every row.
    if (!q.prepare(InsertSql)) return DatabaseFailure(q);
    for (Contact& c : contacts) {
        // Each entry takes the caller's user and category, whatever it carried. Its new id is
        // written back, so the answered list holds the stored ids.
        c.userId = userId;
        c.type = type;
        if (!InsertRow(q, c)) return DatabaseFailure(q);
        c.id = q.lastInsertId().toInt();
    }
    if (Status done = t.commit(); !done) return Failure{done.message()};
    return contacts;
}
