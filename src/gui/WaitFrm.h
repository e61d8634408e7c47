#pragma once
// The count-down window shown before an automatic action (shutting down, restarting): the
// action goes ahead at the end of the count-down unless the user stops it.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TWaitForm : public QDialog {
    Q_OBJECT
public:
    explicit TWaitForm(QWidget* parent = nullptr);

    // Caption, task text and count-down length; the bar starts empty.
    void Setup(const QString& caption, const QString& prompt, int seconds);

    QLabel* lblHint;        // the fixed instruction line
    QLabel* lblWaitPrompt;  // the task
    QLabel* lblTime;        // the length of the count-down; it does not count down itself
    QProgressBar* pbWait;
    QPushButton* btnOk;      // go ahead now
    QPushButton* btnCancel;  // stop; the default button, so Enter stops too
    QTimer* Timer1;

public slots:
    // One second of the count-down; at the end the action goes ahead.
    void Timer1Timer();

protected:
    // The title-bar close button means go ahead.
    void closeEvent(QCloseEvent* event) override;

private:
    int elapsed_ = 0;
};

// Shows the count-down window; true means perform the action now (确定, the end of the
// count-down, or the window closed from its title bar), false means stop (取消, Enter, Esc).
bool ExecuteWait(const QString& caption, const QString& prompt, int seconds);
