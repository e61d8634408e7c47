/*
 * Qt Test cases for the count-down confirmation opened by ExecuteWait. The cases check its texts
 * and layout, which user actions make it return true (go ahead) or false (stop), and the real
 * timer running out. RunWith installs the modal callback, opens the dialog with a long count-down
 * and closes any window the action left open, so each outcome depends on the action alone.
 * Timer1Timer is called directly to advance the count by one tick without waiting a second.
 */
#include "gui/WaitFrm.h"
#include "support/ModalDriver.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QString kCaption = QStringLiteral("关闭计算机");
const QString kPrompt = QStringLiteral("关闭计算机 <下班>");

// Set by RunWith when the action under test did not close the dialog; outcomes fails on it before
// it looks at the result.
bool leftOpen = false;

// Runs ExecuteWait with a count-down long enough that only the user's action can end it. A
// window the action failed to close is closed here (and noted in leftOpen), so a failing
// check never waits out the count-down.
bool RunWith(std::function<void(TWaitForm*)> action, int seconds = 600) {
    // Cleared on every run so a window left open by an earlier case cannot make a later one fail.
    leftOpen = false;
    OnModal<TWaitForm>([action](TWaitForm* f) {
        action(f);
        if (f->isVisible()) {
            leftOpen = true;
            // Rejecting ends the modal loop, so ExecuteWait returns at once instead of running the
            // whole count-down.
            f->done(QDialog::Rejected);
        }
    });
    return ExecuteWait(kCaption, kPrompt, seconds);
}

}  // namespace

// Registers the callback type so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(std::function<void(TWaitForm*)>)

class TestWaitForm : public QObject {
    Q_OBJECT

private slots:
    void layoutAndTexts() {
        bool checked = false;
        RunWith([&](TWaitForm* f) {
            QCOMPARE(f->windowTitle(), kCaption);
            QVERIFY(f->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QCOMPARE(
                f->findChild<QLabel*>("lblHint")->text(),
                QStringLiteral("现在将自动执行以下任务，按<取消>停止执行，按<确定>立即执行："));
            QCOMPARE(f->findChild<QLabel*>("lblWaitPrompt")->text(), kPrompt);
            QCOMPARE(f->findChild<QLabel*>("lblWaitPrompt")->textFormat(), Qt::PlainText);
            // With the default 600 seconds the label reads "600秒" and the bar runs from 0 to 600,
            // starting empty.
            QCOMPARE(f->findChild<QLabel*>("lblTime")->text(), QStringLiteral("600秒"));
            auto* bar = f->findChild<QProgressBar*>("pbWait");
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), 600);
            QCOMPARE(bar->value(), 0);
            QCOMPARE(f->findChild<QPushButton*>("btnOk")->text(), QStringLiteral("确定(&O)"));
            auto* cancel = f->findChild<QPushButton*>("btnCancel");
            QCOMPARE(cancel->text(), QStringLiteral("取消(&C)"));
            // Cancel is the default button, not OK, which is why the Enter rows below stop the
            // task.
            QVERIFY(cancel->isDefault());
            QVERIFY(f->findChild<QTimer*>("Timer1")->isActive());
            QCOMPARE(f->findChild<QTimer*>("Timer1")->interval(), 1000);
            // The dialog is centred on its screen's available area, within 4 pixels of x and y
            // offset added together.
            const QPoint off = f->geometry().center() - f->screen()->availableGeometry().center();
            QVERIFY(off.manhattanLength() <= 4);
            // Only the bar counts down; the seconds label keeps the full length.
            f->Timer1Timer();
            QCOMPARE(bar->value(), 1);
            QCOMPARE(f->lblTime->text(), QStringLiteral("600秒"));
            checked = true;
        });
        QVERIFY(checked);
    }

    // Each row pairs an action with the value ExecuteWait must return. OK, a title-bar close,
    // Alt+O and the end of the count-down go ahead; Cancel, Enter, Esc and Alt+C stop.
    void outcomes_data() {
        QTest::addColumn<std::function<void(TWaitForm*)>>("action");
        QTest::addColumn<bool>("goAhead");
        using F = std::function<void(TWaitForm*)>;
        QTest::newRow("确定") << F([](TWaitForm* f) { f->btnOk->click(); }) << true;
        QTest::newRow("取消") << F([](TWaitForm* f) { f->btnCancel->click(); }) << false;
        QTest::newRow("Enter") << F([](TWaitForm* f) { QTest::keyClick(f, Qt::Key_Return); })
                               << false;
        // Enter stops the action even with the focus on 确定.
        QTest::newRow("Enter on 确定") << F([](TWaitForm* f) {
            f->btnOk->setFocus();
            QTest::keyClick(f->btnOk, Qt::Key_Return);
        }) << false;
        QTest::newRow("Esc") << F([](TWaitForm* f) { QTest::keyClick(f, Qt::Key_Escape); })
                             << false;
        // Closing through the title bar counts as going ahead, unlike Esc, which stops.
        QTest::newRow("title-bar close") << F([](TWaitForm* f) { f->close(); }) << true;
        const auto mnemonic = [](Qt::Key key) {
            return F([key](TWaitForm* f) {
                QVERIFY(QTest::qWaitForWindowActive(f));  // mnemonics need the active window
                QTest::keyClick(f, key, Qt::AltModifier);
                QTRY_VERIFY(!f->isVisible());  // a mnemonic clicks with a short delay
            });
        };
        QTest::newRow("Alt+O") << mnemonic(Qt::Key_O) << true;
        QTest::newRow("Alt+C") << mnemonic(Qt::Key_C) << false;
        QTest::newRow("end of the count-down") << F([](TWaitForm* f) {
            // 600 ticks match the 600 seconds RunWith passes, so the last tick ends the dialog
            // with go-ahead.
            for (int i = 0; i < 600; ++i) f->Timer1Timer();
        }) << true;
    }
    void outcomes() {
        QFETCH(std::function<void(TWaitForm*)>, action);
        QFETCH(bool, goAhead);
        const bool result = RunWith(action);
        // Checked first, so a row whose action did not close the window fails on that rather than
        // on a misleading result.
        QVERIFY(!leftOpen);
        QCOMPARE(result, goAhead);
    }

    // The real one-second timer, with nobody at the keyboard.
    void countDownEndsWithGoAhead() {
        int barAtEnd = -1;
        OnModal<TWaitForm>([&](TWaitForm* f) {
            // The bar is read when the dialog finishes, the last moment the form's state can be
            // seen.
            connect(f, &QDialog::finished, f, [&barAtEnd, f] { barAtEnd = f->pbWait->value(); });
        });
        QVERIFY(ExecuteWait(kCaption, kPrompt, 2));
        // With 2 seconds, two real ticks fill the bar to its maximum of 2, and the dialog returns
        // true.
        QCOMPARE(barAtEnd, 2);
    }
};

QTEST_MAIN(TestWaitForm)
#include "tst_waitform.moc"
