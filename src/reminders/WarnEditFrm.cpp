/*
 * Builds and runs the reminder editor: the message and the time of day, a single date or a
 * repeating kind with its dates and weekdays, and four actions. Setup() loads a stored reminder
 * unless the mode is NewMode, and in ViewMode it disables everything except closing. Radio
 * buttons, check boxes and the kind list only switch which fields are enabled. editOf() reads
 * every field into a WarnEdit, and Button1Click() checks that edit, warns about a reminder that
 * never fires, and saves it with SaveWarn. The three time fields are read-only: they change only
 * through the up-down buttons or the arrow keys, handled by an event filter that also marks the
 * field being set.
 */
#include "WarnEditFrm.h"

#include "core/Clock.h"
#include "core/MessageSink.h"
#include "gui/BaseFrm.h"
#include "gui/DiscardQuestion.h"
#include "gui/FeatureRegistry.h"
#include "gui/FileDialogs.h"
#include "gui/kmwDateCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Dates are written into the read-only date edits in this form and read back with it; any other
// text reads as an invalid date.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// A time field as its own panel shows it: no frame, the panel's colour behind the digits. The
// field being set is sky blue, in every skin.
const QString TimeFieldLook =
    QStringLiteral("QLineEdit { border: none; padding: 0; margin: 0; background: transparent; }");
// Swapped in by Edit2Enter and swapped back by Edit2Exit.
const QString TimeFieldFocusedLook =
    QStringLiteral("QLineEdit { border: none; padding: 0; margin: 0; background: %1; color: %2; }")
        .arg(kmwColors::SkyBlue.name(), kmwColors::Black.name());

// An empty field gives an invalid QDate.
QDate DateIn(const QLineEdit* edit) {
    return QDate::fromString(edit->text().trimmed(), DateFormat);
}

// Pads to two digits: 7 becomes "07", 23 stays "23".
QString TwoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A field that does not hold a number counts as 0.
int SafeStrToInt(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // For example "" or "ab" gives 0, and " 9 " gives 9.
    return ok ? value : 0;
}

QLineEdit* NewEdit(const QString& name, QWidget* parent, bool readOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    return edit;
}

QLineEdit* NewDateEdit(const QString& name, QWidget* parent) {
    QLineEdit* edit = NewEdit(name, parent, true);
    // Wide enough for a date in DateFormat plus 16 pixels.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 16);
    return edit;
}

QToolButton* NewPickButton(const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    return button;
}

QCheckBox* NewCheckBox(const QString& name, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// An edit with the button that fills it.
QHBoxLayout* WithButton(QLineEdit* edit, QToolButton* button) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(edit);
    row->addWidget(button);
    return row;
}

// The two arrows beside the time fields. They never take the focus, so that the field being
// set stays marked while the user clicks them.
QWidget* NewUpDown(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("UpDown1"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Up first, then Down. The constructor finds the two buttons by these object names with
    // findChild.
    for (const auto& [name, arrow] : {std::pair{"Up", Qt::UpArrow}, {"Down", Qt::DownArrow}}) {
        auto* button = new QToolButton(box);
        button->setObjectName(QString::fromLatin1(name));
        button->setArrowType(arrow);
        button->setFocusPolicy(Qt::NoFocus);
        // Holding an arrow steps the field again and again.
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        column->addWidget(button);
    }
    return box;
}

}  // namespace

// Set first; the destructor clears it only while it still points here.
TWarnEditForm::TWarnEditForm(QWidget* owner) : QDialog(owner) {
    WarnEditForm = this;
    setObjectName(QStringLiteral("WarnEditForm"));
    setWindowTitle(tr("提醒信息"));
    setFont(ProgramFont());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));

    // The message and the time of day.
    GroupBox1 = new QGroupBox(tr(" 提醒基本信息 "), Panel3);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Edit1 = NewEdit(QStringLiteral("Edit1"), GroupBox1, false);
    // The message is limited to 100 characters.
    Edit1->setMaxLength(100);
    // The three fields sit on a panel drawn as one edit: a read-only edit that takes no focus.
    auto* timePanel = new QLineEdit(GroupBox1);
    timePanel->setObjectName(QStringLiteral("pnlTime"));
    timePanel->setReadOnly(true);
    timePanel->setFocusPolicy(Qt::NoFocus);
    auto* timeRow = new QHBoxLayout(timePanel);
    timeRow->setContentsMargins(4, 2, 4, 2);
    timeRow->setSpacing(0);
    // Each field is just wide enough for two digits plus 4 pixels.
    const int fieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("00")) + 4;
    QLineEdit** fields[] = {&Edit2, &Edit3, &Edit4};
    for (int i = 0; i < 3; ++i) {
        // Edit2, Edit3 and Edit4 hold the hour, minute and second. They are read-only, so typing
        // cannot put other text in them.
        QLineEdit* field = NewEdit(QStringLiteral("Edit%1").arg(i + 2), timePanel, true);
        field->setText(QStringLiteral("00"));
        field->setMaxLength(2);
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(fieldWidth);
        field->setStyleSheet(TimeFieldLook);
        // Lets eventFilter see focus changes and the arrow keys of each field.
        field->installEventFilter(this);
        *fields[i] = field;
        // A separator goes before the minute and before the second, but not before the hour.
        if (i > 0) timeRow->addWidget(new QLabel(tr("："), timePanel));
        timeRow->addWidget(field);
    }
    // The panel is fixed to the size of its row, so it looks like one edit that holds exactly the
    // three fields.
    timePanel->setFixedSize(timeRow->sizeHint());
    UpDown1 = NewUpDown(GroupBox1);
    auto* basic = new QGridLayout(GroupBox1);
    basic->addWidget(new QLabel(tr("提醒信息"), GroupBox1), 0, 0);
    basic->addWidget(Edit1, 0, 1, 1, 3);
    basic->addWidget(new QLabel(tr("提醒时间"), GroupBox1), 1, 0);
    basic->addWidget(timePanel, 1, 1);
    basic->addWidget(UpDown1, 1, 2);
    basic->setColumnStretch(3, 1);

    // The days.
    GroupBox2 = new QGroupBox(tr(" 提醒日期 "), Panel3);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    RadioButton1 = new QRadioButton(tr("单一提醒："), GroupBox2);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // A new reminder starts as a single one.
    RadioButton1->setChecked(true);
    Edit5 = NewDateEdit(QStringLiteral("Edit5"), GroupBox2);
    SpeedButton1 = NewPickButton(QStringLiteral("SpeedButton1"), GroupBox2);
    RadioButton2 = new QRadioButton(tr("循环提醒："), GroupBox2);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    ComboBox1 = new QComboBox(GroupBox2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({tr("每1小时"), tr("每2小时"), tr("每6小时"), tr("每12小时"), tr("每天"),
                         tr("每周"), tr("每月"), tr("每年"), tr("农历每年")});
    // No kind is chosen at first; index -1 is what Button1Click refuses for a repeating reminder.
    ComboBox1->setCurrentIndex(-1);
    // The drop-down list is tall enough for WarnTypeCount items without scrolling.
    ComboBox1->setMaxVisibleItems(WarnTypeCount);
    CheckBox1 = NewCheckBox(QStringLiteral("CheckBox1"), tr("周末除外"), GroupBox2);
    Edit10 = NewDateEdit(QStringLiteral("Edit10"), GroupBox2);
    SpeedButton5 = NewPickButton(QStringLiteral("SpeedButton5"), GroupBox2);
    Edit6 = NewDateEdit(QStringLiteral("Edit6"), GroupBox2);
    SpeedButton2 = NewPickButton(QStringLiteral("SpeedButton2"), GroupBox2);
    Label10 = new QLabel(tr("按月或年(农历)循环时指定提醒日期"), GroupBox2);
    Label10->setObjectName(QStringLiteral("Label10"));
    Edit11 = NewDateEdit(QStringLiteral("Edit11"), GroupBox2);
    SpeedButton6 = NewPickButton(QStringLiteral("SpeedButton6"), GroupBox2);
    Label11 = new QLabel(tr("按周循环时选择星期"), GroupBox2);
    Label11->setObjectName(QStringLiteral("Label11"));
    // weekBox() maps day 1 to cb7 (caption 日) and days 2 to 7 to cb1 through cb6; the captions
    // here are only what the user sees.
    QCheckBox** weekBoxes[] = {&cb1, &cb2, &cb3, &cb4, &cb5, &cb6, &cb7};
    const QString weekCaptions[] = {tr("1"), tr("2"), tr("3"), tr("4"), tr("5"), tr("6"), tr("日")};
    auto* weekRow = new QHBoxLayout;
    weekRow->setSpacing(4);
    for (int i = 0; i < 7; ++i) {
        *weekBoxes[i] = NewCheckBox(QStringLiteral("cb%1").arg(i + 1), weekCaptions[i], GroupBox2);
        weekRow->addWidget(*weekBoxes[i]);
    }
    weekRow->addStretch();

    auto* days = new QGridLayout(GroupBox2);
    days->setHorizontalSpacing(6);
    days->addWidget(RadioButton1, 0, 0);
    days->addLayout(WithButton(Edit5, SpeedButton1), 0, 1);
    days->addWidget(RadioButton2, 1, 0);
    auto* kindLabel = new QLabel(tr("循环方式"), GroupBox2);
    days->addWidget(kindLabel, 2, 0, Qt::AlignRight);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(ComboBox1, 1);
    kindRow->addSpacing(12);
    kindRow->addWidget(CheckBox1);
    days->addLayout(kindRow, 2, 1, 1, 3);
    days->addWidget(new QLabel(tr("开始日期"), GroupBox2), 3, 0, Qt::AlignRight);
    days->addLayout(WithButton(Edit10, SpeedButton5), 3, 1);
    days->addWidget(new QLabel(tr("截止日期"), GroupBox2), 3, 2, Qt::AlignRight);
    days->addLayout(WithButton(Edit6, SpeedButton2), 3, 3);
    // The hint label spans three columns, so the day field for monthly or yearly reminders lines
    // up under the end date.
    days->addWidget(Label10, 4, 0, 1, 3, Qt::AlignRight);
    days->addLayout(WithButton(Edit11, SpeedButton6), 4, 3);
    days->addWidget(Label11, 5, 0, 1, 2);
    days->addLayout(weekRow, 6, 0, 1, 4);
    days->setColumnStretch(3, 1);

    // The actions.
    GroupBox3 = new QGroupBox(tr(" 提醒方式 "), Panel3);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    CheckBox2 = NewCheckBox(QStringLiteral("CheckBox2"), tr("弹出文字信息"), GroupBox3);
    // Showing the text is on by default, which matches the enabled state set below.
    CheckBox2->setChecked(true);
    CheckBox3 = NewCheckBox(QStringLiteral("CheckBox3"), tr("播放声音文件(请选择)"), GroupBox3);
    Edit7 = NewEdit(QStringLiteral("Edit7"), GroupBox3, true);
    SpeedButton3 = NewPickButton(QStringLiteral("SpeedButton3"), GroupBox3);
    CheckBox4 = NewCheckBox(QStringLiteral("CheckBox4"), tr("执行本软件的功能项"), GroupBox3);
    ComboBox2 = new QComboBox(GroupBox3);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(
        {tr("内存整理"), tr("工作日志"), tr("关机"), tr("重起"), tr("注销"), tr("锁定计算机")});
    // The default function, also used by LoadWarn when a stored index is out of range.
    ComboBox2->setCurrentIndex(MemoryDefrag);
    CheckBox5 = NewCheckBox(QStringLiteral("CheckBox5"), tr("执行程序"), GroupBox3);
    Edit8 = NewEdit(QStringLiteral("Edit8"), GroupBox3, true);
    SpeedButton4 = NewPickButton(QStringLiteral("SpeedButton4"), GroupBox3);
    // The parameters stay editable (the program path is only picked with a dialog); an empty value
    // is allowed.
    Edit9 = NewEdit(QStringLiteral("Edit9"), GroupBox3, false);

    auto* actions = new QGridLayout(GroupBox3);
    actions->addWidget(CheckBox2, 0, 0, 1, 3);
    actions->addWidget(CheckBox3, 1, 0, 1, 2);
    actions->addLayout(WithButton(Edit7, SpeedButton3), 1, 2);
    actions->addWidget(CheckBox4, 2, 0, 1, 2);
    actions->addWidget(ComboBox2, 2, 2, Qt::AlignLeft);
    actions->addWidget(CheckBox5, 3, 0);
    actions->addWidget(new QLabel(tr("选择程序"), GroupBox3), 3, 1, Qt::AlignRight);
    actions->addLayout(WithButton(Edit8, SpeedButton4), 3, 2);
    actions->addWidget(new QLabel(tr("程序运行参数(可以空)"), GroupBox3), 4, 0, 1, 2);
    actions->addWidget(Edit9, 4, 2);
    actions->setColumnStretch(2, 1);

    auto* panel = new QVBoxLayout(Panel3);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(GroupBox1);
    panel->addWidget(GroupBox2);
    panel->addWidget(GroupBox3);

    Button1 = new QPushButton(tr("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter presses OK.
    Button1->setDefault(true);
    Button2 = new QPushButton(tr("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel3);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The initial state of a new reminder: single, the message popped up, everything that
    // belongs to the repeating kinds and the other actions switched off.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ComboBox1, Edit10, SpeedButton5, Edit6, SpeedButton2, Label10, Edit11, SpeedButton6,
             Label11, Edit7, SpeedButton3, ComboBox2, Edit8, Edit9, SpeedButton4})
        w->setEnabled(false);
    // Also disables Label11 and the weekday boxes until the weekly kind is chosen.
    ClearWeekDays();

    // toggled fires for both radio buttons on each switch, so only the one turned on acts.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButton1Click();
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButton2Click();
    });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TWarnEditForm::ComboBox1Change);
    // Connected to toggled rather than to clicks, so LoadWarn's setChecked and ClearActions also
    // switch the matching fields.
    connect(CheckBox3, &QCheckBox::toggled, this, &TWarnEditForm::CheckBox3Click);
    connect(CheckBox4, &QCheckBox::toggled, this, &TWarnEditForm::CheckBox4Click);
    connect(CheckBox5, &QCheckBox::toggled, this, &TWarnEditForm::CheckBox5Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TWarnEditForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TWarnEditForm::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TWarnEditForm::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TWarnEditForm::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TWarnEditForm::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TWarnEditForm::SpeedButton6Click);
    // The up-down buttons are found by the object names NewUpDown gave them.
    connect(UpDown1->findChild<QToolButton*>(QStringLiteral("Up")), &QToolButton::clicked, this,
            [this] { UpDown1Click(UpDownButton::Up); });
    connect(UpDown1->findChild<QToolButton*>(QStringLiteral("Down")), &QToolButton::clicked, this,
            [this] { UpDown1Click(UpDownButton::Down); });
    connect(Button1, &QPushButton::clicked, this, &TWarnEditForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The order in which the fields appear, from the message down to the buttons.
    const QList<QWidget*> tabOrder = {
        Edit1,        Edit2,        Edit3,        Edit4,        RadioButton1, Edit5,
        SpeedButton1, RadioButton2, ComboBox1,    CheckBox1,    Edit10,       SpeedButton5,
        Edit6,        SpeedButton2, Edit11,       SpeedButton6, cb1,          cb2,
        cb3,          cb4,          cb5,          cb6,          cb7,          CheckBox2,
        CheckBox3,    Edit7,        SpeedButton3, CheckBox4,    ComboBox2,    CheckBox5,
        Edit8,        SpeedButton4, Edit9,        Button1,      Button2};
    // Each widget's tab successor is the next one in the list.
    for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
    Edit1->setFocus();
}

TWarnEditForm::~TWarnEditForm() {
    if (WarnEditForm == this) WarnEditForm = nullptr;
}

// Stores the id and the mode, then loads the reminder unless this is a new one.
void TWarnEditForm::Setup(int warnId, int mode) {
    FWarnID = warnId;
    FMode = mode;
    // ViewMode below disables the panel again.
    Panel3->setEnabled(true);
    if (mode != NewMode) {
        // Two levels: a failing result means the read failed, and an empty value means there is no
        // reminder with this id.
        const auto warn = ::LoadWarn(warnId);
        // Actions are read only for a reminder that was found; otherwise an empty, successful list
        // lets the test below see only the reminder's own result.
        const auto actions = warn && *warn ? LoadWarnActions(warnId)
                                           : Result<QList<WarnAction>>(QList<WarnAction>());
        if (!warn || !actions) {
            // Nothing may be saved over a reminder the editor could not read.
            OkOrShowError(!warn ? warn.status() : actions.status());
            Button1->setEnabled(false);
        } else if (!*warn) {
            // No record: the editor stays open with its new-reminder fields, but OK stays
            // disabled.
            ShowInfo(tr("未找到相关的记录！"));
            Button1->setEnabled(false);
        } else {
            LoadWarn(**warn, *actions);
        }
    }
    if (mode == ViewMode) {
        Panel3->setEnabled(false);
        Button1->setEnabled(false);
        Button2->setText(tr("关闭(&C)"));
        // Close becomes the default button and takes the focus, since it is the only enabled
        // button.
        Button2->setDefault(true);
        Button2->setFocus();
    }
    AskBeforeDiscard(this);
}

// Fills the fields from a stored reminder. The order matters: turning on a radio button or an
// action box runs its handler through toggled, and that handler enables the fields that belong to
// it.
void TWarnEditForm::LoadWarn(const WarnRecord& warn, const QList<WarnAction>& actions) {
    Edit1->setText(warn.text);
    Edit2->setText(TwoDigits(warn.time.hour()));
    Edit3->setText(TwoDigits(warn.time.minute()));
    Edit4->setText(TwoDigits(warn.time.second()));
    if (warn.isSingle()) {
        RadioButton1->setChecked(true);
        // An invalid stored date leaves the field empty, and saving then asks for one.
        if (warn.date.isValid()) Edit5->setText(warn.date.toString(DateFormat));
    } else {
        // Runs RadioButton2Click through toggled, which enables the kind list and the range dates.
        RadioButton2->setChecked(true);
        // A reminder with no stored kind reads as -1.
        const int kind = warn.warnType.value_or(-1);
        {
            // The kind is shown as stored; what it enables is set below.
            const QSignalBlocker quiet(ComboBox1);
            // A stored kind outside 0 to WarnTypeCount - 1 shows as no kind, so saving then asks
            // for a kind to be chosen.
            ComboBox1->setCurrentIndex(kind >= 0 && kind < WarnTypeCount ? kind : -1);
        }
        CheckBox1->setChecked(warn.week);
        // warn.date goes to Edit11, the day field of monthly and yearly kinds, and not to the
        // single-date field.
        const std::pair<QLineEdit*, QDate> dates[] = {
            {Edit11, warn.date}, {Edit10, warn.startDate}, {Edit6, warn.endDate}};
        for (const auto& [edit, date] : dates)
            if (date.isValid()) edit->setText(date.toString(DateFormat));
        // With ComboBox1Change blocked, this line and the next do its work. SetWeekDays also
        // enables the weekday boxes.
        if (kind == EveryWeek) SetWeekDays(warn.weekStr);
        if (kind >= EveryMonth && kind <= EveryLunarYear)
            for (QWidget* w : std::initializer_list<QWidget*>{Label10, Edit11, SpeedButton6})
                w->setEnabled(true);
    }

    // All four boxes are cleared first, so only the stored actions end up ticked. Through toggled,
    // clearing also disables the sound, function and program fields.
    ClearActions();
    // A reminder with no stored actions shows the text, as a new one does.
    if (actions.isEmpty()) CheckBox2->setChecked(true);
    for (const WarnAction& a : actions) {
        switch (a.exeType) {
            case ShowText:
                CheckBox2->setChecked(true);
                break;
            case PlaySound:
                CheckBox3->setChecked(true);
                Edit7->setText(a.waveFile);
                break;
            case RunFunction:
                CheckBox4->setChecked(true);
                // An index that is not a valid function shows MemoryDefrag.
                ComboBox2->setCurrentIndex(
                    a.intIndex >= 0 && a.intIndex < WarnFunctionCount ? a.intIndex : MemoryDefrag);
                break;
            case RunProgram:
                CheckBox5->setChecked(true);
                Edit8->setText(a.exeName);
                Edit9->setText(a.exeParam);
                break;
            // Action kinds this editor does not know are left out of the form.
            default:
                break;
        }
    }
}

// Reads every field, whether enabled or not, so a single reminder still carries what the repeating
// fields hold. The time fields are clamped here as well as when stepped.
WarnEdit TWarnEditForm::editOf() const {
    WarnEdit e;
    e.text = Edit1->text();
    const auto field = [](const QLineEdit* edit, int max) {
        // Examples: minute "75" gives 59, and "x" gives 0.
        return std::clamp(SafeStrToInt(edit->text()), 0, max);
    };
    e.time = QTime(field(Edit2, 23), field(Edit3, 59), field(Edit4, 59));
    e.single = RadioButton1->isChecked();
    e.singleDate = DateIn(Edit5);
    // -1 when no kind is chosen.
    e.warnType = ComboBox1->currentIndex();
    e.week = CheckBox1->isChecked();
    e.remindDate = DateIn(Edit11);
    e.startDate = DateIn(Edit10);
    e.endDate = DateIn(Edit6);
    e.weekStr = GetWeekDays();
    // The loop reads WarnExeTypeCount entries, and this array is filled with four boxes, in the
    // order text, sound, function, program.
    const QCheckBox* boxes[WarnExeTypeCount] = {CheckBox2, CheckBox3, CheckBox4, CheckBox5};
    for (int kind = 0; kind < WarnExeTypeCount; ++kind) e.actions[kind] = boxes[kind]->isChecked();
    e.waveFile = Edit7->text();
    e.intIndex = ComboBox2->currentIndex();
    e.exeName = Edit8->text();
    e.exeParam = Edit9->text();
    return e;
}

// Checks run in a fixed order and stop at the first problem; only a complete edit reaches the
// never-fires question and SaveWarn.
void TWarnEditForm::Button1Click() {
    // An empty message is refused only when the message is to be shown. Otherwise the user is
    // asked and may save without one.
    if (Edit1->text().trimmed().isEmpty()) {
        if (CheckBox2->isChecked()) {
            ShowInfo(tr("提醒信息必须输入！"));
            Edit1->setFocus();
            return;
        }
        // Yes means the user wants to type a message now, so the save stops there.
        if (AskYesNo(tr("提醒信息最好输入！您想现在输入吗？"))) {
            Edit1->setFocus();
            return;
        }
    }
    // Only the presence of text is checked; the read-only field only ever holds text written by
    // the date picker or by LoadWarn.
    if (RadioButton1->isChecked() && Edit5->text().trimmed().isEmpty()) {
        ShowInfo(tr("单一提醒必须指定提醒日期！"));
        return;
    }
    if (RadioButton2->isChecked() && ComboBox1->currentIndex() < 0) {
        ShowInfo(tr("必须选择一种循环方式！"));
        return;
    }
    if (!CheckBox2->isChecked() && !CheckBox3->isChecked() && !CheckBox4->isChecked() &&
        !CheckBox5->isChecked()) {
        ShowInfo(tr("必须选择至少一种提醒方式！"));
        return;
    }
    // The sound and program paths are checked only for being non-empty, not for whether the file
    // exists.
    if (CheckBox3->isChecked() && Edit7->text().isEmpty()) {
        ShowInfo(tr("必须选择一个声音文件！"));
        return;
    }
    if (CheckBox5->isChecked() && Edit8->text().isEmpty()) {
        ShowInfo(tr("必须选择一个程序！"));
        return;
    }
    // A reminder that can never fire is most likely a slip: the user is told, and decides.
    const WarnEdit edit = editOf();
    // NeverFires gives one reason per line; an empty list means no warning is shown.
    if (const QStringList never = NeverFires(edit, Now());
        !never.isEmpty() && !AskYesNo(tr("这条提醒将不会执行：") + u'\n' + never.join(u'\n') +
                                      u'\n' + tr("仍要保存吗？")))
        return;
    // A failed save leaves everything typed in place, so the user can try again.
    const auto saved = SaveWarn(FWarnID, edit);
    if (!OkOrShowError(saved.status())) return;
    // From here on FWarnID holds the id SaveWarn returned for the saved reminder.
    FWarnID = *saved;
    accept();
}

// Only the kind list, the range dates and the weekend box are switched; the day field and the
// weekday boxes keep the state ComboBox1Change last gave them.
void TWarnEditForm::RadioButton1Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, Edit10, SpeedButton5, Edit6,
                                                      SpeedButton2, CheckBox1})
        w->setEnabled(false);
    Edit5->setEnabled(true);
    SpeedButton1->setEnabled(true);
}

void TWarnEditForm::RadioButton2Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, Edit10, SpeedButton5, Edit6,
                                                      SpeedButton2, CheckBox1})
        w->setEnabled(true);
    Edit5->setEnabled(false);
    SpeedButton1->setEnabled(false);
}

void TWarnEditForm::ComboBox1Change() {
    const int kind = ComboBox1->currentIndex();
    // The weekday boxes keep their ticks while another kind is chosen.
    const bool weekly = kind == EveryWeek;
    Label11->setEnabled(weekly);
    for (int day = 1; day <= 7; ++day) weekBox(day)->setEnabled(weekly);
    // Kinds from EveryMonth through EveryLunarYear take the day in Edit11, as Label10 says.
    const bool dated = kind >= EveryMonth && kind <= EveryLunarYear;
    for (QWidget* w : std::initializer_list<QWidget*>{Label10, Edit11, SpeedButton6})
        w->setEnabled(dated);
}

// The sound path and its picker follow the box.
void TWarnEditForm::CheckBox3Click() {
    Edit7->setEnabled(CheckBox3->isChecked());
    SpeedButton3->setEnabled(CheckBox3->isChecked());
}

void TWarnEditForm::CheckBox4Click() {
    ComboBox2->setEnabled(CheckBox4->isChecked());
}

void TWarnEditForm::CheckBox5Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{Edit8, Edit9, SpeedButton4})
        w->setEnabled(CheckBox5->isChecked());
}

// Through toggled, unticking also disables the sound, function and program fields.
void TWarnEditForm::ClearActions() {
    for (QCheckBox* box : {CheckBox2, CheckBox3, CheckBox4, CheckBox5}) box->setChecked(false);
}

// For example, day 1 gives cb7 and day 2 gives cb1. Out-of-range days are clamped, so 0 gives cb7
// and 9 gives cb6.
QCheckBox* TWarnEditForm::weekBox(int day) const {
    QCheckBox* const byDay[] = {cb7, cb1, cb2, cb3, cb4, cb5, cb6};
    return byDay[std::clamp(day, 1, 7) - 1];
}

void TWarnEditForm::ClearWeekDays() {
    Label11->setEnabled(false);
    for (int day = 1; day <= 7; ++day) {
        weekBox(day)->setChecked(false);
        weekBox(day)->setEnabled(false);
    }
}

// Clears and enables every box first, then ticks each day that WeekDaysOf finds in weekStr,
// through weekBox's clamping.
void TWarnEditForm::SetWeekDays(const QString& weekStr) {
    Label11->setEnabled(true);
    for (int day = 1; day <= 7; ++day) {
        weekBox(day)->setChecked(false);
        weekBox(day)->setEnabled(true);
    }
    for (int day : WeekDaysOf(weekStr)) weekBox(day)->setChecked(true);
}

// Days are collected in ascending order 1 to 7. For example, ticking cb7 and cb1 gives {1, 2},
// which WeekDaysText turns into the stored text.
QString TWarnEditForm::GetWeekDays() const {
    QList<int> days;
    for (int day = 1; day <= 7; ++day)
        if (weekBox(day)->isChecked()) days << day;
    return WeekDaysText(days);
}

void TWarnEditForm::pickDate(QLineEdit* edit) {
    // The picker opens on the day the field holds; a cancelled picker leaves the field alone.
    const QDate shown = DateIn(edit);
    // The picker opens on today when the field is empty.
    const QDate chosen = Features().selectDate(shown.isValid() ? shown : Today());
    if (chosen.isValid()) edit->setText(chosen.toString(DateFormat));
}

void TWarnEditForm::SpeedButton1Click() {
    pickDate(Edit5);
}
void TWarnEditForm::SpeedButton2Click() {
    pickDate(Edit6);
}
void TWarnEditForm::SpeedButton5Click() {
    pickDate(Edit10);
}
void TWarnEditForm::SpeedButton6Click() {
    pickDate(Edit11);
}

// The dialog starts in the folder of the file already chosen; a cancelled dialog returns an empty
// name and leaves the field as it was.
void TWarnEditForm::pickFile(QLineEdit* edit, const QString& title, const QString& filter) {
    OpenFileRequest request{title, filter, {}};
    if (!edit->text().isEmpty()) request.startFolder = QFileInfo(edit->text()).absolutePath();
    const QString file = ChooseOpenFile(this, request);
    if (!file.isEmpty()) edit->setText(file);
}

void TWarnEditForm::SpeedButton3Click() {
    pickFile(Edit7, tr("选择声音文件"), tr("声音文件(*.wav);;Midi文件(*.mid)"));
}

void TWarnEditForm::SpeedButton4Click() {
#ifdef Q_OS_WIN
    // On Windows the program filter comes first, and all files are the second choice.
    pickFile(Edit8, tr("选择程序"), tr("程序文件(*.exe);;所有文件(*.*)"));
#else
    // Programs here carry no extension of their own: the dialog starts with all files.
    pickFile(Edit8, tr("选择程序"), tr("所有文件(*);;程序文件(*.exe)"));
#endif
}

// Marks the field sky blue and remembers it as the one the up-down buttons step.
void TWarnEditForm::Edit2Enter(QLineEdit* field) {
    field->setStyleSheet(TimeFieldFocusedLook);
    FTimeEdit = field;
}

// Only the colour is reset. FTimeEdit still points to this field, so the up-down buttons, which
// never take focus, keep stepping it.
void TWarnEditForm::Edit2Exit(QLineEdit* field) {
    field->setStyleSheet(TimeFieldLook);
}

void TWarnEditForm::UpDown1Click(UpDownButton button) {
    // Before any time field has had focus, the hour is stepped.
    QLineEdit* field = FTimeEdit ? FTimeEdit : Edit2;
    // The hour runs 0 to 23; minutes and seconds run 0 to 59.
    const int max = field == Edit2 ? 23 : 59;
    int value = std::clamp(SafeStrToInt(field->text()), 0, max);
    // Wraps around: hour 23 Up gives 00, and minute 00 Down gives 59.
    if (button == UpDownButton::Up)
        value = value >= max ? 0 : value + 1;
    else
        value = value <= 0 ? max : value - 1;
    field->setText(TwoDigits(value));
}

bool TWarnEditForm::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    // Only the three time fields are handled; every other event goes on to the base filter.
    if (field && (field == Edit2 || field == Edit3 || field == Edit4)) {
        switch (event->type()) {
            case QEvent::FocusIn:
                Edit2Enter(field);
                break;
            case QEvent::FocusOut:
                Edit2Exit(field);
                break;
            case QEvent::KeyPress: {
                // The arrow keys step the field as the up-down buttons do.
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Up || key == Qt::Key_Down) {
                    FTimeEdit = field;
                    UpDown1Click(key == Qt::Key_Up ? UpDownButton::Up : UpDownButton::Down);
                    // The key is consumed, so the read-only edit never sees it.
                    return true;
                }
                break;
            }
            default:
                break;
        }
    }
    // All other events, and every event of other objects, are passed on unchanged.
    return QDialog::eventFilter(watched, event);
}

bool ExecuteWarnEdit(QWidget* owner, int warnId, int mode) {
    // On the heap: when the owner goes while the editor is open, the editor goes with it.
    QPointer<TWarnEditForm> form = new TWarnEditForm(owner);
    // Shown before loading, so that "未找到相关的记录！" stands over the editor it concerns.
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    form->Setup(warnId, mode);
    // Setup's message boxes run an event loop in which the owner, and the editor with it, may be
    // destroyed; the QPointer is then null.
    if (!form) return false;
    // exec() on a dialog already shown runs its modal loop until OK or Cancel.
    const bool saved = form->exec() == QDialog::Accepted;
    delete form.data();
    return saved;
}
