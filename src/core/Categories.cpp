/*
 * Reads the categories of one type that the signed-in user may use, which are the shared rows with
 * FUserID 0 and the user's own.
 */
#include "core/Categories.h"

#include "core/Globals.h"
#include "core/Sql.h"

Result<QList<Category>> LoadCategories(int type) {
    auto q =
        Exec(QStringLiteral("Select FID,FName From tblClass Where FType=? and FUserID in (0,?)"),
             {type, CurUserID});
    if (!q) return Failure{q.message()};
    QList<Category> list;
    while (q->next()) list.append({q->value(0).toString(), q->value(1).toString()});
    return list;
}
