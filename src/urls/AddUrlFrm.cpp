/*
 * Asks for a URL and a description, both for adding an entry and for editing one. ExecuteUrlDialog
 * creates the dialog on the stack and presets the fields through setFields. It chooses the title:
 * the caller's caption, or 添加 for an empty URL and 修改 otherwise. Then it runs the dialog modally.
 * Button1Click decides whether the dialog may close: the address must pass StorableAddress, and an
 * empty description first asks whether the user wants to write one. The result is the trimmed
 * pair, or nullopt when the dialog is cancelled.
 */
#include "AddUrlFrm.h"

#include "UrlDialogPlacement.h"
#include "UrlLinks.h"
#include "core/MessageSink.h"
#include "gui/BaseFrm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TUrlForm::TUrlForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("UrlForm"));
    setFont(ProgramFont());
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Label1 = new QLabel(tr("请输入网址："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // These limits apply to typing; setFields raises them when a preset value is longer.
    Edit1->setMaxLength(UrlTypedLength);
    Label1->setBuddy(Edit1);
    Label2 = new QLabel(tr("请为此网址输入一个说明："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(UrlTextTypedLength);
    Label2->setBuddy(Edit2);
    Button1 = new QPushButton(tr("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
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
    layout->addSpacing(2);
    layout->addWidget(Label2);
    layout->addWidget(Edit2);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    setMinimumWidth(340);
    setFixedHeight(sizeHint().height());

    // 确定 goes through Button1Click rather than straight to accept, so a check that fails keeps the
    // dialog open.
    connect(Button1, &QPushButton::clicked, this, &TUrlForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->setFocus();
}

void TUrlForm::setFields(const QString& url, const QString& text) {
    // QLineEdit cuts what it is given to its limit: a long page title or stored description
    // is kept whole, and only what is typed beyond it is refused.
    Edit2->setMaxLength(std::max<int>(UrlTextTypedLength, text.size()));
    Edit1->setMaxLength(std::max<int>(UrlTypedLength, url.size()));
    // The limits are raised before setText, because the old limit would otherwise cut the text.
    // std::max keeps the typed limit for shorter values: an empty url leaves UrlTypedLength in
    // place.
    Edit1->setText(url);
    Edit2->setText(text);
}

void TUrlForm::Button1Click() {
    // Checked here as well as where it is saved, so that the user can mend the address while
    // the dialog is still open.
    if (const Status storable = StorableAddress(Edit1->text()); !storable) {
        // The message comes from the Status, and focus goes back to the address so that it can be
        // corrected.
        ShowInfo(storable.message());
        Edit1->setFocus();
        return;
    }
    // A description of only spaces counts as empty. Yes keeps the dialog open with focus on the
    // description; No accepts it without one.
    if (Edit2->text().trimmed().isEmpty() &&
        AskYesNo(tr("为便于记忆，建议您为此网址输入一个说明，您想现在输入吗？"))) {
        Edit2->setFocus();
        return;
    }
    accept();
}

std::optional<UrlAndText> ExecuteUrlDialog(QWidget* owner, const QString& url, const QString& text,
                                           const QString& caption) {
    TUrlForm form(owner);
    form.setFields(url, text);
    // For example, ExecuteUrlDialog(owner, "", "", "") is titled 添加, and a given url with no
    // caption gets 修改.
    form.setWindowTitle(!caption.isEmpty() ? caption
                        : url.isEmpty()    ? TUrlForm::tr("添加")
                                           : TUrlForm::tr("修改"));
    CentreOnScreen(form);
    // Cancelling or closing the window gives nullopt.
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return UrlAndText{form.Edit1->text().trimmed(), form.Edit2->text().trimmed()};
}
