#pragma once
// "常用网址管理": a small frameless window that stays on top of the others, with the classes on
// the left and the addresses of the chosen class on the right. A double click opens an address
// in the browser; a link dragged from a browser and dropped on the window is added to the
// chosen class. Dragged (by its strips) to the top edge of the screen, it docks there and folds
// into a two-pixel strip whenever the mouse leaves it, opening again when the mouse comes back.

#include "gui/BaseFrm.h"
#include "urls/UrlLinks.h"
#include "urls/UrlRecords.h"

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class UrlClassModel;
class UrlEntryModel;

class TUrlManagerForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TUrlManagerForm(QWidget* owner = nullptr);
    ~TUrlManagerForm() override;

    // The class list read again; the current row goes to the class `keepId` when it is
    // listed, else stays at its position (or the last row, when the list got shorter).
    void reloadClasses(int keepId = -1);
    // The addresses of the current class read again; the current row goes to `keepId` when it
    // is listed, else stays at its position.
    void reloadUrls(int keepId = -1);
    std::optional<UrlClass> currentClass() const;
    std::optional<UrlEntry> currentUrl() const;
    const QList<UrlClass>& classes() const;
    const QList<UrlEntry>& urls() const;

    void Button1Click();  // 添加分类
    void Button2Click();  // 删除分类
    void Button3Click();  // 添加网址
    void Button4Click();  // 修改网址
    void Button5Click();  // 删除网址
    void DBGridEh1DblClick();
    // A link dropped on the window: asked about in the address dialog, then added to the
    // current class.
    void DURLDrop(const DroppedLink& link);

    // One look at the mouse (the timer's tick): folds or unfolds the window as NextFoldStep
    // says for a mouse at `mouse`.
    void foldStep(const QPoint& mouse);
    void Timer1Timer();
    void fold();
    void unfold();
    bool isFolded() const;
    // The end of a move: a window whose top is at or above the screen's edge docks there.
    void moveFinished();
    // The top edge of the screen the window stands on.
    int screenTop() const;

    // Folding is allowed; off while one of the window's dialogs is open.
    bool FAutoHide = true;
    // The unfolded height.
    int FFullHeight = 0;

    QLabel* Label1;  // the strip at the top, all that shows when folded
    QFrame* Panel1;
    QLabel* Panel4;         // the caption
    QTableView* DBGridEh2;  // classes
    QTableView* DBGridEh1;  // addresses
    QWidget* Panel3;        // the buttons
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button7;
    QTimer* Timer1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Runs one of the window's own dialogs: the window is out of the way and does not fold
    // meanwhile.
    template <class Dialog>
    auto withWindowHidden(Dialog dialog);
    void selectClassRow(int row);
    void selectUrlRow(int row);

    UrlClassModel* classes_;
    UrlEntryModel* urls_;
    bool dragging_ = false;
    QPoint dragOffset_;
};
