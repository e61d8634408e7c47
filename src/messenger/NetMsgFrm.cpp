/*
 * Builds the window for one received message: its caption shows the connecting address, a grid
 * shows the address, claimed user and machine and time, and below come the full text and a note of
 * earlier losses. NewMessageWindowLayout and AddCloseButton give this window and the list window
 * the same frame. ShowNetMessage counts the places taken by visible message windows. It opens a
 * new window at the lowest free place while fewer than kMaxNetMessageWindows are open and no list
 * window is, and otherwise adds the message to a single list window it keeps.
 */
#include "NetMsgFrm.h"

#include "NetMsgListFrm.h"
#include "NetSendTransport.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* ValueLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Whatever the sender wrote is text, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A name the sender gave, cut to what fits a line.
QString Claimed(const QString& name, const QFontMetrics& metrics, int width) {
    // An empty name gets a "not provided" placeholder; any other name is cut with an ellipsis to
    // the given pixel width.
    if (name.isEmpty()) return QCoreApplication::translate("TNetMsgForm", "（未提供）");
    return metrics.elidedText(name, Qt::ElideRight, width);
}

}  // namespace

TNetMsgForm::TNetMsgForm(const NetMessage& message, QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("NetMsgForm"));
    setWindowTitle(tr("来自 %1 的消息").arg(message.address));
    // Staying on top while never activating lets a message be seen without taking keyboard focus
    // from the window the user is typing in.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);

    const QFontMetrics metrics(font());
    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(6);
    facts->setVerticalSpacing(4);
    const QString address = message.address;
    lblUser = ValueLabel(QStringLiteral("lblUser"), Claimed(message.user, metrics, 200), this);
    lblHost = ValueLabel(QStringLiteral("lblHost"), Claimed(message.host, metrics, 200), this);
    lblTime = ValueLabel(QStringLiteral("lblTime"),
                         message.received.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), this);
    const std::pair<QString, QLabel*> rows[] = {
        {tr("发送地址："), ValueLabel(QStringLiteral("lblAddress"), address, this)},
        {tr("自称用户："), lblUser},
        {tr("自称机器："), lblHost},
        {tr("收到时间："), lblTime},
    };
    int row = 0;
    for (const auto& [caption, value] : rows) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("Label%1").arg(row + 1));
        facts->addWidget(label, row, 0);
        facts->addWidget(value, row, 1);
        ++row;
    }
    facts->setColumnStretch(1, 1);

    memText = new QPlainTextEdit(message.text, this);
    memText->setObjectName(QStringLiteral("memText"));
    memText->setReadOnly(true);

    const QString losses = DescribeLosses(message.droppedBefore, message.refusedBefore, true);
    lblDropped = ValueLabel(QStringLiteral("lblDropped"), losses, this);
    lblDropped->setWordWrap(true);
    lblDropped->setVisible(!losses.isEmpty());

    QVBoxLayout* layout = NewMessageWindowLayout(this);
    layout->addLayout(facts);
    layout->addWidget(memText, 1);
    layout->addWidget(lblDropped);
    btnClose = AddCloseButton(layout, this);
    constexpr int kWidth = 320;
    // The wrapped loss note needs extra height, measured at the window width less the 10-pixel
    // margin on each side, plus one layout spacing. With no losses the window is 320 by 240.
    const int lossesHeight =
        losses.isEmpty() ? 0 : lblDropped->heightForWidth(kWidth - 20) + layout->spacing();
    setClientSize(kWidth, 240 + lossesHeight);
}

QVBoxLayout* NewMessageWindowLayout(QWidget* window) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    return layout;
}

QPushButton* AddCloseButton(QVBoxLayout* layout, QWidget* window) {
    auto* button = new QPushButton(QCoreApplication::translate("TNetMsgForm", "关闭(&C)"), window);
    button->setObjectName(QStringLiteral("btnClose"));
    QObject::connect(button, &QPushButton::clicked, window, &QWidget::close);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    layout->addLayout(row);
    return button;
}

QWidget* ShowNetMessage(const NetMessage& message, QWidget* owner) {
    // The list window of this run; it goes when closed or with its owner.
    static QPointer<TNetMsgListForm> gathered;
    constexpr int kStep = 24;
    // A list window being closed takes nothing more.
    if (gathered && !gathered->isVisible()) gathered = nullptr;
    QList<int> taken;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TNetMsgForm*>(w); form && form->isVisible())
            taken << form->place();
    if (!gathered && taken.size() < kMaxNetMessageWindows) {
        int place = 0;
        while (taken.contains(place)) ++place;
        auto* form = new TNetMsgForm(message, owner);
        form->setPlace(place);
        form->show();
        // The offset is added after show(), so it is measured from where the window was first
        // placed.
        form->move(form->pos() + QPoint(place, place) * kStep);
        return form;
    }
    if (!gathered) {
        gathered = new TNetMsgListForm(owner);
        gathered->show();
        // Offset by kMaxNetMessageWindows steps, 5 × 24 = 120 pixels, one step beyond the last
        // message window's place at 96.
        gathered->move(gathered->pos() + QPoint(1, 1) * kMaxNetMessageWindows * kStep);
    }
    gathered->add(message);
    return gathered;
}
