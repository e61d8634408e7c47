// The file tools' context-menu commands and the autostart entry: the routines the tool windows
// and the settings call (with the actions held in memory), and the files the desktop back ends
// write, read back and take away — in this test's own data and configuration folders. No entry
// ever becomes the desktop's default opener of a file type.

#include "core/DataFolder.h"
#include "core/Globals.h"
#include "core/Utils.h"
#include "fileverbs/FileVerbs.h"
#include "platform/FileManagerActions.h"
#include "platform/dummy/DummyFileManagerActions.h"
#include "platform/linux/DesktopEntry.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(FileAction)

namespace {

const QString Pxa = QStringLiteral("/opt/pxa/bin/pxa");

QString dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
QString serviceMenu(const QString& id) {
    return dataHome() + "/kio/servicemenus/pxa-" + id + ".desktop";
}
QString application(const QString& id) {
    return dataHome() + "/applications/pxa-" + id + ".desktop";
}
QString script(const QString& name) {
    return dataHome() + "/nautilus/scripts/" + name;
}

FileAction Action(const QString& caption, const QString& switchName, const QString& program,
                  bool programsOnly, const QString& comment = {}, const QString& icon = {}) {
    FileAction action;
    action.caption = caption;
    action.switchName = switchName;
    action.program = program;
    action.programsOnly = programsOnly;
    action.comment = comment;
    action.icon = icon;
    return action;
}

FileAction splitAction(const QString& program = Pxa) {
    return Action(SplitVerbCaption(), QStringLiteral("/FileSP"), program, false);
}

// A program that writes each of its arguments, NUL-terminated, to `log`.
QString recordingProgram(const QString& folder, const QString& name, const QString& log) {
    const QString path = folder + u'/' + name;
    WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" +
                        QFile::encodeName(log) + "'\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// "group/key" → value as written, for the few keys these files have (QSettings would take
// the ";" of a list for a comment).
QHash<QString, QString> desktopKeys(const QString& file) {
    QHash<QString, QString> keys;
    QString group;
    for (const QString& line : QString::fromUtf8(ReadFile(file)).split(u'\n')) {
        if (line.startsWith(u'[')) {
            group = line.mid(1, line.size() - 2);
        } else if (const qsizetype eq = line.indexOf(u'='); eq > 0) {
            keys.insert(group + u'/' + line.left(eq), line.mid(eq + 1));
        }
    }
    return keys;
}

// Runs desktop-file-validate on `file`; its complaint when it refuses the file.
std::optional<QString> invalidEntry(const QString& file) {
    QProcess check;
    check.start(QStandardPaths::findExecutable("desktop-file-validate"), {file});
    check.waitForFinished();
    if (check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0) return std::nullopt;
    return QString::fromUtf8(check.readAll());
}

QStringList recorded(const QString& log) {
    QByteArray bytes = ReadFile(log);
    if (bytes.endsWith('\0')) bytes.chop(1);
    QStringList out;
    if (bytes.isEmpty()) return out;
    for (const QByteArray& part : bytes.split('\0')) out << QString::fromUtf8(part);
    return out;
}

}  // namespace

class TestFileVerbs : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QDir(dataHome()).removeRecursively(); }

    // ---- the routines the tool windows call -----------------------------------------------

    void registerFileVerb_data() {
        QTest::addColumn<QString>("switchName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("comment");
        QTest::newRow("splitter") << "/FileSP" << SplitVerbCaption()
                                  << "把文件分割成几份，并生成合并用的脚本";
        QTest::newRow("shredder") << "/FileClr" << ShredVerbCaption()
                                  << "覆盖文件的内容后删除，使它无法恢复";
    }

    // Ticking and applying makes the command and says so; reopening finds it ticked; a moved
    // program counts as not set; unticking takes it away and says so again.
    void registerFileVerb() {
        QFETCH(QString, switchName);
        QFETCH(QString, caption);
        QFETCH(QString, comment);
        DummyFileManagerActions actions;
        Service<FileManagerActions>::Override use(actions);
        MessageRecorder messages;

        QVERIFY(!RegisterFileVerb(true, false, caption, switchName, Pxa));
        QVERIFY(RegisterFileVerb(false, true, caption, switchName, Pxa));
        QCOMPARE(messages.texts(), QStringList{"设置成功！"});
        QCOMPARE(actions.actions.value(switchName),
                 Action(caption, switchName, Pxa, false, comment, "pxa"));
        QVERIFY(RegisterFileVerb(true, false, caption, switchName, Pxa));
        QVERIFY(!RegisterFileVerb(true, false, caption, switchName, "/elsewhere/pxa"));
        QCOMPARE(messages.entries.size(), 1);  // queries show nothing

        QVERIFY(RegisterFileVerb(false, false, caption, switchName, Pxa));
        QVERIFY(actions.actions.isEmpty());
        QCOMPARE(messages.texts(), (QStringList{"设置成功！", "设置成功！"}));
        QVERIFY(!RegisterFileVerb(true, false, caption, switchName, Pxa));
    }

    // The lock's command is for programs only, and the lock window says "设置成功！" itself.
    void registerExeVerb() {
        DummyFileManagerActions actions;
        Service<FileManagerActions>::Override use(actions);
        MessageRecorder messages;
        QVERIFY(RegisterExeVerb(false, true, ExeVerbCaption(), Pxa));
        QCOMPARE(actions.actions.value("/ExeLock"),
                 Action(ExeVerbCaption(), "/ExeLock", Pxa, true,
                        "给程序加上密码，运行前须先输入密码", "pxa"));
        QVERIFY(RegisterExeVerb(true, false, ExeVerbCaption(), Pxa));
        QVERIFY(RegisterExeVerb(false, false, ExeVerbCaption(), Pxa));
        QVERIFY(!RegisterExeVerb(true, false, ExeVerbCaption(), Pxa));
        QVERIFY(messages.entries.isEmpty());
    }

    // A command that could not be written is reported as such, never as "设置成功！".
    void failureIsNoSuccess_data() {
        QTest::addColumn<int>("problem");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QString>("message");
        using P = FileActionChange::Problem;
        QTest::newRow("unwritable")
            << int(P::Unwritable) << true << "无法写入文件管理器的菜单项：/FileSP";
        QTest::newRow("not removable")
            << int(P::Unwritable) << false << "无法删除文件管理器的菜单项：/FileSP";
        QTest::newRow("foreign file")
            << int(P::Foreign) << true
            << "文件 /FileSP 不是本程序建立的，没有改动它，菜单项未能设置。";
    }

    void failureIsNoSuccess() {
        QFETCH(int, problem);
        QFETCH(bool, enable);
        QFETCH(QString, message);
        DummyFileManagerActions actions;
        actions.failWith = FileActionChange::Problem(problem);
        Service<FileManagerActions>::Override use(actions);
        MessageRecorder messages;
        QVERIFY(!RegisterFileVerb(false, enable, SplitVerbCaption(), "/FileSP", Pxa));
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.entries[0].kind, MessageSink::Kind::Error);
        messages.entries.clear();
        QVERIFY(!RegisterExeVerb(false, enable, ExeVerbCaption(), Pxa));
        QCOMPARE(messages.entries.size(), 1);
        QCOMPARE(messages.entries[0].kind, MessageSink::Kind::Error);
    }

    // ---- the desktop back end ---------------------------------------------------------------

    void filesRoundTrip_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << Pxa;
        QTest::newRow("blanks and Chinese") << "/home/u/我的 程序/pxa";
        QTest::newRow("quotes, $, `, %, backslash")
            << R"(/tmp/a "b" 'c' $HOME `id` %f 100% \n\x/pxa)";
    }

    // What is written parses as the desktop reads it and reads back as the same action.
    void filesRoundTrip() {
        QFETCH(QString, program);
        FileManagerActions& actions = FileManagerActions::system();
        const FileAction split = splitAction(program);
        const FileAction lock =
            Action(ExeVerbCaption(), "/ExeLock", program, true, "说明", "/opt/图标 1.svg");
        QVERIFY(actions.add(split).ok());
        QVERIFY(actions.add(lock).ok());
        QCOMPARE(actions.find("/FileSP"), split);
        QCOMPARE(actions.find("/ExeLock"), lock);

        // The files and their modes: Dolphin runs only executable service menus of the user.
        QVERIFY(QFileInfo(serviceMenu("filesp")).isExecutable());
        QVERIFY(QFileInfo(script("用文件分割助手分割")).isExecutable());
        QVERIFY(QFileInfo(script("用文件加密助手加密")).isExecutable());
        QVERIFY(!QFileInfo(application("filesp")).isExecutable());

        const auto menu = desktopKeys(serviceMenu("exelock"));
        QCOMPARE(menu.value("Desktop Entry/Type"), "Service");
        QCOMPARE(menu.value("Desktop Entry/MimeType"),
                 "application/x-executable;application/x-pie-executable;");
        QCOMPARE(menu.value("Desktop Entry/Actions"), "pxa;");
        QCOMPARE(menu.value("Desktop Action pxa/Name"), ExeVerbCaption());
        QCOMPARE(desktopKeys(serviceMenu("filesp")).value("Desktop Entry/MimeType"),
                 "all/allfiles;");

        // Named no file type, so that it is no type's default opener; not hidden, so that the
        // "Open With" choosers list it.
        const auto entry = desktopKeys(application("filesp"));
        QCOMPARE(entry.value("Desktop Entry/Name"), "用文件分割助手分割");
        QVERIFY(!entry.contains("Desktop Entry/MimeType"));
        QVERIFY(!entry.contains("Desktop Entry/NoDisplay"));
        QCOMPARE(entry.value("Desktop Entry/Categories"), "Utility;");

        if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
            QSKIP("desktop-file-validate is not installed");
        for (const QString& file : {application("filesp"), application("exelock")})
            if (const auto complaint = invalidEntry(file)) QFAIL(qPrintable(*complaint));
    }

    // After the desktop's cache of file types is rebuilt, no type has one of the commands as
    // its default opener: a double click never shreds, splits or locks a file. Entries that an
    // earlier version wrote with file types are rewritten when the tray program starts.
    void neverTheDefaultOpener() {
        const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
        const QString updateCache = QStandardPaths::findExecutable("update-desktop-database");
        if (xdgMime.isEmpty() || updateCache.isEmpty())
            QSKIP("xdg-mime or update-desktop-database is not installed");
        QTemporaryDir dir;
        const QString program = recordingProgram(dir.path(), "pxa", dir.filePath("argv"));
        QVERIFY(SetFileVerb(true, ExeVerbCaption(), "/ExeLock", program).ok());
        QVERIFY(SetFileVerb(true, SplitVerbCaption(), "/FileSP", program).ok());
        QVERIFY(SetFileVerb(true, ShredVerbCaption(), "/FileClr", program).ok());
        const auto entry = desktopKeys(application("fileclr"));
        QVERIFY(!entry.value("Desktop Entry/Comment").isEmpty());
        QVERIFY(!entry.value("Desktop Entry/Icon").isEmpty());

        const auto defaults = [&] {
            QProcess update;
            update.start(updateCache, {dataHome() + "/applications"});
            update.waitForFinished();
            QStringList found;
            for (const char* type : {"application/octet-stream", "application/x-executable",
                                     "application/x-pie-executable", "text/plain"}) {
                QProcess query;
                // The desktop-neutral way: the user's mimeapps.list, then the caches.
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "DISPLAY",
                                         "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
                    env.remove(QLatin1String(name));
                query.setProcessEnvironment(env);
                query.start(xdgMime, {"query", "default", QLatin1String(type)});
                query.waitForFinished();
                found << QLatin1String(type) + u'=' + QString::fromUtf8(query.readAll()).trimmed();
            }
            return found.filter(QStringLiteral("=pxa-"));
        };
        QCOMPARE(defaults(), QStringList());

        // An entry as earlier versions wrote it, offered for every file by its type.
        QVERIFY(
            WriteFile(application("fileclr"),
                      "[Desktop Entry]\nType=Application\nName=用文件删除助手彻底删除\nExec=\"" +
                          QFile::encodeName(program) +
                          "\" \"/FileClr\" %f\nMimeType=application/octet-stream;\n"
                          "NoDisplay=true\nTerminal=false\nX-Pxa-Verb=/FileClr\n"));
        QVERIFY(!defaults().isEmpty());
        RefreshFileVerbs();
        QCOMPARE(defaults(), QStringList());
        QCOMPARE(desktopKeys(application("fileclr")), entry);
        QVERIFY(HasFileVerb(ShredVerbCaption(), "/FileClr", program));
    }

    // The autostart entry starts the program on the data folder it runs with, and shows what a
    // session's list of start-up programs shows of an application.
    void autostartEntry() {
        QTemporaryDir dir;
        const QString exe = dir.filePath("bin/pxa");
        const QString file =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            "/autostart/pxa.desktop";
        const QString saved = DataPath;
        DataPath = dir.filePath("other data") + u'/';
        QVERIFY(SetAutoRun("pxa", exe, true));
        const QStringList withData = execArguments(desktopEntryExec(file));
        // The folder a plain start of the program finds needs no switch.
        DataPath = ResolveDataPath(dir.filePath("bin"), QString());
        QVERIFY(SetAutoRun("pxa", exe, true));
        const auto keys = desktopKeys(file);
        DataPath = saved;
        QCOMPARE(withData, (QStringList{exe, "--data", dir.filePath("other data")}));
        QCOMPARE(execArguments(desktopEntryExec(file)), QStringList{exe});
        QVERIFY(IsAutoRun("pxa", exe));
        for (const char* key : {"Name", "Comment", "Icon", "Categories"})
            QVERIFY2(!keys.value(QStringLiteral("Desktop Entry/") + QLatin1String(key)).isEmpty(),
                     key);
        if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
            if (const auto complaint = invalidEntry(file)) QFAIL(qPrintable(*complaint));
        QVERIFY(SetAutoRun("pxa", exe, false));
        QVERIFY(!QFileInfo::exists(file));
    }

    // File names reach the program as they are, one argument each, through the script of
    // Files — whatever characters they hold — and relative names become absolute ones.
    void scriptPassesFileNames() {
        QTemporaryDir dir;
        const QString log = dir.filePath("argv");
        const QString program = recordingProgram(dir.path(), "my 'pxa' $x", log);
        QVERIFY(FileManagerActions::system().add(splitAction(program)).ok());

        const QStringList names{"a b.txt",
                                "it's \"q\".txt",
                                "$(touch pwned) $HOME.txt",
                                "`touch pwned`.txt",
                                "-rf",
                                "new\nline.txt",
                                "中文 名.iso"};
        QStringList expected;
        for (const QString& name : names) {
            QVERIFY(WriteFile(dir.filePath(name), "x"));
            expected << "/FileSP" << dir.filePath(name);
        }
        QVERIFY(QDir().mkpath(dir.filePath("sub")));
        QVERIFY(WriteFile(dir.filePath("sub/abs.txt"), "x"));
        QStringList args = names;
        args << dir.filePath("sub/abs.txt");
        expected << "/FileSP" << dir.filePath("sub/abs.txt");

        QProcess run;
        run.setWorkingDirectory(dir.path());
        run.start(script("用文件分割助手分割"), args);
        QVERIFY(run.waitForFinished());
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(recorded(log), expected);
        QVERIFY(!QFileInfo::exists(dir.filePath("pwned")));
    }

    void scriptOffersLockForProgramsOnly_data() {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("handed");
        // A program named like a text file is still a program; a text file named .exe is not.
        QTest::newRow("programs among others")
            << QStringList{"notes.exe", "tool.txt", "readme"} << QStringList{"tool.txt"};
        QTest::newRow("no program: the tool refuses the first")
            << QStringList{"notes.exe", "readme"} << QStringList{"notes.exe"};
        QTest::newRow("nothing selected") << QStringList{} << QStringList{};
    }

    void scriptOffersLockForProgramsOnly() {
        QFETCH(QStringList, selected);
        QFETCH(QStringList, handed);
        QTemporaryDir dir;
        const QString log = dir.filePath("argv");
        const QString program = recordingProgram(dir.path(), "pxa", log);
        QVERIFY(FileManagerActions::system()
                    .add(Action(ExeVerbCaption(), "/ExeLock", program, true))
                    .ok());
        QVERIFY(QFile::copy(QStandardPaths::findExecutable("true"), dir.filePath("tool.txt")));
        QVERIFY(WriteFile(dir.filePath("notes.exe"), "MZ not a program here"));
        QVERIFY(WriteFile(dir.filePath("readme"),
                          "\x7f"
                          "EL"));

        QProcess run;
        run.setWorkingDirectory(dir.path());
        run.start(script("用文件加密助手加密"), selected);
        QVERIFY(run.waitForFinished());
        QStringList expected;
        for (const QString& name : handed) expected << "/ExeLock" << dir.filePath(name);
        QCOMPARE(recorded(log), expected);
    }

    // Files of the same names that are not ours are never replaced or removed.
    void foreignFilesStay_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("service menu") << serviceMenu("filesp");
        QTest::newRow("application") << application("filesp");
        QTest::newRow("script") << script("用文件分割助手分割");
        QTest::newRow("script marked for another command") << script("用文件分割助手分割");
    }

    void foreignFilesStay() {
        QFETCH(QString, file);
        const QByteArray foreign =
            QTest::currentDataTag() == QByteArray("script marked for another command")
                ? "#!/bin/sh\n# X-Pxa-Verb=/FileClr\n"
                : "[Desktop Entry]\nType=Application\nName=mine\nExec=mine\n";
        QDir().mkpath(QFileInfo(file).absolutePath());
        QVERIFY(WriteFile(file, foreign));
        FileManagerActions& actions = FileManagerActions::system();
        const FileActionChange change = actions.add(splitAction());
        QCOMPARE(change.problem, FileActionChange::Problem::Foreign);
        QCOMPARE(change.file, file);
        QVERIFY(!actions.find("/FileSP"));
        QVERIFY(actions.remove("/FileSP").ok());
        QCOMPARE(ReadFile(file), foreign);
        // Nothing of ours was left behind by the refused change.
        const QStringList left = {serviceMenu("filesp"), application("filesp"),
                                  script("用文件分割助手分割")};
        for (const QString& path : left)
            if (path != file) QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    }

    // Removing takes away our files only, and a command missing a part is not "set".
    void removeAndPartialCommands() {
        FileManagerActions& actions = FileManagerActions::system();
        QVERIFY(actions.add(splitAction()).ok());
        QVERIFY(actions.add(Action(ShredVerbCaption(), "/FileClr", Pxa, false)).ok());
        QVERIFY(WriteFile(script("my own script"), "#!/bin/sh\necho hi\n"));

        QVERIFY(QFile::remove(application("filesp")));
        QVERIFY(!actions.find("/FileSP"));
        QVERIFY(actions.remove("/FileSP").ok());
        QVERIFY(!QFileInfo::exists(serviceMenu("filesp")));
        QVERIFY(!QFileInfo::exists(script("用文件分割助手分割")));
        QVERIFY(actions.find("/FileClr"));  // the other command is untouched
        QVERIFY(QFileInfo::exists(script("my own script")));
        QVERIFY(actions.remove("/FileSP").ok());  // nothing left to remove is no failure
    }

    // A new caption replaces the script under the old one instead of adding a second entry.
    void newCaptionReplacesScript() {
        FileManagerActions& actions = FileManagerActions::system();
        QVERIFY(actions.add(splitAction()).ok());
        QVERIFY(actions.add(Action("Split &it", "/FileSP", Pxa, false)).ok());
        QVERIFY(!QFileInfo::exists(script("用文件分割助手分割")));
        QVERIFY(QFileInfo::exists(script("Split it")));
        QCOMPARE(actions.find("/FileSP")->caption, "Split &it");
    }

    // A part that cannot be written takes the parts already written away again.
    void failedWriteLeavesNothing() {
        QDir().mkpath(dataHome() + "/nautilus");
        QVERIFY(WriteFile(dataHome() + "/nautilus/scripts", "a file where a folder belongs"));
        const FileActionChange change = FileManagerActions::system().add(splitAction());
        QCOMPARE(change.problem, FileActionChange::Problem::Unwritable);
        QCOMPARE(change.file, script("用文件分割助手分割"));
        QVERIFY(!QFileInfo::exists(serviceMenu("filesp")));
        QVERIFY(!QFileInfo::exists(application("filesp")));
    }

    void badActionsAreRefused_data() {
        QTest::addColumn<FileAction>("action");
        QTest::newRow("switch with a path") << Action("x", "/../FileSP", Pxa, false);
        QTest::newRow("no switch") << Action("x", "", Pxa, false);
        QTest::newRow("relative program") << Action("x", "/FileSP", "pxa", false);
        QTest::newRow("line break in program") << Action("x", "/FileSP", "/a\n/pxa", false);
        QTest::newRow("empty caption") << Action("(&S)", "/FileSP", Pxa, false);
        QTest::newRow("hidden script name") << Action("..", "/FileSP", Pxa, false);
    }

    void badActionsAreRefused() {
        QFETCH(FileAction, action);
        QCOMPARE(FileManagerActions::system().add(action).problem,
                 FileActionChange::Problem::BadAction);
        QVERIFY(!QFileInfo::exists(dataHome() + "/kio"));
    }
};

QTEST_GUILESS_MAIN(TestFileVerbs)
#include "tst_fileverbs.moc"
