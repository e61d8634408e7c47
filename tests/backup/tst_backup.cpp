#include "backup/DataBackup.h"
#include "core/Ciphers.h"
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "core/Keys.h"
#include "core/Sql.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/Vault.h"
#include "support/TestSupport.h"

#include <QSqlRecord>
#include <QTest>

#include <memory>

namespace {

QStringList Column(const QString& sql, std::initializer_list<QVariant> values = {}) {
    QStringList cells;
    QSqlQuery q = SqlExec(sql, values);
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << (q.value(c).isNull() ? QStringLiteral("null") : q.value(c).toString());
        cells << row.join(u'|');
    }
    return cells;
}

// A table of the given columns (all text) and rows, as a backup of an older program held it.
Recordset Table(const QStringList& columns, const QList<QVariantList>& rows) {
    std::vector<Recordset::Field> fields;
    for (const QString& c : columns) fields.push_back({c, Recordset::Type::Text});
    Recordset table(fields);
    for (const QVariantList& values : rows) {
        const int r = table.appendRow();
        for (int c = 0; c < values.size(); ++c) table.setValue(r, c, values[c]);
    }
    return table;
}

// Bytes this process has read from files so far (Linux: /proc/self/io).
qint64 BytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A file of `size` bytes that starts with `head`, the rest a hole (takes no room on disk).
bool SparseFile(const QString& path, const QByteArray& head, qint64 size) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize(size);
}

const QString SafePassword = QStringLiteral("备份-pw 1");

// The passwords of the safe's rows in a backup file's bytes.
QStringList SafeCells(const QByteArray& file) {
    const auto contents = ReadBackup(file);
    QStringList cells;
    if (!contents || contents->tables[PasswordKind].isEmpty()) return cells;
    const Recordset& rows = contents->tables[PasswordKind][0];
    for (int r = 0; r < rows.rowCount(); ++r)
        cells << rows.text(r, rows.columnIndex(QStringLiteral("FPw")));
    return cells;
}

constexpr QFile::Permissions NotOwner = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

}  // namespace

class TestBackup : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    int ann = 0, bob = 0;
    std::unique_ptr<Vault> annSafe, bobSafe;  // unlocked

    // The safe of `user` with the additional password `ext`, unlocked.
    std::unique_ptr<Vault> SafeOf(int user, const QString& ext) {
        auto vault = UserVault(user);
        if (!data->dm()->AddCredential(user, "login") || !vault->create(ext, *data->dm()))
            qFatal("no safe for %d", user);
        return vault;
    }

    QString BobsPassword(const QString& title) {
        const auto rows = FindPwSave(*bobSafe, title);
        if (!rows || rows->size() != 1) return "<no entry>";
        return PwSavePassword(*bobSafe, rows->first().id)->value();
    }

    // Ann's records of every kind.
    void FillAnn() {
        SqlExec(
            "Insert Into tblClass(FID, FName, FType, FUserID) Values "
            "(101, '客户', 2, ?), (102, '网站', 1, ?), (103, '项目', 1, ?)",
            {ann, ann, ann});
        SqlExec(
            "Insert Into tblWorkLog(FUserID, FDate, FType, FTitle, FText) Values "
            "(?, '2026-12-01', 103, '周报', '第一周'), (?, '2026-12-02', 1, '日常', 'x')",
            {ann, ann});
        SqlExec(
            "Insert Into tblPrivate(FUserID, FTitle, FInfo, FType, FPw) Values "
            "(?, '邮箱', 'a@b', 7, ?)",
            {ann, HexCrypt("ann-secret-1", "mubtak", 'a')});
        SqlExec(
            "Insert Into tblTxl(FUserID, FName, FMobile, FType, FPostCode) Values "
            "(?, '张三 \"老张\"', '13800138000', 101, '100000')",
            {ann});
        SqlExec(
            "Insert Into tblWarn(FID, FUserID, FText, FTime, FOnceWarn, FDate, FEndDate) "
            "Values (50, ?, '开会', '09:00:00', 1, '2026-12-20', Null), "
            "(51, ?, '喝水', '10:00:00', 2, Null, '2027-01-01')",
            {ann, ann});
        SqlExec(
            "Insert Into tblWarnExe(FWarnID, FExeType, FExeName) Values "
            "(50, 0, Null), (51, 3, '/usr/bin/true'), (51, 0, Null)");
        SqlExec("Insert Into tblUrlClass(FID, FName, FUserID) Values (200, '我的', ?)", {ann});
        SqlExec(
            "Insert Into tblUrl(FClassID, FUrl, FText, FUserID) Values "
            "(200, 'https://a.example', 'A', ?), (1, 'https://s.example', '搜', ?)",
            {ann, ann});
    }

    // Ann's backup; with the password safe under SafePassword.
    BackupContents Backup(const QList<int>& kinds) {
        const bool safe = kinds.contains(PasswordKind);
        const auto b =
            CollectBackup(ann, kinds, safe, safe ? SafePassword : QString(), annSafe.get());
        if (!b) qWarning("%s", qPrintable(b.message()));
        return b.value();
    }

    // Restores the bytes of a backup for Bob, with `password` as the backup's password.
    Status RestoreBytes(const QByteArray& bytes, const QString& password = SafePassword) {
        const auto header = ReadBackupHeader(bytes);
        const auto contents = ReadBackup(bytes);
        if (!contents) return contents.status();
        auto check = CheckBackupPassword(*header, password);
        if (!check) return check.status();
        return RestoreBackup(*contents, bob, bobSafe.get(), &check->key);
    }

private slots:
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SqlExec("Insert Into tblUser(FName) Values ('Ann'), ('Bob')");
        ann = SqlInt("Select FID From tblUser Where FName='Ann'");
        bob = SqlInt("Select FID From tblUser Where FName='Bob'");
        FillAnn();
        annSafe = SafeOf(ann, "ann-ext");
        bobSafe = SafeOf(bob, "bob-ext");
    }
    void initTestCase() { SetPasswordHashStrength(HashStrength::Minimum); }
    void cleanup() {
        SetBackupSizeLimitForTests(0);
        SetBackupTableHookForTests({});
        annSafe.reset();
        bobSafe.reset();
        data.reset();
    }

    void bytePrefix() {
        const QByteArray bytes = WriteBackup(Backup({2, 0}));
        const QByteArray empty = KeyCrypt(QString(), Keys().backup, 'a').toLatin1();
        QByteArray expected("\x08\x06", 2);
        expected += char(empty.size()) + empty +
                    QByteArray(
                        "\x02\x03\x06\x03"
                        "0;2",
                        7);
        QCOMPARE(bytes.first(expected.size()).toHex(), expected.toHex());
        TaggedReader in(QByteArrayView(bytes).sliced(expected.size()));
        QVERIFY(in.readBlob());  // the categories
        QCOMPARE(in.readInt(), std::optional<qint32>(0));
        QVERIFY(in.readBlob());
        QCOMPARE(in.readInt(), std::optional<qint32>(2));
        QVERIFY(in.readBlob());
        QVERIFY(in.atEnd());
    }

    void integersAndStrings_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("-128") << -128 << QByteArray("\x02\x80", 2);
        QTest::newRow("127") << 127 << QByteArray("\x02\x7f", 2);
        QTest::newRow("128") << 128 << QByteArray("\x03\x80\x00", 3);
        QTest::newRow("-32769") << -32769 << QByteArray("\x04\xff\x7f\xff\xff", 5);
    }
    void integersAndStrings() {
        QFETCH(int, value);
        QFETCH(QByteArray, bytes);
        TaggedWriter out;
        out.writeInt(value);
        QCOMPARE(out.bytes(), bytes);
        QCOMPARE(TaggedReader(bytes).readInt(), std::optional<qint32>(value));
        TaggedWriter text;
        text.writeString(QString(300, u'a'));
        text.writeString(QStringLiteral("密码"));
        QCOMPARE(text.bytes().at(0), '\x0C');
        TaggedReader in(text.bytes());
        QCOMPARE(in.readString()->size(), 300);
        QCOMPARE(in.readString(), std::optional<QString>(QStringLiteral("密码")));
    }

    void roundTrip() {
        QVERIFY(RestoreBytes(WriteBackup(Backup({0, 1, 2, 3, 4}))));
        // Categories: "网站" joins the shared password-safe category of that name, the others
        // come back as Bob's own.
        QCOMPARE(Column("Select FName, FType From tblClass Where FUserID=? Order By FID", {bob}),
                 (QStringList{"客户|2", "项目|1"}));
        const int customers =
            SqlInt("Select FID From tblClass Where FUserID=? And FName='客户'", {bob});
        const int project =
            SqlInt("Select FID From tblClass Where FUserID=? And FName='项目'", {bob});
        QCOMPARE(Column("Select FTitle, FType From tblWorkLog Where FUserID=? Order By FID", {bob}),
                 (QStringList{"周报|" + QString::number(project), "日常|1"}));
        QCOMPARE(Column("Select FTitle, FType From tblPrivate Where FUserID=?", {bob}),
                 QStringList{"邮箱|7"});
        QCOMPARE(BobsPassword("邮箱"), "ann-secret-1");
        QCOMPARE(Column("Select FName, FType, FPostCode From tblTxl Where FUserID=?", {bob}),
                 QStringList{"张三 \"老张\"|" + QString::number(customers) + "|100000"});
        // Reminders with their actions under the new ids, dates as stored.
        QCOMPARE(Column("Select w.FText, w.FEndDate, e.FExeType From tblWarn w Join tblWarnExe e "
                        "On e.FWarnID=w.FID Where w.FUserID=? Order By w.FID, e.FID",
                        {bob}),
                 (QStringList{"开会|null|0", "喝水|2027-01-01|3", "喝水|2027-01-01|0"}));
        // URLs: a new class for Bob's own, the shared class kept.
        QCOMPARE(
            Column("Select c.FName, u.FUrl From tblUrl u Join tblUrlClass c On c.FID=u.FClassID "
                   "Where u.FUserID=? Order By u.FID",
                   {bob}),
            (QStringList{"我的|https://a.example", "搜索引擎|https://s.example"}));
        // Ann's records are untouched.
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {ann}), 2);

        // Twice: the rows again, categories merged by name, URL classes anew.
        QVERIFY(RestoreBytes(WriteBackup(Backup({0, 4}))));
        QCOMPARE(SqlInt("Select Count(*) From tblClass Where FUserID=?", {bob}), 2);
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {bob}), 4);
        QCOMPARE(SqlInt("Select Count(*) From tblUrlClass Where FUserID=?", {bob}), 2);
    }

    // A user without categories of their own: every record keeps its stored category.
    void noCategories() {
        SqlExec("Delete From tblClass Where FUserID=?", {ann});
        QVERIFY(RestoreBytes(WriteBackup(Backup({0}))));
        QCOMPARE(Column("Select FType From tblWorkLog Where FUserID=? Order By FID", {bob}),
                 (QStringList{"103", "1"}));
    }

    // Older files: no category list; the categories of the old numbering move by an offset,
    // and the first version has no postal code.
    void olderVersions_data() {
        QTest::addColumn<int>("version");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
    }
    void olderVersions() {
        QFETCH(int, version);
        BackupContents old;
        old.version = version;
        old.kinds = {1, 2};
        old.tables[1] << Table({"FID", "FUserID", "FTitle", "FInfo", "FType", "FPw"},
                               {{1, 9, "银行", "", 2, HexCrypt("旧的-1", "mubtak", 'a')}});
        QStringList contactColumns = {"FID",    "FName",    "FHomeTel", "FQQ",
                                      "FEmail", "FCompany", "FAddress", "FInfo",
                                      "FType",  "FMobile",  "FTel",     "FUserID"};
        QVariantList contact = {1, "李四", "", "", "", "", "", "", 3, "139", "", 9};
        if (version >= 2) {
            contactColumns << "FPostCode";
            contact << "200000";
        }
        old.tables[2] << Table(contactColumns, {contact});
        QVERIFY(RestoreBytes(WriteBackup(old)));
        QCOMPARE(Column("Select FType From tblPrivate Where FUserID=?", {bob}), QStringList{"14"});
        // The old form read with the key of keys.ini, stored sealed for Bob.
        QCOMPARE(BobsPassword("银行"), "旧的-1");
        QVERIFY(IsVaultForm(Column("Select FPw From tblPrivate Where FUserID=?", {bob}).value(0)));
        QCOMPARE(Column("Select FType, FPostCode From tblTxl Where FUserID=?", {bob}),
                 QStringList{version >= 2 ? "9|200000" : "9|null"});
    }

    void versionsRefused_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("message");
        QTest::newRow("0") << 0 << "备份文件版本错误，不能恢复备份数据！";
        QTest::newRow("5")
            << 5 << "备份文件版本高于您使用的程序版本，请先下载升级程序安装，再恢复备份数据！";
    }
    void versionsRefused() {
        QFETCH(int, version);
        QFETCH(QString, message);
        BackupContents b = Backup({0});
        b.version = version;
        const QByteArray bytes = WriteBackup(b);
        QCOMPARE(ReadBackupHeader(bytes).message(), message);
        QCOMPARE(ReadBackup(bytes).message(), message);
    }

    void password() {
        auto b = CollectBackup(ann, {0}, true, QStringLiteral("s3cret密"));
        QVERIFY(b);
        const auto header = ReadBackupHeader(WriteBackup(*b));
        QVERIFY(header && header->hasPassword);
        QCOMPARE(header->password, "s3cret密");
        QCOMPARE(header->kinds, QList<int>{0});
    }

    // A backup of the safe needs a password, and the safe open; its passwords are sealed
    // under the backup password, never under the user's key, and the file gives back neither
    // them nor the backup password with the key of keys.ini.
    void safeBackupIsSealed() {
        QCOMPARE(CollectBackup(ann, {1}, false, QString(), annSafe.get()).message(),
                 "备份密码保管箱的数据时必须为备份设置密码！");
        QCOMPARE(CollectBackup(ann, {1}, true, QString(), annSafe.get()).message(),
                 "备份密码保管箱的数据时必须为备份设置密码！");
        QCOMPARE(CollectBackup(ann, {1}, true, SafePassword, nullptr).message(),
                 Vault::lockedFailure().message);
        QCOMPARE(CollectBackup(ann, {1}, true, SafePassword, bobSafe.get()).message(),
                 Vault::lockedFailure().message);
        const QByteArray bytes = WriteBackup(Backup({0, 1}));
        const auto header = ReadBackupHeader(bytes);
        QVERIFY(header && header->hasPassword);
        QCOMPARE(header->version, SafeBackupVersion);
        QCOMPARE(header->kinds, (QList<int>{0, 1}));
        QVERIFY(!bytes.contains("ann-secret-1"));
        QVERIFY(!bytes.contains(SafePassword.toUtf8()));
        TaggedReader in(bytes);
        in.readBool();
        QVERIFY(KeyCrypt(*in.readString(), Keys().backup, 'x') != SafePassword);
        const QStringList cells = SafeCells(bytes);
        QCOMPARE(cells.size(), 1);
        QVERIFY(cells[0].startsWith("b1:"));
        for (const QString& cell : cells) {
            QVERIFY(HexCrypt(cell, Keys().pwSafe, 'x') != "ann-secret-1");
            QVERIFY(!annSafe->open(1, cell));
        }
        // Backups without the safe stay as they were, readable by older versions.
        QCOMPARE(ReadBackupHeader(WriteBackup(Backup({0, 2})))->version, BackupVersion);
    }

    // Restored into another user of another data folder (another keys.ini too): the backup
    // password and that user's safe are all it takes.
    void safeBackupRestoresElsewhere() {
        const QByteArray bytes = WriteBackup(Backup({1}));
        annSafe.reset();
        bobSafe.reset();
        data.reset();
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        AppKeys keys = Keys();
        keys.pwSafe = "other";
        SetKeys(keys);
        SqlExec("Insert Into tblUser(FName) Values ('Carol'), ('Bob')");
        bob = SqlInt("Select FID From tblUser Where FName='Bob'");
        QVERIFY(bob != ann);
        bobSafe = SafeOf(bob, "另一个");
        QVERIFY(RestoreBytes(bytes));
        QCOMPARE(BobsPassword("邮箱"), "ann-secret-1");
        QCOMPARE(SqlInt("Select FType From tblPrivate Where FUserID=?", {bob}), 7);
    }

    // A wrong backup password is found before anything is read; a key that does not fit, or
    // the restoring user's safe locked, add nothing.
    void wrongPasswordsChangeNothing() {
        const QByteArray bytes = WriteBackup(Backup({0, 1}));
        const auto header = ReadBackupHeader(bytes);
        const auto wrong = CheckBackupPassword(*header, "wrong");
        QVERIFY(wrong && !wrong->right && wrong->key.isNull());
        const auto right = CheckBackupPassword(*header, SafePassword);
        QVERIFY(right && right->right && !right->key.isNull());
        const auto contents = ReadBackup(bytes);
        // A key made from another password, as a file whose check was tampered would give.
        const auto other = MakeBackupKey("wrong");
        QVERIFY(!RestoreBackup(*contents, bob, bobSafe.get(), &other->key));
        QVERIFY(!RestoreBackup(*contents, bob, bobSafe.get(), nullptr));
        QVERIFY(!RestoreBackup(*contents, bob, annSafe.get(), &right->key));
        bobSafe->lock();
        QCOMPARE(RestoreBackup(*contents, bob, bobSafe.get(), &right->key).message(),
                 Vault::lockedFailure().message);
        for (const char* table : {"tblWorkLog", "tblPrivate", "tblClass"})
            QCOMPARE(
                SqlInt(QStringLiteral("Select Count(*) From %1 Where FUserID=?").arg(table), {bob}),
                0);
        // A cost beyond the program's own in the check is refused, not derived.
        BackupHeader greedy = *header;
        QStringList parts = greedy.keyCheck.split('$');
        parts[4] = QString::number(qint64(1) << 40);
        greedy.keyCheck = parts.join('$');
        QCOMPARE(CheckBackupPassword(greedy, SafePassword).message(), "读取备份文件出错！");
    }

    // Any cut of the file is an error before anything is written; a table that lacks a column
    // the restore needs rolls back what earlier kinds had added.
    void damagedFiles() {
        const QByteArray bytes = WriteBackup(Backup({0, 2, 3}));
        for (qsizetype cut = 0; cut < bytes.size(); ++cut)
            QVERIFY2(!ReadBackup(QByteArrayView(bytes).first(cut)),
                     qPrintable(QString::number(cut)));
        BackupContents b = Backup({0, 2});
        b.tables[2][0] = Table({"FName"}, {{"缺列"}});
        const Status restored = RestoreBackup(b, bob);
        QCOMPARE(restored.message(), "读取备份文件出错！");
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {bob}), 0);
        QCOMPARE(SqlInt("Select Count(*) From tblClass Where FUserID=?", {bob}), 0);
        // A kind marker that does not match.
        BackupContents one = Backup({0});
        TaggedWriter w;
        w.writeBool(false);
        w.writeString(KeyCrypt(QString(), Keys().backup, 'a'));
        w.writeInt(3);
        w.writeString("0");
        w.writeBlob(one.categories->toBytes());
        w.writeInt(1);
        w.writeBlob(one.tables[0][0].toBytes());
        QCOMPARE(ReadBackup(w.bytes()).message(), "读取备份文件出错！");
    }

    // A backup written over an old one replaces it whole; a file that is not there, or not a
    // file, is an error with the path in it.
    void files() {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.pxb");
        QVERIFY(CreateBackupFile(path, ann, {0, 2}, false, QString()));
        QVERIFY(CreateBackupFile(path, ann, {0}, false, QString()));
        const auto read = ReadBackupFile(path);
        QVERIFY(read);
        QCOMPARE(read->kinds, QList<int>{0});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.pxb"});
        for (const QString& bad : {dir.filePath("none.pxb"), dir.path()})
            QVERIFY(ReadBackupFile(bad).message().contains(bad));
        const QString nowhere = dir.filePath("no/such/folder.pxb");
        QCOMPARE(CreateBackupFile(nowhere, ann, {0}, false, QString()).message(),
                 "无法写入备份文件：" + nowhere + "\n文件或文件夹不存在");
    }

    // A backup holds the user's records: readable by its owner only, also where it replaces
    // a file that was open to everyone.
    void filesArePrivate() {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.pxb");
        QVERIFY(CreateBackupFile(path, ann, {0}, false, QString()));
        QCOMPARE(QFileInfo(path).permissions() & NotOwner, QFile::Permissions());
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(CreateBackupFile(path, ann, {2}, false, QString()));
        QCOMPARE(QFileInfo(path).permissions() & NotOwner, QFile::Permissions());
    }

    // One limit on both sides: a backup that could not be read back is not written, with a
    // message that says so, and the file it would have replaced stays.
    void sizeLimit() {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.pxb");
        const qint64 size = WriteBackup(Backup({0, 2})).size();
        SetBackupSizeLimitForTests(size);
        QVERIFY(CreateBackupFile(path, ann, {0, 2}, false, QString()));
        QVERIFY(ReadBackupFile(path));
        SetBackupSizeLimitForTests(size - 1);
        const Status refused = CreateBackupFile(path, ann, {0, 2, 3}, false, QString());
        QVERIFY(refused.message().startsWith("备份数据太大（"));
        QVERIFY(refused.message().contains("这样的备份无法恢复，所以没有备份"));
        QCOMPARE(QFileInfo(path).size(), size);
        QVERIFY(ReadBackupFile(path).message().startsWith("备份文件 " + path + " 太大（"));
        QVERIFY(ReadBackupFileHeader(path).message().startsWith("备份文件 " + path + " 太大（"));
        // A table far beyond the limit is given up while it is read.
        SqlExec(
            "Insert Into tblWorkLog(FUserID, FTitle, FText) Select ?, 't', hex(randomblob(200)) "
            "From (With Recursive n(i) As (Select 1 Union All Select i + 1 From n Where i < 3000) "
            "Select i From n)",
            {ann});
        SetBackupSizeLimitForTests(1000);
        QVERIFY(
            CollectBackup(ann, {0}, false, QString()).message().startsWith("备份数据太大（至少 "));
    }

    // All tables of a backup come from one moment: rows written meanwhile by another program
    // are wholly in it or not at all, never a record without its category or an action
    // without its reminder.
    void oneSnapshotWhileOthersWrite() {
        bool written = false;
        SetBackupTableHookForTests([&] {
            if (written) return;
            written = true;
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(DataPath + "data.db");
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(
                q.exec("Insert Into tblClass(FID, FName, FType, FUserID) Values (104, '新', 1, " +
                       QString::number(ann) + ")"));
            QVERIFY(q.exec("Insert Into tblWorkLog(FUserID, FType, FTitle) Values (" +
                           QString::number(ann) + ", 104, '新的')"));
            QVERIFY(q.exec("Insert Into tblWarn(FID, FUserID, FText) Values (52, " +
                           QString::number(ann) + ", '新')"));
            QVERIFY(q.exec("Insert Into tblWarnExe(FWarnID, FExeType) Values (52, 0)"));
            q.finish();
            other.close();
        });
        const BackupContents b = Backup({0, 3});
        QSqlDatabase::removeDatabase("other");
        QVERIFY(written);
        QCOMPARE(b.categories->rowCount(), 3);
        QCOMPARE(b.tables[WorkLogKind][0].rowCount(), 2);
        QCOMPARE(b.tables[RemindersKind][0].rowCount(), 2);
        QCOMPARE(b.tables[RemindersKind][1].rowCount(), 3);
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog Where FUserID=?", {ann}), 3);
    }

    // A file is found not to be a backup from its first bytes; choosing one reads only its
    // start.
    void readsTheStartFirst() {
        QTemporaryDir dir;
        constexpr qint64 size = 64 << 20;
        const QString noise = dir.filePath("noise.pxb");
        QVERIFY(SparseFile(noise, QByteArray(), size));
        qint64 before = BytesRead();
        QCOMPARE(ReadBackupFile(noise).message(), "读取备份文件出错！");
        QVERIFY2(BytesRead() - before < (1 << 20),
                 qPrintable(QString::number(BytesRead() - before)));
        const QString padded = dir.filePath("padded.pxb");
        QVERIFY(SparseFile(padded, WriteBackup(Backup({0, 2})), size));
        before = BytesRead();
        const auto header = ReadBackupFileHeader(padded);
        QVERIFY2(header, qPrintable(header.message()));
        QCOMPARE(header->kinds, (QList<int>{0, 2}));
        QVERIFY2(BytesRead() - before < (1 << 20),
                 qPrintable(QString::number(BytesRead() - before)));
    }

    // data.db deleted while the program runs: a restore is refused, not reported as a
    // success into a file nobody will see again.
    void restoreIntoADeletedDatabase() {
        const auto contents = ReadBackup(WriteBackup(Backup({0})));
        QVERIFY(contents);
        QVERIFY(QFile::remove(DataPath + "data.db"));
        const Status refused = RestoreBackup(*contents, bob);
        QVERIFY(!refused);
        QVERIFY2(refused.message().startsWith("数据文件 " + DataPath + "data.db 已被删除或替换"),
                 qPrintable(refused.message()));
    }

    void commandLine() {
        QTemporaryDir dir;
        const QString file = dir.filePath("cli.pxb");
        const auto run = [](const QStringList& args, const QByteArray& input = {}) {
            QProcess cli;
            cli.start(PXA_CLI, QStringList{"backup"} + args);
            cli.write(input);
            cli.closeWriteChannel();
            cli.waitForFinished(30000);
            return QString::number(cli.exitCode()) + "\n" +
                   QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
        };
        const QStringList create = {"create",  "--data", DataPath,     "--user", "ann",
                                    "--kinds", "3,0",    "--password", file};
        QCOMPARE(run(create, "pw\n"), "0\n数据备份完成！\n");
        QCOMPARE(run({"inspect", file}),
                 "0\nversion,3\npassword,yes\nkinds,0;3\ntblClass,3\ntblWorkLog,2\n"
                 "tblWarn,2\ntblWarnExe,3\n");
        const QStringList restore = {"restore", "--data", DataPath, "--user", "bob", file};
        QCOMPARE(run(restore, "PW\n"), "1\npxa-cli: 密码错误，不能恢复备份数据！\n");
        QCOMPARE(SqlInt("Select Count(*) From tblWarn Where FUserID=?", {bob}), 0);
        QCOMPARE(run(restore, "pw\n"), "0\n数据导入成功！\n");
        QCOMPARE(SqlInt("Select Count(*) From tblWarn Where FUserID=?", {bob}), 2);
        QVERIFY(run({"create", "--data", DataPath, "--user", "ann", "--kinds", "5", file})
                    .startsWith("1\n"));

        // The password safe: the backup password, then the additional password.
        const QString safeFile = dir.filePath("safe.pxb");
        QCOMPARE(run({"create", "--data", DataPath, "--user", "ann", "--kinds", "1", safeFile}),
                 "1\npxa-cli: 备份密码保管箱的数据时必须为备份设置密码（--password）！\n");
        const QStringList safeCreate = {"create",  "--data", DataPath,     "--user", "ann",
                                        "--kinds", "1",      "--password", safeFile};
        QCOMPARE(run(safeCreate, "pw\nwrong\n"), "1\npxa-cli: 附加密码不正确！\n");
        QVERIFY(!QFileInfo::exists(safeFile));
        QCOMPARE(run(safeCreate, "pw\nann-ext\n"), "0\n数据备份完成！\n");
        const QStringList safeRestore = {"restore", "--data", DataPath, "--user", "bob", safeFile};
        QCOMPARE(run(safeRestore, "pw\nwrong\n"), "1\npxa-cli: 附加密码不正确！\n");
        QCOMPARE(SqlInt("Select Count(*) From tblPrivate Where FUserID=?", {bob}), 0);
        QCOMPARE(run(safeRestore, "pw\nbob-ext\n"), "0\n数据导入成功！\n");
        QCOMPARE(BobsPassword("邮箱"), "ann-secret-1");
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
