#pragma once
// The base of every feature window: a top-level window with a taskbar entry of its own, fixed
// size, centred on the screen when first shown, in the program font, closed by Esc as a dialog
// is, freed when closed.

#include <QFont>
#include <QWidget>

class QEventLoop;

// The program's font: a Song (serif) face, 12 pixels, taken from the CJK fonts installed.
QFont ProgramFont();
// A Hei (sans) face of the given pixel size, for large Chinese figures such as the calendar's.
QFont HeiTiFont(int pixelSize);

class TBaseForm : public QWidget {
    Q_OBJECT
public:
    // The window is always created as a separate top-level window, never as a child of
    // `owner`: only a window without a parent gets a taskbar entry of its own. It is freed when
    // closed, so create it with new; it is also freed when `owner` goes.
    explicit TBaseForm(QWidget* owner = nullptr);

    // Fixes the window's inner size. Without a call, the size the layout gives at the first
    // show is fixed then.
    void setClientSize(int w, int h);

    // Shows the window application-modal and returns once it is hidden, however that happens
    // (a button, Escape, the close box, the program ending). The close does not free the
    // window meanwhile, so the caller can still read it.
    void execModal();
    bool inModalRun() const { return modalLoop_ != nullptr; }

protected:
    // Esc closes the window as its close box does (a window with a job running decides in its
    // closeEvent what closing means).
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool placed_ = false;
    QEventLoop* modalLoop_ = nullptr;
};
