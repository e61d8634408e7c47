/*
 * Puts a password on the clipboard and keeps only its SHA-256 digest. A single-shot timer, the
 * application's aboutToQuit signal or the destructor later calls clearIfUnchanged, which compares
 * the digest of the clipboard's current text with the stored one before clearing. The digest also
 * serves as the pending flag, so each copy is cleared and reported through finished at most once,
 * whichever caller comes first.
 */
#include "PasswordClipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace {

QByteArray Digest(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

// Null when there is no application object or it is only a QCoreApplication without a GUI; then
// copy does nothing and clearIfUnchanged reports false.
QClipboard* Clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

}  // namespace

PasswordClipboard::PasswordClipboard(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &PasswordClipboard::clearIfUnchanged);
    // The program ends before the delay is over: the password does not stay behind.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PasswordClipboard::clearIfUnchanged);
}

PasswordClipboard::~PasswordClipboard() {
    // While the application object is going, the clipboard may be gone already.
    if (pending() && !QCoreApplication::closingDown()) clearIfUnchanged();
}

PasswordClipboard& PasswordClipboard::instance() {
    static QPointer<PasswordClipboard> one;
    // The QPointer becomes null if the application deletes the object, so a later call makes a
    // fresh one instead of returning a dangling reference.
    if (!one) one = new PasswordClipboard(QCoreApplication::instance());
    return *one;
}

void PasswordClipboard::copy(const QString& password) {
    QClipboard* clipboard = Clipboard();
    if (!clipboard) return;
    auto* data = new QMimeData;
    data->setText(password);
    // Klipper and others keep no history of an entry so marked.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    clipboard->setMimeData(data);
    // A second copy overwrites the earlier digest, so only the latest password is recognised and
    // cleared.
    digest_ = Digest(password);
    timer_->start(delayMs_);
}

bool PasswordClipboard::pending() const {
    return !digest_.isEmpty();
}

void PasswordClipboard::setDelay(int ms) {
    delayMs_ = qMax(0, ms);
}

void PasswordClipboard::clearIfUnchanged() {
    if (!pending()) return;
    timer_->stop();
    // The digest is emptied before the clipboard is touched, so a later timeout, aboutToQuit or
    // destructor call finds nothing pending and returns at once.
    const QByteArray expected = std::exchange(digest_, QByteArray());
    QClipboard* clipboard = Clipboard();
    const bool ours = clipboard && Digest(clipboard->text()) == expected;
    if (ours) clipboard->clear();
    emit finished(ours);
}
