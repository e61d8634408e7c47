/*
 * Asks for the name of a new URL class in a small modal dialog with one line edit, 确定 and 取消.
 * ExecuteAddUrlClass creates the dialog on the stack, centres it and runs it. It returns the
 * trimmed text, or an empty string when the dialog is rejected, so a caller sees a cancel and a
 * blank name alike.
 */
#include "AddUrlClassFrm.h"

#include "UrlDialogPlacement.h"
#include "gui/BaseFrm.h"
#include "urls/UrlRecords.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TUrlClassForm::TUrlClassForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("UrlClassForm"));
    setWindowTitle(tr("添加分类"));
    setFont(ProgramFont());
    // Over the URL manager, which itself stays on top of every other window.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Label1 = new QLabel(tr("请输入您要添加的分类名称："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Limits typing to UrlClassNameLength characters; the trimming afterwards can only shorten the
    // name.
    Edit1->setMaxLength(UrlClassNameLength);
    Label1->setBuddy(Edit1);
    Button1 = new QPushButton(tr("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter in the edit presses 确定; because 取消 is not auto-default, it does not take over Enter
    // when it has focus.
    Button1->setDefault(true);
    Button2 = new QPushButton(tr("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    setMinimumWidth(300);
    // The height is fixed to the layout's natural height, so the dialog can only be widened, from
    // 300 pixels up.
    setFixedHeight(sizeHint().height());

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->setFocus();
}

QString ExecuteAddUrlClass(QWidget* owner) {
    TUrlClassForm form(owner);
    CentreOnScreen(form);
    if (form.exec() != QDialog::Accepted) return {};
    // "  News " comes back as "News", and a name of only spaces comes back empty.
    return form.Edit1->text().trimmed();
}
