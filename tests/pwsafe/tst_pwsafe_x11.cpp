// The password field on a real X server (an Xvfb of the test's own): selecting the shown
// password, with the mouse or the keyboard, leaves nothing in the primary selection that
// another program could paste with a middle click, and copying or cutting it puts nothing on
// the clipboard, while the other fields behave as X users expect. Skipped where Xvfb is
// missing.

#include "pwsafe/SecretLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

QProcess* xvfb = nullptr;

// Starts an X server on the first free display from :120; true when it accepts clients.
bool StartXvfb() {
    const QString server = QStandardPaths::findExecutable("Xvfb");
    if (server.isEmpty()) return false;
    for (int display = 120; display < 150; ++display) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) ||
            QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
            continue;
        xvfb = new QProcess;
        xvfb->start(server, {QStringLiteral(":%1").arg(display), "-screen", "0", "640x480x24", "-nolisten", "tcp"});
        if (!xvfb->waitForStarted()) return false;
        // The server is ready when its socket is there.
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
        for (int i = 0; i < 200 && !QFileInfo::exists(socket); ++i)
            if (xvfb->waitForFinished(50)) break;
        if (QFileInfo::exists(socket) && xvfb->state() == QProcess::Running) {
            qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
            return true;
        }
        xvfb->kill();
        xvfb->waitForFinished();
        delete xvfb;
        xvfb = nullptr;
    }
    return false;
}

bool haveX = false;

}  // namespace

class TestPwSafeX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!haveX) QSKIP("no Xvfb here");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(QApplication::clipboard()->supportsSelection());
    }

    void selectionLeavesNothing() {
        QWidget window;
        auto* plain = new QLineEdit("account", &window);
        auto* secret = new SecretLineEdit(&window);
        secret->move(0, 40);
        secret->setText("top-secret-1");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QClipboard* clipboard = QApplication::clipboard();

        // An ordinary field: a double click puts the word into the primary selection.
        QTest::mouseDClick(plain, Qt::LeftButton, {}, QPoint(10, plain->height() / 2));
        QTest::mouseRelease(plain, Qt::LeftButton, {}, QPoint(10, plain->height() / 2));
        QTRY_COMPARE(clipboard->text(QClipboard::Selection), "account");

        // The password, selected by mouse and by keyboard: nothing there, not even the old text.
        QTest::mouseDClick(secret, Qt::LeftButton, {}, QPoint(10, secret->height() / 2));
        QTest::mouseRelease(secret, Qt::LeftButton, {}, QPoint(10, secret->height() / 2));
        QVERIFY(secret->hasSelectedText());
        QVERIFY(!clipboard->ownsSelection());
        QCOMPARE(clipboard->text(QClipboard::Selection), QString());
        secret->setFocus();
        QTest::keyClick(secret, Qt::Key_End);
        QTest::keyClick(secret, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(secret, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(secret->selectedText(), "top-secret-1");
        QVERIFY(!clipboard->ownsSelection());
        QCOMPARE(clipboard->text(QClipboard::Selection), QString());

        clipboard->setText("kept");
        QTRY_COMPARE(clipboard->text(), "kept");
        QTest::keyClick(secret, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(secret, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(secret, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(secret->text(), "top-secret-1");
        QCOMPARE(clipboard->text(), "kept");
        QVERIFY(!clipboard->ownsSelection());
    }
};

int main(int argc, char** argv) {
    haveX = StartXvfb();
    qputenv("QT_QPA_PLATFORM", haveX ? "xcb" : "offscreen");
    int status = 0;
    {
        QApplication app(argc, argv);
        TestPwSafeX11 test;
        status = QTest::qExec(&test, argc, argv);
    }
    if (xvfb) {
        xvfb->terminate();
        xvfb->waitForFinished();
        delete xvfb;
    }
    return status;
}

#include "tst_pwsafe_x11.moc"
