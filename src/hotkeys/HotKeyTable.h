#pragma once
// The rows of tblHotKey: the signed-in user's own entries and the shared rows of the built-in
// functions (FUserID 0), and how the keys of those rows are handed to the hotkey manager.

#include "core/Commands.h"
#include "core/Result.h"

#include <QList>
#include <QString>

#include <optional>

class THotKeyManager;

struct BuiltInHotKey {
    QString functionName;  // FFileName: "万年历", "工作日志", …
    quint16 keyValue = 0;  // FKeyValue: 0 when no key is set
    bool live = true;      // the key reaches the program (FIndex > 0), or there is no key
};

// The keys of the built-in functions (the shared rows, FUserID 0), in table order.
Result<QList<BuiltInHotKey>> BuiltInHotKeys();

// One row of tblHotKey.
struct HotKeyRow {
    int id = 0;            // FID
    QString name;          // FName
    quint16 keyValue = 0;  // FKeyValue
    QString keyString;     // FKeyString
    QString fileName;      // FFileName: the program, or a built-in function's name
    bool builtIn = false;  // FType
    int index = 0;         // FIndex: the live registration, 0 = none
    int userId = 0;        // FUserID
};

// The index of a built-in function's name: 1 "万年历" … 9 "退出", 0 for any other text.
int InternalFunctionIndex(const QString& functionName);
// The stored name of the built-in function `index`; "" for 0 or an index out of range.
QString InternalFunctionName(int index);
// The command a built-in function's name runs; nothing for any other text.
std::optional<CommandId> InternalFunctionCommand(const QString& functionName);

// Forgets every registration of the signed-in user's and the shared rows (FIndex 0).
Status ClearHotKeyIndexes();
// The signed-in user's rows and the shared ones, in table order.
Result<QList<HotKeyRow>> HotKeyRows();
// The row holding the live registration `index`; nothing when no row does.
Result<std::optional<HotKeyRow>> HotKeyRowByIndex(int index);

// Adds a user entry that starts a program; answers its FID. FKeyString is the key's text.
Result<int> AddHotKey(const QString& name, quint16 keyValue, const QString& fileName, int index);
// Stores the row's name, file, key (with its text) and registration.
Status UpdateHotKey(const HotKeyRow& row);
Status SetHotKeyIndex(int id, int index);
// Deletes a user entry; a built-in or shared row stays (false without a message).
Status DeleteHotKey(int id);

// The name of the signed-in user's or shared row other than `exceptId` that already uses
// `keyValue`; nothing when none does (or for 0, which is "no key").
Result<std::optional<QString>> KeyTakenBy(quint16 keyValue, int exceptId);

// What a load of the keys achieved: the texts of the keys the desktop refused.
struct HotKeyLoad {
    QStringList refused;
};

// Clears the registrations, then registers the key of every row that has one and stores its
// identifier (0 for a key the desktop refused).
Result<HotKeyLoad> LoadHotKeys(THotKeyManager& manager);
