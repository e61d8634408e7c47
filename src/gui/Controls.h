#pragma once
// Controls made the same way in every window.

#include <QList>
#include <QString>

class QAbstractItemModel;
class QPushButton;
class QTableView;
class QWidget;

// A button named `name` for the tests and the screenshots; it never makes itself the default
// button, so Enter in an edit box does not press it.
QPushButton* NewButton(const QString& name, const QString& text, QWidget* parent);

// A read-only list of records: whole rows selected one at a time, no row numbers, no wrapping,
// rows one line of the window's font high.
QTableView* NewRecordGrid(const QString& name, QAbstractItemModel* model, QWidget* parent);

// Gives the grid's columns these widths (the last one stretches) and makes the grid at least
// wide enough for all of them beside its vertical scroll bar, which is always shown so that
// the columns do not move when the list grows.
void SetColumnWidths(QTableView* grid, const QList<int>& widths, int minimumHeight);
