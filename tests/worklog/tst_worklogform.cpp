// The work log's windows: the range buttons on a known day (weeks Sunday to Saturday), the
// free range with "不限时间" and a keyword, the editor's proposals and save rules, and the
// additional password when the user asked for it.

#include "core/Clock.h"
#include "core/Credentials.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "gui/ExtPassWordFrm.h"
#include "gui/FeatureRegistry.h"
#include "gui/kmwIDComboBox.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "worklog/WorkLogEditFrm.h"
#include "worklog/WorkLogFrm.h"
#include "worklog/WorkLogRecords.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

void RegisterWorkLog(FeatureRegistry& registry);

namespace {

// A Wednesday.
const QDateTime Now_(QDate(2005, 3, 16), QTime(10, 0, 0));

// Expects "yyyy-MM-dd"; anything else gives an invalid QDate.
QDate D(const char* iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// SaveWorkLog with id -1 adds a new entry for the current user and returns its id. The default
// type 1 is the category of id 1. qFatal is used because QVERIFY cannot return from a function
// that returns an int.
int Add(const char* day, const QString& title, const QString& text = QStringLiteral("正文"),
        int type = 1) {
    WorkLogEdit e;
    e.date = D(day);
    e.title = title;
    e.text = text;
    e.type = type;
    const auto id = SaveWorkLog(-1, e);
    if (!id) qFatal("%s", qPrintable(id.message()));
    return *id;
}

// Reads the display strings in model row order, so a comparison checks the sort order as well as
// the contents.
QStringList Column(const QTableView* grid, int column) {
    QStringList cells;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        cells << grid->model()->index(r, column).data().toString();
    return cells;
}

QString Stored(int id, const char* column) {
    QSqlQuery q = SqlExec(
        QStringLiteral("Select %1 From tblWorkLog Where FID=?").arg(QLatin1String(column)), {id});
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

}  // namespace

// messages is made anew for each test. form is a QPointer, so it becomes null if the window is
// deleted elsewhere, and cleanup's delete then does nothing.
class TestWorkLogForm : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    std::unique_ptr<MessageRecorder> messages;
    QPointer<TWorkLogForm> form;

    TWorkLogForm* Open() {
        form = new TWorkLogForm;
        form->show();
        // Only warns, so a window that is never exposed does not fail the test by itself.
        if (!QTest::qWaitForWindowExposed(form)) qWarning("list window not exposed");
        return form;
    }
    // The clock says Wednesday 2005-03-16, and weeks run Sunday to Saturday. So this week is 03-13
    // to 03-19, last week is 03-06 to 03-12, 03-05 lies a week earlier and 03-20 is next week but
    // still March. The entries are inserted out of day order, so the listed order comes from the
    // window's sorting.
    void AddWeeks() {
        Add("2005-03-05", "上上周六");
        Add("2005-03-06", "上周日");
        Add("2005-03-12", "上周六");
        Add("2005-03-13", "本周日");
        Add("2005-03-16", "今天");
        Add("2005-03-19", "本周六");
        Add("2005-03-20", "下周日");
        Add("2005-03-15", "昨天");
        Add("2005-02-28", "二月底");
        Add("2004-12-31", "去年底");
    }

private slots:
    void initTestCase() {
        // Every test sees the same fixed moment; cleanupTestCase removes it by passing an empty
        // function.
        SetClockForTests([] { return Now_; });
        SetPasswordHashStrength(HashStrength::Minimum);
    }
    void cleanupTestCase() { SetClockForTests({}); }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        // Entries added by Add belong to user 1 unless a test switches users.
        SetCurUser(1);
        messages = std::make_unique<MessageRecorder>();
        // Clears registered commands and the date picker so neither carries over from the previous
        // test.
        Features().clear();
        Features().setDatePicker({});
    }
    void cleanup() {
        delete form.data();
        messages.reset();
        data.reset();
        // openThroughMenu sets this global; it must not leak into the next test.
        NeedWorkLogPass = false;
        Features().clear();
    }

    // Each button lists its days and shows them in the two day fields; the window opens on
    // this week. An entry of last Saturday is in last week only.
    void rangeButtons_data() {
        // Lists run newest day first. this week excludes 03-12 (last Saturday), this month
        // includes 03-20 but not 02-28. Row "all" leaves the day fields at this week's 03-13 to
        // 03-19.
        QTest::addColumn<int>("button");  // LogRange, or -1 for "全部"
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("today") << int(LogRange::Today) << "今天" << QStringList({"今天"})
                               << "2005-03-16"
                               << "2005-03-16";
        QTest::newRow("yesterday")
            << int(LogRange::Yesterday) << "昨天" << QStringList({"昨天"}) << "2005-03-15"
            << "2005-03-15";
        QTest::newRow("this week")
            << int(LogRange::ThisWeek) << "本周"
            << QStringList({"本周六", "今天", "昨天", "本周日"}) << "2005-03-13"
            << "2005-03-19";
        QTest::newRow("last week") << int(LogRange::LastWeek) << "上周"
                                   << QStringList({"上周六", "上周日"}) << "2005-03-06"
                                   << "2005-03-12";
        QTest::newRow("this month") << int(LogRange::ThisMonth) << "本月"
                                    << QStringList({"下周日", "本周六", "今天", "昨天", "本周日",
                                                    "上周六", "上周日", "上上周六"})
                                    << "2005-03-01"
                                    << "2005-03-31";
        QTest::newRow("last month")
            << int(LogRange::LastMonth) << "上月" << QStringList({"二月底"}) << "2005-02-01"
            << "2005-02-28";
        QTest::newRow("last year")
            << int(LogRange::LastYear) << "去年" << QStringList({"去年底"}) << "2004-01-01"
            << "2004-12-31";
        QTest::newRow("all") << -1 << "全部"
                             << QStringList({"下周日", "本周六", "今天", "昨天", "本周日", "上周六",
                                             "上周日", "上上周六", "二月底", "去年底"})
                             << "2005-03-13"
                             << "2005-03-19";
    }
    void rangeButtons() {
        QFETCH(int, button);
        QFETCH(QString, caption);
        QFETCH(QStringList, titles);
        QFETCH(QString, from);
        QFETCH(QString, to);
        AddWeeks();
        TWorkLogForm* f = Open();
        QCOMPARE(f->windowTitle(), QStringLiteral("工作日志"));
        // Opened on this week.
        QCOMPARE(Column(f->DBGridEh1, 2), QStringList({"本周六", "今天", "昨天", "本周日"}));
        QCOMPARE(f->Edit1->text(), QStringLiteral("2005-03-13"));
        // The keyword would match only "今天", so the full lists below prove the range buttons
        // ignore it.
        f->edtEvent->setText("今天");  // the buttons ignore the keyword
        // Button13 is the "全部" button; the others come from rangeButton.
        QPushButton* b = button < 0 ? f->Button13 : f->rangeButton(LogRange(button));
        QCOMPARE(b->text(), caption);
        b->click();
        QCOMPARE(Column(f->DBGridEh1, 2), titles);
        QCOMPARE(f->Edit1->text(), from);
        QCOMPARE(f->Edit2->text(), to);
        // After each range the first row is made current.
        QCOMPARE(f->DBGridEh1->currentIndex().row(), 0);
    }

    // The grid: day, category name (nothing for an unknown one), title.
    void gridColumns() {
        // Type 2 shows its category name; type 999 matches no category and leaves that cell empty.
        Add("2005-03-16", "会", "x", 2);
        Add("2005-03-15", "无", "x", 999);
        TWorkLogForm* f = Open();
        QStringList titles;
        for (int c = 0; c < 3; ++c)
            titles << f->DBGridEh1->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"日期", "分类", "标题"}));
        QCOMPARE(Column(f->DBGridEh1, 0), QStringList({"2005-03-16", "2005-03-15"}));
        QCOMPARE(Column(f->DBGridEh1, 1), QStringList({"会议记录", ""}));
    }

    // "查询" with the days of the two fields, or every day with "不限时间"; the keyword in title
    // or text, literally.
    void keywordQuery_data() {
        QTest::addColumn<bool>("allTime");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("range") << false << "会议" << QStringList({"周会"});
        QTest::newRow("all time") << true << "会议" << QStringList({"周会", "去年会议"});
        QTest::newRow("no keyword") << false << "" << QStringList({"别的", "周会"});
        QTest::newRow("percent literal") << true << "50%" << QStringList({"50%"});
        QTest::newRow("quote literal") << true << "\"" << QStringList({"说\"好\""});
    }
    void keywordQuery() {
        QFETCH(bool, allTime);
        QFETCH(QString, keyword);
        QFETCH(QStringList, titles);
        // "周会" matches "会议" only through its text, so the search covers text as well as title.
        // "500" is there to show that "%" is matched literally, not as a wildcard.
        Add("2005-03-14", "周会", "讨论会议纪要");
        Add("2005-03-14", "别的");
        Add("2004-06-01", "去年会议");
        Add("2004-06-01", "50%");
        Add("2004-06-01", "500");
        Add("2004-06-01", "说\"好\"");
        QDate picked = D("2005-03-14");
        // The picker returns picked by reference. Changing it between the clicks makes Button14
        // fill the first day field and Button15 the second.
        Features().setDatePicker([&picked](QDate) { return picked; });
        TWorkLogForm* f = Open();
        f->Button14->click();
        picked = D("2005-03-15");
        f->Button15->click();
        QCOMPARE(f->Edit1->text(), QStringLiteral("2005-03-14"));
        QCOMPARE(f->Edit2->text(), QStringLiteral("2005-03-15"));
        f->cbAllTime->setChecked(allTime);
        f->edtEvent->setText(keyword);
        f->Button16->click();
        QCOMPARE(Column(f->DBGridEh1, 2), titles);
        QCOMPARE(f->edtEvent->maxLength(), 30);
    }

    // A new entry where only the text was typed: today, the category of id 1, the title
    // proposed from both. Choosing a category or a day proposes the title again.
    void newEntryProposals() {
        TWorkLogForm* f = Open();
        Features().setDatePicker([](QDate) { return D("2005-03-01"); });
        // A new entry proposes today, category id 1, and the title "day category name", and does
        // not count as modified. Typing only the text and saving keeps those proposals.
        OnModal<TWorkLogEditForm>([](TWorkLogEditForm* e) {
            QCOMPARE(e->windowTitle(), QStringLiteral("工作日志"));
            QCOMPARE(e->Edit1->text(), QStringLiteral("2005-03-16"));
            QCOMPARE(e->lidcbType->GetSelectedID(), 1);
            QCOMPARE(e->Edit2->text(), QStringLiteral("2005-03-16 日常工作"));
            QVERIFY(!e->modified());
            e->Memo1->setPlainText("写了测试");
            e->btnSave->click();
        });
        f->btnAdd->click();
        QCOMPARE(Column(f->DBGridEh1, 2), QStringList({"2005-03-16 日常工作"}));
        const int first = SqlInt("Select FID From tblWorkLog");
        QCOMPARE(Stored(first, "FDate"), QStringLiteral("2005-03-16"));
        QCOMPARE(Stored(first, "FType"), QStringLiteral("1"));
        QCOMPARE(Stored(first, "FText"), QStringLiteral("写了测试"));

        OnModal<TWorkLogEditForm>([](TWorkLogEditForm* e) {
            e->Edit2->setText("我的标题");
            const int meeting = e->lidcbType->findText("会议记录");
            e->lidcbType->setCurrentIndex(meeting);
            // setCurrentIndex does not emit activated, which Qt sends only for user choices, so
            // the signal is emitted by hand. It replaces the typed title with a new proposal.
            emit e->lidcbType->activated(meeting);
            QCOMPARE(e->Edit2->text(), QStringLiteral("2005-03-16 会议记录"));
            // Button4 takes the day from the date picker (03-01), and the title is proposed again
            // with that day.
            e->Button4->click();
            QCOMPARE(e->Edit1->text(), QStringLiteral("2005-03-01"));
            QCOMPARE(e->Edit2->text(), QStringLiteral("2005-03-01 会议记录"));
            e->Memo1->setPlainText("月初的会");
            e->btnSave->click();
        });
        f->btnAdd->click();
        // The second entry has the highest id, since ids grow with each insert here.
        const int second = SqlInt("Select Max(FID) From tblWorkLog");
        QCOMPARE(Stored(second, "FDate"), QStringLiteral("2005-03-01"));
        QCOMPARE(Stored(second, "FType"),
                 QString::number(SqlInt("Select FID From tblClass Where FName='会议记录'")));
        // Listed again with this week's days: the entry of 1 March is not among them.
        QCOMPARE(Column(f->DBGridEh1, 2), QStringList({"2005-03-16 日常工作"}));
    }

    // Saving: an empty text never, an empty title after No; unchanged changes nothing.
    void saveRules() {
        const int id = Add("2005-03-16", "原标题", "原文");
        TWorkLogForm* f = Open();
        // The answers are used in order by the yes/no questions; the first answers Yes to the
        // title question.
        messages->answers = {true, false};
        OnModal<TWorkLogEditForm>([this](TWorkLogEditForm* e) {
            QCOMPARE(e->Edit2->text(), QStringLiteral("原标题"));
            QCOMPARE(e->Memo1->toPlainText(), QStringLiteral("原文"));
            e->Edit2->setText("  ");
            e->btnSave->click();  // Yes: back to the title
            QVERIFY(e->isVisible());
            QCOMPARE(QApplication::focusWidget(), e->Edit2);
            e->Memo1->setPlainText(" \n ");
            // The title question gets No, but the blank text is then refused, so the dialog stays
            // open.
            e->btnSave->click();  // No: goes on, but the text is empty
            QVERIFY(e->isVisible());
            e->Memo1->setPlainText("新正文");
            messages->answers = {false};
            // With No again the entry is saved with an empty title; the blank title "  " is stored
            // as empty.
            e->btnSave->click();
        });
        f->btnEdit->click();
        QCOMPARE(messages->texts(),
                 QStringList({"为了以后查找方便，建议您输入标题，您想现在输入标题吗？",
                              "为了以后查找方便，建议您输入标题，您想现在输入标题吗？",
                              "正文内容不能空！",
                              "为了以后查找方便，建议您输入标题，您想现在输入标题吗？"}));
        QCOMPARE(Stored(id, "FTitle"), QString());
        QCOMPARE(Stored(id, "FText"), QStringLiteral("新正文"));

        // Opened and saved unchanged: nothing written (the row is changed behind its back to
        // see it).
        SqlExec("Update tblWorkLog Set FText='外部' Where FID=?", {id});
        OnModal<TWorkLogEditForm>([](TWorkLogEditForm* e) {
            SqlExec("Update tblWorkLog Set FText='再外部'");
            e->btnSave->click();
        });
        f->btnEdit->click();
        QCOMPARE(Stored(id, "FText"), QStringLiteral("再外部"));

        // Viewing.
        OnModal<TWorkLogEditForm>([](TWorkLogEditForm* e) {
            // The view mode makes every field read-only, hides save and clear, and renames cancel
            // to close.
            QVERIFY(e->Edit2->isReadOnly() && e->Memo1->isReadOnly());
            QVERIFY(!e->lidcbType->isEnabled() && !e->Button4->isEnabled());
            QVERIFY(!e->btnSave->isVisible() && !e->btnClear->isVisible());
            QCOMPARE(e->btnCancel->text(), QStringLiteral("关闭(&C)"));
            e->btnCancel->click();
        });
        f->btnView->click();
    }

    void entryGoneAndDelete() {
        const int id = Add("2005-03-16", "a");
        Add("2005-03-15", "b");
        TWorkLogForm* f = Open();
        // The row is deleted behind the open window. Editing it then shows a dialog with save and
        // clear disabled and reports the record as not found.
        SqlExec("Delete From tblWorkLog Where FID=?", {id});
        OnModal<TWorkLogEditForm>([](TWorkLogEditForm* e) {
            QVERIFY(!e->btnSave->isEnabled() && !e->btnClear->isEnabled());
            e->btnCancel->click();
        });
        f->btnEdit->click();
        QCOMPARE(messages->texts(), QStringList({"未找到相关的记录！"}));

        messages->entries.clear();
        messages->answers = {true};
        f->DBGridEh1->setCurrentIndex(f->DBGridEh1->model()->index(1, 0));
        // The grid reacts to the key release. After Yes it drops only row b without reloading, so
        // "a", already gone from the table, still shows while the count is 0.
        QTest::keyRelease(f->DBGridEh1, Qt::Key_Delete);
        QCOMPARE(messages->texts(), QStringList({"您确定要删除这条记录吗？"}));
        QCOMPARE(Column(f->DBGridEh1, 2), QStringList({"a"}));
        QCOMPARE(SqlInt("Select Count(*) From tblWorkLog"), 0);
    }

    // Another user's entries never show.
    void otherUser() {
        Add("2005-03-16", "mine");
        // Entries are saved under the current user, so "mine" belongs to user 1 and "theirs" to
        // user 2.
        SetCurUser(2);
        Add("2005-03-16", "theirs");
        TWorkLogForm* f = Open();
        QCOMPARE(Column(f->DBGridEh1, 2), QStringList({"theirs"}));
        // Even "全部" keeps to the current user's entries.
        f->Button13->click();
        QCOMPARE(Column(f->DBGridEh1, 2), QStringList({"theirs"}));
    }

    // The menu command (which reminders run too): the additional password first only when
    // the user asked for it.
    void openThroughMenu() {
        QVERIFY(data->dm()->AddCredential(1, "login"));
        QVERIFY(data->dm()->SetExtPassword("ext"));
        RegisterWorkLog(Features());

        NeedWorkLogPass = true;
        // Button2 ends the password prompt without a match; the command still returns true but
        // opens no window.
        OnModal<TExtPassWordForm>([](TExtPassWordForm* p) { p->Button2->click(); });
        QVERIFY(Features().run(Commands::WorkLog, 1));
        QVERIFY(!WorkLogForm);
        // The right additional password opens the window and sets the global WorkLogForm.
        OnModal<TExtPassWordForm>([](TExtPassWordForm* p) {
            p->Edit1->setText("ext");
            p->Button1->click();
        });
        QVERIFY(Features().run(Commands::WorkLog));
        QVERIFY(WorkLogForm);
        form = WorkLogForm;
        // With the window open no OnModal handler is registered, so no prompt appears; the same
        // window stays.
        QVERIFY(Features().run(Commands::WorkLog));  // open: no prompt
        QCOMPARE(WorkLogForm, form.data());
        delete form.data();

        // Without the flag the window opens at once, with no prompt and no message.
        NeedWorkLogPass = false;
        QVERIFY(Features().run(Commands::WorkLog));
        QVERIFY(WorkLogForm);
        form = WorkLogForm;
        QVERIFY(messages->entries.isEmpty());
    }
};

QTEST_MAIN(TestWorkLogForm)
#include "tst_worklogform.moc"
