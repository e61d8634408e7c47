/*
 * Builds the modal detail dialog for one address-book entry: a two-column grid of short fields, a
 * grid of wide fields below it, and a row of save, clear and close buttons. LoadFrom fills the
 * fields, values reads them back and SetReadOnly turns the dialog into a viewer; the dialog stores
 * nothing itself. The global TxlEditForm points at the instance while it lives. Typed text is
 * limited per field, but setText widens a field's limit to hold a longer loaded value.
 */
#include "addressbook/TxlEditFrm.h"

#include "core/Categories.h"
#include "core/MessageSink.h"
#include "gui/Controls.h"
#include "gui/DiscardQuestion.h"
#include "gui/kmwIDComboBox.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The longest text each field takes when typed.
constexpr int NameLength = 50, PhoneLength = 50, QQLength = 20, LongLength = 100,
              PostCodeLength = 10;

// The typing limit is also kept in the "designedLength" property, so setText can go back to it
// before widening the limit for a longer value.
QLineEdit* NewEdit(const char* name, int maxLength, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    edit->setProperty("designedLength", maxLength);
    return edit;
}

}  // namespace

TTxlEditForm::TTxlEditForm(QWidget* owner) : QDialog(owner) {
    TxlEditForm = this;
    setObjectName(QStringLiteral("TxlEditForm"));
    setWindowTitle(tr("通讯录详细信息"));
    setSizeGripEnabled(true);

    feXM = NewEdit("feXM", NameLength, this);
    fedh = NewEdit("fedh", PhoneLength, this);
    feqq = NewEdit("feqq", QQLength, this);
    feemail = NewEdit("feemail", LongLength, this);
    fedw = NewEdit("fedw", LongLength, this);
    fedz = NewEdit("fedz", LongLength, this);
    Edit1 = NewEdit("Edit1", PhoneLength, this);
    Edit2 = NewEdit("Edit2", PhoneLength, this);
    edtPostCode = NewEdit("edtPostCode", PostCodeLength, this);
    fmbz = new QPlainTextEdit(this);
    fmbz->setObjectName(QStringLiteral("fmbz"));
    fmbz->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fmbz->setTabChangesFocus(true);
    fcblb = new TkmwIDComboBox(this);
    fcblb->setObjectName(QStringLiteral("fcblb"));
    fcblb->setToolTip(tr("类别太少？现在您可以在设置窗口中的分类信息下为通讯录新建分类项目"));
    // The box is filled from the address-book categories; ClearFields selects its first item and
    // values reads the selected id.
    fcblb->LoadCategories(AddressBookCategory);

    // Two columns of short fields, then the long ones across the window.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    // Each call puts a right-aligned label in grid column col*2 and its field in col*2+1, and
    // makes the label the field's buddy so the label's mnemonic focuses the field. For example,
    // add(1, 1, …) places QQ号 in columns 2 and 3.
    const auto add = [grid, this](int row, int col, const QString& label, QWidget* field) {
        auto* l = new QLabel(label, this);
        l->setBuddy(field);
        grid->addWidget(l, row, col * 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, row, col * 2 + 1);
    };
    add(0, 0, tr("姓名"), feXM);
    add(0, 1, tr("类别"), fcblb);
    add(1, 0, tr("手机"), Edit1);
    add(1, 1, tr("QQ号"), feqq);
    add(2, 0, tr("家庭电话"), fedh);
    add(2, 1, tr("办公电话"), Edit2);
    add(3, 0, tr("Email"), feemail);
    add(3, 1, tr("邮编"), edtPostCode);
    auto* wide = new QGridLayout;
    wide->setHorizontalSpacing(6);
    const auto addWide = [wide, this](int row, const QString& label, QWidget* field,
                                      Qt::Alignment align) {
        auto* l = new QLabel(label, this);
        l->setBuddy(field);
        wide->addWidget(l, row, 0, align);
        wide->addWidget(field, row, 1);
    };
    addWide(0, tr("单位"), fedw, Qt::AlignRight | Qt::AlignVCenter);
    addWide(1, tr("地址"), fedz, Qt::AlignRight | Qt::AlignVCenter);
    addWide(2, tr("备注"), fmbz, Qt::AlignRight | Qt::AlignTop);
    // The labels of both grids line up.
    const int labelWidth = fontMetrics().horizontalAdvance(tr("家庭电话")) + 2;
    grid->setColumnMinimumWidth(0, labelWidth);
    wide->setColumnMinimumWidth(0, labelWidth);
    // Only the remark row stretches, and `wide` is added with stretch 1 below, so extra height
    // goes to the plain-text remark.
    wide->setRowStretch(2, 1);

    btnSave = NewButton("btnSave", tr("保存(&S)"), this);
    btnClear = NewButton("btnClear", tr("清空(&C)"), this);
    btnClose = NewButton("btnClose", tr("关闭(&Q)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClear);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(wide, 1);
    layout->addLayout(buttons);
    resize(460, 360);

    connect(btnSave, &QPushButton::clicked, this, &TTxlEditForm::btnSaveClick);
    connect(btnClear, &QPushButton::clicked, this, &TTxlEditForm::btnClearClick);
    // Close rejects the dialog, so a caller that tests for Accepted treats it like a cancel.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Tab reads the fields as they are laid out: along each row of the two columns, then down.
    const QList<QWidget*> tabOrder = {feXM,        fcblb, Edit1, feqq, fedh,    Edit2,    feemail,
                                      edtPostCode, fedw,  fedz,  fmbz, btnSave, btnClear, btnClose};
    for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
    AskBeforeDiscard(this);
}

TTxlEditForm::~TTxlEditForm() {
    // The global is cleared only while it still refers to this dialog, so destroying an older
    // dialog does not drop the pointer to a newer one.
    if (TxlEditForm == this) TxlEditForm = nullptr;
}

void TTxlEditForm::setText(QLineEdit* edit, const QString& text) {
    // A longer value (from an imported card) is shown and kept whole: the limit is for typing.
    const int designed = edit->property("designedLength").toInt();
    // A 73-character imported value in a field with a limit of 50 raises the limit to 73, so
    // nothing is cut off. A shorter text leaves the limit at 50.
    edit->setMaxLength(std::max<int>(designed, int(text.size())));
    edit->setText(text);
}

void TTxlEditForm::LoadFrom(const Contact& c) {
    setText(feXM, c.name);
    setText(fedh, c.homeTel);
    setText(feqq, c.qq);
    setText(feemail, c.email);
    setText(fedw, c.company);
    setText(fedz, c.address);
    fmbz->setPlainText(c.info);
    setText(Edit1, c.mobile);
    setText(Edit2, c.tel);
    setText(edtPostCode, c.postCode);
    fcblb->SelectID(c.type);
}

void TTxlEditForm::ClearFields() {
    for (QLineEdit* e : {feXM, fedh, feqq, feemail, fedw, fedz, Edit1, Edit2, edtPostCode})
        e->clear();
    fmbz->clear();
    // An empty category box gets index -1, since there is no item 0 to select.
    fcblb->setCurrentIndex(fcblb->count() > 0 ? 0 : -1);
}

void TTxlEditForm::SetReadOnly() {
    for (QLineEdit* e : {feXM, fedh, feqq, feemail, fedw, fedz, Edit1, Edit2, edtPostCode})
        e->setReadOnly(true);
    fmbz->setReadOnly(true);
    fcblb->setEnabled(false);
    // The buttons are hidden rather than disabled, so only Close remains in the button row.
    btnSave->hide();
    btnClear->hide();
}

Contact TTxlEditForm::values() const {
    // Each field is copied as shown. The id and owner keep their defaults, and the caller fills
    // them in.
    Contact c;
    c.name = feXM->text();
    c.homeTel = fedh->text();
    c.qq = feqq->text();
    c.email = feemail->text();
    c.company = fedw->text();
    c.address = fedz->text();
    c.info = fmbz->toPlainText();
    c.type = fcblb->GetSelectedID();
    c.mobile = Edit1->text();
    c.tel = Edit2->text();
    c.postCode = edtPostCode->text();
    return c;
}

void TTxlEditForm::btnSaveClick() {
    // A name made only of blanks counts as empty. The dialog then stays open with focus on the
    // name field, so accept is reached only with a name.
    if (feXM->text().trimmed().isEmpty()) {
        ShowInfo(tr("姓名必须填写！"));
        feXM->setFocus();
        return;
    }
    accept();
}

void TTxlEditForm::btnClearClick() {
    if (AskYesNo(tr("确定要清空所有内容吗？"))) ClearFields();
}
