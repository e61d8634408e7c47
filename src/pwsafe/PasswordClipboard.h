#pragma once
// "复制密码": a password put on the clipboard is taken off again after a while, as password
// managers do, so that it is not pasted somewhere by accident days later. The clipboard is
// cleared only when it still holds that password: whatever the user copied since is left
// alone. The password itself is not kept, only a digest to recognise it.

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;

class PasswordClipboard : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultDelayMs = 30 * 1000;

    explicit PasswordClipboard(QObject* parent = nullptr);
    // Clears the clipboard when it still holds the last password (also when the program quits).
    ~PasswordClipboard() override;

    // The one of the program; lives until the application object goes, so that closing the
    // safe's window does not cancel the clearing.
    static PasswordClipboard& instance();

    // Puts `password` on the clipboard (marked as a secret for clipboard managers that know
    // the mark) and starts the delay; a second copy starts it again.
    void copy(const QString& password);
    // Whether a password is waiting to be cleared.
    bool pending() const;

    int delay() const { return delayMs_; }
    void setDelay(int ms);  // for the next copy

    // What the timer does when the delay is over; public so that a test can run it at once.
    void clearIfUnchanged();

signals:
    // The delay is over: `cleared` tells whether the clipboard still held the password.
    void finished(bool cleared);

private:
    QTimer* timer_;
    QByteArray digest_;  // of the password on the clipboard, empty when none is pending
    int delayMs_ = DefaultDelayMs;
};
