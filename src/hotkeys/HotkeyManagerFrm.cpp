/*
 * Lists the signed-in user's hotkey rows and the shared built-in rows, and lets the user add, edit
 * and delete them. Each action first changes the live registration in the hotkey manager, then
 * writes the row with its identifier, then reloads the list from the table with the affected row
 * selected. A refused key is reported through TellRefusedKey from the manager's last refusal.
 * Opening and closing the window both run LoadHotKeys, and edits to shared rows and closing the
 * window refresh the tray menu's shortcut texts.
 */
#include "HotkeyManagerFrm.h"

#include "HotKeyFrm.h"
#include "core/MessageSink.h"
#include "core/ShortCut.h"
#include "gui/FeatureRegistry.h"
#include "gui/SingleWindow.h"
#include "hotkeys/HotKeyManager.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Holds a copy of the rows. setRows resets the whole model, which drops the selection, so Reload
// selects a row again.
class HotKeyListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<HotKeyRow> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const QList<HotKeyRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows_.size()) return {};
        const HotKeyRow& r = rows_[index.row()];
        // A key the program does not hold (another program does, or the desktop has no global
        // hotkeys) would do nothing when pressed: the list says so.
        const bool dead = index.column() == 1 && r.keyValue > 0 && r.index == 0;
        if (role == Qt::ToolTipRole && dead)
            return THotkeyManagerForm::tr(
                "此热键未生效：它已被其他程序占用，或此桌面不支持全局热键。");
        // Only display and tooltip roles get text. The tooltip of an ordinary cell is its own
        // text.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        switch (index.column()) {
            case 0:
                return r.name;
            // The mark first: the column is narrow, and the key is known from the editor.
            case 1:
                return dead ? THotkeyManagerForm::tr("（未生效）") + r.keyString : r.keyString;
            case 2:
                return r.fileName;
            default:
                return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        switch (section) {
            case 0:
                return THotkeyManagerForm::tr("热键功能名称");
            case 1:
                return THotkeyManagerForm::tr("热键");
            case 2:
                return THotkeyManagerForm::tr("运行程序名称");
            default:
                return {};
        }
    }

private:
    QList<HotKeyRow> rows_;
};

namespace {

QPushButton* NewButton(const char* name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Auto-default off keeps Enter from pressing whichever button has the focus.
    button->setAutoDefault(false);
    return button;
}

// The menu of the tray program shows the keys of the built-in functions, and which of them
// are not live.
void ShowKeysInMenu() {
    if (TrayHost* host = Features().trayHost()) host->ApplyMenuShortCuts();
}

}  // namespace

THotkeyManagerForm::THotkeyManagerForm(QWidget* owner) : TBaseForm(owner) {
    HotkeyManagerForm = this;
    setObjectName(QStringLiteral("HotkeyManagerForm"));
    setWindowTitle(tr("热键管理"));

    model_ = new HotKeyListModel(this);
    grdHotkey = new QTableView(this);
    grdHotkey->setObjectName(QStringLiteral("grdHotkey"));
    grdHotkey->setModel(model_);
    grdHotkey->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdHotkey->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdHotkey->setSelectionMode(QAbstractItemView::SingleSelection);
    grdHotkey->setWordWrap(false);
    grdHotkey->verticalHeader()->hide();
    grdHotkey->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* titles = grdHotkey->horizontalHeader();
    titles->setHighlightSections(false);
    titles->setStretchLastSection(true);
    grdHotkey->setColumnWidth(0, 120);
    grdHotkey->setColumnWidth(1, 100);
    grdHotkey->setColumnWidth(2, 190);
    // The filter turns a release of Backspace or Delete in the list into a delete request.
    grdHotkey->installEventFilter(this);
    connect(grdHotkey, &QTableView::doubleClicked, this, &THotkeyManagerForm::btnEditClick);

    btnAdd = NewButton("btnAdd", tr("新增"), this);
    btnEdit = NewButton("btnEdit", tr("修改"), this);
    btnDelete = NewButton("btnDelete", tr("删除"), this);
    btnClose = NewButton("btnClose", tr("关闭"), this);
    connect(btnAdd, &QPushButton::clicked, this, &THotkeyManagerForm::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &THotkeyManagerForm::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &THotkeyManagerForm::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    lblUnavailable = new QLabel(tr("此桌面不支持全局热键，热键只显示在菜单中。"), this);
    lblUnavailable->setObjectName(QStringLiteral("lblUnavailable"));
    // The note is shown only when the desktop has no global hotkeys at all.
    lblUnavailable->setVisible(!hkmMain().available());

    // On a line of its own: beside the buttons it had no room.
    lblUnavailable->setWordWrap(true);
    auto* panel = new QHBoxLayout;
    panel->addStretch();
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnClose}) panel->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 6);
    layout->addWidget(grdHotkey);
    layout->addWidget(lblUnavailable);
    layout->addLayout(panel);
    setClientSize(448, 300);

    // The keys are taken anew, so that what the list shows is what is live.
    const auto load = LoadHotKeys(hkmMain());
    // A failed load is reported, but the window still opens with the rows as stored.
    OkOrShowError(load.status());
    Reload();
}

THotkeyManagerForm::~THotkeyManagerForm() {
    // Cleared only while the global pointer still points here, so a newer window's pointer is
    // kept.
    if (HotkeyManagerForm == this) HotkeyManagerForm = nullptr;
}

const QList<HotKeyRow>& THotkeyManagerForm::rows() const {
    return model_->rows();
}

// The list is replaced as a whole, and nothing changes when the read fails. A keepId of 0, or one
// not found, selects the first row.
void THotkeyManagerForm::Reload(int keepId) {
    const auto rows = HotKeyRows();
    if (!OkOrShowError(rows.status())) return;
    model_->setRows(*rows);
    int row = 0;
    for (int r = 0; r < rows->size(); ++r)
        if ((*rows)[r].id == keepId) row = r;
    if (!rows->isEmpty()) grdHotkey->selectRow(row);
}

int THotkeyManagerForm::currentRow() const {
    const int count = model_->rowCount();
    if (count == 0) return -1;
    const int row = grdHotkey->currentIndex().isValid() ? grdHotkey->currentIndex().row() : 0;
    // Without a current index, the first row is taken. The clamp keeps the row in range: with 3
    // rows and a current row of 5, row 2 is used.
    return qMin(row, count - 1);
}

void THotkeyManagerForm::btnAddClick() {
    const auto entry = ExecuteHotKeyEdit(this, {}, false);
    if (!entry) return;
    quint16 index = 0;
    // An entry without a key is stored with index 0 and registers nothing. A refused key is still
    // saved, only not live.
    if (entry->keyValue > 0) {
        index = hkmMain().AddHotKey(entry->keyValue);
        if (index == 0) TellRefusedKey(entry->keyValue);
    }
    const auto id = AddHotKey(entry->name, entry->keyValue, entry->fileName, index);
    if (!id) {
        // If the insert fails, the key just grabbed is given back, so no registration is left
        // without a row.
        if (index) hkmMain().RemoveHotKey(entry->keyValue);
        OkOrShowError(id.status());
        return;
    }
    Reload(*id);
}

void THotkeyManagerForm::btnEditClick() {
    const int r = currentRow();
    if (r < 0) return;
    // A copy, so the model is untouched until Reload reads the table again.
    HotKeyRow row = model_->rows()[r];
    const auto entry =
        ExecuteHotKeyEdit(this, {row.name, row.keyValue, row.fileName}, row.builtIn, row.id);
    if (!entry) return;
    row.name = entry->name;
    row.fileName = entry->fileName;
    const quint16 old = row.keyValue;
    const quint16 now = entry->keyValue;
    // An unchanged key keeps its registration, and only the name and program are written.
    if (now != old) {
        THotKeyManager& manager = hkmMain();
        if (now > 0) {
            // A key that was refused before has no registration to move: it is registered.
            row.index = row.index > 0 ? manager.ChangeHotKey(quint16(row.index), now)
                                      : manager.AddHotKey(now);
            // Whether moved or newly added, a 0 result leaves the row stored with the new key but
            // not live. For a move, the old key has already been given back.
            if (row.index == 0) TellRefusedKey(now);
        } else {
            if (row.index > 0) manager.RemoveHotKey(old);
            // The identifier is free now and may be handed to another key.
            row.index = 0;
        }
        row.keyValue = now;
    }
    if (!OkOrShowError(UpdateHotKey(row))) return;
    // Shared rows are the built-in functions whose keys the tray menu shows.
    if (row.userId == 0) ShowKeysInMenu();
    Reload(row.id);
}

void THotkeyManagerForm::btnDeleteClick() {
    const int r = currentRow();
    if (r < 0) return;
    const HotKeyRow row = model_->rows()[r];
    // Either the FType flag or the shared owner makes a row undeletable, in line with
    // DeleteHotKey's own filter on the table.
    if (row.builtIn || row.userId == 0) {
        ShowInfo(tr("软件内部功能不允许删除，只能修改热键！"));
        return;
    }
    if (!AskYesNo(tr("您确定删除功能热键：") + row.name + tr("？"))) return;
    // Only a live registration of this row is given back: another row may hold the same key.
    if (row.keyValue > 0 && row.index > 0) hkmMain().RemoveHotKey(row.keyValue);
    if (!OkOrShowError(DeleteHotKey(row.id))) return;
    Reload();
}

bool THotkeyManagerForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grdHotkey && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Uses the same checks and question as the delete button, and the event is consumed so the
        // list does not act on it.
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            btnDeleteClick();
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void THotkeyManagerForm::closeEvent(QCloseEvent* event) {
    // Whatever changed while the window was open, every row's key is live again as stored.
    (void)LoadHotKeys(hkmMain());
    ShowKeysInMenu();
    TBaseForm::closeEvent(event);
}

void ShowHotkeyManager(QWidget* owner) {
    FeatureWindows().show(QStringLiteral("THotkeyManagerForm"),
                          [owner] { return new THotkeyManagerForm(owner); });
}

// Must be called right after the AddHotKey or ChangeHotKey whose 0 it explains, since it reads the
// manager's last refusal.
void TellRefusedKey(quint16 keyValue) {
    switch (hkmMain().lastRefusal()) {
        case THotKeyManager::Refusal::Taken:
            ShowInfo(THotkeyManagerForm::tr("热键 %1 已被其他程序占用，未能注册。")
                         .arg(ShortCutToText(keyValue)));
            return;
        case THotKeyManager::Refusal::UnknownKey:
            ShowInfo(THotkeyManagerForm::tr("热键 %1 在此键盘上无法使用，未能注册。")
                         .arg(ShortCutToText(keyValue)));
            return;
        default:
            // No global hotkeys at all is said by the window itself; a key another row holds
            // was refused by the editor already.
            return;
    }
}
