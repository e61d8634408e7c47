#include "ssCodeQueryFrm.h"

#include "core/Globals.h"
#include "core/MessageSink.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TssCodeQueryForm* TssCodeQueryForm::Open(int mode) {
    auto* form = new TssCodeQueryForm;
    form->Mode = mode;
    if (form->LoadLookupFiles()) return form;
    // The look-up files ship with the program; without them the installation is broken and
    // the program ends rather than run half-working.
    ShowErrorAndEnd(IdMobileLookup::damagedText());
    delete form;
    return nullptr;
}

TssCodeQueryForm::TssCodeQueryForm(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("ssCodeQueryForm"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    btnQuery = new QPushButton(tr("查询(&O)"), this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    Button2 = new QPushButton(tr("退出(&Q)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    GroupBox1 = new QGroupBox(tr(" 查询结果 "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label2 = new QLabel(GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);  // region names from the files are never markup
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Three lines of the answer's height. The width is the group box's: CJK fonts other than
    // SimSun set 12-pixel text on lines of about 17 pixels, so the longest answers (regions
    // of 25 characters) need the extra width to stay within three lines.
    Label2->setFixedHeight(55);
    Label2->setMinimumWidth(195);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the answer can be copied

    auto* input = new QHBoxLayout;
    input->addWidget(Edit1, 1);
    input->addWidget(btnQuery);
    auto* result = new QVBoxLayout(GroupBox1);
    result->setContentsMargins(10, 4, 10, 6);
    result->addWidget(Label2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(5);
    layout->addWidget(Label1);
    layout->addLayout(input);
    layout->addWidget(GroupBox1);
    layout->addStretch();
    layout->addLayout(buttons);
    setClientSize(261, 187);

    connect(btnQuery, &QPushButton::clicked, this, &TssCodeQueryForm::btnQueryClick);
    connect(Edit1, &QLineEdit::returnPressed, this, &TssCodeQueryForm::btnQueryClick);
    connect(Button2, &QPushButton::clicked, this, &TssCodeQueryForm::Button2Click);
    Edit1->setFocus();
}

bool TssCodeQueryForm::LoadLookupFiles() {
    if (Mode == IdMobileLookup::Mobile) {
        setWindowTitle(tr("手机归属地查询"));
        Label1->setText(tr("请输入手机号码"));
    } else {
        setWindowTitle(tr("身份证查询"));
        Label1->setText(tr("请输入身份证号码"));
    }
    QString detail;
    if (lookup_.load(Mode, DataPath, &detail)) return true;
    qWarning("%s", qPrintable(detail));
    return false;
}

void TssCodeQueryForm::btnQueryClick() {
    // An ID query always starts from an empty answer; a mobile query that is refused keeps
    // the previous answer on show.
    if (Mode == IdMobileLookup::IdCard && !Edit1->text().trimmed().isEmpty()) Label2->clear();
    const LookupAnswer answer = lookup_.query(Edit1->text());
    switch (answer.kind) {
        case LookupAnswer::Kind::None:
            break;
        case LookupAnswer::Kind::Info:
            ShowInfo(answer.text);
            break;
        case LookupAnswer::Kind::Result:
            Label2->setText(answer.text);
            break;
    }
}

void TssCodeQueryForm::Button2Click() {
    close();
}
