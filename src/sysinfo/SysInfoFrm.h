#pragma once
// The system-information window "系统信息": the tree of facts about the computer, gathered
// once when the window is made (half a second: the processor speed is counted meanwhile).

#include "SysInfo.h"

#include "gui/BaseFrm.h"

#include <QIcon>
#include <QList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TSysInfoForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TSysInfoForm(QWidget* owner = nullptr);

    QTreeWidget* tvSysInfo;
    QList<QIcon> ilSysInfo;  // the seven pictures of the tree, by SysInfoPicture
    QPushButton* btnClose;

    // Fills the tree from `sources` (the window's own gathering, or a test's).
    void showSources(const SysInfoSources& sources);

public slots:
    void btnCloseClick();
};

// Clears the tree and fills it with `root` and everything below it, the pictures taken from
// `images`.
void BuildSysInfoTree(QTreeWidget* tree, const QList<QIcon>& images, const SysInfoNode& root);

// The open window brought to the front, or a new one shown.
void ShowSysInfo(QWidget* owner = nullptr);
