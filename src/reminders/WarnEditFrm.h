#pragma once
// The reminder editor: one reminder's message, time of day, days and actions. The list window
// opens it modally to add (mode 0), change (1) or view (2) a reminder. Saving goes through
// SaveWarn, which keeps the columns the chosen kind of reminder does not write.

#include "reminders/WarnRecords.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TWarnEditForm : public QDialog {
    Q_OBJECT
public:
    enum Mode { NewMode = 0, ChangeMode = 1, ViewMode = 2 };
    enum class UpDownButton { Up, Down };

    explicit TWarnEditForm(QWidget* owner = nullptr);
    ~TWarnEditForm() override;

    // Takes the reminder and the mode: loads the reminder (change and view), says so when it
    // is gone, and makes everything read-only for viewing.
    void Setup(int warnId, int mode);
    int warnId() const { return FWarnID; }
    int mode() const { return FMode; }
    // The time field the up-down button changes: the one that last had the focus.
    QLineEdit* timeEdit() const { return FTimeEdit; }

    // 确定: checks the input, saves and closes; a failed check leaves the editor open.
    void Button1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void ComboBox1Change();
    void CheckBox3Click();
    void CheckBox4Click();
    void CheckBox5Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void UpDown1Click(UpDownButton button);
    void Edit2Enter(QLineEdit* field);
    void Edit2Exit(QLineEdit* field);

    QWidget* Panel3;
    QGroupBox* GroupBox1;  // " 提醒基本信息 "
    QGroupBox* GroupBox2;  // " 提醒日期 "
    QGroupBox* GroupBox3;  // " 提醒方式 "
    QLineEdit* Edit1;      // the message
    QLineEdit* Edit2;      // hour
    QLineEdit* Edit3;      // minute
    QLineEdit* Edit4;      // second
    QWidget* UpDown1;      // its buttons are the children "Up" and "Down"
    QRadioButton* RadioButton1;
    QLineEdit* Edit5;  // the single reminder's day
    QToolButton* SpeedButton1;
    QRadioButton* RadioButton2;
    QComboBox* ComboBox1;  // the repeat kinds
    QCheckBox* CheckBox1;  // "周末除外"
    QLineEdit* Edit10;     // start date
    QToolButton* SpeedButton5;
    QLineEdit* Edit6;  // end date
    QToolButton* SpeedButton2;
    QLabel* Label10;
    QLineEdit* Edit11;  // the day of the monthly and yearly kinds
    QToolButton* SpeedButton6;
    QLabel* Label11;
    // Monday … Saturday ("1" … "6") and Sunday ("日").
    QCheckBox* cb1;
    QCheckBox* cb2;
    QCheckBox* cb3;
    QCheckBox* cb4;
    QCheckBox* cb5;
    QCheckBox* cb6;
    QCheckBox* cb7;
    QCheckBox* CheckBox2;  // pop up the message
    QCheckBox* CheckBox3;  // play a sound
    QLineEdit* Edit7;
    QToolButton* SpeedButton3;
    QCheckBox* CheckBox4;  // run a function of the program
    QComboBox* ComboBox2;
    QCheckBox* CheckBox5;  // run a program
    QLineEdit* Edit8;
    QToolButton* SpeedButton4;
    QLineEdit* Edit9;  // its parameters
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadWarn(const WarnRecord& warn, const QList<WarnAction>& actions);
    WarnEdit editOf() const;
    void ClearActions();
    void ClearWeekDays();
    void SetWeekDays(const QString& weekStr);
    QString GetWeekDays() const;
    QCheckBox* weekBox(int day) const;  // 1 = Sunday … 7 = Saturday
    void pickDate(QLineEdit* edit);
    void pickFile(QLineEdit* edit, const QString& title, const QString& filter);

    int FMode = NewMode;
    int FWarnID = -1;
    QLineEdit* FTimeEdit = nullptr;
};

// The open editor, while there is one: the list window brings it to the front.
inline TWarnEditForm* WarnEditForm = nullptr;

// Opens the editor modally for the reminder `warnId` (-1 for a new one) in `mode`; true when
// the user saved it.
bool ExecuteWarnEdit(QWidget* owner, int warnId, int mode);
