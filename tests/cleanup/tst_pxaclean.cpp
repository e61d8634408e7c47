// pxaclean against real folders: it takes away the file tools' commands and the autostart
// entry that pxa made, leaves every other file alone (also files of the same names), and ends
// with status 0 whatever it finds.

#include "platform/Autostart.h"
#include "platform/FileManagerActions.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QString dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
QString configHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}
QString autostartEntry() {
    return configHome() + "/autostart/pxa.desktop";
}

// Every file under the folders pxaclean looks into, with its content.
QMap<QString, QByteArray> snapshot() {
    QMap<QString, QByteArray> files;
    for (const QString& root : {dataHome(), configHome() + "/autostart"}) {
        QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path, QFileInfo(path).isFile() ? ReadFile(path) : QByteArray("special"));
        }
    }
    return files;
}

// Negative codes keep the helper's own failures apart from the program's status. -1 means a
// 60-second timeout, after which the process is killed and reaped. -2 means any output on standard
// output, the channel readAll reads, and -3 means a crash.
int runClean(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess clean;
    clean.setProcessEnvironment(env);
    clean.start(QStringLiteral(PXACLEAN_PROGRAM), {});
    if (!clean.waitForFinished(60000)) {
        clean.kill();
        clean.waitForFinished();
        return -1;
    }
    // Nothing is said, not even on a failure.
    if (!clean.readAll().isEmpty()) return -2;
    return clean.exitStatus() == QProcess::NormalExit ? clean.exitCode() : -3;
}

// Creates the parent folders first. A failing QVERIFY here returns only from this helper, so the
// failure is recorded but the calling test goes on.
void putFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(WriteFile(path, bytes));
}

// Writes the files through the program's own FileManagerActions and Autostart, so the test removes
// exactly what the program writes. The space in the program path and the non-ASCII data folder put
// quoting into the written command lines.
void makeAllOfOurs(const QString& program) {
    FileManagerActions& actions = FileManagerActions::system();
    QVERIFY(actions.add({"用文件分割助手分割(&S)", "/FileSP", program, false, "说明", "pxa"}).ok());
    QVERIFY(actions.add({"用文件删除助手彻底删除(&D)", "/FileClr", program, false, "说明", "pxa"})
                .ok());
    QVERIFY(actions.add({"用文件加密助手加密(&E)", "/ExeLock", program, true, "说明", "pxa"}).ok());
    QVERIFY(Autostart::system().add(
        "pxa", {"朗禾deve", program, {"--data", "/home/u/其他数据"}, "说明", "pxa", {"Utility"}}));
}

}  // namespace

class TestPxaClean : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and wipes both scanned folders, so no test sees files another
    // left.
    void cleanup() {
        QDir(dataHome()).removeRecursively();
        QDir(configHome() + "/autostart").removeRecursively();
    }

    // Everything pxa made goes in one run; the user's own files beside them stay.
    void removesOursKeepsOthers() {
        // The user's own files, including a script marked for a command that is never added and an
        // autostart file of another name whose Name is pxa.
        putFile(dataHome() + "/applications/firefox.desktop", "[Desktop Entry]\nName=x\n");
        putFile(dataHome() + "/nautilus/scripts/my script", "#!/bin/sh\necho hi\n");
        putFile(dataHome() + "/nautilus/scripts/other command",
                "#!/bin/sh\n# X-Pxa-Verb=/IERestore\n");
        putFile(dataHome() + "/kio/servicemenus/mine.desktop", "[Desktop Entry]\n");
        putFile(configHome() + "/autostart/other.desktop", "[Desktop Entry]\nName=pxa\n");
        const QMap<QString, QByteArray> others = snapshot();

        makeAllOfOurs("/home/u/my apps/pxa");
        // Three files for each of the three commands plus the one autostart entry.
        QCOMPARE(snapshot().size(), others.size() + 3 * 3 + 1);
        QCOMPARE(runClean(), 0);
        QCOMPARE(snapshot(), others);

        // Once more with nothing of ours left: no change.
        QCOMPARE(runClean(), 0);
        QCOMPARE(snapshot(), others);
    }

    // A menu file counts as ours only with X-Pxa-Verb in its [Desktop Entry] group, blanks around
    // the equals sign allowed, naming the verb its file name belongs to. A script counts only with
    // the marker on the second line, after exactly #!/bin/sh, and below the padded row's size.
    void sameNames_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("ours");
        const QString menu = dataHome() + "/kio/servicemenus/pxa-filesp.desktop";
        const QString app = dataHome() + "/applications/pxa-exelock.desktop";
        const QString script = dataHome() + "/nautilus/scripts/用文件分割助手分割";
        const QString entry = autostartEntry();

        QTest::newRow("menu, marked")
            << menu << QByteArray("[Desktop Entry]\nX-Pxa-Verb=/FileSP\n") << true;
        QTest::newRow("menu, marked with blanks")
            << menu << QByteArray("[Desktop Entry]\nX-Pxa-Verb = /FileSP\n") << true;
        QTest::newRow("menu, no mark") << menu << QByteArray("[Desktop Entry]\nName=x\n") << false;
        QTest::newRow("menu, mark in another group")
            << menu << QByteArray("[Desktop Action pxa]\nX-Pxa-Verb=/FileSP\n") << false;
        QTest::newRow("entry, marked for another command")
            << app << QByteArray("[Desktop Entry]\nX-Pxa-Verb=/FileSP\n") << false;
        QTest::newRow("script, marked")
            << script << QByteArray("#!/bin/sh\n# X-Pxa-Verb=/FileSP\n") << true;
        QTest::newRow("script, mark not second")
            << script << QByteArray("#!/bin/sh\necho\n# X-Pxa-Verb=/FileSP\n") << false;
        QTest::newRow("script, another interpreter")
            << script << QByteArray("#!/bin/bash\n# X-Pxa-Verb=/FileSP\n") << false;
        QTest::newRow("script, larger than ours ever are")
            << script << QByteArray("#!/bin/sh\n# X-Pxa-Verb=/FileSP\n") + QByteArray(70000, '#')
            << false;
        // An autostart entry is ours when Name is pxa and Exec runs a program named pxa, quoted or
        // bare, with \s standing for a space. It is also ours when X-Pxa-Autostart names pxa,
        // whatever the Name; pxa-sync or another Name does not count.
        QTest::newRow("autostart, quoted program")
            << entry
            << QByteArray(
                   "[Desktop Entry]\nType=Application\nName=pxa\n"
                   "Exec=\"/home/u/my\\sapps/pxa\"\nX-GNOME-Autostart-enabled=true\n")
            << true;
        QTest::newRow("autostart, bare program")
            << entry << QByteArray("[Desktop Entry]\nName=pxa\nExec=/usr/bin/pxa\n") << true;
        QTest::newRow("autostart, another program")
            << entry << QByteArray("[Desktop Entry]\nName=pxa\nExec=/usr/bin/pxa-sync --now\n")
            << false;
        QTest::newRow("autostart, another name")
            << entry << QByteArray("[Desktop Entry]\nName=Other\nExec=/usr/bin/pxa\n") << false;
        QTest::newRow("autostart, marked, with its caption and data folder")
            << entry
            << QByteArray(
                   "[Desktop Entry]\nName=朗禾deve\nExec=\"/usr/bin/pxa\" \"--data\" \"/d\"\n"
                   "X-Pxa-Autostart=pxa\n")
            << true;
        QTest::newRow("autostart, marked for another name")
            << entry
            << QByteArray("[Desktop Entry]\nName=朗禾deve\nExec=/usr/bin/pxa\nX-Pxa-Autostart=x\n")
            << false;
    }

    // Files of the names pxaclean looks at are removed only when they are ours.
    void sameNames() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(bool, ours);
        putFile(file, content);
        QCOMPARE(runClean(), 0);
        QCOMPARE(QFileInfo::exists(file), !ours);
    }

    // A link, a FIFO or a folder under one of our names is not ours: left alone, never read
    // (a FIFO would block a reader).
    void specialFilesStay() {
        // The link points to a marked file outside the scanned folders; both the link and its
        // target must stay.
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath("pxa-filesp.desktop");
        QVERIFY(WriteFile(real, "[Desktop Entry]\nX-Pxa-Verb=/FileSP\n"));
        const QString link = dataHome() + "/kio/servicemenus/pxa-filesp.desktop";
        QDir().mkpath(QFileInfo(link).absolutePath());
        QVERIFY(QFile::link(real, link));
        const QString fifo = dataHome() + "/applications/pxa-filesp.desktop";
        QDir().mkpath(QFileInfo(fifo).absolutePath());
        // Makes a FIFO readable and writable by the owner only; mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString folder = autostartEntry();
        QVERIFY(QDir().mkpath(folder));

        QCOMPARE(runClean(), 0);
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(real));
        QVERIFY(QFileInfo::exists(fifo));
        QVERIFY(QFileInfo(folder).isDir());
    }

    void alwaysEndsWithZero_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("nothing there") << "empty home";
        QTest::newRow("no home, no XDG folders") << "no home";
        QTest::newRow("relative XDG folders are ignored") << "relative";
        QTest::newRow("folders are files") << "files";
        QTest::newRow("folders unreadable") << "unreadable";
    }

    // HOME points to a fresh temporary folder and both XDG variables are removed, so .local/share
    // and .config under it apply unless a row sets them again.
    void alwaysEndsWithZero() {
        QFETCH(QString, situation);
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_DATA_HOME");
        env.remove("XDG_CONFIG_HOME");
        env.insert("HOME", home.path());
        const QString data = home.filePath(".local/share");
        const QString config = home.filePath(".config");
        if (situation == "no home") {
            env.remove("HOME");
        } else if (situation == "relative") {
            // Relative XDG values are to be ignored, so the program falls back to the HOME
            // defaults, where the marked menu file must then be removed.
            env.insert("XDG_DATA_HOME", "share");
            env.insert("XDG_CONFIG_HOME", "config");
            putFile(data + "/kio/servicemenus/pxa-filesp.desktop",
                    "[Desktop Entry]\nX-Pxa-Verb=/FileSP\n");
        } else if (situation == "files") {
            // Plain files stand where the scanned folders would be.
            putFile(data + "/kio", "x");
            putFile(data + "/nautilus/scripts", "x");
            putFile(config + "/autostart", "x");
        } else if (situation == "unreadable") {
            putFile(data + "/nautilus/scripts/用文件分割助手分割",
                    "#!/bin/sh\n# X-Pxa-Verb=/FileSP\n");
            putFile(config + "/autostart/pxa.desktop", "[Desktop Entry]\nName=pxa\nExec=pxa\n");
            // An empty permission set denies all access to both folders; the program must still
            // exit 0.
            QVERIFY(QFile::setPermissions(data + "/nautilus/scripts", {}));
            QVERIFY(QFile::setPermissions(config + "/autostart", {}));
        }
        QCOMPARE(runClean(env), 0);
        if (situation == "relative")
            QVERIFY(!QFileInfo::exists(data + "/kio/servicemenus/pxa-filesp.desktop"));
        if (situation == "unreadable") {
            // Owner access is given back so QTemporaryDir can delete the folders.
            QFile::setPermissions(data + "/nautilus/scripts",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::setPermissions(config + "/autostart",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // With nothing to remove, the program leaves the home without any new folder or file.
        if (situation == "empty home")
            QVERIFY(
                QDir(home.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // It stands on its own: no library of the program and no Qt.
    void linksNoQt() {
        // Reads the whole executable: it must start with the ELF magic and hold no libQt6 text,
        // which a dynamic link against Qt 6 would leave among its needed libraries.
        const QByteArray program = ReadFile(QStringLiteral(PXACLEAN_PROGRAM));
        QVERIFY(
            program.startsWith("\x7f"
                               "ELF"));
        QVERIFY(!program.contains("libQt6"));
    }
};

QTEST_GUILESS_MAIN(TestPxaClean)
#include "tst_pxaclean.moc"
