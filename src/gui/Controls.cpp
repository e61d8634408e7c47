#include "Controls.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

QPushButton* NewButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QStatusBar* NewStatusBar(QWidget* window) {
    auto* bar = Named(new QStatusBar(window), "SB");
    bar->setSizeGripEnabled(false);
    return bar;
}

QProgressBar* NewJobProgressBar(QStatusBar* statusBar) {
    auto* bar = Named(new QProgressBar(statusBar), "PB");
    bar->setRange(0, 1000);
    bar->setFixedHeight(statusBar->fontMetrics().height() + 2);
    statusBar->addWidget(bar, 1);
    bar->hide();
    return bar;
}

void LayOutPagesWindow(QWidget* window, QTabWidget* pages, QPushButton* close,
                       QStatusBar* statusBar) {
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(close);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 4);
    body->addWidget(pages, 1);
    body->addLayout(closeRow);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    layout->addWidget(statusBar);
}

QTableView* NewRecordGrid(const QString& name, QAbstractItemModel* model, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(parent->fontMetrics().height() + 6);
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

void SetColumnWidths(QTableView* grid, const QList<int>& widths, int minimumHeight) {
    QHeaderView* titles = grid->horizontalHeader();
    titles->setFixedHeight(20);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setStretchLastSection(true);
    int total = 0;
    for (int c = 0; c < widths.size(); ++c) {
        grid->setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setMinimumSize(
        total + 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width(),
        minimumHeight);
}
