// The reminder list "定时提醒" and today's list "今日提醒": what they show, the editor opened
// from the list, deleting, dropping entries for today, and what the tray program is told
// (seen on a stand-in for the main form).

#include "core/Clock.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "reminders/TodayWarnFrm.h"
#include "reminders/WarnEditFrm.h"
#include "reminders/WarnFrm.h"
#include "reminders/WarnSchedule.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// Drives the reminder list window, the editor it opens and today's-reminders window through a Qt
// Test suite, checking grid text, column layout, deletions, and the events posted to a plain
// QObject that stands in for the main form. The clock is pinned to 2026-05-04 10:00. Each test
// gets a fresh data module and a message recorder whose queued answers reply to questions.
// Reminders are saved straight to the store, and the grids are then read back as display strings.
// OnModal registers a callback for a dialog, and it is always set up before the click that opens
// that dialog.
const QDateTime Now_(QDate(2026, 5, 4), QTime(10, 0, 0));

// The events the windows post to the main form.
class PostedEvents : public QObject {
public:
    // Only WarnRebuildEvent and WarnStopEvent types are kept, in arrival order; Posted() drains
    // them.
    QList<QEvent::Type> types;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == WarnRebuildEvent || event->type() == WarnStopEvent)
            types << event->type();
        // Returning false lets the event still reach the main form, so the filter only observes.
        return false;
    }
};

// Stores a new reminder under id -1 and returns its id. A single reminder gets the date in
// singleDate and a recurring one in remindDate, so Save("早会", 08:00, true, 2005-03-01) fills
// singleDate. The default kind -1 is what single reminders use here. A failed save stops the whole
// run, since every later check would rest on it.
int Save(const QString& text, QTime time, bool single, QDate date, int kind = -1) {
    WarnEdit e;
    e.text = text;
    e.time = time;
    e.single = single;
    (single ? e.singleDate : e.remindDate) = date;
    e.warnType = kind;
    const auto id = SaveWarn(-1, e);
    if (!id) qFatal("%s", qPrintable(id.message()));
    return *id;
}

// Each cell is read through its model index as its display string, so dates and times compare as
// the grid shows them.
QStringList Row(const QTableView* grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        cells << grid->model()->index(row, c).data().toString();
    return cells;
}

QStringList Column(const QTableView* grid, int column) {
    QStringList cells;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        cells << grid->model()->index(r, column).data().toString();
    return cells;
}

QStringList Titles(const QTableView* grid) {
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// hour, minute, second and time are all filled from the same QTime so they cannot disagree.
WarnEntry Entry(int warnId, QTime time, const QString& text) {
    WarnEntry e;
    e.warnId = warnId;
    e.hour = time.hour();
    e.minute = time.minute();
    e.second = time.second();
    e.time = time;
    e.text = text;
    return e;
}

// Counts every user's reminders, not just the signed-in user's.
int WarnCount() {
    return SqlInt("Select Count(*) From tblWarn");
}

}  // namespace

class TestWarnForm : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    std::unique_ptr<MessageRecorder> messages;
    // MainHandle points here, so the windows post their events to this object.
    QObject mainForm;
    PostedEvents posted;
    // Becomes null when the window deletes itself on close, which listedInOrder checks; cleanup
    // deletes whatever is left.
    QPointer<TWarnForm> form;

    // Posted events are queued, so they are delivered first to reach the filter; the record is
    // then emptied so each call returns only events that are new since the last one.
    QList<QEvent::Type> Posted() {
        QCoreApplication::sendPostedEvents(&mainForm);
        return std::exchange(posted.types, {});
    }
    TWarnForm* OpenList() {
        form = new TWarnForm;
        form->show();
        if (!QTest::qWaitForWindowExposed(form)) qWarning("list window not exposed");
        return form;
    }

private slots:
    // Every test sees the same fixed "now".
    void initTestCase() {
        SetClockForTests([] { return Now_; });
        mainForm.installEventFilter(&posted);
        MainHandle = &mainForm;
    }
    void cleanupTestCase() {
        MainHandle = nullptr;
        SetClockForTests({});
    }
    // Today's list is emptied and dated the day before, so no entries carry over between tests.
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SetCurUser(1);
        messages = std::make_unique<MessageRecorder>();
        TodayWarns().setEntries({}, Now_.addDays(-1));
        posted.types.clear();
    }
    // The window goes first, while the data module it may still use is alive.
    void cleanup() {
        delete form.data();
        messages.reset();
        data.reset();
    }

    // Newest day first, reminders without a day last; only the signed-in user's.
    void listedInOrder() {
        // Two reminders share 2006-01-02; the expected order puts the 17:30:05 one ahead of the
        // 07:00 one, so time of day does not decide it.
        Save("早会", QTime(8, 0), true, QDate(2005, 3, 1));
        Save("喝水", QTime(9, 15), false, QDate(), EveryHour);
        Save("交报告", QTime(17, 30, 5), true, QDate(2006, 1, 2));
        Save("交房租", QTime(7, 0), false, QDate(2006, 1, 2), EveryMonth);
        // Save sets no start or end dates, so they are written directly; only this row shows them.
        SqlExec(
            "Update tblWarn Set FStartDate='2026-01-01', FEndDate='2026-12-31' "
            "Where FText='交房租'");
        // Five reminders are saved but only four belong to user 1, so the grid must show four
        // rows.
        SetCurUser(2);
        Save("别人的", QTime(8, 0), true, QDate(2026, 1, 1));
        SetCurUser(1);

        TWarnForm* f = OpenList();
        QCOMPARE(f->windowTitle(), "定时提醒");
        QCOMPARE(WarnForm, f);
        QCOMPARE(Titles(f->grdWarn), QStringList({"提醒时间", "提醒日期", "开始日期", "结束日期",
                                                  "提醒次数", "提醒信息"}));
        QCOMPARE(f->grdWarn->model()->rowCount(), 4);
        QCOMPARE(Row(f->grdWarn, 0),
                 QStringList({"17:30:05", "2006-01-02", "", "", "单一提醒", "交报告"}));
        QCOMPARE(Row(f->grdWarn, 1), QStringList({"07:00:00", "2006-01-02", "2026-01-01",
                                                  "2026-12-31", "循环提醒", "交房租"}));
        QCOMPARE(Row(f->grdWarn, 2),
                 QStringList({"08:00:00", "2005-03-01", "", "", "单一提醒", "早会"}));
        // A recurring reminder with no date shows an empty date cell and sorts last.
        QCOMPARE(Row(f->grdWarn, 3), QStringList({"09:15:00", "", "", "", "循环提醒", "喝水"}));
        QCOMPARE(f->grdWarn->currentIndex().row(), 0);

        // The designed widths, and no value cut off.
        const int designed[] = {60, 62, 62, 62, 60, 140};
        // Row 1 has every date column filled, so its text is the widest check that nothing is cut
        // off; the message column is left out of that check.
        for (int c = 0; c < 6; ++c) {
            QVERIFY(f->grdWarn->columnWidth(c) >= designed[c]);
            if (c < 5)
                QVERIFY2(f->grdWarn->columnWidth(c) >
                             f->grdWarn->fontMetrics().horizontalAdvance(Row(f->grdWarn, 1)[c]),
                         qPrintable(QString::number(c)));
        }
        QCOMPARE(f->grdWarn->horizontalHeader()->height(), 20);
        QCOMPARE(f->grdWarn->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(f->grdWarn->selectionBehavior(), QAbstractItemView::SelectRows);
        QStringList buttons;
        for (QPushButton* b :
             {f->btnAdd, f->btnEdit, f->btnView, f->btnDelete, f->Button1, f->btnClose})
            buttons << b->text();
        QCOMPARE(buttons, QStringList({"新增(&A)", "修改(&E)", "查看(&V)", "删除(&D)",
                                       "今日最新提醒", "退出(&Q)"}));

        // Closing must both delete the window and clear the global WarnForm.
        f->btnClose->click();
        QTRY_VERIFY(form.isNull());
        QVERIFY(!WarnForm);
    }

    // Delete, Backspace and the button on an empty list: no question, nothing posted.
    void deleteOnEmptyList() {
        TWarnForm* f = OpenList();
        // Released keys are sent because the list reacts on release.
        QTest::keyRelease(f->grdWarn, Qt::Key_Delete);
        QTest::keyRelease(f->grdWarn, Qt::Key_Backspace);
        f->btnDelete->click();
        // With no current row, edit and view must open nothing either.
        f->btnEdit->click();
        f->btnView->click();
        QVERIFY(messages->entries.isEmpty());
        QVERIFY(Posted().isEmpty());
    }

    void deleteAsks_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Delete released, yes") << "Delete" << true;
        QTest::newRow("Backspace released, yes") << "Backspace" << true;
        QTest::newRow("button, yes") << "button" << true;
        QTest::newRow("button, no") << "button" << false;
    }
    void deleteAsks() {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        Save("早会", QTime(8, 0), true, QDate(2026, 3, 1));
        const int gone = Save("交报告", QTime(17, 0), true, QDate(2026, 3, 2));
        TWarnForm* f = OpenList();
        // The newest date, 2026-03-02, is on top and current, so that reminder is the one deleted.
        QCOMPARE(f->currentWarnId(), gone);
        // The list shows what it read: a reminder added behind its back stays unlisted after a
        // delete, which does not read the list again.
        Save("后来的", QTime(9, 0), true, QDate(2026, 3, 3));
        // One answer is queued for the single confirmation question.
        messages->answers = {yes};
        if (how == "button")
            f->btnDelete->click();
        else
            QTest::keyRelease(f->grdWarn, how == "Delete" ? Qt::Key_Delete : Qt::Key_Backspace);
        QCOMPARE(messages->texts(), QStringList{"确实要删除本条提醒吗？"});
        QCOMPARE(SqlInt("Select Count(*) From tblWarn Where FID=?", {gone}), yes ? 0 : 1);
        // The reminder's tblWarnExe row goes with it or stays with it.
        QCOMPARE(SqlInt("Select Count(*) From tblWarnExe Where FWarnID=?", {gone}), yes ? 0 : 1);
        // The reminder added after opening, "后来的", never appears.
        QCOMPARE(Column(f->grdWarn, 5),
                 yes ? QStringList{"早会"} : QStringList({"交报告", "早会"}));
        QCOMPARE(Posted(), yes ? QList<QEvent::Type>{WarnRebuildEvent} : QList<QEvent::Type>());
    }

    // A cancelled editor changes nothing: no reading of the list, nothing posted.
    void cancelledEditor_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("add") << "btnAdd";
        QTest::newRow("change") << "btnEdit";
    }
    void cancelledEditor() {
        QFETCH(QString, button);
        const int id = Save("早会", QTime(8, 0), true, QDate(2026, 3, 1));
        TWarnForm* f = OpenList();
        // Only a re-read would show "改过的" in the grid.
        SqlExec("Update tblWarn Set FText='改过的'");  // visible only if the list were read again
        int mode = -1;
        OnModal<TWarnEditForm>([&](TWarnEditForm* editor) {
            mode = editor->mode();
            editor->Edit1->setText("取消的修改");
            // Button2 closes the editor without saving.
            editor->Button2->click();
        });
        f->findChild<QPushButton*>(button)->click();
        // The expected modes are 0 for add and 1 for change.
        QCOMPARE(mode, button == "btnAdd" ? 0 : 1);
        QCOMPARE(Column(f->grdWarn, 5), QStringList{"早会"});
        QCOMPARE(WarnCount(), 1);
        // The direct update survives, so the cancelled editor wrote nothing back.
        QCOMPARE((*LoadWarn(id))->text, "改过的");
        QVERIFY(Posted().isEmpty());
    }

    // A saved editor: the list is read again, the changed reminder stays current, and the
    // tray program rebuilds today's list.
    void savedEditor_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("current");
        QTest::newRow("add") << "btnAdd" << QStringList({"新的", "交报告", "早会"}) << "新的";
        QTest::newRow("change") << "btnEdit" << QStringList({"改过的", "交报告"}) << "改过的";
    }
    void savedEditor() {
        QFETCH(QString, button);
        QFETCH(QStringList, listed);
        QFETCH(QString, current);
        Save("早会", QTime(8, 0), true, QDate(2026, 3, 1));
        Save("交报告", QTime(17, 0), true, QDate(2026, 3, 2));
        TWarnForm* f = OpenList();
        // Row 1 is 早会 (2026-03-01), so a change edits that reminder.
        f->grdWarn->setCurrentIndex(f->grdWarn->model()->index(1, 0));
        OnModal<TWarnEditForm>([&](TWarnEditForm* editor) {
            editor->Edit1->setText(button == "btnAdd" ? "新的" : "改过的");
            // Days still to come: the editor has nothing to warn of.
            editor->Edit5->setText(button == "btnAdd" ? "2026-06-15" : "2026-06-01");
            // Button1 saves. The new dates then sort the edited or added reminder to the top:
            // 2026-06-15 for add, 2026-06-01 for change.
            editor->Button1->click();
        });
        f->findChild<QPushButton*>(button)->click();
        QCOMPARE(Column(f->grdWarn, 5), listed);
        QCOMPARE(f->grdWarn->currentIndex().siblingAtColumn(5).data().toString(), current);
        QCOMPARE(Posted(), QList<QEvent::Type>{WarnRebuildEvent});
    }

    void doubleClickViews() {
        Save("早会", QTime(8, 0), true, QDate(2026, 3, 1));
        const int id = Save("交报告", QTime(17, 0), true, QDate(2026, 3, 2));
        TWarnForm* f = OpenList();
        int mode = -1, viewed = -1;
        OnModal<TWarnEditForm>([&](TWarnEditForm* editor) {
            mode = editor->mode();
            viewed = editor->warnId();
            editor->Button2->click();
        });
        const QRect cell = f->grdWarn->visualRect(f->grdWarn->model()->index(0, 0));
        // A view opens a row on the double click that follows a press on that same row.
        QTest::mouseClick(f->grdWarn->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f->grdWarn->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(mode, int(TWarnEditForm::ViewMode));
        QCOMPARE(viewed, id);
        QVERIFY(Posted().isEmpty());
    }

    void todayWindow() {
        // Two firings share warnId 7, at 09:30 and 10:30, and the list is built at 09:00.
        TodayWarns().setEntries({Entry(7, QTime(9, 30), "喝水"), Entry(7, QTime(10, 30), "喝水"),
                                 Entry(8, QTime(11, 0, 15), "<b>午饭</b>")},
                                QDateTime(Now_.date(), QTime(9, 0)));
        // Taking what is due at 09:30 marks that firing, so its row reads "是" and the others "否".
        TodayWarns().takeDue(QDateTime(Now_.date(), QTime(9, 30)));  // 09:30 fired
        // Read inside the modal loop, checked after it: a failed check must not leave the
        // window open.
        bool reachable = false;
        QString title;
        QStringList titles, first, last, buttons, afterDrop;
        QList<int> widths;
        OnModal<TTodayWarnForm>([&](TTodayWarnForm* f) {
            reachable = TodayWarnForm == f;
            title = f->windowTitle();
            titles = Titles(f->grdTodayWarn);
            first = Row(f->grdTodayWarn, 0);
            last = Row(f->grdTodayWarn, 2);
            for (int c = 0; c < 3; ++c) widths << f->grdTodayWarn->columnWidth(c);
            buttons = QStringList({f->btnNoWarn->text(), f->Button1->text()});
            // Each firing of an hourly reminder is dropped on its own.
            f->grdTodayWarn->setCurrentIndex(f->grdTodayWarn->model()->index(1, 0));
            f->btnNoWarn->click();
            afterDrop = Column(f->grdTodayWarn, 1);
            f->Button1->click();
        });
        // Queued before the window opens, for the drop question asked inside it.
        messages->answers = {true};
        QVERIFY(ExecuteTodayWarn());
        QVERIFY(reachable);
        QCOMPARE(title, "今日提醒");
        QCOMPARE(titles, QStringList({"提醒信息", "提醒时间", "是否已提醒"}));
        QCOMPARE(first, QStringList({"喝水", "09:30:00", "是"}));
        // Markup in the text appears as literal characters.
        QCOMPARE(last, QStringList({"<b>午饭</b>", "11:00:15", "否"}));
        QCOMPARE(widths, QList<int>({150, 70, 80}));
        QCOMPARE(buttons, QStringList({"今天暂不提醒", "关闭(&C)"}));
        QCOMPARE(afterDrop, QStringList({"09:30:00", "11:00:15"}));
        QCOMPARE(messages->texts(), QStringList{"今天暂时不提醒 喝水 吗？"});
        // Three entries less the dropped one leaves two.
        QCOMPARE(TodayWarns().entries().size(), 2);
        QVERIFY(!TodayWarnForm);
    }

    // "今日最新提醒": the timer is stopped only when the user emptied today's list and closed
    // with "关闭(&C)".
    void todayButton_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<bool>>("answers");  // one "今天暂不提醒" click per answer
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("only entry dropped, 关闭") << 1 << QList<bool>{true} << "button" << true;
        QTest::newRow("only entry dropped, close box") << 1 << QList<bool>{true} << "box" << false;
        QTest::newRow("only entry dropped, Escape") << 1 << QList<bool>{true} << "escape" << false;
        QTest::newRow("the question answered no") << 1 << QList<bool>{false} << "button" << false;
        QTest::newRow("one of two dropped") << 2 << QList<bool>{true} << "button" << false;
        QTest::newRow("both dropped") << 2 << QList<bool>{true, true} << "button" << true;
        QTest::newRow("empty list") << 0 << QList<bool>{true} << "button" << false;
    }
    void todayButton() {
        QFETCH(int, entries);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, close);
        QFETCH(bool, stopped);
        QList<WarnEntry> list;
        // Entries fall at 11:00, 12:00 and so on, all after the fixed 10:00, with ids counting
        // from 1.
        for (int i = 0; i < entries; ++i) list << Entry(i + 1, QTime(11 + i, 0), "喝水");
        TodayWarns().setEntries(list, Now_);
        TWarnForm* f = OpenList();
        messages->answers = answers;
        OnModal<TTodayWarnForm>([&](TTodayWarnForm* today) {
            // Each click asks one question and uses one queued answer.
            for (qsizetype i = 0; i < answers.size(); ++i) today->btnNoWarn->click();
            if (close == "button")
                today->Button1->click();
            else if (close == "escape")
                QTest::keyClick(today, Qt::Key_Escape);
            else
                today->close();
        });
        f->Button1->click();
        // On an empty list the drop button asks nothing; otherwise there is one question per
        // click.
        QCOMPARE(messages->entries.size(), entries == 0 ? 0 : int(answers.size()));
        // WarnStopEvent is expected only when every entry was dropped and the window was closed
        // with Button1; the close box, Escape or a "no" answer post nothing.
        QCOMPARE(Posted(), stopped ? QList<QEvent::Type>{WarnStopEvent} : QList<QEvent::Type>());
    }
};

QTEST_MAIN(TestWarnForm)
#include "tst_warnform.moc"
