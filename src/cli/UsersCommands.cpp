// A data folder with sample users and records, for trying the program and for screenshots.

#include "CliCommand.h"
#include "addressbook/TxlRecords.h"
#include "core/Categories.h"
#include "core/Ciphers.h"
#include "core/Clock.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Globals.h"
#include "core/Keys.h"
#include "core/Options.h"
#include "core/Utils.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/Vault.h"
#include "reminders/WarnRecords.h"
#include "users/UserAccounts.h"
#include "worklog/WorkLogRecords.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

// Makes a new data folder from the installed template under a staging name and opens it as the
// process's data module. It creates the demo users, makes the user with id 1 current, and saves
// sample reminders, work-log entries, contacts and password-safe entries through the same routines
// the windows use. Only when all of it is saved is the folder renamed to its final name, and every
// failure before that removes the staging folder. An optional auto-login user is stored
// afterwards, against the final path.
struct DemoUser {
    const char* name;
    const char* password;
};

// --auto-login must name one of these, and the closing message lists the same names and password.
const DemoUser Users[] = {{"张三", "demo"}, {"李四", "demo"}, {"王五", "demo"}};
// The additional password of the first demo user, whose password safe holds entries.
constexpr char DemoExtPassword[] = "demo";

// A few reminders of every common kind for the signed-in user, around today.
Status AddDemoReminders() {
    // Dates are taken from Now(), so the single reminders fall on today and tomorrow of the day
    // the command runs.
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
    WarnEdit birthday =
        repeating(QStringLiteral("妈妈生日，记得打电话"), QTime(8, 0), EveryYear, false);
    birthday.remindDate = QDate(1965, 3, 8);
    const WarnEdit edits[] = {
        single(QStringLiteral("交季度报告"), QTime(15, 0), today.addDays(1)),
        single(QStringLiteral("给客户回电话"), QTime(16, 30), today),
        repeating(QStringLiteral("喝杯水，休息一下眼睛"), QTime(10, 30), EveryDay, true),
        repeating(QStringLiteral("站起来活动活动"), QTime(9, 0), Every2Hours, true),
        weekly,
        birthday,
    };
    // The first failed save stops the loop and returns its status; reminders saved before it are
    // not undone here, but the caller removes the whole staging folder.
    for (const WarnEdit& e : edits)
        if (const auto saved = SaveWarn(-1, e); !saved) return saved.status();
    return {};
}

// The id of the shared category `name` of `type`; -1 when there is none.
int CategoryIdOf(int type, const char* name) {
    // A category list that fails to load gives -1, the same as a name that is not in it.
    const auto categories = LoadCategories(type);
    if (categories)
        for (const Category& c : *categories)
            if (c.name == QString::fromUtf8(name)) return c.id.toInt();
    return -1;
}

// A few entries of the work log, the address book and the password safe for the signed-in
// user, written through the same routines as the windows.
Status AddDemoRecords() {
    const QDate today = Now().date();
    struct Log {
        int daysAgo;
        const char* category;
        const char* title;
        const char* text;
    };
    const Log logs[] = {
        {0, "日常工作", "整理客户资料", "把上月新增的客户资料录入通讯录，补全了电话和地址。"},
        {1, "会议记录", "季度计划会", "确定第三季度目标：\n1. 新版本按期发布\n2. 客户回访每月一次"},
        {3, "学习笔记", "C++20 协程", "读完协程一章，写了一个小例子，下周在组里分享。"},
        {8, "日常工作", "服务器巡检", "磁盘空间充足，备份正常。"},
    };
    for (const Log& l : logs) {
        WorkLogEdit e;
        // daysAgo counts back from today: 8 gives the date eight days earlier.
        e.date = today.addDays(-l.daysAgo);
        // A category name missing from the template leaves the entry with type -1 instead of
        // failing.
        e.type = CategoryIdOf(WorkLogCategory, l.category);
        e.title = QString::fromUtf8(l.title);
        e.text = QString::fromUtf8(l.text);
        if (const auto saved = SaveWorkLog(-1, e); !saved) return saved.status();
    }

    struct Person {
        const char* category;
        const char* name;
        const char* mobile;
        const char* tel;
        const char* company;
        const char* address;
        const char* postCode;
        const char* email;
        const char* info;
    };
    const Person people[] = {
        {"同事", "李明", "13800138000", "010-62751234", "朗禾科技;研发部",
         "北京市海淀区中关村大街1号", "100080", "liming@example.com", "负责接口开发"},
        {"同事", "王芳", "13912345678", "010-62755678", "朗禾科技;市场部",
         "北京市海淀区中关村大街1号", "100080", "wangfang@example.com", ""},
        {"朋友", "欧阳晓", "+86 138 0013 8000", "", "", "上海市徐汇区漕溪北路88号", "200030", "",
         "大学同学，生日 5 月 1 日"},
        {"朋友", "Anna Schmidt", "+49 151 2345 6789", "", "Example GmbH", "Berlin", "10115",
         "anna@example.com", ""},
        {"家人", "妈妈", "13700001111", "", "", "", "", "", ""},
        {"家人", "张伟", "13600002222", "", "", "杭州市西湖区文三路5号", "310012", "", "表弟"},
    };
    for (const Person& p : people) {
        Contact c;
        // Each contact carries the signed-in user's id explicitly.
        c.userId = CurUserID;
        c.type = CategoryIdOf(AddressBookCategory, p.category);
        c.name = QString::fromUtf8(p.name);
        c.mobile = QString::fromUtf8(p.mobile);
        c.tel = QString::fromUtf8(p.tel);
        c.company = QString::fromUtf8(p.company);
        c.address = QString::fromUtf8(p.address);
        c.postCode = QString::fromUtf8(p.postCode);
        c.email = QString::fromUtf8(p.email);
        c.info = QString::fromUtf8(p.info);
        if (const auto added = AddContact(c); !added) return added.status();
    }

    struct Account {
        const char* category;
        const char* title;
        const char* password;
        const char* info;
    };
    const Account accounts[] = {
        {"邮箱", "zhangsan@example.com", "demo-mail-2024", "工作邮箱"},
        {"网站", "Bank 网上银行", "demo-bank-7", "登录用户名同身份证号"},
        {"网站", "alipay", "demo-pay-3", "手机号登录"},
        {"银行卡", "招商银行 6225", "123456", "查询密码"},
    };
    // The safe needs an additional password: the demo's is "demo" too.
    const std::unique_ptr<Vault> safe = UserVault(CurUserID);
    // The vault is created with DemoExtPassword before any entry is saved, and a failure there
    // stops before the first account is written.
    if (Status made = safe->create(QString::fromLatin1(DemoExtPassword), *DM); !made) return made;
    for (const Account& a : accounts) {
        PwSaveEdit e;
        e.type = CategoryIdOf(PasswordCategory, a.category);
        e.title = QString::fromUtf8(a.title);
        e.password = QString::fromUtf8(a.password);
        e.info = QString::fromUtf8(a.info);
        if (const auto saved = SavePwSave(*safe, -1, e); !saved) return saved.status();
    }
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
    // The name is checked before anything is created, so a wrong name leaves nothing on disk.
    if (!autoLogin.isEmpty() && !std::any_of(std::begin(Users), std::end(Users), [&](auto& u) {
            return autoLogin == QString::fromUtf8(u.name);
        }))
        return CliFail(QStringLiteral("没有这个示例用户：") + autoLogin);
    // Any existing path, file or folder, is refused, so the command never writes into existing
    // data.
    if (QFileInfo::exists(dir)) return CliFail(QStringLiteral("数据文件夹已存在：") + dir);

    // Filled under a temporary name and renamed at the end, so that a run cut short never
    // leaves a folder whose users lack their passwords.
    const QString target = QDir::cleanPath(QDir(dir).absolutePath());
    const QString staging = target + QStringLiteral(".demo-partial");
    // Anything already at the staging path is removed first, so CreateDataFolder starts from an
    // empty place.
    QDir(staging).removeRecursively();
    QString why;
    if (!CreateDataFolder(TemplatePath(ExecutableFolder()), staging, &why)) return CliFail(why);
    // Once the staging folder exists, every failure goes through abandon, which deletes the folder
    // before reporting.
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
            // The auto-login user's id is kept for storing after the rename, when the folder has
            // its final path.
            if (name == autoLogin) autoLoginId = *id;
        }
        SetDefaultUser(1);
        // The first user reads the tips of the day at start.
        SetCurUser(1);
        SetOption(Opt::AutoHelp, true);
        if (Status added = AddDemoReminders(); !added) return abandon(added.message());
        // Reminders are saved before the other records, and a failure in either abandons the whole
        // folder.
        if (Status added = AddDemoRecords(); !added) return abandon(added.message());
    }
    // A failed rename also removes the staging folder, so nothing is left behind.
    if (!QDir().rename(staging, target))
        return abandon(QStringLiteral("无法创建数据文件夹：") + dir);
    // Stored for the folder under its final name: the sign-in looks for it there.
    DataPath = WithTrailingSlash(target);
    // This runs after the rename with no data module set; if it fails, the finished folder stays
    // but the exit status reports the failure.
    if (autoLoginId >= 0 && !StoreAutoLoginUser(autoLoginId))
        return CliFail(QStringLiteral("无法保存自动登录的用户"));
    CliOut() << "users: 张三, 李四, 王五 (password: demo; 张三's additional password: demo)\n";
    return 0;
}

const CliCommand demoData(
    "demo-data",
    "  demo-data DIR [--auto-login NAME]\n"
    "                       a new data folder with sample users (password \"demo\") and records\n"
    "                       (the first user's additional password is \"demo\" too);\n"
    "                       --auto-login stores NAME as the user signed in automatically\n",
    DemoData);

}  // namespace
