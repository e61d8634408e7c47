/*
 * Shows a modal count-down before an automatic action and reports whether to go ahead. Setup fills
 * the texts and sizes the bar to the number of seconds. ExecuteWait starts the one-second timer
 * and then runs exec(). Each tick advances the bar, and the last tick accepts the dialog. The
 * dialog's result is the only output.
 */
#include "WaitFrm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TWaitForm::TWaitForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WaitForm"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lblHint = new QLabel(tr("现在将自动执行以下任务，按<取消>停止执行，按<确定>立即执行："), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setTextFormat(Qt::PlainText);
    lblWaitPrompt = new QLabel(this);
    lblWaitPrompt->setObjectName(QStringLiteral("lblWaitPrompt"));
    // The task text comes from a reminder the user typed: never read it as markup.
    lblWaitPrompt->setTextFormat(Qt::PlainText);
    lblWaitPrompt->setWordWrap(true);
    lblTime = new QLabel(this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setTextFormat(Qt::PlainText);
    pbWait = new QProgressBar(this);
    pbWait->setObjectName(QStringLiteral("pbWait"));
    pbWait->setTextVisible(false);

    btnOk = new QPushButton(tr("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(tr("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter must stop the action whichever button has the focus: only 取消 takes it.
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    btnCancel->setDefault(true);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    auto* bar = new QHBoxLayout;
    bar->addWidget(pbWait, 1);
    bar->addWidget(lblTime);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHint);
    layout->addWidget(lblWaitPrompt);
    layout->addLayout(bar);
    layout->addLayout(buttons);
    // The dialog is fixed to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer1, &QTimer::timeout, this, &TWaitForm::Timer1Timer);
    // 取消 also takes the focus, so Space, which presses the focused button, stops the action rather
    // than confirming it.
    btnCancel->setFocus();
}

void TWaitForm::Setup(const QString& caption, const QString& prompt, int seconds) {
    setWindowTitle(caption);
    lblWaitPrompt->setText(prompt);
    lblTime->setText(QString::number(seconds) + tr("秒"));
    // A negative count gives the empty range 0..0. The first tick then reaches the maximum, so the
    // action goes ahead after one second.
    pbWait->setRange(0, std::max(0, seconds));
    pbWait->setValue(0);
    // The count is reset, so the same form can be counted down again.
    elapsed_ = 0;
}

void TWaitForm::Timer1Timer() {
    ++elapsed_;
    // With 5 seconds the bar shows 1/5 after the first tick. The fifth tick, at 5 seconds, reaches
    // the maximum and accepts.
    pbWait->setValue(std::min(elapsed_, pbWait->maximum()));
    if (elapsed_ >= pbWait->maximum()) {
        // The timer is stopped before accept(), so no further tick arrives while the modal loop
        // returns.
        Timer1->stop();
        accept();
    }
}

void TWaitForm::closeEvent(QCloseEvent* event) {
    // The base class would treat closing as a rejection.
    Timer1->stop();
    // accept() is called only while the dialog is shown. A close that arrives for a hidden dialog
    // leaves its result as it is.
    if (isVisible()) accept();
    event->accept();
}

bool ExecuteWait(const QString& caption, const QString& prompt, int seconds) {
    TWaitForm form;
    form.Setup(caption, prompt, seconds);
    // The timer starts before exec(), so its ticks are handled in the dialog's modal loop.
    form.Timer1->start();
    return form.exec() == QDialog::Accepted;
}
