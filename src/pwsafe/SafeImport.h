#pragma once
// Importing the CSV files that password managers and browsers export. Their columns are
// recognised by the header's names, in any order and letter case: title or name, username or
// login, password, url, notes (or remark, extra). An entry's account is the user name (the
// title when there is none), its remark the title, the address and the notes. The whole file
// goes in, or nothing.

#include "core/Result.h"
#include "pwsafe/PwSaveRecords.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

class Vault;

struct SafeImportRows {
    QList<PwSaveEdit> entries;  // in the file's order
    int read = 0;               // records after the header
    int skipped = 0;            // records without anything to call the account
};

// The entries of an export (UTF-8, or GB18030 as Chinese spreadsheets save it), filed under
// `category`. Fails with the reason when the file is no such export.
Result<SafeImportRows> ReadPasswordExport(QByteArrayView bytes, int category);

// Reads `path` and adds its entries to the safe, all together or not at all.
Result<SafeImportRows> ImportPasswordExport(const Vault& vault, const QString& path, int category);

// "读取 N 行，导入 M 条，跳过 K 行。"
QString ImportReport(const SafeImportRows& rows);
