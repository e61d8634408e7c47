#pragma once
// Controls made the same way in every window.

#include <QList>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QAction;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QWidget;

// The caption of a menu item, without the text a tab adds after it to show in place of its key.
QString MenuCaption(const QAction* item);

// Gives `widget` its name for the tests and the screenshots, and hands it back.
template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A button named `name` for the tests and the screenshots; it never makes itself the default
// button, so Enter in an edit box does not press it.
QPushButton* NewButton(const QString& name, const QString& text, QWidget* parent);

// The status line "SB" at the foot of a tool window, without a size grip (the windows have a
// fixed size).
QStatusBar* NewStatusBar(QWidget* window);
// The bar "PB" inside that line that shows the share of a job done, in tenths of a percent
// (0–1000); hidden until a job runs.
QProgressBar* NewJobProgressBar(QStatusBar* statusBar);
// Lays a window of pages out: the pages, a row with the close button at the right, and the
// status line along the bottom edge.
void LayOutPagesWindow(QWidget* window, QTabWidget* pages, QPushButton* close,
                       QStatusBar* statusBar);

// Fixes `window` at `width` and the height that shows every row whole: at least `classic`
// pixels, the layout's minimum and preferred heights, and, once the window is laid out, the
// lines its `wrapped` labels need at the width they have. Call it again when such a label's
// text changes.
void FitHeight(QWidget* window, int width, int classic, const QList<const QLabel*>& wrapped);
// FitHeight now, and again whenever the window is shown and after a skin or font change.
void KeepFittedHeight(QWidget* window, int width, int classic, const QList<const QLabel*>& wrapped);

// The "设置" page of a file tool, added to `pages`: the tick that puts the tool's command into
// the file manager's menu (cbAssoc), a picture of that menu with the command between "打开"
// and "属性" (Image1), and the OK and About buttons, named as the window names them.
struct VerbSettingsPage {
    QCheckBox* tick;
    QLabel* picture;
    QPushButton* ok;
    QPushButton* about;
};
VerbSettingsPage AddVerbSettingsPage(QTabWidget* pages, const QString& tickText,
                                     const QString& verbCaption, const char* okName,
                                     const char* aboutName);

// A read-only list of records: whole rows selected one at a time, no row numbers, no wrapping,
// rows one line of the window's font high.
QTableView* NewRecordGrid(const QString& name, QAbstractItemModel* model, QWidget* parent);

// Backspace or Delete let go in `grid` (not a held key's repeats) runs `remove`, as the
// window's delete button does.
void OnDeleteKey(QTableView* grid, std::function<void()> remove);

// Gives the grid's columns these widths (the last one stretches) and makes the grid at least
// wide enough for all of them beside its vertical scroll bar, which is always shown so that
// the columns do not move when the list grows.
void SetColumnWidths(QTableView* grid, const QList<int>& widths, int minimumHeight);
