#include "NetMsgFrm.h"

#include "NetSendTransport.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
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
    if (name.isEmpty()) return QCoreApplication::translate("TNetMsgForm", "（未提供）");
    return metrics.elidedText(name, Qt::ElideRight, width);
}

}  // namespace

TNetMsgForm::TNetMsgForm(const NetMessage& message, QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("NetMsgForm"));
    setWindowTitle(tr("来自 %1 的消息").arg(message.address));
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

    lblDropped = ValueLabel(
        QStringLiteral("lblDropped"),
        tr("另有 %1 条来自该地址的消息因过于频繁被丢弃。").arg(message.droppedBefore), this);
    lblDropped->setWordWrap(true);
    lblDropped->setVisible(message.droppedBefore > 0);

    btnClose = new QPushButton(tr("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    layout->addLayout(facts);
    layout->addWidget(memText, 1);
    layout->addWidget(lblDropped);
    layout->addLayout(buttons);
    setClientSize(320, message.droppedBefore > 0 ? 270 : 240);
}

TNetMsgForm* ShowNetMessage(const NetMessage& message, QWidget* owner) {
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TNetMsgForm*>(w) && w->isVisible()) ++open;
    auto* form = new TNetMsgForm(message, owner);
    form->show();
    // Each new window steps down and to the right of the last, starting over after eight.
    const int step = (open % 8) * 24;
    form->move(form->pos() + QPoint(step, step));
    return form;
}
