/*
 * Shows the system-information tree in a window. The constructor builds a single-column tree
 * without a header and a close button, gathers the facts once under a wait cursor, adds the
 * primary screen's refresh rate, and passes the result to showSources. showSources turns the
 * sources into a SysInfoNode tree with SysInfo's BuildSysInfoTree, then into widget items with the
 * overload here, which clears the widget first so that it can be filled again. Each picture is
 * looked up by its SysInfoPicture index in a list of style icons; an index outside that list
 * leaves the item without an icon.
 */
#include "SysInfoFrm.h"

#include "gui/SingleWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The list is sized to SysInfoPictureCount (7) and filled by index, so images[node.picture] is the
// right icon for every value from PicComputer to PicLeaf.
QList<QIcon> SysInfoPictures(const QStyle* style) {
    QList<QIcon> icons(SysInfoPictureCount);
    icons[PicComputer] = style->standardIcon(QStyle::SP_ComputerIcon);
    icons[PicNetwork] = style->standardIcon(QStyle::SP_DriveNetIcon);
    icons[PicDrives] = style->standardIcon(QStyle::SP_DriveHDIcon);
    icons[PicMemory] = style->standardIcon(QStyle::SP_FileDialogDetailedView);
    icons[PicSystem] = style->standardIcon(QStyle::SP_DesktopIcon);
    icons[PicOther] = style->standardIcon(QStyle::SP_DirIcon);
    icons[PicLeaf] = style->standardIcon(QStyle::SP_FileIcon);
    return icons;
}

// Recursive: the node becomes a child item of parent, and its own children go below it in the
// order of node.children.
void AddNode(QTreeWidgetItem* parent, const QList<QIcon>& images, const SysInfoNode& node) {
    auto* item = new QTreeWidgetItem(parent, {node.text});
    // The same picture whether or not the node is selected.
    if (node.picture >= 0 && node.picture < images.size()) item->setIcon(0, images[node.picture]);
    for (const SysInfoNode& child : node.children) AddNode(item, images, child);
}

}  // namespace

// An overload of SysInfo's BuildSysInfoTree, told apart by its parameters. The root is made a
// top-level item of the widget because AddNode needs a parent item.
void BuildSysInfoTree(QTreeWidget* tree, const QList<QIcon>& images, const SysInfoNode& root) {
    tree->clear();
    auto* top = new QTreeWidgetItem(tree, {root.text});
    if (root.picture >= 0 && root.picture < images.size()) top->setIcon(0, images[root.picture]);
    for (const SysInfoNode& child : root.children) AddNode(top, images, child);
}

TSysInfoForm::TSysInfoForm(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("SysInfoForm"));
    setWindowTitle(tr("系统信息"));

    tvSysInfo = new QTreeWidget(this);
    tvSysInfo->setObjectName(QStringLiteral("tvSysInfo"));
    tvSysInfo->setHeaderHidden(true);
    tvSysInfo->setIndentation(19);
    tvSysInfo->setColumnCount(1);
    // The column takes the width of its longest text and does not stretch, so long values make the
    // view scroll sideways instead of being cut off.
    tvSysInfo->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvSysInfo->header()->setStretchLastSection(false);
    ilSysInfo = SysInfoPictures(style());

    btnClose = new QPushButton(tr("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(tvSysInfo, 1);
    layout->addLayout(buttons);
    setClientSize(398, 291);

    connect(btnClose, &QPushButton::clicked, this, &TSysInfoForm::btnCloseClick);

    // Whatever the desktop has queued is drawn before the gathering holds the thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Override cursors stack, so each set needs the restore below; the wait cursor covers only the
    // gathering itself.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SysInfoSources sources = GatherSysInfo();
    QApplication::restoreOverrideCursor();
    // Without a primary screen, refreshRate stays nullopt and the leaf is left empty; a rate of
    // 59.94 is shown as 60Hz.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        sources.refreshRate = int(std::lround(screen->refreshRate()));
    showSources(sources);
}

void TSysInfoForm::showSources(const SysInfoSources& sources) {
    // The inner call makes the node tree from the sources, and the outer one turns it into widget
    // items.
    BuildSysInfoTree(tvSysInfo, ilSysInfo, BuildSysInfoTree(sources));
    tvSysInfo->expandAll();
    // Selects the root "我的电脑", so the view opens at the top.
    tvSysInfo->setCurrentItem(tvSysInfo->topLevelItem(0));
}

void TSysInfoForm::btnCloseClick() {
    close();
}

void ShowSysInfo(QWidget* owner) {
    FeatureWindows().show(QStringLiteral("TSysInfoForm"),
                          [owner] { return new TSysInfoForm(owner); });
}
