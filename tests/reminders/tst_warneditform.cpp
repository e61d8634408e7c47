// The reminder editor: its controls and their enabling rules, the time fields, the date and
// file buttons, the checks before saving with their messages, what saving and loading do to
// the reminder's rows, viewing, and a reminder that is gone.

#include "core/Clock.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "gui/FeatureRegistry.h"
#include "gui/FileDialogs.h"
#include "gui/kmwDateCtrl.h"
#include "reminders/WarnEditFrm.h"
#include "support/ModalDriver.h"
#include "support/Skins.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Fixed instant that the clock returns for the whole test case, from initTestCase to
// cleanupTestCase; a date picker opened on an empty field starts on its date, which is why the
// dateButtons rows compare against Now_.date() and not the real day.
const QDateTime Now_(QDate(2026, 5, 4), QTime(10, 0, 0));

// Owns one editor for the span of a test function. The constructor calls Setup with the record id
// and mode, so a record that is missing from tblWarn is reported as soon as an Editor is built,
// before any click (see missingRecord). operator-> reaches the form's public controls directly.
struct Editor {
    std::unique_ptr<TWarnEditForm> form = std::make_unique<TWarnEditForm>();
    // The defaults build an editor for a new reminder: id -1 and NewMode, the same pair that
    // execute() passes to ExecuteWarnEdit.
    Editor(int warnId = -1, int mode = TWarnEditForm::NewMode) { form->Setup(warnId, mode); }
    TWarnEditForm* operator->() const { return form.get(); }
    // Shown and active, for what needs the focus.
    bool show() const {
        form->show();
        form->activateWindow();
        // Behaviour that depends on focus works only in an active window: focus returning to Edit1
        // after a failed check, the field stepped by the up-down button, and the sky blue colour.
        // Callers therefore QVERIFY this result before relying on focus.
        return QTest::qWaitForWindowActive(form.get());
    }
    template <typename T>
    T* child(const QString& name) const {
        return form->findChild<T*>(name);
    }
};

// Writes a reminder through SaveWarn as a new record (id -1) without the editor, so the ChangeMode
// and ViewMode tests have a row to load. A failure aborts the whole run with the returned message,
// because every later check would rest on a missing row.
int SaveSample(const WarnEdit& e) {
    const auto id = SaveWarn(-1, e);
    if (!id) qFatal("%s", qPrintable(id.message()));
    return *id;
}

// A single, non-repeating reminder whose hour, minute and second are all non-zero, so loading it
// fills each of the three time fields with a distinct value.
WarnEdit SingleSample(const QString& text = QStringLiteral("开会")) {
    WarnEdit e;
    e.text = text;
    e.time = QTime(8, 30, 15);
    e.singleDate = QDate(2026, 6, 1);
    return e;
}

// Turns the action rows of reminder `id` into their exeType numbers, in the order LoadWarnActions
// returns them. A reminder with only the function action yields {"2"}; a plain pop-up yields {"0"}
// in execute(). The loaded result is dereferenced without a check.
QStringList ActionKinds(int id) {
    QStringList kinds;
    const auto actions = LoadWarnActions(id);
    for (const WarnAction& a : *actions) kinds << QString::number(a.exeType);
    return kinds;
}

// Counts the reminder rows of every user. Each test starts from a fresh data module, so 0 or 1
// tells whether saving happened.
int WarnCount() {
    return SqlInt("Select Count(*) From tblWarn");
}

}  // namespace

// init gives each test function a new data module and a new message recorder, and cleanup drops
// both, so no row or message carries over from one test to the next.
class TestWarnEditForm : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    // Collects the message boxes the editor raises instead of showing them. Tests read their texts
    // and kinds, and preload `answers` to reply to questions in order.
    std::unique_ptr<MessageRecorder> messages;

private slots:
    void initTestCase() {
        // The clock stays fixed for the whole case, so "today" as the editor sees it is always
        // Now_.
        SetClockForTests([] { return Now_; });
    }
    void cleanupTestCase() { SetClockForTests({}); }
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SetCurUser(1);
        messages = std::make_unique<MessageRecorder>();
    }
    // Hooks that single tests install, the file chooser and the date picker kept in Features, are
    // reset here so one test's replacement cannot answer another test's dialogs.
    void cleanup() {
        SetOpenFileChooserForTests({});
        Features().clear();
        messages.reset();
        data.reset();
    }

    // Pairs each control name with its enabled state on a new reminder. The name, the time fields,
    // the single-date inputs, the action boxes and the two buttons start enabled. The whole
    // repeating side, the weekday boxes and the inputs of the unticked sound, function and program
    // actions start disabled.
    void initialState_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("enabled");
        for (const char* on : {"Edit1", "Edit2", "Edit3", "Edit4", "UpDown1", "RadioButton1",
                               "Edit5", "SpeedButton1", "RadioButton2", "CheckBox1", "CheckBox2",
                               "CheckBox3", "CheckBox4", "CheckBox5", "Button1", "Button2"})
            QTest::newRow(on) << on << true;
        for (const char* off :
             {"ComboBox1", "Edit10", "SpeedButton5", "Edit6", "SpeedButton2", "Label10", "Edit11",
              "SpeedButton6", "Label11", "cb1", "cb7", "Edit7", "SpeedButton3", "ComboBox2",
              "Edit8", "SpeedButton4", "Edit9"})
            QTest::newRow(off) << off << false;
    }
    // A new editor is built for each row, so the state checked is the one Setup leaves in NewMode
    // before any user action.
    void initialState() {
        QFETCH(QString, control);
        QFETCH(bool, enabled);
        Editor f;
        QWidget* w = f.child<QWidget>(control);
        QVERIFY(w);
        QCOMPARE(w->isEnabled(), enabled);
    }

    // What a new reminder starts from, as the user reads it.
    void newReminderTexts() {
        // Checks the texts and defaults of a new reminder, and also that building the editor
        // raises no message.
        Editor f;
        QCOMPARE(f->windowTitle(), "提醒信息");
        QCOMPARE(f->GroupBox1->title(), " 提醒基本信息 ");
        QCOMPARE(f->GroupBox2->title(), " 提醒日期 ");
        QCOMPARE(f->GroupBox3->title(), " 提醒方式 ");
        QCOMPARE(f->Edit1->maxLength(), 100);
        for (QLineEdit* time : {f->Edit2, f->Edit3, f->Edit4}) {
            QCOMPARE(time->text(), "00");
            QVERIFY(time->isReadOnly());
        }
        QVERIFY(f->RadioButton1->isChecked());
        QCOMPARE(f->RadioButton1->text(), "单一提醒：");
        QCOMPARE(f->RadioButton2->text(), "循环提醒：");
        QStringList kinds;
        for (int i = 0; i < f->ComboBox1->count(); ++i) kinds << f->ComboBox1->itemText(i);
        QCOMPARE(kinds, QStringList({"每1小时", "每2小时", "每6小时", "每12小时", "每天", "每周",
                                     "每月", "每年", "农历每年"}));
        // No repeat kind is selected at first; checksInOrder relies on this to get the message
        // that a repeat kind must be chosen.
        QCOMPARE(f->ComboBox1->currentIndex(), -1);
        QStringList functions;
        for (int i = 0; i < f->ComboBox2->count(); ++i) functions << f->ComboBox2->itemText(i);
        QCOMPARE(functions,
                 QStringList({"内存整理", "工作日志", "关机", "重起", "注销", "锁定计算机"}));
        // Unlike the repeat kind, the function list starts on its first entry.
        QCOMPARE(f->ComboBox2->currentText(), "内存整理");
        QStringList week;
        for (QCheckBox* b : {f->cb1, f->cb2, f->cb3, f->cb4, f->cb5, f->cb6, f->cb7})
            week << b->text();
        QCOMPARE(week, QStringList({"1", "2", "3", "4", "5", "6", "日"}));
        QCOMPARE(f->Label10->text(), "按月或年(农历)循环时指定提醒日期");
        QCOMPARE(f->Label11->text(), "按周循环时选择星期");
        QVERIFY(f->CheckBox2->isChecked());
        QCOMPARE(f->CheckBox2->text(), "弹出文字信息");
        QCOMPARE(f->CheckBox3->text(), "播放声音文件(请选择)");
        QCOMPARE(f->CheckBox4->text(), "执行本软件的功能项");
        QCOMPARE(f->CheckBox5->text(), "执行程序");
        QCOMPARE(f->Button1->text(), "确定(&O)");
        QCOMPARE(f->Button2->text(), "取消(&C)");
        QVERIFY(messages->entries.isEmpty());
    }

    // The radio buttons switch between the single date and the repeating group. The repeat kind
    // alone enables the weekday boxes (weekly) or the reminder-date field (monthly, yearly, lunar
    // yearly). Each action box enables only its own inputs. click() is used so the form's handlers
    // run just as they would for the user.
    void enablingRules() {
        Editor f;
        const QList<QWidget*> repeating = {f->ComboBox1, f->Edit10,       f->SpeedButton5,
                                           f->Edit6,     f->SpeedButton2, f->CheckBox1};
        // True when every widget in `ws` has the enabled state `on`.
        const auto all = [](const QList<QWidget*>& ws, bool on) {
            return std::all_of(ws.begin(), ws.end(),
                               [on](QWidget* w) { return w->isEnabled() == on; });
        };
        f->RadioButton2->click();
        QVERIFY(all(repeating, true));
        QVERIFY(all({f->Edit5, f->SpeedButton1}, false));
        // The radio buttons leave the kind-specific fields alone; the kind sets them.
        QVERIFY(all({f->Label10, f->Edit11, f->SpeedButton6, f->Label11, f->cb1}, false));
        // EveryWeek and the other kind constants serve as combo indexes and follow the item order
        // checked in newReminderTexts; for example, EveryWeek is index 5.
        f->ComboBox1->setCurrentIndex(EveryWeek);
        QVERIFY(all({f->Label11, f->cb1, f->cb2, f->cb3, f->cb4, f->cb5, f->cb6, f->cb7}, true));
        QVERIFY(all({f->Label10, f->Edit11, f->SpeedButton6}, false));
        f->cb3->setChecked(true);
        f->ComboBox1->setCurrentIndex(EveryLunarYear);
        QVERIFY(all({f->Label10, f->Edit11, f->SpeedButton6}, true));
        // Moving from weekly to lunar yearly disables the weekday boxes but, as the next line
        // shows, keeps their ticks.
        QVERIFY(all({f->Label11, f->cb3}, false));
        QVERIFY(f->cb3->isChecked());  // the tick stays for a return to weekly
        f->ComboBox1->setCurrentIndex(EveryDay);
        QVERIFY(all({f->Label10, f->Edit11, f->SpeedButton6, f->Label11}, false));
        f->RadioButton1->click();
        QVERIFY(all(repeating, false));
        QVERIFY(all({f->Edit5, f->SpeedButton1}, true));

        f->CheckBox3->click();
        QVERIFY(all({f->Edit7, f->SpeedButton3}, true));
        f->CheckBox4->click();
        QVERIFY(f->ComboBox2->isEnabled());
        f->CheckBox5->click();
        QVERIFY(all({f->Edit8, f->Edit9, f->SpeedButton4}, true));
        // A second click on each action box unticks it, and that disables its inputs again.
        for (QCheckBox* b : {f->CheckBox3, f->CheckBox4, f->CheckBox5}) b->click();
        QVERIFY(all({f->Edit7, f->SpeedButton3, f->ComboBox2, f->Edit8, f->Edit9, f->SpeedButton4},
                    false));
    }

    // An empty message must be typed when it is to pop up; otherwise the user is asked.
    void emptyMessage_data() {
        // A message of only spaces counts as empty. With the pop-up ticked, it is an error.
        // Without the pop-up, it is a question: "yes" returns to Edit1 and "no" saves. CheckBox4
        // is ticked in the rows without the pop-up, so the later check for at least one action
        // still passes.
        QTest::addColumn<bool>("popUp");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("saved");
        QTest::newRow("popped up") << true << QList<bool>() << "提醒信息必须输入！" << false;
        QTest::newRow("not popped up, the user goes on without")
            << false << QList<bool>{false} << "提醒信息最好输入！您想现在输入吗？" << true;
        QTest::newRow("not popped up, the user wants to type it")
            << false << QList<bool>{true} << "提醒信息最好输入！您想现在输入吗？" << false;
    }
    void emptyMessage() {
        QFETCH(bool, popUp);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, message);
        QFETCH(bool, saved);
        Editor f;
        QVERIFY(f.show());
        f->Edit1->setText("   ");
        f->Edit5->setText("2026-06-01");
        f->CheckBox2->setChecked(popUp);
        f->CheckBox4->setChecked(!popUp);
        f->Button2->setFocus();
        messages->answers = answers;
        f->Button1->click();
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(f->result() == QDialog::Accepted, saved);
        QCOMPARE(WarnCount(), saved ? 1 : 0);
        if (saved) {
            const auto warn = LoadWarn(f->warnId());
            QCOMPARE((*warn)->text, "   ");  // stored as typed
        } else {
            QVERIFY(f->Edit1->hasFocus());
        }
    }

    // Each check in turn: the first that fails is the only message, and nothing is saved.
    void checksInOrder_data() {
        // `ticked` holds the digits of the action boxes CheckBox2..5 to tick. For example, "35"
        // ticks sound and program, both without files; only the sound message appears because that
        // check runs first. The first row ticks the pop-up so the empty text is an error and not a
        // question.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("repeating");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("ticked");  // the action boxes 2..5
        QTest::addColumn<QString>("message");
        QTest::newRow("everything missing") << "" << false << ""
                                            << "2"
                                            << "提醒信息必须输入！";
        QTest::newRow("single without a day") << "开会" << false << ""
                                              << ""
                                              << "单一提醒必须指定提醒日期！";
        QTest::newRow("repeating without a kind") << "开会" << true << ""
                                                  << ""
                                                  << "必须选择一种循环方式！";
        QTest::newRow("no action") << "开会" << false << "2026-06-01"
                                   << ""
                                   << "必须选择至少一种提醒方式！";
        QTest::newRow("sound and program without files") << "开会" << false << "2026-06-01"
                                                         << "35"
                                                         << "必须选择一个声音文件！";
        QTest::newRow("program without a file") << "开会" << false << "2026-06-01"
                                                << "25"
                                                << "必须选择一个程序！";
    }
    void checksInOrder() {
        QFETCH(QString, text);
        QFETCH(bool, repeating);
        QFETCH(QString, date);
        QFETCH(QString, ticked);
        QFETCH(QString, message);
        // No answers are queued, because none of these rows leads to a question.
        Editor f;
        f->Edit1->setText(text);
        (repeating ? f->RadioButton2 : f->RadioButton1)->setChecked(true);
        f->Edit5->setText(date);
        const QList<QCheckBox*> boxes = {f->CheckBox2, f->CheckBox3, f->CheckBox4, f->CheckBox5};
        for (int i = 0; i < boxes.size(); ++i)
            boxes[i]->setChecked(ticked.contains(QString::number(i + 2)));
        f->Button1->click();
        QCOMPARE(messages->texts(), QStringList{message});
        QVERIFY(f->result() != QDialog::Accepted);
        QCOMPARE(WarnCount(), 0);
    }

    // The up-down button steps the field that last had the focus, round the clock; with none
    // yet, the hour.
    void timeSteps_data() {
        // Rows for stepping and wrap-around, always as two digits: hours cycle from 0 to 23,
        // minutes and seconds from 0 to 59. For example, "23" Up gives "00" and "09" Up gives
        // "10". The last row enters no field, so the step goes to the hour.
        QTest::addColumn<QString>("field");  // entered before the click; empty: none
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hour up from 23") << "Edit2"
                                         << "23"
                                         << "Up"
                                         << "00";
        QTest::newRow("hour down from 00") << "Edit2"
                                           << "00"
                                           << "Down"
                                           << "23";
        QTest::newRow("hour up from 09") << "Edit2"
                                         << "09"
                                         << "Up"
                                         << "10";
        QTest::newRow("minute up from 59") << "Edit3"
                                           << "59"
                                           << "Up"
                                           << "00";
        QTest::newRow("minute down from 00") << "Edit3"
                                             << "00"
                                             << "Down"
                                             << "59";
        QTest::newRow("second up from 59") << "Edit4"
                                           << "59"
                                           << "Up"
                                           << "00";
        QTest::newRow("second down from 00") << "Edit4"
                                             << "00"
                                             << "Down"
                                             << "59";
        QTest::newRow("no field entered: the hour") << ""
                                                    << "07"
                                                    << "Up"
                                                    << "08";
    }
    void timeSteps() {
        QFETCH(QString, field);
        QFETCH(QString, start);
        QFETCH(QString, button);
        QFETCH(QString, expected);
        Editor f;
        QVERIFY(f.show());
        // With no field entered, the hour field Edit2 is the expected target, yet it never
        // receives focus.
        QLineEdit* target = field.isEmpty() ? f->Edit2 : f.child<QLineEdit>(field);
        target->setText(start);
        if (!field.isEmpty()) {
            // Entering the field and then moving to Edit1 shows that the editor remembers the last
            // time field entered, not the widget that currently has focus.
            target->setFocus();
            f->Edit1->setFocus();  // the field stays the one the buttons step
        }
        // The buttons inside UpDown1 are found by the object names "Up" and "Down", the same
        // strings the rows use.
        f->UpDown1->findChild<QToolButton*>(button)->click();
        QCOMPARE(target->text(), expected);
        // Only the target field changes; the other two keep their initial "00".
        for (QLineEdit* other : {f->Edit2, f->Edit3, f->Edit4})
            if (other != target) QCOMPARE(other->text(), "00");
        // The arrow keys in a field do the same.
        target->setText(start);
        target->setFocus();
        QTest::keyClick(target, button == "Up" ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(target->text(), expected);
    }

    // The field being set is sky blue in every skin, and goes back to its panel's colour.
    void timeFieldColours_data() { AddSkinRows(); }
    // For each skin row added by AddSkinRows, the rendered pixels are compared: the focused time
    // field is painted kmwColors::SkyBlue, and the others match the panel colour sampled behind
    // the colon label. The pixel lambda grabs the whole form and maps the point into form
    // coordinates, so it reads what is actually drawn under the style sheet.
    void timeFieldColours() {
        QFETCH(QString, styleSheet);
        AppliedSkin skin(styleSheet);
        Editor f;
        QVERIFY(f.show());
        auto* panel = f.child<QWidget>("pnlTime");
        QVERIFY(panel);
        const auto pixel = [&](QWidget* w, QPoint p) {
            return f->grab().toImage().pixelColor(w->mapTo(f.form.get(), p));
        };
        // Behind the colon between two fields lies the panel itself.
        auto* colon = panel->findChild<QLabel*>();
        QVERIFY(colon);
        const QColor panelColour = pixel(colon, {1, 1});
        f->Edit3->setFocus();
        // timeEdit reports the field the up-down button would step.
        QCOMPARE(f->timeEdit(), f->Edit3);
        QCOMPARE(pixel(f->Edit3, {1, 1}), kmwColors::SkyBlue);
        QCOMPARE(pixel(f->Edit2, {1, 1}), panelColour);
        // Once focus moves to a field that is not a time field, Edit3 loses the sky blue even
        // though, per timeSteps, it stays the field the buttons step.
        f->Edit1->setFocus();
        QCOMPARE(pixel(f->Edit3, {1, 1}), panelColour);
    }

    // A reminder that can never fire is saved only when the user insists.
    void warnsWhenItCanNeverFire_data() {
        // In one row the user answers the question with "no" and goes back; in the other, "yes"
        // saves the reminder anyway.
        QTest::addColumn<bool>("insist");
        QTest::newRow("back to the editor") << false;
        QTest::newRow("saved all the same") << true;
    }
    void warnsWhenItCanNeverFire() {
        QFETCH(bool, insist);
        Editor f;
        f->Edit1->setText("周会");
        f->RadioButton2->setChecked(true);
        // A weekly reminder with no weekday ticked cannot fire, which leads to a question rather
        // than an error.
        f->ComboBox1->setCurrentIndex(EveryWeek);  // and no weekday ticked
        messages->answers = {insist};
        f->Button1->click();
        QCOMPARE(messages->texts(),
                 QStringList{"这条提醒将不会执行：\n按周循环，却没有选择星期。\n仍要保存吗？"});
        // The message is a question, and its answer alone decides whether the reminder is saved.
        QCOMPARE(messages->entries[0].kind, MessageSink::Kind::Question);
        QCOMPARE(f->result() == QDialog::Accepted, insist);
        QCOMPARE(WarnCount(), insist ? 1 : 0);
    }

    // The weekday boxes map to stored numbers with Sunday as 1. Ticking cb7 (Sunday) and cb3 saves
    // "1,4", so cbN stands for N+1 and cb7 for 1. Loading reverses this: "7,2" ticks cb6 and cb1.
    void weekDaysBothWays() {
        Editor f;
        f->Edit1->setText("周会");
        f->RadioButton2->setChecked(true);
        f->ComboBox1->setCurrentIndex(EveryWeek);
        f->cb7->setChecked(true);  // Sunday
        f->cb3->setChecked(true);  // Wednesday
        f->Button1->click();
        QCOMPARE(f->result(), QDialog::Accepted);
        QCOMPARE((*LoadWarn(f->warnId()))->weekStr, "1,4");

        SqlExec("Update tblWarn Set FWeekStr='7,2'");
        // The record is opened in ChangeMode; because it is weekly, every weekday box is enabled.
        Editor g(f->warnId(), TWarnEditForm::ChangeMode);
        QList<bool> ticks;
        for (QCheckBox* b : {g->cb1, g->cb2, g->cb3, g->cb4, g->cb5, g->cb6, g->cb7}) {
            ticks << b->isChecked();
            QVERIFY(b->isEnabled());
        }
        QCOMPARE(ticks, QList<bool>({true, false, false, false, false, true, false}));
    }

    // Unticking an action deletes its row, ticking one adds it, and what is loaded shows the
    // rows as they are.
    void actionsThroughSaving() {
        WarnEdit e = SingleSample();
        e.actions[PlaySound] = true;
        e.waveFile = "/tmp/ding.wav";
        const int id = SaveSample(e);
        // The file chooser is replaced so that SpeedButton3 fills gong.wav without showing a
        // dialog.
        SetOpenFileChooserForTests(
            [](const OpenFileRequest&) { return QStringLiteral("/tmp/gong.wav"); });

        {
            Editor f(id, TWarnEditForm::ChangeMode);
            QVERIFY(f->CheckBox2->isChecked());
            QVERIFY(f->CheckBox3->isChecked());
            QCOMPARE(f->Edit7->text(), "/tmp/ding.wav");
            f->CheckBox2->setChecked(false);
            f->CheckBox3->setChecked(false);
            f->CheckBox4->setChecked(true);
            f->ComboBox2->setCurrentIndex(PowerOff);
            f->Button1->click();
            QCOMPARE(f->result(), QDialog::Accepted);
        }
        // After the first save, the pop-up and sound rows are deleted and only the function row,
        // exeType 2, is left.
        QCOMPARE(ActionKinds(id), QStringList{"2"});
        {
            Editor f(id, TWarnEditForm::ChangeMode);
            QVERIFY(!f->CheckBox2->isChecked());
            QVERIFY(!f->CheckBox3->isChecked());
            // The sound field comes only from a sound row, so it is empty once that row has been
            // deleted.
            QCOMPARE(f->Edit7->text(), "");
            QCOMPARE(f->ComboBox2->currentIndex(), int(PowerOff));
            QVERIFY(f->ComboBox2->isEnabled());
            f->CheckBox3->setChecked(true);
            f->SpeedButton3->click();
            f->Button1->click();
            QCOMPARE(f->result(), QDialog::Accepted);
        }
        // Two rows: the sound row first, then the function row that keeps PowerOff in intIndex.
        const auto actions = LoadWarnActions(id);
        QCOMPARE(actions->size(), 2);
        QCOMPARE(actions->at(0).exeType, int(PlaySound));
        QCOMPARE(actions->at(0).waveFile, "/tmp/gong.wav");
        QCOMPARE(actions->at(1).intIndex, int(PowerOff));

        // A reminder without any action row pops its message up.
        SqlExec("Delete From tblWarnExe");
        Editor f(id, TWarnEditForm::ChangeMode);
        QVERIFY(f->CheckBox2->isChecked());
        QVERIFY(!f->CheckBox4->isChecked());
    }

    // A repeating reminder is shown as stored; the zero days of old records are no end date.
    void loadRepeating_data() {
        // Both zero-day values from old records are shown as an empty end date; a real end date is
        // shown as stored.
        QTest::addColumn<QString>("endDate");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1899-12-30") << "1899-12-30"
                                    << "";
        QTest::newRow("1899-12-31") << "1899-12-31"
                                    << "";
        QTest::newRow("a real end") << "2027-01-31"
                                    << "2027-01-31";
    }
    void loadRepeating() {
        QFETCH(QString, endDate);
        QFETCH(QString, shown);
        SqlExec(
            "Insert Into tblWarn(FUserID, FText, FTime, FOnceWarn, FDate, FWarnType, FWeek, "
            "FStartDate, FEndDate) Values(1, '交房租', '07:05:09', 2, '2026-03-15', 6, 1, "
            "'2026-01-01', ?)",
            {endDate});
        // Max(FID) is the row just inserted, because the table starts empty.
        const int id = SqlInt("Select Max(FID) From tblWarn");
        Editor f(id, TWarnEditForm::ChangeMode);
        QCOMPARE(f->Edit1->text(), "交房租");
        QCOMPARE(QStringList({f->Edit2->text(), f->Edit3->text(), f->Edit4->text()}),
                 QStringList({"07", "05", "09"}));
        QVERIFY(f->RadioButton2->isChecked());
        QVERIFY(f->ComboBox1->isEnabled());
        QVERIFY(!f->Edit5->isEnabled());
        QCOMPARE(f->ComboBox1->currentText(), "每月");
        QVERIFY(f->CheckBox1->isChecked());
        QCOMPARE(f->Edit11->text(), "2026-03-15");
        QVERIFY(f->Edit11->isEnabled());
        QVERIFY(f->SpeedButton6->isEnabled());
        QCOMPARE(f->Edit10->text(), "2026-01-01");
        QCOMPARE(f->Edit6->text(), shown);
        // A monthly kind keeps the weekday boxes disabled, and loading raises no message.
        QVERIFY(!f->cb1->isEnabled());
        QVERIFY(messages->entries.isEmpty());
    }

    // Each date button fills its own field from the picker, which opens on the field's day
    // (today when empty); a cancelled picker leaves the field as it was.
    void dateButtons_data() {
        // opensOn is the date the picker is asked to start on: the field's own date, or Now_'s
        // date when the field is empty. An invalid QDate as the answer stands for a cancelled
        // picker, which must leave the field unchanged.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QDate>("answer");
        QTest::addColumn<QDate>("opensOn");
        QTest::addColumn<QString>("after");
        const QDate chosen(2026, 7, 9);
        QTest::newRow("single day") << "SpeedButton1"
                                    << "Edit5"
                                    << "" << chosen << Now_.date() << "2026-07-09";
        QTest::newRow("start date") << "SpeedButton5"
                                    << "Edit10"
                                    << "2026-01-02" << chosen << QDate(2026, 1, 2) << "2026-07-09";
        QTest::newRow("end date") << "SpeedButton2"
                                  << "Edit6"
                                  << "" << chosen << Now_.date() << "2026-07-09";
        QTest::newRow("reminder date") << "SpeedButton6"
                                       << "Edit11"
                                       << "" << chosen << Now_.date() << "2026-07-09";
        QTest::newRow("cancelled, a day kept")
            << "SpeedButton5"
            << "Edit10"
            << "2026-01-02" << QDate() << QDate(2026, 1, 2) << "2026-01-02";
        QTest::newRow("cancelled, empty kept") << "SpeedButton1"
                                               << "Edit5"
                                               << "" << QDate() << Now_.date() << "";
    }
    void dateButtons() {
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, before);
        QFETCH(QDate, answer);
        QFETCH(QDate, opensOn);
        QFETCH(QString, after);
        QList<QDate> asked;
        // Replaces the picker through Features; it records each start date it is asked for and
        // returns the row's answer. cleanup clears this hook.
        Features().setDatePicker([&](QDate start) {
            asked << start;
            return answer;
        });
        Editor f;
        // Every button except SpeedButton1 sits on the repeating side, so that side is enabled
        // with the yearly kind, which also enables Edit11.
        if (button != "SpeedButton1") {
            f->RadioButton2->setChecked(true);
            f->ComboBox1->setCurrentIndex(EveryYear);
        }
        QLineEdit* field = f.child<QLineEdit>(edit);
        field->setText(before);
        f.child<QToolButton>(button)->click();
        QCOMPARE(asked, QList<QDate>{opensOn});
        QCOMPARE(field->text(), after);
        // A date button fills only its own field; the other three stay empty.
        for (const char* other : {"Edit5", "Edit10", "Edit6", "Edit11"})
            if (edit != other) QCOMPARE(f.child<QLineEdit>(other)->text(), "");
    }

    // `folder` is the directory of the file already in the field, or empty when the field was
    // empty. An empty answer means the chooser was cancelled, which keeps the previous file.
    void fileButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("after");
        QTest::newRow("sound") << "SpeedButton3"
                               << "Edit7"
                               << ""
                               << "/home/a/ding.wav"
                               << "选择声音文件"
                               << ""
                               << "/home/a/ding.wav";
        QTest::newRow("sound, starting beside the file before") << "SpeedButton3"
                                                                << "Edit7"
                                                                << "/srv/sounds/old.mid"
                                                                << "/home/a/ding.wav"
                                                                << "选择声音文件"
                                                                << "/srv/sounds"
                                                                << "/home/a/ding.wav";
        QTest::newRow("program") << "SpeedButton4"
                                 << "Edit8"
                                 << "/usr/bin/gedit"
                                 << "/usr/bin/kate"
                                 << "选择程序"
                                 << "/usr/bin"
                                 << "/usr/bin/kate";
        QTest::newRow("program, cancelled") << "SpeedButton4"
                                            << "Edit8"
                                            << "/usr/bin/gedit"
                                            << ""
                                            << "选择程序"
                                            << "/usr/bin"
                                            << "/usr/bin/gedit";
    }
    void fileButtons() {
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, before);
        QFETCH(QString, answer);
        QFETCH(QString, title);
        QFETCH(QString, folder);
        QFETCH(QString, after);
        QList<OpenFileRequest> asked;
        SetOpenFileChooserForTests([&](const OpenFileRequest& r) {
            asked << r;
            return answer;
        });
        Editor f;
        // Both actions are ticked so both file buttons are enabled for every row.
        f->CheckBox3->setChecked(true);
        f->CheckBox5->setChecked(true);
        f.child<QLineEdit>(edit)->setText(before);
        f.child<QToolButton>(button)->click();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].title, title);
        QCOMPARE(asked[0].startFolder, folder);
        QCOMPARE(f.child<QLineEdit>(edit)->text(), after);
        if (button == "SpeedButton3")
            QCOMPARE(asked[0].filter, "声音文件(*.wav);;Midi文件(*.mid)");
        else
            QVERIFY(asked[0].filter.contains("所有文件(*)"));
    }

    // Viewing: every input is closed, and the only working button closes without saving.
    void viewMode() {
        // OnModal runs its lambda once the modal editor opened below is showing.
        WarnEdit e = SingleSample();
        e.actions[RunProgram] = true;
        e.exeName = "/usr/bin/true";
        const int id = SaveSample(e);
        bool checked = false;
        OnModal<TWarnEditForm>([&](TWarnEditForm* f) {
            checked = f->mode() == TWarnEditForm::ViewMode && f->Edit1->text() == "开会" &&
                      f->Edit8->text() == "/usr/bin/true" && !f->Button1->isEnabled() &&
                      f->Button2->isEnabled() && f->Button2->text() == "关闭(&C)";
            // Any enabled line edit, button or combo under Panel3 fails the check. Button2 must
            // stay enabled, so it lies outside Panel3 for this scan to pass.
            for (QWidget* w : f->Panel3->findChildren<QWidget*>())
                if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
                     qobject_cast<QComboBox*>(w)) &&
                    w->isEnabled())
                    checked = false;
            f->Edit1->setText("改了");  // cannot happen by hand; must not be saved either
            // Neither the Return key nor the edited text may save; Button2 then closes the view.
            QTest::keyClick(f, Qt::Key_Return);
            f->Button2->click();
        });
        // A view closed with Button2 returns false, and the stored text stays as it was.
        QVERIFY(!ExecuteWarnEdit(nullptr, id, TWarnEditForm::ViewMode));
        QVERIFY(checked);
        QCOMPARE((*LoadWarn(id))->text, "开会");
        QVERIFY(messages->entries.isEmpty());
    }

    void missingRecord_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("change") << int(TWarnEditForm::ChangeMode);
        QTest::newRow("view") << int(TWarnEditForm::ViewMode);
    }
    // No reminder 4711 exists in the fresh table, so building the editor reports the missing
    // record at once in both modes.
    void missingRecord() {
        QFETCH(int, mode);
        Editor f(4711, mode);
        QCOMPARE(messages->texts(), QStringList{"未找到相关的记录！"});
        QVERIFY(!f->Button1->isEnabled());
        QVERIFY(f->Button2->isEnabled());
        // Clicking the disabled Button1 does nothing, and no row is created.
        f->Button1->click();
        QCOMPARE(WarnCount(), 0);
    }

    // The editor as the list window opens it: reachable while open, true only when saved.
    void execute_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void execute() {
        QFETCH(bool, save);
        TWarnEditForm* reachable = nullptr;
        // WarnEditForm points to the open editor while it runs modally and is null again once it
        // closes.
        OnModal<TWarnEditForm>([&](TWarnEditForm* f) {
            reachable = WarnEditForm;
            f->Edit1->setText("交报告");
            f->Edit5->setText("2026-06-01");
            // With no time field entered, Down steps the hour from "00" to "23", so the saved time
            // is 23:00:00.
            f->UpDown1->findChild<QToolButton*>("Down")->click();
            (save ? f->Button1 : f->Button2)->click();
        });
        QCOMPARE(ExecuteWarnEdit(nullptr, -1, TWarnEditForm::NewMode), save);
        QVERIFY(reachable);
        QVERIFY(!WarnEditForm);
        QCOMPARE(WarnCount(), save ? 1 : 0);
        if (save) {
            const auto list = LoadWarnList(1);
            QCOMPARE(list->size(), 1);
            QCOMPARE(list->first().text, "交报告");
            QCOMPARE(list->first().time, QTime(23, 0, 0));
            QCOMPARE(list->first().date, QDate(2026, 6, 1));
            QVERIFY(list->first().isSingle());
            // Only the pop-up row, exeType 0, is saved, because CheckBox2 starts ticked and no
            // other action was ticked.
            QCOMPARE(ActionKinds(list->first().id), QStringList{"0"});
        }
        QVERIFY(messages->entries.isEmpty());
    }
};

// QTEST_MAIN rather than the GUI-less variant, because the tests show, focus and render real
// widgets.
QTEST_MAIN(TestWarnEditForm)
#include "tst_warneditform.moc"
