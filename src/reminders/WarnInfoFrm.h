#pragma once
// The alert the scheduler opens when reminders fire: their texts, in front of every window,
// until the user has read them or the given seconds have passed. "稍后提醒" brings the
// reminders back a few minutes later, also after a restart. Any number of alerts can be open
// at once, each a step below and to the right of the one before; each frees itself when
// closed.

#include "WarnRecords.h"

#include <QDialog>

class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

class TWarnInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TWarnInfoForm(QWidget* owner = nullptr);

    // The texts of the reminders, one per line (lines may end in CR LF).
    void setInfo(const QString& text);
    QString info() const { return text_; }
    // What "稍后提醒" brings back (without it: the texts shown, and no sound).
    void setRemindAgain(const WarnSnooze& again) { again_ = again; }

    void btnOkClick();
    void Timer1Timer();
    // Brings the reminders back `minutes` from now, and closes.
    void remindLater(int minutes);

    // The places of alerts open at the same time lie this far apart.
    static constexpr int CascadeStep = 24;

    QLabel* lblInfo = nullptr;
    QPushButton* btnOk;     // "知道了"
    QToolButton* btnLater;  // "稍后提醒", with the choices of minutes as its menu
    QMenu* pmLater;
    QTimer* Timer1;

signals:
    // The user has read the alert ("知道了" or "稍后提醒"); not sent when it closes by itself.
    void acknowledged();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Maroon text, on the window's colour where it can be read there, else on white.
    void matchInk();

    QString text_;
    WarnSnooze again_;
    // The place of this alert among the open ones (0 the first); -1 before it is shown.
    int place_ = -1;
};

// Opens a further alert with `text`, owned by `owner`; it closes by itself after `seconds`
// unless `keepOpen` (or `seconds` is 0). Its place is the first one no open alert holds.
TWarnInfoForm* ShowWarnInfo(QWidget* owner, const QString& text, bool keepOpen, int seconds);
