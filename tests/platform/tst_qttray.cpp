#include "platform/Tray.h"
#include "platform/dummy/DummyNotifier.h"

#include <QTest>

class TestQtTray : public QObject {
    Q_OBJECT

private slots:
    // Two balloons in quick succession: each is a notification of its own, so that a later one
    // (a sound that cannot play) never hides an earlier one (the reminder).
    void eachBalloonIsANotificationOfItsOwn() {
        DummyNotifier notifier;
        Service<Notifier>::Override use(notifier);
        const std::unique_ptr<TrayBackend> tray = makeSystemTray();
        QVERIFY(!tray->balloonsReplace());
        QVERIFY(tray->balloon("每日一贴：", "内容", 1, 20000));
        QVERIFY(tray->balloon("整点报时", "十点", 2, 10000));
        QCOMPARE(notifier.shown.size(), 2);
        for (const DummyNotifier::Shown& s : notifier.shown)
            QCOMPARE(s.notification.replacesId, 0u);
        const Notifier::Notification& second = notifier.shown[1].notification;
        QCOMPARE(second.title, QStringLiteral("整点报时"));
        QCOMPARE(second.iconKind, 2);
        QCOMPARE(second.timeoutMs, 10000);
        QVERIFY(!second.urgent);
        QVERIFY(second.actions.isEmpty());
    }

    // A reminder's balloon stays until the user answers it, with its buttons where the service
    // has them; a pressed button reaches the tray's owner with the notification's id.
    void stickyBalloonWithButtons() {
        DummyNotifier notifier;
        Service<Notifier>::Override use(notifier);
        const std::unique_ptr<TrayBackend> tray = makeSystemTray();
        QList<QPair<quint32, QString>> pressed;
        QList<quint32> gone;
        tray->balloonAction = [&](quint32 id, const QString& key) { pressed.append({id, key}); };
        tray->balloonClosed = [&](quint32 id) { gone.append(id); };
        const QList<Notifier::Action> buttons = {{"ok", "知道了"}, {"later", "稍后提醒"}};
        const quint32 id = tray->stickyBalloon("提醒信息", "开会", 1, buttons);
        QVERIFY(id != 0);
        const Notifier::Notification& n = notifier.shown.last().notification;
        QCOMPARE(n.timeoutMs, 0);
        QVERIFY(n.urgent);
        QCOMPARE(n.actions.size(), 2);
        QCOMPARE(n.actions[1].label, QStringLiteral("稍后提醒"));
        notifier.press(id, "later");
        QCOMPARE(pressed, (QList<QPair<quint32, QString>>{{id, "later"}}));
        QCOMPARE(gone, QList<quint32>{id});
        tray->closeBalloon(id);
        QCOMPARE(notifier.closedIds, QList<quint32>{id});

        // A service without buttons still gets the balloon, plain.
        notifier.hasActions = false;
        QVERIFY(tray->stickyBalloon("提醒信息", "午饭", 1, buttons) != 0);
        QVERIFY(notifier.shown.last().notification.actions.isEmpty());
    }

    void withoutNotificationsAHiddenIconShowsNoBalloon() {
        DummyNotifier notifier;
        notifier.isAvailable = false;
        Service<Notifier>::Override use(notifier);
        const std::unique_ptr<TrayBackend> tray = makeSystemTray();
        QVERIFY(tray->balloonsReplace());  // Qt's own balloons replace each other
        QVERIFY(!tray->balloon("标题", "内容", 1, 5000));
        QCOMPARE(tray->stickyBalloon("标题", "内容", 1, {}), 0u);
        QVERIFY(notifier.shown.isEmpty());
    }
};

QTEST_MAIN(TestQtTray)
#include "tst_qttray.moc"
