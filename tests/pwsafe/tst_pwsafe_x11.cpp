// The password field on a real X server (an Xvfb of the test's own): selecting the shown
// password, with the mouse or the keyboard, leaves nothing in the primary selection that
// another program could paste with a middle click, and copying or cutting it puts nothing on
// the clipboard, while the other fields behave as X users expect. Skipped where Xvfb is
// missing.

#include "pwsafe/SecretLineEdit.h"
#include "support/OwnXServer.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

namespace {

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
    OwnXServer x;
    haveX = x.start(120);
    return ExecOnOwnX<TestPwSafeX11>(haveX, argc, argv);
}

#include "tst_pwsafe_x11.moc"
