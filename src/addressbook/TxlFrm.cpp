/*
 * Shows the address-book list window: a query row, a table view over a TxlTable model holding the
 * current user's contacts, and buttons that add, change, show, delete, import, export and print
 * entries. Each change is written to the database first (AddContact, ChangeContact, DeleteContact,
 * StoreVCards), and the model is changed only after that succeeds. Entries are edited in modal
 * TTxlEditForm dialogs, whose values are read after exec returns. An import reads its file on a
 * worker thread while a progress dialog runs a local event loop. Two setters replace the file
 * reader and the save-file chooser for tests.
 */
#include "addressbook/TxlFrm.h"

#include "addressbook/TxlEditFrm.h"
#include "addressbook/TxlPrint.h"
#include "addressbook/TxlTable.h"
#include "addressbook/VCard.h"
#include "core/Categories.h"
#include "core/Globals.h"
#include "core/MessageSink.h"
#include "gui/Controls.h"
#include "gui/FileDialogs.h"
#include "gui/kmwIDComboBox.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

// Files larger than this show the import's progress at once; smaller ones only when reading
// takes a while.
constexpr qint64 LargeImport = 1024 * 1024;

using VCardReader = std::function<Result<VCardRead>(const QString&, const VCardProgress&)>;

// Holds the reader set by SetVCardReaderForTests. While it is empty, ReadVCardFileShowingProgress
// calls ReadVCardFile. The function-local static is built on first use.
VCardReader& Reader() {
    static VCardReader reader;
    return reader;
}

// Holds the save-file chooser set by SetVCardSaveChooserForTests. While it is empty,
// ChooseVCardSaveFile asks through QFileDialog.
std::function<QString(const QString&)>& SaveChooser() {
    static std::function<QString(const QString&)> chooser;
    return chooser;
}

}  // namespace

TTxlForm::TTxlForm(QWidget* owner) : TBaseForm(owner) {
    TxlForm = this;
    setObjectName(QStringLiteral("TxlForm"));
    setWindowTitle(tr("通讯录"));

    fcbtj = new QComboBox(this);
    fcbtj->setObjectName(QStringLiteral("fcbtj"));
    fcbtj->addItems({tr("姓名"), tr("办公电话"), tr("家庭电话"), tr("手机"), tr("单位"), tr("地址"),
                     tr("QQ号"), tr("Email")});
    fcbtj->setCurrentIndex(0);
    fetj = new QLineEdit(this);
    fetj->setObjectName(QStringLiteral("fetj"));
    fcblb2 = new TkmwIDComboBox(this);
    fcblb2->setObjectName(QStringLiteral("fcblb2"));
    fcblb2->LoadCategories(AddressBookCategory);
    // The 全部 item is appended after the loaded categories and selected. Its index is therefore one
    // past the category ids, which is how allCategories recognises it.
    fcblb2->addItem(tr("全部"));
    fcblb2->setCurrentIndex(fcblb2->count() - 1);
    Button4 = NewButton("Button4", tr("查询(&Q)"), this);
    Button7 = NewButton("Button7", tr("显示全部(&A)"), this);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(new QLabel(tr("查询"), this));
    top->addWidget(fcbtj);
    top->addWidget(new QLabel(tr("="), this));
    top->addWidget(fetj, 1);
    top->addSpacing(6);
    top->addWidget(new QLabel(tr("按类别筛选"), this));
    top->addWidget(fcblb2);
    top->addWidget(Button4);
    top->addWidget(Button7);

    table_ = new TxlTable(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(table_);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setWordWrap(false);
    DBGridEh1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Columns widened by the user scroll sideways rather than push others out of sight.
    DBGridEh1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    DBGridEh1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* rows = DBGridEh1->verticalHeader();
    rows->hide();
    // Every row equally high: the view never measures tens of thousands of rows.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are at least 15 pixels high, or the font height plus 4 when that is more. A 12-pixel
    // font gives rows of 16; a 10-pixel font gives 15.
    rows->setDefaultSectionSize(std::max(15, fontMetrics().height() + 4));
    QHeaderView* titles = DBGridEh1->horizontalHeader();
    titles->setFixedHeight(std::max(20, fontMetrics().height() + 6));
    titles->setHighlightSections(false);
    titles->setSectionsClickable(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    // The horizontal focus-frame margin plus one pixel, doubled for the two sides, is added to
    // every measured column width.
    const int margin =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, DBGridEh1) + 1);
    // Each column takes the larger of its design width and the width its title needs. The sum of
    // the widths, plus the frame on both sides and the vertical scroll bar, becomes the view's
    // minimum width, so at first every column fits without sideways scrolling.
    const int widths[TxlTable::ColumnCount] = {80, 80, 70, 100, 80, 100, 70};
    int gridWidth = 0;
    for (int c = 0; c < TxlTable::ColumnCount; ++c) {
        // The sort arrow beside a title needs room too.
        const QString title = table_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        int needed = fontMetrics().horizontalAdvance(title) + margin + 24;
        // Phone numbers are read whole: a column of them is as wide as a long international
        // one, written with its blanks.
        if (c == TxlTable::ColHomeTel || c == TxlTable::ColMobile || c == TxlTable::ColTel)
            needed =
                std::max(needed, fontMetrics().horizontalAdvance(LongPhoneNumber()) + margin + 4);
        DBGridEh1->setColumnWidth(c, std::max(widths[c], needed));
        gridWidth += DBGridEh1->columnWidth(c);
    }
    DBGridEh1->setMinimumSize(gridWidth + 2 * DBGridEh1->frameWidth() +
                                  DBGridEh1->verticalScrollBar()->sizeHint().width(),
                              320);
    // With this filter, eventFilter turns Backspace or Delete and Enter pressed on the grid into
    // deleting and moving on.
    DBGridEh1->installEventFilter(this);

    btnNew = NewButton("btnNew", tr("新增(&N)"), this);
    btnNew->setToolTip(tr("点击这里可以新建通讯录条目"));
    btnEdit = NewButton("btnEdit", tr("修改(&E)"), this);
    btnView = NewButton("btnView", tr("查看(&V)"), this);
    btnDelete = NewButton("btnDelete", tr("删除(&D)"), this);
    btnImport = NewButton("btnImport", tr("导入(&I)"), this);
    btnImport->setToolTip(tr("从 vCard 文件（.vcf）导入联系人"));
    btnExport = NewButton("btnExport", tr("导出(&O)"), this);
    btnExport->setToolTip(tr("把列表中显示的联系人导出为 vCard 文件（.vcf）"));
    btnPrint = NewButton("btnPrint", tr("打印(&P)"), this);
    btnClose = NewButton("btnClose", tr("退出(&X)"), this);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    for (QPushButton* b : {btnNew, btnEdit, btnView, btnDelete}) bottom->addWidget(b);
    bottom->addStretch();
    for (QPushButton* b : {btnImport, btnExport, btnPrint, btnClose}) bottom->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);

    connect(Button4, &QPushButton::clicked, this, &TTxlForm::Button4Click);
    connect(fetj, &QLineEdit::returnPressed, this, &TTxlForm::Button4Click);
    connect(Button7, &QPushButton::clicked, this, &TTxlForm::Button7Click);
    // Choosing a category applies it at once, without pressing the query button.
    connect(fcblb2, &QComboBox::currentIndexChanged, this, &TTxlForm::fcblb2Change);
    connect(titles, &QHeaderView::sectionClicked, this, &TTxlForm::TitleClick);
    connect(btnNew, &QPushButton::clicked, this, &TTxlForm::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TTxlForm::btnEditClick);
    connect(btnView, &QPushButton::clicked, this, &TTxlForm::btnViewClick);
    connect(btnDelete, &QPushButton::clicked, this, &TTxlForm::btnDeleteClick);
    connect(btnImport, &QPushButton::clicked, this, &TTxlForm::btnImportClick);
    connect(btnExport, &QPushButton::clicked, this, &TTxlForm::btnExportClick);
    connect(btnPrint, &QPushButton::clicked, this, &TTxlForm::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGridEh1, &QTableView::doubleClicked, this, &TTxlForm::btnViewClick);

    // The current user's contacts are loaded once. If loading fails, the error is shown, the table
    // stays empty and selectRow(0) does nothing.
    auto contacts = LoadContacts(CurUserID);
    if (OkOrShowError(contacts.status())) table_->setContacts(std::move(*contacts));
    selectRow(0);
}

TTxlForm::~TTxlForm() {
    if (TxlForm == this) TxlForm = nullptr;
}

// Returns -1 for an empty table. With no current index it falls back to the last row, so edit,
// view and delete then act on that entry.
int TTxlForm::currentRow() const {
    const int count = table_->rowCount();
    if (count == 0) return -1;
    const QModelIndex current = DBGridEh1->currentIndex();
    return current.isValid() ? current.row() : count - 1;
}

// A row out of range is ignored, so callers may pass 0 or count - 1 even when the table is empty.
// The current column is kept, or column 0 when there is no current index (column -1).
void TTxlForm::selectRow(int row) {
    if (row < 0 || row >= table_->rowCount()) return;
    const int column = std::max(0, DBGridEh1->currentIndex().column());
    DBGridEh1->setCurrentIndex(table_->index(row, column));
    DBGridEh1->scrollTo(table_->index(row, column));
}

bool TTxlForm::allCategories() const {
    // No selection and any item past the ids list both mean all categories. With 5 categories
    // loaded, index 5 is the appended 全部.
    return fcblb2->currentIndex() < 0 || fcblb2->currentIndex() >= fcblb2->ids().size();
}

void TTxlForm::Button4Click() {
    // A blank query is refused with a message. 显示全部 is the way back to all entries.
    if (fetj->text().trimmed().isEmpty()) {
        ShowInfo(tr("请输入查询条件！"));
        fetj->setFocus();
        return;
    }
    // nullopt leaves the category out of the search. Otherwise the text search is limited to the
    // chosen category.
    const std::optional<int> category =
        allCategories() ? std::nullopt : std::optional<int>(fcblb2->GetSelectedID());
    table_->filterByText(SearchField(fcbtj->currentIndex()), fetj->text(), category);
    selectRow(0);
}

void TTxlForm::Button7Click() {
    table_->showAll();
    selectRow(0);
}

void TTxlForm::fcblb2Change() {
    // Selecting 全部 shows every entry; any other item filters by that category.
    if (allCategories())
        table_->showAll();
    else
        table_->filterByCategory(fcblb2->GetSelectedID());
    selectRow(0);
}

void TTxlForm::TitleClick(int column) {
    if (!TxlTable::sortable(column)) return;
    // The current entry's id is taken before sorting (-1 when there is none) and looked up again
    // afterwards. A negative rowOfId result falls back to row 0.
    const int id = currentRow() >= 0 ? table_->contactAt(currentRow()).id : -1;
    table_->sortByColumn(column);
    QHeaderView* titles = DBGridEh1->horizontalHeader();
    titles->setSortIndicatorShown(true);
    // The sort is always ascending; the header only shows the arrow for it.
    titles->setSortIndicator(column, Qt::AscendingOrder);
    // The entry that was current stays current.
    selectRow(std::max(0, table_->rowOfId(id)));
}

void TTxlForm::btnNewClick() {
    // The QPointers detect that the list window or the dialog was destroyed during the nested exec
    // loop; in that case nothing more is touched. The dialog is deleted right after its values are
    // read, because as a child of this window it would otherwise live on until the window goes.
    QPointer<TTxlForm> self(this);
    QPointer<TTxlEditForm> form = new TTxlEditForm(this);
    form->ClearFields();
    const bool saved = form->exec() == QDialog::Accepted;
    if (!self || !form) return;
    Contact c = form->values();
    delete form.data();
    if (!saved) return;
    // The entry is owned by the current user. The database's new id is set before the entry goes
    // into the model, so the model's copy carries it.
    c.userId = CurUserID;
    const auto id = AddContact(c);
    if (!OkOrShowError(id.status())) return;
    c.id = *id;
    // Shown at once, even when it does not match the filter.
    selectRow(table_->addContact(c));
}

void TTxlForm::btnEditClick() {
    const int row = currentRow();
    if (row < 0) return;
    const Contact old = table_->contactAt(row);
    QPointer<TTxlForm> self(this);
    QPointer<TTxlEditForm> form = new TTxlEditForm(this);
    form->LoadFrom(old);
    const bool saved = form->exec() == QDialog::Accepted;
    if (!self || !form) return;
    Contact c = form->values();
    delete form.data();
    if (!saved) return;
    // The old id and owner are carried over, because values leaves them unset.
    c.id = old.id;
    c.userId = old.userId;
    const Status changed = ChangeContact(c);
    // The not-found case is recognised by comparing the status message with RecordNotFoundText.
    if (!changed && changed.message() == RecordNotFoundText()) {
        // Deleted meanwhile (from the command line): it leaves the list too.
        ShowInfo(changed.message());
        table_->removeContactAt(row);
        return;
    }
    if (!OkOrShowError(changed)) return;
    // On success the row's entry is replaced in place.
    table_->setContactAt(row, c);
}

void TTxlForm::btnViewClick() {
    const int row = currentRow();
    if (row < 0) return;
    // The read-only dialog's result is ignored; it is deleted after it closes, as in new and edit.
    QPointer<TTxlEditForm> form = new TTxlEditForm(this);
    form->LoadFrom(table_->contactAt(row));
    form->SetReadOnly();
    form->exec();
    delete form.data();
}

void TTxlForm::btnDeleteClick() {
    const int row = currentRow();
    if (row < 0) return;
    const Contact c = table_->contactAt(row);
    if (!AskYesNo(tr("确认删除：") + c.name + QStringLiteral("?"))) return;
    if (!OkOrShowError(DeleteContact(c.id, c.userId))) return;
    table_->removeContactAt(row);
    // Removing row 4 of 5 selects the new last row, 3. Removing row 2 selects the new row 2, which
    // is the entry that followed. Removing the only row gives -1, which selectRow ignores.
    selectRow(std::min(row, table_->rowCount() - 1));
}

void TTxlForm::btnPrintClick() {
    // The preview receives the entries as currently shown, so printing follows the filter and the
    // sort.
    QPointer<TTxlPrintPreview> preview = new TTxlPrintPreview(table_->shownContacts(), this);
    preview->exec();
    // Freed at once: its pages and entries are not kept while the list stays open.
    delete preview.data();
}

void TTxlForm::btnImportClick() {
    const QString file = ChooseOpenFile(
        this, {tr("导入通讯录"), tr("vCard 文件(*.vcf *.vcard);;所有文件(*)"), QString()});
    if (file.isEmpty()) return;
    // The group dialog suggests the category chosen in the filter, or -1 when all categories are
    // shown. Cancelling here or in the file choice leaves the database untouched.
    const std::optional<int> group =
        ChooseImportGroup(this, allCategories() ? -1 : fcblb2->GetSelectedID());
    if (!group) return;
    std::optional<Result<VCardRead>> read = ReadVCardFileShowingProgress(file);
    if (!read) {
        ShowInfo(tr("导入已取消，没有导入任何联系人。"));
        return;
    }
    if (!*read) {
        ShowError(read->message());
        return;
    }
    // One transaction, a moment even for tens of thousands of cards.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is restored before any message appears, and the model gains the contacts
    // only when storing succeeded.
    const auto imported = StoreVCards(std::move(**read), CurUserID, *group);
    if (imported) table_->addContacts(imported->added);
    QApplication::restoreOverrideCursor();
    if (!imported) {
        ShowError(imported.message());
        return;
    }
    // The first imported entry becomes current, and ImportReportText gives the summary.
    if (!imported->added.isEmpty()) selectRow(table_->rowOfId(imported->added.first().id));
    ShowInfo(ImportReportText(*imported));
}

std::optional<Result<VCardRead>> TTxlForm::ReadVCardFileShowingProgress(const QString& file) {
    // The size is at least 1, so the ratio in the timer below never divides by zero for an empty
    // file.
    const qint64 size = std::max<qint64>(1, QFileInfo(file).size());
    QProgressDialog progress(tr("正在读取 %1 …").arg(QFileInfo(file).fileName()), tr("取消"), 0,
                             1000, this);
    progress.setObjectName(QStringLiteral("TxlImportProgress"));
    progress.setWindowTitle(tr("导入通讯录"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(size > LargeImport ? 0 : 500);
    // done and stop are shared between the worker thread and the timer, so they are atomic. read
    // is written only by the worker and is read here after wait().
    std::atomic<qint64> done{0};
    std::atomic<bool> stop{false};
    std::optional<Result<VCardRead>> read;
    // The file is read on a thread of its own (reading touches no database); the window
    // shows how far it got and can stop it.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // The callback stores the byte count reached so far and returns false once a cancel has
        // been asked for.
        const VCardProgress progressed = [&](qint64 bytes) {
            done = bytes;
            return !stop.load();
        };
        read = Reader() ? Reader()(file, progressed) : ReadVCardFile(file, progressed);
    }));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // Closing the dialog at the end says "canceled" too: only a cancel while reading counts.
    const QMetaObject::Connection cancel =
        connect(&progress, &QProgressDialog::canceled, &loop, [&stop] { stop = true; });
    QTimer tick;
    connect(&tick, &QTimer::timeout, &progress, [&] {
        // Progress is counted in tenths of a percent and capped at 999, so the bar never reads
        // full before the worker ends. Reading 512 KiB of a 2 MiB file gives 524288 * 1000 /
        // 2097152 = 250. A cancel is also checked here on each 50 ms tick.
        progress.setValue(int(std::min<qint64>(999, done * 1000 / size)));
        if (progress.wasCanceled()) stop = true;
    });
    tick.start(50);
    worker->start();
    progress.setValue(0);
    // If the worker has already finished, its finished signal may already have been sent, so the
    // loop is entered only when it has not. wait() joins the thread in both cases.
    if (!worker->isFinished()) loop.exec();
    worker->wait();
    tick.stop();
    // The cancel connection is dropped before close, so closing the dialog does not set stop.
    disconnect(cancel);
    progress.close();
    // A cancel from the dialog and a reader result marked cancelled both give nullopt. A read
    // error comes back as a failed Result.
    if (stop || (read && *read && (*read)->cancelled)) return std::nullopt;
    return read;
}

void TTxlForm::btnExportClick() {
    const QList<Contact> shown = table_->shownContacts();
    if (shown.isEmpty()) {
        ShowInfo(tr("列表中没有可以导出的联系人。"));
        return;
    }
    const QString file = ChooseVCardSaveFile(this, QDir::home().filePath(tr("通讯录.vcf")));
    if (file.isEmpty()) return;
    QHash<int, QString> names;
    // Category names are keyed by id for the export. Only the loaded categories take part, since
    // the appended 全部 item has no id.
    for (int i = 0; i < fcblb2->ids().size(); ++i)
        names.insert(fcblb2->ids()[i].toInt(), fcblb2->itemText(i));
    const Status written = WriteVCardFile(file, shown, names);
    if (!written) {
        ShowError(written.message());
        return;
    }
    ShowInfo(
        tr("已把 %1 个联系人导出到 %2。").arg(shown.size()).arg(QDir::toNativeSeparators(file)));
}

bool TTxlForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGridEh1) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The delete acts on the key release and skips auto-repeat, so holding the key asks once;
        // btnDeleteClick asks for confirmation each time.
        if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat() &&
            (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)) {
            btnDeleteClick();
            return true;
        }
        // Enter moves on as Tab does.
        if (event->type() == QEvent::KeyPress &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // The Tab event carries the modifiers of the original key.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, key->modifiers());
            QCoreApplication::sendEvent(DBGridEh1, &tab);
            return true;
        }
    }
    // All other events, and events for other objects, go to the base form's filter.
    return TBaseForm::eventFilter(watched, event);
}

void TTxlForm::changeEvent(QEvent* event) {
    TBaseForm::changeEvent(event);
    // Brought to the front while its detail window is open: that goes in front of it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && TxlEditForm &&
        TxlEditForm->isVisible()) {
        TxlEditForm->raise();
        TxlEditForm->activateWindow();
    }
}

// Returns nullopt when cancelled, else the id the box gives for the chosen item.
std::optional<int> ChooseImportGroup(QWidget* parent, int suggested) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("TxlImportGroup"));
    dialog.setWindowTitle(TTxlForm::tr("导入通讯录"));
    auto* box = new TkmwIDComboBox(&dialog);
    box->setObjectName(QStringLiteral("cbGroup"));
    box->LoadCategories(AddressBookCategory);
    box->addItem(TTxlForm::tr("（不分类）"));
    box->SelectID(suggested);
    // When `suggested` is not a listed category, for example -1, the appended （不分类） item is
    // selected.
    if (box->currentIndex() < 0) box->setCurrentIndex(box->count() - 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(TTxlForm::tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(TTxlForm::tr("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(TTxlForm::tr("导入的联系人放入类别："), &dialog));
    layout->addWidget(box);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return box->GetSelectedID();
}

QString ChooseVCardSaveFile(QWidget* parent, const QString& suggested) {
    QString file = SaveChooser()
                       ? SaveChooser()(suggested)
                       : QFileDialog::getSaveFileName(parent, TTxlForm::tr("导出通讯录"), suggested,
                                                      TTxlForm::tr("vCard 文件(*.vcf)"));
    // A name without an extension gets ".vcf": "contacts" becomes "contacts.vcf", while
    // "contacts.txt" is kept as chosen.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".vcf");
    return file;
}

void SetVCardReaderForTests(
    std::function<Result<VCardRead>(const QString&, const VCardProgress&)> reader) {
    // Setting an empty function makes the import read files with ReadVCardFile again.
    Reader() = std::move(reader);
}

void SetVCardSaveChooserForTests(std::function<QString(const QString&)> answer) {
    // Setting an empty function makes the export ask through the file dialog again.
    SaveChooser() = std::move(answer);
}
