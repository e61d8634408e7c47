#pragma once
// "通讯录": the signed-in user's address book in a grid, searched by one of eight fields and
// filtered by category in memory, sorted by a click on a column title, printed, exported to
// and imported from vCard files; entries are added, changed, shown and deleted through the
// detail window.

#include "addressbook/TxlRecords.h"
#include "addressbook/VCard.h"
#include "gui/BaseFrm.h"

#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TkmwIDComboBox;
class TxlTable;

class TTxlForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TTxlForm(QWidget* owner = nullptr);
    ~TTxlForm() override;

    TxlTable* table() const { return table_; }
    // The row the buttons act on: the current one, else the last; -1 on an empty list.
    int currentRow() const;

    void Button4Click();  // "查询(&Q)"
    void Button7Click();  // "显示全部(&A)"
    void fcblb2Change();
    void TitleClick(int column);
    void btnNewClick();
    void btnEditClick();
    void btnViewClick();
    void btnDeleteClick();
    void btnPrintClick();
    void btnImportClick();
    void btnExportClick();

    QComboBox* fcbtj;  // the field searched
    QLineEdit* fetj;   // the search text
    TkmwIDComboBox* fcblb2;
    QPushButton* Button4;
    QPushButton* Button7;
    QTableView* DBGridEh1;
    QPushButton* btnNew;
    QPushButton* btnEdit;
    QPushButton* btnView;
    QPushButton* btnDelete;
    QPushButton* btnImport;
    QPushButton* btnExport;
    QPushButton* btnPrint;
    QPushButton* btnClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Reads `file` on a thread of its own behind a progress dialog with a cancel button;
    // nothing when the user cancelled.
    std::optional<Result<VCardRead>> ReadVCardFileShowingProgress(const QString& file);
    bool allCategories() const;
    void selectRow(int row);

    TxlTable* table_;
};

// The open list window, while there is one.
inline TTxlForm* TxlForm = nullptr;

// A phone number as long as people write them, for the width of the phone columns.
inline QString LongPhoneNumber() {
    return QStringLiteral("+86 138 0013 8000");
}

// The group imported entries go under: asked in a small dialog (objectName "TxlImportGroup",
// its box "cbGroup"); -1 for none, nothing when the user cancels. `suggested` is selected first.
std::optional<int> ChooseImportGroup(QWidget* parent, int suggested);

// The file an export is written to, with the extension ".vcf" added when it has none; empty
// when the user cancelled.
QString ChooseVCardSaveFile(QWidget* parent, const QString& suggested);
// Replaces the reading of an imported file (tests: a reader that takes its time); an empty
// function restores ReadVCardFile.
void SetVCardReaderForTests(
    std::function<Result<VCardRead>(const QString&, const VCardProgress&)> reader);
// Replaces the save dialog with `answer` (tests); an empty function restores the dialog.
void SetVCardSaveChooserForTests(std::function<QString(const QString& suggested)> answer);
