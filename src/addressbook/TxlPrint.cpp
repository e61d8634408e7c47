#include "addressbook/TxlPrint.h"

#include "addressbook/TxlTable.h"
#include "gui/BaseFrm.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("TTxlForm", text); }

// The grid's columns and their widths on screen.
constexpr int ScreenWidths[TxlTable::ColumnCount] = {80, 80, 70, 100, 80, 100, 70};
constexpr double ScreenDpi = 96.0;

struct PageSetup {
    QFont heading;
    QFont body;
    QFont titles;
    double width = 0;
    double height = 0;
    double pad = 0;          // inside each cell
    double headerHeight = 0;  // the page header with its gap
    double titleHeight = 0;
    QList<double> columnX;  // left edge of each column, and the right edge last
};

PageSetup SetupFor(QPrinter* printer) {
    PageSetup s;
    const double scale = printer->resolution() / ScreenDpi;
    s.heading = HeiTiFont(std::max(1, int(21 * scale + 0.5)));
    s.body = ProgramFont();
    s.body.setPixelSize(std::max(1, int(12 * scale + 0.5)));
    s.titles = s.body;
    s.titles.setBold(true);
    const QRectF paint = printer->pageLayout().paintRectPixels(printer->resolution());
    s.width = paint.width();
    s.height = paint.height();
    s.pad = 2 * scale;
    const QFontMetricsF heading(s.heading, printer), body(s.body, printer);
    s.headerHeight = std::max(heading.height(), 2 * body.lineSpacing()) + 4 * scale;
    s.titleHeight = body.lineSpacing() + 2 * s.pad;
    int total = 0;
    for (int w : ScreenWidths) total += w;
    double x = 0;
    for (int w : ScreenWidths) {
        s.columnX.append(x);
        x += s.width * w / total;
    }
    s.columnX.append(s.width);
    return s;
}

QString Cell(const Contact& c, int column) { return FieldOf(c, TxlTable::fieldOfColumn(column)); }

constexpr int CellFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

// A row as tall as its tallest cell, its text wrapped to the column.
double RowHeight(const PageSetup& s, const QFontMetricsF& metrics, const Contact& c) {
    double lines = metrics.lineSpacing();
    for (int col = 0; col < TxlTable::ColumnCount; ++col) {
        const QString text = Cell(c, col);
        if (text.isEmpty()) continue;
        const double room = s.columnX[col + 1] - s.columnX[col] - 2 * s.pad;
        // Most cells fit on one line: measured whole only when they do not.
        if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= room) continue;
        const QRectF r = metrics.boundingRect(QRectF(0, 0, room, 1e9), CellFlags, text);
        lines = std::max(lines, r.height());
    }
    return lines + 2 * s.pad;
}

void DrawHeader(QPainter& p, const PageSetup& s, int page, int pages) {
    p.setFont(s.heading);
    p.drawText(QRectF(0, 0, s.width, s.headerHeight), Qt::AlignHCenter | Qt::AlignTop,
               tr("通  讯  录"));
    p.setFont(s.body);
    const QString right = QStringLiteral("\n") + tr("第 %1 页   共 %2 页").arg(page).arg(pages);
    p.drawText(QRectF(0, 0, s.width, s.headerHeight), Qt::AlignRight | Qt::AlignTop, right);
}

void DrawTitles(QPainter& p, const PageSetup& s, double y, const TxlTable& titles) {
    p.setFont(s.titles);
    const QRectF band(0, y, s.width, s.titleHeight);
    p.fillRect(band, QColor(0xE0, 0xE0, 0xE0));
    for (int col = 0; col < TxlTable::ColumnCount; ++col) {
        const QRectF cell(s.columnX[col], y, s.columnX[col + 1] - s.columnX[col], s.titleHeight);
        p.drawRect(cell);
        p.drawText(cell.adjusted(s.pad, s.pad, -s.pad, -s.pad), Qt::AlignCenter,
                   titles.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString());
    }
}

}  // namespace

void SetTxlPageMargins(QPrinter* printer) {
    printer->setPageMargins(QMarginsF(10, 1.5, 1.5, 1.5), QPageLayout::Millimeter);
}

int PrintTxl(QPrinter* printer, const QList<Contact>& rows) {
    const PageSetup s = SetupFor(printer);
    const QFontMetricsF metrics(s.body, printer);
    const TxlTable titles;

    // First the page breaks, so that every page can name the count.
    QList<double> heights;
    heights.reserve(rows.size());
    QList<qsizetype> pageStarts{0};
    const double room = s.height - s.headerHeight - s.titleHeight;
    double used = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const double h = std::min(RowHeight(s, metrics, rows[r]), room);
        if (used + h > room && used > 0) {
            pageStarts.append(r);
            used = 0;
        }
        used += h;
        heights.append(h);
    }
    const int pages = int(pageStarts.size());

    QPainter p;
    if (!p.begin(printer)) return 0;
    p.setPen(QPen(Qt::black, 0));
    for (int page = 0; page < pages; ++page) {
        if (page > 0) printer->newPage();
        DrawHeader(p, s, page + 1, pages);
        double y = s.headerHeight;
        DrawTitles(p, s, y, titles);
        y += s.titleHeight;
        p.setFont(s.body);
        const qsizetype end = page + 1 < pages ? pageStarts[page + 1] : rows.size();
        for (qsizetype r = pageStarts[page]; r < end; ++r) {
            for (int col = 0; col < TxlTable::ColumnCount; ++col) {
                const QRectF cell(s.columnX[col], y, s.columnX[col + 1] - s.columnX[col], heights[r]);
                p.drawRect(cell);
                p.drawText(cell.adjusted(s.pad, s.pad, -s.pad, -s.pad), CellFlags, Cell(rows[r], col));
            }
            y += heights[r];
        }
    }
    p.end();
    return pages;
}
