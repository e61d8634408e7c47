/*
 * Reads and writes the signed-in user's rows of tblPrivate. Every function requires an unlocked
 * Vault and binds its userId, so rows are limited to that user. List queries share one column
 * list, RowOf and ReadRows. Passwords pass only through LoadPwSave and the save functions, sealed
 * and opened by the Vault together with the row's id.
 */
#include "PwSaveRecords.h"

#include "Vault.h"
#include "core/Collation.h"
#include "core/Sql.h"

#include <QCoreApplication>

namespace {

// Free functions have no QObject tr, so translations go through the "PwSaveRecords" context.
QString tr(const char* text) {
    return QCoreApplication::translate("PwSaveRecords", text);
}

// Column order fixes the indices RowOf reads; LoadPwSave appends FPw as index 4. The trailing
// space lets a Where clause follow directly.
const QString Columns = QStringLiteral("Select FID,FInfo,FType,FTitle From tblPrivate ");

PwSaveRow RowOf(const QSqlQuery& q) {
    PwSaveRow r;
    r.id = q.value(0).toInt();
    r.info = q.value(1).toString();
    r.type = q.value(2).isNull() ? -1 : q.value(2).toInt();
    r.title = q.value(3).toString();
    return r;
}

// The rows of `q` (read in the order of their ids) by account name, in the program's one order
// of names: the database would order them by code points, "Bank" before "alipay".
Result<QList<PwSaveRow>> ReadRows(Result<QSqlQuery> q) {
    if (!q) return Failure{q.message()};
    QList<PwSaveRow> rows;
    while (q->next()) rows.append(RowOf(*q));
    SortByText(rows, [](const PwSaveRow& r) { return r.title; });
    return rows;
}

// One new entry inside the caller's transaction: its id is bound to its sealed password, so
// the row is made first and sealed once its id is known.
Result<int> Insert(const Vault& vault, const PwSaveEdit& edit, const QString& title) {
    auto q = ExecOn(vault.database(),
                    QStringLiteral("Insert Into tblPrivate (FInfo,FType,FTitle,FPw,FUserID) "
                                   "Values (?,?,?,'',?)"),
                    {edit.info, edit.type, title, vault.userId()});
    if (!q) return Failure{q.message()};
    // If sealing or the update fails, the row still holds its empty FPw; the caller returns before
    // committing.
    const int id = q->lastInsertId().toInt();
    const auto sealed = vault.seal(id, edit.password);
    if (!sealed) return Failure{sealed.message()};
    auto set = ExecOn(vault.database(), QStringLiteral("Update tblPrivate Set FPw=? Where FID=?"),
                      {*sealed, id});
    if (!set) return Failure{set.message()};
    return id;
}

}  // namespace

Result<QList<PwSaveRow>> OpenByType(const Vault& vault, int typeId) {
    if (!vault.isUnlocked()) return Vault::lockedFailure();
    if (typeId == -1)
        return ReadRows(ExecOn(vault.database(),
                               Columns + QStringLiteral("Where FUserID=? Order By FID"),
                               {vault.userId()}));
    return ReadRows(ExecOn(vault.database(),
                           Columns + QStringLiteral("Where FUserID=? and FType=? Order By FID"),
                           {vault.userId(), typeId}));
}

Result<QList<PwSaveRow>> SearchPwSave(const Vault& vault, const QString& keyword) {
    if (!vault.isUnlocked()) return Vault::lockedFailure();
    const QString k = keyword.trimmed();
    const LikeClause title = ContainsText(QStringLiteral("FTitle"), k);
    const LikeClause info = ContainsText(QStringLiteral("FInfo"), k);
    // Values bind in placeholder order: user id, then the account clause's value, then the remark
    // clause's.
    return ReadRows(ExecOn(vault.database(),
                           Columns + QStringLiteral("Where FUserID=? and (") + title.sql +
                               QStringLiteral(" or ") + info.sql + QStringLiteral(") Order By FID"),
                           {vault.userId(), title.value, info.value}));
}

Result<QList<PwSaveRow>> FindPwSave(const Vault& vault, const QString& title) {
    if (!vault.isUnlocked()) return Vault::lockedFailure();
    // Exact match on the trimmed account name; several entries may share it.
    return ReadRows(ExecOn(vault.database(),
                           Columns + QStringLiteral("Where FUserID=? and FTitle=? Order By FID"),
                           {vault.userId(), title.trimmed()}));
}

Result<std::optional<PwSaveEntry>> LoadPwSave(const Vault& vault, int id) {
    if (!vault.isUnlocked()) return Vault::lockedFailure();
    auto q = ExecOn(vault.database(),
                    QStringLiteral("Select FID,FInfo,FType,FTitle,FPw From tblPrivate "
                                   "Where FID=? and FUserID=?"),
                    {id, vault.userId()});
    if (!q) return Failure{q.message()};
    // No row (an unknown id or another user's) is a success with no entry, distinct from a
    // failure.
    if (!q->next()) return std::optional<PwSaveEntry>();
    PwSaveEntry e;
    e.row = RowOf(*q);
    // A password that fails to open fails the whole load.
    const auto password = vault.open(e.row.id, q->value(4).toString());
    if (!password) return Failure{password.message()};
    e.password = *password;
    return std::optional<PwSaveEntry>(std::move(e));
}

Result<std::optional<QString>> PwSavePassword(const Vault& vault, int id) {
    auto entry = LoadPwSave(vault, id);
    if (!entry) return Failure{entry.message()};
    if (!*entry) return std::optional<QString>();
    return std::optional<QString>((*entry)->password);
}

Result<int> SavePwSave(const Vault& vault, int id, const PwSaveEdit& edit) {
    const QString title = edit.title.trimmed();
    // The title is checked before the lock, so an empty account is refused even on a locked safe.
    if (title.isEmpty()) return Failure{tr("账号不能空！")};
    if (!vault.isUnlocked()) return Vault::lockedFailure();
    if (id < 0) {
        Transaction transaction(vault.database());
        if (!transaction.began()) return Failure{transaction.began().message()};
        const auto added = Insert(vault, edit, title);
        // Returning here leaves the transaction uncommitted.
        if (!added) return added;
        if (Status committed = transaction.commit(); !committed)
            return Failure{committed.message()};
        return added;
    }
    const auto sealed = vault.seal(id, edit.password);
    if (!sealed) return Failure{sealed.message()};
    auto q = ExecOn(vault.database(),
                    QStringLiteral("Update tblPrivate Set FInfo=?,FType=?,FTitle=?,FPw=? "
                                   "Where FID=? and FUserID=?"),
                    {edit.info, edit.type, title, *sealed, id, vault.userId()});
    if (!q) return Failure{q.message()};
    // Zero rows means the id is absent or belongs to another user.
    if (q->numRowsAffected() < 1) return Failure{tr("未找到相关的记录！")};
    return id;
}

Result<QList<int>> AddPwSaves(const Vault& vault, const QList<PwSaveEdit>& edits) {
    if (!vault.isUnlocked()) return Vault::lockedFailure();
    Transaction transaction(vault.database());
    if (!transaction.began()) return Failure{transaction.began().message()};
    QList<int> ids;
    for (const PwSaveEdit& edit : edits) {
        const QString title = edit.title.trimmed();
        // One blank account fails the whole batch before commit. With three edits and the second
        // blank, no ids come back.
        if (title.isEmpty()) return Failure{tr("账号不能空！")};
        const auto added = Insert(vault, edit, title);
        if (!added) return Failure{added.message()};
        ids.append(*added);
    }
    if (Status committed = transaction.commit(); !committed) return Failure{committed.message()};
    return ids;
}

Status DeletePwSave(const Vault& vault, int id) {
    if (!vault.isUnlocked()) return Vault::lockedFailure();
    auto q =
        ExecOn(vault.database(), QStringLiteral("Delete From tblPrivate Where FID=? and FUserID=?"),
               {id, vault.userId()});
    if (!q) return Failure{q.message()};
    // The connection overwrites what it deletes (secure_delete); the log still holds the
    // row's last page until it is folded in.
    if (q->numRowsAffected() > 0) CheckpointDatabase(vault.database());
    // Success also when nothing matched; the checkpoint runs only after a real deletion.
    return {};
}
