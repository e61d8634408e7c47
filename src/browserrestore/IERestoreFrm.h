#pragma once
// The browser restore "IE恢复助手": sets the browsers' start page back, deletes addresses from
// the address bar's history, and offers the tool in the application menu and on the desktop.
// Opened from the tray menu (not modal) and by the command line "/IERestore" (modal).

#include "BrowserRestore.h"

#include "gui/BaseFrm.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

// Two choices "是" and "否" side by side, under the label that asks; itemIndex 0 is "是".
class TRadioGroup : public QWidget {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* button(int index) const { return index == 0 ? yes_ : no_; }

private:
    QRadioButton* yes_;
    QRadioButton* no_;
};

class TIERestoreForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TIERestoreForm(QWidget* owner = nullptr, BrowserRestore restore = BrowserRestore());

    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    // Shows the window modally until it closes.
    void showModal();

    QTabWidget* PageControl1;
    QLineEdit* Edit1;
    QPushButton* btnUse;
    QListWidget* ListBox2;
    QLabel* lblState;  // why the list is empty: no browser profile, or a history not readable
    QPushButton* btnDel;
    TRadioGroup* RadioGroup1;
    TRadioGroup* RadioGroup2;
    QPushButton* btnOk;
    QPushButton* btnQuit;

public slots:
    void btnUseClick();
    void btnDelClick();
    void btnOkClick();
    void btnQuitClick();
    // Reads the typed addresses into the list afresh.
    void LoadTypedUrls();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Draws the steps that have nothing to act on here dimmed in the skin in use.
    void dimUnavailableSteps();

    QList<QLabel*> unavailableSteps_;
    BrowserRestore restore_;
    QList<TypedUrl> urls_;  // the list's lines, in order
    int mode_ = 0;
    class QEventLoop* loop_ = nullptr;
};

// Mode 2 (the command line) shows the window modally and returns when it closes; other modes
// show it without waiting. A window already open is brought to the front instead.
void ShowBrowserRestore(int mode, QWidget* owner = nullptr);

// The start page the tool offers when it opens.
QString DefaultStartPage();
