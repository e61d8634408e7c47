/*
 * Reads and writes tblHotKey through Exec with bound parameters, and maps built-in function names
 * to commands by their position in Functions. Reads cover the shared rows (FUserID 0) together
 * with those of CurUserID, while single-row writes go by FID. LoadHotKeys ties the table to
 * THotKeyManager: it zeroes FIndex, registers each row's key afresh, and writes the new
 * identifier, or 0, back to the row. After a successful load, FIndex therefore names each row's
 * registration in the current manager.
 */
#include "HotKeyTable.h"

#include "HotKeyManager.h"
#include "core/Globals.h"
#include "core/ShortCut.h"
#include "core/Sql.h"

namespace {

// Built-in functions by the names the rows of tblHotKey hold (FFileName), with the command
// each runs; the position is the function's index - 1.
const struct {
    const char* name;
    CommandId command;
} Functions[] = {
    {"万年历", Commands::Calendar},
    {"工作日志", Commands::WorkLog},
    {"密码保管箱", Commands::PasswordSafe},
    {"通讯录", Commands::AddressBook},
    {"常用网址管理", Commands::Urls},
    {"网络信使", Commands::Messenger},
    {"内存整理", Commands::MemDefrag},
    {"设置", Commands::Settings},
    {"退出", Commands::Quit},
};

// The column order here is the order ReadRow reads by position. The trailing space lets a Where
// clause be appended directly.
const QString RowColumns = QStringLiteral(
    "Select FID, FName, FKeyValue, FKeyString, FFileName, FType, FIndex, FUserID "
    "From tblHotKey ");

HotKeyRow ReadRow(const QSqlQuery& q) {
    HotKeyRow r;
    r.id = q.value(0).toInt();
    r.name = q.value(1).toString();
    r.keyValue = quint16(q.value(2).toUInt());
    r.keyString = q.value(3).toString();
    r.fileName = q.value(4).toString();
    r.builtIn = q.value(5).toInt() != 0;
    r.index = q.value(6).toInt();
    r.userId = q.value(7).toInt();
    return r;
}

// Turns a query result into a Status, keeping only its error message.
Status Done(const Result<QSqlQuery>& q) {
    if (!q) return Failure{q.message()};
    return {};
}

}  // namespace

Result<QList<BuiltInHotKey>> BuiltInHotKeys() {
    auto q =
        Exec(QStringLiteral("Select FFileName, FKeyValue, FIndex From tblHotKey Where FUserID=0"));
    if (!q) return Failure{q.message()};
    QList<BuiltInHotKey> keys;
    while (q->next()) {
        const quint16 key = quint16(q->value(1).toUInt());
        // live is true for a row without a key as well as for a registered one. Only a set key
        // with FIndex 0 reads as not live.
        keys.append({q->value(0).toString(), key, key == 0 || q->value(2).toInt() > 0});
    }
    return keys;
}

int InternalFunctionIndex(const QString& functionName) {
    for (int i = 0; i < int(std::size(Functions)); ++i)
        if (functionName == QString::fromUtf8(Functions[i].name)) return i + 1;
    return 0;
}

QString InternalFunctionName(int index) {
    if (index < 1 || index > int(std::size(Functions))) return {};
    return QString::fromUtf8(Functions[index - 1].name);
}

std::optional<CommandId> InternalFunctionCommand(const QString& functionName) {
    const int index = InternalFunctionIndex(functionName);
    if (index == 0) return std::nullopt;
    return Functions[index - 1].command;
}

Status ClearHotKeyIndexes() {
    return Done(Exec(QStringLiteral("Update tblHotKey Set FIndex=0 Where FUserID=0 or FUserID=?"),
                     {CurUserID}));
}

Result<QList<HotKeyRow>> HotKeyRows() {
    auto q =
        Exec(RowColumns + QStringLiteral("Where FUserID=0 or FUserID=? Order By FID"), {CurUserID});
    if (!q) return Failure{q.message()};
    QList<HotKeyRow> rows;
    while (q->next()) rows.append(ReadRow(*q));
    return rows;
}

Result<std::optional<HotKeyRow>> HotKeyRowByIndex(int index) {
    // Identifiers start at 1, so 0 or less can match no live registration and the query is
    // skipped.
    if (index <= 0) return std::optional<HotKeyRow>();
    auto q = Exec(
        RowColumns + QStringLiteral("Where FIndex=? And (FUserID=0 or FUserID=?) Order By FID"),
        {index, CurUserID});
    if (!q) return Failure{q.message()};
    if (!q->next()) return std::optional<HotKeyRow>();
    return std::optional<HotKeyRow>(ReadRow(*q));
}

Result<int> AddHotKey(const QString& name, quint16 keyValue, const QString& fileName, int index) {
    auto q = Exec(QStringLiteral("Insert Into tblHotKey(FName, FKeyValue, FKeyString, FFileName, "
                                 "FType, FIndex, FUserID) Values(?, ?, ?, ?, 0, ?, ?)"),
                  {name, int(keyValue), ShortCutToText(keyValue), fileName, index, CurUserID});
    if (!q) return Failure{q.message()};
    return q->lastInsertId().toInt();
}

Status UpdateHotKey(const HotKeyRow& row) {
    // FType and FUserID are not written, so a built-in or shared row keeps its kind through an
    // edit.
    return Done(Exec(QStringLiteral("Update tblHotKey Set FName=?, FKeyValue=?, FKeyString=?, "
                                    "FFileName=?, FIndex=? Where FID=?"),
                     {row.name, int(row.keyValue), ShortCutToText(row.keyValue), row.fileName,
                      row.index, row.id}));
}

Status SetHotKeyIndex(int id, int index) {
    return Done(Exec(QStringLiteral("Update tblHotKey Set FIndex=? Where FID=?"), {index, id}));
}

Status DeleteHotKey(int id) {
    // Only the user's own entries go; the built-in rows are shared by everyone.
    return Done(Exec(QStringLiteral("Delete From tblHotKey Where FID=? And FType=0 And "
                                    "FUserID<>0 And FUserID=?"),
                     {id, CurUserID}));
}

Result<std::optional<QString>> KeyTakenBy(quint16 keyValue, int exceptId) {
    // Key 0 means "no key", so any number of rows may be without a key.
    if (keyValue == 0) return std::optional<QString>();
    auto q = Exec(QStringLiteral("Select FName From tblHotKey Where FKeyValue=? And FID<>? And "
                                 "(FUserID=0 or FUserID=?) Order By FID"),
                  {int(keyValue), exceptId, CurUserID});
    if (!q) return Failure{q.message()};
    // With several holders, the name of the row with the lowest FID is reported.
    if (!q->next()) return std::optional<QString>();
    return std::optional<QString>(q->value(0).toString());
}

Result<HotKeyLoad> LoadHotKeys(THotKeyManager& manager) {
    // Indexes are cleared first, so rows skipped below end with FIndex 0 as well.
    if (Status cleared = ClearHotKeyIndexes(); !cleared) return Failure{cleared.message()};
    auto rows = HotKeyRows();
    if (!rows) return Failure{rows.message()};
    HotKeyLoad load;
    // With no rows, the manager's current keys are left as they are.
    if (rows->isEmpty()) return load;
    manager.ClearHotKeys();
    for (const HotKeyRow& row : *rows) {
        // Rows without a key keep the 0 from the clear above and register nothing.
        if (row.keyValue == 0) continue;
        const quint16 index = manager.AddHotKey(row.keyValue);
        // A second row with the same key is simply not live; only keys the desktop would not
        // give are worth telling the user about.
        using R = THotKeyManager::Refusal;
        if (index == 0 &&
            (manager.lastRefusal() == R::Taken || manager.lastRefusal() == R::UnknownKey))
            load.refused << ShortCutToText(row.keyValue);
        // A database failure stops the load partway. The remaining rows stay unregistered and at
        // FIndex 0, while keys already added stay held by the manager.
        if (Status s = SetHotKeyIndex(row.id, index); !s) return Failure{s.message()};
    }
    return load;
}
