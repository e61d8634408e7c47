#pragma once
// The postal-code (mode 0) and area-code (mode 1) look-up window. The first tab browses the
// cities of the province chosen in the combo box; the second filters all cities by part of a
// name or the beginning of a code. The read-outs on the right follow the city list's current
// row. The data and the searches are CityCodeLookup's.

#include "gui/BaseFrm.h"
#include "lookups/Lookup.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;
class CityListModel;

class TCodeQueryForm : public TBaseForm {
    Q_OBJECT
public:
    // The tray menu's way in: a window of `mode` (0 postal code, 1 area code) with its files
    // loaded and set up for the mode, not yet shown. When a file cannot be loaded the
    // damaged-data error is shown, the program is asked to end, and the answer is nullptr (the
    // window is gone).
    static TCodeQueryForm* Open(int mode);

    explicit TCodeQueryForm(QWidget* owner = nullptr);

    int Mode = 0;  // set before LoadLookupFiles()

    // Loads Province.dat and City.dat and lists the first province's cities; false when one of
    // them is missing or damaged.
    bool LoadLookupFiles();
    // Captions, column title and hint of the mode; goes to the first province on the first tab.
    void ApplyMode();

    void TabControl1Change();
    void adtProvinceAfterScroll();
    void adtCityAfterScroll();
    void btnQueryClick();
    void Button1Click();

    QTabBar* TabControl1;
    QLabel* Label1;
    QComboBox* dcbProvince;
    QLineEdit* Edit1;
    QPushButton* btnQuery;
    QTableView* dgCity;
    QLabel* Label2;  // "省份"
    QLabel* Label3;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label4;
    QLabel* Label5;
    QPushButton* Button1;

private:
    // Goes `step` tabs on, round from the last to the first and back.
    void stepTab(int step);
    // Replaces the city list and moves to its first row.
    void showCities(std::vector<int> rows);
    void placeTabs();

    CityCodeLookup lookup_;
    CityListModel* cities_;
    bool provinceFiltersCities_ = false;  // on the first tab only
};
