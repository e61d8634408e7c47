#include "gui/kmwTrayIconOk.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {

struct FakeTray final : TrayBackend {
    int balloons = 0;
    QString title, text, tip;
    int kind = -1;
    bool available() const override { return true; }
    bool add(const QIcon&, const QString& t) override { tip = t; return true; }
    bool remove() override { return true; }
    bool update(const QIcon&, const QString& t) override { tip = t; return true; }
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
        QCOMPARE(fake->title.size(), 63);   // fields are never overrun
        QCOMPARE(fake->text.size(), 255);
        QCOMPARE(fake->kind, 3);
        icon.setHint("新的提示");  // a later tip change repeats no balloon
        QCOMPARE(fake->balloons, 2);

        icon.setEnabled(false);
        QVERIFY(icon.ShowBalloon("a", "b", 1, 5));  // true, and nothing shown
        QCOMPARE(fake->balloons, 2);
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
