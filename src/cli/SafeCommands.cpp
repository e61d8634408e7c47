// The password safe from the command line: list, show, add, remove and import entries of one
// user. The additional password comes on the first line of standard input; nothing is printed
// or changed when it is wrong.

#include "CliCommand.h"
#include "SafeUnlock.h"
#include "core/Categories.h"
#include "core/Csv.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Globals.h"
#include "core/Utils.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/SafeImport.h"
#include "pwsafe/Vault.h"
#include "users/UserAccounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <functional>

namespace {

// The verb's options are parsed once, then each verb runs its work through WithSafe. WithSafe
// opens the data module on the folder, makes the named user current, unlocks that user's vault
// from standard input and only then calls the work. Entries are found by their account title, and
// a title shared by several entries is refused. A scoped guard resets DM and the current user when
// WithSafe returns. UnlockSafeFromInput reads the additional password, and a vault that has none
// takes that line as its new password.
QString Tr(const char* text) {
    return QCoreApplication::translate("SafeCommands", text);
}

// hasCategory tells an omitted --category apart from one given with an empty name.
struct Options {
    QString dir, user, title, category, remark, file;
    bool hasCategory = false;
};

std::optional<Options> ParseOptions(const QStringList& args) {
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option as the last word has no value, so it falls through to the failure branch.
        const bool hasValue = i + 1 < args.size();
        if (a == u"--data" && hasValue) {
            o.dir = args[++i];
        } else if (a == u"--user" && hasValue) {
            o.user = args[++i];
        } else if (a == u"--title" && hasValue) {
            o.title = args[++i];
        } else if (a == u"--category" && hasValue) {
            o.category = args[++i];
            o.hasCategory = true;
        } else if (a == u"--remark" && hasValue) {
            o.remark = args[++i];
        } else if (!a.startsWith(u"--") && o.file.isEmpty()) {
            o.file = a;
        } else {
            return std::nullopt;
        }
    }
    // --data and --user are required for every verb; the other fields are checked by the verb that
    // needs them.
    if (o.dir.isEmpty() || o.user.isEmpty()) return std::nullopt;
    return o;
}

// Runs `work` on the user's unlocked safe.
int WithSafe(const Options& o, const std::function<int(Vault& safe)>& work) {
    if (!QFileInfo(o.dir).isDir()) return CliFail(Tr("数据文件夹不存在：%1").arg(o.dir));
    DataPath = WithTrailingSlash(QDir(o.dir).absolutePath());
    TDM dm;
    if (!dm.ok()) return 1;  // the data module has said why
    DM = &dm;
    // Declared after dm and before the vault, the guard runs after the vault is released and
    // before dm is, clearing DM and the signed-in user on every return.
    const struct Forget {
        ~Forget() {
            DM = nullptr;
            SetCurUser(-1);
        }
    } forget;
    const auto id = FindUserId(o.user);
    if (!id) return CliFail(Tr("没有这个用户：%1").arg(o.user));
    SetCurUser(*id);
    const std::unique_ptr<Vault> safe = UserVault(*id);
    // A non-zero result is already the exit status with its reason printed, so it is returned
    // unchanged and the work never runs.
    if (const int failed = UnlockSafeFromInput(*safe); failed != 0) return failed;
    return work(*safe);
}

// The password-safe categories the user sees, by id.
QHash<int, QString> CategoryNames() {
    QHash<int, QString> names;
    // A category list that fails to load yields an empty map, so every category column shows
    // empty.
    for (const Category& c : LoadCategories(PasswordCategory).valueOr({}))
        names.insert(c.id.toInt(), c.name);
    return names;
}

// The category named `name` (-1 for none when no name is given).
std::optional<int> CategoryNamed(const Options& o) {
    // Without --category the entry gets -1. With it, any id whose name equals the text is
    // returned, and a name that matches nothing gives nullopt.
    if (!o.hasCategory) return -1;
    const QHash<int, QString> names = CategoryNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (it.value() == o.category) return it.key();
    return std::nullopt;
}

// The one entry whose account is the title.
Result<int> EntryTitled(const Vault& safe, const QString& title) {
    const auto rows = FindPwSave(safe, title);
    if (!rows) return Failure{rows.message()};
    if (rows->isEmpty()) return Failure{Tr("没有这个账号：%1").arg(title)};
    // Several entries with the same account are refused rather than one being picked; the message
    // gives their count.
    if (rows->size() > 1)
        return Failure{
            Tr("有 %1 个条目的账号都是 %2，请在程序中选择。").arg(rows->size()).arg(title)};
    return rows->first().id;
}

int List(const Options& o) {
    return WithSafe(o, [](Vault& safe) {
        const auto rows = OpenByType(safe, -1);
        if (!rows) return CliFail(rows.message());
        const QHash<int, QString> names = CategoryNames();
        CliOut() << CsvLine({QStringLiteral("account"), QStringLiteral("category"),
                             QStringLiteral("remark")})
                 << '\n';
        for (const PwSaveRow& r : *rows)
            CliOut() << CsvLine({r.title, names.value(r.type), r.info}) << '\n';
        return 0;
    });
}

int Show(const Options& o) {
    if (o.title.isEmpty()) return CliUsage();
    return WithSafe(o, [&o](Vault& safe) {
        const auto id = EntryTitled(safe, o.title);
        if (!id) return CliFail(id.message());
        const auto password = PwSavePassword(safe, *id);
        if (!password) return CliFail(password.message());
        // The look-up can succeed yet hold no password, which is reported as a missing account.
        if (!*password) return CliFail(Tr("没有这个账号：%1").arg(o.title));
        CliOut() << **password << '\n';
        return 0;
    });
}

int Add(const Options& o) {
    // For add, a title made only of spaces is refused; show and remove refuse only an empty one.
    if (o.title.trimmed().isEmpty()) return CliUsage();
    return WithSafe(o, [&o](Vault& safe) {
        const auto category = CategoryNamed(o);
        if (!category) return CliFail(Tr("没有这个分类：%1").arg(o.category));
        PwSaveEdit e;
        e.type = *category;
        e.title = o.title;
        e.info = o.remark;
        // The entry's password is read as the next input line, after the additional password that
        // WithSafe has already read.
        e.password = ReadInputLine(true, Tr("密码："));
        const auto saved = SavePwSave(safe, -1, e);
        if (!saved) return CliFail(saved.message());
        return 0;
    });
}

int Remove(const Options& o) {
    if (o.title.isEmpty()) return CliUsage();
    return WithSafe(o, [&o](Vault& safe) {
        const auto id = EntryTitled(safe, o.title);
        if (!id) return CliFail(id.message());
        if (Status removed = DeletePwSave(safe, *id); !removed) return CliFail(removed.message());
        return 0;
    });
}

int Import(const Options& o) {
    if (o.file.isEmpty()) return CliUsage();
    return WithSafe(o, [&o](Vault& safe) {
        const auto category = CategoryNamed(o);
        if (!category) return CliFail(Tr("没有这个分类：%1").arg(o.category));
        const auto imported = ImportPasswordExport(safe, o.file, *category);
        if (!imported) return CliFail(imported.message());
        CliOut() << ImportReport(*imported) << '\n';
        return 0;
    });
}

int Safe(const QStringList& args) {
    if (args.isEmpty()) return CliUsage();
    // Options are parsed before the verb is looked at, so a bad option gives the usage text even
    // with an unknown verb.
    const auto options = ParseOptions(args.mid(1));
    if (!options) return CliUsage();
    const QString& verb = args[0];
    // import is checked first because it is the only verb that takes the positional file.
    if (verb == u"import") return Import(*options);
    // The other commands take no file.
    if (!options->file.isEmpty()) return CliUsage();
    if (verb == u"list") return List(*options);
    if (verb == u"show") return Show(*options);
    if (verb == u"add") return Add(*options);
    if (verb == u"remove") return Remove(*options);
    return CliUsage();
}

const CliCommand safe(
    "safe",
    "  safe list|show|add|remove|import --data DIR --user NAME ...\n"
    "                       NAME's password safe; NAME's additional password on the first\n"
    "                       line of standard input (a user without one sets it so)\n"
    "    list               CSV: account, category, remark (never a password)\n"
    "    show --title T     the password of the entry whose account is T\n"
    "    add --title T [--category C] [--remark R]\n"
    "                       a new entry; its password on the second line\n"
    "    remove --title T   deletes the entry whose account is T\n"
    "    import FILE.csv [--category C]\n"
    "                       the entries of a password manager's or browser's CSV export,\n"
    "                       all or none\n",
    Safe);

}  // namespace

int UnlockSafeFromInput(Vault& vault) {
    // The vault needs the data module; WithSafe sets DM before it calls this.
    if (!DM) return CliFail(Tr("数据模块没有打开"));
    // The line is read before the vault's state is known, because a vault that needs a password
    // takes this same line as its new password.
    const QString password = ReadInputLine(true, Tr("附加密码："));
    const auto opened = vault.unlock(password, *DM);
    if (!opened) return CliFail(opened.message());
    switch (*opened) {
        case Vault::Unlocking::Unlocked:
            return 0;
        case Vault::Unlocking::WrongPassword:
            return CliFail(Tr("附加密码不正确！"));
        case Vault::Unlocking::NeedsPassword:
            break;
    }
    // The first use: the line sets the additional password.
    if (password.isEmpty()) return CliFail(Tr("附加密码不能为空！"));
    if (Status made = vault.create(password, *DM); !made) return CliFail(made.message());
    return 0;
}
