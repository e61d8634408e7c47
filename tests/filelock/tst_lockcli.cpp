// The executable lock from the outside, as users and other users meet it: pxa-cli lock and
// unlock, and locked programs started through their stub, at a terminal (a pseudo-terminal
// of the test's own), from a script, and by another user (nobody) for what touches rights.

#include "LockFixtures.h"
#include "filelock/FileLock.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Cli = QStringLiteral(PXA_CLI);
// Programs under test are run by other users too.
const QFile::Permissions ForEveryone(0x7755);

// A folder that another user may look into, with the keys pxa-cli needs.
QString OpenFolderWithKeys(const QTemporaryDir& dir) {
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7755));
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    QFile::setPermissions(data, QFile::Permissions(0x7755));
    WriteFile(data + QStringLiteral("/keys.ini"),
              "[keys]\ncredential=qorvex\npwsafe=mubtak\nautologin=564\nlock=473\nbackup=731\n"
              "database=tqvemrhslozab\n");
    QFile::setPermissions(data + QStringLiteral("/keys.ini"), QFile::Permissions(0x6444));
    return data;
}

struct Run {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs a command without a terminal (in a session of its own), the environment given and
// nothing more, and `input` on standard input; `asNobody` drops to the user nobody first.
Run RunCommand(const QStringList& command, const QStringList& env, const QByteArray& input,
               bool asNobody = false) {
    QStringList args{QStringLiteral("-w")};
    if (asNobody)
        args << QStringLiteral("setpriv") << QStringLiteral("--reuid=65534")
             << QStringLiteral("--regid=65534") << QStringLiteral("--clear-groups")
             << QStringLiteral("--");
    args << QStringLiteral("env") << QStringLiteral("-i") << env << command;
    QProcess process;
    process.start(QStringLiteral("setsid"), args);
    if (!process.waitForStarted()) return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// A program on a pseudo-terminal of its own, as a user at a terminal would start it.
class Terminal {
public:
    ~Terminal() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }

    bool start(const QStringList& command, const QStringList& env) {
        std::vector<std::string> words, vars;
        for (const QString& c : command) words.push_back(c.toStdString());
        for (const QString& v : env) vars.push_back(v.toStdString());
        std::vector<char*> argv, envp;
        for (std::string& w : words) argv.push_back(w.data());
        for (std::string& v : vars) envp.push_back(v.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        winsize size{24, 80, 0, 0};
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        return pid_ > 0;
    }

    // Waits until `text` has come after what was waited for before; false when it did not
    // come (the program ended, or a minute went by).
    bool waitFor(const QByteArray& text) {
        const QDeadlineTimer deadline(60000);
        for (;;) {
            const qsizetype at = seen_.indexOf(text, from_);
            if (at >= 0) {
                from_ = at + text.size();
                return true;
            }
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, int(deadline.remainingTime())) <= 0) return false;
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0 && errno != EINTR && errno != EAGAIN) return false;
            if (n > 0) seen_.append(buffer, n);
        }
    }
    void type(const QByteArray& keys) {
        [[maybe_unused]] const ssize_t n = ::write(master_, keys.constData(), size_t(keys.size()));
    }
    // Everything after what was waited for last.
    QByteArray rest() const { return seen_.mid(from_); }
    const QByteArray& seen() const { return seen_; }
    int exitCode() {
        int status = 0;
        char buffer[4096];
        for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) seen_.append(buffer, n);
        const pid_t pid = std::exchange(pid_, -1);
        if (::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    QByteArray seen_;
    qsizetype from_ = 0;
};

const QStringList Plain = {QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("HOME=/"),
                           QStringLiteral("LC_ALL=C.UTF-8")};

}  // namespace

class TestLockCli : public QObject {
    Q_OBJECT

private slots:
    // pxa-cli refuses a set-user-ID program: its locked form would run with the owner's
    // rights for whoever starts it.
    void setUserIdProgramIsRefused() {
        QTemporaryDir dir;
        const QString program =
            CopyProgram(dir, QStringLiteral("id"), ForEveryone, QStringLiteral("/usr/bin/id"));
        QCOMPARE(::chmod(QFile::encodeName(program).constData(), 04755), 0);
        const QByteArray before = ReadFile(program);
        const Run run = RunCommand({Cli, QStringLiteral("lock"), QStringLiteral("--data"),
                                    OpenFolderWithKeys(dir), program},
                                   Plain, "pw\n\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral("文件带有setuid或setgid权限")),
                 run.err.constData());
        QCOMPARE(ReadFile(program), before);
    }

    // A stub never starts a password dialog from the caller's PATH: with raised rights (a
    // set-user-ID file locked before such files were refused, started by nobody) it starts
    // none at all, and otherwise only one of the system's folders. The dialog here is a
    // script that would answer the password and leave a mark.
    void stubStartsNoDialogFromThePath_data() {
        QTest::addColumn<bool>("setUserId");
        QTest::newRow("set-user-ID, started by nobody") << true;
        QTest::newRow("started by its owner") << false;
    }
    void stubStartsNoDialogFromThePath() {
        QFETCH(bool, setUserId);
        if (setUserId && ::geteuid() != 0)
            QSKIP(
                "needs the superuser: the locked program must belong to another user than nobody");
        QTemporaryDir dir;
        OpenFolderWithKeys(dir);
        const QString evil = dir.filePath(QStringLiteral("evil"));
        QVERIFY(QDir().mkpath(evil));
        QVERIFY(QFile::setPermissions(evil, QFile::Permissions(0x7777)));
        const QString mark = evil + QStringLiteral("/ran");
        QVERIFY(WriteFile(evil + QStringLiteral("/zenity"),
                          "#!/bin/sh\ntouch '" + QFile::encodeName(mark) + "'\necho pw\n"));
        QVERIFY(WriteFile(evil + QStringLiteral("/kdialog"),
                          ReadFile(evil + QStringLiteral("/zenity"))));
        for (const char* name : {"/zenity", "/kdialog"})
            QVERIFY(QFile::setPermissions(evil + QString::fromLatin1(name),
                                          QFile::Permissions(0x7755)));
        const QString program =
            CopyProgram(dir, QStringLiteral("id"), ForEveryone, QStringLiteral("/usr/bin/id"));
        QVERIFY(Lock(program, QStringLiteral("pw")).ok());
        if (setUserId) QCOMPARE(::chmod(QFile::encodeName(program).constData(), 04755), 0);

        const Run run =
            RunCommand({program},
                       {QStringLiteral("PATH=") + evil + QStringLiteral(":/usr/bin:/bin"),
                        QStringLiteral("DISPLAY=:99"), QStringLiteral("HOME=/")},
                       {}, setUserId);
        QVERIFY2(!QFile::exists(mark), "the dialog from PATH was started");
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(
            QString::fromUtf8(run.err).contains(QStringLiteral("没有输入密码，程序没有运行。")),
            run.err.constData());
    }

    // A locked file damaged so that it still expands: unlocking it fails and keeps the file.
    void damagedFileIsNotUnlocked() {
        QTemporaryDir dir;
        const QString program = CopyProgram(dir, QStringLiteral("prog"), ForEveryone);
        const QByteArray plain = ReadFile(program);
        QVERIFY(Lock(program, QStringLiteral("pw")).ok());
        QByteArray bytes = ReadFile(program);
        const qint64 bit = QuietFlip(bytes, plain);
        QVERIFY(bit >= 0);
        FlipBit(bytes, bit);
        QVERIFY(WriteFile(program, bytes));
        const Run run = RunCommand({Cli, QStringLiteral("unlock"), QStringLiteral("--data"),
                                    OpenFolderWithKeys(dir), program},
                                   Plain, "pw\n");
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err).trimmed(),
                 QStringLiteral("pxa-cli: 加密文件 %1 已损坏，不能解密。").arg(program));
        QCOMPARE(ReadFile(program), bytes);
    }

    // A folder the user may not write into: the message says so, not that the program runs.
    void unwritableFolderSaysWhy() {
        if (::geteuid() != 0) QSKIP("needs the superuser to give the program to nobody");
        // pxa-cli without a command prints its usage and ends with 2.
        if (RunCommand({Cli}, Plain, {}, true).exitCode != 2)
            QSKIP("the user nobody cannot run pxa-cli where this build lies");
        QTemporaryDir dir;
        const QString data = OpenFolderWithKeys(dir);
        const QString program = CopyProgram(dir, QStringLiteral("prog"), ForEveryone);
        QCOMPARE(::chown(QFile::encodeName(program).constData(), 65534, 65534), 0);
        const QByteArray before = ReadFile(program);
        const Run run =
            RunCommand({Cli, QStringLiteral("lock"), QStringLiteral("--data"), data, program},
                       Plain, "pw\n\n", true);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err).trimmed(),
                 QStringLiteral("pxa-cli: 无法在文件夹 %1 中建立新文件：没有权限").arg(dir.path()));
        QCOMPARE(ReadFile(program), before);
    }

    // At a terminal pxa-cli asks for the password and reads it without echo; locking asks
    // for it twice.
    void passwordsAreNotEchoed_data() {
        QTest::addColumn<bool>("locking");
        QTest::addColumn<QByteArray>("repeated");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("lock") << true << QByteArray("pw-4711") << 0;
        QTest::newRow("lock, repeated wrong") << true << QByteArray("pw-4712") << 1;
        QTest::newRow("unlock") << false << QByteArray() << 0;
    }
    void passwordsAreNotEchoed() {
        QFETCH(bool, locking);
        QFETCH(QByteArray, repeated);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        const QString program = CopyProgram(dir, QStringLiteral("prog"), ForEveryone);
        const QByteArray plain = ReadFile(program);
        if (!locking) QVERIFY(Lock(program, QStringLiteral("pw-4711")).ok());
        Terminal terminal;
        QVERIFY(terminal.start({Cli, QString::fromLatin1(locking ? "lock" : "unlock"),
                                QStringLiteral("--data"), OpenFolderWithKeys(dir), program},
                               Plain));
        QVERIFY2(terminal.waitFor("请输入密码："), terminal.seen().constData());
        terminal.type("pw-4711\r");
        if (locking) {
            QVERIFY2(terminal.waitFor("重复输入密码："), terminal.seen().constData());
            terminal.type(repeated + '\r');
            if (exitCode == 0) {
                QVERIFY2(terminal.waitFor("提示信息"), terminal.seen().constData());
                terminal.type("Hi\r");
            }
        }
        QCOMPARE(terminal.exitCode(), exitCode);
        QVERIFY2(!terminal.seen().contains("pw-47"), terminal.seen().constData());
        if (exitCode != 0) {
            QVERIFY(terminal.seen().contains("两次输入的密码不一致，请检查并重新输入！"));
            QCOMPARE(ReadFile(program), plain);
        } else if (locking) {
            QCOMPARE(InspectLockFile(program)->prompt, QStringLiteral("Hi"));
        } else {
            QCOMPARE(ReadFile(program), plain);
        }
    }

    // Ctrl-Z at the stub's question and then fg in the shell: the question comes again and
    // what is typed then is not shown either.
    void stubAsksAgainAfterAStop() {
        const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
        if (bash.isEmpty()) QSKIP("bash is not installed");
        QTemporaryDir dir;
        const QString program = CopyProgram(dir, QStringLiteral("greet"), ForEveryone);
        LockJob job;
        job.file = program;
        job.password = QStringLiteral("tty-pw");
        job.prompt = QStringLiteral("口令");
        job.key = TestKey;
        QVERIFY(LockFile(job).ok());

        Terminal terminal;
        QVERIFY(terminal.start(
            {bash, QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-i")},
            Plain + QStringList{QStringLiteral("PS1=PXA$ "), QStringLiteral("TERM=dumb")}));
        QVERIFY2(terminal.waitFor("PXA$ "), terminal.seen().constData());
        terminal.type("'" + QFile::encodeName(program) + "' \"ran\" \"ok\"\r");
        QVERIFY2(terminal.waitFor("口令："), terminal.seen().constData());
        terminal.type("\x1a");
        QVERIFY2(terminal.waitFor("PXA$ "), terminal.seen().constData());
        terminal.type("fg\r");
        QVERIFY2(terminal.waitFor("口令："), terminal.seen().constData());
        terminal.type("tty-pw\r");
        QVERIFY2(terminal.waitFor("PXA$ "), terminal.seen().constData());
        QVERIFY2(terminal.seen().contains("ran ok"), terminal.seen().constData());
        QVERIFY2(!terminal.seen().contains("tty-pw"), terminal.seen().constData());
        terminal.type("exit\r");
        QCOMPARE(terminal.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLockCli)
#include "tst_lockcli.moc"
