// The look-up windows over the shipped look-up files: texts of each mode, the answers and
// messages as the user sees them, the tabs of the postal/area-code window, and the end of the
// program on a damaged file. The queries themselves are tested in tst_lookup.
//
// PXA_SHOTS=DIR saves a picture of each window with an answer on show into DIR.

#include "core/Globals.h"
#include "lookups/CodeQueryFrm.h"
#include "lookups/ssCodeQueryFrm.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// Owns a window made by Open() and shows it; the window may also free itself when closed.
template <typename Form>
struct Shown {
    // A QPointer turns null when the window deletes itself on close. The destructor then deletes
    // nothing.
    QPointer<Form> form;
    // Open() may return null, for example when a data file is damaged. The callers check form
    // before using it.
    explicit Shown(int mode) : form(Form::Open(mode)) {
        if (!form) return;
        form->show();
        // Only warns here: the tests that need focus wait for activation themselves.
        if (!QTest::qWaitForWindowExposed(form)) qWarning("window not exposed");
    }
    ~Shown() { delete form.data(); }
    Form* operator->() const { return form; }
};

void Enter(QLineEdit* edit, const QString& text) {
    edit->setText(text);  // typed Chinese would need an input-method event; the text is enough
    QTest::keyClick(edit, Qt::Key_Return);
}

// Saves a screenshot only when PXA_SHOTS is set. Otherwise the tests run without writing files.
void Shot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("PXA_SHOTS");
    if (dir.isEmpty()) return;
    QCoreApplication::processEvents();  // the layout follows changed texts
    window->grab().save(QDir(dir).filePath(name + ".png"));
}

// Reads column 0 of every row of the city grid's model, so a listing can be compared by names.
QStringList ListedCities(TCodeQueryForm* form) {
    QStringList out;
    const QAbstractItemModel* model = form->dgCity->model();
    for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, 0).data().toString();
    return out;
}

// Maps lookup row numbers to city names in the same order, matching what ListedCities returns.
QStringList Names(const CityCodeLookup& lookup, const std::vector<int>& rows) {
    QStringList out;
    for (int r : rows) out << lookup.cityName(r);
    return out;
}

// Returns -1 when the grid has no current index.
int CurrentRow(TCodeQueryForm* form) {
    return form->dgCity->currentIndex().row();
}

}  // namespace

// Drives the real windows against a fresh copy of the data folder. A separate CityCodeLookup
// computes the expected listings.
class TestLookupWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataFolder> folder;
    CityCodeLookup cities;  // the same files, to name what the window should list

private slots:
    // Each test gets a new folder, so a file damaged by damagedFile does not reach later tests.
    // The terminate flag set by such a failure is also cleared.
    void init() {
        folder = std::make_unique<TempDataFolder>();
        QVERIFY(folder->isValid());
        ResetTerminateRequest();
        QVERIFY(cities.load(DataPath));
    }
    void cleanup() { folder.reset(); }

    void idMobileTexts_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("ID number") << 0 << "身份证查询"
                                   << "请输入身份证号码";
        QTest::newRow("mobile number") << 1 << "手机归属地查询"
                                       << "请输入手机号码";
    }
    void idMobileTexts() {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(QString, prompt);
        // Mode 0 opens the identity-number query and mode 1 the mobile query. The same form class
        // serves both, and only the texts differ.
        Shown<TssCodeQueryForm> w(mode);
        QVERIFY(w.form);
        QCOMPARE(w->Mode, mode);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->Label1->text(), prompt);
        QCOMPARE(w->btnQuery->text(), "查询(&O)");
        QCOMPARE(w->Button2->text(), "退出(&Q)");
        QCOMPARE(w->GroupBox1->title(), " 查询结果 ");
        // Label2 keeps a fixed height and wraps, so a long answer spans several lines instead of
        // widening the window.
        QCOMPARE(w->Label2->height(), 55);
        QVERIFY(w->Label2->wordWrap());
        QCOMPARE(w->size(), QSize(261, 187));
        // The child widgets must carry these object names, since findChild looks them up by name.
        for (const char* name : {"Label1", "Edit1", "btnQuery", "Button2", "GroupBox1", "Label2"})
            QVERIFY2(w->findChild<QWidget*>(name), name);
    }

    void postAreaTexts_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("hint");
        QTest::newRow("postal code") << 0 << "邮政编码查询"
                                     << "邮编"
                                     << "输入城市名或邮编查询";
        QTest::newRow("area code") << 1 << "长途区号查询"
                                   << "区号"
                                   << "输入城市名或区号查询";
    }
    void postAreaTexts() {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(QString, code);
        QFETCH(QString, hint);
        // Mode 0 is the postal-code window and mode 1 the area-code window. The second tab's
        // caption and the code column header both come from the same code text.
        Shown<TCodeQueryForm> w(mode);
        QVERIFY(w.form);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->size(), QSize(343, 246));
        QCOMPARE(w->TabControl1->count(), 2);
        QCOMPARE(w->TabControl1->tabText(0), "城市查询");
        QCOMPARE(w->TabControl1->tabText(1), code + "查询");
        QCOMPARE(w->TabControl1->currentIndex(), 0);
        QCOMPARE(w->Label1->text(), "省份");
        QCOMPARE(w->Label2->text(), "省份");
        QCOMPARE(w->Label6->text(), "城市");
        QCOMPARE(w->Label4->text(), code);
        QCOMPARE(w->Edit1->toolTip(), hint);
        QCOMPARE(w->btnQuery->text(), "查询(&Q)");
        QCOMPARE(w->Button1->text(), "退出(&Q)");
        const QAbstractItemModel* model = w->dgCity->model();
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), "城市");
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), code);
        QCOMPARE(w->dgCity->columnWidth(0), 100);
        QCOMPARE(w->dgCity->columnWidth(1), 100);
        QCOMPARE(w->dgCity->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(w->dgCity->selectionBehavior(), QAbstractItemView::SelectRows);

        // Opened on the first province, its first city read out in the mode's code.
        QCOMPARE(w->dcbProvince->currentIndex(), 0);
        // The combo's index 0 is passed to provinceId, so this relies on the combo listing
        // provinces in the lookup's order.
        const std::vector<int> first = cities.citiesOfProvince(cities.provinceId(0));
        QVERIFY(!first.empty());
        QCOMPARE(ListedCities(w.form), Names(cities, first));
        QCOMPARE(CurrentRow(w.form), 0);
        QCOMPARE(w->Label3->text(), cities.provinceName(0));
        QCOMPARE(w->Label7->text(), cities.cityName(first[0]));
        // cityCode(mode, row) picks the postal or area code by the same mode number the window was
        // opened with.
        QCOMPARE(w->Label5->text(), cities.cityCode(mode, first[0]));
        QCOMPARE(model->index(0, 1).data().toString(), cities.cityCode(mode, first[0]));
    }

    void idNumberAnswers_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("result");   // Label2 afterwards
        QTest::addColumn<QString>("message");  // the information box, if any
        // The last character is not validated, so a trailing X passes.
        QTest::newRow("18 characters, X never checked")
            << "11010119491231002X"
            << "性别：女，出生日期：1949年12月31日，户口所在地：北京市东城区"
            << "";
        // The spaces around the 15 digits are trimmed before the length check.
        QTest::newRow("15 digits, two-digit year")
            << " 440305750312001 "
            << "性别：男，出生日期：75年03月12日，户口所在地：广东省深圳市南山区"
            << "";
        // A length error blanks Label2 and shows a message box instead of an answer.
        QTest::newRow("wrong length clears the answer") << "1101011949123100"
                                                        << ""
                                                        << "身份证号应当是15位或18位！";
        QTest::newRow("impossible date") << "110101190002290012"
                                         << ""
                                         << "身份证号码无效！";
        // An unknown region code is answered in Label2 without any message box.
        QTest::newRow("unknown region") << "99999919491231002X"
                                        << "未找到此身份证号码资料！"
                                        << "";
        // The query must treat quote, star and percent as ordinary characters, so they just find
        // no match.
        QTest::newRow("quote and star are plain characters") << "1'3*5%19491231002X"
                                                             << "未找到此身份证号码资料！"
                                                             << "";
        // Blank input leaves Label2 untouched and raises no message.
        QTest::newRow("blank does nothing") << "   "
                                            << "earlier answer"
                                            << "";
    }
    void idNumberAnswers() {
        QFETCH(QString, input);
        QFETCH(QString, result);
        QFETCH(QString, message);
        MessageRecorder messages;
        Shown<TssCodeQueryForm> w(0);
        QVERIFY(w.form);
        // Presetting Label2 tells apart an answer that was replaced, one that was cleared, and one
        // that was left alone.
        w->Label2->setText("earlier answer");
        Enter(w->Edit1, input);
        QCOMPARE(w->Label2->text(), result);
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Only the caption of the first recorded message is checked, because at most one is
        // expected.
        if (!message.isEmpty()) QCOMPARE(messages.entries[0].caption, "提示");
        // Only the 18-character sample, after trimming, is photographed.
        if (input.trimmed() == "11010119491231002X") Shot(w.form, "id");
    }

    void mobileAnswers_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("message");
        const QString beijing = "卡类型：中国移动  归属地：北京市 北京市";
        QTest::newRow("seven digits") << "1380013" << beijing << "";
        // Only the first seven digits are looked up, so eleven digits give the same answer as
        // seven.
        QTest::newRow("eleven digits, the rest ignored") << "13800138000" << beijing << "";
        // Too few digits raise a message and leave the earlier answer in place.
        QTest::newRow("six digits keeps the earlier answer") << "138001"
                                                             << "earlier answer"
                                                             << "最少要输入手机号码的前七位！";
        QTest::newRow("unknown prefix") << "1940000"
                                        << "未找到此手机号码资料！"
                                        << "";
        QTest::newRow("quote is a plain character") << "13'0000"
                                                    << "未找到此手机号码资料！"
                                                    << "";
    }
    void mobileAnswers() {
        QFETCH(QString, input);
        QFETCH(QString, result);
        QFETCH(QString, message);
        MessageRecorder messages;
        Shown<TssCodeQueryForm> w(1);
        QVERIFY(w.form);
        w->Label2->setText("earlier answer");
        // The button is clicked here, whereas idNumberAnswers presses Return, so both triggers are
        // covered.
        w->Edit1->setText(input);
        w->btnQuery->click();
        QCOMPARE(w->Label2->text(), result);
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (input == "13800138000") Shot(w.form, "mobile");
    }

    // Browsing by province on the first tab, searching on the second, and back: the first tab
    // then lists the province of the last city the second tab stood on.
    void postTabs() {
        MessageRecorder messages;
        Shown<TCodeQueryForm> w(0);
        QVERIFY(w.form);
        // On tab 0 the search box and button are hidden, and the province combo does the
        // selecting.
        QVERIFY(w->Edit1->isHidden());
        QVERIFY(w->btnQuery->isHidden());
        QVERIFY(!w->dcbProvince->isHidden());

        const int guangdong = w->dcbProvince->findText("广东省");
        // A positive index means the province differs from the initial one at index 0, so the
        // listing really has to change.
        QVERIFY(guangdong > 0);
        w->dcbProvince->setCurrentIndex(guangdong);
        const std::vector<int> gd = cities.citiesOfProvince(cities.provinceId(guangdong));
        QCOMPARE(ListedCities(w.form), Names(cities, gd));
        QCOMPARE(w->Label3->text(), "广东省");
        QCOMPARE(w->Label7->text(), cities.cityName(gd[0]));
        QCOMPARE(w->Label5->text(), cities.postCode(gd[0]));

        w->TabControl1->setCurrentIndex(1);
        QVERIFY(!w->Edit1->isHidden());
        QVERIFY(!w->btnQuery->isHidden());
        QCOMPARE(w->Label1->text(), "邮编");
        QCOMPARE(ListedCities(w.form), Names(cities, gd));  // switching alone changes nothing

        Enter(w->Edit1, "北京");
        const std::vector<int> bj = cities.query(CityCodeLookup::PostCode, "北京");
        // More than one match is needed so that the last row differs from the first one, which the
        // window selects itself.
        QVERIFY(bj.size() > 1);
        QCOMPARE(ListedCities(w.form), Names(cities, bj));
        for (const QString& name : ListedCities(w.form)) QVERIFY(name.contains("北京"));
        QCOMPARE(w->dcbProvince->currentText(), "北京市");  // followed the first city
        QCOMPARE(w->Label3->text(), "北京市");
        const int last = int(bj.size()) - 1;
        // Moving the grid's current row updates the read-outs, and it also moves the province
        // combo.
        w->dgCity->setCurrentIndex(w->dgCity->model()->index(last, 0));
        QCOMPARE(w->Label7->text(), cities.cityName(bj[size_t(last)]));
        QCOMPARE(w->Label5->text(), cities.postCode(bj[size_t(last)]));
        Shot(w.form, "postcode");

        // Everything, then a city of a province other than the combo's.
        w->Edit1->clear();
        // An empty search lists every city.
        w->btnQuery->click();
        QCOMPARE(w->dgCity->model()->rowCount(), cities.cityCount());
        // Looks for a city whose province is neither index 0, Guangdong nor Beijing, so that
        // selecting it must move the combo somewhere new.
        int far = -1;
        for (int r = 0; r < cities.cityCount() && far < 0; ++r)
            if (cities.provinceOfCity(r) > 0 && cities.provinceOfCity(r) != guangdong &&
                cities.provinceName(cities.provinceOfCity(r)) != "北京市")
                far = r;
        QVERIFY(far >= 0);
        // Grid row far is lookup row far, because the full listing keeps the lookup's city order.
        w->dgCity->setCurrentIndex(w->dgCity->model()->index(far, 0));
        const int farProvince = cities.provinceOfCity(far);
        QCOMPARE(w->dcbProvince->currentIndex(), farProvince);
        QCOMPARE(w->Label3->text(), cities.provinceName(farProvince));
        QCOMPARE(w->Label7->text(), cities.cityName(far));
        QCOMPARE(w->dgCity->model()->rowCount(), cities.cityCount());  // no refilter on tab 1

        // Nothing found: an empty list, the read-outs as they were, no message.
        Enter(w->Edit1, "北京'");
        QCOMPARE(w->dgCity->model()->rowCount(), 0);
        QCOMPARE(w->Label7->text(), cities.cityName(far));
        QVERIFY(messages.entries.isEmpty());

        w->TabControl1->setCurrentIndex(0);
        QVERIFY(w->Edit1->isHidden());
        QVERIFY(w->btnQuery->isHidden());
        QVERIFY(!w->dcbProvince->isHidden());
        QCOMPARE(w->Label1->text(), "省份");
        // Back on tab 0, the listing is rebuilt for the province of the last city selected on tab
        // 1, with its first city current.
        const std::vector<int> back = cities.citiesOfProvince(cities.provinceId(farProvince));
        QCOMPARE(ListedCities(w.form), Names(cities, back));
        QCOMPARE(CurrentRow(w.form), 0);
        QCOMPARE(w->Label7->text(), cities.cityName(back[0]));
    }

    // A province that has no city in the file lists nothing; the read-outs name it and no city.
    void provinceWithoutCities() {
        Shown<TCodeQueryForm> w(1);
        QVERIFY(w.form);
        int empty = -1;
        for (int p = 0; p < cities.provinceCount() && empty < 0; ++p)
            if (cities.citiesOfProvince(cities.provinceId(p)).empty()) empty = p;
        // The check needs a province without cities; without one, the test is skipped rather than
        // failed.
        if (empty < 0) QSKIP("every province of the shipped files has cities");
        w->dcbProvince->setCurrentIndex(empty);
        // The city read-outs become empty while Label3 still names the province.
        QCOMPARE(w->dgCity->model()->rowCount(), 0);
        QCOMPARE(w->Label3->text(), cities.provinceName(empty));
        QCOMPARE(w->Label7->text(), QString());
        QCOMPARE(w->Label5->text(), QString());
    }

    void areaCodeQuery_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code");  // of the first city listed
        QTest::newRow("by name") << "深圳"
                                 << "0755";
        QTest::newRow("by code") << "0755"
                                 << "0755";
    }
    void areaCodeQuery() {
        QFETCH(QString, input);
        QFETCH(QString, code);
        Shown<TCodeQueryForm> w(1);
        QVERIFY(w.form);
        w->TabControl1->setCurrentIndex(1);
        QCOMPARE(w->Label1->text(), "区号");
        Enter(w->Edit1, input);
        const QAbstractItemModel* model = w->dgCity->model();
        QVERIFY(model->rowCount() > 0);
        // Every listed row, whether found by name or by code, carries the same area code.
        for (int r = 0; r < model->rowCount(); ++r)
            QCOMPARE(model->index(r, 1).data().toString(), code);
        // The read-outs follow the first listed city, so its province is shown.
        QCOMPARE(w->Label3->text(), "广东省");
        QCOMPARE(w->Label5->text(), code);
        if (input == "深圳") Shot(w.form, "areacode");
    }

    void emptyQueryListsEveryCity_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("postal code") << 0;
        QTest::newRow("area code") << 1;
    }
    void emptyQueryListsEveryCity() {
        QFETCH(int, mode);
        Shown<TCodeQueryForm> w(mode);
        QVERIFY(w.form);
        w->TabControl1->setCurrentIndex(1);
        // A blank query, after trimming, lists all cities. Row 0 is current and lookup city 0 is
        // shown.
        Enter(w->Edit1, "  ");
        QCOMPARE(w->dgCity->model()->rowCount(), cities.cityCount());
        QCOMPARE(CurrentRow(w.form), 0);
        QCOMPARE(w->Label7->text(), cities.cityName(0));
    }

    // Ctrl+Tab and Ctrl+PgDn go to the next tab, Ctrl+Shift+Tab and Ctrl+PgUp back, round at
    // either end, from whatever has the focus; the tab's input box then has the focus.
    void tabKeys_data() {
        QTest::addColumn<QString>("from");  // what has the focus: combo, edit or list
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("startTab");
        // Stored as int because the data column is declared int. The test casts the values back
        // before sending the key.
        const int ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+Tab from the province list")
            << "combo" << int(Qt::Key_Tab) << ctrl << 0;
        QTest::newRow("Ctrl+PgDn from the city list")
            << "list" << int(Qt::Key_PageDown) << ctrl << 0;
        QTest::newRow("Ctrl+Tab round to the first") << "edit" << int(Qt::Key_Tab) << ctrl << 1;
        QTest::newRow("Ctrl+Shift+Tab back") << "edit" << int(Qt::Key_Tab) << ctrlShift << 1;
        // Covers the platform sending Shift+Tab as Backtab.
        QTest::newRow("Ctrl+Shift+Backtab, as X11 sends it")
            << "list" << int(Qt::Key_Backtab) << ctrlShift << 1;
        QTest::newRow("Ctrl+PgUp round to the last") << "combo" << int(Qt::Key_PageUp) << ctrl << 0;
    }
    void tabKeys() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, startTab);
        Shown<TCodeQueryForm> w(0);
        QVERIFY(w.form);
        // Key clicks and focus checks need the window to be the active one.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.form));
        w->TabControl1->setCurrentIndex(startTab);
        QWidget* focus = from == "combo"  ? static_cast<QWidget*>(w->dcbProvince)
                         : from == "edit" ? static_cast<QWidget*>(w->Edit1)
                                          : w->dgCity;
        focus->setFocus();
        // Focus changes arrive as events, so the check retries until they are handled.
        QTRY_VERIFY(focus->hasFocus());
        QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const int tab = 1 - startTab;  // two tabs: on and back both lead to the other one
        QCOMPARE(w->TabControl1->currentIndex(), tab);
        QCOMPARE(w->Edit1->isHidden(), tab == 0);
        // After the switch the tab's input has focus: the combo on tab 0, the search box on tab 1.
        QVERIFY(tab == 0 ? w->dcbProvince->hasFocus() : w->Edit1->hasFocus());
    }

    // Names longer than a column: the tooltip of each cell shows its whole text, and the user
    // can widen a column by dragging its border.
    void longNames() {
        Shown<TCodeQueryForm> w(0);
        QVERIFY(w.form);
        w->TabControl1->setCurrentIndex(1);
        Enter(w->Edit1, "伊犁哈萨克自治州");
        const QAbstractItemModel* model = w->dgCity->model();
        QVERIFY(model->rowCount() > 2);
        // Uses the grid's own font, so the width test matches what is drawn.
        const QFontMetrics fm(w->dgCity->font());
        bool cutShort = false;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex city = model->index(r, 0), code = model->index(r, 1);
            QCOMPARE(city.data(Qt::ToolTipRole).toString(), city.data().toString());
            QCOMPARE(code.data(Qt::ToolTipRole).toString(), code.data().toString());
            QVERIFY(city.data().toString().startsWith("伊犁哈萨克自治州"));
            // Set when some name is wider than the 100-pixel column and so is cut short on screen.
            cutShort = cutShort || fm.horizontalAdvance(city.data().toString()) > 100;
        }
        QVERIFY(cutShort);  // the case the tooltip is for

        QHeaderView* header = w->dgCity->horizontalHeader();
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(header->sectionResizeMode(1), QHeaderView::Interactive);
        // One pixel left of where section 1 begins is on section 0's right border, where a drag
        // resizes it.
        const int border = header->sectionViewportPosition(1) - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, y));
        // Two moves make the header track the drag before the release.
        QTest::mouseMove(header->viewport(), QPoint(border + 30, y));
        QTest::mouseMove(header->viewport(), QPoint(border + 60, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border + 60, y));
        // The 60-pixel drag widens the 100-pixel column to 160.
        QCOMPARE(w->dgCity->columnWidth(0), 160);
    }

    void exitButtonsClose() {
        // Opened directly, without Shown, because the windows free themselves. The QPointers show
        // when that has happened.
        QPointer<TssCodeQueryForm> id = TssCodeQueryForm::Open(0);
        QPointer<TCodeQueryForm> code = TCodeQueryForm::Open(1);
        QVERIFY(id && code);
        id->show();
        code->show();
        id->Button2->click();
        code->Button1->click();
        // Deletion happens through the event loop, so the check retries until both pointers turn
        // null.
        QTRY_VERIFY(!id && !code);  // freed on close
    }

    // A file that cannot be read ends the program with the numbered message, and no window.
    void damagedFile_data() {
        QTest::addColumn<QString>("window");  // id, mobile, post or area
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");  // missing, garbage or truncated
        QTest::newRow("sfz.dat missing") << "id"
                                         << "sfz"
                                         << "missing";
        QTest::newRow("Mobile.dat garbage") << "mobile"
                                            << "Mobile"
                                            << "garbage";
        QTest::newRow("CardType.dat missing") << "mobile"
                                              << "CardType"
                                              << "missing";
        QTest::newRow("Province.dat missing") << "post"
                                              << "Province"
                                              << "missing";
        QTest::newRow("City.dat truncated") << "area"
                                            << "City"
                                            << "truncated";
    }
    void damagedFile() {
        QFETCH(QString, window);
        QFETCH(QString, file);
        QFETCH(QString, damage);
        // Damages the copy in the temporary folder, which init recreates for each test.
        const QString path = folder->file(file + ".dat");
        if (damage == "missing")
            QVERIFY(QFile::remove(path));
        else if (damage == "garbage")
            QVERIFY(WriteFile(path, "not a table at all!!"));
        else
            QVERIFY(WriteFile(path, ReadFile(path).left(60)));

        MessageRecorder messages;
        // Counting top-level widgets before and after shows that no half-built window is left
        // behind.
        const int before = QApplication::topLevelWidgets().size();
        bool opened = true;
        QString text;
        if (window == "id" || window == "mobile") {
            // The two form classes report different error numbers, so the expected text depends on
            // which window is opened.
            opened = TssCodeQueryForm::Open(window == "id" ? 0 : 1) != nullptr;
            text = "错误号：30011 数据文件已被破坏，请重新安装本软件以解决此问题！";
        } else {
            opened = TCodeQueryForm::Open(window == "post" ? 0 : 1) != nullptr;
            text = "错误号：30010 数据文件已被破坏，请重新安装本软件以解决此问题！";
        }
        QVERIFY(!opened);
        QCOMPARE(messages.texts(), QStringList{text});
        QCOMPARE(messages.entries[0].kind, MessageSink::Kind::Error);
        QCOMPARE(messages.entries[0].caption, "错误");
        // Open() asks the program to end instead of quitting it during the test, and the flag
        // records that request.
        QVERIFY(TerminateRequested());
        QCOMPARE(QApplication::topLevelWidgets().size(), before);
    }
};

QTEST_MAIN(TestLookupWindows)
#include "tst_lookupwin.moc"
