/*
 * Builds the four-tab settings dialog and hands each button to the settings model functions. The
 * constructor builds the pages and connects their signals. FormCreate then fills the general and
 * password widgets from LoadGeneralSettings and fills the user grid; the category grid waits until
 * its tab is first shown. btnOkClick checks the time-out, applies both password changes, asks
 * about automatic sign-in and stores the options, accepting only when every step succeeded. The
 * user and category buttons call the model at once and then reload their grid, whose rows carry
 * the record id and owner id under two item data roles.
 */
#include "SetFrm.h"

#include "core/Globals.h"
#include "core/MessageSink.h"
#include "gui/FeatureRegistry.h"
#include "gui/PassFrm.h"
#include "gui/kmwIDComboBox.h"
#include "messenger/NetSend.h"
#include "pwsafe/Vault.h"
#include "pwsafe/VaultIdleLock.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Item data role holding the database id of a grid row; selectedUserId and the category handlers
// read it back to know which record a row stands for.
constexpr int IdRole = Qt::UserRole;
// Item data role holding the owner user id of a category row; 0 marks the shared rows that the
// model treats as system categories.
constexpr int OwnerRole = Qt::UserRole + 1;

// Sets the object name from a Latin-1 literal and hands back the same pointer, so a widget can be
// created, named and stored in one expression.
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Single-column read-only grid with hidden row numbers, where one whole row at a time is selected
// and the column stretches to the full width.
QTableWidget* MakeGrid(QWidget* parent, const char* name, const QString& title) {
    auto* grid = Named(new QTableWidget(0, 1, parent), name);
    grid->setHorizontalHeaderLabels({title});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

// Grid cell carrying its visible text plus the id and owner under IdRole and OwnerRole; the table
// takes ownership of the item once setItem is called.
QTableWidgetItem* GridItem(const QString& text, int id, int owner = 0) {
    auto* item = new QTableWidgetItem(text);
    item->setData(IdRole, id);
    item->setData(OwnerRole, owner);
    return item;
}

}  // namespace

// The pages are added in a fixed order, so index 3 in the tab handler below is the categories
// page; changing the order must change that index too.
TSetForm::TSetForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetForm"));
    setWindowTitle(tr("设置"));
    // Path of the running executable, which the model uses to read and change the autostart entry
    // for this very program.
    program_ = QCoreApplication::applicationFilePath();

    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(makeGeneralPage(), tr("常规选项"));
    PageControl1->addTab(makePasswordPage(), tr("信息安全"));
    PageControl1->addTab(makeUsersPage(), tr("用户管理"));
    PageControl1->addTab(makeClassPage(), tr("分类信息"));

    btnOk = Named(new QPushButton(tr("确定(&O)"), this), "btnOk");
    // 确定 is the default button so Enter applies the dialog; every other button turns autoDefault
    // off so that pressing Enter inside a page never triggers it.
    btnOk->setDefault(true);
    btnCancel = Named(new QPushButton(tr("关闭(&C)"), this), "btnCancel");
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TSetForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The categories are read when their page is first shown.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // Loads the categories only on the first visit; later visits keep the grid as it is,
        // because picking a type in cbClassType reloads it on its own.
        if (index == 3 && !classesLoaded_) LoadClassType();
    });

    // FormCreate runs only after every page exists, since it writes to widgets on all of them and
    // also fills the user grid.
    FormCreate();
    // Takes the larger of the layout's preferred size and 480×420 in each dimension, so the dialog
    // is never smaller than that.
    resize(sizeHint().expandedTo(QSize(480, 420)));
}

// Widgets are parented to the page, and the page itself becomes owned by the tab widget when the
// constructor adds it.
QWidget* TSetForm::makeGeneralPage() {
    auto* page = new QWidget;
    cbWarn = Named(new QCheckBox(tr("整点报时"), page), "cbWarn");
    cbHelp = Named(new QCheckBox(tr("显示每日一贴"), page), "cbHelp");
    cbAutoDel = Named(new QCheckBox(tr("自动删除过期提醒"), page), "cbAutoDel");
    cbWarnInfo = Named(new QCheckBox(tr("提醒信息窗口显示"), page), "cbWarnInfo");
    // The validator accepts zero to two digits, so an empty box or 0 can still be typed;
    // btnOkClick rejects those through TimeOutSeconds when auto close is ticked.
    edtTimeOut = Named(new QLineEdit(QStringLiteral("6"), page), "edtTimeOut");
    edtTimeOut->setMaxLength(2);
    edtTimeOut->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,2}")), edtTimeOut));
    // Wide enough for three digit glyphs plus 16 pixels for the frame.
    edtTimeOut->setFixedWidth(edtTimeOut->fontMetrics().horizontalAdvance(QStringLiteral("000")) +
                              16);
    cbOnlyBalloon =
        Named(new QCheckBox(tr("提醒信息只显示在桌面右下角，不需要打开提醒信息窗口"), page),
              "cbOnlyBalloon");
    cbAutoRun = Named(new QCheckBox(tr("开机自动运行"), page), "cbAutoRun");
    cbSavePass = Named(new QCheckBox(tr("本软件只有我一人使用，以后请别再出现登陆窗口"), page),
                       "cbSavePass");
    auto* savePassNote = new QLabel(tr("(选中此项后将自动使用当前登陆用户运行本软件)"), page);
    cbNetSendListen = Named(new QCheckBox(tr("允许接收局域网消息"), page), "cbNetSendListen");
    cbNetSendAll =
        Named(new QCheckBox(tr("也接收其他网络（包括互联网）的消息"), page), "cbNetSendAll");
    cbNetSendAll->setToolTip(
        tr("不选时只接收本机和局域网内计算机发来的消息。选中后，任何能连到本机的计算机都能发来消息"
           "。"));
    edtNetSendPort = Named(new QSpinBox(page), "edtNetSendPort");
    // The usual port range, which ApplyGeneralSettings checks again before storing.
    edtNetSendPort->setRange(1, 65535);
    // A port is typed, not stepped through; the skins' frame leaves the arrows no room.
    edtNetSendPort->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Default shown only until FormCreate sets the stored port.
    edtNetSendPort->setValue(kDefaultNetSendPort);
    cbDailyBackup = Named(new QCheckBox(tr("每日自动备份"), page), "cbDailyBackup");

    auto* timeOutRow = new QHBoxLayout;
    timeOutRow->addWidget(cbWarnInfo);
    timeOutRow->addWidget(edtTimeOut);
    timeOutRow->addWidget(new QLabel(tr("秒后自动关闭"), page));
    timeOutRow->addStretch();
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(cbNetSendListen);
    portRow->addSpacing(12);
    auto* portLabel = new QLabel(tr("端口(&P)："), page);
    portLabel->setBuddy(edtNetSendPort);
    portRow->addWidget(portLabel);
    portRow->addWidget(edtNetSendPort);
    portRow->addStretch();

    auto* layout = new QVBoxLayout(page);
    // The casts give the initializer list a single element type so the check boxes can be looped
    // over.
    for (QWidget* w : {static_cast<QWidget*>(cbWarn), static_cast<QWidget*>(cbHelp),
                       static_cast<QWidget*>(cbAutoDel)})
        layout->addWidget(w);
    layout->addLayout(timeOutRow);
    layout->addWidget(cbOnlyBalloon);
    layout->addWidget(cbAutoRun);
    layout->addWidget(cbDailyBackup);
    layout->addLayout(portRow);
    auto* allRow = new QHBoxLayout;
    allRow->addSpacing(20);
    allRow->addWidget(cbNetSendAll);
    allRow->addStretch();
    layout->addLayout(allRow);
    layout->addWidget(cbSavePass);
    savePassNote->setIndent(20);
    layout->addWidget(savePassNote);
    layout->addStretch();

    // The time-out box and both network controls follow their check boxes; FormCreate still sets
    // their first enabled state itself, because setChecked with an unchanged value emits no
    // toggled signal.
    connect(cbWarnInfo, &QCheckBox::toggled, edtTimeOut, &QWidget::setEnabled);
    connect(cbNetSendListen, &QCheckBox::toggled, edtNetSendPort, &QWidget::setEnabled);
    connect(cbNetSendListen, &QCheckBox::toggled, cbNetSendAll, &QWidget::setEnabled);
    return page;
}

QWidget* TSetForm::makePasswordPage() {
    auto* page = new QWidget;
    // Every password box is masked and capped at 16 characters.
    const auto box = [page](const char* name) {
        auto* e = Named(new QLineEdit(page), name);
        e->setMaxLength(16);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edtOriPass = box("edtOriPass");
    edtNewPass = box("edtNewPass");
    edtNewPass2 = box("edtNewPass2");
    edtOriPw = box("edtOriPw");
    edtNewPw = box("edtNewPw");
    edtNewPw2 = box("edtNewPw2");
    // Builds a titled form whose labels and edits are paired by index, so labels must hold at
    // least as many entries as edits.
    const auto group = [page](const QString& title, const QStringList& labels,
                              const QList<QLineEdit*>& edits) {
        auto* g = new QGroupBox(title, page);
        auto* form = new QFormLayout(g);
        for (int i = 0; i < edits.size(); ++i) form->addRow(labels[i], edits[i]);
        return g;
    };
    cbWorkLogPass =
        Named(new QCheckBox(tr("打开工作日志前要求输入附加密码"), page), "cbWorkLogPass");
    seSafeLock = Named(new QSpinBox(page), "seSafeLock");
    // Same bounds that ApplyGeneralSettings enforces: 1 to SafeIdleMaxMinutes.
    seSafeLock->setRange(1, SafeIdleMaxMinutes);
    auto* safeLock = new QHBoxLayout;
    safeLock->addWidget(new QLabel(tr("密码保管箱闲置"), page));
    safeLock->addWidget(seSafeLock);
    safeLock->addWidget(new QLabel(tr("分钟后自动锁定"), page));
    safeLock->addStretch();
    auto* layout = new QVBoxLayout(page);
    // The first group feeds ChangeLoginPassword and the second ChangeExtPassword in btnOkClick;
    // each group's three boxes are passed on in the order original, new, again.
    layout->addWidget(group(tr("登陆密码"), {tr("原登陆密码"), tr("新登陆密码"), tr("再输入一次")},
                            {edtOriPass, edtNewPass, edtNewPass2}));
    layout->addWidget(group(tr("附加密码"), {tr("原附加密码"), tr("新附加密码"), tr("再输入一次")},
                            {edtOriPw, edtNewPw, edtNewPw2}));
    layout->addWidget(cbWorkLogPass);
    layout->addLayout(safeLock);
    layout->addStretch();
    return page;
}

QWidget* TSetForm::makeUsersPage() {
    auto* page = new QWidget;
    grdUser = MakeGrid(page, "grdUser", tr("用户"));
    Button1 = Named(new QPushButton(tr("删除此用户"), page), "Button1");
    Button2 = Named(new QPushButton(tr("合并用户信息"), page), "Button2");
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    auto* mergeNote = new QLabel(tr("将此用户的信息合并到当前登陆用户"), page);
    mergeNote->setWordWrap(true);
    auto* side = new QVBoxLayout;
    side->addWidget(Button1);
    side->addSpacing(16);
    side->addWidget(mergeNote);
    side->addWidget(Button2);
    side->addStretch();
    auto* layout = new QHBoxLayout(page);
    // Stretch factor 1 gives the grid all spare width, leaving the buttons at their natural size.
    layout->addWidget(grdUser, 1);
    layout->addLayout(side);

    // Each selection change decides again whether Button1 and Button2 may be used.
    connect(grdUser, &QTableWidget::currentCellChanged, this, &TSetForm::userRowChanged);
    connect(Button1, &QPushButton::clicked, this, &TSetForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSetForm::Button2Click);
    return page;
}

QWidget* TSetForm::makeClassPage() {
    auto* page = new QWidget;
    cbClassType = Named(new TkmwIDComboBox(page), "cbClassType");
    // The list position and the type are the same thing: type = position + 1.
    cbClassType->LoadFromRows(QList<Category>{{QStringLiteral("1"), tr("工作日志")},
                                              {QStringLiteral("2"), tr("通讯录")},
                                              {QStringLiteral("3"), tr("密码保管箱")}});
    DBGridEh1 = MakeGrid(page, "DBGridEh1", tr("分类项目"));
    Edit1 = Named(new QLineEdit(page), "Edit1");
    // Category names are capped at 50 characters while typing.
    Edit1->setMaxLength(50);
    btnNew = Named(new QPushButton(tr("新增"), page), "btnNew");
    btnEdit = Named(new QPushButton(tr("修改"), page), "btnEdit");
    btnDelete = Named(new QPushButton(tr("删除"), page), "btnDelete");
    btnNew->setToolTip(tr("在项目名称栏输入一个名称，然后点击新增按钮增加此分类"));
    btnEdit->setToolTip(tr("在项目名称栏输入一个名称，然后点击修改按钮修改分类项目名称"));
    btnDelete->setToolTip(tr("在分类项目列表中点击一个分类项目，然后点击删除按钮可以删除这个分类"));
    // None of these buttons is autoDefault, so Enter in the name box still goes to 确定 and not to
    // 新增.
    for (QPushButton* b : {btnNew, btnEdit, btnDelete}) b->setAutoDefault(false);

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(tr("项目名称："), page);
    nameLabel->setBuddy(Edit1);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(Edit1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnNew);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(cbClassType);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);

    // activated fires only when the user picks an entry, not on programmatic index changes, so the
    // grid reloads for each type the user chooses.
    connect(cbClassType, &QComboBox::activated, this, [this] { LoadClassType(); });
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, &TSetForm::classRowChanged);
    connect(btnNew, &QPushButton::clicked, this, &TSetForm::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TSetForm::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TSetForm::btnDeleteClick);
    return page;
}

// Puts the dialog on the first tab and keeps the loaded values in loaded_, which
// ApplyGeneralSettings later compares against, then copies them into the widgets.
void TSetForm::FormCreate() {
    PageControl1->setCurrentIndex(0);
    loaded_ = LoadGeneralSettings(program_);
    cbWarn->setChecked(loaded_.hourWarn);
    cbHelp->setChecked(loaded_.autoHelp);
    cbAutoDel->setChecked(loaded_.autoDel);
    cbWarnInfo->setChecked(loaded_.autoClose);
    edtTimeOut->setText(loaded_.timeOut);
    edtTimeOut->setEnabled(loaded_.autoClose);
    cbOnlyBalloon->setChecked(loaded_.balloon);
    cbAutoRun->setChecked(loaded_.autoRun);
    cbSavePass->setChecked(loaded_.autoLogin);
    cbWorkLogPass->setChecked(loaded_.workLogPass);
    cbNetSendListen->setChecked(loaded_.netSendListen);
    edtNetSendPort->setValue(loaded_.netSendPort);
    edtNetSendPort->setEnabled(loaded_.netSendListen);
    cbNetSendAll->setChecked(loaded_.netSendAllNetworks);
    cbNetSendAll->setEnabled(loaded_.netSendListen);
    cbDailyBackup->setChecked(loaded_.dailyBackup);
    seSafeLock->setValue(loaded_.safeLockMinutes);
    loadUsers();
}

// Reads every widget back into a GeneralSettings; the time-out stays as raw text so that
// btnOkClick and the model can validate it themselves.
GeneralSettings TSetForm::shownSettings() const {
    GeneralSettings s;
    s.hourWarn = cbWarn->isChecked();
    s.autoHelp = cbHelp->isChecked();
    s.autoDel = cbAutoDel->isChecked();
    s.autoClose = cbWarnInfo->isChecked();
    s.balloon = cbOnlyBalloon->isChecked();
    s.timeOut = edtTimeOut->text();
    s.workLogPass = cbWorkLogPass->isChecked();
    s.autoRun = cbAutoRun->isChecked();
    s.autoLogin = cbSavePass->isChecked();
    s.netSendListen = cbNetSendListen->isChecked();
    s.netSendAllNetworks = cbNetSendAll->isChecked();
    s.netSendPort = edtNetSendPort->value();
    s.dailyBackup = cbDailyBackup->isChecked();
    s.safeLockMinutes = seSafeLock->value();
    return s;
}

// Turns the outcome of one password change into a message and a focus; true lets btnOkClick go on.
// A failed Result shows its error, Unchanged and Changed pass, and the three refusals show their
// text, put the cursor in the box to correct and stop.
bool TSetForm::applyPassword(const Result<PasswordChange>& change, QLineEdit* original,
                             QLineEdit* fresh, QLineEdit* again, const QString& wrongOriginal,
                             const QString& mismatch) {
    if (!change) {
        ShowError(change.message());
        return false;
    }
    switch (*change) {
        case PasswordChange::Unchanged:
            return true;
        case PasswordChange::WrongOriginal:
            ShowInfo(wrongOriginal);
            original->setFocus();
            return false;
        case PasswordChange::Mismatch:
            ShowInfo(mismatch);
            fresh->setFocus();
            return false;
        case PasswordChange::EmptyRefused:
            ShowInfo(tr("密码保管箱中的密码用附加密码加密，新附加密码不能为空！"));
            fresh->setFocus();
            return false;
        case PasswordChange::Changed:
            // Done: when a later step stops the dialog, pressing 确定 again must not ask for the
            // password that is no longer the user's.
            original->clear();
            fresh->clear();
            again->clear();
            return true;
    }
    // Any value the switch does not list stops btnOkClick.
    return false;
}

// Runs its steps in order, and a failing step returns without closing the dialog; steps already
// done stay done, so a login password changed before a refused additional password remains
// changed.
void TSetForm::btnOkClick() {
    const GeneralSettings settings = shownSettings();
    // A time-out the alert window could not use is refused before anything is changed.
    if (settings.autoClose && !TimeOutSeconds(settings.timeOut)) {
        ShowInfo(tr("请输入1到99之间的秒数！"));
        PageControl1->setCurrentIndex(0);
        edtTimeOut->setFocus();
        return;
    }
    // The login password goes first, then the additional password; a refusal in either stops
    // before automatic sign-in or the options are touched.
    if (!applyPassword(
            ChangeLoginPassword({edtOriPass->text(), edtNewPass->text(), edtNewPass2->text()}),
            edtOriPass, edtNewPass, edtNewPass2, tr("更改登陆密码前必须正确输入原来的登陆密码！"),
            tr("两次输入的新登陆密码不一致，请检查输入！")))
        return;
    if (!applyPassword(ChangeExtPassword({edtOriPw->text(), edtNewPw->text(), edtNewPw2->text()}),
                       edtOriPw, edtNewPw, edtNewPw2,
                       tr("更改附加密码前必须正确输入原来的附加密码！"),
                       tr("两次输入的新附加密码不一致，请检查输入！")))
        return;
    // Asked only when automatic sign-in is ticked. With 3 users, for example, the question reads
    // 系统存在3个用户…, and answering No cancels the whole confirmation.
    if (settings.autoLogin) {
        const auto users = UserCount();
        if (!OkOrShowError(users.status())) return;
        if (*users > 1 && !AskYesNo(tr("系统存在") + QString::number(*users) +
                                    tr("个用户，但是你选择了自动登陆") + QStringLiteral("\n") +
                                    tr("本软件，您确定这样设置吗？")))
            return;
    }
    // Called whether the box is ticked or not, so unticking it removes a stored automatic sign-in.
    if (!OkOrShowError(SetAutoLogin(settings.autoLogin))) return;
    // The options are stored last; loaded_ lets ApplyGeneralSettings see whether the autostart box
    // was changed.
    if (!OkOrShowError(ApplyGeneralSettings(settings, loaded_, program_))) return;
    accept();
}

// ---- users ---------------------------------------------------------------------------------

void TSetForm::loadUsers() {
    // The grid is emptied before the status check, so a failed load leaves no stale rows; on
    // success there is one row per user in FID order, and the first row is selected.
    const auto users = LoadUsers();
    grdUser->setRowCount(0);
    if (!OkOrShowError(users.status())) return;
    grdUser->setRowCount(int(users->size()));
    for (int i = 0; i < users->size(); ++i)
        grdUser->setItem(i, 0, GridItem(users->at(i).name, users->at(i).id));
    if (!users->isEmpty()) grdUser->setCurrentCell(0, 0);
    // Called directly so the buttons match the new contents even when no currentCellChanged signal
    // fired, for example with an empty list.
    userRowChanged();
}

// Returns -1 when there is no current row, because item() gives null for row -1.
int TSetForm::selectedUserId() const {
    const QTableWidgetItem* item = grdUser->item(grdUser->currentRow(), 0);
    return item ? item->data(IdRole).toInt() : -1;
}

void TSetForm::userRowChanged() {
    // The signed-in user can be neither deleted nor merged into itself.
    const int id = selectedUserId();
    const bool other = id >= 0 && id != CurUserID;
    Button1->setEnabled(other);
    Button2->setEnabled(other);
}

// Checks again that a user other than the signed-in one is chosen, asks for that user's password
// and additional password, and lets DeleteOtherUser verify both before anything is deleted.
void TSetForm::Button1Click() {
    const int id = selectedUserId();
    if (id < 0 || id == CurUserID) return;
    const auto typed = ExecuteCheckPassword();
    // When no passwords come back, the action ends without a message.
    if (!typed) return;
    const auto done = DeleteOtherUser(id, typed->password, typed->extPassword);
    if (!OkOrShowError(done.status())) return;
    // WrongPassword and WrongExtPassword name the check that failed. OwnUser is excluded by the
    // guard above and is ignored here.
    switch (*done) {
        case UserAction::WrongPassword:
            ShowError(tr("密码不正确，不能删除用户！"));
            return;
        case UserAction::WrongExtPassword:
            ShowError(tr("附加密码不正确，不能删除用户！"));
            return;
        case UserAction::OwnUser:
            return;
        case UserAction::Done:
            break;
    }
    ShowInfo(tr("删除用户成功！"));
    // A user that is gone leaves the list, so that nobody tries it a second time.
    loadUsers();
}

// The other user's password is checked here before any question, so a wrong one stops at once; the
// additional password then decides whether the password safe moves along with the rest.
void TSetForm::Button2Click() {
    const int id = selectedUserId();
    if (id < 0 || id == CurUserID) return;
    const auto typed = ExecuteCheckPassword();
    if (!typed) return;
    if (!IsUsersPassword(id, typed->password)) {
        ShowError(tr("密码不正确，不能合并用户信息！"));
        return;
    }
    const QString generalOnly = tr("只能合并该用户的一般信息，不能") + QStringLiteral("\n") +
                                tr("合并密码保管箱中的数据！是否继续合并？");
    std::unique_ptr<Vault> mine;
    // With a wrong additional password the user may still merge the general data only; mine stays
    // null, so MergeOtherUser leaves the password safe with its owner.
    if (!IsUsersExtPassword(id, typed->extPassword)) {
        if (!AskYesNo(tr("附加密码不正确，") + generalOnly)) return;
    } else {
        // The entries are sealed anew for the signed-in user: its own safe must be open too.
        mine = UserVault(CurUserID);
        // If the user's own password safe stays locked, they may still go on with the general
        // data; MergeOtherUser then sees a locked vault and does not move the safe entries.
        if (!Features().unlockSafe(this, *mine) &&
            !AskYesNo(tr("您的密码保管箱没有打开，") + generalOnly))
            return;
    }
    // mine is owned here and outlives the call; a null or locked vault means no password safe
    // entries are moved.
    const auto done = MergeOtherUser(id, typed->password, typed->extPassword, mine.get());
    if (!OkOrShowError(done.status())) return;
    if (*done == UserAction::WrongPassword) {
        ShowError(tr("密码不正确，不能合并用户信息！"));
        return;
    }
    // OwnUser or any other outcome that is not Done ends without a message.
    if (*done != UserAction::Done) return;
    ShowInfo(tr("合并用户数据成功！"));
}

// ---- categories ----------------------------------------------------------------------------

int TSetForm::classType() const {
    // Index 0 gives type 1, the mapping noted in makeClassPage; with no current entry the index -1
    // gives 0, a type ClassTable has no table for.
    return cbClassType->currentIndex() + 1;
}

// Marks the page as loaded so the tab handler will not load it again, then shows the rows with the
// first one selected.
void TSetForm::LoadClassType() {
    classesLoaded_ = true;
    showClassRows(-1);
}

// Reloads the grid for the current type and selects the row whose id equals selectId, or the first
// row when none matches, as with -1. The name box is cleared first and refilled from the selected
// row, so it stays empty when the list is empty or the load fails.
void TSetForm::showClassRows(int selectId) {
    const auto rows = LoadClassRows(classType());
    DBGridEh1->setRowCount(0);
    Edit1->clear();
    if (!OkOrShowError(rows.status())) return;
    DBGridEh1->setRowCount(int(rows->size()));
    int current = 0;
    for (int i = 0; i < rows->size(); ++i) {
        const ClassRow& row = rows->at(i);
        DBGridEh1->setItem(i, 0, GridItem(row.name, row.id, row.userId));
        if (row.id == selectId) current = i;
    }
    if (!rows->isEmpty()) DBGridEh1->setCurrentCell(current, 0);
    classRowChanged();
}

// Copies the selected name into Edit1, where it can be edited and then sent by btnEdit; with no
// current row the box keeps its text.
void TSetForm::classRowChanged() {
    if (const QTableWidgetItem* item = DBGridEh1->item(DBGridEh1->currentRow(), 0))
        Edit1->setText(item->text());
}

// The model trims the name again and decides. An empty name, or a name already used by a shared or
// own category of this type, is refused with a message; otherwise the grid reloads with the new
// row selected.
void TSetForm::btnNewClick() {
    const QString name = Edit1->text().trimmed();
    const auto added = AddCategory(classType(), name);
    if (!OkOrShowError(added.status())) return;
    switch (added->change) {
        case ClassChange::EmptyName:
            ShowInfo(tr("请先输入项目名称！"));
            return;
        case ClassChange::Duplicate:
            ShowInfo(tr("项目名称：") + name + tr(" 已经存在！"));
            return;
        default:
            break;
    }
    showClassRows(added->id);
}

// Renames the selected row after a question showing the old and new names; the empty-name check
// here avoids asking about a rename that would be refused anyway.
void TSetForm::btnEditClick() {
    const QTableWidgetItem* item = DBGridEh1->item(DBGridEh1->currentRow(), 0);
    if (!item) return;
    const int id = item->data(IdRole).toInt();
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        ShowInfo(tr("请先输入项目名称！"));
        return;
    }
    if (!AskYesNo(tr("您确定要把项目名称：") + item->text() + tr(" 更名为：") + name + tr(" 吗？")))
        return;
    const auto renamed = RenameCategory(id, name);
    if (!OkOrShowError(renamed.status())) return;
    // Reloads the grid and keeps the same row selected by its id.
    showClassRows(id);
}

// Asks the model first whether the row may go, then asks the user, and finally deletes through
// DeleteCategory, which checks once more.
void TSetForm::btnDeleteClick() {
    const QTableWidgetItem* item = DBGridEh1->item(DBGridEh1->currentRow(), 0);
    if (!item) return;
    const int id = item->data(IdRole).toInt();
    const QString name = item->text();
    // Shows the message for System and InUse and returns whether deletion must stop; any value
    // other than Done stops it, and the other values stop it without a message.
    const auto refused = [&](ClassChange change) {
        if (change == ClassChange::System) {
            ShowError(tr("项目：") + name + tr(" 是系统保留项目") + QStringLiteral("\n") +
                      tr("您可以修改它，但是不能删除！"));
            return true;
        }
        if (change == ClassChange::InUse) {
            ShowError(tr("项目：") + name + tr(" 已经在") + cbClassType->currentText() +
                      tr("中使用了，不能删除！"));
            return true;
        }
        return change != ClassChange::Done;
    };
    // A first check before the question, so the user is never asked about a category that cannot
    // be deleted.
    const auto verdict = CheckDeleteCategory(id);
    if (!OkOrShowError(verdict.status())) return;
    if (refused(*verdict)) {
        // Missing means the row is gone or is not visible to this user, so the grid is refreshed.
        if (*verdict == ClassChange::Missing) showClassRows(-1);
        return;
    }
    if (!AskYesNo(tr("确定要删除项目：") + name + tr("？"))) return;
    const auto deleted = DeleteCategory(id);
    if (!OkOrShowError(deleted.status())) return;
    // DeleteCategory repeats the check inside its transaction; its verdict is shown the same way,
    // and the grid reloads in every case.
    refused(*deleted);
    showClassRows(-1);
}

// The dialog lives on the stack and is destroyed on return; the result is true only when
// btnOkClick reached accept().
bool ExecuteSettings(QWidget* owner) {
    TSetForm form(owner);
    return form.exec() == QDialog::Accepted;
}
