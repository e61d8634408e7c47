#include "UserAccounts.h"

#include "core/Ciphers.h"
#include "core/DMUnit.h"
#include "core/Keys.h"
#include "core/Utils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

bool UserNameTaken(const QString& name) {
    return !QueryIsEmpty(QStringLiteral("Select FID From tblUser Where FName=? COLLATE NOCASE"),
                         {name});
}

std::optional<int> FindUserId(const QString& name) {
    auto q = Exec(QStringLiteral("Select FID From tblUser Where FName=? COLLATE NOCASE"), {name});
    if (!q || !q->next()) return std::nullopt;
    return q->value(0).toInt();
}

Status CheckUserName(const QString& name) {
    if (name.isEmpty()) return Failure{QCoreApplication::translate("Users", "用户名不能为空！")};
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return Failure{QCoreApplication::translate(
                "Users", "用户名不能包含控制字符（如制表符、换行符）！")};
    return {};
}

Result<int> CreateUser(const QString& name, const QString& password) {
    if (Status usable = CheckUserName(name); !usable) return Failure{usable.message()};
    // The user row stays uncommitted until its credential record is on disk, so a failure at
    // either step leaves neither behind: no user that can never sign in.
    Transaction transaction;
    if (!transaction.began()) return Failure{transaction.began().message()};
    auto insert = Exec(QStringLiteral("Insert into tblUser(FName) Values(?)"), {name});
    if (!insert) return Failure{insert.message()};
    if (insert->numRowsAffected() != 1)
        return Failure{QCoreApplication::translate("Users", "此操作将影响多行记录，保存不成功！")};
    const int id = insert->lastInsertId().toInt();
    if (Status added = DM->AddCredential(id, password); !added) return Failure{added.message()};
    if (Status committed = transaction.commit(); !committed) {
        // A record without a user signs nobody in, and user ids are never handed out twice, so
        // a record that cannot be taken back does no harm.
        (void)DM->RemoveCredential(id);
        return Failure{committed.message()};
    }
    return id;
}

QString AutoLoginSettingName() {
    // A hash keeps the name short and free of the separators the settings file gives meaning to.
    QString folder = QFileInfo(DataPath).canonicalFilePath();
    if (folder.isEmpty()) folder = QDir::cleanPath(QDir(DataPath).absolutePath());
    const QByteArray id =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("DataFolder-%1/UserNo").arg(QString::fromLatin1(id));
}

bool StoreAutoLoginUser(int userId) {
    return WriteAppReg(AutoLoginSettingName(),
                       KeyCrypt(QString::number(userId), Keys().autoLogin, 'a'));
}

bool ForgetAutoLoginUser() {
    return DeleteAppReg(AutoLoginSettingName());
}

bool AutoSignIn() {
    const QString stored = ReadAppReg(AutoLoginSettingName());
    if (stored.isEmpty()) return false;
    bool isNumber = false;
    const int id = KeyCrypt(stored, Keys().autoLogin, 'x').trimmed().toInt(&isNumber);
    if (!isNumber) return false;  // not a number we wrote: leave AutoLogin as it is
    const int fid = DM->adtPassWord.columnIndex(u"FID");
    if (DM->adtPassWord.findInt(fid, id) < 0) {
        AutoLogin = false;
        return false;
    }
    SetCurUser(id);
    CurUserName = DM->GetUserName(id);
    AutoLogin = true;
    return true;
}
