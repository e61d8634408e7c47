#include "WarnInfoFrm.h"

#include "WarnSchedule.h"
#include "core/Clock.h"
#include "core/MessageSink.h"
#include "gui/BaseFrm.h"
#include "gui/ProgramStyle.h"
#include "gui/kmwDateCtrl.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// How long "稍后提醒" waits, in minutes.
constexpr int LaterChoices[] = {5, 10, 30};

}  // namespace

TWarnInfoForm::TWarnInfoForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("WarnInfoForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("提醒信息"));
    setFont(ProgramFont());
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    // The texts are the user's own: never read as markup.
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setWordWrap(true);
    lblInfo->setFixedWidth(185);
    // Several reminders of one minute may need more lines than the designed height holds.
    lblInfo->setMinimumHeight(89);

    btnOk = new QPushButton(tr("知道了"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnLater = new QToolButton(this);
    btnLater->setObjectName(QStringLiteral("btnLater"));
    btnLater->setText(tr("稍后提醒"));
    btnLater->setPopupMode(QToolButton::InstantPopup);
    btnLater->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnLater->setMinimumHeight(btnOk->sizeHint().height());
    pmLater = new QMenu(btnLater);
    pmLater->setObjectName(QStringLiteral("pmLater"));
    for (int minutes : LaterChoices) {
        QAction* later = pmLater->addAction(tr("%1分钟后").arg(minutes));
        later->setObjectName(QStringLiteral("miLater%1").arg(minutes));
        connect(later, &QAction::triggered, this, [this, minutes] { remindLater(minutes); });
    }
    btnLater->setMenu(pmLater);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnLater);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, &TWarnInfoForm::btnOkClick);
    connect(Timer1, &QTimer::timeout, this, &TWarnInfoForm::Timer1Timer);
    // Someone choosing when to be reminded again is reading the alert: it stays.
    connect(pmLater, &QMenu::aboutToShow, Timer1, &QTimer::stop);
    btnOk->setFocus();
}

void TWarnInfoForm::setInfo(const QString& text) {
    text_ = text;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblInfo->setText(shown);
}

void TWarnInfoForm::btnOkClick() {
    emit acknowledged();
    close();
}

void TWarnInfoForm::Timer1Timer() {
    close();
}

void TWarnInfoForm::remindLater(int minutes) {
    WarnSnooze again = again_;
    if (again.text.isEmpty() && again.warnIds.isEmpty()) again.text = text_;
    again.at = Now().addSecs(qint64(minutes) * 60);
    // Put off in memory whatever storing it says: only a restart would lose it.
    OkOrShowError(RemindLater(again));
    emit acknowledged();
    close();
}

void TWarnInfoForm::matchInk() {
    // Window flags set in the constructor change the style before the label exists.
    if (!lblInfo) return;
    const QColor behind = palette().color(QPalette::Window);
    const QString look =
        ContrastRatio(behind, kmwColors::Maroon) >= 4.5
            ? QStringLiteral("QLabel { color: %1; background: transparent; }")
                  .arg(kmwColors::Maroon.name())
            : QStringLiteral("QLabel { color: %1; background: %2; border-radius: 3px; }")
                  .arg(kmwColors::Maroon.name(), kmwColors::White.name());
    if (lblInfo->styleSheet() != look) lblInfo->setStyleSheet(look);
}

void TWarnInfoForm::showEvent(QShowEvent* event) {
    matchInk();
    QDialog::showEvent(event);
    if (place_ >= 0 || event->spontaneous()) return;
    // In the middle of the screen, whatever window owns it; alerts open at the same time step
    // down and to the right, each in the first place free, so that none lies on another.
    QSet<int> taken;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* other = qobject_cast<TWarnInfoForm*>(w);
            other && other != this && other->isVisible())
            taken.insert(other->place_);
    place_ = 0;
    while (taken.contains(place_)) ++place_;
    QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target) return;
    adjustSize();
    const QRect area = target->availableGeometry();
    QPoint at = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameSize(), area).topLeft();
    // Far down the screen the steps begin again near the middle.
    const int room = std::max(1, (area.bottom() - at.y() - frameSize().height()) / CascadeStep);
    at += QPoint(CascadeStep, CascadeStep) * (place_ % (room + 1));
    at.rx() += CascadeStep / 2 * (place_ / (room + 1));
    move(at);
}

void TWarnInfoForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A skin chosen while the alert is open.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) matchInk();
}

TWarnInfoForm* ShowWarnInfo(QWidget* owner, const QString& text, bool keepOpen, int seconds) {
    auto* form = new TWarnInfoForm(owner);
    form->setInfo(text);
    form->Timer1->setInterval(std::max(0, seconds) * 1000);
    // A time of 0 seconds would close the alert at once: it stays until "知道了" instead.
    if (!keepOpen && seconds > 0) form->Timer1->start();
    form->show();
    return form;
}
