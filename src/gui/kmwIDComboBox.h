#pragma once
// A drop-down list of names that hands back ids: the category boxes of the record windows.
// Items added with QComboBox::addItem ("全部") have no id.

#include "core/Categories.h"

#include <QComboBox>
#include <QStringList>

class TkmwIDComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TkmwIDComboBox(QWidget* parent = nullptr);

    // Replaces the items with `rows` and selects the first. A failed or empty load leaves the
    // box as it was.
    void LoadFromRows(const Result<QList<Category>>& rows);
    // Loads the categories of `type` offered to the signed-in user.
    void LoadCategories(int type);

    // The id of the selected item; -1 when nothing is selected or the item has no id.
    int GetSelectedID() const;
    // Selects the item of `id`; nothing is selected when no item has it.
    void SelectID(int id);

    // The ids and names of the items that have an id, for a grid's category column.
    const QStringList& ids() const { return FIDList; }

private:
    QStringList FIDList;
};
