/*
 * The browser restore's window. The constructor builds three tabs: a start-page edit with its
 * apply button, the list of typed addresses with a delete button, and two yes/no choices for the
 * menu entry and the desktop shortcut. Each button hands its work to the BrowserRestore held in
 * restore_ and reports the outcome in message boxes. LoadTypedUrls fills ListBox2 and urls_
 * together, line for line, so a selected row's index picks its TypedUrl. ShowBrowserRestore keeps
 * one window under Slot in FeatureWindows. In mode 2 it runs showModal's own event loop, which
 * hideEvent ends when the window is closed.
 */
#include "IERestoreFrm.h"

#include "core/MessageSink.h"
#include "gui/Controls.h"
#include "gui/SingleWindow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QHBoxLayout* RightAligned(QWidget* button) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    return row;
}

// The key under which FeatureWindows keeps the one open window; ShowBrowserRestore both looks the
// window up and registers it under this key.
const QString Slot = QStringLiteral("TIERestoreForm");

}  // namespace

QString DefaultStartPage() {
    return QStringLiteral("about:home");
}

// Both buttons are children of this one widget, so Qt's auto-exclusive radio buttons let only one
// of them be checked; "是" starts checked.
TRadioGroup::TRadioGroup(QWidget* parent) : QWidget(parent) {
    yes_ = new QRadioButton(tr("是"), this);
    yes_->setObjectName(QStringLiteral("yes"));
    no_ = new QRadioButton(tr("否"), this);
    no_->setObjectName(QStringLiteral("no"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 0, 0);
    row->addWidget(yes_);
    row->addWidget(no_);
    row->addStretch();
    yes_->setChecked(true);
}

// 0 for "是", 1 for "否", and -1 when neither is checked.
int TRadioGroup::itemIndex() const {
    return yes_->isChecked() ? 0 : no_->isChecked() ? 1 : -1;
}

// Any index other than 0 checks "否", so -1 or 5 both select "否".
void TRadioGroup::setItemIndex(int index) {
    (index == 0 ? yes_ : no_)->setChecked(true);
}

// restore_ is taken by value and moved in. The pages are built and the buttons connected before
// LoadTypedUrls runs at the end, so the history tab is already filled when the window first
// appears.
TIERestoreForm::TIERestoreForm(QWidget* owner, BrowserRestore restore)
    : TBaseForm(owner), restore_(std::move(restore)) {
    setObjectName(QStringLiteral("IERestoreForm"));
    // Only the system menu: no minimising or maximising.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // "IE恢复"
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("TabSheet1"));
    Edit1 = new QLineEdit(DefaultStartPage(), page1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* label3 =
        NewLabel(QStringLiteral("Label3"), tr("2 设置&IE起始页(清空则使用空白页)"), page1);
    label3->setBuddy(Edit1);
    btnUse = NewButton(QStringLiteral("btnUse"), tr("应用(&O)"), page1);
    auto* p1 = new QVBoxLayout(page1);
    p1->setContentsMargins(8, 4, 8, 4);
    p1->setSpacing(4);
    p1->addWidget(NewLabel(QStringLiteral("Label1"), tr("此功能用来恢复以下相关设置："), page1));
    // The steps of the Windows original that have nothing to act on here: listed, so that the
    // page reads as the user knows it, but disabled, with the reason at hand.
    for (auto [name, text] :
         {std::pair{"Label2", tr("1 允许编辑注册表")}, std::pair{"Label4", tr("3 恢复IE标题")},
          std::pair{"Label5", tr("4 恢复IE设置按钮")}}) {
        // The order of unavailableSteps_ (Label2, Label4, Label5) matters: the layout below picks
        // the steps by index 0, 1 and 2, and dimUnavailableSteps recolours every entry.
        QLabel* step = NewLabel(QLatin1String(name), text, page1);
        step->setEnabled(false);
        step->setToolTip(tr("这一步只针对Windows上的IE浏览器，此系统中没有对应的设置，无需恢复。"));
        unavailableSteps_.append(step);
    }
    p1->addWidget(unavailableSteps_[0]);
    p1->addWidget(label3);
    p1->addWidget(Edit1);
    p1->addWidget(unavailableSteps_[1]);
    // The button beside the last line: the page has no room for a row of its own.
    auto* last = new QHBoxLayout;
    last->addWidget(unavailableSteps_[2]);
    last->addStretch();
    last->addWidget(btnUse);
    p1->addLayout(last);
    p1->addStretch();
    PageControl1->addTab(page1, tr("IE恢复"));

    // "历史网址管理"
    auto* page2 = new QWidget;
    page2->setObjectName(QStringLiteral("TabSheet2"));
    ListBox2 = new QListWidget(page2);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    // Several rows can be selected at once; btnDelClick deletes all of them in one call.
    ListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lblState = NewLabel(QStringLiteral("lblState"), QString(), page2);
    lblState->setWordWrap(true);
    // Hidden until LoadTypedUrls has a reason to show.
    lblState->hide();
    btnDel = NewButton(QStringLiteral("btnDel"), tr("删除(&D)"), page2);
    auto* p2 = new QVBoxLayout(page2);
    p2->setContentsMargins(8, 4, 8, 4);
    p2->setSpacing(4);
    p2->addWidget(NewLabel(QStringLiteral("Label6"), tr("地址栏内容"), page2));
    // The stretch factor of 1 gives the list all the spare height of the page.
    p2->addWidget(ListBox2, 1);
    p2->addWidget(lblState);
    p2->addLayout(RightAligned(btnDel));
    PageControl1->addTab(page2, tr("历史网址管理"));

    // "设置"
    auto* page3 = new QWidget;
    page3->setObjectName(QStringLiteral("TabSheet3"));
    RadioGroup1 = new TRadioGroup(page3);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup2 = new TRadioGroup(page3);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    btnOk = NewButton(QStringLiteral("btnOk"), tr("确定(&O)"), page3);
    auto* p3 = new QVBoxLayout(page3);
    p3->setContentsMargins(8, 4, 8, 4);
    p3->setSpacing(4);
    p3->addWidget(
        NewLabel(QStringLiteral("Label7"), tr("在IE浏览器的工具栏添加IE恢复助手的图标"), page3));
    p3->addWidget(RadioGroup1);
    p3->addWidget(
        NewLabel(QStringLiteral("Label8"), tr("是否要在桌面上建立IE恢复助手的快捷方式"), page3));
    p3->addWidget(RadioGroup2);
    p3->addStretch();
    p3->addLayout(RightAligned(btnOk));
    PageControl1->addTab(page3, tr("设置"));

    btnQuit = NewButton(QStringLiteral("btnQuit"), tr("退出(&Q)"), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(RightAligned(btnQuit));
    setClientSize(320, 231);

    connect(btnUse, &QPushButton::clicked, this, &TIERestoreForm::btnUseClick);
    connect(btnDel, &QPushButton::clicked, this, &TIERestoreForm::btnDelClick);
    connect(btnOk, &QPushButton::clicked, this, &TIERestoreForm::btnOkClick);
    connect(btnQuit, &QPushButton::clicked, this, &TIERestoreForm::btnQuitClick);

    PageControl1->setCurrentIndex(0);
    // Both groups start on "是", so pressing 确定 without changing anything adds both the menu entry
    // and the shortcut.
    RadioGroup1->setItemIndex(0);
    RadioGroup2->setItemIndex(0);
    setWindowTitle(BrowserRestore::toolName());
    LoadTypedUrls();
}

// ListBox2 and urls_ are cleared together first, so they stay the same length even when the load
// stops early.
void TIERestoreForm::LoadTypedUrls() {
    ListBox2->clear();
    urls_.clear();
    // Why the list is empty, when it is not simply an empty history.
    const auto showState = [this](const QString& text) {
        lblState->setText(text);
        // An empty text hides the label, so a successful reload removes an earlier message.
        lblState->setVisible(!text.isEmpty());
    };
    // The profiles are checked first so that a missing browser gets its own message. typedUrls
    // alone would simply answer an empty list.
    if (restore_.profiles().isEmpty()) {
        showState(BrowserRestore::noProfileText());
        return;
    }
    const Result<QList<TypedUrl>> urls = restore_.typedUrls();
    showState(urls.ok() ? QString() : urls.message());
    if (!urls.ok()) return;
    urls_ = *urls;
    for (const TypedUrl& u : std::as_const(urls_)) ListBox2->addItem(u.url);
}

void TIERestoreForm::btnUseClick() {
    // The edit's text goes to applyStartPage as typed; the trimming and the "about:blank" fallback
    // happen there.
    const BrowserRestore::ApplyReport report = restore_.applyStartPage(Edit1->text());
    // Where nothing could be done the user hears why, rather than an empty box.
    if (report.profiles == 0) {
        ShowWarning(BrowserRestore::noProfileText());
        return;
    }
    // These messages can pile up. With three profiles, two written and one open, the user sees the
    // success box and then the busy warning.
    if (report.written > 0) ShowInfo(tr("恢复IE首页成功") + u'\n');
    if (report.busy > 0) ShowWarning(BrowserRestore::startPageBusyText());
    if (!report.failures.isEmpty()) ShowError(report.failures.join(u'\n'));
}

// The selected rows are collected in ascending order and mapped through urls_. value() answers a
// default TypedUrl for a row past its end.
void TIERestoreForm::btnDelClick() {
    QList<int> rows;
    for (int row = 0; row < ListBox2->count(); ++row)
        if (ListBox2->item(row)->isSelected()) rows.append(row);
    if (rows.isEmpty()) return;
    QList<TypedUrl> chosen;
    for (int row : std::as_const(rows)) chosen.append(urls_.value(row));
    // All or none: on failure the list and urls_ are left exactly as they were.
    const Status deleted = restore_.deleteTypedUrls(chosen);
    if (!deleted) {
        ShowWarning(deleted.message());
        return;
    }
    // Rows are removed from the back. Taking row 1 before row 4 would shift row 4 to index 3,
    // while going downward keeps every remaining index valid in both ListBox2 and urls_. takeItem
    // hands the item over, hence the delete.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        delete ListBox2->takeItem(*it);
        urls_.removeAt(*it);
    }
}

void TIERestoreForm::btnOkClick() {
    const QString program = QCoreApplication::applicationFilePath();
    QStringList failures;
    // Both calls are made before the loop runs, so a failing menu entry does not skip the
    // shortcut. Any itemIndex other than 0, including -1, counts as "off".
    for (const Status& s : {restore_.setMenuEntry(RadioGroup1->itemIndex() == 0, program),
                            restore_.setDesktopShortcut(RadioGroup2->itemIndex() == 0, program)})
        if (!s) failures.append(s.message());
    if (failures.isEmpty())
        ShowInfo(tr("操作成功！"));
    else
        ShowError(failures.join(u'\n'));
}

void TIERestoreForm::btnQuitClick() {
    close();
}

void TIERestoreForm::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only a left double click shows the tool's information; every other button goes on to the
    // base class.
    if (event->button() == Qt::LeftButton) {
        ShowInfo(
            tr("deve - IE恢复助手\n朗禾deve 个人助理的浏览器设置修复工具\n"
               "恢复火狐浏览器的起始页，管理地址栏的历史网址"));
        return;
    }
    TBaseForm::mouseDoubleClickEvent(event);
}

void TIERestoreForm::dimUnavailableSteps() {
    // A skin colours every text alike, enabled or not: halfway between its text and its
    // background the steps read as unavailable in each skin.
    const QColor ink = palette().color(QPalette::WindowText);
    // Each channel is averaged with integer division: black ink (0,0,0) on a white window
    // (255,255,255) gives (127,127,127), applied as "#7f7f7f".
    const QColor behind = palette().color(QPalette::Window);
    const QColor dim((ink.red() + behind.red()) / 2, (ink.green() + behind.green()) / 2,
                     (ink.blue() + behind.blue()) / 2);
    for (QLabel* step : std::as_const(unavailableSteps_))
        step->setStyleSheet(QStringLiteral("color: %1;").arg(dim.name()));
}

void TIERestoreForm::showEvent(QShowEvent* event) {
    // Recoloured before showing, so the colour matches the palette in force when the window
    // appears.
    dimUnavailableSteps();
    TBaseForm::showEvent(event);
}

void TIERestoreForm::changeEvent(QEvent* event) {
    TBaseForm::changeEvent(event);
    // The base class handles the change first; then the dimmed colour is recomputed from the new
    // style or palette.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        dimUnavailableSteps();
}

void TIERestoreForm::hideEvent(QHideEvent* event) {
    TBaseForm::hideEvent(event);
    // Only a hide that the program causes, such as close(), ends the modal loop. A spontaneous
    // hide comes from the window system and leaves the loop running.
    if (loop_ && !event->spontaneous()) loop_->quit();
}

// The loop lives on this stack frame. loop_ exposes it to hideEvent, which quits it when the
// window closes.
void TIERestoreForm::showModal() {
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    loop_ = &loop;
    // The window can be deleted while the loop runs, so loop_ is reset afterwards only if self
    // still points at it.
    QPointer<TIERestoreForm> self(this);
    if (!isVisible()) show();
    activateWindow();
    // If show() left the window hidden, no hide would ever come to quit the loop, so the loop is
    // not entered.
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
    if (self) loop_ = nullptr;
}

void ShowBrowserRestore(int mode, QWidget* owner) {
    // An open window takes the new mode and is raised. The call returns at once, even in mode 2,
    // without waiting.
    if (auto* open = qobject_cast<TIERestoreForm*>(FeatureWindows().find(Slot))) {
        open->setMode(mode);
        RestoreAndRaise(open);
        return;
    }
    if (mode != 2) {
        FeatureWindows().show(Slot, [owner, mode] {
            auto* form = new TIERestoreForm(owner);
            form->setMode(mode);
            return form;
        });
        return;
    }
    // The command line's tool window: the process ends when it closes. It frees itself on
    // close, which the loop outlives.
    auto* form = new TIERestoreForm(owner);
    form->setMode(mode);
    form->setWindowModality(Qt::ApplicationModal);
    // Registered under Slot as well, so a later call while this modal window is open finds it
    // instead of making a second one.
    FeatureWindows().show(Slot, [form] { return form; });
    form->showModal();
}
