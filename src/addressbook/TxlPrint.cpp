/*
 * Lays out an address book for printing and shows it in a preview dialog. TxlPrintLayout makes two
 * passes over the contacts: it first measures every phone line to size the phone column, then
 * fixes the column edges and breaks the rows into pages, keeping each row's height and each page's
 * first row. layOutMore does a bounded number of rows per call, so the caller can spread the work
 * out. paintPage draws a page only after both passes are done. PrintTxl runs the whole layout at
 * once and then paints to a printer. The preview runs the layout in timer slices, renders the
 * chosen page into an image at the chosen zoom, and lays out again whenever the page size can
 * change.
 */
#include "addressbook/TxlPrint.h"

#include "gui/BaseFrm.h"
#include "gui/Controls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Looks strings up under the context "TTxlForm", so they share the list window's translations.
QString tr(const char* text) {
    return QCoreApplication::translate("TTxlForm", text);
}

// The sizes in this file are given for a 96 dpi screen and scaled by printer resolution / 96; at
// 600 dpi the scale is 6.25, so the 12 px body font becomes 75 px.
constexpr double ScreenDpi = 96.0;
constexpr int PrintColumnCount = 6;  // name, phones, QQ and e-mail, company, address, remarks

// Words stay whole where the line can break between them; a word longer than the column
// (an e-mail address, a long number) is broken anywhere rather than cut off.
QTextOption CellOption() {
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The height of `text` wrapped to `width` in `font`, line by line as the painter sets it.
double WrappedHeight(const QString& text, const QFont& font, double width) {
    double height = 0;
    // Each paragraph is laid out on its own, so a hard line break always starts a new line.
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(CellOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
        // An empty paragraph still takes up one full font height, matching the blank line the
        // painter leaves.
        if (paragraph.isEmpty()) height += QFontMetricsF(font).height();
    }
    return height;
}

// Joins the non-blank values one per line, each after its label and a space when the label is not
// empty. A contact with only a mobile number therefore yields a single line, and one with no
// values yields an empty string.
QString Lines(const QList<std::pair<QString, QString>>& labelled) {
    QStringList lines;
    for (const auto& [label, value] : labelled)
        if (!value.trimmed().isEmpty()) lines << (label.isEmpty() ? value : label + u' ' + value);
    return lines.join(u'\n');
}

// The same text is used when measuring the phone column and when printing the cell, so the column
// fits exactly what is drawn.
QString PhoneLines(const Contact& c) {
    return Lines({{tr("手机"), c.mobile}, {tr("办公"), c.tel}, {tr("家庭"), c.homeTel}});
}

}  // namespace

// 10 mm on the left and 1.5 mm on the other three sides.
void SetTxlPageMargins(QPrinter* printer) {
    printer->setPageMargins(QMarginsF(10, 1.5, 1.5, 1.5), QPageLayout::Millimeter);
}

// Returns six texts in the same order as the column titles and PrintColumnCount. The post code
// goes on its own line under the address, or stands alone when there is no address.
QStringList TxlPrintLayout::cells(const Contact& c) {
    QString address = c.address;
    if (!c.postCode.trimmed().isEmpty())
        address +=
            (address.isEmpty() ? QString() : QStringLiteral("\n")) + tr("邮编") + u' ' + c.postCode;
    return {c.name,    PhoneLines(c), Lines({{QStringLiteral("QQ"), c.qq}, {QString(), c.email}}),
            c.company, address,       c.info};
}

TxlPrintLayout::TxlPrintLayout(QList<Contact> rows, const QPrinter& printer)
    : rows_(std::move(rows)) {
    resolution_ = printer.resolution();
    const double scale = resolution_ / ScreenDpi;
    // The value is rounded and kept at least 1 px. At scale 6.25, 21 * 6.25 + 0.5 = 131.75, which
    // gives 131 px.
    heading_ = HeiTiFont(std::max(1, int(21 * scale + 0.5)));
    body_ = ProgramFont();
    body_.setPixelSize(std::max(1, int(12 * scale + 0.5)));
    titles_ = body_;
    titles_.setBold(true);
    // This is the area inside the margins, in printer pixels; every coordinate in the layout is
    // relative to its top-left corner.
    const QRectF paint = printer.pageLayout().paintRectPixels(printer.resolution());
    width_ = paint.width();
    height_ = paint.height();
    pad_ = 2 * scale;
    const QFontMetricsF heading(heading_), body(body_);
    lineHeight_ = body.lineSpacing();
    // The header must hold the centred heading and the two-line page number block drawn by
    // drawHeader.
    headerHeight_ = std::max(heading.height(), 2 * lineHeight_) + 4 * scale;
    titleHeight_ = lineHeight_ + 2 * pad_;
    heights_.reserve(rows_.size());
    // The first page always starts at row 0; later page starts are added only in the breaking
    // pass.
    pageStarts_ = {0};
}

// Counts in thousandths across both passes: measuring covers 0..n rows and breaking covers n..2n.
// With 500 rows and breaking at row 100, that is 600 * 1000 / 1000 = 600. An empty list reads 0
// until the layout is done, then 1000.
int TxlPrintLayout::progress() const {
    if (rows_.isEmpty() || phase_ == Done) return phase_ == Done ? 1000 : 0;
    const qsizetype steps = 2 * rows_.size();
    const qsizetype done = (phase_ == Breaking ? rows_.size() : 0) + next_;
    return int(done * 1000 / steps);
}

void TxlPrintLayout::setColumns() {
    const QFontMetricsF body(body_);
    // Names and phones as wide as they need; the rest shares what is left.
    const double name =
        std::max(width_ * 0.1, body.horizontalAdvance(QStringLiteral("欧阳某某某")) + 2 * pad_);
    // The widest phone line found in the measuring pass, no narrower than a label with an 11-digit
    // number and no wider than 30% of the page.
    const double phones =
        std::clamp(widestPhone_ + 2 * pad_,
                   body.horizontalAdvance(tr("手机") + QStringLiteral(" 13800138000")) + 2 * pad_,
                   width_ * 0.3);
    // The shares add up to 73, so each column gets share/73 of what remains. With 730 px left,
    // that is 200, 130, 200 and 200 px.
    const double shares[] = {20, 13, 20, 20};  // QQ and e-mail, company, address, remarks
    const double rest = std::max(0.0, width_ - name - phones);
    columnX_ = {0, name, name + phones};
    double x = name + phones;
    for (double share : shares) {
        x += rest * share / 73;
        columnX_.append(x);
    }
    // The last edge is set to exactly the page width, so rounding never leaves a gap at the right.
    columnX_.last() = width_;
}

// Needs columnX_, so it is only valid after setColumns, in the breaking pass. A row is at least
// one line tall, plus padding above and below.
double TxlPrintLayout::rowHeight(const QStringList& texts) const {
    const QFontMetricsF metrics(body_);
    double height = lineHeight_;
    for (int col = 0; col < PrintColumnCount; ++col) {
        const QString& text = texts[col];
        if (text.isEmpty()) continue;
        const double room = columnX_[col + 1] - columnX_[col] - 2 * pad_;
        // Most cells are one short line: measured whole only when they are not.
        if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= room) continue;
        height = std::max(height, WrappedHeight(text, body_, room));
    }
    return height + 2 * pad_;
}

// `count` caps the number of contacts handled in this call. Switching passes uses none of it, so a
// call with nothing left to do can still finish the layout. Returns true once both passes are
// done.
bool TxlPrintLayout::layOutMore(int count) {
    const QFontMetricsF metrics(body_);
    // The space for rows on each page, below the header and the column titles.
    const double room = height_ - headerHeight_ - titleHeight_;
    while (phase_ != Done) {
        if (next_ >= rows_.size()) {
            // The phones are measured first: their column is as wide as the longest needs.
            if (phase_ == Measuring) setColumns();
            // Measuring moves on to Breaking, and Breaking moves on to Done; next_ restarts for
            // the new pass.
            phase_ = phase_ == Measuring ? Breaking : Done;
            next_ = 0;
            continue;
        }
        if (count-- <= 0) break;
        const Contact& c = rows_[next_++];
        if (phase_ == Measuring) {
            for (const QString& line : PhoneLines(c).split(u'\n'))
                if (!line.isEmpty())
                    widestPhone_ = std::max(widestPhone_, metrics.horizontalAdvance(line));
            continue;
        }
        // A row taller than a page is cut at the page's end.
        const double h = std::min(rowHeight(cells(c)), room);
        // A row that does not fit starts a new page, so the page begins at this row (next_ was
        // already advanced). A row on an empty page always stays, which is why heights are capped
        // at `room`.
        if (used_ + h > room && used_ > 0) {
            pageStarts_.append(next_ - 1);
            used_ = 0;
        }
        used_ += h;
        // heights_ is indexed by row, for paintPage.
        heights_.append(h);
    }
    return phase_ == Done;
}

void TxlPrintLayout::drawHeader(QPainter& p, int page) const {
    p.setFont(heading_);
    p.drawText(QRectF(0, 0, width_, headerHeight_), Qt::AlignHCenter | Qt::AlignTop,
               tr("通  讯  录"));
    p.setFont(body_);
    // The leading newline puts the page number on the second line, at the right of the header.
    const QString right =
        QStringLiteral("\n") + tr("第 %1 页   共 %2 页").arg(page + 1).arg(pageCount());
    p.drawText(QRectF(0, 0, width_, headerHeight_), Qt::AlignRight | Qt::AlignTop, right);
}

void TxlPrintLayout::drawTitles(QPainter& p, double y) const {
    // These are translation source strings; tr is called at draw time.
    static const char* const titles[PrintColumnCount] = {"姓名", "电话", "QQ / Email",
                                                         "单位", "地址", "备注"};
    p.setFont(titles_);
    p.fillRect(QRectF(0, y, width_, titleHeight_), QColor(0xE0, 0xE0, 0xE0));
    for (int col = 0; col < PrintColumnCount; ++col) {
        const QRectF cell(columnX_[col], y, columnX_[col + 1] - columnX_[col], titleHeight_);
        p.drawRect(cell);
        p.drawText(cell.adjusted(pad_, pad_, -pad_, -pad_), Qt::AlignCenter, tr(titles[col]));
    }
}

// Does nothing until the layout is done or when the page is out of range. Drawing starts at (0,0);
// the preview shifts the painter to the paint rectangle itself.
void TxlPrintLayout::paintPage(QPainter& p, int page) const {
    if (!done() || page < 0 || page >= pageCount()) return;
    p.save();
    // A pen width of 0 is cosmetic, so borders stay one device pixel wide at any scale.
    p.setPen(QPen(Qt::black, 0));
    drawHeader(p, page);
    double y = headerHeight_;
    drawTitles(p, y);
    y += titleHeight_;
    p.setFont(body_);
    const QTextOption option = CellOption();
    // A page ends where the next page starts, or at the end of the list on the last page.
    const qsizetype end = page + 1 < pageCount() ? pageStarts_[page + 1] : rows_.size();
    for (qsizetype r = pageStarts_[page]; r < end; ++r) {
        const QStringList texts = cells(rows_[r]);
        for (int col = 0; col < PrintColumnCount; ++col) {
            const QRectF cell(columnX_[col], y, columnX_[col + 1] - columnX_[col], heights_[r]);
            p.drawRect(cell);
            p.save();
            // The clip stops the text of a row cut at the page end from spilling past its cell.
            p.setClipRect(cell);
            p.drawText(cell.adjusted(pad_, pad_, -pad_, -pad_), texts[col], option);
            p.restore();
        }
        y += heights_[r];
    }
    p.restore();
}

// Lays out every row at once, which blocks the caller. Returns the number of pages painted, and 0
// when the painter cannot start on the printer.
int PrintTxl(QPrinter* printer, const QList<Contact>& rows,
             const std::function<bool(int, int)>& keepGoing) {
    TxlPrintLayout layout(rows, *printer);
    while (!layout.layOutMore(4096)) {
    }
    QPainter p;
    if (!p.begin(printer)) return 0;
    int printed = 0;
    for (int page = 0; page < layout.pageCount(); ++page) {
        // The callback is asked before each page with the 0-based page and the page count.
        // Returning false aborts the print job and stops.
        if (keepGoing && !keepGoing(page, layout.pageCount())) {
            printer->abort();
            break;
        }
        // newPage is called only between pages, so no blank page comes first.
        if (page > 0) printer->newPage();
        layout.paintPage(p, page);
        ++printed;
    }
    p.end();
    return printed;
}

// --- the preview ----------------------------------------------------------------------------

TTxlPrintPreview::TTxlPrintPreview(QList<Contact> rows, QWidget* parent)
    : QDialog(parent),
      rows_(std::move(rows)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      slicer_(new QTimer(this)) {
    setObjectName(QStringLiteral("TxlPrintPreview"));
    setWindowTitle(tr("打印预览"));
    setSizeGripEnabled(true);
    // The margins are set before the first layout, because the layout reads the printer's paint
    // rectangle.
    SetTxlPageMargins(printer_.get());

    btnFirst = NewButton("btnFirst", tr("首页"), this);
    btnPrev = NewButton("btnPrev", tr("上一页"), this);
    spnPage = new QSpinBox(this);
    spnPage->setObjectName(QStringLiteral("spnPage"));
    // The spin box allows only 1 until the layout finishes and sets the real range.
    spnPage->setRange(1, 1);
    lblPages = new QLabel(this);
    lblPages->setObjectName(QStringLiteral("lblPages"));
    btnNext = NewButton("btnNext", tr("下一页"), this);
    btnLast = NewButton("btnLast", tr("末页"), this);
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    // render switches on these indices: 0 fits the width, 1 fits the whole page, 2 to 5 are the
    // percentages. Adding or reordering items changes which zoom each index gives.
    cbZoom->addItems({tr("适合宽度"), tr("整页"), QStringLiteral("50%"), QStringLiteral("75%"),
                      QStringLiteral("100%"), QStringLiteral("150%")});
    cbOrientation = new QComboBox(this);
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    cbOrientation->addItems({tr("纵向"), tr("横向")});
    btnPrint = NewButton("btnPrint", tr("打印(&P)…"), this);
    btnClose = NewButton("btnClose", tr("关闭(&C)"), this);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnFirst, btnPrev, spnPage, lblPages, btnNext, btnLast})
        bar->addWidget(w);
    bar->addSpacing(12);
    bar->addWidget(cbZoom);
    bar->addWidget(cbOrientation);
    bar->addStretch();
    bar->addWidget(btnPrint);
    bar->addWidget(btnClose);

    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("pageArea"));
    area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area_->setBackgroundRole(QPalette::Dark);
    pageView_ = new QLabel;
    pageView_->setObjectName(QStringLiteral("pageView"));
    area_->setWidget(pageView_);
    // The label keeps the size of the rendered image and the area scrolls, rather than the image
    // being stretched.
    area_->setWidgetResizable(false);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    barLayout = new QProgressBar(this);
    barLayout->setObjectName(QStringLiteral("barLayout"));
    // The same thousandths that progress() returns.
    barLayout->setRange(0, 1000);
    auto* status = new QHBoxLayout;
    status->addWidget(lblStatus, 1);
    status->addWidget(barLayout, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(area_, 1);
    layout->addLayout(status);
    resize(820, 760);

    connect(btnFirst, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { showPage(pageCount() - 1); });
    // The spin box counts from 1 and pages count from 0.
    connect(spnPage, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    connect(cbZoom, &QComboBox::currentIndexChanged, this, &TTxlPrintPreview::render);
    connect(cbOrientation, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A new orientation changes the page size, so the whole layout starts again.
        printer_->setPageOrientation(index == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
        startLayout();
    });
    connect(btnPrint, &QPushButton::clicked, this, &TTxlPrintPreview::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(slicer_, &QTimer::timeout, this, &TTxlPrintPreview::layOutSlice);
    startLayout();
}

TTxlPrintPreview::~TTxlPrintPreview() = default;

bool TTxlPrintPreview::laidOut() const {
    return layout_ && layout_->done();
}

int TTxlPrintPreview::pageCount() const {
    return laidOut() ? layout_->pageCount() : 0;
}

void TTxlPrintPreview::startLayout() {
    // Replacing the layout drops any unfinished one. Navigation and printing stay disabled until
    // layOutSlice finishes.
    layout_ = std::make_unique<TxlPrintLayout>(rows_, *printer_);
    page_ = 0;
    image_ = QImage();
    pageView_->clear();
    pageView_->resize(0, 0);
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnFirst, btnPrev, spnPage, btnNext, btnLast, btnPrint})
        w->setEnabled(false);
    lblPages->setText(tr("共 … 页"));
    lblStatus->setText(tr("正在排版 %1 个联系人…").arg(rows_.size()));
    barLayout->setValue(0);
    barLayout->show();
    // A 0 ms timer runs one slice each time the event loop is free.
    slicer_->start(0);
}

void TTxlPrintPreview::layOutSlice() {
    // A slice of the layout between events: the window stays alive and can be closed at any
    // time, which ends the layout.
    QElapsedTimer slice;
    slice.start();
    bool done = false;
    // Does rows in batches of 200 until the layout is done or about 40 ms have passed.
    while (!(done = layout_->layOutMore(200)) && slice.elapsed() < 40) {
    }
    barLayout->setValue(layout_->progress());
    if (!done) return;
    slicer_->stop();
    barLayout->hide();
    lblStatus->setText(tr("%1 个联系人").arg(rows_.size()));
    const int pages = layout_->pageCount();
    lblPages->setText(tr("共 %1 页").arg(pages));
    {
        // The blocker stops valueChanged from calling showPage; showPage(0) below sets the page
        // and the button states itself.
        const QSignalBlocker block(spnPage);
        spnPage->setRange(1, pages);
        spnPage->setValue(1);
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnFirst, btnPrev, spnPage, btnNext, btnLast, btnPrint})
        w->setEnabled(true);
    showPage(0);
    emit laidOutChanged();
}

void TTxlPrintPreview::showPage(int page) {
    if (!laidOut()) return;
    // The request is clamped, so PageUp on the first page simply stays on page 0.
    page_ = std::clamp(page, 0, pageCount() - 1);
    {
        const QSignalBlocker block(spnPage);
        spnPage->setValue(page_ + 1);
    }
    btnFirst->setEnabled(page_ > 0);
    btnPrev->setEnabled(page_ > 0);
    btnNext->setEnabled(page_ + 1 < pageCount());
    btnLast->setEnabled(page_ + 1 < pageCount());
    render();
}

void TTxlPrintPreview::render() {
    if (!laidOut()) return;
    // The paper with its margins, at the zoom chosen.
    const QRectF paper = printer_->pageLayout().fullRectPixels(int(layout_->resolution()));
    const QRectF paint = printer_->pageLayout().paintRectPixels(int(layout_->resolution()));
    const QSize room = area_->viewport()->size() - QSize(16, 16);
    // By default 96/resolution, which maps printer pixels to screen pixels at 100%; at 600 dpi
    // this is 0.16. Index 4 (100%) falls through to the default.
    double scale = ScreenDpi / layout_->resolution();
    switch (cbZoom->currentIndex()) {
        case 0:
            scale = room.width() / paper.width();
            break;
        case 1:
            scale = std::min(room.width() / paper.width(), room.height() / paper.height());
            break;
        case 2:
            scale *= 0.5;
            break;
        case 3:
            scale *= 0.75;
            break;
        case 5:
            scale *= 1.5;
            break;
        default:
            break;
    }
    // A floor of 0.01 keeps the image from becoming empty when the viewport is tiny.
    scale = std::max(scale, 0.01);
    const qreal ratio = devicePixelRatioF();
    // The image is scaled by the device pixel ratio so the page stays sharp on high-density
    // screens.
    image_ = QImage((paper.size() * scale * ratio).toSize(), QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::white);
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    // Moves the origin to the top-left of the paint area, to match the layout's coordinates.
    p.translate(paint.topLeft());
    layout_->paintPage(p, page_);
    p.end();
    pageView_->setPixmap(QPixmap::fromImage(image_));
    pageView_->resize(pageView_->sizeHint());
}

void TTxlPrintPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Only "fit width" and "whole page" depend on the viewport size.
    if (cbZoom->currentIndex() <= 1) render();
}

void TTxlPrintPreview::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageDown) return showPage(page_ + 1);
    if (event->key() == Qt::Key_PageUp) return showPage(page_ - 1);
    QDialog::keyPressEvent(event);
}

int TTxlPrintPreview::printOn(QPrinter* printer) {
    // The maximum is 1 until the callback learns the page count.
    QProgressDialog progress(tr("正在打印…"), tr("取消"), 0, 1, this);
    progress.setObjectName(QStringLiteral("TxlPrintProgress"));
    progress.setWindowTitle(tr("打印"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // Without autoReset, reaching the maximum does not reset the dialog while the last page is
    // printing.
    progress.setAutoReset(false);
    const int printed = PrintTxl(printer, rows_, [&progress](int page, int pages) {
        progress.setMaximum(pages);
        progress.setLabelText(tr("正在打印第 %1 页，共 %2 页…").arg(page + 1).arg(pages));
        progress.setValue(page);
        return !progress.wasCanceled();
    });
    progress.close();
    return printed;
}

void TTxlPrintPreview::btnPrintClick() {
    // The dialog edits printer_ itself; cancelling it leaves the printer and the preview as they
    // were.
    QPrintDialog dialog(printer_.get(), this);
    dialog.setWindowTitle(tr("打印"));
    if (dialog.exec() != QDialog::Accepted) return;
    printOn(printer_.get());
    // The printer chosen may have another page: the preview shows it as printed.
    startLayout();
}
