#pragma once
// The alert the scheduler opens when reminders fire: their texts, in front of every window,
// until the user has read them or the given seconds have passed. "稍后提醒" shows the same
// texts again a few minutes later. Any number of alerts can be open at once; each frees itself
// when closed.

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

    void btnOkClick();
    void Timer1Timer();
    // Puts the texts into today's list again `minutes` from now, and closes.
    void remindLater(int minutes);

    QLabel* lblInfo = nullptr;
    QPushButton* btnOk;       // "知道了"
    QToolButton* btnLater;    // "稍后提醒", with the choices of minutes as its menu
    QMenu* pmLater;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Maroon text, on the window's colour where it can be read there, else on white.
    void matchInk();

    QString text_;
    bool placed_ = false;
};

// Opens a further alert with `text`, owned by `owner`; it closes by itself after `seconds`
// unless `keepOpen` (or `seconds` is 0).
TWarnInfoForm* ShowWarnInfo(QWidget* owner, const QString& text, bool keepOpen, int seconds);
