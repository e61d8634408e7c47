/*
 * Gathers a user's rows of the chosen kinds into a BackupContents, writes and reads backup files,
 * and appends a backup's rows back for a user. CollectBackup reads the categories and each kind's
 * tables through TableOf inside one read transaction, sealing the safe's passwords under a key
 * made from the backup password. SaveBackupFile serializes with WriteBackup and commits through
 * QSaveFile. Reading checks the header from the first 64 KiB before the whole file is loaded.
 * RestoreBackup runs a Restorer in one write transaction: it merges categories first, then copies
 * each kind's tables, mapping backup ids to new ones so that records, reminder actions and
 * addresses point at the new rows.
 */
#include "DataBackup.h"

#include "core/DMUnit.h"
#include "core/ErrorText.h"
#include "core/Sql.h"
#include "pwsafe/Vault.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Set only through SetBackupTableHookForTests; CollectBackup calls it after each table it reads
// successfully, while its read transaction is still open.
std::function<void()> tableHookForTests;

// The tables of each kind, in file order.
const char* const KindTables[BackupKindCount][2] = {
    {"tblWorkLog", nullptr},   {"tblPrivate", nullptr},   {"tblTxl", nullptr},
    {"tblWarn", "tblWarnExe"}, {"tblUrlClass", "tblUrl"},
};

// Maps a column's Qt type to a Recordset cell type: every integer type and Bool become Int64,
// Double becomes Float, QByteArray becomes Blob, and every other type, dates included, becomes
// Text.
Recordset::Type TypeOf(const QSqlField& field) {
    switch (field.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            return Recordset::Type::Int64;
        case QMetaType::Double:
            return Recordset::Type::Float;
        case QMetaType::QByteArray:
            return Recordset::Type::Blob;
        default:
            return Recordset::Type::Text;
    }
}

// Every column of the rows `sql` selects, with their names and types. A table that grows far
// beyond what a backup may hold is given up before it fills the memory: its cells take at
// most about four times their bytes in the file.
Result<Recordset> TableOf(const QString& sql, int userId) {
    // Each statement given here holds exactly one placeholder, which is bound to the user's id.
    auto q = Exec(sql, {userId});
    if (!q) return Failure{q.message()};
    // For example, if BackupSizeLimit() were 100 MiB, reading would stop once the rows held in
    // memory passed 400 MiB.
    const qint64 giveUpAt = 4 * BackupSizeLimit();
    const QSqlRecord record = q->record();
    std::vector<Recordset::Field> fields;
    for (int c = 0; c < record.count(); ++c)
        fields.push_back({record.fieldName(c), TypeOf(record.field(c))});
    Recordset table(fields);
    while (q->next()) {
        const int row = table.appendRow();
        // Memory is summed once every 1024 rows (after rows 1023, 2047, …) rather than after each
        // row; dividing by four turns the memory size back into an estimate of file bytes.
        if (row % 1024 == 1023 && table.memoryBytes() > giveUpAt)
            return Failure{BackupTooLargeToWrite(table.memoryBytes() / 4, true)};
        for (int c = 0; c < record.count(); ++c) {
            // A cell is tried as its native value, then as its text, and is left null only if
            // neither fits.
            const QVariant v = q->value(c);
            // A cell that does not fit its column's declared type is kept as it reads.
            if (!table.setValue(row, c, v) && !table.setValue(row, c, v.toString()))
                table.setNull(row, c);
        }
    }
    return table;
}

// The table name goes into the statement as text; it only ever comes from KindTables, and the user
// id stays a bound value.
QString SelectOf(const char* table) {
    return QStringLiteral("Select * From %1 Where FUserID=?").arg(QLatin1String(table));
}

// Appends one row; answers its id.
Result<qint64> Insert(const QString& table, const QStringList& columns,
                      const QVariantList& values) {
    // One placeholder is made per column, so columns FUserID and FName give "Insert Into
    // tblUrlClass(FUserID,FName) Values(?,?)"; `values` must list the cells in the same order as
    // `columns`.
    QSqlQuery q(ACMain());
    const QString sql = QStringLiteral("Insert Into %1(%2) Values(%3)")
                            .arg(table, columns.join(u','),
                                 QStringList(columns.size(), QStringLiteral("?")).join(u','));
    if (!q.prepare(sql)) return DatabaseFailure(q);
    for (const QVariant& v : values) q.addBindValue(v);
    if (!q.exec()) return DatabaseFailure(q);
    // The new row's key, which the callers map backup ids onto.
    return q.lastInsertId().toLongLong();
}

// The backup's rows of one table, read by column name.
class Rows {
public:
    // A needed column is reported missing only when the table has rows, so an empty table from a
    // backup lacking those columns still passes.
    Rows(const Recordset& table, const QStringList& needed) : table_(table) {
        for (const QString& name : needed)
            if (table_.rowCount() > 0 && table_.columnIndex(name) < 0) missing_ = true;
    }
    // A table without rows needs no columns: it appends nothing.
    bool complete() const { return !missing_; }
    int count() const { return table_.rowCount(); }
    // An absent column reads as a null QVariant rather than failing; complete() is what catches
    // the columns that matter.
    QVariant operator()(int row, const char* column) const {
        const int col = table_.columnIndex(QString::fromLatin1(column));
        return col < 0 ? QVariant() : table_.value(row, col);
    }

private:
    // A reference: the Recordset must outlive this Rows.
    const Recordset& table_;
    bool missing_ = false;
};

// Returned when a safe row's password cannot be obtained: no backup key was given, the key did not
// open it, or an earlier-version cell was not in the old form.
Failure SafeRowUnreadable() {
    return Failure{QCoreApplication::translate(
        "Backup", "备份文件中密码保管箱的密码无法解密：文件已损坏，或不是用这个密码备份的。")};
}

// Carries one restore: categoryIds_, filled by mergeCategories, is read by category() for every
// later record, so run() does the merging before any kind. Everything is written through Insert
// and Exec; committing or abandoning the work is left to the caller's transaction.
class Restorer {
public:
    Restorer(const BackupContents& contents, int userId, const Vault* safe,
             const SecretKey* backupKey)
        : b_(contents), userId_(userId), safe_(safe), backupKey_(backupKey) {}

    // The kinds come sorted and without duplicates from CollectBackup, so reminders and URLs are
    // restored after the kinds before them.
    Status run() {
        if (const Status s = mergeCategories(); !s) return s;
        for (int kind : b_.kinds) {
            const QList<Recordset>& tables = b_.tables[kind];
            // Each kind must bring exactly as many tables as KindTables lists for it, two for
            // reminders and URLs and one otherwise; any other count counts as an unreadable
            // backup.
            if (tables.size() != (KindTables[kind][1] ? 2 : 1)) return Failure{BackupReadError()};
            Status s;
            switch (kind) {
                case WorkLogKind:
                    s = workLog(tables[0]);
                    break;
                case PasswordKind:
                    s = passwords(tables[0]);
                    break;
                case ContactsKind:
                    s = contacts(tables[0]);
                    break;
                case RemindersKind:
                    s = reminders(tables[0], tables[1]);
                    break;
                case UrlsKind:
                    s = urls(tables[0], tables[1]);
                    break;
                // A kind index outside the five known ones.
                default:
                    s = Failure{BackupReadError()};
            }
            if (!s) return s;
        }
        return {};
    }

private:
    // Each category of the backup joins the database's category of the same name (the user's
    // own or a shared one, of any type), or comes back as a new category of the user.
    Status mergeCategories() {
        // With no category rows nothing is merged; categoryIds_ stays empty and category() then
        // keeps stored ids as they are.
        if (!b_.categories || b_.categories->rowCount() == 0) return {};
        const Rows c(*b_.categories, {"FID", "FName", "FType"});
        if (!c.complete()) return Failure{BackupReadError()};
        // FUserID 0 holds the shared categories, so a backup category named like a shared one
        // joins it instead of becoming a duplicate.
        auto q = Exec(QStringLiteral("Select FID, FName From tblClass Where FUserID in (0,?)"),
                      {userId_});
        if (!q) return q.status();
        // Searched by name alone, ignoring type. New rows are appended, so two backup categories
        // with the same name, for example "Home" of type 1 and "Home" of type 2, both map to the
        // one row inserted for the first.
        QList<std::pair<QString, qint64>> known;
        while (q->next()) known.append({q->value(1).toString(), q->value(0).toLongLong()});
        for (int r = 0; r < c.count(); ++r) {
            const QString name = c(r, "FName").toString();
            const auto same = std::find_if(known.begin(), known.end(),
                                           [&](const auto& k) { return k.first == name; });
            qint64 id = 0;
            if (same != known.end()) {
                id = same->second;
            } else {
                const auto added = Insert(QStringLiteral("tblClass"), {"FUserID", "FName", "FType"},
                                          {userId_, c(r, "FName"), c(r, "FType")});
                if (!added) return added.status();
                id = *added;
                known.append({name, id});
            }
            // The key pairs the record type with the backup's FID, because category() looks
            // records up by both.
            categoryIds_.insert({c(r, "FType").toLongLong(), c(r, "FID").toLongLong()}, id);
        }
        return {};
    }

    // A record's category in this database: through the merged list in a current backup, by
    // the old numbering's offset in the first two versions.
    QVariant category(const QVariant& stored, int type, int oldOffset) const {
        // A null category stays null. In a version 1 or 2 backup the stored id is shifted: a
        // contact with FType 4 gets 4 + 6 = 10. From version 3 on an id missing from the merged
        // list is kept as stored.
        if (stored.isNull()) return stored;
        if (b_.version < 3) return stored.toLongLong() + oldOffset;
        const auto it = categoryIds_.constFind({type, stored.toLongLong()});
        return it == categoryIds_.constEnd() ? stored : QVariant(*it);
    }

    // Inserts row by row and returns at the first failure; FID is demanded only when `newIds` is
    // given, and each backup FID is then mapped to its new id.
    Status copy(const char* table, const Recordset& rows, const QStringList& columns,
                const std::function<QVariantList(const Rows&, int)>& valuesOf,
                QHash<qint64, qint64>* newIds = nullptr) {
        QStringList needed = columns;
        if (newIds) needed << QStringLiteral("FID");
        const Rows r(rows, needed);
        if (!r.complete()) return Failure{BackupReadError()};
        for (int i = 0; i < r.count(); ++i) {
            const auto id = Insert(QLatin1String(table), columns, valuesOf(r, i));
            if (!id) return id.status();
            if (newIds) newIds->insert(r(i, "FID").toLongLong(), *id);
        }
        return {};
    }

    Status workLog(const Recordset& rows) {
        return copy("tblWorkLog", rows, {"FUserID", "FDate", "FTitle", "FType", "FText"},
                    [this](const Rows& r, int i) {
                        return QVariantList{userId_, r(i, "FDate"), r(i, "FTitle"),
                                            category(r(i, "FType"), 1, 0), r(i, "FText")};
                    });
    }

    // The passwords are opened (with the backup's key, or as the old form) and sealed anew
    // for the user once each row has its id here.
    Status passwords(const Recordset& rows) {
        // The columns are checked before the safe is, and an empty safe table returns before the
        // safe is needed at all, matching HoldsSafeRows.
        const Rows r(rows, {"FID", "FTitle", "FInfo", "FType", "FPw"});
        if (!r.complete()) return Failure{BackupReadError()};
        if (r.count() == 0) return {};
        // The passwords are sealed for the restoring user, so the open safe must be that user's.
        if (!safe_ || !safe_->isUnlocked() || safe_->userId() != userId_)
            return Vault::lockedFailure();
        for (int i = 0; i < r.count(); ++i) {
            const QString cell = r(i, "FPw").toString();
            std::optional<QString> password;
            // From SafeBackupVersion on, cells were sealed under the backup key with the row's
            // backup FID; without a key the password stays empty. In earlier versions only cells
            // not yet in vault form are opened, with id 0.
            if (b_.version >= SafeBackupVersion) {
                if (backupKey_)
                    password = OpenBackupPassword(*backupKey_, r(i, "FID").toLongLong(), cell);
            } else if (!IsVaultForm(cell)) {
                // Written by an earlier version in the old form.
                const auto old = safe_->open(0, cell);
                if (!old) return Failure{old.message()};
                password = *old;
            }
            if (!password) return SafeRowUnreadable();
            // The row goes in with an empty FPw first, because sealing needs its new id: backup
            // row 7 that becomes row 120 is opened with 7 and sealed with 120, then the sealed
            // text is written by the update.
            const auto id =
                Insert(QStringLiteral("tblPrivate"), {"FUserID", "FTitle", "FInfo", "FType", "FPw"},
                       {userId_, r(i, "FTitle"), r(i, "FInfo"), category(r(i, "FType"), 3, 12),
                        QString()});
            if (!id) return id.status();
            const auto sealed = safe_->seal(*id, *password);
            if (!sealed) return sealed.status();
            const auto stored =
                Exec(QStringLiteral("Update tblPrivate Set FPw=? Where FID=?"), {*sealed, *id});
            if (!stored) return stored.status();
        }
        return {};
    }

    Status contacts(const Recordset& rows) {
        QStringList columns = {"FUserID",  "FName", "FHomeTel", "FQQ",     "FEmail", "FCompany",
                               "FAddress", "FInfo", "FType",    "FMobile", "FTel"};
        // FPostCode is expected only from version 2 on; contact categories are type 2, shifted by
        // 6 in old versions.
        const bool postCode = b_.version >= 2;
        if (postCode) columns << QStringLiteral("FPostCode");
        const Rows check(rows, columns.mid(1));
        if (!check.complete()) return Failure{BackupReadError()};
        return copy("tblTxl", rows, columns, [this, postCode](const Rows& r, int i) {
            QVariantList v = {userId_,          r(i, "FName"),  r(i, "FHomeTel"),
                              r(i, "FQQ"),      r(i, "FEmail"), r(i, "FCompany"),
                              r(i, "FAddress"), r(i, "FInfo"),  category(r(i, "FType"), 2, 6),
                              r(i, "FMobile"),  r(i, "FTel")};
            if (postCode) v << r(i, "FPostCode");
            return v;
        });
    }

    // Reminders go first, each recording backup FID → new id, because their actions name them by
    // FWarnID.
    Status reminders(const Recordset& warns, const Recordset& actions) {
        const Rows w(warns, {"FID", "FDate", "FStartDate", "FEndDate", "FTime", "FOnceWarn",
                             "FStatus", "FWarnType", "FText", "FWeek", "FWeekStr"});
        if (!w.complete()) return Failure{BackupReadError()};
        QHash<qint64, qint64> newIds;
        for (int i = 0; i < w.count(); ++i) {
            QStringList columns = {"FUserID",   "FTime", "FOnceWarn", "FStatus",
                                   "FWarnType", "FText", "FWeek",     "FWeekStr"};
            QVariantList values = {userId_,         w(i, "FTime"),     w(i, "FOnceWarn"),
                                   w(i, "FStatus"), w(i, "FWarnType"), w(i, "FText"),
                                   w(i, "FWeek"),   w(i, "FWeekStr")};
            // A null date is left out of the insert instead of being bound as null.
            for (const char* date : {"FDate", "FStartDate", "FEndDate"})
                if (const QVariant v = w(i, date); !v.isNull()) {
                    columns << QLatin1String(date);
                    values << v;
                }
            const auto id = Insert(QStringLiteral("tblWarn"), columns, values);
            if (!id) return id.status();
            newIds.insert(w(i, "FID").toLongLong(), *id);
        }
        const Rows a(actions,
                     {"FWarnID", "FExeType", "FExeName", "FExeParam", "FWaveFile", "FIntIndex"});
        if (!a.complete()) return Failure{BackupReadError()};
        for (int i = 0; i < a.count(); ++i) {
            // An action whose reminder is not in the backup has nothing to belong to.
            const auto owner = newIds.constFind(a(i, "FWarnID").toLongLong());
            if (owner == newIds.constEnd()) continue;
            const auto id =
                Insert(QStringLiteral("tblWarnExe"),
                       {"FWarnID", "FExeType", "FExeName", "FExeParam", "FWaveFile", "FIntIndex"},
                       {*owner, a(i, "FExeType"), a(i, "FExeName"), a(i, "FExeParam"),
                        a(i, "FWaveFile"), a(i, "FIntIndex")});
            if (!id) return id.status();
        }
        return {};
    }

    // Classes are copied with an FID map; an address whose FClassID is not among the restored
    // classes keeps the stored id.
    Status urls(const Recordset& classes, const Recordset& addresses) {
        // Classes are not merged by name: each comes back as a new class of the user.
        QHash<qint64, qint64> newIds;
        if (const Status s = copy(
                "tblUrlClass", classes, {"FUserID", "FName"},
                [this](const Rows& r, int i) {
                    return QVariantList{userId_, r(i, "FName")};
                },
                &newIds);
            !s)
            return s;
        // An address of a shared class keeps its class: shared classes have the same ids in
        // every data folder.
        return copy("tblUrl", addresses, {"FUserID", "FClassID", "FUrl", "FText"},
                    [this, &newIds](const Rows& r, int i) {
                        const QVariant stored = r(i, "FClassID");
                        const auto it = newIds.constFind(stored.toLongLong());
                        return QVariantList{userId_,
                                            it == newIds.constEnd() ? stored : QVariant(*it),
                                            r(i, "FUrl"), r(i, "FText")};
                    });
    }

    // A reference, so the contents must outlive the Restorer; safe_ and backupKey_ may be null and
    // are checked only when safe rows need them.
    const BackupContents& b_;
    const int userId_;
    const Vault* safe_;
    const SecretKey* backupKey_;
    QHash<std::pair<qint64, qint64>, qint64> categoryIds_;  // (type, backup id) → id here
};

}  // namespace

namespace {

// The safe's rows with their passwords opened in `safe` and sealed under the backup's key.
Status SealSafeRows(Recordset& rows, const Vault& safe, const SecretKey& key) {
    // Each password is opened in the user's safe under the row's own FID and replaced by
    // SealBackupPassword under the same FID, which passwords() later hands to OpenBackupPassword.
    // A missing FID or FPw column, or the first password the safe cannot open, stops the backup.
    const int id = rows.columnIndex(QStringLiteral("FID"));
    const int pw = rows.columnIndex(QStringLiteral("FPw"));
    if (id < 0 || pw < 0) return Failure{BackupReadError()};
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint64 rowId = rows.value(r, id).toLongLong();
        const auto password = safe.open(rowId, rows.text(r, pw));
        if (!password) return Failure{password.message()};
        if (!rows.setValue(r, pw, SealBackupPassword(key, rowId, *password)))
            return Failure{BackupReadError()};
    }
    return {};
}

}  // namespace

// The kinds are sorted and deduplicated before the range check, so {3, 0, 3} becomes {0, 3}, and
// an index out of range fails before anything is read.
Result<BackupContents> CollectBackup(int userId, const QList<int>& kinds, bool hasPassword,
                                     const QString& password, const Vault* safe) {
    BackupContents contents;
    contents.hasPassword = hasPassword;
    contents.password = password;
    contents.kinds = kinds;
    std::sort(contents.kinds.begin(), contents.kinds.end());
    contents.kinds.erase(std::unique(contents.kinds.begin(), contents.kinds.end()),
                         contents.kinds.end());
    for (int kind : contents.kinds)
        if (kind < 0 || kind >= BackupKindCount) return Failure{BackupReadError()};
    // The safe's passwords leave only sealed under the key of a backup password.
    std::optional<BackupKey> safeKey;
    // Including the safe requires a non-empty password; the key derived from it sets version
    // SafeBackupVersion, and its keyCheck is stored while the plain password is cleared from the
    // contents.
    if (contents.kinds.contains(PasswordKind)) {
        if (!hasPassword || password.isEmpty())
            return Failure{QCoreApplication::translate(
                "Backup", "备份密码保管箱的数据时必须为备份设置密码！")};
        if (!safe || !safe->isUnlocked() || safe->userId() != userId) return Vault::lockedFailure();
        auto key = MakeBackupKey(password);
        if (!key) return Failure{key.message()};
        safeKey = std::move(*key);
        contents.version = SafeBackupVersion;
        contents.keyCheck = safeKey->keyCheck;
        contents.password.clear();
    }
    // One snapshot for every table.
    Transaction snapshot(Transaction::Kind::Read);
    if (!snapshot.began()) return Failure{snapshot.began().message()};
    // The hook runs only after a read that succeeded.
    const auto read = [userId](const QString& sql) {
        auto table = TableOf(sql, userId);
        if (table && tableHookForTests) tableHookForTests();
        return table;
    };
    // Categories are read whatever kinds are chosen, so that a restore can merge every record's
    // category.
    auto categories = read(QStringLiteral("Select * From tblClass Where FUserID=?"));
    if (!categories) return Failure{categories.message()};
    contents.categories = std::move(*categories);
    for (int kind : contents.kinds) {
        QStringList statements = {SelectOf(KindTables[kind][0])};
        // Actions have no FUserID of their own and are picked through their reminders; the second
        // statement's table follows the order of KindTables, which Restorer relies on.
        if (kind == RemindersKind)
            statements << QStringLiteral(
                "Select * From tblWarnExe Where FWarnID in (Select FID From tblWarn Where "
                "FUserID=?)");
        else if (kind == UrlsKind)
            statements << SelectOf("tblUrl");
        for (const QString& sql : statements) {
            auto table = read(sql);
            if (!table) return Failure{table.message()};
            // safeKey is set and `safe` was checked whenever PasswordKind is among the kinds, so
            // both are present here.
            if (kind == PasswordKind)
                if (Status sealed = SealSafeRows(*table, *safe, safeKey->key); !sealed)
                    return Failure{sealed.message()};
            contents.tables[kind].append(std::move(*table));
        }
    }
    // Committing ends the read snapshot; a failed commit fails the whole backup.
    if (const Status ended = snapshot.commit(); !ended) return Failure{ended.message()};
    return contents;
}

// The serialized size is checked before any file is touched. The chain stops at the first failing
// step, and a QSaveFile left uncommitted discards its temporary file, so the old file at `path`
// stays.
Status SaveBackupFile(const QString& path, const BackupContents& contents) {
    const QByteArray bytes = WriteBackup(contents);
    if (bytes.size() > BackupSizeLimit()) return Failure{BackupTooLargeToWrite(bytes.size())};
    QSaveFile file(path);
    // The user's records: private like the data folder they come from.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                         file.write(bytes) == bytes.size() && file.commit();
    if (!written)
        return Failure{QCoreApplication::translate("Backup", "无法写入备份文件：%1\n%2")
                           .arg(path, FileErrorText(file))};
    return {};
}

// Collects, then saves; a failure of either is returned as it is.
Status CreateBackupFile(const QString& path, int userId, const QList<int>& kinds, bool hasPassword,
                        const QString& password, const Vault* safe) {
    const auto contents = CollectBackup(userId, kinds, hasPassword, password, safe);
    if (!contents) return contents.status();
    return SaveBackupFile(path, *contents);
}

namespace {

// A header is a few dozen bytes; this much of a file shows whether it is a backup at all.
constexpr qint64 HeaderBytes = 64 * 1024;

// The reason, when there is one, goes on a line of its own under the path.
QString CannotOpen(const QString& path, const QString& why = QString()) {
    const QString text = QCoreApplication::translate("Backup", "无法打开备份文件：%1").arg(path);
    return why.isEmpty() ? text : text + QStringLiteral("\n") + why;
}

// The open file of a backup within the size limit.
Result<std::unique_ptr<QFile>> OpenBackup(const QString& path) {
    // Directories, missing paths and files over the limit are refused from their metadata, before
    // the file is opened.
    const QFileInfo info(path);
    if (!info.isFile()) return Failure{CannotOpen(path)};
    if (info.size() > BackupSizeLimit()) return Failure{BackupTooLargeToRead(path, info.size())};
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) return Failure{CannotOpen(path, FileErrorText(*file))};
    return file;
}

}  // namespace

// At most HeaderBytes are read first; only a valid header lets the whole file be read.
Result<QByteArray> ReadBackupBytes(const QString& path) {
    auto file = OpenBackup(path);
    if (!file) return Failure{file.message()};
    // Whatever is not a backup is refused from its first bytes, before the rest is read.
    const QByteArray head = (*file)->read(HeaderBytes);
    if (const auto header = ReadBackupHeader(head); !header) return Failure{header.message()};
    // One buffer of the file's size, not the head and the rest joined.
    QByteArray bytes = (*file)->seek(0) ? (*file)->readAll() : QByteArray();
    // Also catches a failure of readAll, which would otherwise return a short buffer.
    if ((*file)->error() != QFileDevice::NoError)
        return Failure{CannotOpen(path, FileErrorText(**file))};
    return bytes;
}

// Reads only the head, so the password can be asked for before the whole file is loaded.
Result<BackupHeader> ReadBackupFileHeader(const QString& path) {
    auto file = OpenBackup(path);
    if (!file) return Failure{file.message()};
    return ReadBackupHeader((*file)->read(HeaderBytes));
}

Result<BackupContents> ReadBackupFile(const QString& path) {
    const auto bytes = ReadBackupBytes(path);
    if (!bytes) return Failure{bytes.message()};
    return ReadBackup(*bytes);
}

// Categories come first, then each kind's tables in the order of `kinds`, named from KindTables by
// position: reminders give tblWarn and tblWarnExe.
QList<BackupTableCount> CountBackupRows(const BackupContents& contents) {
    QList<BackupTableCount> counts;
    if (contents.categories)
        counts.append({QStringLiteral("tblClass"), contents.categories->rowCount()});
    for (int kind : contents.kinds)
        for (int t = 0; t < contents.tables[kind].size(); ++t)
            counts.append(
                {QLatin1String(KindTables[kind][t]), contents.tables[kind][t].rowCount()});
    return counts;
}

void SetBackupTableHookForTests(std::function<void()> hook) {
    tableHookForTests = std::move(hook);
}

// True only when the safe kind is listed and its first table has at least one row; an empty safe
// table needs no open safe.
bool HoldsSafeRows(const BackupContents& contents) {
    const QList<Recordset>& safe = contents.tables[PasswordKind];
    return contents.kinds.contains(PasswordKind) && !safe.isEmpty() && safe[0].rowCount() > 0;
}

// A failure returns before the commit, so no restored rows are committed.
Status RestoreBackup(const BackupContents& contents, int userId, const Vault* safe,
                     const SecretKey* backupKey) {
    Transaction transaction;
    if (!transaction.began()) return transaction.began();
    if (const Status s = Restorer(contents, userId, safe, backupKey).run(); !s) return s;
    return transaction.commit();
}
