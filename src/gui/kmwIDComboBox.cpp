/*
 * Fills the box from category rows and keeps each row's id as text in FIDList at its item's index,
 * so the current index maps back to an id, or to -1 when there is none.
 */
#include "gui/kmwIDComboBox.h"

TkmwIDComboBox::TkmwIDComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
}

void TkmwIDComboBox::LoadFromRows(const Result<QList<Category>>& rows) {
    if (!rows || rows->isEmpty()) return;
    clear();
    FIDList.clear();
    for (const Category& c : *rows) {
        addItem(c.name);
        FIDList.append(c.id);
    }
    setCurrentIndex(0);
}

void TkmwIDComboBox::LoadCategories(int type) {
    LoadFromRows(::LoadCategories(type));
}

int TkmwIDComboBox::GetSelectedID() const {
    const int at = currentIndex();
    if (at < 0 || at >= FIDList.size()) return -1;
    bool ok = false;
    const int id = FIDList.at(at).toInt(&ok);
    return ok ? id : -1;
}

void TkmwIDComboBox::SelectID(int id) {
    // An unknown id gives indexOf -1, and index -1 leaves nothing selected.
    setCurrentIndex(FIDList.indexOf(QString::number(id)));
}
