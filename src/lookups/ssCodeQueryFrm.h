#pragma once
// The ID-number and mobile-number look-up window. Mode 0 reads a resident ID number (sex, birth
// date, registered region), mode 1 the first seven digits of a mobile number (card type,
// province, city). The answers come from IdMobileLookup; this window only shows them.

#include "gui/BaseFrm.h"
#include "lookups/Lookup.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TssCodeQueryForm : public TBaseForm {
    Q_OBJECT
public:
    // The tray menu's way in: a window of `mode` (0 ID number, 1 mobile number) with its files
    // loaded, not yet shown. When a file cannot be loaded the damaged-data error is shown, the
    // program is asked to end, and the answer is nullptr (the window is gone).
    static TssCodeQueryForm* Open(int mode);

    explicit TssCodeQueryForm(QWidget* owner = nullptr);

    int Mode = 0;  // set before LoadLookupFiles()

    // Sets the mode's caption and prompt and loads the mode's files; false when one of them is
    // missing or damaged (nothing is shown then).
    bool LoadLookupFiles();

    void btnQueryClick();
    void Button2Click();

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* btnQuery;
    QPushButton* Button2;
    QGroupBox* GroupBox1;
    QLabel* Label2;

private:
    IdMobileLookup lookup_;
};
