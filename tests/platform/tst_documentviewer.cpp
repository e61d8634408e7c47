// The Linux document viewer: which program it starts for the help file, and that it answers
// false, starting nothing, when this desktop has no program for web pages.

#include "platform/DocumentViewer.h"
#include "platform/dummy/DummyLauncher.h"
#include "support/FakePath.h"

#include <QFile>
#include <QTest>

namespace {

// Makes `name` in the fake PATH a script that prints `output`.
void Script(const FakePath& path, const QString& name, const QByteArray& output) {
    // The file lands in the fake PATH, and the script prints `output` as a single line, as
    // xdg-mime would print the desktop file it finds for web pages.
    QFile file(path.path(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\nprintf '%s\\n' '" + output + "'\n");
    file.close();
    // The owner must be able to execute the file, or the viewer could not start it from the fake
    // PATH.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

class TestDocumentViewer : public QObject {
    Q_OBJECT

private slots:
    // qputenv changes the whole process's environment, so a BROWSER set by one row would leak into
    // the rows after it without this.
    void cleanup() { qunsetenv("BROWSER"); }

    // `installed`: programs on PATH; `associated`: what xdg-mime names for web pages ("" for
    // nothing); `expected`: the program started, "" for none.
    void findsAViewer_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("associated");
        QTest::addColumn<QString>("browserVariable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the desktop's program for web pages")
            << QStringList{"xdg-open", "xdg-mime", "x-www-browser"} << "firefox-esr.desktop"
            << ""
            << "xdg-open";
        QTest::newRow("no program associated: the system's browser")
            << QStringList{"xdg-open", "xdg-mime", "x-www-browser"} << ""
            << ""
            << "x-www-browser";
        // BROWSER lists two installed programs, separated by a colon, and the row expects the
        // first, so the variable's order decides.
        QTest::newRow("no program associated: $BROWSER")
            << QStringList{"xdg-open", "xdg-mime", "x-www-browser", "lynx", "falkon"} << ""
            << "falkon:lynx"
            << "falkon";
        // xdg-open is installed, but nothing is associated and no browser is present, so the
        // viewer must not fall back to xdg-open.
        QTest::newRow("xdg-open alone knows no program")
            << QStringList{"xdg-open", "xdg-mime"} << ""
            << ""
            << "";
        QTest::newRow("nothing installed") << QStringList{} << ""
                                           << ""
                                           << "";
    }
    void findsAViewer() {
        QFETCH(QStringList, installed);
        QFETCH(QString, associated);
        QFETCH(QString, browserVariable);
        QFETCH(QString, expected);
        FakePath path(installed);
        if (installed.contains("xdg-mime")) Script(path, "xdg-mime", associated.toUtf8());
        if (!browserVariable.isEmpty()) qputenv("BROWSER", browserVariable.toUtf8());
        DummyLauncher launcher;
        // For its scope, the override sends every launch to the dummy, which records the calls and
        // starts nothing.
        Service<Launcher>::Override use(launcher);

        const QString help = "/opt/pxa/pxaHelp.html";
        QCOMPARE(DocumentViewer::system().open(help), !expected.isEmpty());
        if (expected.isEmpty()) {
            QVERIFY(launcher.calls.isEmpty());
            return;
        }
        QCOMPARE(launcher.calls.size(), 1);
        // The program must be the full path inside the fake PATH, with the help file as its only
        // argument.
        QCOMPARE(launcher.calls[0].program, path.path(expected));
        QCOMPARE(launcher.calls[0].args, QStringList{help});
    }

    void startFailureIsNoViewer() {
        FakePath path({"x-www-browser"});
        DummyLauncher launcher;
        // The program is found, but starting it fails; open must still answer false after its
        // single attempt.
        launcher.result = false;
        Service<Launcher>::Override use(launcher);
        QVERIFY(!DocumentViewer::system().open("/opt/pxa/pxaHelp.html"));
        QCOMPARE(launcher.calls.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDocumentViewer)
#include "tst_documentviewer.moc"
