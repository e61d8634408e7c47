/*
 * Builds the widgets and layouts that the tool windows share, each named for the tests, and keeps
 * fixed window heights right. FitHeight computes a height once, and HeightKeeper, a child object
 * of the window, reruns it on show, skin and font changes. DeleteKeyFilter, owned by its grid,
 * turns key releases into the window's remove action. AddVerbSettingsPage returns the controls of
 * the "设置" page so that the window can wire the tick and buttons itself.
 */
#include "Controls.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

QString MenuCaption(const QAction* item) {
    // Keeps the text before the first tab, so "打开\tCtrl+O" gives "打开"; a caption without a tab
    // comes back whole.
    return item->text().section(u'\t', 0, 0);
}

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
    // One line of the status bar's font plus 2 pixels, so the bar fits inside the status line.
    bar->setFixedHeight(statusBar->fontMetrics().height() + 2);
    // Stretch factor 1 lets the bar take the width the line has left.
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
    // The outer layout has no margins, so the status bar reaches the window's edges; the inner
    // body keeps its own margins.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    layout->addWidget(statusBar);
}

void FitHeight(QWidget* window, int width, int classic, const QList<const QLabel*>& wrapped) {
    // Polishing first applies the style and font, so the layout sizes read below are the ones that
    // will show.
    window->ensurePolished();
    const QLayout* rows = window->layout();
    int height = classic;
    if (rows)
        height =
            std::max({height, rows->totalMinimumSize().height(), rows->totalSizeHint().height()});
    // The layout's hints count a wrapped label at a width of its own choosing.
    if (window->isVisible()) {
        int extra = 0;
        for (const QLabel* label : wrapped)
            extra += label->heightForWidth(label->width()) - label->height();
        height = std::max(height, window->height() + extra);
    }
    window->setFixedSize(width, height);
}

namespace {

class HeightKeeper final : public QObject {
public:
    HeightKeeper(QWidget* window, int width, int classic, QList<const QLabel*> wrapped)
        : QObject(window),
          window_(window),
          width_(width),
          classic_(classic),
          wrapped_(std::move(wrapped)) {
        // Owned by the window, so the keeper goes with it; each KeepFittedHeight call adds another
        // keeper.
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        if (event->type() == QEvent::Show) {
            fit();
        } else if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
            // The children take a new skin after the window.
            QMetaObject::invokeMethod(this, &HeightKeeper::fit, Qt::QueuedConnection);
        }
        // Never consumes the event, so the window still handles it.
        return false;
    }

    void fit() { FitHeight(window_, width_, classic_, wrapped_); }

private:
    QWidget* window_;
    int width_;
    int classic_;
    QList<const QLabel*> wrapped_;
};

}  // namespace

void KeepFittedHeight(QWidget* window, int width, int classic,
                      const QList<const QLabel*>& wrapped) {
    (new HeightKeeper(window, width, classic, wrapped))->fit();
}

VerbSettingsPage AddVerbSettingsPage(QTabWidget* pages, const QString& tickText,
                                     const QString& verbCaption, const char* okName,
                                     const char* aboutName) {
    const auto tr = [](const char* text) {
        return QCoreApplication::translate("VerbSettingsPage", text);
    };
    auto* page = Named(new QWidget, "TabSheet2");
    VerbSettingsPage made;
    made.tick = Named(new QCheckBox(tickText, page), "cbAssoc");
    made.picture = Named(new QLabel(page), "Image1");
    made.picture->setFrameShape(QFrame::StyledPanel);
    made.picture->setAlignment(Qt::AlignCenter);
    // Plain text shows no mnemonics: the letters stand in brackets as the menu shows them.
    made.picture->setTextFormat(Qt::PlainText);
    QString verb = verbCaption;
    // `verb` is a copy because remove works in place. "用文件分割助手分割(&S)" shows as "用文件分割助手分割(S)".
    made.picture->setText(tr("打开(O)\n%1\n属性(R)").arg(verb.remove(QLatin1Char('&'))));
    made.ok = NewButton(QString::fromLatin1(okName), tr("确定(&O)"), page);
    made.about = NewButton(QString::fromLatin1(aboutName), tr("关于(&A)"), page);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(made.ok);
    buttons->addWidget(made.about);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(made.tick);
    layout->addWidget(made.picture, 1);
    layout->addLayout(buttons);
    pages->addTab(page, tr("设置"));
    return made;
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
    // Each row is one line of the parent's font plus 6 pixels.
    grid->verticalHeader()->setDefaultSectionSize(parent->fontMetrics().height() + 6);
    grid->horizontalHeader()->setHighlightSections(false);
    return grid;
}

namespace {

class DeleteKeyFilter final : public QObject {
public:
    DeleteKeyFilter(QObject* parent, std::function<void()> remove)
        : QObject(parent), remove_(std::move(remove)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Acts on release and skips auto-repeat releases, so holding the key down removes one
            // record, not many.
            if (!key->isAutoRepeat() &&
                (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)) {
                remove_();
                // The handled key is consumed; every other event passes on to the grid.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> remove_;
};

}  // namespace

void OnDeleteKey(QTableView* grid, std::function<void()> remove) {
    grid->installEventFilter(new DeleteKeyFilter(grid, std::move(remove)));
}

void SetColumnWidths(QTableView* grid, const QList<int>& widths, int minimumHeight) {
    QHeaderView* titles = grid->horizontalHeader();
    titles->setFixedHeight(20);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setStretchLastSection(true);
    int total = 0;
    // Sets only the first widths.size() columns; any later columns keep their default width.
    for (int c = 0; c < widths.size(); ++c) {
        grid->setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // For example, widths 100 and 150, a frame of 1 and a 17-pixel scroll bar give a minimum width
    // of 269.
    grid->setMinimumSize(
        total + 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width(),
        minimumHeight);
}
