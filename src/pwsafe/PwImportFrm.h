#pragma once
// "导入": entries from a CSV file that another password manager or a browser exported, added
// to the safe under a category the user chooses; all of the file or nothing.

#include <QDialog>

class QLabel;
class QPushButton;
class TkmwIDComboBox;
class Vault;

class TPwImportForm : public QDialog {
    Q_OBJECT
public:
    TPwImportForm(const QString& file, QWidget* parent = nullptr);

    int category() const;

    QLabel* Label1;
    TkmwIDComboBox* lidcbType;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// Asks for the file and the category and imports it into `vault`'s safe, then reports the rows
// read, imported and skipped. True when entries were added.
bool ExecutePwImport(QWidget* owner, Vault& vault);
