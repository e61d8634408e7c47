// The file tools' context-menu commands: the routines the tool windows call (with the actions
// held in memory), and the files the desktop back end writes, reads back and takes away — in
// this test's own data folder.

#include "support/TestSupport.h"
#include "fileverbs/FileVerbs.h"
#include "platform/FileManagerActions.h"
#include "platform/dummy/DummyFileManagerActions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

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

FileAction splitAction(const QString& program = Pxa) {
    return {SplitVerbCaption(), QStringLiteral("/FileSP"), program, false};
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
    void cleanup() {
        QDir(dataHome()).removeRecursively();
    }

    // ---- the routines the tool windows call -----------------------------------------------

    void registerFileVerb_data() {
        QTest::addColumn<QString>("switchName");
        QTest::addColumn<QString>("caption");
        QTest::newRow("splitter") << "/FileSP" << SplitVerbCaption();
        QTest::newRow("shredder") << "/FileClr" << ShredVerbCaption();
    }

    // Ticking and applying makes the command and says so; reopening finds it ticked; a moved
    // program counts as not set; unticking takes it away and says so again.
    void registerFileVerb() {
        QFETCH(QString, switchName);
        QFETCH(QString, caption);
        DummyFileManagerActions actions;
        Service<FileManagerActions>::Override use(actions);
        MessageRecorder messages;

        QVERIFY(!RegisterFileVerb(true, false, caption, switchName, Pxa));
        QVERIFY(RegisterFileVerb(false, true, caption, switchName, Pxa));
        QCOMPARE(messages.texts(), QStringList{"设置成功！"});
        QCOMPARE(actions.actions.value(switchName), (FileAction{caption, switchName, Pxa, false}));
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
                 (FileAction{ExeVerbCaption(), "/ExeLock", Pxa, true}));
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
        QTest::newRow("unwritable") << int(P::Unwritable) << true
                                    << "无法写入文件管理器的菜单项：/FileSP";
        QTest::newRow("not removable") << int(P::Unwritable) << false
                                       << "无法删除文件管理器的菜单项：/FileSP";
        QTest::newRow("foreign file") << int(P::Foreign) << true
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
        const FileAction lock{ExeVerbCaption(), "/ExeLock", program, true};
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

        const auto entry = desktopKeys(application("filesp"));
        QCOMPARE(entry.value("Desktop Entry/Name"), "用文件分割助手分割");
        QCOMPARE(entry.value("Desktop Entry/MimeType"), "application/octet-stream;");
        QCOMPARE(entry.value("Desktop Entry/NoDisplay"), "true");

        const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
        if (validate.isEmpty()) QSKIP("desktop-file-validate is not installed");
        for (const QString& file : {application("filesp"), application("exelock")}) {
            QProcess check;
            check.start(validate, {file});
            QVERIFY(check.waitForFinished());
            QVERIFY2(check.exitCode() == 0, check.readAll().constData());
        }
    }

    // File names reach the program as they are, one argument each, through the script of
    // Files — whatever characters they hold — and relative names become absolute ones.
    void scriptPassesFileNames() {
        QTemporaryDir dir;
        const QString log = dir.filePath("argv");
        const QString program = recordingProgram(dir.path(), "my 'pxa' $x", log);
        QVERIFY(FileManagerActions::system().add(splitAction(program)).ok());

        const QStringList names{"a b.txt", "it's \"q\".txt", "$(touch pwned) $HOME.txt",
                                "`touch pwned`.txt", "-rf", "new\nline.txt", "中文 名.iso"};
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
        QVERIFY(FileManagerActions::system().add({ExeVerbCaption(), "/ExeLock", program, true}).ok());
        QVERIFY(QFile::copy(QStandardPaths::findExecutable("true"), dir.filePath("tool.txt")));
        QVERIFY(WriteFile(dir.filePath("notes.exe"), "MZ not a program here"));
        QVERIFY(WriteFile(dir.filePath("readme"), "\x7f" "EL"));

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
        const QByteArray foreign = QTest::currentDataTag() == QByteArray("script marked for another command")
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
        QVERIFY(actions.add({ShredVerbCaption(), "/FileClr", Pxa, false}).ok());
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
        QVERIFY(actions.add({"Split &it", "/FileSP", Pxa, false}).ok());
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
        QTest::newRow("switch with a path") << FileAction{"x", "/../FileSP", Pxa, false};
        QTest::newRow("no switch") << FileAction{"x", "", Pxa, false};
        QTest::newRow("relative program") << FileAction{"x", "/FileSP", "pxa", false};
        QTest::newRow("line break in program") << FileAction{"x", "/FileSP", "/a\n/pxa", false};
        QTest::newRow("empty caption") << FileAction{"(&S)", "/FileSP", Pxa, false};
        QTest::newRow("hidden script name") << FileAction{"..", "/FileSP", Pxa, false};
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
