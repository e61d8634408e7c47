// The send window and the message window: the two empty-field messages, sending to two
// instances over loopback without blocking, the count with an empty recipient, a machine that
// does not listen, and the received window's caption, claimed names, drop line and skins.

#include "core/DMUnit.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "gui/FeatureRegistry.h"
#include "gui/kmwTrayIconOk.h"
#include "messenger/NetMsgFrm.h"
#include "messenger/NetMsgListFrm.h"
#include "messenger/NetSendFrm.h"
#include "messenger/NetSendTransport.h"
#include "platform/dummy/DummyTray.h"
#include "support/Skins.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QTest>

#include <memory>

void RegisterMessenger(FeatureRegistry& registry);

namespace {

// The tray program as the start step sees it.
struct Host final : TrayHost {
    QWidget main;
    DummyTray* tray;
    TkmwTrayIconOk* icon;
    Host() {
        auto backend = std::make_unique<DummyTray>();
        tray = backend.get();
        icon = new TkmwTrayIconOk(&main, std::move(backend));
    }
    QWidget* mainForm() override { return &main; }
    TkmwTrayIconOk* trayIcon() override { return icon; }
    TkmwThreadTimer* timer(const QString&) override { return nullptr; }
    void SetMenuShortCut(const QString&, quint16) override {}
    int lastChimeHour() const override { return -1; }
    void setLastChimeHour(int) override {}
};

// The window that gathers messages once enough message windows are open; null when none.
QWidget* ListWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "NetMsgListForm" && w->isVisible()) return w;
    return nullptr;
}

NetMessage Message(int n) {
    return {QString("192.168.7.%1").arg(n),
            "李四",
            "pc-lisi",
            QString("第 %1 条").arg(n),
            QDateTime(QDate(2026, 5, 1), QTime(9, 0, n)),
            0,
            {}};
}

QList<TNetMsgForm*> MessageWindows() {
    QList<TNetMsgForm*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TNetMsgForm*>(w); f && f->isVisible()) out << f;
    return out;
}

void CloseMessageWindows() {
    for (TNetMsgForm* f : MessageWindows()) f->close();
    if (QWidget* list = ListWindow()) list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The control is as large as its text needs (a wrapping label: as high as its lines need).
bool Fits(const QWidget* w) {
    if (w->hasHeightForWidth()) return w->heightForWidth(w->width()) <= w->height();
    return w->sizeHint().width() <= w->width() && w->sizeHint().height() <= w->height();
}

}  // namespace

class TestNetSendForm : public QObject {
    Q_OBJECT

    std::unique_ptr<TNetSendListener> a, b;
    std::unique_ptr<OpenDataModule> data;  // the send window reads the user's port

    TNetSendForm* NewForm(const QString& to, const QString& text) {
        auto* form = new TNetSendForm;
        form->Edit1->setText(to);
        form->Memo1->setPlainText(text);
        form->show();
        return form;
    }

private slots:
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        CurUserName = "张三";
        a = std::make_unique<TNetSendListener>();
        b = std::make_unique<TNetSendListener>();
        QVERIFY(a->listen(0, QHostAddress::LocalHost).ok());
        QVERIFY(b->listen(0, QHostAddress::LocalHost).ok());
        for (TNetSendListener* l : {a.get(), b.get()})
            connect(l, &TNetSendListener::messageReceived, l,
                    [](const NetMessage& m) { ShowNetMessage(m); });
    }
    void cleanup() {
        a.reset();
        b.reset();
        CloseMessageWindows();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TNetSendForm*>(w)) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CurUserName.clear();
        data.reset();
    }

    void emptyFields_data() {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no recipient") << "  "
                                      << "你好"
                                      << "必须输入要发送的机器名或IP地址！"
                                      << "Edit1";
        QTest::newRow("blank message") << "pc1"
                                       << " \r\n\t "
                                       << "必须输入要发送的消息内容！"
                                       << "Memo1";
    }
    void emptyFields() {
        QFETCH(QString, to);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        MessageRecorder recorder;
        TNetSendForm* form = NewForm(to, text);
        QApplication::setActiveWindow(form);
        form->Button1->setFocus();
        form->Button1->click();
        QCOMPARE(recorder.texts(), QStringList{message});
        QCOMPARE(recorder.entries.first().kind, MessageSink::Kind::Info);
        QVERIFY(!form->sending());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    // Both instances get the message, each in a window captioned with the real address.
    void sendToTwoInstances() {
        MessageRecorder recorder;
        TNetSendForm* form =
            NewForm(QString("127.0.0.1:%1；127.0.0.1:%2").arg(a->port()).arg(b->port()),
                    "  下午三点开会  ");
        QSignalSpy finished(form, &TNetSendForm::sendFinished);
        form->Button1->click();
        // The click returns at once; the window waits for the answers without blocking.
        QVERIFY(form->sending());
        QVERIFY(!form->Button1->isEnabled());
        QVERIFY(recorder.entries.isEmpty());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(recorder.texts(), QStringList{"发送成功，共发送给了2个用户！"});
        QCOMPARE(recorder.entries.first().kind, MessageSink::Kind::Info);
        QVERIFY(form->Button1->isEnabled());
        QTRY_COMPARE(MessageWindows().size(), 2);
        for (TNetMsgForm* w : MessageWindows()) {
            QCOMPARE(w->windowTitle(), QString("来自 127.0.0.1 的消息"));
            QCOMPARE(w->lblUser->text(), QString("张三"));
            QCOMPARE(w->lblHost->text(), QSysInfo::machineHostName());
            QCOMPARE(w->memText->toPlainText(), QString("下午三点开会"));
            QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
            QVERIFY(w->lblDropped->isHidden());
        }
        // Two windows at once do not lie on top of each other.
        const auto windows = MessageWindows();
        QVERIFY(windows[0]->pos() != windows[1]->pos());
    }

    // An empty name between two semicolons is a recipient that cannot be reached: it counts,
    // and the user is told it failed instead of being told all went well.
    void countWithEmptyPart() {
        MessageRecorder recorder;
        TNetSendForm* form = NewForm(QString("127.0.0.1:%1;;127.0.0.1:%1").arg(a->port()), "hello");
        QSignalSpy finished(form, &TNetSendForm::sendFinished);
        form->Button1->click();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(recorder.texts(),
                 QStringList{"共 3 个用户，2 个收到了消息，1 个没有收到：\r\n没有机器名或IP地址"});
        QCOMPARE(recorder.entries.first().kind, MessageSink::Kind::Error);
        QTRY_COMPARE(MessageWindows().size(), 2);
    }

    void nobodyListens() {
        MessageRecorder recorder;
        const quint16 port = a->port();
        a->close();
        TNetSendForm* form = NewForm(QString("127.0.0.1:%1").arg(port), "hello");
        QSignalSpy finished(form, &TNetSendForm::sendFinished);
        form->Button1->click();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(
            recorder.texts(),
            QStringList{
                QString("共 1 个用户，0 个收到了消息，1 个没有收到：\r\n127.0.0.1 上没有程序在端口 "
                        "%1 接收消息（对方没有运行本程序，或没有打开网络信使的接收）。")
                    .arg(port)});
    }

    // A message on its way still arrives, and its answer still comes, when the window is
    // closed at once.
    void closedWhileSending() {
        MessageRecorder recorder;
        QPointer<TNetSendForm> form = NewForm(QString("127.0.0.1:%1").arg(b->port()), "bye");
        form->Button1->click();
        form->Button2->click();
        QTRY_VERIFY(!form);
        QTRY_COMPARE(recorder.texts(), QStringList{"发送成功，共发送给了1个用户！"});
        QTRY_COMPARE(MessageWindows().size(), 1);
    }

    void receivedWindow() {
        NetMessage m{"192.168.3.9",
                     "<b>管理员</b>",
                     "",
                     "第一行\n第二行",
                     QDateTime(QDate(2026, 5, 1), QTime(9, 30, 5)),
                     7,
                     {}};
        auto* w = qobject_cast<TNetMsgForm*>(ShowNetMessage(m));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("来自 192.168.3.9 的消息"));
        // What a sender claims is shown as text, never as markup, and a missing name says so.
        QCOMPARE(w->lblUser->textFormat(), Qt::PlainText);
        QCOMPARE(w->lblUser->text(), QString("<b>管理员</b>"));
        QCOMPARE(w->lblHost->text(), QString("（未提供）"));
        QCOMPARE(w->lblTime->text(), QString("2026-05-01 09:30:05"));
        QCOMPARE(w->memText->toPlainText(), QString("第一行\n第二行"));
        QVERIFY(w->memText->isReadOnly());
        QVERIFY(w->lblDropped->isVisible());
        QCOMPARE(w->lblDropped->text(), QString("另有 7 条来自该地址的消息因过于频繁被丢弃。"));
        w->btnClose->click();
        QTRY_VERIFY(MessageWindows().isEmpty());

        // Connections closed before the message are counted on a line of their own.
        m.refusedBefore = {12, "10.0.0.66"};
        w = qobject_cast<TNetMsgForm*>(ShowNetMessage(m));
        QCOMPARE(w->lblDropped->text(),
                 QString("另有 7 条来自该地址的消息因过于频繁被丢弃。\n"
                         "此前断开了 12 个无效或过慢的连接，最多来自 10.0.0.66。"));
    }

    // A flood of senders: five message windows, each at a place of its own, and the rest in one
    // list window, which keeps taking messages while it is open.
    void floodGathered() {
        for (int n = 1; n <= 8; ++n) ShowNetMessage(Message(n));
        QList<TNetMsgForm*> windows = MessageWindows();
        QCOMPARE(windows.size(), 5);
        QSet<QPoint> places;
        for (TNetMsgForm* w : windows) places << w->pos();
        QCOMPARE(places.size(), 5);
        auto* list = qobject_cast<TNetMsgListForm*>(ListWindow());
        QVERIFY(list);
        QVERIFY(list->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(list->windowTitle(), QString("收到的其他消息（3 条）"));
        QCOMPARE(list->grdMessages->model()->rowCount(), 3);
        const auto cell = [list](int row, int column) {
            return list->grdMessages->model()->index(row, column).data().toString();
        };
        QCOMPARE(QStringList({cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4)}),
                 QStringList({"09:00:06", "192.168.7.6", "李四", "pc-lisi", "第 6 条"}));
        // Until the user picks one, the newest is shown in full; a pick stays.
        QCOMPARE(list->memText->toPlainText(), QString("第 8 条"));
        list->grdMessages->selectRow(0);
        QCOMPARE(list->memText->toPlainText(), QString("第 6 条"));

        // A window closed while the list is open: the list still takes the next message.
        TNetMsgForm* second = windows[1];
        const QPoint freed = second->pos();
        second->close();
        QTRY_COMPARE(MessageWindows().size(), 4);
        ShowNetMessage(Message(9));
        QCOMPARE(MessageWindows().size(), 4);
        QCOMPARE(list->grdMessages->model()->rowCount(), 4);
        QCOMPARE(list->memText->toPlainText(), QString("第 6 条"));

        // With the list closed, a message gets a window again, at the freed place.
        list->btnClose->click();
        QTRY_VERIFY(!ListWindow());
        auto* again = qobject_cast<TNetMsgForm*>(ShowNetMessage(Message(10)));
        QVERIFY(again);
        QCOMPARE(again->pos(), freed);
    }

    // The list keeps the newest lines and adds up what was lost before its messages.
    void listKeepsNewest() {
        TNetMsgListForm list;
        for (int n = 0; n < TNetMsgListForm::kKept + 2; ++n) {
            NetMessage m = Message(n % 60);
            m.text = QString::number(n);
            if (n == 3) m.droppedBefore = 2;
            if (n == 4) m.droppedBefore = 1, m.refusedBefore = {9, "10.0.0.1"};
            if (n == 5) m.refusedBefore = {1, "10.0.0.2"};
            list.add(m);
        }
        QCOMPARE(list.grdMessages->model()->rowCount(), TNetMsgListForm::kKept);
        QCOMPARE(list.grdMessages->model()->index(0, 4).data().toString(), QString("2"));
        QCOMPARE(list.windowTitle(),
                 QString("收到的其他消息（%1 条）").arg(TNetMsgListForm::kKept + 2));
        QCOMPARE(list.lblDropped->text(),
                 QString("另有 3 条消息因过于频繁被丢弃。\n"
                         "此前断开了 10 个无效或过慢的连接，最多来自 10.0.0.1。"));
    }

    // The tray program's start step listens on the user's port unless switched off, and says so
    // once; a port another program holds is said in a balloon and the program goes on.
    void startStep_data() {
        QTest::addColumn<QString>("listen");
        QTest::addColumn<bool>("portTaken");
        QTest::newRow("on") << "1" << false;
        QTest::newRow("option missing") << "" << false;
        QTest::newRow("switched off") << "0" << false;
        QTest::newRow("every interface") << "all" << false;
        QTest::newRow("port taken") << "1" << true;
    }
    void startStep() {
        QFETCH(QString, listen);
        QFETCH(bool, portTaken);
        SqlExec("Insert Into tblUser(FID, FName) Values(1, '张三')");
        SetCurUser(1);
        auto signOut = qScopeGuard([] { SetCurUser(-1); });
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::Any, 0));
        const quint16 port = other.serverPort();
        if (!portTaken) other.close();
        SetOption(Opt::NetSendPort, int(port));
        if (!listen.isEmpty()) SetOption(Opt::NetSendListen, listen);

        FeatureRegistry registry;
        RegisterMessenger(registry);
        auto host = std::make_unique<Host>();
        registry.runStartSteps(*host);
        TNetSendListener* listener = TNetSendListener::running();
        QVERIFY(listener);
        if (portTaken) {
            QVERIFY(!listener->isListening());
            QCOMPARE(host->tray->balloons.size(), 1);
            QCOMPARE(host->tray->balloons[0].title, QString("网络信使"));
            QCOMPARE(host->tray->balloons[0].text,
                     QString("网络信使无法在端口 %1 上接收消息：端口已被其他程序占用。").arg(port));
            QCOMPARE(host->tray->balloons[0].kind, 2);
            return;
        }
        QCOMPARE(listener->isListening(), listen != "0");
        if (listen == "0") {
            QVERIFY(host->tray->balloons.isEmpty());
            return;
        }
        // The first start says where the port is open and how to close it; later ones do not.
        QCOMPARE(host->tray->balloons.size(), 1);
        QCOMPARE(host->tray->balloons[0].title, QString("网络信使"));
        QCOMPARE(host->tray->balloons[0].kind, 1);
        QCOMPARE(
            host->tray->balloons[0].text,
            (listen == "all"
                 ? QString("网络信使正在所有网络接口的 TCP 端口 %1 上接收消息。")
                 : QString("网络信使正在 TCP 端口 %1 上接收本机和局域网内其他计算机发来的消息。"))
                    .arg(port) +
                "不需要时，请在“设置”的“常规选项”页取消“允许接收局域网消息”。");
        QCOMPARE(listener->addresses().contains(QHostAddress(QHostAddress::Any)), listen == "all");
        QCOMPARE(listener->port(), port);
        QVERIFY(SendNetRecordAndWait(QString("127.0.0.1:%1").arg(port), 0,
                                     *EncodeNetSendRecord({"李四", "pc-lisi", "到了吗"}))
                    .ok());
        QTRY_COMPARE(MessageWindows().size(), 1);
        QCOMPARE(MessageWindows().first()->memText->toPlainText(), QString("到了吗"));
        // Switched off in the settings while the program runs.
        SetOption(Opt::NetSendListen, QStringLiteral("0"));
        QVERIFY(ApplyNetSendSettings().ok());
        QVERIFY(!listener->isListening());
        // The message windows and the listener go with the main form.
        host.reset();
        QVERIFY(!TNetSendListener::running());
        QTRY_VERIFY(MessageWindows().isEmpty());

        // The next start listens without a word.
        SetOption(Opt::NetSendListen, listen.isEmpty() ? QStringLiteral("1") : listen);
        host = std::make_unique<Host>();
        registry.runStartSteps(*host);
        QVERIFY(TNetSendListener::running()->isListening());
        QVERIFY(host->tray->balloons.isEmpty());
    }

    // The menu command opens one send window, sending to the user's port.
    void menuCommand() {
        FeatureRegistry registry;
        RegisterMessenger(registry);
        QVERIFY(registry.run(Commands::Messenger));
        QVERIFY(registry.run(Commands::Messenger));
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            open += qobject_cast<TNetSendForm*>(w) && w->isVisible();
        QCOMPARE(open, 1);
    }

    // Every text of both windows fits its control in every skin.
    void skins_data() { AddSkinRows(); }
    void skins() {
        QFETCH(QString, styleSheet);
        AppliedSkin skin(styleSheet);
        TNetSendForm* form = NewForm("pc1", "你好");
        auto* w =
            qobject_cast<TNetMsgForm*>(ShowNetMessage({"192.168.100.200",
                                                       QString(40, u'长'),
                                                       "pc-zhang",
                                                       "你好",
                                                       QDateTime(QDate(2026, 5, 1), QTime(9, 0)),
                                                       12,
                                                       {31, "2001:db8:aaaa:bbbb::/64"}}));
        TNetMsgListForm list;
        list.add({"192.168.100.201",
                  "李四",
                  "pc-lisi",
                  "你好",
                  QDateTime(QDate(2026, 5, 1), QTime(9, 0)),
                  3,
                  {31, "2001:db8:aaaa:bbbb::/64"}});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        for (QWidget* c : std::initializer_list<QWidget*>{
                 form->Label1, form->Label2, form->Button1, form->Button2, w->btnClose, w->lblHost,
                 w->lblTime, w->lblDropped, list.lblInfo, list.lblDropped, list.btnClose})
            QVERIFY2(Fits(c), qPrintable(c->objectName()));
        for (QLabel* caption : w->findChildren<QLabel*>(QRegularExpression("^Label\\d$")))
            QVERIFY2(Fits(caption), qPrintable(caption->text()));
        // A long claimed name is shortened to the window, not widening it.
        QVERIFY(w->lblUser->text().endsWith(QChar(0x2026)));
        QVERIFY(w->lblUser->geometry().right() < w->width());
        QCOMPARE(w->width(), 320);
    }
};

QTEST_MAIN(TestNetSendForm)
#include "tst_netsendform.moc"
