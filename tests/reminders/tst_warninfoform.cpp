// The alert window: the reminders' texts as typed, in front and in the middle of the screen,
// several at once each in a place of its own, closing by itself, readable in every skin, and
// "稍后提醒" putting the reminders back into today's list and into the stored ones.

#include "core/Clock.h"
#include "core/DMUnit.h"
#include "gui/kmwDateCtrl.h"
#include "reminders/WarnInfoFrm.h"
#include "reminders/WarnSchedule.h"
#include "support/Skins.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

QDateTime clockNow(QDate(2026, 5, 4), QTime(10, 0, 0));

double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto ch = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class TestWarnInfoForm : public QObject {
    Q_OBJECT

    QList<QPointer<TWarnInfoForm>> opened;
    std::unique_ptr<OpenDataModule> data;

    TWarnInfoForm* Open(const QString& text, bool keepOpen = true, int seconds = 6) {
        TWarnInfoForm* f = ShowWarnInfo(nullptr, text, keepOpen, seconds);
        opened << f;
        if (!QTest::qWaitForWindowExposed(f)) qWarning("alert not exposed");
        return f;
    }

private slots:
    void initTestCase() {
        SetClockForTests([] { return clockNow; });
    }
    void cleanupTestCase() { SetClockForTests({}); }
    // Built the day before first, so that no alert deferred by an earlier case carries over.
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SetCurUser(1);
        TodayWarns().setEntries({}, clockNow.addDays(-1));
        TodayWarns().setEntries({}, clockNow);
    }
    void cleanup() {
        for (const QPointer<TWarnInfoForm>& f : std::exchange(opened, {})) delete f.data();
        data.reset();
    }

    void showsTheTexts() {
        QPointer<TWarnInfoForm> f = Open("开会<br>\r\n<b>交报告</b>");
        QCOMPARE(f->windowTitle(), "提醒信息");
        QCOMPARE(f->lblInfo->text(), "开会<br>\n<b>交报告</b>");
        QCOMPARE(f->lblInfo->textFormat(), Qt::PlainText);
        QVERIFY(f->lblInfo->wordWrap());
        QCOMPARE(f->lblInfo->width(), 185);
        QVERIFY(f->lblInfo->height() >= 89);
        QVERIFY(f->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(f->btnOk->text(), "知道了");
        QCOMPARE(f->btnLater->text(), "稍后提醒");
        const QPoint middle = f->screen()->availableGeometry().center();
        QVERIFY2((f->frameGeometry().center() - middle).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2")
                                .arg(f->frameGeometry().center().x())
                                .arg(f->frameGeometry().center().y())));
        f->btnOk->click();
        QTRY_VERIFY(f.isNull());  // freed
    }

    // A second firing while the first alert is still open opens a second alert, a step down
    // and to the right; an alert opened later takes the first place free.
    void twoAtOnce() {
        QPointer<TWarnInfoForm> first = Open("开会");
        QPointer<TWarnInfoForm> second = Open("交报告");
        QVERIFY(first != second);
        QVERIFY(first->isVisible());
        QVERIFY(second->isVisible());
        QCOMPARE(first->lblInfo->text(), "开会");
        const QPoint step(TWarnInfoForm::CascadeStep, TWarnInfoForm::CascadeStep);
        QCOMPARE(second->pos() - first->pos(), step);
        const QPoint firstPlace = first->pos();
        first->btnOk->click();
        QTRY_VERIFY(first.isNull());
        QVERIFY(second->isVisible());
        QPointer<TWarnInfoForm> third = Open("午饭");
        QCOMPARE(third->pos(), firstPlace);
        QPointer<TWarnInfoForm> fourth = Open("下班");
        QCOMPARE(fourth->pos() - firstPlace, 2 * step);
    }

    void closesByItself_data() {
        QTest::addColumn<bool>("keepOpen");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("closes");
        QTest::newRow("after a second") << false << 1 << true;
        QTest::newRow("kept open") << true << 1 << false;
        QTest::newRow("0 seconds: stays") << false << 0 << false;
    }
    void closesByItself() {
        QFETCH(bool, keepOpen);
        QFETCH(int, seconds);
        QFETCH(bool, closes);
        QPointer<TWarnInfoForm> f = Open("开会", keepOpen, seconds);
        QCOMPARE(f->Timer1->isActive(), closes);
        if (closes) {
            QCOMPARE(f->Timer1->interval(), seconds * 1000);
            QTRY_VERIFY_WITH_TIMEOUT(f.isNull(), 5000);
        } else {
            QTest::qWait(1300);
            QVERIFY(f && f->isVisible());
        }
    }

    // "稍后提醒": the reminders come back into today's list the chosen minutes from now, are
    // stored for a restart, and the alert closes as read.
    void remindLater_data() {
        QTest::addColumn<int>("minutes");
        QTest::newRow("5") << 5;
        QTest::newRow("10") << 10;
        QTest::newRow("30") << 30;
    }
    void remindLater() {
        QFETCH(int, minutes);
        QPointer<TWarnInfoForm> f = Open("开会\r\n交报告\n应于 09:50 提醒", false, 60);
        f->setRemindAgain({{}, "开会\r\n交报告", {4, 9}});
        QSignalSpy read(f.data(), &TWarnInfoForm::acknowledged);
        QStringList choices;
        for (QAction* a : f->btnLater->menu()->actions()) choices << a->text();
        QCOMPARE(choices, QStringList({"5分钟后", "10分钟后", "30分钟后"}));
        // Choosing takes the user a moment: the alert does not close under the open menu.
        emit f->btnLater->menu()->aboutToShow();
        QVERIFY(!f->Timer1->isActive());
        f->findChild<QAction*>(QStringLiteral("miLater%1").arg(minutes))->trigger();
        QTRY_VERIFY(f.isNull());
        QCOMPARE(read.count(), 1);
        QCOMPARE(TodayWarns().entries().size(), 1);
        const WarnEntry e = TodayWarns().entries().first();
        QCOMPARE(e.text, "开会\r\n交报告");
        QVERIFY(e.later);
        QCOMPARE(e.laterIds, (QList<int>{4, 9}));
        QVERIFY(!e.fired);
        QCOMPARE(e.time, clockNow.time().addSecs(minutes * 60));
        const auto stored = LoadWarnSnoozes(1);
        QCOMPARE(stored->size(), 1);
        QCOMPARE(stored->first().at, clockNow.addSecs(minutes * 60));
        // It fires by itself at that minute.
        QVERIFY(TodayWarns().takeDue(clockNow.addSecs(minutes * 60 - 60)).isEmpty());
        const QList<WarnOccurrence> due = TodayWarns().takeDue(clockNow.addSecs(minutes * 60));
        QCOMPARE(due.size(), 1);
        QVERIFY(due.first().later);
    }

    // Maroon text that can be read in every skin: on the window's colour, or on white where
    // that is too dark.
    void readableInEverySkin_data() { AddSkinRows(); }
    void readableInEverySkin() {
        QFETCH(QString, styleSheet);
        AppliedSkin skin(styleSheet);
        TWarnInfoForm* f = Open("开会开会开会");
        const QImage shot = f->grab().toImage();
        const QRect area = AreaIn(f, f->lblInfo);
        const QColor behind = shot.pixelColor(area.topLeft() + QPoint(3, 3));
        QVERIFY2(Contrast(behind, kmwColors::Maroon) >= 4.5, qPrintable(behind.name()));
        QVERIFY(InkPixels(shot, area, kmwColors::Maroon, behind) >= 20);
    }
};

QTEST_MAIN(TestWarnInfoForm)
#include "tst_warninfoform.moc"
