#include "DMUnit.h"

#include "Keys.h"
#include "SqlScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>

TDM* DM = nullptr;

namespace {

std::function<bool(const QString&)> skinApplier;

const char* const DatabaseBroken = QT_TRANSLATE_NOOP(
    "TDM", "错误号：20010 数据文件已被破坏，请重新安装本软件以解决此问题！");
const char* const CredentialsBroken = QT_TRANSLATE_NOOP(
    "TDM", "错误号：20011 数据文件已被破坏，请重新安装本软件以解决此问题！");

bool IsPlainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

}  // namespace

TDM::TDM(QObject* parent) : QObject(parent) { DataModuleCreate(); }

TDM::~TDM() {
    {
        QSqlDatabase db = ACMain();
        if (db.isValid()) db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(ACMainName));
}

void TDM::Fail(const char* message) {
    ShowError(tr(message));
    RequestTerminate();
}

void TDM::DataModuleCreate() {
    // 1–3: the database. SQLite would quietly create a missing file, so its existence is
    // checked first; a file that is not a database, or one without our tables, fails the
    // schema check.
    const QString dbFile = DataPath + QStringLiteral("data.db");
    if (QSqlDatabase::contains(QLatin1String(ACMainName)))
        QSqlDatabase::removeDatabase(QLatin1String(ACMainName));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(ACMainName));
    db.setDatabaseName(dbFile);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!QFileInfo(dbFile).isFile() || !db.open() || !CheckSchema(db, nullptr)) {
        db.close();
        Fail(DatabaseBroken);
        return;
    }
    {
        QSqlQuery wal(db);
        wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"));  // a read-only copy stays as it is
    }
    // The keys are data of the installation like the database; without them nothing that was
    // enciphered can be read.
    const auto keys = AppKeys::load(DataPath + QStringLiteral("keys.ini"), nullptr);
    if (!keys) {
        Fail(DatabaseBroken);
        return;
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
        Fail(CredentialsBroken);
        return;
    }
    adtPassWord = std::move(*credentials);
    ok_ = true;
}

QString TDM::credentialFile() const { return DataPath + QStringLiteral("Citys.dat"); }

int TDM::LoadUserNames(QStringList& list) {
    list.clear();
    QSqlQuery q = Exec(QStringLiteral("Select FName, FIsDefault From tblUser Order By FID"));
    int position = -1;
    while (q.next()) {
        if (q.value(1).toInt() != 0) position = int(list.size());
        list << q.value(0).toString();
    }
    return position;
}

QString TDM::GetUserName(int userId) {
    QSqlQuery q(ACMain());
    if (TryExec(q, QStringLiteral("Select FName From tblUser Where FID=?"), {userId}) && q.next())
        return q.value(0).toString();
    return {};
}

bool TDM::DeleteUser(int userId) {
    Exec(QStringLiteral("Delete From tblHotKey Where FUserID=?"), {userId});
    Exec(QStringLiteral("Delete From tblUrl Where FUserID=?"), {userId});
    Exec(QStringLiteral("Delete From tblUrlClass Where FUserID=?"), {userId});
    Exec(QStringLiteral("Delete From tblClass Where FUserID=?"), {userId});
    Exec(QStringLiteral("Delete From tblUser Where FID=?"), {userId});
    RemoveCredential(userId);
    return true;
}

bool TDM::MoveUserData(const QString& fromUserId, const QString& toUserId, bool withPrivate) {
    QStringList tables = {QStringLiteral("tblUrl"),  QStringLiteral("tblUrlClass"),
                          QStringLiteral("tblClass"), QStringLiteral("tblTxl"),
                          QStringLiteral("tblWorkLog"), QStringLiteral("tblWarn")};
    if (withPrivate) tables << QStringLiteral("tblPrivate");
    for (const QString& table : tables)
        Exec(QStringLiteral("Update %1 Set FUserID=? Where FUserID=?").arg(table),
             {toUserId.toInt(), fromUserId.toInt()});
    return true;
}

void TDM::GetHelpTip(int id, QString& title, QString& text) {
    if (id < 1 || id > 13) id = 1;
    QSqlQuery q =
        Exec(QStringLiteral("Select FTitle, FText From tblHelp Where FID in (1,?) Order By FID"),
             {id});
    bool any = false;
    QString lastTitle, lastText;
    while (q.next()) {
        any = true;
        lastTitle = q.value(0).toString();
        lastText = q.value(1).toString();
    }
    if (!any) {
        text.clear();
        return;
    }
    title = lastTitle;
    text = lastText;
}

QSqlQuery TDM::OpenClassList(int classType, int userId) {
    return Exec(QStringLiteral("Select FID,FName From tblClass where FType=? and "
                               "(FUserID in (0,?)) Order By FUserID,FID"),
                {classType, userId});
}

bool TDM::HasRecords(const QString& table, const QString& field, int value) {
    // Names cannot be bound; only plain identifiers are accepted so that no caller can turn
    // them into a different statement.
    if (!IsPlainName(table) || !IsPlainName(field))
        throw DataError(QStringLiteral("invalid table or column name"));
    QSqlQuery q =
        Exec(QStringLiteral("Select Count(*) as FCount From %1 Where %2=?").arg(table, field),
             {value});
    return q.next() && q.value(0).toInt() > 0;
}

void SetSkinApplier(std::function<bool(const QString& styleSheet)> applier) {
    skinApplier = std::move(applier);
}

bool TDM::LoadSkin(const QString& name) {
    QFile file(AppPath + QStringLiteral("skin/") + name + QStringLiteral(".pxk"));
    if (!file.exists() || !file.open(QIODevice::ReadOnly) || !skinApplier) return false;
    return skinApplier(QString::fromUtf8(file.readAll()));
}

QString GetOption(const QString& name) {
    QSqlQuery q(ACMain());
    if (TryExec(q, QStringLiteral("Select FValue From tblOptions Where FOption=? and FUserID=?"),
                {name, CurUserID}) &&
        q.next())
        return q.value(0).toString().trimmed();
    return QStringLiteral("Error");
}

int GetIntOption(const QString& name, int defaultValue) {
    QSqlQuery q(ACMain());
    if (!TryExec(q, QStringLiteral("Select FValue From tblOptions Where FOption=? and FUserID=?"),
                 {name, CurUserID}) ||
        !q.next())
        return defaultValue;
    bool ok = false;
    const int v = q.value(0).toString().trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

void SetOption(const QString& name, const QString& value) {
    QSqlDatabase db = ACMain();
    const auto failed = [&db] {
        db.rollback();
        ShowInfo(QCoreApplication::translate("TDM", "保存设置失败！"));
    };
    if (!db.transaction()) {
        ShowInfo(QCoreApplication::translate("TDM", "保存设置失败！"));
        return;
    }
    QSqlQuery update(db);
    if (!TryExec(update,
                 QStringLiteral("Update tblOptions Set [FValue] = ? Where FUserID=? and FOption=?"),
                 {value, CurUserID, name}))
        return failed();
    if (update.numRowsAffected() < 1) {
        QSqlQuery insert(db);
        if (!TryExec(insert,
                     QStringLiteral(
                         "Insert Into tblOptions([FOption], [FValue], FUserID) Values(?,?,?)"),
                     {name, value, CurUserID}) ||
            insert.numRowsAffected() != 1)
            return failed();
    }
    if (!db.commit()) failed();
}

void SetBoolOption(const QString& name, bool value) {
    SetOption(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void LoadOptions() {
    Balloon = GetOption(QStringLiteral("Balloon")) == u"1";
    AutoClose = GetOption(QStringLiteral("AutoClose")) == u"1";
    AutoHelp = GetOption(QStringLiteral("AutoHelp")) == u"1";
    AutoDel = GetOption(QStringLiteral("AutoDel")) == u"1";
    HelpID = GetIntOption(QStringLiteral("HelpID"), 1);
    if (AutoClose) TimeOut = GetIntOption(QStringLiteral("TimeOut"), 6);
}

bool QueryIsEmpty(const QString& sql, std::initializer_list<QVariant> values) {
    QSqlQuery q(ACMain());
    return !TryExec(q, sql, values) || !q.next();
}

void SetDefaultUser(int userId) {
    QSqlDatabase db = ACMain();
    if (!db.transaction()) return;
    QSqlQuery q(db);
    if (!TryExec(q, QStringLiteral("Update tblUser Set [FIsDefault] = 0")) ||
        !TryExec(q, QStringLiteral("Update tblUser Set [FIsDefault] = 1 Where FID=?"), {userId}) ||
        !db.commit())
        db.rollback();
}
