#include "DMUnit.h"

#include "DailyCopies.h"
#include "DataFolder.h"
#include "Keys.h"
#include "SqlScript.h"

#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>

#include <sys/stat.h>

#include <tuple>

TDM* DM = nullptr;

namespace {

std::function<bool(const QString&)> skinApplier;
QString extraConnectOptions;
bool diskSync = true;

const char* const CredentialsBroken =
    QT_TRANSLATE_NOOP("TDM", "错误号：20011 数据文件已被破坏，请重新安装本软件以解决此问题！");

bool IsPlainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

}  // namespace

TDM::TDM(QObject* parent) : QObject(parent) {
    DataModuleCreate();
}

TDM::~TDM() {
    {
        QSqlDatabase db = ACMain();
        if (db.isValid()) db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(ACMainName));
    folderLock_.reset();
    for (const auto& action : whenClosed_) action();
}

void TDM::runWhenClosed(std::function<void()> action) {
    whenClosed_.push_back(std::move(action));
}

namespace {

std::optional<std::pair<quint64, quint64>> FileIdentity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return std::make_pair(quint64(st.st_dev), quint64(st.st_ino));
}

}  // namespace

bool TDM::databaseFileGone() const {
    if (databaseFile_.isEmpty()) return false;
    const auto now = FileIdentity(databaseFile_);
    return !now || now->first != databaseDevice_ || now->second != databaseInode_;
}

bool TDM::dataFolderUsedElsewhere() const {
    return folderLock_ && folderLock_->heldElsewhere();
}

QString DatabaseFileGoneText() {
    return TDM::tr("数据文件 %1 已被删除或替换，本软件此后保存的数据都会丢失。")
        .arg(QDir::toNativeSeparators(DataPath + QStringLiteral("data.db")));
}

Status CheckDatabaseFile() {
    if (!DM || !DM->databaseFileGone()) return {};
    QString text = DatabaseFileGoneText();
    if (const auto copy = NewestIntactDailyCopy(DataPath))
        text +=
            TDM::tr(
                "\n最近一份完好的每日备份是 %1 的。请退出本软件，然后在终端中运行\n%2\n恢复它。")
                .arg(copy->day.toString(QStringLiteral("yyyy-MM-dd")),
                     DailyRestoreCommand(DataPath, copy->day));
    else
        text += TDM::tr("\n请退出本软件，检查数据文件夹后重新启动。");
    return Failure{text};
}

void TDM::fail(const QString& message) {
    ShowError(message);
    RequestTerminate();
}

void SetDatabaseOptionsForTests(const QString& options) {
    extraConnectOptions = options;
}

void SetDiskSyncForTests(bool on) {
    diskSync = on;
}

void TDM::DataModuleCreate() {
    TightenDataFolder(DataPath);
    // Held shared while the module lives; only restoring a daily copy takes it alone, and
    // while that runs the folder's files are being swapped.
    folderLock_ = std::make_unique<DataFolderLock>(DataPath);
    if (folderLock_->usable() && !folderLock_->tryLock(DataFolderLock::Mode::Shared))
        return fail(tr("数据文件夹 %1 正在恢复每日备份，请稍后再启动本软件。")
                        .arg(QDir::toNativeSeparators(DataPath)));
    // 1–3: the database. SQLite would quietly create a missing file, so its existence is
    // checked first; a file that is not a database, one with a damaged page or one without
    // our tables is damaged. A database that is intact but cannot be written (no permission,
    // disk full, another program holding it) says so: told to reinstall, users might throw
    // good data away.
    const QString dbFile = DataPath + QStringLiteral("data.db");
    if (QSqlDatabase::contains(QLatin1String(ACMainName)))
        QSqlDatabase::removeDatabase(QLatin1String(ACMainName));
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(ACMainName));
    db.setDatabaseName(dbFile);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
    if (!extraConnectOptions.isEmpty()) options += u';' + extraConnectOptions;
    db.setConnectOptions(options);
    const auto unusable = [&](const QSqlError& error) {
        db.close();
        ShowError(UnusableDatabaseMessage(error, dbFile));
        RequestTerminate();
    };
    if (!QFileInfo(dbFile).isFile()) return fail(DamagedDatabaseMessage());
    if (!db.open()) return unusable(db.lastError());
    if (!diskSync) QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // What is deleted is overwritten in the file, not merely marked free: a deleted password,
    // or the old form of one converted, must not stay readable in the file's free pages.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA secure_delete = ON"));
    // The file is small: checking every page costs a few milliseconds and catches a damaged
    // page before the user meets it in the middle of some work.
    enum class Check { Ok, Damaged, Failed };
    QSqlError error;
    const Check pages = [&] {
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
            error = check.lastError();
            return Check::Failed;
        }
        const bool ok = check.next() && check.value(0).toString() == u"ok" && !check.next();
        return ok ? Check::Ok : Check::Damaged;
    }();
    if (pages == Check::Failed) return unusable(error);
    if (pages == Check::Damaged || !CheckSchema(db, nullptr)) {
        db.close();
        return fail(DamagedDatabaseMessage());
    }
    const bool writable = [&] {
        // A write that is rolled back: SQLite opens a file it may not write read-only without
        // a word, and even BEGIN IMMEDIATE succeeds on it; changing the header does not.
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        const bool ok = q.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                        q.exec(QStringLiteral("PRAGMA user_version")) && q.next() &&
                        q.exec(QStringLiteral("PRAGMA user_version = %1").arg(q.value(0).toInt()));
        if (!ok) error = q.lastError();
        q.exec(QStringLiteral("ROLLBACK"));
        return ok;
    }();
    if (!writable) return unusable(error);
    if (!UpgradeDatabase(db, &error)) return unusable(error);
    if (const auto identity = FileIdentity(dbFile)) {
        databaseFile_ = dbFile;
        std::tie(databaseDevice_, databaseInode_) = *identity;
    }

    // The keys are data of the installation like the database; without them nothing that was
    // enciphered can be read.
    const auto keys = AppKeys::load(DataPath + QStringLiteral("keys.ini"), nullptr);
    if (!keys) {
        return fail(DamagedDatabaseMessage());
    }
    SetKeys(*keys);

    // 4: the credential file.
    auto credentials = Recordset::load(credentialFile(), nullptr);
    const auto hasColumn = [&](const char* name, Recordset::Type type) {
        const int col = credentials->columnIndex(QString::fromLatin1(name));
        return col >= 0 && credentials->columnType(col) == type;
    };
    if (!credentials || !hasColumn("FID", Recordset::Type::Integer) ||
        !hasColumn("F1", Recordset::Type::Text) || !hasColumn("F2", Recordset::Type::Text)) {
        return fail(tr(CredentialsBroken));
    }
    adtPassWord = std::move(*credentials);
    ok_ = true;
}

QString TDM::credentialFile() const {
    return DataPath + QStringLiteral("Citys.dat");
}

Result<TDM::UserNames> TDM::LoadUserNames() {
    auto q = Exec(QStringLiteral("Select FName, FIsDefault From tblUser Order By FID"));
    if (!q) return Failure{q.message()};
    UserNames users;
    while (q->next()) {
        if (q->value(1).toInt() != 0) users.defaultIndex = int(users.names.size());
        users.names << q->value(0).toString();
    }
    return users;
}

QString TDM::GetUserName(int userId) {
    QSqlQuery q(ACMain());
    if (TryExec(q, QStringLiteral("Select FName From tblUser Where FID=?"), {userId}) && q.next())
        return q.value(0).toString();
    return {};
}

Status TDM::DeleteUser(int userId) {
    // Every row of the user goes with it: left behind, they could never be reached again.
    // The rows go only once the credential record is gone too, so that a failure never leaves
    // a user who can sign in without the records that make it whole.
    Transaction transaction;
    if (!transaction.began()) return transaction.began();
    for (const char* statement :
         {"Delete From tblWarnExe Where FWarnID In (Select FID From tblWarn Where FUserID=?)",
          "Delete From tblWarn Where FUserID=?", "Delete From tblWorkLog Where FUserID=?",
          "Delete From tblTxl Where FUserID=?", "Delete From tblPrivate Where FUserID=?",
          "Delete From tblVault Where FUserID=?", "Delete From tblOptions Where FUserID=?",
          "Delete From tblHotKey Where FUserID=?", "Delete From tblUrl Where FUserID=?",
          "Delete From tblUrlClass Where FUserID=?", "Delete From tblClass Where FUserID=?",
          "Delete From tblUser Where FID=?"}) {
        const auto done = Exec(QString::fromLatin1(statement), {userId});
        if (!done) return done.status();
    }
    if (Status removed = RemoveCredential(userId); !removed) return removed;
    return transaction.commit();
}

Status TDM::MoveUserData(const QString& fromUserId, const QString& toUserId,
                         const std::function<Status()>& moveSafe) {
    Transaction transaction;
    if (!transaction.began()) return transaction.began();
    for (const char* table :
         {"tblUrl", "tblUrlClass", "tblClass", "tblTxl", "tblWorkLog", "tblWarn"}) {
        const auto moved = Exec(
            QStringLiteral("Update %1 Set FUserID=? Where FUserID=?").arg(QLatin1String(table)),
            {toUserId.toInt(), fromUserId.toInt()});
        if (!moved) return moved.status();
    }
    if (moveSafe)
        if (Status moved = moveSafe(); !moved) return moved;
    return transaction.commit();
}

Result<TDM::HelpTip> TDM::GetHelpTip(int id) {
    if (id < 1 || id > 13) id = 1;
    auto q = Exec(
        QStringLiteral("Select FTitle, FText From tblHelp Where FID in (1,?) Order By FID"), {id});
    if (!q) return Failure{q.message()};
    // Tip 1 comes first; the asked tip, when it exists, replaces it.
    HelpTip tip;
    while (q->next()) tip = {q->value(0).toString(), q->value(1).toString()};
    return tip;
}

Result<QList<TDM::ClassItem>> TDM::OpenClassList(int classType, int userId) {
    auto q = Exec(QStringLiteral("Select FID,FName From tblClass where FType=? and "
                                 "(FUserID in (0,?)) Order By FUserID,FID"),
                  {classType, userId});
    if (!q) return Failure{q.message()};
    QList<ClassItem> items;
    while (q->next()) items.append({q->value(0).toInt(), q->value(1).toString()});
    return items;
}

Result<bool> TDM::HasRecords(const QString& table, const QString& field, int value) {
    // Names cannot be bound; only plain identifiers are accepted so that no caller can turn
    // them into a different statement.
    if (!IsPlainName(table) || !IsPlainName(field))
        return Failure{tr("数据库操作失败：表名或列名无效")};
    auto q = Exec(QStringLiteral("Select Count(*) as FCount From %1 Where %2=?").arg(table, field),
                  {value});
    if (!q) return Failure{q.message()};
    return q->next() && q->value(0).toInt() > 0;
}

void SetSkinApplier(std::function<bool(const QString& styleSheet)> applier) {
    skinApplier = std::move(applier);
}

bool TDM::LoadSkin(const QString& name) {
    // A style sheet is a few kilobytes; the limit keeps a stray huge file, a device or a FIFO
    // in the skin folder from stalling the menu.
    constexpr qint64 MaxSkinBytes = 1024 * 1024;
    if (!skinApplier) return false;
    const FileContents file = readRegularFile(
        SharePath + QStringLiteral("skin/") + name + QStringLiteral(".pxk"), MaxSkinBytes);
    return file.ok() && skinApplier(QString::fromUtf8(file.data));
}

bool QueryIsEmpty(const QString& sql, std::initializer_list<QVariant> values) {
    QSqlQuery q(ACMain());
    return !TryExec(q, sql, values) || !q.next();
}

void SetDefaultUser(int userId) {
    Transaction transaction;
    if (!transaction.began()) return;
    QSqlQuery q(ACMain());
    if (TryExec(q, QStringLiteral("Update tblUser Set [FIsDefault] = 0")) &&
        TryExec(q, QStringLiteral("Update tblUser Set [FIsDefault] = 1 Where FID=?"), {userId}))
        (void)transaction.commit();
}
