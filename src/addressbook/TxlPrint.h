#pragma once
// The address book on paper: one row per entry with its name, its phones (each number on a
// line of its own, as wide as the longest number needs, so that none is broken), QQ and
// e-mail, company, address with postal code, and remarks; the titles again on every page, and
// the page header "通  讯  录" with "第 n 页   共 m 页" on its right.
//
// Tens of thousands of entries make hundreds of pages: the layout is made in slices that the
// caller runs between events (with progress, and stopped when the user closes), and the
// preview paints only the page it shows, so neither the time nor the memory grows with what
// is not looked at.

#include "addressbook/TxlRecords.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPainter;
class QPrinter;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;

// The margins the page is printed with, in millimetres: 1.5 at the top, right and bottom,
// room for holes on the left.
void SetTxlPageMargins(QPrinter* printer);

// The pages of a list of entries on one kind of page (size, orientation and resolution of a
// printer, taken when made).
class TxlPrintLayout {
public:
    TxlPrintLayout(QList<Contact> rows, const QPrinter& printer);

    // Lays out up to `count` more entries; true once every entry is laid out.
    bool layOutMore(int count);
    bool done() const { return phase_ == Done; }
    // How far the layout got, from 0 to 1000.
    int progress() const;

    // Only once done.
    int pageCount() const { return int(pageStarts_.size()); }
    // Paints page `page` (from 0) in the printer's device pixels, its paint rectangle at 0,0.
    void paintPage(QPainter& painter, int page) const;
    // The size of a page's paint rectangle in device pixels.
    QSizeF pageSize() const { return {width_, height_}; }
    double resolution() const { return resolution_; }

    // The texts of the printed columns for one entry.
    static QStringList cells(const Contact& c);

private:
    enum Phase { Measuring, Breaking, Done };
    void setColumns();
    double rowHeight(const QStringList& cells) const;
    void drawHeader(QPainter& p, int page) const;
    void drawTitles(QPainter& p, double y) const;

    QList<Contact> rows_;
    Phase phase_ = Measuring;
    qsizetype next_ = 0;
    double resolution_;
    double width_, height_;
    double pad_;
    QFont heading_, body_, titles_;
    double headerHeight_ = 0, titleHeight_ = 0, lineHeight_ = 0;
    double widestPhone_ = 0;
    QList<double> columnX_;  // left edge of each column, and the right edge last
    QList<double> heights_;
    QList<qsizetype> pageStarts_;
    double used_ = 0;
};

// Lays out and prints `rows` on `printer` (a real one or a PDF file); answers the pages
// printed. `keepGoing` is asked before each page with the page and the count; answering false
// stops the printing (the job is aborted).
int PrintTxl(QPrinter* printer, const QList<Contact>& rows,
             const std::function<bool(int page, int pages)>& keepGoing = {});

// "打印预览": the pages of the list, one at a time, laid out while the window is open.
class TTxlPrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit TTxlPrintPreview(QList<Contact> rows, QWidget* parent = nullptr);
    ~TTxlPrintPreview() override;

    bool laidOut() const;
    int pageCount() const;
    int currentPage() const { return page_; }  // from 0
    void showPage(int page);
    // The page as shown, at the current zoom; null before the layout is done.
    QImage pageImage() const { return image_; }
    // "打印(&P)…": the system's print dialog, then every page with progress.
    void btnPrintClick();
    // Prints every page on `printer` as chosen in the print dialog, with a progress dialog
    // that can stop the job; answers the pages printed.
    int printOn(QPrinter* printer);

    QPushButton* btnFirst;
    QPushButton* btnPrev;
    QSpinBox* spnPage;
    QLabel* lblPages;
    QPushButton* btnNext;
    QPushButton* btnLast;
    QComboBox* cbZoom;
    QComboBox* cbOrientation;
    QPushButton* btnPrint;
    QPushButton* btnClose;
    QProgressBar* barLayout;
    QLabel* lblStatus;

signals:
    void laidOutChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void startLayout();
    void layOutSlice();
    void render();

    QList<Contact> rows_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<TxlPrintLayout> layout_;
    QTimer* slicer_;
    QScrollArea* area_;
    QLabel* pageView_;
    QImage image_;
    int page_ = 0;
};
