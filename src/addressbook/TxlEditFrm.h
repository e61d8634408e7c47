#pragma once
// "通讯录详细信息": one address-book entry's fields. The list window opens it modally to add,
// change or show an entry and reads the fields after it closes with OK; the window itself
// reads and writes nothing.

#include "addressbook/TxlRecords.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TkmwIDComboBox;

class TTxlEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TTxlEditForm(QWidget* owner = nullptr);
    ~TTxlEditForm() override;

    // Fills the fields from `c`; its category is selected when it is listed, else none.
    void LoadFrom(const Contact& c);
    // Empties every field and selects the first category.
    void ClearFields();
    // Shows the entry only: every field read-only, no saving or clearing.
    void SetReadOnly();
    // The fields as an entry (no id, no owner), every text as typed.
    Contact values() const;

    // "保存(&S)": a name is required.
    void btnSaveClick();
    // "清空(&C)": asks first.
    void btnClearClick();

    QLineEdit* feXM;         // 姓名
    QLineEdit* fedh;         // 家庭电话
    QLineEdit* feqq;         // QQ号
    QLineEdit* feemail;      // Email
    QLineEdit* fedw;         // 单位
    QLineEdit* fedz;         // 地址
    QPlainTextEdit* fmbz;    // 备注
    TkmwIDComboBox* fcblb;   // 类别
    QLineEdit* Edit1;        // 手机
    QLineEdit* Edit2;        // 办公电话
    QLineEdit* edtPostCode;  // 邮编
    QPushButton* btnSave;
    QPushButton* btnClear;
    QPushButton* btnClose;

private:
    void setText(QLineEdit* edit, const QString& text);
};

// The open detail window, while there is one: the list window brings it to the front.
inline TTxlEditForm* TxlEditForm = nullptr;
