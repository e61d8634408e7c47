// A data folder with sample users and records, for trying the program and for screenshots.

#include "CliCommand.h"
#include "core/Ciphers.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Keys.h"
#include "core/Clock.h"
#include "core/Utils.h"
#include "reminders/WarnRecords.h"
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

// A few reminders of every common kind for the signed-in user, around today.
Status AddDemoReminders() {
    const QDate today = Now().date();
    const auto single = [](const QString& text, QTime time, QDate day) {
        WarnEdit e;
        e.text = text;
        e.time = time;
        e.singleDate = day;
        return e;
    };
    const auto repeating = [](const QString& text, QTime time, int kind, bool week) {
        WarnEdit e;
        e.text = text;
        e.time = time;
        e.single = false;
        e.warnType = kind;
        e.week = week;
        return e;
    };
    WarnEdit weekly = repeating(QStringLiteral("周例会"), QTime(9, 30), EveryWeek, false);
    weekly.weekStr = QStringLiteral("2");
    WarnEdit birthday = repeating(QStringLiteral("妈妈生日，记得打电话"), QTime(8, 0), EveryYear, false);
    birthday.remindDate = QDate(1965, 3, 8);
    const WarnEdit edits[] = {
        single(QStringLiteral("交季度报告"), QTime(15, 0), today.addDays(1)),
        single(QStringLiteral("给客户回电话"), QTime(16, 30), today),
        repeating(QStringLiteral("喝杯水，休息一下眼睛"), QTime(10, 30), EveryDay, true),
        repeating(QStringLiteral("站起来活动活动"), QTime(9, 0), Every2Hours, true),
        weekly,
        birthday,
    };
    for (const WarnEdit& e : edits)
        if (const auto saved = SaveWarn(-1, e); !saved) return saved.status();
    return {};
}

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
        if (Status added = AddDemoReminders(); !added) return abandon(added.message());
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
