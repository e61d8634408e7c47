#pragma once
// The rows of tblHotKey as the rest of the program reads them.

#include "core/Result.h"

#include <QList>
#include <QString>

struct BuiltInHotKey {
    QString functionName;  // FFileName: "万年历", "工作日志", …
    quint16 keyValue = 0;  // FKeyValue: 0 when no key is set
};

// The keys of the built-in functions (the shared rows, FUserID 0), in table order.
Result<QList<BuiltInHotKey>> BuiltInHotKeys();
