// Backups from the command line: made, looked into and restored without the window.

#include "CliCommand.h"
#include "SafeUnlock.h"
#include "backup/DataBackup.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Utils.h"
#include "pwsafe/Vault.h"
#include "users/UserAccounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("BackupCommands", text);
}

// Filled from the command line by ParseOptions. `kinds` is still raw text here and is parsed later
// by Create. `password` only records that --password was given; the password itself is read from
// standard input afterwards.
struct Options {
    QString dir, user, kinds, file;
    bool password = false;
};

// Returns nullopt, and so the usage text, in these cases: an unknown flag, a second positional
// argument, a value flag with nothing after it, or no FILE at all. A repeated flag keeps its last
// value. For example, {"--data", "/d", "--user", "ann", "out.bak"} gives dir "/d", user "ann" and
// file "out.bak".
std::optional<Options> ParseOptions(const QStringList& args) {
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Guards `args[++i]` from reading past the end. A trailing "--data" fails this test,
        // starts with "--" and so falls to the final else.
        const bool hasValue = i + 1 < args.size();
        if (a == u"--data" && hasValue)
            o.dir = args[++i];
        else if (a == u"--user" && hasValue)
            o.user = args[++i];
        else if (a == u"--kinds" && hasValue)
            o.kinds = args[++i];
        else if (a == u"--password")
            o.password = true;
        else if (!a.startsWith(u"--") && o.file.isEmpty())
            o.file = a;
        else
            return std::nullopt;
    }
    // FILE is required by all three subcommands, including inspect.
    if (o.file.isEmpty()) return std::nullopt;
    return o;
}

// Runs `work` on the data folder with the user signed in.
int WithUser(const Options& o, const std::function<int(int userId)>& work) {
    // --data and --user are checked here rather than in ParseOptions, because inspect runs without
    // them.
    if (o.dir.isEmpty() || o.user.isEmpty()) return CliUsage();
    if (!QFileInfo(o.dir).isDir()) return CliFail(Tr("数据文件夹不存在：%1").arg(o.dir));
    // absolutePath resolves a relative DIR against the current directory, and the trailing slash
    // is added before the data module is constructed.
    DataPath = WithTrailingSlash(QDir(o.dir).absolutePath());
    TDM dm;
    if (!dm.ok()) return 1;  // the data module has said why
    // DM points at a stack object. `forget` is declared after `dm`, so its destructor clears DM on
    // every return path, including those inside `work`, before `dm` itself is destroyed.
    DM = &dm;
    const struct Forget {
        ~Forget() { DM = nullptr; }
    } forget;
    const auto id = FindUserId(o.user);
    if (!id) return CliFail(Tr("没有这个用户：%1").arg(o.user));
    SetCurUser(*id);
    return work(*id);
}

// Without --kinds, the defaults are 0,2,3,4, plus 1 when --password is given. An explicit --kinds
// replaces the defaults entirely. For example, "3;0,3" splits into 3, 0, 3, is deduplicated to 3,
// 0 and is sorted to 0, 3.
int Create(const Options& o) {
    // The password safe goes into a backup only under a backup password.
    QList<int> kinds = o.password ? QList<int>{0, 1, 2, 3, 4} : QList<int>{0, 2, 3, 4};
    if (!o.kinds.isEmpty()) {
        kinds.clear();
        // Commas and semicolons both separate. An empty piece, as in "0,", fails toInt, which
        // rejects the whole list.
        for (const QString& piece : o.kinds.split(QRegularExpression(QStringLiteral("[,;]")))) {
            bool ok = false;
            const int kind = piece.toInt(&ok);
            if (!ok || kind < 0 || kind >= BackupKindCount)
                return CliFail(Tr("备份种类无效（应为 0 到 4，如 0,2,3）：%1").arg(o.kinds));
            if (!kinds.contains(kind)) kinds.append(kind);
        }
        std::sort(kinds.begin(), kinds.end());
    }
    // Runs after parsing, so an explicit --kinds that names PasswordKind without --password is
    // refused before anything is read from standard input.
    if (kinds.contains(PasswordKind) && !o.password)
        return CliFail(Tr("备份密码保管箱的数据时必须为备份设置密码（--password）！"));
    // The backup password is read before the data folder is opened, so it is the first input line.
    // The safe's password, if needed, comes from the next line.
    const QString password = o.password ? ReadInputLine(true, Tr("备份密码：")) : QString();
    // An empty result covers both a blank line and the end of input.
    if (o.password && password.isEmpty()) return CliFail(Tr("请输入密码！"));
    return WithUser(o, [&](int userId) {
        // The safe's passwords are opened with the additional password on the next line.
        std::unique_ptr<Vault> safe;
        // Without PasswordKind the vault is never opened, and CreateBackupFile receives a null
        // pointer.
        if (kinds.contains(PasswordKind)) {
            safe = UserVault(userId);
            // A nonzero status from unlocking becomes this command's exit status unchanged.
            if (const int failed = UnlockSafeFromInput(*safe); failed != 0) return failed;
        }
        if (const Status made =
                CreateBackupFile(o.file, userId, kinds, o.password, password, safe.get());
            !made)
            return CliFail(made.message());
        CliOut() << Tr("数据备份完成！") << '\n';
        return 0;
    });
}

int Inspect(const Options& o) {
    // The contents are not enciphered: looking into them needs no data folder and no key.
    const auto contents = ReadBackupFile(o.file);
    if (!contents) return CliFail(contents.message());
    // Prints `key,value` lines, then one line per table giving its row count.
    CliOut() << "version," << contents->version << '\n'
             << "password," << (contents->hasPassword ? "yes" : "no") << '\n'
             << "kinds," << KindsText(contents->kinds) << '\n';
    for (const BackupTableCount& t : CountBackupRows(*contents))
        CliOut() << t.table << ',' << t.rows << '\n';
    return 0;
}

// The order of reads matches the usage text. First the backup password, and only for a
// password-protected file. Then the safe's password, only when the backup holds safe rows.
int Restore(const Options& o) {
    return WithUser(o, [&](int userId) {
        const auto contents = ReadBackupFile(o.file);
        if (!contents) return CliFail(contents.message());
        BackupPasswordCheck check;
        if (contents->hasPassword) {
            // A header is rebuilt from the fields read from the file so that CheckBackupPassword
            // can test the typed password against it.
            BackupHeader header;
            header.hasPassword = true;
            header.password = contents->password;
            header.keyCheck = contents->keyCheck;
            header.version = contents->version;
            auto checked = CheckBackupPassword(header, ReadInputLine(true, Tr("备份密码：")));
            if (!checked) return CliFail(checked.message());
            // A password that is read correctly but does not match is its own failure, separate
            // from an error while checking.
            if (!checked->right) return CliFail(Tr("密码错误，不能恢复备份数据！"));
            // Keeps the derived key. For a backup without a password, `check` stays
            // default-constructed and its key is passed as it is.
            check = std::move(checked.value());
        }
        std::unique_ptr<Vault> safe;
        if (HoldsSafeRows(*contents)) {
            safe = UserVault(userId);
            if (const int failed = UnlockSafeFromInput(*safe); failed != 0) return failed;
        }
        if (const Status restored = RestoreBackup(*contents, userId, safe.get(), &check.key);
            !restored)
            return CliFail(restored.message());
        CliOut() << Tr("数据导入成功！") << '\n';
        return 0;
    });
}

// Options are parsed once for all subcommands. As a result, "inspect" accepts --data, --user,
// --kinds and --password and ignores them.
int Backup(const QStringList& args) {
    if (args.isEmpty()) return CliUsage();
    const auto options = ParseOptions(args.mid(1));
    if (!options) return CliUsage();
    if (args[0] == u"create") return Create(*options);
    if (args[0] == u"inspect") return Inspect(*options);
    if (args[0] == u"restore") return Restore(*options);
    return CliUsage();
}

// Registered when the static object is constructed. The name is the first command-line word and
// the text is shown by CliUsage.
const CliCommand backup(
    "backup",
    "  backup create --data DIR --user NAME [--kinds 0,2,3] [--password] FILE\n"
    "                       back up NAME's records (kinds: 0 work log, 1 password safe,\n"
    "                       2 address book, 3 reminders, 4 URLs; all when not named, the\n"
    "                       password safe only with --password);\n"
    "                       --password reads the backup's password from standard input;\n"
    "                       the password safe needs it, and NAME's additional password on\n"
    "                       the next line\n"
    "  backup inspect FILE\n"
    "                       CSV: version, password, kinds and the rows of every table\n"
    "  backup restore --data DIR --user NAME FILE\n"
    "                       add the backup's records to NAME's; a password-protected backup\n"
    "                       reads its password from the first line of standard input, and\n"
    "                       one with password-safe entries NAME's additional password from\n"
    "                       the next\n",
    Backup);

}  // namespace
