#pragma once
// The memory defragmenter "内存整理": the six memory figures, refreshed every second, and the
// run of TMaxMem with its progress. A feature window with a taskbar entry of its own, shown
// modally by ShowMemDefrag; in automatic mode (a reminder's action) it starts the run at once
// and closes by itself when the run ends.

#include "gui/BaseFrm.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class TMaxMem;

class TMemDrafForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TMemDrafForm(QWidget* owner = nullptr);

    bool automatic() const { return automatic_; }
    void setAutomatic(bool on) { automatic_ = on; }

    // Shows the window modally until it closes; true when it closed with OK (关闭 while idle,
    // or the end of an automatic run), false with Cancel (关闭 during a run, the title bar).
    // The window is not freed on close while this runs.
    bool showModal();

    QGroupBox* GroupBox1;
    QLabel* LTotalRAM;
    QLabel* LFreeRAM;
    QLabel* LTotalPage;
    QLabel* LPageFree;
    QLabel* LTotalVirtual;
    QLabel* LFreeVirtual;
    QPushButton* btnDraf;   // "整理(&D)", during a run "取消(&C)"
    QPushButton* btnClose;  // "关闭(&Q)", also Escape
    QProgressBar* PB;       // on the status bar, seen only during a run
    QStatusBar* SB;
    QTimer* Timer1;  // refreshes the figures every second while idle
    TMaxMem* MaxMem1;

public slots:
    void Timer1Timer();
    void btnDrafClick();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MaxMem1BeforeDefrag();
    void MaxMem1Progress(int Progress);
    void MaxMem1AfterDefrag();
    void showFigures();
    // The automatic start, once the window is up.
    void startAutomatic();
    // Closes the window with OK or Cancel; the first decision stands.
    void closeWith(bool ok);

    bool automatic_ = false;
    bool running_ = false;      // the button reads 取消 and a run is on the stack
    bool userStopped_ = false;  // the user cancelled this run
    bool closing_ = false;
    bool ok_ = false;
};

// Opens the memory defragmenter modally, in automatic mode when `automatic`, and frees it when
// it closes; true when it closed with OK. While one is open, another call brings that one to
// the front and answers false.
bool ShowMemDefrag(bool automatic);
