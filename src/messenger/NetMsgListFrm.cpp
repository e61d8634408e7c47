/*
 * Gathers messages that arrive once the message windows are full. add() appends a row to a
 * five-column model, keeps the full text in the first cell, and totals the losses reported with
 * each message. showChosen puts the full text of the current row into memText. Until the user
 * picks a row, add() keeps the newest message on view.
 */
#include "NetMsgListFrm.h"

#include "NetMsgFrm.h"

#include "gui/Controls.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Cells are read-only, and each carries its text as a tooltip so a value cut off by the column
// width can still be read.
QStandardItem* Cell(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setToolTip(text);
    return item;
}

// Unlike the message window, names are not shortened here; the column and tooltip handle long
// names.
QString Claimed(const QString& name) {
    return name.isEmpty() ? QCoreApplication::translate("TNetMsgListForm", "（未提供）") : name;
}

}  // namespace

TNetMsgListForm::TNetMsgListForm(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("NetMsgListForm"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);

    lblInfo =
        Named(new QLabel(tr("已有 %1 个消息窗口开着，之后收到的消息都列在这里，选中一条可看全文。")
                             .arg(kMaxNetMessageWindows),
                         this),
              "lblInfo");
    lblInfo->setWordWrap(true);

    model_ = new QStandardItemModel(0, 5, this);
    model_->setHorizontalHeaderLabels(
        {tr("收到时间"), tr("发送地址"), tr("自称用户"), tr("自称机器"), tr("内容")});
    grdMessages = NewRecordGrid(QStringLiteral("grdMessages"), model_, this);
    SetColumnWidths(grdMessages, {64, 104, 72, 72, 150}, 150);
    connect(grdMessages->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TNetMsgListForm::showChosen);

    memText = Named(new QPlainTextEdit(this), "memText");
    memText->setReadOnly(true);

    lblDropped = Named(new QLabel(this), "lblDropped");
    lblDropped->setTextFormat(Qt::PlainText);
    lblDropped->setWordWrap(true);
    lblDropped->hide();

    QVBoxLayout* layout = NewMessageWindowLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(grdMessages, 3);
    layout->addWidget(memText, 2);
    layout->addWidget(lblDropped);
    btnClose = AddCloseButton(layout, this);
    // The window is as wide as the grid's minimum width plus the 10-pixel margins on both sides.
    setClientSize(grdMessages->minimumWidth() + 20, 400);
    setWindowTitle(tr("收到的其他消息"));
}

void TNetMsgListForm::add(const NetMessage& message) {
    ++received_;
    // The oldest row is removed before appending, so the model never holds more than kKept rows,
    // while received_ goes on counting all messages.
    if (model_->rowCount() >= kKept) model_->removeRow(0);
    QList<QStandardItem*> row{
        Cell(message.received.toString(QStringLiteral("HH:mm:ss"))),
        Cell(message.address),
        Cell(Claimed(message.user)),
        Cell(Claimed(message.host)),
        Cell(message.text.simplified()),
    };
    // The full, unsimplified text sits in the first cell under Qt::UserRole, where showChosen
    // reads it back.
    row[0]->setData(message.text, Qt::UserRole);
    row[0]->setToolTip(message.received.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    model_->appendRow(row);
    setWindowTitle(tr("收到的其他消息（%1 条）").arg(received_));

    // The user's choice stays; until there is one, the newest message is shown.
    if (!grdMessages->selectionModel()->hasSelection()) {
        grdMessages->scrollToBottom();
        memText->setPlainText(message.text);
    }

    // Dropped and refused counts add up across all messages. mostFrom comes from the message with
    // the largest single refused count. Example: 3 refused from one address, then 5 from another,
    // gives count 8 and the second address.
    dropped_ += message.droppedBefore;
    refused_.count += message.refusedBefore.count;
    if (message.refusedBefore.count > refusedMost_) {
        refusedMost_ = message.refusedBefore.count;
        refused_.mostFrom = message.refusedBefore.mostFrom;
    }
    const QString losses = DescribeLosses(dropped_, refused_, false);
    lblDropped->setText(losses);
    lblDropped->setVisible(!losses.isEmpty());
}

void TNetMsgListForm::showChosen() {
    const QModelIndex current = grdMessages->currentIndex();
    // There is no current index when nothing is chosen, or when the chosen row was just removed.
    if (!current.isValid()) return;
    memText->setPlainText(model_->index(current.row(), 0).data(Qt::UserRole).toString());
}
