/*
 * Runs the URL manager window, which shows two flat table models: the classes read by
 * LoadUrlClasses and the addresses of the current class read by LoadUrls. Changing the current
 * class reloads the addresses. Each button handler calls a record function and then reloads,
 * passing the id of the row that should stay current. A 200 ms timer reads the mouse position and
 * folds or unfolds the window as NextFoldStep decides. The event filter lets the strips move the
 * window and gives the grids their Delete and Enter keys, and drops reach DURLDrop through
 * LinkFromMime. FAutoHide is the state shared by all of these: it is turned off while a dialog is
 * open, so the window never folds under that dialog.
 */
#include "UrlManagerFrm.h"

#include "AddUrlClassFrm.h"
#include "AddUrlFrm.h"
#include "core/Globals.h"
#include "core/MessageSink.h"
#include "gui/Controls.h"
#include "gui/ProgramStyle.h"
#include "gui/kmwDateCtrl.h"
#include "urls/UrlDocking.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// The class list: one column of names.
class UrlClassModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A model reset discards the view's current index, so reloadClasses reads the old row before
    // calling this and chooses a row again afterwards.
    void setClasses(QList<UrlClass> classes) {
        beginResetModel();
        classes_ = std::move(classes);
        endResetModel();
    }
    const QList<UrlClass>& classes() const { return classes_; }
    // Linear search by id that returns -1 when no class has that id; callers take -1 to mean "keep
    // the old position".
    int rowOf(int id) const {
        for (int r = 0; r < classes_.size(); ++r)
            if (classes_[r].id == id) return r;
        return -1;
    }
    // The list is flat, so a valid parent has no rows; the same holds in columnCount.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(classes_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 1;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= classes_.size()) return {};
        // The tip repeats the name so that a name cut off by the 97-pixel column can still be read
        // whole.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return classes_[index.row()].name;
        return {};
    }

private:
    QList<UrlClass> classes_;
};

// The addresses of one class: description and address.
class UrlEntryModel : public QAbstractTableModel {
public:
    // ColumnCount is the last enumerator, so it equals the number of columns, 2.
    enum Column { FText, FUrl, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void setUrls(QList<UrlEntry> urls) {
        beginResetModel();
        urls_ = std::move(urls);
        endResetModel();
    }
    const QList<UrlEntry>& urls() const { return urls_; }
    int rowOf(int id) const {
        for (int r = 0; r < urls_.size(); ++r)
            if (urls_[r].id == id) return r;
        return -1;
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(urls_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= urls_.size()) return {};
        const UrlEntry& u = urls_[index.row()];
        // The columns are narrow: the tip shows a long value whole.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return index.column() == FText ? u.text : u.url;
        return {};
    }
    // Row headers return nothing, which replaces the row numbers that the base class would
    // otherwise show.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == FText ? TUrlManagerForm::tr("说明") : TUrlManagerForm::tr("网址");
    }

private:
    QList<UrlEntry> urls_;
};

namespace {

// The designed client size. The window's fixed size can be larger when the layout needs more room,
// as the constructor computes.
constexpr int ClientWidth = 404;
constexpr int ClientHeight = 264;
// The height of Label1 and also the window's height when folded, so a folded window shows exactly
// that strip.
constexpr int StripHeight = 2;

// With TabFocus a mouse click does not take focus from the grid, so the grid's keys still work
// after a button is clicked.
QPushButton* NewTabButton(const QString& name, const QString& text, QWidget* parent) {
    QPushButton* button = NewButton(name, text, parent);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QString NoClassText() {
    return TUrlManagerForm::tr("请先选择一个分类！");
}

}  // namespace

// FAutoHide is turned off before hiding so that no timer tick can fold the window. processEvents
// lets the hide take effect before the dialog's loop starts. Afterwards the window is shown again
// and the dialog's answer is returned unchanged, whether or not the dialog was cancelled.
template <class Dialog>
auto TUrlManagerForm::withWindowHidden(Dialog dialog) {
    FAutoHide = false;
    hide();
    QCoreApplication::processEvents();
    auto answer = dialog();
    FAutoHide = true;
    show();
    return answer;
}

TUrlManagerForm::TUrlManagerForm(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("UrlManagerForm"));
    setWindowTitle(tr("常用网址管理"));
    // A tool window without a taskbar entry, without a title bar, over every other window.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAcceptDrops(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Fixed at StripHeight so that this label is exactly what a folded window of StripHeight
    // shows.
    Label1->setFixedHeight(StripHeight);
    // Money green in every skin: the strip is what the user looks for at the top edge.
    Label1->setStyleSheet(QStringLiteral("background: #C0DCC0; border: none;"));
    Label1->setAutoFillBackground(true);
    Label1->setCursor(Qt::SizeAllCursor);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setLineWidth(1);

    Panel4 = new QLabel(tr("常用网址管理"), Panel1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setAlignment(Qt::AlignCenter);
    QFont captionFont = font();
    captionFont.setPixelSize(16);
    Panel4->setFont(captionFont);
    Panel4->setFixedHeight(26);
    KeepInkReadable(Panel4, kmwColors::Green);
    Panel4->setCursor(Qt::SizeAllCursor);

    classes_ = new UrlClassModel(this);
    DBGridEh2 = NewRecordGrid(QStringLiteral("DBGridEh2"), classes_, Panel1);
    DBGridEh2->horizontalHeader()->hide();
    DBGridEh2->horizontalHeader()->setStretchLastSection(true);
    DBGridEh2->setFixedWidth(97);

    urls_ = new UrlEntryModel(this);
    DBGridEh1 = NewRecordGrid(QStringLiteral("DBGridEh1"), urls_, Panel1);
    QHeaderView* titles = DBGridEh1->horizontalHeader();
    titles->setFixedHeight(20);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(true);
    DBGridEh1->setColumnWidth(UrlEntryModel::FText, 110);
    DBGridEh1->setColumnWidth(UrlEntryModel::FUrl, 145);

    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Button1 = NewTabButton(QStringLiteral("Button1"), tr("添加分类"), Panel3);
    Button2 = NewTabButton(QStringLiteral("Button2"), tr("删除分类"), Panel3);
    Button3 = NewTabButton(QStringLiteral("Button3"), tr("添加网址"), Panel3);
    Button4 = NewTabButton(QStringLiteral("Button4"), tr("修改网址"), Panel3);
    Button5 = NewTabButton(QStringLiteral("Button5"), tr("删除网址"), Panel3);
    Button7 = NewTabButton(QStringLiteral("Button7"), tr("退出"), Panel3);
    auto* buttons = new QHBoxLayout(Panel3);
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(3);
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5, Button7})
        buttons->addWidget(b);

    auto* grids = new QHBoxLayout;
    grids->setSpacing(3);
    grids->addWidget(DBGridEh2);
    grids->addWidget(DBGridEh1, 1);
    auto* inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(5, 2, 5, 5);
    inner->setSpacing(2);
    inner->addWidget(Panel4);
    inner->addLayout(grids, 1);
    inner->addWidget(Panel3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window's height follows folding, not the layout.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(Label1);
    layout->addWidget(Panel1, 1);

    // The designed size, or what the buttons need in a skin with wider padding.
    const QSize hint = layout->sizeHint();
    // For example, a layout hint 250 pixels tall keeps the designed 264, while a hint of 280 makes
    // the window 280 tall; unfold uses this height.
    FFullHeight = std::max(ClientHeight, hint.height());
    setFixedSize(std::max(ClientWidth, hint.width()), FFullHeight);

    // These three widgets take the presses that start a window drag, handled in eventFilter.
    for (QWidget* handle : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Panel3),
                            static_cast<QWidget*>(Panel4)})
        handle->installEventFilter(this);
    // The grids are filtered for Delete, Backspace and Enter, handled in eventFilter.
    DBGridEh1->installEventFilter(this);
    DBGridEh2->installEventFilter(this);

    connect(Button1, &QPushButton::clicked, this, &TUrlManagerForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TUrlManagerForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TUrlManagerForm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TUrlManagerForm::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TUrlManagerForm::Button5Click);
    connect(Button7, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGridEh1, &QTableView::doubleClicked, this, &TUrlManagerForm::DBGridEh1DblClick);
    // The lambda drops the row argument, so reloadUrls runs with keepId -1 and the address row
    // stays at its position.
    connect(DBGridEh2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { reloadUrls(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Folding is polled, not driven by leave events: every 200 ms foldStep compares the cursor
    // with the window.
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, &TUrlManagerForm::Timer1Timer);
    Timer1->start();

    // The first load also selects a class row, and selecting it loads that class's addresses.
    reloadClasses();
}

TUrlManagerForm::~TUrlManagerForm() = default;

const QList<UrlClass>& TUrlManagerForm::classes() const {
    return classes_->classes();
}
const QList<UrlEntry>& TUrlManagerForm::urls() const {
    return urls_->urls();
}

// An empty class list still calls reloadUrls, which finds no current class and empties the address
// list. When the index is already current, setCurrentIndex would emit no currentRowChanged, so the
// reload is done here instead.
void TUrlManagerForm::selectClassRow(int row) {
    if (classes_->rowCount() == 0) {
        reloadUrls();
        return;
    }
    // The row is clamped to the list: after the last of four classes is deleted, row 3 becomes row
    // 2.
    row = std::clamp(row, 0, classes_->rowCount() - 1);
    const QModelIndex index = classes_->index(row, 0);
    if (DBGridEh2->currentIndex() == index) {
        reloadUrls();
        return;
    }
    DBGridEh2->setCurrentIndex(index);  // reloads the addresses
}

// An empty address list leaves no row current, so currentUrl gives nothing.
void TUrlManagerForm::selectUrlRow(int row) {
    if (urls_->rowCount() == 0) return;
    row = std::clamp(row, 0, urls_->rowCount() - 1);
    DBGridEh1->setCurrentIndex(urls_->index(row, 0));
}

// The old row is read before the reset. An invalid index gives -1, which max turns into row 0. If
// loading fails, the error is shown and the old list stays as it was.
void TUrlManagerForm::reloadClasses(int keepId) {
    const int oldRow = DBGridEh2->currentIndex().row();
    auto classes = LoadUrlClasses(CurUserID);
    if (!OkOrShowError(classes.status())) return;
    classes_->setClasses(std::move(*classes));
    const int row = classes_->rowOf(keepId);
    selectClassRow(row >= 0 ? row : std::max(0, oldRow));
}

void TUrlManagerForm::reloadUrls(int keepId) {
    const int oldRow = DBGridEh1->currentIndex().row();
    const auto cls = currentClass();
    // A class id of zero or below is treated like no class: the address list is emptied and
    // nothing is loaded.
    if (!cls || cls->id <= 0) {
        urls_->setUrls({});
        return;
    }
    auto urls = LoadUrls(cls->id, CurUserID);
    if (!OkOrShowError(urls.status())) return;
    urls_->setUrls(std::move(*urls));
    const int row = urls_->rowOf(keepId);
    selectUrlRow(row >= 0 ? row : std::max(0, oldRow));
}

// Returns a copy, which stays valid after a reload resets the model.
std::optional<UrlClass> TUrlManagerForm::currentClass() const {
    const QModelIndex current = DBGridEh2->currentIndex();
    if (!current.isValid() || current.row() >= classes_->rowCount()) return std::nullopt;
    return classes_->classes().at(current.row());
}

std::optional<UrlEntry> TUrlManagerForm::currentUrl() const {
    const QModelIndex current = DBGridEh1->currentIndex();
    if (!current.isValid() || current.row() >= urls_->rowCount()) return std::nullopt;
    return urls_->urls().at(current.row());
}

// An empty name from the class dialog ends the step without adding anything.
void TUrlManagerForm::Button1Click() {
    const QString name = withWindowHidden([this] { return ExecuteAddUrlClass(this); });
    if (name.isEmpty()) return;
    const auto id = AddUrlClass(name, CurUserID);
    if (!OkOrShowError(id.status())) return;
    // The new class is the last one, with its empty list of addresses.
    reloadClasses(*id);
}

void TUrlManagerForm::Button2Click() {
    const auto cls = currentClass();
    if (!cls) return;
    // Classes for which isSystem holds are refused before the user is asked anything.
    if (cls->isSystem()) {
        ShowInfo(tr("不能删除系统自带分类！"));
        return;
    }
    if (!AskYesNo(tr("您确实想删除 ") + cls->name + tr(" 分类吗？") + u'\n' +
                  tr("删除这一分类将同时删除分类下的所有网址！")))
        return;
    if (!OkOrShowError(DeleteUrlClass(cls->id, CurUserID))) return;
    reloadClasses();
}

// With an empty address the dialog takes its caption "添加" by default.
void TUrlManagerForm::Button3Click() {
    const auto cls = currentClass();
    if (!cls) {
        ShowInfo(NoClassText());
        return;
    }
    const auto entered =
        withWindowHidden([this] { return ExecuteUrlDialog(this, QString(), QString()); });
    if (!entered) return;
    const auto id = AddUrl(cls->id, entered->url, entered->text, CurUserID);
    if (!OkOrShowError(id.status())) return;
    reloadUrls(*id);
}

void TUrlManagerForm::Button4Click() {
    const auto url = currentUrl();
    if (!url) return;
    if (url->isSystem()) {
        ShowInfo(tr("不能修改系统自带网址！"));
        return;
    }
    // `url` is captured by reference, which is sound because withWindowHidden runs the lambda
    // before this function returns.
    const auto entered = withWindowHidden(
        [this, &url] { return ExecuteUrlDialog(this, url->url, url->text, tr("修改")); });
    if (!entered) return;
    if (!OkOrShowError(ChangeUrl(url->id, entered->url, entered->text, CurUserID))) return;
    // Passing the changed entry's id keeps that row current after the reload.
    reloadUrls(url->id);
}

void TUrlManagerForm::Button5Click() {
    const auto url = currentUrl();
    if (!url) return;
    if (url->isSystem()) {
        ShowInfo(tr("不能删除系统自带网址！"));
        return;
    }
    if (!AskYesNo(tr("您确实想删除 ") + url->text + tr(" 网址吗？"))) return;
    if (!OkOrShowError(DeleteUrl(url->id, CurUserID))) return;
    reloadUrls();
}

// Uses the current row, which the click itself has just made current, so a double click on either
// column opens that row's address.
void TUrlManagerForm::DBGridEh1DblClick() {
    if (const auto url = currentUrl()) OkOrShowError(OpenUrl(url->url));
}

// Unlike the button handlers, this does not hide the window: the dialog opens with the window left
// where it stands.
void TUrlManagerForm::DURLDrop(const DroppedLink& link) {
    if (link.url.trimmed().isEmpty()) return;
    // The class under which the link goes is the one chosen when it was dropped.
    const auto cls = currentClass();
    // Raising and activating the window brings it, and the dialog about to open, in front of the
    // program the link was dragged from.
    raise();
    activateWindow();
    QCoreApplication::processEvents();
    if (!cls) {
        ShowInfo(NoClassText());
        return;
    }
    // The window stays where it is, but does not fold away under the open dialog.
    FAutoHide = false;
    const auto entered = ExecuteUrlDialog(this, link.url, link.title, tr("添加网址"));
    FAutoHide = true;
    if (!entered) return;
    const auto id = AddUrl(cls->id, entered->url, entered->text, CurUserID);
    if (!OkOrShowError(id.status())) return;
    // The new entry becomes current only if the list on screen still belongs to the class it was
    // added to; another class's list is not reloaded.
    if (currentClass() && currentClass()->id == cls->id) reloadUrls(*id);
}

void TUrlManagerForm::Timer1Timer() {
    foldStep(QCursor::pos());
}

// A hidden window is skipped, which covers both withWindowHidden and a closed window.
// frameGeometry and QCursor::pos are both in global coordinates. processEvents after folding
// repaints the window at once.
void TUrlManagerForm::foldStep(const QPoint& mouse) {
    if (!isVisible()) return;
    switch (NextFoldStep(mouse, frameGeometry(), isFolded(), FAutoHide, screenTop())) {
        case FoldStep::Fold:
            fold();
            QCoreApplication::processEvents();
            break;
        case FoldStep::Unfold:
            unfold();
            break;
        case FoldStep::Stay:
            break;
    }
}

// The fold state is just Panel1's visibility: isFolded reads it, and no separate flag exists.
void TUrlManagerForm::fold() {
    Panel1->hide();
    setFixedHeight(StripHeight);
}

void TUrlManagerForm::unfold() {
    Panel1->show();
    setFixedHeight(FFullHeight);
}

bool TUrlManagerForm::isFolded() const {
    return Panel1->isHidden();
}

// Uses the whole screen's top rather than the available area, falling back to the primary screen,
// and to 0 when there is no screen.
int TUrlManagerForm::screenTop() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().top() : 0;
}

// For example, a window released with its top at -15 on a screen whose top is 0 is moved down 15
// pixels to dock at 0; a top at 40 stays where it is.
void TUrlManagerForm::moveFinished() {
    const int top = frameGeometry().top();
    const int docked = DockedTop(top, screenTop());
    if (docked != top) move(x(), y() + docked - top);
}

// A press stores the offset from the window's corner to the cursor, and each move keeps that
// offset, so the window follows the grab point. These events are consumed. The release docks the
// window through moveFinished.
bool TUrlManagerForm::eventFilter(QObject* watched, QEvent* event) {
    // The strips move the window: the caption, the button row and the fold strip.
    if (watched == Label1 || watched == Panel3 || watched == Panel4) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() != Qt::LeftButton) break;
                dragging_ = true;
                dragOffset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
            case QEvent::MouseMove: {
                if (!dragging_) break;
                const auto* mouse = static_cast<QMouseEvent*>(event);
                move(mouse->globalPosition().toPoint() - dragOffset_);
                return true;
            }
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (!dragging_ || mouse->button() != Qt::LeftButton) break;
                dragging_ = false;
                moveFinished();
                return true;
            }
            case QEvent::Enter:
                // Entering the strip unfolds the window at once, without waiting for the next
                // timer tick.
                if (watched == Label1 && isFolded()) unfold();
                break;
            default:
                break;
        }
    }
    // Keys are acted on when released, and auto-repeats are ignored, so holding Delete asks only
    // once. The delete handlers still ask before deleting.
    if ((watched == DBGridEh1 || watched == DBGridEh2) && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() &&
            (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)) {
            if (watched == DBGridEh1)
                Button5Click();
            else
                Button2Click();
            return true;
        }
        if (watched == DBGridEh1 && !key->isAutoRepeat() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            DBGridEh1DblClick();
            return true;
        }
    }
    // Every other event goes on to the base form.
    return TBaseForm::eventFilter(watched, event);
}

// A drag is accepted only when LinkFromMime finds a web address. A folded window opens so the user
// can see the chosen class before dropping.
void TUrlManagerForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData() || !LinkFromMime(*event->mimeData())) {
        event->ignore();
        return;
    }
    if (isFolded()) unfold();
    event->setDropAction(Qt::LinkAction);
    event->accept();
}

// Each move is checked again, and offered only as a link action.
void TUrlManagerForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData() || !LinkFromMime(*event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::LinkAction);
    event->accept();
}

void TUrlManagerForm::dropEvent(QDropEvent* event) {
    // The same reading as in the drag checks picks the link that DURLDrop will receive.
    const auto link = event->mimeData() ? LinkFromMime(*event->mimeData()) : std::nullopt;
    if (!link) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::LinkAction);
    event->accept();
    // The dialog runs after the drop has been answered, so that the browser is not left
    // waiting for it.
    QTimer::singleShot(0, this, [this, link = *link] { DURLDrop(link); });
}
