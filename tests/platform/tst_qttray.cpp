#include "platform/Tray.h"
#include "platform/dummy/DummyNotifier.h"

#include <QtTest>

class TestQtTray : public QObject {
    Q_OBJECT

private slots:
    // Two balloons in quick succession: the second replaces the first, never stacks below it.
    void aBalloonReplacesTheOneShowing() {
        DummyNotifier notifier;
        Service<Notifier>::Override use(notifier);
        const std::unique_ptr<TrayBackend> tray = makeSystemTray();
        QVERIFY(tray->balloon("每日一贴：", "内容", 1, 20000));
        QVERIFY(tray->balloon("整点报时", "十点", 2, 10000));
        QCOMPARE(notifier.shown.size(), 2);
        QCOMPARE(notifier.shown[0].replacesId, 0u);
        QCOMPARE(notifier.shown[1].replacesId, notifier.shown[0].id);
        QCOMPARE(notifier.shown[1].title, QStringLiteral("整点报时"));
        QCOMPARE(notifier.shown[1].iconKind, 2);
        QCOMPARE(notifier.shown[1].timeoutMs, 10000);
    }

    void withoutNotificationsAHiddenIconShowsNoBalloon() {
        DummyNotifier notifier;
        notifier.isAvailable = false;
        Service<Notifier>::Override use(notifier);
        const std::unique_ptr<TrayBackend> tray = makeSystemTray();
        QVERIFY(!tray->balloon("标题", "内容", 1, 5000));
        QVERIFY(notifier.shown.isEmpty());
    }
};

QTEST_MAIN(TestQtTray)
#include "tst_qttray.moc"
