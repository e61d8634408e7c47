#include "CodeQueryFrm.h"

#include "core/Globals.h"
#include "core/MessageSink.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <initializer_list>

// The rows of City.dat that the list shows: the city and the code of the window's mode.
class CityListModel : public QAbstractTableModel {
public:
    CityListModel(const CityCodeLookup& lookup, QObject* parent)
        : QAbstractTableModel(parent), lookup_(lookup) {}

    void setMode(int mode, const QString& codeTitle) {
        beginResetModel();
        mode_ = mode;
        codeTitle_ = codeTitle;
        endResetModel();
    }
    void setRows(std::vector<int> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<int>& rows() const { return rows_; }
    int cityRow(int listRow) const {
        return listRow >= 0 && listRow < int(rows_.size()) ? rows_[size_t(listRow)] : -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const int row = cityRow(index.row());
        if (row < 0) return {};
        // The columns are narrow and some county names are long: the tip shows them whole.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return index.column() == 0 ? lookup_.cityName(row) : lookup_.cityCode(mode_, row);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == 0 ? TCodeQueryForm::tr("城市") : codeTitle_;
    }

private:
    const CityCodeLookup& lookup_;
    int mode_ = CityCodeLookup::PostCode;
    QString codeTitle_;
    std::vector<int> rows_;
};

namespace {

// The page under the tabs: one page for both tabs, framed like a tab widget's.
class TabPane : public QWidget {
public:
    TabPane(QTabBar* tabs, QWidget* parent) : QWidget(parent), tabs_(tabs) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        frame.shape = QTabBar::RoundedNorth;
        frame.tabBarSize = tabs_->size();
        frame.tabBarRect = QRect(tabs_->pos() - pos(), tabs_->size());
        frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
    }

private:
    QTabBar* tabs_;
};

QLabel* NewLabel(const QString& name, QWidget* parent, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

TCodeQueryForm* TCodeQueryForm::Open(int mode) {
    auto* form = new TCodeQueryForm;
    form->Mode = mode;
    if (form->LoadLookupFiles()) {
        form->ApplyMode();
        return form;
    }
    // The look-up files ship with the program; without them the installation is broken and
    // the program ends rather than run half-working.
    ShowErrorAndEnd(CityCodeLookup::damagedText());
    delete form;
    return nullptr;
}

TCodeQueryForm::TCodeQueryForm(QWidget* owner) : TBaseForm(owner) {
    setObjectName(QStringLiteral("CodeQueryForm"));
    setClientSize(343, 246);

    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setDrawBase(false);
    TabControl1->setExpanding(false);
    TabControl1->setUsesScrollButtons(false);
    TabControl1->addTab(tr("城市查询"));
    TabControl1->addTab(QString());
    auto* pane = new TabPane(TabControl1, this);

    Label1 = NewLabel(QStringLiteral("Label1"), pane);
    dcbProvince = new QComboBox(pane);
    dcbProvince->setObjectName(QStringLiteral("dcbProvince"));
    dcbProvince->setMaxVisibleItems(20);
    Edit1 = new QLineEdit(pane);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    btnQuery = new QPushButton(tr("查询(&Q)"), pane);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));

    cities_ = new CityListModel(lookup_, this);
    dgCity = new QTableView(pane);
    dgCity->setObjectName(QStringLiteral("dgCity"));
    dgCity->setModel(cities_);
    dgCity->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgCity->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgCity->setSelectionMode(QAbstractItemView::SingleSelection);
    dgCity->setWordWrap(false);
    dgCity->verticalHeader()->hide();
    dgCity->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    dgCity->horizontalHeader()->setHighlightSections(false);
    // Some county names are longer than a column is wide: the user can widen the columns by
    // their borders (the list then scrolls sideways), and the tooltip shows a name whole.
    dgCity->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    dgCity->horizontalHeader()->setDefaultSectionSize(100);
    dgCity->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The bar is always there so that the two columns keep their width whatever the list.
    dgCity->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dgCity->setFixedWidth(200 + 2 * dgCity->frameWidth() +
                          dgCity->verticalScrollBar()->sizeHint().width());

    Label2 = NewLabel(QStringLiteral("Label2"), pane, tr("省份"));
    Label3 = NewLabel(QStringLiteral("Label3"), pane);
    Label6 = NewLabel(QStringLiteral("Label6"), pane, tr("城市"));
    Label7 = NewLabel(QStringLiteral("Label7"), pane);
    Label4 = NewLabel(QStringLiteral("Label4"), pane);
    Label5 = NewLabel(QStringLiteral("Label5"), pane);
    // Names of provinces and counties can be longer than the column is wide.
    for (QLabel* value : {Label3, Label7, Label5}) {
        value->setTextFormat(Qt::PlainText);  // names from the files are never markup
        value->setWordWrap(true);
        value->setIndent(3);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    Button1 = new QPushButton(tr("退出(&Q)"), pane);
    Button1->setObjectName(QStringLiteral("Button1"));

    // The province combo and the query field share the top row: the first tab shows the
    // combo, the second the field and its button. The list below sets the row's width.
    Edit1->setSizePolicy(QSizePolicy::Ignored, Edit1->sizePolicy().verticalPolicy());
    btnQuery->setFixedWidth(btnQuery->sizeHint().width());
    auto* topRow = new QHBoxLayout;
    topRow->setSpacing(6);
    topRow->addWidget(Label1);
    topRow->addWidget(dcbProvince, 1);
    topRow->addWidget(Edit1, 1);
    topRow->addWidget(btnQuery);

    // The read-outs take the full height beside the top row and the list: a province name
    // of eight characters fits on one line, the longest county names on three.
    auto* readOuts = new QVBoxLayout;
    readOuts->setSpacing(1);
    readOuts->addWidget(Label2);
    readOuts->addWidget(Label3);
    readOuts->addSpacing(3);
    readOuts->addWidget(Label6);
    readOuts->addWidget(Label7);
    readOuts->addSpacing(3);
    readOuts->addWidget(Label4);
    readOuts->addWidget(Label5);
    readOuts->addStretch();
    readOuts->addWidget(Button1);
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addLayout(topRow);
    left->addWidget(dgCity, 1);
    auto* columns = new QHBoxLayout(pane);
    columns->setContentsMargins(8, 8, 6, 8);
    columns->setSpacing(6);
    columns->addLayout(left);
    columns->addLayout(readOuts, 1);

    // The tabs sit on the pane's top edge, as on a tab widget.
    const QSize tabSize = TabControl1->sizeHint();
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, TabControl1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4 + tabSize.height() - overlap, 4, 4);
    outer->addWidget(pane);
    placeTabs();

    connect(TabControl1, &QTabBar::currentChanged, this, &TCodeQueryForm::TabControl1Change);
    connect(dcbProvince, &QComboBox::currentIndexChanged, this,
            &TCodeQueryForm::adtProvinceAfterScroll);
    connect(dgCity->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TCodeQueryForm::adtCityAfterScroll);
    connect(btnQuery, &QPushButton::clicked, this, &TCodeQueryForm::btnQueryClick);
    connect(Edit1, &QLineEdit::returnPressed, this, &TCodeQueryForm::btnQueryClick);
    connect(Button1, &QPushButton::clicked, this, &TCodeQueryForm::Button1Click);

    // The keys of tabbed windows everywhere: Ctrl+Tab and Ctrl+PgDn to the next tab,
    // Ctrl+Shift+Tab and Ctrl+PgUp back. Shortcuts of the window, so that they work from the
    // list and the input boxes alike.
    const auto onKeys = [this](std::initializer_list<QKeyCombination> keys, int step) {
        for (QKeyCombination key : keys) {
            auto* shortcut = new QShortcut(QKeySequence(key), this);
            connect(shortcut, &QShortcut::activated, this, [this, step] { stepTab(step); });
        }
    };
    onKeys({Qt::CTRL | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageDown}, 1);
    onKeys({Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab,
            Qt::CTRL | Qt::Key_PageUp},
           -1);
}

void TCodeQueryForm::stepTab(int step) {
    const int count = TabControl1->count();
    if (count == 0) return;
    TabControl1->setCurrentIndex((TabControl1->currentIndex() + step + count) % count);
}

bool TCodeQueryForm::LoadLookupFiles() {
    QString detail;
    if (!lookup_.load(DataPath, &detail)) {
        qWarning("%s", qPrintable(detail));
        return false;
    }
    {
        const QSignalBlocker quiet(dcbProvince);  // the cities are listed below, once
        dcbProvince->clear();
        for (int p = 0; p < lookup_.provinceCount(); ++p)
            dcbProvince->addItem(lookup_.provinceName(p), lookup_.provinceId(p));
        dcbProvince->setCurrentIndex(0);
    }
    if (dcbProvince->count() > 0) showCities(lookup_.citiesOfProvince(lookup_.provinceId(0)));
    return true;
}

void TCodeQueryForm::ApplyMode() {
    const bool area = Mode == CityCodeLookup::AreaCode;
    const QString code = area ? tr("区号") : tr("邮编");
    cities_->setMode(area ? CityCodeLookup::AreaCode : CityCodeLookup::PostCode, code);
    TabControl1->setTabText(1, area ? tr("区号查询") : tr("邮编查询"));
    placeTabs();
    setWindowTitle(area ? tr("长途区号查询") : tr("邮政编码查询"));
    Label4->setText(code);
    Edit1->setToolTip(area ? tr("输入城市名或区号查询") : tr("输入城市名或邮编查询"));
    {
        const QSignalBlocker quiet(dcbProvince);
        dcbProvince->setCurrentIndex(dcbProvince->count() > 0 ? 0 : -1);
    }
    {
        const QSignalBlocker quiet(TabControl1);
        TabControl1->setCurrentIndex(0);
    }
    TabControl1Change();
}

void TCodeQueryForm::TabControl1Change() {
    const bool browse = TabControl1->currentIndex() == 0;
    provinceFiltersCities_ = browse;
    Edit1->setVisible(!browse);
    btnQuery->setVisible(!browse);
    dcbProvince->setVisible(browse);
    if (browse) {
        Label1->setText(tr("省份"));
        adtProvinceAfterScroll();
    } else {
        Label1->setText(Mode == CityCodeLookup::AreaCode ? tr("区号") : tr("邮编"));
    }
    // The tab's own input takes the keys: the province list, or the query text.
    (browse ? static_cast<QWidget*>(dcbProvince) : Edit1)->setFocus();
}

void TCodeQueryForm::adtProvinceAfterScroll() {
    if (!provinceFiltersCities_ || !lookup_.isLoaded()) return;
    const QVariant id = dcbProvince->currentData();
    if (!id.isValid()) return;
    showCities(lookup_.citiesOfProvince(id.toInt()));
    // A province without cities empties the list; the read-outs then show that province and
    // no city rather than the previous province's.
    if (cities_->rows().empty()) adtCityAfterScroll();
}

void TCodeQueryForm::adtCityAfterScroll() {
    const int city = cities_->cityRow(dgCity->currentIndex().row());
    if (city >= 0 && !provinceFiltersCities_) {
        const int province = lookup_.provinceOfCity(city);
        if (province >= 0) dcbProvince->setCurrentIndex(province);
    }
    Label3->setText(dcbProvince->currentText());
    Label7->setText(city >= 0 ? lookup_.cityName(city) : QString());
    Label5->setText(city >= 0 ? lookup_.cityCode(Mode, city) : QString());
}

void TCodeQueryForm::btnQueryClick() {
    // A query that finds nothing empties the list and leaves the read-outs as they were.
    showCities(lookup_.query(Mode, Edit1->text()));
}

void TCodeQueryForm::Button1Click() {
    close();
}

void TCodeQueryForm::placeTabs() {
    // The tab bar is not in a layout (it overlaps the pane's top edge), so it is sized here
    // whenever a tab's text changes.
    TabControl1->setGeometry(6, 4, TabControl1->sizeHint().width(),
                             TabControl1->sizeHint().height());
    TabControl1->raise();
}

void TCodeQueryForm::showCities(std::vector<int> rows) {
    cities_->setRows(std::move(rows));
    if (cities_->rowCount() > 0) dgCity->setCurrentIndex(cities_->index(0, 0));
    dgCity->scrollToTop();
}
