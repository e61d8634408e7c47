/*
 * Lets the user import a CSV file of passwords. ExecutePwImport first asks for the file, and only
 * with a file chosen and the vault unlocked shows the dialog, which names the file and offers the
 * password categories. On acceptance, the file and the selected category ID go to
 * ImportPasswordExport, and either its error or its summary is shown.
 */
#include "PwImportFrm.h"

#include "core/Categories.h"
#include "core/MessageSink.h"
#include "gui/Controls.h"
#include "gui/FileDialogs.h"
#include "gui/kmwIDComboBox.h"
#include "pwsafe/SafeImport.h"
#include "pwsafe/Vault.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPwImportForm::TPwImportForm(const QString& file, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PwImportForm"));
    setWindowTitle(tr("导入密码"));
    Label1 = Named(new QLabel(tr("从文件 %1 导入。\n能识别的列：title/name（名称）、username/login"
                                 "（用户名）、password（密码）、url（网址）、notes（备注）。")
                                  .arg(QDir::toNativeSeparators(file)),
                              this),
                   "Label1");
    Label1->setWordWrap(true);
    lidcbType = Named(new TkmwIDComboBox(this), "lidcbType");
    // The combo holds only password categories; category() later returns the selected one's ID.
    lidcbType->LoadCategories(PasswordCategory);
    btnOk = Named(new QPushButton(tr("导入(&I)"), this), "btnOk");
    btnOk->setDefault(true);
    btnCancel = Named(new QPushButton(tr("取消(&C)"), this), "btnCancel");
    btnCancel->setAutoDefault(false);
    auto* fields = new QFormLayout;
    fields->addRow(tr("导入到分类"), lidcbType);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setFixedWidth(380);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TPwImportForm::category() const {
    return lidcbType->GetSelectedID();
}

bool ExecutePwImport(QWidget* owner, Vault& vault) {
    const QString file = ChooseOpenFile(
        owner, {TPwImportForm::tr("导入密码"), TPwImportForm::tr("CSV 文件(*.csv)"), {}});
    // The file dialog may stay open for a while, so the unlock is checked after it returns.
    if (file.isEmpty() || !vault.isUnlocked()) return false;
    TPwImportForm form(file, owner);
    // The safe locking meanwhile ends the import before anything is read.
    QObject::connect(&vault, &Vault::locked, &form, &QDialog::reject);
    if (form.exec() != QDialog::Accepted) return false;
    const auto imported = ImportPasswordExport(vault, file, form.category());
    if (!imported) {
        ShowError(imported.message());
        return false;
    }
    ShowInfo(TPwImportForm::tr("导入完成：%1").arg(ImportReport(*imported)));
    // A file whose rows were all skipped still shows the summary but returns false, since nothing
    // was added.
    return !imported->entries.isEmpty();
}
