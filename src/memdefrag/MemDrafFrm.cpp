/*
 * Shows the six memory figures from TMaxMem::status and runs its defrag on the window's own
 * thread. The figures are read when the window is shown and then each second by Timer1 while idle.
 * defrag() signals before, during and after a run. The window answers by switching btnDraf between
 * start and cancel, setting running_, and pumping events on each progress signal so the buttons
 * still respond. Closing goes through closeWith or closeEvent, which decide closing_ and ok_ once;
 * showModal returns ok_. ShowMemDefrag allows one window at a time through openForm.
 */
#include "MemDrafFrm.h"

#include "MaxMem.h"

#include "gui/Controls.h"
#include "gui/SingleWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Caption and value labels are plain text, so a figure or caption is never read as markup.
QLabel* NewLabel(const QString& name, QWidget* parent, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The window that is open, so that the menu, a hotkey and a reminder share it.
QPointer<TMemDrafForm> openForm;

}  // namespace

TMemDrafForm::TMemDrafForm(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("MemDrafForm"));
    setWindowTitle(tr("内存整理"));

    GroupBox1 = new QGroupBox(tr(" 内存状态 "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    LTotalRAM = NewLabel(QStringLiteral("LTotalRAM"), GroupBox1);
    LFreeRAM = NewLabel(QStringLiteral("LFreeRAM"), GroupBox1);
    LTotalPage = NewLabel(QStringLiteral("LTotalPage"), GroupBox1);
    LPageFree = NewLabel(QStringLiteral("LPageFree"), GroupBox1);
    LTotalVirtual = NewLabel(QStringLiteral("LTotalVirtual"), GroupBox1);
    LFreeVirtual = NewLabel(QStringLiteral("LFreeVirtual"), GroupBox1);
    // Each caption is paired with the label its figure goes into; the loop names the caption
    // labels Label1 to Label6 in this order.
    const std::pair<QString, QLabel*> rows[] = {
        {tr("物理内存总数："), LTotalRAM},     {tr("空闲物理内存："), LFreeRAM},
        {tr("分页文件总数："), LTotalPage},    {tr("分页文件空闲："), LPageFree},
        {tr("虚拟内存总数："), LTotalVirtual}, {tr("虚拟内存空闲："), LFreeVirtual},
    };
    auto* figures = new QGridLayout(GroupBox1);
    figures->setHorizontalSpacing(6);
    figures->setVerticalSpacing(8);
    int row = 0;
    for (const auto& [caption, value] : rows) {
        figures->addWidget(NewLabel(QStringLiteral("Label%1").arg(row + 1), GroupBox1, caption),
                           row, 0);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        figures->addWidget(value, row, 1);
        ++row;
    }
    // Only the value column stretches, so the right-aligned figures take the spare width and the
    // captions keep their natural size.
    figures->setColumnStretch(1, 1);

    btnDraf = NewButton(QStringLiteral("btnDraf"), tr("整理(&D)"), this);
    btnClose = NewButton(QStringLiteral("btnClose"), tr("关闭(&Q)"), this);

    SB = new QStatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
    SB->setSizeGripEnabled(false);
    PB = new QProgressBar(SB);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setRange(0, 100);
    PB->setTextVisible(false);
    // One line of text high, so the bar fits the status bar without making it taller.
    PB->setFixedHeight(fontMetrics().height());
    // On the bar the progress covers the status text; a message hides it again.
    SB->addWidget(PB, 1);
    PB->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    MaxMem1 = new TMaxMem(this);
    MaxMem1->setObjectName(QStringLiteral("MaxMem1"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnDraf);
    buttons->addWidget(btnClose);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 4);
    body->addWidget(GroupBox1);
    body->addStretch();
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    layout->addWidget(SB);
    setClientSize(272, 248);

    connect(btnDraf, &QPushButton::clicked, this, &TMemDrafForm::btnDrafClick);
    connect(btnClose, &QPushButton::clicked, this, &TMemDrafForm::btnCloseClick);
    connect(Timer1, &QTimer::timeout, this, &TMemDrafForm::Timer1Timer);
    connect(MaxMem1, &TMaxMem::OnBeforeDefrag, this, &TMemDrafForm::MaxMem1BeforeDefrag);
    connect(MaxMem1, &TMaxMem::OnProgress, this, &TMemDrafForm::MaxMem1Progress);
    connect(MaxMem1, &TMaxMem::OnAfterDefrag, this, &TMemDrafForm::MaxMem1AfterDefrag);
    btnDraf->setFocus();
}

// Reads the status once per call and writes each figure as a plain decimal byte count, with no
// unit scaling.
void TMemDrafForm::showFigures() {
    const SystemMemory::Status s = MaxMem1->status();
    const std::pair<QLabel*, quint64> figures[] = {
        {LTotalRAM, s.totalPhysical},    {LFreeRAM, s.freePhysical},
        {LTotalPage, s.totalPageFile},   {LPageFree, s.freePageFile},
        {LTotalVirtual, s.totalVirtual}, {LFreeVirtual, s.freeVirtual},
    };
    for (const auto& [label, bytes] : figures) label->setText(QString::number(bytes) + tr(" byte"));
}

void TMemDrafForm::showEvent(QShowEvent* event) {
    TBaseForm::showEvent(event);
    // Show events from the window system, such as restoring a minimized window, are skipped. Only
    // the program's own show refreshes and starts the timer, and never while a run is on or the
    // window is closing.
    if (event->spontaneous() || running_ || closing_) return;
    showFigures();
    Timer1->start();
    // Queued, so that the window is drawn before the run occupies the thread.
    if (automatic_)
        QMetaObject::invokeMethod(this, &TMemDrafForm::startAutomatic, Qt::QueuedConnection);
}

void TMemDrafForm::startAutomatic() {
    // The queued call can arrive after the user has already started a run or closed the window, so
    // both are checked again here.
    if (!running_ && !closing_) btnDrafClick();
}

void TMemDrafForm::Timer1Timer() {
    showFigures();
}

// running_ is not set here but in MaxMem1BeforeDefrag. A click that arrives during a run comes in
// through processEvents inside the run; it stops the run, and userStopped_ makes
// MaxMem1AfterDefrag leave out its completion message.
void TMemDrafForm::btnDrafClick() {
    if (!running_) {
        PB->setValue(0);
        PB->show();
        MaxMem1->defrag();
        return;
    }
    userStopped_ = true;
    MaxMem1->stop();
    PB->hide();
    SB->showMessage(tr("用户取消内存整理！"));
}

void TMemDrafForm::btnCloseClick() {
    // During a run the run is stopped and the window closes with Cancel; while idle it closes with
    // OK.
    if (running_) {
        MaxMem1->stop();
        closeWith(false);
    } else {
        closeWith(true);
    }
}

// The timer is stopped so the figures are not read while the run changes them. processEvents lets
// the new button text and the cleared status bar paint before the run takes the thread.
void TMemDrafForm::MaxMem1BeforeDefrag() {
    userStopped_ = false;
    btnDraf->setText(tr("取消(&C)"));
    running_ = true;
    Timer1->stop();
    // The message of the last run would be taken for this one's.
    SB->clearMessage();
    QCoreApplication::processEvents();
}

void TMemDrafForm::MaxMem1Progress(int Progress) {
    PB->setValue(Progress);
    // The run holds the thread: this is where the buttons get their clicks.
    QCoreApplication::processEvents();
}

void TMemDrafForm::MaxMem1AfterDefrag() {
    btnDraf->setText(tr("整理(&D)"));
    running_ = false;
    // An automatic window closes with OK after its run. If the user already closed it, closeWith
    // keeps that earlier Cancel.
    if (automatic_) {
        closeWith(true);
        return;
    }
    // A window that is closing must not restart the timer or touch the status bar.
    if (closing_) return;
    showFigures();
    Timer1->start();
    PB->hide();
    if (!userStopped_) SB->showMessage(tr("内存整理完成！"));
}

// Only the first call sets closing_ and ok_; a later call only calls close() again. Example: 关闭
// during a run sets Cancel, and the automatic close that follows cannot turn it into OK.
void TMemDrafForm::closeWith(bool ok) {
    if (!closing_) {
        closing_ = true;
        ok_ = ok;
    }
    close();
}

// The timer is stopped on every close path, so no refresh runs after the window is gone.
void TMemDrafForm::closeEvent(QCloseEvent* event) {
    // The title bar's close box: like 关闭 during a run, and Cancel either way.
    if (!closing_) {
        if (running_) MaxMem1->stop();
        closing_ = true;
        ok_ = false;
    }
    Timer1->stop();
    event->accept();
}

void TMemDrafForm::keyPressEvent(QKeyEvent* event) {
    // Escape goes through the 关闭 button so it takes the same path as a click, including stopping a
    // run.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnClose->click();
        return;
    }
    TBaseForm::keyPressEvent(event);
}

// The flags are reset before each modal show, so a second showModal on the same object does not
// inherit the last decision.
bool TMemDrafForm::showModal() {
    closing_ = false;
    ok_ = false;
    execModal();
    return ok_;
}

bool ShowMemDefrag(bool automatic) {
    if (openForm) {
        RestoreAndRaise(openForm);
        return false;
    }
    TMemDrafForm form;
    form.setAutomatic(automatic);
    // openForm is a QPointer to this stack object. It turns null once the form is destroyed at the
    // end of this function, which lets the next call open a new window.
    openForm = &form;
    return form.showModal();
}
