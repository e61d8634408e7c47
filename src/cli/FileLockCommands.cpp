// The executable lock from the command line: lock, unlock and look into a program file. The
// password (and for lock the prompt) come from standard input, never from the command line,
// where other users could read them in the process list. At a terminal they are asked for,
// the password without echo (and twice when locking).

#include "CliCommand.h"
#include "core/DataFolder.h"
#include "core/Keys.h"
#include "filelock/FileLock.h"
#include "stub/TtyPrompt.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <string>

#include <unistd.h>

namespace {

// A line of standard input. At a terminal the question comes first (on standard error), and
// a secret is typed without echo.
std::optional<QString> InputLine(const QString& question, bool secret) {
    std::optional<std::string> line;
    const std::string text = question.toStdString();
    // Only a secret typed at a terminal goes through ReadSecretLine. Otherwise the question
    // reaches standard error only at a terminal, so piped input produces no prompts on stderr.
    if (::isatty(STDIN_FILENO) && secret) {
        line = locked::ReadSecretLine(STDIN_FILENO, STDERR_FILENO, text);
    } else {
        if (::isatty(STDIN_FILENO)) {
            // The prompt is best-effort: the result of the write is not checked.
            [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        }
        line = locked::ReadLine(STDIN_FILENO);
    }
    // A missing line is passed on as nullopt, which lets callers pick their own fallback.
    if (!line) return std::nullopt;
    const QString value = QString::fromStdString(*line);
    // Wipe is applied to the byte copy once it has been converted; the returned QString still
    // holds the text.
    locked::Wipe(*line);
    return value;
}

// A missing line becomes an empty password.
QString Password() {
    return InputLine(QStringLiteral("请输入密码："), true).value_or(QString());
}

struct Options {
    QString file;
    QString data;  // --data DIR: where keys.ini is
    bool backup = false;
};

// `allowBackup` is true for lock only, so "unlock --backup" is rejected with the usage text. At
// most one positional FILE is allowed, and it is required.
std::optional<Options> Parse(const QStringList& args, bool allowBackup) {
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--data" && i + 1 < args.size())
            o.data = args[++i];
        else if (allowBackup && a == u"--backup")
            o.backup = true;
        else if (!a.startsWith(u"--") && o.file.isEmpty())
            o.file = a;
        else
            return std::nullopt;
    }
    if (o.file.isEmpty()) return std::nullopt;
    return o;
}

// The lock's cipher key from keys.ini of the data folder, else of the installed template.
std::optional<quint16> LockKey(const QString& dataOverride, QString* error) {
    const QString appPath = ExecutableFolder();
    // The data folder's keys.ini comes first. The template's copy is added only when neither
    // --data nor PXA_DATA names a folder.
    QStringList places = {ResolveDataPath(appPath, dataOverride) + QStringLiteral("keys.ini")};
    if (dataOverride.isEmpty() && qEnvironmentVariableIsEmpty("PXA_DATA"))
        places << WithTrailingSlash(TemplatePath(appPath)) + QStringLiteral("keys.ini");
    for (const QString& ini : places) {
        // The first file that exists decides. If it fails to load, the template is not tried and
        // the error from the load is left in `error`.
        if (!QFileInfo::exists(ini)) continue;
        if (const auto keys = AppKeys::load(ini, error)) return keys->lock;
        return std::nullopt;
    }
    *error = QStringLiteral("找不到密钥文件 keys.ini（用 --data 指定数据文件夹）。");
    return std::nullopt;
}

// Turns the result of LockFile or UnlockFile into exit status 0, or into a printed message and
// status 1.
int Report(const LockOutcome& outcome) {
    return outcome.ok() ? 0 : CliFail(outcome.message);
}

// The file and the key are both checked before any input is read. A refusal therefore consumes
// nothing from standard input.
int Lock(const QStringList& args) {
    const auto o = Parse(args, true);
    if (!o) return CliUsage();
    const auto inspection = InspectLockFile(o->file);
    if (!inspection) return CliFail(inspection.message());
    if (inspection->locked) return CliFail(QStringLiteral("文件已经加密，不能再次加密！"));
    if (!inspection->refusal.isEmpty()) return CliFail(inspection->refusal);
    if (inspection->readOnly) return CliFail(QStringLiteral("文件属性只读，没有加密。"));
    QString error;
    const auto key = LockKey(o->data, &error);
    if (!key) return CliFail(error);
    LockJob job;
    job.file = inspection->file;
    job.password = Password();
    // Password rules and the repeat prompt apply only at a terminal. A piped password goes to
    // LockFile without either check.
    if (::isatty(STDIN_FILENO)) {
        if (const Status password = CheckLockPassword(job.password); !password)
            return CliFail(password.message());
        if (InputLine(QStringLiteral("重复输入密码："), true) != job.password)
            return CliFail(QStringLiteral("两次输入的密码不一致，请检查并重新输入！"));
    }
    // Read with echo. A missing line becomes an empty prompt, which the usage text says means the
    // default prompt.
    job.prompt = InputLine(QStringLiteral("加密文件打开时的提示信息（回车：请输入密码）："), false)
                     .value_or(QString());
    job.backup = o->backup;
    job.key = *key;
    // `job.backup` comes from --backup, and the usage text says it keeps FILE.BAK.
    return Report(LockFile(job));
}

int Unlock(const QStringList& args) {
    const auto o = Parse(args, false);
    if (!o) return CliUsage();
    const auto inspection = InspectLockFile(o->file);
    if (!inspection) return CliFail(inspection.message());
    if (!inspection->locked) return CliFail(QStringLiteral("文件没有加密，不需要解密！"));
    if (!inspection->refusal.isEmpty()) return CliFail(inspection->refusal);
    if (inspection->readOnly) return CliFail(QStringLiteral("文件属性只读，没有解密。"));
    QString error;
    const auto key = LockKey(o->data, &error);
    if (!key) return CliFail(error);
    UnlockJob job;
    job.file = inspection->file;
    // Read from standard input like the lock password, with no repeat prompt here.
    job.password = Password();
    job.key = *key;
    // An empty password, whether from a blank line or the end of input, is refused after it is
    // read.
    if (job.password.isEmpty()) return CliFail(QStringLiteral("密码不能空！"));
    return Report(UnlockFile(job));
}

// Needs no key and reads no input. The prompt is printed only for a locked file, and a read-only
// line only when the file is read-only.
int Inspect(const QStringList& args) {
    if (args.size() != 1) return CliUsage();
    const auto inspection = InspectLockFile(args[0]);
    if (!inspection) return CliFail(inspection.message());
    CliOut() << "file: " << inspection->file << "\n"
             << "locked: " << (inspection->locked ? "yes" : "no") << "\n";
    if (inspection->locked) CliOut() << "prompt: " << inspection->prompt << "\n";
    if (inspection->readOnly) CliOut() << "read-only: yes\n";
    return 0;
}

// The lock, unlock and inspect commands share InspectLockFile and LockKey.
const CliCommand lock(
    "lock",
    "  lock [--backup] [--data DIR] FILE\n"
    "                       locks the program FILE behind a password: line 1 of standard\n"
    "                       input is the password (at most 13 bytes), line 2 the prompt the\n"
    "                       locked program shows (empty or missing: 请输入密码); --backup\n"
    "                       keeps FILE.BAK; the key comes from DIR/keys.ini\n",
    Lock);
const CliCommand unlock(
    "unlock",
    "  unlock [--data DIR] FILE\n"
    "                       puts the locked program FILE back; line 1 of standard input is\n"
    "                       the password (at a terminal: asked for without echo)\n",
    Unlock);
const CliCommand inspect(
    "inspect", "  inspect FILE         says whether the program FILE is locked, and its prompt\n",
    Inspect);

}  // namespace
