#include "gui/kmwTrayIconOk.h"
#include "platform/dummy/DummyTray.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

struct FakeTray final : TrayBackend {
    int balloons = 0;
    QString title, text, tip;
    int kind = -1;
    bool available() const override { return true; }
    bool add(const QIcon&, const QString& t) override {
        tip = t;
        return true;
    }
    bool remove() override { return true; }
    bool update(const QIcon&, const QString& t) override {
        tip = t;
        return true;
    }
    bool balloon(const QString& ti, const QString& te, int k, int) override {
        ++balloons;
        title = ti;
        text = te;
        kind = k;
        return true;
    }
};

}  // namespace

class TestTrayIcon : public QObject {
    Q_OBJECT

private slots:
    void hintAndBalloons() {
        auto backend = std::make_unique<FakeTray>();
        FakeTray* fake = backend.get();
        QWidget owner;
        TkmwTrayIconOk icon(&owner, std::move(backend));
        icon.AddIcon();
        icon.setHint(QString(130, QChar(u'字')));
        QCOMPARE(fake->tip, QString(127, QChar(u'字')));
        icon.setShowHint(false);
        QCOMPARE(fake->tip, QString());
        icon.setShowHint(true);

        QVERIFY(icon.ShowBalloon("标题", "内容", 1, 20));
        QCOMPARE(fake->balloons, 1);
        QVERIFY(icon.ShowBalloon(QString(100, 'T'), QString(300, 'x'), 7, 20));
        QCOMPARE(fake->title.size(), 63);  // fields are never overrun
        QCOMPARE(fake->text.size(), 255);
        QCOMPARE(fake->kind, 3);
        icon.setHint("新的提示");  // a later tip change repeats no balloon
        QCOMPARE(fake->balloons, 2);

        icon.setEnabled(false);
        QVERIFY(icon.ShowBalloon("a", "b", 1, 5));  // true, and nothing shown
        QCOMPARE(fake->balloons, 2);
    }

    // Where the tray shows one balloon at a time, no balloon replaces another: each waits for
    // the one before (a port taken at start does not hide the tip of the day, nor a sound that
    // cannot play the reminder).
    void balloonsWaitTheirTurn() {
        auto backend = std::make_unique<DummyTray>();
        DummyTray* fake = backend.get();
        fake->replaces = true;
        TkmwTrayIconOk icon(nullptr, std::move(backend));
        const auto titles = [fake] {
            QStringList t;
            for (const DummyTray::Balloon& b : fake->balloons) t << b.title;
            return t;
        };
        QVERIFY(icon.ShowBalloon("每日一贴：午休", "tip", 1, 20));
        QVERIFY(icon.ShowBalloon("网络信使", "端口已被占用", 2, 10));
        QCOMPARE(titles(), QStringList{"每日一贴：午休"});
        icon.NextBalloon();  // the tip has had its time
        QCOMPARE(titles(), (QStringList{"每日一贴：午休", "网络信使"}));

        icon.NextBalloon();
        QCOMPARE(icon.ShowStickyBalloon("提醒信息", "开会", 1, {{"ok", "知道了"}}), 1u);
        QVERIFY(icon.ShowBalloon("提醒信息", "无法播放声音文件", 2, 20));
        QCOMPARE(titles().size(), 3);  // the reminder stays in front
        QCOMPARE(fake->balloons.last().text, QStringLiteral("开会"));
        icon.NextBalloon();
        QCOMPARE(fake->balloons.last().text, QStringLiteral("无法播放声音文件"));
        icon.NextBalloon();  // nothing waits
        QCOMPARE(titles().size(), 4);
    }

    // Where balloons are notifications of their own, each shows at once; the buttons of a
    // sticky one come back as the icon's signals.
    void notificationsShowAtOnce() {
        auto backend = std::make_unique<DummyTray>();
        DummyTray* fake = backend.get();
        TkmwTrayIconOk icon(nullptr, std::move(backend));
        QSignalSpy action(&icon, &TkmwTrayIconOk::OnBalloonAction);
        const quint32 id = icon.ShowStickyBalloon("提醒信息", "开会", 1, {{"later", "稍后提醒"}});
        QVERIFY(icon.ShowBalloon("提醒信息", "无法播放声音文件", 2, 20));
        QCOMPARE(fake->balloons.size(), 2);
        fake->press(id, "later");
        QCOMPARE(action.count(), 1);
        QCOMPARE(action[0][0].value<quint32>(), id);
        QCOMPARE(action[0][1].toString(), QStringLiteral("later"));
        icon.CloseBalloon(id);
        QCOMPARE(fake->closed, QList<quint32>{id});
    }

    void clicks() {
        auto backend = std::make_unique<FakeTray>();
        FakeTray* fake = backend.get();
        QWidget owner;
        QMenu menu;
        menu.addAction("x");
        TkmwTrayIconOk icon(&owner, std::move(backend));
        icon.setPopupMenu(&menu);
        icon.setLeftPopup(true);
        QSignalSpy clicked(&icon, &TkmwTrayIconOk::OnClick);
        QSignalSpy down(&icon, &TkmwTrayIconOk::OnMouseDown);
        fake->activated(QSystemTrayIcon::Trigger);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(down.count(), 1);
        QVERIFY(menu.isVisible());  // a left click opens the menu
        menu.hide();

        icon.setEnabled(false);  // no events, no menu
        fake->activated(QSystemTrayIcon::Trigger);
        fake->activated(QSystemTrayIcon::Context);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!menu.isVisible());
    }

    void minimisingHidesTheOwner() {
        auto backend = std::make_unique<FakeTray>();
        QWidget owner;
        TkmwTrayIconOk icon(&owner, std::move(backend));
        icon.setMinimizeToTray(true);
        owner.show();
        owner.showMinimized();
        QTRY_VERIFY(!owner.isVisible());
        QVERIFY(icon.iconVisible());
    }
};

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
