// A data folder with sample users and records, for trying the program and for screenshots.

#include "CliCommand.h"
#include "core/Ciphers.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Keys.h"
#include "core/Utils.h"
#include "users/UserAccounts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

struct DemoUser {
    const char* name;
    const char* password;
};

const DemoUser Users[] = {{"张三", "demo"}, {"李四", "demo"}, {"王五", "demo"}};

int DemoData(const QStringList& args) {
    QString dir;
    QString autoLogin;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--auto-login" && i + 1 < args.size())
            autoLogin = args[++i];
        else if (dir.isEmpty())
            dir = args[i];
        else
            return CliUsage();
    }
    if (dir.isEmpty()) return CliUsage();
    if (!autoLogin.isEmpty() && !std::any_of(std::begin(Users), std::end(Users), [&](auto& u) {
            return autoLogin == QString::fromUtf8(u.name);
        }))
        return CliFail(QStringLiteral("没有这个示例用户：") + autoLogin);
    if (QFileInfo::exists(dir)) return CliFail(QStringLiteral("数据文件夹已存在：") + dir);

    // Filled under a temporary name and renamed at the end, so that a run cut short never
    // leaves a folder whose users lack their passwords.
    const QString target = QDir::cleanPath(QDir(dir).absolutePath());
    const QString staging = target + QStringLiteral(".demo-partial");
    QDir(staging).removeRecursively();
    QString why;
    if (!CreateDataFolder(TemplatePath(ExecutableFolder()), staging, &why)) return CliFail(why);
    const auto abandon = [&staging](const QString& message) {
        QDir(staging).removeRecursively();
        return CliFail(message);
    };
    int autoLoginId = -1;
    {
        DataPath = WithTrailingSlash(staging);
        TDM dm;
        // The users' routines work on the process's data module, for as long as this one lives.
        DM = &dm;
        const struct Forget {
            ~Forget() { DM = nullptr; }
        } forget;
        if (!dm.ok()) return abandon(QStringLiteral("无法打开新建的数据文件夹"));
        for (const DemoUser& u : Users) {
            const QString name = QString::fromUtf8(u.name);
            const auto id = CreateUser(name, QString::fromUtf8(u.password));
            if (!id) return abandon(id.message());
            if (name == autoLogin) autoLoginId = *id;
        }
        SetDefaultUser(1);
        // The first user reads the tips of the day at start.
        SetCurUser(1);
        SetOption(QStringLiteral("AutoHelp"), QStringLiteral("1"));
    }
    if (!QDir().rename(staging, target))
        return abandon(QStringLiteral("无法创建数据文件夹：") + dir);
    // Stored for the folder under its final name: the sign-in looks for it there.
    DataPath = WithTrailingSlash(target);
    if (autoLoginId >= 0 && !StoreAutoLoginUser(autoLoginId))
        return CliFail(QStringLiteral("无法保存自动登录的用户"));
    CliOut() << "users: 张三, 李四, 王五 (password: demo)\n";
    return 0;
}

const CliCommand demoData(
    "demo-data",
    "  demo-data DIR [--auto-login NAME]\n"
    "                       a new data folder with sample users (password \"demo\") and records;\n"
    "                       --auto-login stores NAME as the user signed in automatically\n",
    DemoData);

}  // namespace
