/*
 * Runs the list window of the password safe, which owns the unlocked Vault for its whole life. The
 * grid's RecordListModel is filled through OpenByType and SearchPwSave, and after an edit or
 * delete it is patched row by row. Each handler that may open a modal dialog holds a ModalRun.
 * When the Vault reports locked, safeLocked empties the grid and either closes at once or hides
 * and leaves the close to the last ModalRun ending.
 */
#include "PwSaveFrm.h"

#include "PasswordClipboard.h"
#include "PwImportFrm.h"
#include "PwSaveEditFrm.h"
#include "Vault.h"
#include "VaultIdleLock.h"
#include "VaultWatch.h"
#include "core/Categories.h"
#include "core/MessageSink.h"
#include "gui/Controls.h"
#include "gui/RecordListModel.h"
#include "gui/kmwIDComboBox.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using PwSaveListModel = RecordListModel<PwSaveRow>;

class TPwSaveForm::ModalRun {
public:
    // Only the run that brings the count back to 0 performs the deferred close. Example: the safe
    // locks while btnEditClick's editor is open. safeLocked sees modalRuns_ 1, sets the flag and
    // hides; the editor rejects on the same signal. btnEditClick then returns, and this destructor
    // reaches 0 and closes.
    explicit ModalRun(TPwSaveForm& form) : form_(form) { ++form_.modalRuns_; }
    ~ModalRun() {
        if (--form_.modalRuns_ == 0 && form_.closeAfterModal_) form_.close();
    }
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

private:
    TPwSaveForm& form_;
};

namespace {

// The entries as the grid shows them: category name (nothing for a category not listed),
// account, remark.
PwSaveListModel* NewListModel(QHash<int, QString> names, QObject* parent) {
    // The map is copied into the category getter. A type with no name, including -1, shows empty
    // through QHash::value's default.
    return new PwSaveListModel(
        {{TPwSaveForm::tr("分类"), [names](const PwSaveRow& r) { return names.value(r.type); }},
         {TPwSaveForm::tr("账号"), [](const PwSaveRow& r) { return r.title; }, true},
         {TPwSaveForm::tr("备注"), [](const PwSaveRow& r) { return r.info; }, true}},
        parent);
}

}  // namespace

// watch_ is built from *vault_ in the initializer list, which works because vault_ is declared
// before watch_ and so is initialised first.
TPwSaveForm::TPwSaveForm(std::unique_ptr<Vault> vault, QWidget* owner)
    : TBaseForm(owner),
      vault_(std::move(vault)),
      watch_(new VaultWatch(*vault_, SafeIdleMinutes(), this)) {
    PwSaveForm = this;
    connect(vault_.get(), &Vault::locked, this, &TPwSaveForm::safeLocked);
    setObjectName(QStringLiteral("PwSaveForm"));
    setWindowTitle(tr("密码管理"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    btnQuery = NewButton(QStringLiteral("btnQuery"), tr("查询(&Q)"), this);
    ComboBox1 = new TkmwIDComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->LoadCategories(PasswordCategory);
    // Names are collected before the "all" item is added, so that item has no id and no map entry.
    // Selecting it matches the OpenByType(-1) at the end.
    QHash<int, QString> names;
    for (int i = 0; i < ComboBox1->ids().size(); ++i)
        names.insert(ComboBox1->ids().at(i).toInt(), ComboBox1->itemText(i));
    ComboBox1->addItem(tr("全部"));
    ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
    btnAll = NewButton(QStringLiteral("btnAll"), tr("显示全部"), this);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(new QLabel(tr("查询关键词"), this));
    top->addWidget(Edit1, 1);
    top->addWidget(btnQuery);
    top->addSpacing(8);
    top->addWidget(new QLabel(tr("分类过滤"), this));
    top->addWidget(ComboBox1);
    top->addWidget(btnAll);

    rows_ = NewListModel(std::move(names), this);
    DBGridEh1 = NewRecordGrid(QStringLiteral("DBGridEh1"), rows_, this);
    SetColumnWidths(DBGridEh1, {100, 150, 140}, 280);
    OnDeleteKey(DBGridEh1, [this] { btnDeleteClick(); });

    btnAdd = NewButton(QStringLiteral("btnAdd"), tr("新增(&A)"), this);
    btnEdit = NewButton(QStringLiteral("btnEdit"), tr("修改(&E)"), this);
    btnView = NewButton(QStringLiteral("btnView"), tr("查看(&V)"), this);
    btnDelete = NewButton(QStringLiteral("btnDelete"), tr("删除(&D)"), this);
    btnCopy = NewButton(QStringLiteral("btnCopy"), tr("复制密码"), this);
    btnCopy->setToolTip(tr("把当前账号的密码复制到剪贴板，30秒后自动清除"));
    btnImport = NewButton(QStringLiteral("btnImport"), tr("导入(&I)"), this);
    btnImport->setToolTip(tr("导入其他密码管理软件或浏览器导出的 CSV 文件"));
    lblCopied = new QLabel(this);
    lblCopied->setObjectName(QStringLiteral("lblCopied"));
    // Room for the whole notice: the window's width is fixed when it is first shown.
    lblCopied->setMinimumWidth(lblCopied->fontMetrics().horizontalAdvance(
                                   copiedNotice(PasswordClipboard::DefaultDelayMs)) +
                               4);
    Button1 = NewButton(QStringLiteral("Button1"), tr("关闭(&C)"), this);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    for (QPushButton* b : {btnAdd, btnEdit, btnView, btnDelete, btnCopy, btnImport})
        bottom->addWidget(b);
    bottom->addWidget(lblCopied, 1);
    bottom->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);

    connect(ComboBox1, &QComboBox::activated, this, &TPwSaveForm::ComboBox1Click);
    connect(btnQuery, &QPushButton::clicked, this, &TPwSaveForm::btnQueryClick);
    connect(Edit1, &QLineEdit::returnPressed, this, &TPwSaveForm::btnQueryClick);
    connect(btnAll, &QPushButton::clicked, this, &TPwSaveForm::btnAllClick);
    connect(btnAdd, &QPushButton::clicked, this, &TPwSaveForm::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TPwSaveForm::btnEditClick);
    connect(btnView, &QPushButton::clicked, this, &TPwSaveForm::btnViewClick);
    connect(btnDelete, &QPushButton::clicked, this, &TPwSaveForm::btnDeleteClick);
    connect(btnCopy, &QPushButton::clicked, this, &TPwSaveForm::btnCopyClick);
    connect(btnImport, &QPushButton::clicked, this, &TPwSaveForm::btnImportClick);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGridEh1, &QTableView::doubleClicked, this, &TPwSaveForm::btnViewClick);
    // With lblCopied as the context, the connection ends when the label does.
    connect(&PasswordClipboard::instance(), &PasswordClipboard::finished, lblCopied,
            [this] { lblCopied->clear(); });

    OpenByType(-1);
}

TPwSaveForm::~TPwSaveForm() {
    if (PwSaveForm == this) PwSaveForm = nullptr;
    // The key is wiped with the window; the watch goes first, it refers to the safe.
    delete watch_;
    // Disconnecting first keeps the lock below from calling safeLocked on a window being
    // destroyed.
    vault_->disconnect(this);
    vault_->lock();
}

void TPwSaveForm::safeLocked() {
    // Locked behind the user's back (idle time, the screen locked): nothing of the safe stays
    // on the screen, and the window goes.
    rows_->setRows({});
    // closeAfterModal_ lets the last ModalRun close the window after its handler's dialog has
    // returned.
    if (modalRuns_ == 0) {
        close();
        return;
    }
    closeAfterModal_ = true;
    hide();
}

void TPwSaveForm::showRows(Result<QList<PwSaveRow>> rows) {
    // On failure the grid keeps its previous rows.
    if (!OkOrShowError(rows.status())) return;
    rows_->setRows(std::move(*rows));
    if (rows_->rowCount() > 0) DBGridEh1->setCurrentIndex(rows_->index(0, 0));
}

void TPwSaveForm::OpenByType(int typeId) {
    // Qualified to reach the record function; unqualified, the name would resolve to this member.
    showRows(::OpenByType(*vault_, typeId));
}

std::optional<int> TPwSaveForm::currentId() const {
    const int count = rows_->rowCount();
    // Every handler using currentId does nothing on an empty grid. Example: 5 rows and no valid
    // current index give row 4's id.
    if (count == 0) return std::nullopt;
    const QModelIndex current = DBGridEh1->currentIndex();
    // No current row: the last one, as a cursor that stood after the end.
    const int row = current.isValid() ? current.row() : count - 1;
    return rows_->rows().at(row).id;
}

void TPwSaveForm::ComboBox1Click() {
    OpenByType(ComboBox1->GetSelectedID());  // "全部" has no id: -1, every entry
}

void TPwSaveForm::btnQueryClick() {
    const ModalRun run(*this);
    if (Edit1->text().trimmed().isEmpty()) {
        ShowInfo(tr("请先输入查询关键词！"));
        Edit1->setFocus();
        return;
    }
    // SearchPwSave trims the keyword. The category filter is not applied, though the combo box
    // keeps its last choice.
    showRows(SearchPwSave(*vault_, Edit1->text()));
}

void TPwSaveForm::btnAllClick() {
    ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
    OpenByType(-1);
}

void TPwSaveForm::btnAddClick() {
    const ModalRun run(*this);
    const auto saved = ExecutePwSaveEdit(this, *vault_, -1, TPwSaveEditForm::NewMode);
    if (!saved) return;
    // Reloading every entry shows the new one whatever category was filtered.
    btnAllClick();
    // The new entry becomes the current row, wherever its account name sorts it.
    const int row = rows_->rowOf(*saved);
    if (row >= 0) DBGridEh1->setCurrentIndex(rows_->index(row, 0));
}

void TPwSaveForm::btnEditClick() {
    const ModalRun run(*this);
    const auto id = currentId();
    if (!id || !ExecutePwSaveEdit(this, *vault_, *id, TPwSaveEditForm::ChangeMode)) return;
    // The row changes in place: the list keeps its order and its current row.
    const auto entry = LoadPwSave(*vault_, *id);
    const int row = rows_->rowOf(*id);
    // Patches only when the load succeeded and found the entry; otherwise the row keeps its old
    // text.
    if (entry && *entry && row >= 0) rows_->replaceRow(row, (*entry)->row);
}

void TPwSaveForm::btnViewClick() {
    const ModalRun run(*this);
    if (const auto id = currentId())
        ExecutePwSaveEdit(this, *vault_, *id, TPwSaveEditForm::ViewMode);
}

void TPwSaveForm::btnDeleteClick() {
    const ModalRun run(*this);
    const auto id = currentId();
    // DeletePwSave also succeeds when no row matched, so the grid drops the row only if it is
    // still listed.
    if (!id || !AskYesNo(tr("您确定要删除这条记录吗？"))) return;
    if (!OkOrShowError(DeletePwSave(*vault_, *id))) return;
    const int row = rows_->rowOf(*id);
    if (row >= 0) rows_->dropRow(row);
}

QString TPwSaveForm::copiedNotice(int delayMs) {
    // Integer division: 30000 ms gives 30, 1500 ms gives 1.
    return tr("密码已复制，%1秒后自动清除").arg(delayMs / 1000);
}

void TPwSaveForm::btnCopyClick() {
    const ModalRun run(*this);
    const auto id = currentId();
    if (!id) return;
    const auto password = PwSavePassword(*vault_, *id);
    if (!OkOrShowError(password.status())) return;
    if (!*password) {
        ShowInfo(tr("未找到相关的记录！"));
        return;
    }
    if ((*password)->isEmpty()) {
        ShowInfo(tr("这个账号没有保存密码。"));
        return;
    }
    PasswordClipboard& clipboard = PasswordClipboard::instance();
    clipboard.copy(**password);
    // The notice uses the clipboard's actual delay, not the default used to size the label.
    lblCopied->setText(copiedNotice(clipboard.delay()));
}

void TPwSaveForm::btnImportClick() {
    const ModalRun run(*this);
    if (ExecutePwImport(this, *vault_)) btnAllClick();
}

void TPwSaveForm::closeEvent(QCloseEvent* event) {
    TBaseForm::closeEvent(event);
    // A refused close leaves the grid and the lock as they were.
    if (!event->isAccepted()) return;
    rows_->setRows({});
    vault_->lock();
}

void TPwSaveForm::changeEvent(QEvent* event) {
    TBaseForm::changeEvent(event);
    // Brought to the front while the editor is open: the editor goes in front of it.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    if (PwSaveEditForm && PwSaveEditForm->isVisible()) {
        PwSaveEditForm->raise();
        PwSaveEditForm->activateWindow();
    }
}
