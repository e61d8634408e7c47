// The window "常用网址管理" and its two dialogs: what it lists, the shared rows it refuses to
// change, adding and deleting through the dialogs (and that it stays out of the way meanwhile),
// links dropped on it, opening an address, moving it by its strips, docking and folding.

#include "core/Globals.h"
#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"
#include "platform/dummy/DummyLauncher.h"
#include "support/FakePath.h"
#include "support/ModalDriver.h"
#include "support/Skins.h"
#include "support/TestSupport.h"
#include "urls/AddUrlClassFrm.h"
#include "urls/AddUrlFrm.h"
#include "urls/UrlManagerFrm.h"

#include <QDragEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStringEncoder>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

// Declared here so the test can register the feature into a cleared registry.
void RegisterUrls(FeatureRegistry& registry);

namespace {

// The user ID signed in for every test; Alice + 1 owns rows this window must never list.
constexpr int Alice = 3;

// One string for both tables, rows in FID order, so comparing it before and after an action shows
// any row added, removed or changed. Class rows are ID, name and owner run together; address rows
// are their five columns split by '|'; every row ends with ';'.
QString Tables() {
    QString all;
    QSqlQuery q = SqlExec("Select FID, FName, FUserID From tblUrlClass Order By FID");
    while (q.next())
        all += q.value(0).toString() + q.value(1).toString() + q.value(2).toString() + ';';
    q = SqlExec("Select FID, FClassID, FUrl, FText, FUserID From tblUrl Order By FID");
    while (q.next())
        for (int c = 0; c < 5; ++c) all += q.value(c).toString() + (c == 4 ? ';' : '|');
    return all;
}

QStringList Names(const QList<UrlClass>& classes) {
    QStringList names;
    for (const UrlClass& c : classes) names << c.name;
    return names;
}

QStringList Texts(const QList<UrlEntry>& urls) {
    QStringList texts;
    for (const UrlEntry& u : urls) texts << u.text;
    return texts;
}

// text/x-moz-url is UTF-16LE text with the address on the first line and the title on the second.
QByteArray MozUrl(const QString& url, const QString& title) {
    QStringEncoder encode(QStringConverter::Utf16LE);
    return encode(url + u'\n' + title);
}

// Drags `mime` over the window and drops it there; answers whether the window took it.
bool DropOn(QWidget* window, QMimeData* mime) {
    const QPointF at(200, 120);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // A refused enter ends the drag there, as a real drag would stop; the drop is sent only after
    // an accepted enter.
    if (!enter.isAccepted()) return false;
    // Any action other than a link only warns, so the drop is still tried.
    if (enter.dropAction() != Qt::LinkAction) qWarning("not taken as a link");
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& global) {
    const QPointF local = target->mapFromGlobal(QPointF(global));
    // The left button is held during press and move; on release no button is held any more.
    QMouseEvent event(type, local, local, QPointF(global), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

}  // namespace

class TestUrlManager : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    std::unique_ptr<MessageRecorder> messages;
    QPointer<TUrlManagerForm> form;
    int userClass = -1;

    // The QPointer member becomes null when the window is deleted, so cleanup can delete it
    // whatever the test did.
    TUrlManagerForm* Open() {
        form = new TUrlManagerForm;
        // The ticks would look at wherever the offscreen cursor is; the tests take the steps.
        form->Timer1->stop();
        form->show();
        if (!QTest::qWaitForWindowExposed(form)) qWarning("window not exposed");
        // Away from the screen's edge, where the first show centred it.
        form->move(100, 200);
        return form;
    }
    void SelectClass(const QString& name) {
        // Relies on the grid showing the classes in the order classes() returns them; a name that
        // is not listed gives -1 and fails the check.
        const int row = int(Names(form->classes()).indexOf(name));
        QVERIFY(row >= 0);
        form->DBGridEh2->setCurrentIndex(form->DBGridEh2->model()->index(row, 0));
    }
    void SelectUrl(const QString& text) {
        const int row = int(Texts(form->urls()).indexOf(text));
        QVERIFY(row >= 0);
        form->DBGridEh1->setCurrentIndex(form->DBGridEh1->model()->index(row, 0));
    }

private slots:
    // Each test gets a fresh data folder and recorder, with Alice signed in, one class of her own
    // holding one address, and one class with one address of another user.
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        messages = std::make_unique<MessageRecorder>();
        SetCurUser(Alice);
        const auto cls = AddUrlClass(QStringLiteral("工作"), Alice);
        QVERIFY(cls);
        userClass = *cls;
        QVERIFY(
            AddUrl(userClass, QStringLiteral("https://work.cn"), QStringLiteral("公司"), Alice));
        // Another user's rows, which this window never shows.
        const auto other = AddUrlClass(QStringLiteral("别人的"), Alice + 1);
        QVERIFY(other);
        QVERIFY(AddUrl(*other, QStringLiteral("https://b.cn"), QStringLiteral("b"), Alice + 1));
    }
    void cleanup() {
        // The window goes before the recorder and the data module it was opened on; deleting the
        // null pointer does nothing when the test opened no window.
        delete form.data();
        // Destroying the recorder puts the previous message sink back.
        messages.reset();
        data.reset();
    }

    void listsSharedAndOwnClasses() {
        Open();
        const QStringList shipped = {QStringLiteral("搜索引擎"), QStringLiteral("新闻资讯"),
                                     QStringLiteral("生活服务")};
        // The three shared classes come first, then Alice's own; the other user's class is not
        // listed.
        QCOMPARE(Names(form->classes()), shipped + QStringList{QStringLiteral("工作")});
        QCOMPARE(form->currentClass()->name, shipped.first());
        // The first shared class is current, with its two addresses listed.
        QCOMPARE(Texts(form->urls()),
                 (QStringList{QStringLiteral("百度"), QStringLiteral("必应")}));
        SelectClass(QStringLiteral("工作"));
        QCOMPARE(Texts(form->urls()), QStringList{QStringLiteral("公司")});
        QCOMPARE(form->DBGridEh1->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("说明"));
        QCOMPARE(form->DBGridEh1->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("网址"));
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        // A frameless tool window that stays on top, ticks every 200 ms and takes drops.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(form->Timer1->interval(), 200);
        QVERIFY(form->acceptDrops());
    }

    void sharedRowsAreRefused_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        // Buttons are found by object name: Button4 changes an address, Button5 deletes an
        // address, Button2 deletes a class.
        QTest::newRow("change a shared address") << "Button4"
                                                 << "不能修改系统自带网址！";
        QTest::newRow("delete a shared address") << "Button5"
                                                 << "不能删除系统自带网址！";
        QTest::newRow("delete a shared class") << "Button2"
                                               << "不能删除系统自带分类！";
    }
    void sharedRowsAreRefused() {
        QFETCH(QString, button);
        QFETCH(QString, message);
        Open();
        const QString before = Tables();
        form->findChild<QPushButton*>(button)->click();
        // Exactly one information box with the refusal, and no question.
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(messages->entries.first().kind, MessageSink::Kind::Info);
        // Nothing was hidden or asked, and folding stays allowed.
        QVERIFY(form->isVisible());
        QVERIFY(form->FAutoHide);
        QCOMPARE(Tables(), before);
    }

    void emptyListsDoNothing() {
        Open();
        SelectClass(QStringLiteral("工作"));
        // The addresses are removed without the window knowing, so reloadUrls is needed to show
        // the change.
        SqlExec("Delete From tblUrl Where FClassID=?", {userClass});
        form->reloadUrls();
        QVERIFY(form->urls().isEmpty());
        // Changing or deleting with no address current does nothing, not even a message.
        form->Button4->click();
        form->Button5->click();
        QVERIFY(messages->texts().isEmpty());
        // No class at all: nothing to delete, nowhere to add.
        SqlExec("Delete From tblUrlClass");
        form->reloadClasses();
        QVERIFY(form->classes().isEmpty());
        QVERIFY(form->urls().isEmpty());
        form->Button2->click();
        QVERIFY(messages->texts().isEmpty());
        // Only adding an address (Button3) asks the user to choose a class first.
        form->Button3->click();
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("请先选择一个分类！")});
    }

    void addClassThroughItsDialog() {
        Open();
        bool hiddenMeanwhile = false;
        bool autoHideMeanwhile = true;
        // The callback runs while the dialog is open: it records how the window looks then, fills
        // in the field and confirms.
        OnModal<TUrlClassForm>([&](TUrlClassForm* dialog) {
            hiddenMeanwhile = !form->isVisible();
            autoHideMeanwhile = form->FAutoHide;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("添加分类"));
            QCOMPARE(dialog->Label1->text(), QStringLiteral("请输入您要添加的分类名称："));
            QCOMPARE(dialog->Edit1->maxLength(), 50);
            // The surrounding spaces are dropped, while the quotes and the characters _ % * are
            // stored as typed.
            dialog->Edit1->setText(QStringLiteral("  学习 'a_b%*'  "));
            dialog->Button1->click();
        });
        form->Button1->click();
        // While the dialog was open the window was hidden and folding was off; both are restored
        // once it closes.
        QVERIFY(hiddenMeanwhile);
        QVERIFY(!autoHideMeanwhile);
        QVERIFY(form->isVisible());
        QVERIFY(form->FAutoHide);
        // The new class is the last and the current one, with no addresses yet.
        QCOMPARE(form->classes().last().name, QStringLiteral("学习 'a_b%*'"));
        QCOMPARE(form->currentClass()->name, QStringLiteral("学习 'a_b%*'"));
        QVERIFY(form->urls().isEmpty());

        // Cancelled: nothing is added, the window is back.
        const QString before = Tables();
        // Button2 cancels.
        OnModal<TUrlClassForm>([](TUrlClassForm* dialog) { dialog->Button2->click(); });
        form->Button1->click();
        QCOMPARE(Tables(), before);
        QVERIFY(form->isVisible());
        QVERIFY(form->FAutoHide);
    }

    void deleteClassWithItsAddresses() {
        Open();
        SelectClass(QStringLiteral("工作"));
        // The first question is answered No, so the class and its address stay; the second is
        // answered Yes and deletes both.
        messages->answers = {false};
        form->Button2->click();
        QCOMPARE(SqlInt("Select Count(*) From tblUrl Where FClassID=?", {userClass}), 1);
        messages->answers = {true};
        form->Button2->click();
        const QString question =
            QStringLiteral("您确实想删除 工作 分类吗？\n删除这一分类将同时删除分类下的所有网址！");
        QCOMPARE(messages->texts(), (QStringList{question, question}));
        QCOMPARE(SqlInt("Select Count(*) From tblUrlClass Where FID=?", {userClass}), 0);
        QCOMPARE(SqlInt("Select Count(*) From tblUrl Where FClassID=?", {userClass}), 0);
        // The row before it is current now, with its addresses.
        QCOMPARE(form->currentClass()->name, QStringLiteral("生活服务"));
        QCOMPARE(form->urls().size(), 2);
    }

    void addChangeAndDeleteAnAddress() {
        Open();
        SelectClass(QStringLiteral("工作"));
        bool autoHideMeanwhile = true;
        // Folding must be off while the address dialog is open; the new address, trimmed of its
        // spaces, goes last, becomes current and belongs to Alice.
        OnModal<TUrlForm>([&](TUrlForm* dialog) {
            autoHideMeanwhile = form->FAutoHide;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("添加"));
            QVERIFY(dialog->Edit1->text().isEmpty());
            dialog->Edit1->setText(QStringLiteral(" https://mail.cn "));
            dialog->Edit2->setText(QStringLiteral("邮件"));
            dialog->Button1->click();
        });
        form->Button3->click();
        QVERIFY(!autoHideMeanwhile);
        QCOMPARE(Texts(form->urls()),
                 (QStringList{QStringLiteral("公司"), QStringLiteral("邮件")}));
        QCOMPARE(form->currentUrl()->url, QStringLiteral("https://mail.cn"));
        QCOMPARE(form->currentUrl()->userId, Alice);

        // Changing opens the same dialog filled with the current address, captioned 修改 instead of
        // 添加.
        OnModal<TUrlForm>([&](TUrlForm* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("修改"));
            QCOMPARE(dialog->Edit1->text(), QStringLiteral("https://mail.cn"));
            QCOMPARE(dialog->Edit2->text(), QStringLiteral("邮件"));
            dialog->Edit2->setText(QStringLiteral("公司邮件"));
            dialog->Button1->click();
        });
        form->Button4->click();
        QCOMPARE(form->currentUrl()->text, QStringLiteral("公司邮件"));
        QVERIFY(form->FAutoHide);
        QVERIFY(form->isVisible());

        // One Yes for the delete question; afterwards only the address added in init is left.
        messages->answers = {true};
        form->Button5->click();
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("您确实想删除 公司邮件 网址吗？")});
        QCOMPARE(Texts(form->urls()), QStringList{QStringLiteral("公司")});
    }

    void deleteKeysOnTheGrids() {
        Open();
        SelectClass(QStringLiteral("工作"));
        // Answers are used in order: Yes for the address, No for the class.
        messages->answers = {true, false};
        // The keys act on release: Delete on the address grid and Backspace on the class grid,
        // each with its own question.
        QTest::keyRelease(form->DBGridEh1, Qt::Key_Delete);
        QVERIFY(form->urls().isEmpty());
        QTest::keyRelease(form->DBGridEh2, Qt::Key_Backspace);
        QCOMPARE(messages->texts(),
                 (QStringList{QStringLiteral("您确实想删除 公司 网址吗？"),
                              QStringLiteral("您确实想删除 工作 分类吗？\n"
                                             "删除这一分类将同时删除分类下的所有网址！")}));
        // The answer No keeps the class, and it stays current.
        QCOMPARE(form->currentClass()->name, QStringLiteral("工作"));
    }

    void droppedLinks_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("text");
        // The title's quotation marks and per cent sign must come through untouched.
        QTest::newRow("link from a browser, with its title")
            << "text/x-moz-url"
            << MozUrl(QStringLiteral("https://news.cn/a"), QStringLiteral("新闻 “今日” 100%"))
            << "https://news.cn/a"
            << "新闻 “今日” 100%";
        // text/uri-list lines end with CR LF, which must not stay in the address; with no title,
        // the address doubles as the description.
        QTest::newRow("address list, the address as description")
            << "text/uri-list" << QByteArray("https://news.cn/b\r\n") << "https://news.cn/b"
            << "https://news.cn/b";
    }
    void droppedLinks() {
        QFETCH(QString, format);
        QFETCH(QByteArray, payload);
        QFETCH(QString, url);
        QFETCH(QString, text);
        Open();
        SelectClass(QStringLiteral("工作"));
        bool autoHideMeanwhile = true;
        bool visibleMeanwhile = false;
        QString caption, shownUrl, shownText;
        OnModal<TUrlForm>([&](TUrlForm* dialog) {
            autoHideMeanwhile = form->FAutoHide;
            // Unlike the add-class button, a drop leaves the window on screen while its dialog is
            // open, but folding is still off.
            visibleMeanwhile = form->isVisible();
            caption = dialog->windowTitle();
            shownUrl = dialog->Edit1->text();
            shownText = dialog->Edit2->text();
            dialog->Button1->click();
        });
        QMimeData mime;
        mime.setData(format, payload);
        QVERIFY(DropOn(form, &mime));
        // QTRY_COMPARE waits, because the dialog and the new row may come after DropOn returns.
        QTRY_COMPARE(form->urls().size(), 2);
        QCOMPARE(caption, QStringLiteral("添加网址"));
        QCOMPARE(shownUrl, url);
        QCOMPARE(shownText, text);
        QVERIFY(visibleMeanwhile);
        QVERIFY(!autoHideMeanwhile);
        QVERIFY(form->FAutoHide);
        QCOMPARE(form->urls().last().url, url);
        QCOMPARE(form->urls().last().text, text);
        // The dropped address lands in the current class.
        QCOMPARE(form->urls().last().classId, userClass);
    }

    void dropsOfOtherThingsAreNotTaken() {
        Open();
        QMimeData file;
        // A file address is not a web address and is refused at the enter, and so is plain text.
        file.setData(QStringLiteral("text/uri-list"), "file:///home/zhang/a.txt\r\n");
        QVERIFY(!DropOn(form, &file));
        QMimeData words;
        words.setText(QStringLiteral("你好"));
        QVERIFY(!DropOn(form, &words));
        // Gives any deferred dialog time to open before checking that none did.
        QTest::qWait(50);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void addressDialogChecks() {
        // The dialog is shown without exec and Button1Click is called directly, so result() and
        // visibility show what each check did.
        TUrlForm dialog;
        dialog.setFields(QString(), QString());
        dialog.show();
        dialog.Button1Click();
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("请输入网址！")});
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.isVisible());
        // A failing check keeps the dialog open with result Rejected and puts the focus back on
        // the field to mend.
        QCOMPARE(dialog.focusWidget(), dialog.Edit1);

        // An address that is no web address stays in the dialog to be mended.
        dialog.Edit1->setText(QStringLiteral("file:///etc/passwd"));
        dialog.Edit2->setText(QStringLiteral("本地"));
        dialog.Button1Click();
        QCOMPARE(messages->texts().last(),
                 QStringLiteral(
                     "“file:///etc/passwd”不是网址，只能保存 http、https、ftp 和 mailto 网址。"));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget(), dialog.Edit1);
        // Emptied so the next step reaches the check for a missing description.
        dialog.Edit2->clear();

        // No description: Yes keeps the dialog open at the description, No closes it.
        dialog.Edit1->setText(QStringLiteral("https://a.cn"));
        // Yes keeps the dialog open with the focus on the description; the No that follows accepts
        // it without one.
        messages->answers = {true};
        dialog.Button1Click();
        QCOMPARE(messages->texts().last(),
                 QStringLiteral("为便于记忆，建议您为此网址输入一个说明，您想现在输入吗？"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget(), dialog.Edit2);
        messages->answers = {false};
        dialog.Button1Click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    void addressDialogCaptions_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        // An empty address with no caption shows 添加, an address with no caption shows 修改, and a
        // given caption is used as it is.
        QTest::newRow("new") << ""
                             << ""
                             << "添加";
        QTest::newRow("an address") << "https://a.cn"
                                    << ""
                                    << "修改";
        QTest::newRow("given") << "https://a.cn"
                               << "添加网址"
                               << "添加网址";
    }
    void addressDialogCaptions() {
        QFETCH(QString, url);
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QString title;
        OnModal<TUrlForm>([&](TUrlForm* dialog) {
            title = dialog->windowTitle();
            dialog->Button2->click();
        });
        // Cancelling makes ExecuteUrlDialog return no value.
        QVERIFY(!ExecuteUrlDialog(nullptr, url, QString(), caption));
        QCOMPARE(title, shown);
    }

    void longDroppedValuesAreKeptWhole() {
        // Page titles and addresses beyond what may be typed are not cut off.
        const QString url = QStringLiteral("https://example.cn/") + QString(300, u'a');
        const QString title = QString(80, u'题');
        UrlAndText got;
        OnModal<TUrlForm>([&](TUrlForm* dialog) { dialog->Button1->click(); });
        const auto answer = ExecuteUrlDialog(nullptr, url, title, QStringLiteral("添加网址"));
        QVERIFY(answer);
        QCOMPARE(answer->url, url);
        QCOMPARE(answer->text, title);
    }

    void foldsOnlyWhenDocked() {
        Open();
        // foldStep is one timer tick given the cursor position, so the test decides where the
        // mouse is; away lies 300 px right of the window and 500 px below the screen's top.
        const int top = form->screenTop();
        const QPoint away(form->frameGeometry().right() + 300, top + 500);
        // Undocked: the mouse leaves, nothing folds.
        form->foldStep(away);
        QVERIFY(!form->isFolded());

        form->move(form->x(), top);
        // Docked means the frame's top is at the screen's top; the full height is remembered in
        // FFullHeight.
        QTRY_COMPARE(form->frameGeometry().top(), top);
        const int full = form->height();
        QCOMPARE(full, form->FFullHeight);
        // A dialog is open: no folding.
        form->FAutoHide = false;
        form->foldStep(away);
        QVERIFY(!form->isFolded());
        form->FAutoHide = true;
        // With the cursor inside the window, it stays open.
        form->foldStep(form->frameGeometry().center());
        QVERIFY(!form->isFolded());
        form->foldStep(away);
        QVERIFY(form->isFolded());
        // When folded, the window is 2 px high, only the strip Label1 shows and Panel1 is hidden.
        QCOMPARE(form->height(), 2);
        QVERIFY(form->Label1->isVisible());
        QVERIFY(!form->Panel1->isVisible());
        // The mouse comes back onto the strip.
        form->foldStep(QPoint(form->frameGeometry().left() + 10, top + 1));
        // One pixel below the screen's top and inside the window's sides counts as on the strip,
        // and the window returns to its full height.
        QVERIFY(!form->isFolded());
        QCOMPARE(form->height(), full);
        // Entering the strip opens it as well.
        form->foldStep(away);
        QVERIFY(form->isFolded());
        QEvent enter(QEvent::Enter);
        // An Enter event on the strip unfolds the window at once, without waiting for a tick.
        QCoreApplication::sendEvent(form->Label1, &enter);
        QVERIFY(!form->isFolded());
    }

    void draggedByItsStripsAndDocked() {
        Open();
        const int top = form->screenTop();
        // Open moved the window to (100, 200).
        QTRY_COMPARE(form->frameGeometry().topLeft(), QPoint(100, 200));
        // By the caption, to above the screen's edge: it docks at the edge.
        const QPoint grip = form->Panel4->mapToGlobal(QPoint(20, 10));
        SendMouse(form->Panel4, QEvent::MouseButtonPress, grip);
        SendMouse(form->Panel4, QEvent::MouseMove, grip + QPoint(50, -260));
        // While dragged, the window follows the mouse even above the screen: the top is 200 − 260
        // = −60 and the left is 100 + 50 = 150.
        QTRY_COMPARE(form->frameGeometry().topLeft(), QPoint(150, -60));
        SendMouse(form->Panel4, QEvent::MouseButtonRelease, grip + QPoint(50, -260));
        // On release, a top above the screen's edge snaps to it, and x stays at 150.
        QTRY_COMPARE(form->frameGeometry().top(), top);
        QCOMPARE(form->x(), 150);
        // By the button row, to somewhere below the edge: it stays there.
        const QPoint row = form->Panel3->mapToGlobal(QPoint(2, 2));
        SendMouse(form->Panel3, QEvent::MouseButtonPress, row);
        // Dragged by the button row 120 px down from the docked place, the window stays there,
        // undocked.
        SendMouse(form->Panel3, QEvent::MouseMove, row + QPoint(0, 120));
        SendMouse(form->Panel3, QEvent::MouseButtonRelease, row + QPoint(0, 120));
        QTRY_COMPARE(form->frameGeometry().top(), top + 120);
    }

    void openingAnAddress() {
        // The dummy launcher records what would be started instead of running it.
        DummyLauncher launcher;
        Service<Launcher>::Override use(launcher);
        FakePath path({QStringLiteral("xdg-open")});
        Open();
        SelectUrl(QStringLiteral("必应"));
        form->DBGridEh1DblClick();
        QCOMPARE(launcher.calls.size(), 1);
        // Double-clicking starts the address once, passed as the only argument.
        QCOMPARE(launcher.calls[0].args, QStringList{QStringLiteral("https://cn.bing.com")});
        // An address that is no web address (stored by an earlier version, or restored from an
        // old backup) is refused with a message, nothing started.
        SqlExec("Insert Into tblUrl (FClassID, FUrl, FText, FUserID) Values (?, ?, ?, ?)",
                {userClass, QStringLiteral("file:///etc/passwd"), QStringLiteral("本地"), Alice});
        SelectClass(QStringLiteral("工作"));
        SelectUrl(QStringLiteral("本地"));
        form->DBGridEh1DblClick();
        // The row was written straight to the table, past the dialog's checks; it starts nothing,
        // and one error box names it.
        QCOMPARE(launcher.calls.size(), 1);
        QCOMPARE(messages->entries.size(), 1);
        QCOMPARE(messages->entries[0].kind, MessageSink::Kind::Error);
        QVERIFY(messages->entries[0].text.contains(QStringLiteral("file:///etc/passwd")));
    }

    void looksRightInEverySkin_data() { AddSkinRows(); }
    void looksRightInEverySkin() {
        QFETCH(QString, styleSheet);
        // The skin's style sheet applies while the AppliedSkin object lives.
        AppliedSkin skin(styleSheet);
        Open();
        // The top row of the grabbed image is checked at the left, the middle and the right.
        const QImage shot = form->grab().toImage();
        // The strip is money green whatever the skin paints around it.
        for (int x : {5, form->width() / 2, form->width() - 5})
            QCOMPARE(shot.pixelColor(x, 0), QColor(0xC0, 0xDC, 0xC0));
        // Every button shows its whole caption, and the row fits the window.
        for (QPushButton* b : form->Panel3->findChildren<QPushButton*>()) {
            // The failure message names the button whose caption would be cut off.
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
            QVERIFY(b->geometry().right() < form->Panel3->width());
        }
        QVERIFY(form->width() >= 404);
        QCOMPARE(form->DBGridEh2->width(), 97);
    }

    void menuCommandOpensOneWindow() {
        // A registry holding only this feature; it is cleared again at the end so no registration
        // outlives the test.
        Features().clear();
        RegisterUrls(Features());
        QVERIFY(Features().run(Commands::Urls));
        auto* first = qobject_cast<TUrlManagerForm*>(
            FeatureWindows().find(QStringLiteral("TUrlManagerForm")));
        QVERIFY(first);
        // Stops the ticks, as Open does for the windows it makes itself.
        first->Timer1->stop();
        QVERIFY(Features().run(Commands::Urls));
        // Running the command again brings back the same window.
        QCOMPARE(FeatureWindows().find(QStringLiteral("TUrlManagerForm")), first);
        QPointer<TUrlManagerForm> closing = first;
        // Button7 closes the window; QTRY waits until it is deleted and the window list forgets
        // it.
        first->Button7->click();
        QTRY_VERIFY(!closing);
        QVERIFY(!FeatureWindows().find(QStringLiteral("TUrlManagerForm")));
        Features().clear();
    }
};

QTEST_MAIN(TestUrlManager)
#include "tst_urlmanager.moc"
