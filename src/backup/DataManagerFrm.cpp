/*
 * Dialog with three tabs: backing up chosen kinds of records to a .pxb file, restoring such a
 * file, and restoring one of the daily copies. On the backup tab, ticking the safe's item opens
 * the user's vault and forces a backup password; the vault stays open under a VaultWatch while it
 * is ticked and is locked again when the tick goes. On the restore tab, choosing a file reads only
 * its header, asks for its password and keeps the path in FFileName and the derived key in
 * backupKey_; the restore button then reads the whole file and passes both to RestoreBackup. The
 * daily tab loads its list when first shown and hands a restore to RestoreDailyCopyAtExit before
 * closing.
 */
#include "DataManagerFrm.h"

#include "DailyCopy.h"
#include "DataBackup.h"
#include "core/DMUnit.h"
#include "core/Globals.h"
#include "core/MessageSink.h"
#include "core/Utils.h"
#include "gui/FeatureRegistry.h"
#include "gui/FileDialogs.h"
#include "gui/PassFrm.h"
#include "gui/ProgramStyle.h"
#include "gui/SingleWindow.h"
#include "gui/kmwDateCtrl.h"
#include "pwsafe/Vault.h"
#include "pwsafe/VaultIdleLock.h"
#include "pwsafe/VaultWatch.h"
#include "reminders/WarnSchedule.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Row i of each list stands for backup kind i, since the ticked rows' indexes are passed on as
// kinds and showKinds ticks rows by kind; the order must follow the kind numbers.
const char* const SaveItems[] = {"备份工作日志数据", "备份密码保管箱数据", "备份通讯录数据",
                                 "备份定时提醒数据", "备份常用网址数据"};
const char* const RestoreItems[] = {"工作日志数据", "密码保管箱数据", "通讯录数据", "定时提醒数据",
                                    "常用网址数据"};

QString Filter() {
    return TDataManagerForm::tr("deve备份文件(*.pxb)");
}

// The reference-to-array parameter accepts only arrays of exactly BackupKindCount texts; every
// item is checkable and starts unticked.
QListWidget* CheckList(const char* const (&items)[BackupKindCount], QWidget* parent) {
    auto* list = new QListWidget(parent);
    for (const char* text : items) {
        auto* item = new QListWidgetItem(TDataManagerForm::tr(text), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

// Disabled until cbPass is ticked (cbPassClick); at most 18 characters.
QLineEdit* PasswordBox(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(18);
    edit->setEnabled(false);
    return edit;
}

}  // namespace

TDataManagerForm::TDataManagerForm(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("DataManagerForm"));
    setWindowTitle(tr("用户数据管理"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* savePage = new QWidget;
    clbSave = CheckList(SaveItems, savePage);
    clbSave->setObjectName(QStringLiteral("clbSave"));
    cbPass = new QCheckBox(tr("为此备份添加密码"), savePage);
    cbPass->setObjectName(QStringLiteral("cbPass"));
    edtPass1 = PasswordBox("edtPass1", savePage);
    edtPass2 = PasswordBox("edtPass2", savePage);
    btnSave = new QPushButton(tr("开始备份(&B)"), savePage);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto* passwords = new QFormLayout;
    passwords->addRow(tr("输入密码："), edtPass1);
    passwords->addRow(tr("重复输入密码："), edtPass2);
    lblSafePass = new QLabel(tr("备份密码保管箱的数据必须设置密码：保管箱中的密码用这个密码加密，"
                                "恢复时要输入它。忘记了这个密码，备份中的密码将无法找回。"),
                             savePage);
    lblSafePass->setObjectName(QStringLiteral("lblSafePass"));
    lblSafePass->setWordWrap(true);
    lblSafePass->hide();
    auto* saveLayout = new QVBoxLayout(savePage);
    saveLayout->addWidget(clbSave);
    saveLayout->addWidget(cbPass);
    saveLayout->addWidget(lblSafePass);
    saveLayout->addLayout(passwords);
    saveLayout->addWidget(btnSave, 0, Qt::AlignRight);
    PageControl1->addTab(savePage, tr("数据备份"));

    auto* restorePage = new QWidget;
    Label2 = new QLabel(restorePage);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label3 = new QLabel(tr("此备份文件包含的数据："), restorePage);
    Label3->setObjectName(QStringLiteral("Label3"));
    clbRestore = CheckList(RestoreItems, restorePage);
    clbRestore->setObjectName(QStringLiteral("clbRestore"));
    clbRestore->setEnabled(false);  // shows what the file holds; nothing to choose
    btnSelectFile = new QPushButton(tr("选择备份文件(&B)"), restorePage);
    btnSelectFile->setObjectName(QStringLiteral("btnSelectFile"));
    btnRestore = new QPushButton(tr("开始恢复(&S)"), restorePage);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    auto* restoreButtons = new QHBoxLayout;
    restoreButtons->addWidget(btnSelectFile);
    restoreButtons->addStretch();
    restoreButtons->addWidget(btnRestore);
    auto* restoreLayout = new QVBoxLayout(restorePage);
    restoreLayout->addWidget(Label2);
    restoreLayout->addWidget(Label3);
    restoreLayout->addWidget(clbRestore);
    restoreLayout->addLayout(restoreButtons);
    PageControl1->addTab(restorePage, tr("数据恢复"));

    auto* dailyPage = new QWidget;
    lblDaily =
        new QLabel(tr("本软件每天自动把整个数据文件夹（所有用户的数据）复制一份，保存最近 7 天。\n"
                      "恢复到某一天的备份时，当前的数据文件先移到备份文件夹中保存，不会删除；"
                      "本软件随后退出，恢复完成后自动重新启动。"),
                   dailyPage);
    lblDaily->setObjectName(QStringLiteral("lblDaily"));
    lblDaily->setWordWrap(true);
    lvDaily = new QTreeWidget(dailyPage);
    lvDaily->setObjectName(QStringLiteral("lvDaily"));
    lvDaily->setRootIsDecorated(false);
    lvDaily->setHeaderLabels({tr("日期"), tr("状态"), tr("大小")});
    lvDaily->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    btnDailyRestore = new QPushButton(tr("恢复到此备份(&R)"), dailyPage);
    btnDailyRestore->setObjectName(QStringLiteral("btnDailyRestore"));
    btnDailyRestore->setEnabled(false);
    auto* dailyLayout = new QVBoxLayout(dailyPage);
    dailyLayout->addWidget(lblDaily);
    dailyLayout->addWidget(lvDaily);
    dailyLayout->addWidget(btnDailyRestore, 0, Qt::AlignRight);
    PageControl1->addTab(dailyPage, tr("每日备份"));

    btnCancel = new QPushButton(tr("关闭(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(btnCancel, 0, Qt::AlignRight);
    // Needs clbRestore and Label2 built above; sets the restore page's first status text.
    forgetKinds();

    connect(clbSave, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { clbSaveClickCheck(clbSave->row(item)); });
    connect(cbPass, &QCheckBox::toggled, this, &TDataManagerForm::cbPassClick);
    connect(btnSave, &QPushButton::clicked, this, &TDataManagerForm::btnSaveClick);
    connect(btnSelectFile, &QPushButton::clicked, this, &TDataManagerForm::btnSelectFileClick);
    connect(btnRestore, &QPushButton::clicked, this, &TDataManagerForm::btnRestoreClick);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    // The daily list is loaded only the first time its tab is shown.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this, dailyPage](int) {
        if (PageControl1->currentWidget() == dailyPage && !dailyLoaded_) loadDailyCopies();
    });
    // Only items marked intact (UserRole + 1) enable the button; the placeholder shown when there
    // are no copies carries no mark and leaves it disabled.
    connect(lvDaily, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        btnDailyRestore->setEnabled(item && item->data(0, Qt::UserRole + 1).toBool());
    });
    connect(btnDailyRestore, &QPushButton::clicked, this, &TDataManagerForm::btnDailyRestoreClick);
}

// The watch is deleted in the body, before member safe_, which it watches, is destroyed.
TDataManagerForm::~TDataManagerForm() {
    delete safeWatch_;
}

// The status colour is worked out again whenever the palette or style changes.
void TDataManagerForm::changeEvent(QEvent* event) {
    TBaseForm::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) matchInk();
}

void TDataManagerForm::showEvent(QShowEvent* event) {
    matchInk();
    TBaseForm::showEvent(event);
}

// The status line is maroon, or a light tint of it where the skin is dark.
void TDataManagerForm::matchInk() {
    if (!Label2) return;
    const QColor ink = ReadableInk(kmwColors::Maroon, palette().color(QPalette::Window));
    const QString look = QStringLiteral("color: %1;").arg(ink.name());
    if (Label2->styleSheet() != look) Label2->setStyleSheet(look);
}

// The changed row is ignored: every change of the list looks at the safe's item.
void TDataManagerForm::clbSaveClickCheck(int) {
    // The password safe's records leave only with the additional password, asked again at
    // every change of the list while they are ticked and the safe is not open; they leave
    // sealed under the key of a backup password, which is then required.
    QListWidgetItem* safe = clbSave->item(PasswordKind);
    if (safe->checkState() != Qt::Checked) {
        dropSafe();
        return;
    }
    // One vault object per form, kept for later ticks and for the backup itself.
    if (!safe_) safe_ = UserVault(CurUserID);
    // A failed unlock unticks the item with the list's signals blocked, so this handler does not
    // run again for its own change.
    if (!safe_->isUnlocked() && !Features().unlockSafe(this, *safe_)) {
        ShowInfo(tr("附加密码不正确，不能导出密码保管箱的数据！"));
        const QSignalBlocker quiet(clbSave);
        safe->setCheckState(Qt::Unchecked);
        dropSafe();
        return;
    }
    // The watch and the locked connection are made once; dropSafe removes both.
    if (!safeWatch_) {
        safeWatch_ = new VaultWatch(*safe_, SafeIdleMinutes(), this);
        // Locked while ticked (idle time, the screen locked): the tick goes with it.
        connect(safe_.get(), &Vault::locked, this, [this] {
            const QSignalBlocker quiet(clbSave);
            clbSave->item(PasswordKind)->setCheckState(Qt::Unchecked);
            dropSafe();
        });
    }
    // A backup password is forced: cbPass is ticked, which enables the password boxes, and cannot
    // be unticked while the safe is chosen.
    cbPass->setChecked(true);
    cbPass->setEnabled(false);
    lblSafePass->show();
}

// The form is disconnected from the vault before locking it, so the locked handler does not run
// again for this lock.
void TDataManagerForm::dropSafe() {
    cbPass->setEnabled(true);
    lblSafePass->hide();
    delete std::exchange(safeWatch_, nullptr);
    if (safe_) {
        safe_->disconnect(this);
        safe_->lock();
    }
}

void TDataManagerForm::cbPassClick() {
    edtPass1->setEnabled(cbPass->isChecked());
    edtPass2->setEnabled(cbPass->isChecked());
}

// The ticked rows' indexes are the kinds. A password is checked only when cbPass is ticked; an
// empty one is reported before a mismatch. safe_ is null until the safe has been ticked once.
void TDataManagerForm::btnSaveClick() {
    QList<int> kinds;
    for (int i = 0; i < clbSave->count(); ++i)
        if (clbSave->item(i)->checkState() == Qt::Checked) kinds << i;
    if (kinds.isEmpty()) {
        ShowInfo(tr("必须至少选择一种备份数据！"));
        return;
    }
    if (cbPass->isChecked()) {
        const QString why =
            tr("您选择为此备份指定一个\r\n密码，这样在恢复数据时\r\n将要求输入此密码！");
        QString problem;
        if (edtPass1->text().isEmpty())
            problem = tr("请输入密码！\r\n") + why;
        else if (edtPass1->text() != edtPass2->text())
            problem = tr("两次输入的密码不一样！\r\n") + why;
        if (!problem.isEmpty()) {
            ShowInfo(problem);
            edtPass1->setFocus();
            return;
        }
    }
    const QString path =
        ChooseSaveFile(this, {tr("保存备份文件"), Filter(), QStringLiteral("pxb"), {}});
    if (path.isEmpty()) return;
    const Status made =
        CreateBackupFile(path, CurUserID, kinds, cbPass->isChecked(),
                         cbPass->isChecked() ? edtPass1->text() : QString(), safe_.get());
    if (!made) {
        ShowError(made.message());
        return;
    }
    ShowInfo(tr("数据备份完成！"));
}

// Leaves FFileName as it is; callers that must also drop the file clear it themselves.
void TDataManagerForm::forgetKinds() {
    for (int i = 0; i < clbRestore->count(); ++i) clbRestore->item(i)->setCheckState(Qt::Unchecked);
    Label2->setText(tr("请先选择备份文件"));
}

void TDataManagerForm::showKinds(const QList<int>& kinds) {
    for (int i = 0; i < clbRestore->count(); ++i)
        clbRestore->item(i)->setCheckState(kinds.contains(i) ? Qt::Checked : Qt::Unchecked);
}

// FFileName and backupKey_ are cleared first, so any failed or abandoned step leaves nothing to
// restore; the path is stored only at the end.
void TDataManagerForm::btnSelectFileClick() {
    const QString path = ChooseOpenFile(this, {tr("选择备份文件"), Filter(), {}});
    if (path.isEmpty()) return;
    FFileName.clear();
    backupKey_.clear();
    const auto header = ReadBackupFileHeader(path);
    if (!header) {
        ShowInfo(header.message());
        forgetKinds();
        return;
    }
    if (header->hasPassword) {
        // A cancelled prompt is turned into a default check result, which then goes through the
        // same tests as a typed password.
        const std::optional<QString> typed = InputPassword(tr("请输入密码："));
        auto check = typed ? CheckBackupPassword(*header, *typed)
                           : Result<BackupPasswordCheck>(BackupPasswordCheck{});
        if (!check) {
            ShowInfo(check.message());
            forgetKinds();
            return;
        }
        if (!check->right) {
            ShowInfo(tr("密码错误，不能恢复备份数据！"));
            return;
        }
        // Kept for RestoreBackup, which needs it to open the safe rows of a version 4 backup.
        backupKey_ = std::move(check.value().key);
    }
    showKinds(header->kinds);
    Label2->setText(tr("备份文件读取正确，点<开始恢复>按钮开始恢复数据！"));
    FFileName = path;
}

// The whole file is read again here, and its kinds are shown from the contents rather than from
// the header.
void TDataManagerForm::btnRestoreClick() {
    if (FFileName.isEmpty() || !QFileInfo::exists(FFileName)) {
        ShowInfo(tr("请先选择备份文件！"));
        return;
    }
    const auto contents = ReadBackupFile(FFileName);
    if (!contents) {
        ShowInfo(contents.message());
        forgetKinds();
        return;
    }
    showKinds(contents->kinds);
    // The passwords are sealed anew for the restoring user: its safe must be open.
    std::unique_ptr<Vault> safe;
    // The safe is asked for only when the backup holds safe rows; otherwise a null safe is passed.
    if (HoldsSafeRows(*contents)) {
        safe = UserVault(CurUserID);
        if (!Features().unlockSafe(this, *safe)) {
            ShowInfo(tr("没有打开密码保管箱，不能恢复备份数据！"));
            return;
        }
    }
    // backupKey_ is passed even when the backup has no password; it is then the cleared key.
    if (const Status restored = RestoreBackup(*contents, CurUserID, safe.get(), &backupKey_);
        !restored) {
        ShowInfo(restored.message());
        forgetKinds();
        return;
    }
    // Restored reminders are handed to the scheduler.
    if (contents->kinds.contains(RemindersKind)) PostWarnRebuild();
    ShowInfo(tr("数据导入成功！"));
}

// Marked as loaded first, so switching tabs does not load it again.
void TDataManagerForm::loadDailyCopies() {
    dailyLoaded_ = true;
    lvDaily->clear();
    QList<DailyCopyInfo> copies = ListDailyCopies(DataPath);
    std::reverse(copies.begin(), copies.end());  // the newest first
    for (const DailyCopyInfo& copy : copies) {
        auto* item =
            new QTreeWidgetItem(lvDaily, {copy.day.toString(QStringLiteral("yyyy-MM-dd")),
                                          copy.intact ? tr("完好") : tr("已损坏，不能恢复"),
                                          FormatFileSize(copy.bytes)});
        // The day (UserRole) and whether the copy is intact (UserRole + 1) are read back by the
        // selection handler and by btnDailyRestoreClick.
        item->setData(0, Qt::UserRole, copy.day);
        item->setData(0, Qt::UserRole + 1, copy.intact);
    }
    if (copies.isEmpty())
        new QTreeWidgetItem(lvDaily, {tr("（还没有每日备份）"), QString(), QString()});
    // Selecting the first row sets the restore button through the currentItemChanged handler.
    lvDaily->setCurrentItem(lvDaily->topLevelItem(0));
}

void TDataManagerForm::btnDailyRestoreClick() {
    QTreeWidgetItem* item = lvDaily->currentItem();
    // Also refuses a copy not marked intact, whatever the button's state.
    if (!item || !item->data(0, Qt::UserRole + 1).toBool() || !DM) return;
    const QDate day = item->data(0, Qt::UserRole).toDate();
    // Files swapped under another program's open database would be damaged by it.
    if (DM->dataFolderUsedElsewhere()) {
        ShowInfo(
            tr("deve的另一个程序（托盘程序、工具窗口或 pxa-cli）正在使用数据文件夹，"
               "请先退出它，再恢复每日备份。"));
        return;
    }
    if (!AskYesNo(tr("确定要把整个数据文件夹（所有用户的数据）恢复到 %1 的每日备份吗？\r\n"
                     "此后保存的数据不在这份备份中；当前的数据文件会先移到备份文件夹中保存，"
                     "不会删除。\r\n本软件将退出，恢复完成后自动重新启动。")
                      .arg(day.toString(QStringLiteral("yyyy-MM-dd")))))
        return;
    // The restore itself happens after the program has closed its database; this form only closes.
    RestoreDailyCopyAtExit(day);
    close();
}

// Opened through the feature window registry under the form's name, with a factory that builds a
// new form.
void ShowDataManager() {
    FeatureWindows().show(QStringLiteral("TDataManagerForm"), [] { return new TDataManagerForm; });
}
