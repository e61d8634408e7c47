/*
 * Tests the program's start-up: how the argument list becomes a mode, a tool and a file, how the
 * data and template folders are derived from paths, and what RunPxa asks of the windows. Hooks()
 * builds a StartupHooks bundle whose callbacks only record into a Calls value. A QTemporaryDir
 * serves as the lock folder, and finding it empty afterwards shows that no lock file was left.
 * MessageRecorder collects the message boxes that would have been shown. init clears the terminate
 * request before every test.
 */
#include "app/Startup.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "gui/FeatureRegistry.h"
#include "platform/InstanceLock.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using Mode = CommandLine::Mode;
using Tool = CommandLine::Tool;

// Declaring both enums as metatypes lets QTest::addColumn and QFETCH carry them as data columns.
Q_DECLARE_METATYPE(CommandLine::Mode)
Q_DECLARE_METATYPE(CommandLine::Tool)

namespace {

// The exact text a second tray start must show, checked in trayRunsOnceThenSecondInstanceIsTold.
const QString SecondInstance = QStringLiteral("deve已经运行，\n请点击右下角deve的图标开始使用！");

// Records what the start-up asked of the windows.
struct Calls {
    // Each tool the start-up opened, in order, with the file it was given.
    QList<QPair<Tool, QString>> tools;
    int signIns = 0;
    int trays = 0;
};

// The lambdas capture calls by reference, so calls must outlive every RunPxa given the returned
// hooks; templateDir comes from the build-time PXA_TEMPLATE_DIR macro.
StartupHooks Hooks(Calls& calls, const QString& lockFolder) {
    StartupHooks h;
    h.lockFolder = lockFolder;
    h.templateDir = QStringLiteral(PXA_TEMPLATE_DIR);
    h.openTool = [&calls](Tool t, const QString& file) { calls.tools.append({t, file}); };
    h.signIn = [&calls] {
        ++calls.signIns;
        // Sign-in always succeeds here; cancelledSignInEndsWithoutTray swaps in a callback that
        // returns false.
        return true;
    };
    h.runTray = [&calls] {
        ++calls.trays;
        // Counts the tray run and returns 0 at once.
        return 0;
    };
    return h;
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init() { ResetTerminateRequest(); }

    // Rows spell out the parsing rules: a switch needs a leading slash and ignores letter case,
    // and a file switch without a non-empty file is Ignored. Words after the file are dropped, and
    // "--data dir" is taken out before the switch is read.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<Tool>("tool");
        QTest::addColumn<QString>("file");

        QTest::newRow("none") << QStringList{} << Mode::Tray << Tool::None << "";
        QTest::newRow("/ierestore")
            << QStringList{"/ierestore"} << Mode::Tool << Tool::IERestore << "";
        QTest::newRow("/IERESTORE extra")
            << QStringList{"/IERESTORE", "x"} << Mode::Tool << Tool::IERestore << "";
        QTest::newRow("/ExeLock alone")
            << QStringList{"/ExeLock"} << Mode::Ignored << Tool::None << "";
        QTest::newRow("/exelock empty file")
            << QStringList{"/exelock", ""} << Mode::Ignored << Tool::None << "";
        QTest::newRow("/EXELOCK file") << QStringList{"/EXELOCK", "/tmp/a b.exe"} << Mode::Tool
                                       << Tool::ExeLock << "/tmp/a b.exe";
        QTest::newRow("/filesp file, third ignored")
            << QStringList{"/filesp", "big.iso", "more"} << Mode::Tool << Tool::FileSP << "big.iso";
        QTest::newRow("/FileClr file")
            << QStringList{"/FileClr", "秘密.doc"} << Mode::Tool << Tool::FileClr << "秘密.doc";
        QTest::newRow("/FileClr alone")
            << QStringList{"/FileClr"} << Mode::Ignored << Tool::None << "";
        QTest::newRow("unknown") << QStringList{"/Nope", "x"} << Mode::Ignored << Tool::None << "";
        QTest::newRow("switch needs slash")
            << QStringList{"IERestore"} << Mode::Ignored << Tool::None << "";
        // "--data" consumes "/d", so that value is never read as an unknown switch.
        QTest::newRow("--data then tool")
            << QStringList{"--data", "/d", "/FileSP", "f"} << Mode::Tool << Tool::FileSP << "f";
        QTest::newRow("--data only")
            << QStringList{"--data", "/d"} << Mode::Tray << Tool::None << "";
    }

    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(Mode, mode);
        QFETCH(Tool, tool);
        QFETCH(QString, file);
        const CommandLine cl = ParseCommandLine(args);
        QCOMPARE(cl.mode, mode);
        QCOMPARE(cl.tool, tool);
        QCOMPARE(cl.file, file);
        // Every row with --data uses "/d" as its value, so the expected override is derived from
        // args rather than from a fifth column.
        QCOMPARE(cl.dataOverride, args.contains("--data") ? QStringLiteral("/d") : QString());
    }

    // The folder may end in "", "/" or "//"; for example "/tmp/x//" must still give "/tmp/x/" and
    // the data path "/tmp/x/Data/".
    void dataPathSeparator_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("no slash") << "";
        QTest::newRow("one slash") << "/";
        QTest::newRow("two slashes") << "//";
    }

    void dataPathSeparator() {
        QFETCH(QString, suffix);
        QTemporaryDir app;
        // With an empty override, ResolveDataPath is expected to find this Data folder inside the
        // program folder.
        QVERIFY(QDir(app.path()).mkdir("Data"));
        const QString folder = app.path() + suffix;
        QCOMPARE(ResolveDataPath(folder, QString()), app.path() + "/Data/");
        QCOMPARE(WithTrailingSlash(folder), app.path() + "/");
    }

    // The shipped files are found from the program's own place, whatever the prefix.
    void shareFolderIsBesideTheBinFolder_data() {
        QTest::addColumn<QString>("appPath");
        QTest::addColumn<QString>("share");
        QTest::newRow("system") << "/usr/bin/"
                                << "/usr/share/pxa/";
        QTest::newRow("prefix with a space") << "/opt/my pxa/bin"
                                             << "/opt/my pxa/share/pxa/";
        QTest::newRow("unpacked package") << "/tmp/root/usr/bin//"
                                          << "/tmp/root/usr/share/pxa/";
    }
    // ShareFolder goes from the bin folder to its parent and adds share/pxa/, so "/opt/my pxa/bin"
    // gives "/opt/my pxa/share/pxa/"; TemplatePath appends template/ to that.
    void shareFolderIsBesideTheBinFolder() {
        QFETCH(QString, appPath);
        QFETCH(QString, share);
        QCOMPARE(ShareFolder(appPath), share);
        QCOMPARE(TemplatePath(appPath), share + "template/");
    }

    // A tool start opens exactly the named tool with its file, signs nobody in and leaves no file,
    // hidden ones included, in the lock folder.
    void toolModeTakesNoLockAndSignsNobodyIn() {
        TempDataFolder data;
        QTemporaryDir run;
        Calls calls;
        MessageRecorder messages;
        const QStringList args{"--data", data.dataPath(), "/FileClr", "a.txt"};
        QCOMPARE(RunPxa(args, Hooks(calls, run.path())), 0);
        QCOMPARE(calls.tools.size(), 1);
        QCOMPARE(calls.tools[0].first, Tool::FileClr);
        QCOMPARE(calls.tools[0].second, QStringLiteral("a.txt"));
        QCOMPARE(calls.signIns, 0);
        QVERIFY(QDir(run.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(messages.entries.isEmpty());
        QVERIFY(DM == nullptr);  // the data module is gone when the start-up returns
    }

    void toolsComeFromTheRegistry() {
        // Features() is shared by all tests, so it is cleared before and after to keep other
        // registrations out.
        Features().clear();
        QStringList opened;
        Features().addTool("/FileSP", [&opened](const QString& file) { opened << file; });
        OpenRegisteredTool(Tool::FileSP, "big.iso");
        OpenRegisteredTool(Tool::FileClr, "x");  // nobody registered it: a note on stderr only
        QCOMPARE(opened, QStringList{"big.iso"});
        QVERIFY(Features().tool("/filesp"));  // switches ignore letter case, as typed ones do
        Features().clear();
    }

    void ignoredArgumentsEndAtOnce_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown") << QStringList{"/what"};
        QTest::newRow("/ExeLock without file") << QStringList{"/ExeLock"};
    }

    // Ignored arguments return 0 with no tool, sign-in, tray, lock file or message.
    void ignoredArgumentsEndAtOnce() {
        QFETCH(QStringList, args);
        TempDataFolder data;
        QTemporaryDir run;
        Calls calls;
        MessageRecorder messages;
        QCOMPARE(RunPxa(QStringList{"--data", data.dataPath()} + args, Hooks(calls, run.path())),
                 0);
        QVERIFY(calls.tools.isEmpty());
        QCOMPARE(calls.signIns, 0);
        QCOMPARE(calls.trays, 0);
        QVERIFY(QDir(run.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(messages.entries.isEmpty());
    }

    // With the lock free, one start signs in once and runs the tray once; once first holds the
    // lock, a second start shows one info box and signs nobody in.
    void trayRunsOnceThenSecondInstanceIsTold() {
        TempDataFolder data;
        QTemporaryDir run;
        Calls calls;
        MessageRecorder messages;
        QCOMPARE(RunPxa({"--data", data.dataPath()}, Hooks(calls, run.path())), 0);
        QCOMPARE(calls.signIns, 1);
        QCOMPARE(calls.trays, 1);
        QVERIFY(messages.entries.isEmpty());

        InstanceLock first(run.path());  // the tray program already running
        QVERIFY(first.tryAcquire());
        QCOMPARE(RunPxa({"--data", data.dataPath()}, Hooks(calls, run.path())), 0);
        QCOMPARE(messages.entries.size(), 1);
        QCOMPARE(messages.entries[0].kind, MessageSink::Kind::Info);
        QCOMPARE(messages.entries[0].caption, QStringLiteral("提示"));
        QCOMPARE(messages.entries[0].text, SecondInstance);
        QCOMPARE(calls.signIns, 1);

        // Tools still run beside it.
        QCOMPARE(RunPxa({"--data", data.dataPath(), "/IERestore"}, Hooks(calls, run.path())), 0);
        QCOMPARE(calls.tools.size(), 1);
    }

    // fork gives a separate process, so the lock it takes belongs to another process that then
    // dies.
    void lockOfACrashedProgramIsTakenOver() {
        QTemporaryDir run;
        const pid_t child = fork();
        if (child == 0) {
            // A tray program that takes the lock and dies without releasing it.
            InstanceLock lock(run.path());
            // _exit ends the child without running destructors, so the lock is never released;
            // exit code 1 would mean the acquire failed.
            _exit(lock.tryAcquire() ? 0 : 1);
        }
        int status = -1;
        QCOMPARE(waitpid(child, &status, 0), child);
        QCOMPARE(WEXITSTATUS(status), 0);
        // The lock file is still on disk, yet next acquires it, so a file left by a dead process
        // does not block the next start.
        QVERIFY(QFileInfo::exists(InstanceLock(run.path()).path()));
        InstanceLock next(run.path());
        QVERIFY(next.tryAcquire());
    }

    // A false from signIn still ends with 0, and the tray never runs.
    void cancelledSignInEndsWithoutTray() {
        TempDataFolder data;
        QTemporaryDir run;
        Calls calls;
        StartupHooks h = Hooks(calls, run.path());
        h.signIn = [] { return false; };
        QCOMPARE(RunPxa({"--data", data.dataPath()}, h), 0);
        QCOMPARE(calls.trays, 0);
    }

    void brokenDataFolderEndsWithoutSignIn_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("db, tray") << "data.db"
                                  << "20010" << QStringList{};
        QTest::newRow("db, tool") << "data.db"
                                  << "20010" << QStringList{"/IERestore"};
        QTest::newRow("credentials, tray") << "Citys.dat"
                                           << "20011" << QStringList{};
    }

    // Garbage in one data file makes RunPxa return 1 with a single message whose text starts with
    // the fixed prefix and the row's code. No sign-in happens and no tool opens, in tool mode too.
    void brokenDataFolderEndsWithoutSignIn() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(QStringList, args);
        TempDataFolder data;
        QVERIFY(WriteFile(data.file(file), "garbage"));
        QTemporaryDir run;
        Calls calls;
        MessageRecorder messages;
        QCOMPARE(RunPxa(QStringList{"--data", data.dataPath()} + args, Hooks(calls, run.path())),
                 1);
        QCOMPARE(messages.entries.size(), 1);
        QVERIFY(messages.entries[0].text.startsWith("错误号：" + message));
        QCOMPARE(calls.signIns, 0);
        QVERIFY(calls.tools.isEmpty());
    }

    // A --data target that does not exist, parents included, is built from the template with its
    // three files, owner-only permissions and no ".partial" folder left behind. With the template
    // folder missing, the run returns 1, shows one message and leaves no folder at the target.
    void firstRunMakesTheDataFolder() {
        QTemporaryDir home;
        const QString target = home.path() + "/nested/Data";
        QTemporaryDir run;
        Calls calls;
        MessageRecorder messages;
        QCOMPARE(RunPxa({"--data", target}, Hooks(calls, run.path())), 0);
        QCOMPARE(calls.trays, 1);
        QVERIFY(QFileInfo(target + "/data.db").isFile());
        QVERIFY(QFileInfo(target + "/Citys.dat").isFile());
        QVERIFY(QFileInfo(target + "/keys.ini").isFile());
        // The mask keeps Qt's user, group and other bits and drops the separate owner bits, so
        // only the user may read, write and execute.
        QCOMPARE(QFileInfo(target).permissions() & 0x0777, 0x0700);  // rwx------
        QVERIFY(!QFileInfo::exists(target + ".partial"));

        StartupHooks h = Hooks(calls, run.path());
        h.templateDir = home.path() + "/no-template";
        QCOMPARE(RunPxa({"--data", home.path() + "/other"}, h), 1);
        QCOMPARE(messages.entries.size(), 1);
        QVERIFY(!QFileInfo::exists(home.path() + "/other"));
    }
};

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
