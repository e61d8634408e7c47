/*
 * Builds the about window: the program's icon, its name in large bold type, a one-line
 * description, the version and the data folder, with an OK button that closes the window. The
 * labels stack in a column to the right of the icon, and the button sits alone at the bottom
 * right.
 */
#include "AboutFrm.h"

#include "core/Globals.h"
#include "core/Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutForm::TAboutForm(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(tr("关于..."));

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/pxa/icons/pxa.svg")).pixmap(64, 64));
    auto* name = new QLabel(tr("朗禾deve"), this);
    QFont big = name->font();
    big.setPixelSize(20);
    big.setBold(true);
    name->setFont(big);
    auto* what = new QLabel(
        tr("个人事务助理：定时提醒、工作日志、通讯录、密码保管箱、万年历与常用查询"), this);
    what->setWordWrap(true);
    // The version is read from the running program's own file, so it always matches the executable
    // that was started.
    lblVersion = new QLabel(
        tr("版本：") + GetFileVersionText(QCoreApplication::applicationFilePath()), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    auto* data = new QLabel(tr("数据文件夹：") + QDir::toNativeSeparators(DataPath), this);
    data->setWordWrap(true);
    // Selectable so the user can copy the folder path.
    data->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnOk = new QPushButton(tr("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    // As the default button, Enter closes the window too.
    connect(btnOk, &QPushButton::clicked, this, &QWidget::close);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(what);
    text->addSpacing(6);
    text->addWidget(lblVersion);
    text->addWidget(data);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(10);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // The stretch keeps the button at the bottom when the window is taller than its content.
    layout->addStretch();
    layout->addLayout(buttons);
    setClientSize(360, 190);
    btnOk->setFocus();
}
