/*
 * Reads and writes the favourite-address tables for one user at a time, and every query filters on
 * FUserID so that only shared rows (0) and the user's own rows are seen. Each routine that changes
 * or deletes a row first asks OwnerOf who owns it. A missing or foreign row becomes NotFound and a
 * shared row is refused. The owner is then repeated in the statement's own Where clause, so a row
 * whose owner changed in between affects nothing and is also reported as not found. Exec failures
 * are passed up as their message or status.
 */
#include "UrlRecords.h"

#include "UrlLinks.h"

#include "core/Sql.h"

#include <QCoreApplication>

namespace {

// Every message of this file is looked up in the one translation context "Urls", whatever code
// calls it.
QString tr(const char* text) {
    return QCoreApplication::translate("Urls", text);
}

// Used for a row that is missing, belongs to another user, or was touched by no statement.
QString NotFound() {
    return tr("未找到相关的记录！");
}

// Rows of user 0 are the shared ones: nobody may add to them through the program.
QString NoUser() {
    return tr("请先登录！");
}

// Who owns the row `id` of `table` when `userId` may see it: 0 for a shared row, `userId` for
// the user's own; nothing when there is no such row or it belongs to someone else.
Result<std::optional<int>> OwnerOf(const QString& table, int id, int userId) {
    // The In (0,?) filter makes a foreign row look the same as a missing one: both give no row.
    // For user 7, a row of user 3 answers nothing, a shared row answers 0 and a row of user 7
    // answers 7.
    auto q =
        Exec(QStringLiteral("Select FUserID From %1 Where FID=? And FUserID In (0,?)").arg(table),
             {id, userId});
    if (!q) return Failure{q.message()};
    if (!q->next()) return std::optional<int>();
    return std::optional<int>(q->value(0).toInt());
}

}  // namespace

Result<QList<UrlClass>> LoadUrlClasses(int userId) {
    // Ordering by FID interleaves shared and own classes by id rather than grouping them.
    auto q = Exec(QStringLiteral("Select FID, FName, FUserID From tblUrlClass "
                                 "Where FUserID=0 Or FUserID=? Order By FID"),
                  {userId});
    if (!q) return Failure{q.message()};
    QList<UrlClass> classes;
    while (q->next())
        classes.append({q->value(0).toInt(), q->value(1).toString(), q->value(2).toInt()});
    return classes;
}

Result<QList<UrlEntry>> LoadUrls(int classId, int userId) {
    auto q = Exec(QStringLiteral("Select FID, FClassID, FUrl, FText, FUserID From tblUrl "
                                 "Where FClassID=? And (FUserID=? Or FUserID=0) Order By FID"),
                  {classId, userId});
    if (!q) return Failure{q.message()};
    QList<UrlEntry> urls;
    while (q->next())
        urls.append({q->value(0).toInt(), q->value(1).toInt(), q->value(2).toString(),
                     q->value(3).toString(), q->value(4).toInt()});
    return urls;
}

Result<int> AddUrlClass(const QString& name, int userId) {
    const QString trimmed = name.trimmed();
    // The user is checked before the name, so a signed-out caller is told to sign in even when the
    // name is empty too.
    if (userId <= 0) return Failure{NoUser()};
    if (trimmed.isEmpty()) return Failure{tr("请输入分类名称！")};
    auto q = Exec(QStringLiteral("Insert Into tblUrlClass (FName, FUserID) Values (?, ?)"),
                  {trimmed, userId});
    if (!q) return Failure{q.message()};
    return q->lastInsertId().toInt();
}

Status DeleteUrlClass(int classId, int userId) {
    const auto owner = OwnerOf(QStringLiteral("tblUrlClass"), classId, userId);
    if (!owner) return owner.status();
    if (!owner->has_value()) return Failure{NotFound()};
    // A shared class is refused before anything is deleted.
    if (**owner == 0) return Failure{tr("不能删除系统自带分类！")};

    // The confirmation promises the addresses go with their class: both or neither.
    Transaction transaction;
    if (!transaction.began()) return transaction.began();
    // Every address of the class goes, whoever owns it, before the class row itself.
    const auto urls = Exec(QStringLiteral("Delete From tblUrl Where FClassID=?"), {classId});
    if (!urls) return urls.status();
    const auto cls = Exec(QStringLiteral("Delete From tblUrlClass Where FID=? And FUserID=?"),
                          {classId, userId});
    if (!cls) return cls.status();
    // No row here means the class went between OwnerOf and this delete; returning before commit()
    // leaves the address deletions uncommitted.
    if (cls->numRowsAffected() != 1) return Failure{NotFound()};
    return transaction.commit();
}

Result<int> AddUrl(int classId, const QString& url, const QString& text, int userId) {
    const QString address = url.trimmed();
    if (userId <= 0) return Failure{NoUser()};
    // StorableAddress answers a Status, which is turned into a Failure because this routine
    // answers an id.
    if (Status storable = StorableAddress(address); !storable) return Failure{storable.message()};
    // Only into a class the user sees: an address filed under someone else's class (or under
    // one that is gone) would be lost to every list.
    auto q = Exec(QStringLiteral("Insert Into tblUrl (FClassID, FUrl, FText, FUserID) "
                                 "Select ?, ?, ?, ? Where Exists (Select 1 From tblUrlClass "
                                 "Where FID=? And FUserID In (0,?))"),
                  {classId, address, text.trimmed(), userId, classId, userId});
    if (!q) return Failure{q.message()};
    // The Insert…Select writes nothing when Exists finds no class the user sees, so zero affected
    // rows means the class is missing or foreign.
    if (q->numRowsAffected() != 1) return Failure{NotFound()};
    return q->lastInsertId().toInt();
}

Status ChangeUrl(int urlId, const QString& url, const QString& text, int userId) {
    const QString address = url.trimmed();
    // The address is checked before the owner lookup, so an unstorable address is refused even for
    // an id that does not exist.
    if (Status storable = StorableAddress(address); !storable) return storable;
    const auto owner = OwnerOf(QStringLiteral("tblUrl"), urlId, userId);
    if (!owner) return owner.status();
    if (!owner->has_value()) return Failure{NotFound()};
    if (**owner == 0) return Failure{tr("不能修改系统自带网址！")};
    auto q = Exec(QStringLiteral("Update tblUrl Set FUrl=?, FText=? Where FID=? And FUserID=?"),
                  {address, text.trimmed(), urlId, userId});
    if (!q) return q.status();
    // The owner is repeated in the Where clause, so a row that is no longer the user's updates
    // nothing and is reported not found.
    if (q->numRowsAffected() != 1) return Failure{NotFound()};
    return {};
}

Status DeleteUrl(int urlId, int userId) {
    const auto owner = OwnerOf(QStringLiteral("tblUrl"), urlId, userId);
    if (!owner) return owner.status();
    if (!owner->has_value()) return Failure{NotFound()};
    if (**owner == 0) return Failure{tr("不能删除系统自带网址！")};
    auto q = Exec(QStringLiteral("Delete From tblUrl Where FID=? And FUserID=?"), {urlId, userId});
    if (!q) return q.status();
    // Zero rows means the address went, or changed owner, after OwnerOf looked.
    if (q->numRowsAffected() != 1) return Failure{NotFound()};
    return {};
}
