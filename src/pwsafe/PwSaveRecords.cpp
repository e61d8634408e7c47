#include "PwSaveRecords.h"

#include "core/Ciphers.h"
#include "core/Collation.h"
#include "core/Globals.h"
#include "core/Keys.h"
#include "core/Sql.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("PwSaveRecords", text);
}

const QString Columns = QStringLiteral("Select FID,FInfo,FType,FTitle From tblPrivate ");

// The rows of `q` (read in the order of their ids) by account name, in the program's one order
// of names: the database would order them by code points, "Bank" before "alipay".
Result<QList<PwSaveRow>> ReadRows(Result<QSqlQuery> q) {
    if (!q) return Failure{q.message()};
    QList<PwSaveRow> rows;
    while (q->next()) {
        PwSaveRow r;
        r.id = q->value(0).toInt();
        r.info = q->value(1).toString();
        r.type = q->value(2).isNull() ? -1 : q->value(2).toInt();
        r.title = q->value(3).toString();
        rows.append(std::move(r));
    }
    SortByText(rows, [](const PwSaveRow& r) { return r.title; });
    return rows;
}

Failure KeyMissing() {
    return Failure{tr("密码保管箱的密钥不可用（keys.ini），无法读写密码。")};
}

}  // namespace

QString EncipherPassword(const QString& password) {
    return HexCrypt(password, Keys().pwSafe, 'a');
}

QString DecipherPassword(const QString& stored) {
    return HexCrypt(stored, Keys().pwSafe, 'x');
}

Result<QList<PwSaveRow>> OpenByType(int typeId) {
    if (typeId == -1)
        return ReadRows(Exec(Columns + QStringLiteral("Where FUserID=? Order By FID"),
                             {CurUserID}));
    return ReadRows(Exec(Columns + QStringLiteral("Where FUserID=? and FType=? Order By FID"),
                         {CurUserID, typeId}));
}

Result<QList<PwSaveRow>> SearchPwSave(const QString& keyword) {
    const QString k = keyword.trimmed();
    const LikeClause title = ContainsText(QStringLiteral("FTitle"), k);
    const LikeClause info = ContainsText(QStringLiteral("FInfo"), k);
    return ReadRows(Exec(Columns + QStringLiteral("Where FUserID=? and (") + title.sql +
                             QStringLiteral(" or ") + info.sql +
                             QStringLiteral(") Order By FID"),
                         {CurUserID, title.value, info.value}));
}

Result<std::optional<PwSaveEntry>> LoadPwSave(int id) {
    auto q = Exec(QStringLiteral("Select FID,FInfo,FType,FTitle,FPw From tblPrivate "
                                 "Where FID=? and FUserID=?"),
                  {id, CurUserID});
    if (!q) return Failure{q.message()};
    if (!q->next()) return std::optional<PwSaveEntry>();
    const QString stored = q->value(4).toString();
    if (!stored.trimmed().isEmpty() && Keys().pwSafe.isEmpty()) return KeyMissing();
    PwSaveEntry e;
    e.row.id = q->value(0).toInt();
    e.row.info = q->value(1).toString();
    e.row.type = q->value(2).isNull() ? -1 : q->value(2).toInt();
    e.row.title = q->value(3).toString();
    e.password = DecipherPassword(stored);
    return std::optional<PwSaveEntry>(std::move(e));
}

Result<std::optional<QString>> PwSavePassword(int id) {
    auto entry = LoadPwSave(id);
    if (!entry) return Failure{entry.message()};
    if (!*entry) return std::optional<QString>();
    return std::optional<QString>((*entry)->password);
}

Result<int> SavePwSave(int id, const PwSaveEdit& edit) {
    const QString title = edit.title.trimmed();
    if (title.isEmpty()) return Failure{tr("账号不能空！")};
    if (Keys().pwSafe.isEmpty()) return KeyMissing();
    const QString stored = EncipherPassword(edit.password);
    if (id < 0) {
        auto q = Exec(QStringLiteral("Insert Into tblPrivate (FInfo,FType,FTitle,FPw,FUserID) "
                                     "Values (?,?,?,?,?)"),
                      {edit.info, edit.type, title, stored, CurUserID});
        if (!q) return Failure{q.message()};
        return q->lastInsertId().toInt();
    }
    auto q = Exec(QStringLiteral("Update tblPrivate Set FInfo=?,FType=?,FTitle=?,FPw=? "
                                 "Where FID=? and FUserID=?"),
                  {edit.info, edit.type, title, stored, id, CurUserID});
    if (!q) return Failure{q.message()};
    if (q->numRowsAffected() < 1) return Failure{tr("未找到相关的记录！")};
    return id;
}

Status DeletePwSave(int id) {
    auto q = Exec(QStringLiteral("Delete From tblPrivate Where FID=? and FUserID=?"), {id, CurUserID});
    if (!q) return Failure{q.message()};
    return {};
}
