/*
 * Keeps the program's tray icon, its tip and the balloon messages, and turns the tray back end's
 * activations into mouse signals. Setters store a value and push it to the back end only while the
 * icon is shown, so AddIcon later sends the current icon and tip. A single-shot timer holds each
 * balloon's place on desktops where balloons replace each other, and later balloons wait in a
 * queue that NextBalloon drains. A second timer cycles through the icon list, and an event filter
 * on the owner hides it into the tray when it is minimised.
 */
#include "kmwTrayIconOk.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace {

// Cuts at `max` UTF-16 units. For example, with max 127 and a surrogate pair starting at index
// 126, the result keeps only 126 units.
QString Cut(const QString& text, int max) {
    if (text.size() <= max) return text;
    QString cut = text.left(max);
    if (cut.back().isHighSurrogate()) cut.chop(1);  // never half a character
    return cut;
}

}  // namespace

TkmwTrayIconOk::TkmwTrayIconOk(QWidget* owner, std::unique_ptr<TrayBackend> backend)
    : QObject(owner),
      backend_(backend ? std::move(backend) : makeSystemTray()),
      owner_(owner),
      cycleTimer_(new QTimer(this)),
      balloonTimer_(new QTimer(this)) {
    // The back end calls these lambdas, which forward its activations and sticky-balloon events
    // into this object's slots and signals.
    backend_->activated = [this](QSystemTrayIcon::ActivationReason r) { Activated(r); };
    backend_->balloonAction = [this](quint32 id, const QString& key) {
        emit OnBalloonAction(id, key);
    };
    backend_->balloonClosed = [this](quint32 id) { emit OnBalloonClosed(id); };
    connect(cycleTimer_, &QTimer::timeout, this, &TkmwTrayIconOk::CycleStep);
    balloonTimer_->setSingleShot(true);
    connect(balloonTimer_, &QTimer::timeout, this, &TkmwTrayIconOk::NextBalloon);
    if (owner) owner->installEventFilter(this);
}

// The icon is taken away only if it is still shown.
TkmwTrayIconOk::~TkmwTrayIconOk() {
    if (iconVisible_) backend_->remove();
}

void TkmwTrayIconOk::setHint(const QString& hint) {
    hint_ = hint;
    UpdateIcon();
}

void TkmwTrayIconOk::setShowHint(bool on) {
    showHint_ = on;
    UpdateIcon();
}

void TkmwTrayIconOk::setIcon(const QIcon& icon) {
    icon_ = icon;
    UpdateIcon();
}

void TkmwTrayIconOk::setIconVisible(bool on) {
    if (on)
        AddIcon();
    else
        RemoveIcon();
}

void TkmwTrayIconOk::setIconList(const QList<QIcon>& icons) {
    iconList_ = icons;
    iconIndex_ = 0;
}

void TkmwTrayIconOk::setIconIndex(int index) {
    // This clamps the index into the list. With 3 icons, 7 becomes 2 and -1 becomes 0. An empty
    // list gives 0.
    iconIndex_ = iconList_.isEmpty() ? 0 : qBound(0, index, int(iconList_.size()) - 1);
    UpdateIcon();
}

// Turning cycling on restarts it at the first icon. The timer runs only with a positive interval,
// so cycling switched on before any interval is set stays idle.
void TkmwTrayIconOk::setCycleIcons(bool on) {
    cycleIcons_ = on;
    if (on) iconIndex_ = 0;
    if (on && cycleTimer_->interval() > 0)
        cycleTimer_->start();
    else
        cycleTimer_->stop();
}

int TkmwTrayIconOk::cycleInterval() const {
    return cycleTimer_->interval();
}

void TkmwTrayIconOk::setCycleInterval(int ms) {
    cycleTimer_->setInterval(ms);
    // An interval of 0 or less also switches cycling off for good, since cycleIcons_ is stored as
    // false.
    setCycleIcons(cycleIcons_ && ms > 0);
}

void TkmwTrayIconOk::setPopupMenu(QMenu* menu) {
    popupMenu_ = menu;
}

bool TkmwTrayIconOk::trayAvailable() const {
    return backend_->available();
}

QString TkmwTrayIconOk::effectiveTip() const {
    return showHint_ && !hint_.isEmpty() ? Cut(hint_, MaxHint) : QString();
}

bool TkmwTrayIconOk::AddIcon() {
    iconVisible_ = true;
    return backend_->add(icon_, effectiveTip());
}

bool TkmwTrayIconOk::RemoveIcon() {
    iconVisible_ = false;
    return backend_->remove();
}

// A hidden icon has nothing to update. The stored values reach the desktop with the next AddIcon.
bool TkmwTrayIconOk::UpdateIcon() {
    if (!iconVisible_) return true;
    return backend_->update(icon_, effectiveTip());
}

// Clamps the kind to 0–3 and the timeout to 0–255 seconds, then converts it to ms. For example,
// 300 s becomes 255000 ms.
bool TkmwTrayIconOk::ShowBalloon(const QString& title, const QString& text, int iconKind,
                                 int timeoutSecs) {
    if (!enabled_) return true;
    const WaitingBalloon b{Cut(title, MaxBalloonTitle),
                           Cut(text, MaxBalloonText),
                           qBound(0, iconKind, 3),
                           qBound(0, timeoutSecs, 255) * 1000,
                           false,
                           {}};
    // The balloon waits only while another holds its place on a desktop that replaces balloons.
    // Otherwise it shows at once.
    if (balloonTimer_->isActive() && backend_->balloonsReplace()) {
        waiting_.append(b);
        return true;
    }
    return showNow(b) != 0;
}

quint32 TkmwTrayIconOk::ShowStickyBalloon(const QString& title, const QString& text, int iconKind,
                                          const QList<Notifier::Action>& actions) {
    if (!enabled_) return 0;
    const WaitingBalloon b{Cut(title, MaxBalloonTitle),
                           Cut(text, MaxBalloonText),
                           qBound(0, iconKind, 3),
                           0,
                           true,
                           actions};
    if (balloonTimer_->isActive() && backend_->balloonsReplace()) {
        waiting_.append(b);
        // A waiting sticky balloon has no id yet, so the caller gets 0 and cannot close it later.
        return 0;
    }
    return showNow(b);
}

quint32 TkmwTrayIconOk::showNow(const WaitingBalloon& b) {
    // An ordinary balloon's bool answer becomes 1 or 0.
    const quint32 shown = b.sticky
                              ? backend_->stickyBalloon(b.title, b.text, b.kind, b.actions)
                              : quint32(backend_->balloon(b.title, b.text, b.kind, b.timeoutMs));
    // A balloon of the tray's own holds its place for its time (a sticky one a while longer),
    // then the next one waiting takes it.
    if (backend_->balloonsReplace())
        balloonTimer_->start(b.sticky ? StickyBalloonMs : std::max(b.timeoutMs, MinBalloonMs));
    return shown;
}

void TkmwTrayIconOk::CloseBalloon(quint32 id) {
    if (id != 0) backend_->closeBalloon(id);
}

void TkmwTrayIconOk::NextBalloon() {
    // The hold ends even when this is called before the timer runs out. With nothing waiting, the
    // timer stays stopped and the next balloon shows at once.
    balloonTimer_->stop();
    if (!waiting_.isEmpty()) showNow(waiting_.takeFirst());
}

void TkmwTrayIconOk::MinimizeToTray() {
    if (owner_) owner_->hide();
    AddIcon();
}

void TkmwTrayIconOk::PopupMenuAtCursor() {
    if (!popupMenu_) return;
    QApplication::processEvents();
    // The owner window is never shown; the menu is a popup of its own and closes by itself
    // when the user clicks elsewhere.
    popupMenu_->popup(QCursor::pos());
    popupMenu_->activateWindow();
}

void TkmwTrayIconOk::Activated(QSystemTrayIcon::ActivationReason reason) {
    // While disabled, every click on the icon is ignored.
    if (!enabled_) return;
    // The tray reports whole clicks, not button presses: each click is delivered as its press,
    // the menu where due, the click and the release.
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            emit OnMouseDown(Qt::LeftButton);
            if (leftPopup_) PopupMenuAtCursor();
            emit OnClick();
            emit OnMouseUp(Qt::LeftButton);
            break;
        case QSystemTrayIcon::DoubleClick:
            emit OnDblClick();
            // The default action runs only when left clicks do not open the menu.
            if (popupMenu_ && !leftPopup_ && popupMenu_->defaultAction())
                popupMenu_->defaultAction()->trigger();
            break;
        case QSystemTrayIcon::Context:
            emit OnMouseDown(Qt::RightButton);
            PopupMenuAtCursor();
            emit OnMouseUp(Qt::RightButton);
            break;
        case QSystemTrayIcon::MiddleClick:
            emit OnMouseDown(Qt::MiddleButton);
            emit OnMouseUp(Qt::MiddleButton);
            break;
        default:
            break;
    }
}

// Shows the icon at the current index and then advances. For example, with 3 icons at index 2, it
// shows icon 2, emits OnCycle(0) and wraps the index to 0.
void TkmwTrayIconOk::CycleStep() {
    if (iconList_.isEmpty()) return;
    icon_ = iconList_.value(iconIndex_);
    const int next = iconIndex_ + 1 < iconList_.size() ? iconIndex_ + 1 : 0;
    emit OnCycle(next);
    UpdateIcon();
    iconIndex_ = next;
}

bool TkmwTrayIconOk::eventFilter(QObject* watched, QEvent* event) {
    // Acts only when minimising into the tray is on and a tray exists, so without one the window
    // stays minimised as usual. The hide is queued to run after the state change has been handled,
    // and the event is always passed on.
    if (watched == owner_ && event->type() == QEvent::WindowStateChange && minimizeToTray_ &&
        owner_->isMinimized() && backend_->available())
        QTimer::singleShot(0, this, &TkmwTrayIconOk::MinimizeToTray);
    return QObject::eventFilter(watched, event);
}
