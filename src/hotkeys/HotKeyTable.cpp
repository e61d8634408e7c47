#include "HotKeyTable.h"

#include "core/Sql.h"

Result<QList<BuiltInHotKey>> BuiltInHotKeys() {
    auto q = Exec(QStringLiteral("Select FFileName, FKeyValue From tblHotKey Where FUserID=0"));
    if (!q) return Failure{q.message()};
    QList<BuiltInHotKey> keys;
    while (q->next()) keys.append({q->value(0).toString(), quint16(q->value(1).toUInt())});
    return keys;
}
