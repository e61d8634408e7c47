/*
 * Checks the ID-card, mobile and city-code look-ups against fixture data and against the data
 * shipped in the template. initTestCase turns each fixture CSV into a .dat recordset in a
 * temporary folder; IdMobileLookup or CityCodeLookup loads a folder and then answers queries, the
 * first with a LookupAnswer (a kind and a text), the second with row indexes that its other calls
 * turn into names, codes and provinces. Tests that damage files build their own copy of the
 * folder, so the shared one stays intact. The last test runs the pxa-cli program with --data or
 * PXA_DATA and compares its exit code and output.
 */
#include "lookups/Lookup.h"
#include "lookups/LookupCsv.h"
#include "lookups/LookupFiles.h"
#include "support/Deadline.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Kind = LookupAnswer::Kind;
// Needed so Kind can be a QTest column type and be compared with QCOMPARE.
Q_DECLARE_METATYPE(LookupAnswer::Kind)

namespace {

// Both folders come from build-defined macros; the trailing slash lets file names be appended
// directly.
const QString Fixture = QStringLiteral(PXA_TEST_DATA_DIR "/lookups/lookup-fixture/");
const QString Template = QStringLiteral(PXA_TEMPLATE_DIR "/");

// Converts the fixture CSVs into the six .dat files of `dir`, as the build does for the
// shipped data.
bool MakeFixtureFolder(const QString& dir) {
    // Each listed file is parsed with its own field list; the first CSV that fails to parse or
    // save stops the whole folder, with the reason in a warning.
    for (const LookupFile& f : LookupFiles()) {
        QString why;
        const auto table = CsvToRecordset(ReadFile(Fixture + f.name + ".csv"), f.fields, &why);
        if (!table || !table->save(dir + f.name + ".dat", &why)) {
            qWarning("%s: %s", qPrintable(f.name), qPrintable(why));
            return false;
        }
    }
    return true;
}

// Keeps the order of `rows`, so the comparisons check the order of results as well as their names.
QStringList Names(const CityCodeLookup& lookup, const std::vector<int>& rows) {
    QStringList out;
    for (int r : rows) out << lookup.cityName(r);
    return out;
}

}  // namespace

class TestLookup : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Folder of the shared fixture .dat files, with a trailing slash; built once for every test.
    QString data_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        data_ = dir_.path() + '/';
        QVERIFY(MakeFixtureFolder(data_));
    }

    // Result carries found details and also the not-found text; Info carries a message about the
    // input itself; None means nothing was asked. Input is trimmed and must be 15 or 18
    // characters.
    void idNumber_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        const QString invalid = "身份证号码无效！";
        const QString length = "身份证号应当是15位或18位！";
        const QString missing = "未找到此身份证号码资料！";
        // The final character is not checked, so any check digit is accepted.
        QTest::newRow("18 with X, never checked")
            << "11010119491231002X" << Kind::Result
            << "性别：女，出生日期：1949年12月31日，户口所在地：北京市东城区";
        // The sex digit here is odd and gives 男; in the rows above it is even and gives 女.
        QTest::newRow("odd sex digit, trimmed")
            << "  440305197503120019\t" << Kind::Result
            << "性别：男，出生日期：1975年03月12日，户口所在地：广东省深圳市南山区";
        QTest::newRow("15 digits, two-digit year")
            << "110101491231002" << Kind::Result
            << "性别：女，出生日期：49年12月31日，户口所在地：北京市东城区";
        // A 15-digit number prints its two-digit year as given, but for checking the date 00
        // counts as 1900, so 0229 of it is invalid below.
        QTest::newRow("15 digits, year 00 is 1900")
            << "110101000101001" << Kind::Result
            << "性别：男，出生日期：00年01月01日，户口所在地：北京市东城区";
        QTest::newRow("0229 in a leap year")
            << "110101200002290011" << Kind::Result
            << "性别：男，出生日期：2000年02月29日，户口所在地：北京市东城区";
        QTest::newRow("17 characters") << "11010119491231002" << Kind::Info << length;
        QTest::newRow("16 characters") << "1101011949123100" << Kind::Info << length;
        QTest::newRow("month 13") << "110101194913310012" << Kind::Info << invalid;
        QTest::newRow("day 32") << "110101194912320012" << Kind::Info << invalid;
        // 1900 is not a leap year, while 2000 above is.
        QTest::newRow("0229 in a common year") << "110101190002290012" << Kind::Info << invalid;
        QTest::newRow("15 digits, 0229 of 1900") << "110101000229001" << Kind::Info << invalid;
        QTest::newRow("letter in the date") << "1101011949A231002X" << Kind::Info << invalid;
        QTest::newRow("sign in the month") << "1101011949+131002X" << Kind::Info << invalid;
        QTest::newRow("sex character not a digit") << "1101011949123100AX" << Kind::Info << invalid;
        // An unknown region is a Result with the not-found text, not an Info.
        QTest::newRow("unknown region") << "99999919491231002X" << Kind::Result << missing;
        // The region code is matched literally: a fixture region whose code holds ", * and % is
        // found, and the same code with ' in it finds nothing.
        QTest::newRow("region with quote, star, percent")
            << "1\"3*5%19491231002X" << Kind::Result
            << "性别：女，出生日期：1949年12月31日，户口所在地：引号地区";
        QTest::newRow("quote is not a wildcard") << "1'3*5%19491231002X" << Kind::Result << missing;
        // Blank input gives None and an empty text rather than a message.
        QTest::newRow("blank") << "   " << Kind::None << QString();
    }
    void idNumber() {
        QFETCH(QString, input);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        IdMobileLookup lookup;
        QVERIFY(lookup.load(IdMobileLookup::IdCard, data_));
        const LookupAnswer a = lookup.query(input);
        QCOMPARE(a.kind, kind);
        QCOMPARE(a.text, text);
    }

    // Only the first seven characters count, whatever follows; with fewer than seven the answer is
    // an Info. A missing card type or province prints 未知 and a missing city prints nothing.
    void mobileNumber_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        const QString missing = "未找到此手机号码资料！";
        QTest::newRow("seven digits")
            << "1380013" << Kind::Result << "卡类型：中国移动  归属地：北京市 北京市";
        QTest::newRow("eleven digits, rest ignored")
            << " 13800138000 " << Kind::Result << "卡类型：中国移动  归属地：北京市 北京市";
        QTest::newRow("six digits") << "138001" << Kind::Info << "最少要输入手机号码的前七位！";
        // When two rows share a key, the first one answers.
        QTest::newRow("first of two equal keys")
            << "1381234" << Kind::Result << "卡类型：中国移动  归属地：广东省 深圳市";
        QTest::newRow("unknown card type")
            << "1390000" << Kind::Result << "卡类型：未知  归属地：广东省 深圳市";
        QTest::newRow("unknown province")
            << "1500000" << Kind::Result << "卡类型：中国联通  归属地：未知 深圳市";
        QTest::newRow("unknown city")
            << "15100009999" << Kind::Result << "卡类型：中国电信  归属地：广东省 ";
        QTest::newRow("not in the table") << "1999999" << Kind::Result << missing;
        // The quote in the prefix is compared as a plain character and finds its fixture row.
        QTest::newRow("single quote matched literally")
            << "13'0000xyz" << Kind::Result << "卡类型：中国联通  归属地：北京市 北京市";
        QTest::newRow("double quote") << "13\"0000" << Kind::Result << missing;
        QTest::newRow("star") << "13*0000" << Kind::Result << missing;
        QTest::newRow("percent") << "13%0000" << Kind::Result << missing;
        QTest::newRow("empty") << "" << Kind::None << QString();
    }
    void mobileNumber() {
        QFETCH(QString, input);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        IdMobileLookup lookup;
        QVERIFY(lookup.load(IdMobileLookup::Mobile, data_));
        const LookupAnswer a = lookup.query(input);
        QCOMPARE(a.kind, kind);
        QCOMPARE(a.text, text);
    }

    // Results come in table order and an empty input matches every city. When nothing matches,
    // each mode retries: postal codes with the first four characters, trimmed; area codes with the
    // zeros removed, as the row names show. Names match as substrings, ASCII letters in any case,
    // and ', ", * and % are literal.
    void cityQuery_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("cities");
        const QStringList all = {"北京市东城区",     "北京市海淀区", "广州市",
                                 "天津市",           "深圳市",       "天津市'滨海'新区",
                                 "珠海市\"香洲\"*%", "无省份县Abc"};
        const int post = CityCodeLookup::PostCode, area = CityCodeLookup::AreaCode;
        QTest::newRow("post: empty matches all") << post << "  " << all;
        QTest::newRow("area: empty matches all") << area << "" << all;
        QTest::newRow("post: name contains")
            << post << "北京" << QStringList{"北京市东城区", "北京市海淀区"};
        QTest::newRow("post: code begins with") << post << "100080" << QStringList{"北京市海淀区"};
        QTest::newRow("post: fallback to four characters")
            << post << "1000999" << QStringList{"北京市东城区", "北京市海淀区"};
        QTest::newRow("post: fallback trims its four characters")
            << post << "518 xyz" << QStringList{"深圳市"};
        QTest::newRow("area: code begins with") << area << "020" << QStringList{"广州市"};
        // Only the city whose area code begins with "010" is found; a city whose code begins with
        // "10" is not.
        QTest::newRow("area: 010 does not match 10")
            << area << "010" << QStringList{"北京市东城区"};
        QTest::newRow("area: fallback drops the zeros") << area << "0755" << QStringList{"深圳市"};
        QTest::newRow("area: fallback 0100 -> 1") << area << "0100" << QStringList{"北京市海淀区"};
        QTest::newRow("area: fallback finds nothing") << area << "xyz" << QStringList{};
        QTest::newRow("single quote") << post << "'" << QStringList{"天津市'滨海'新区"};
        QTest::newRow("double quote") << area << "\"" << QStringList{"珠海市\"香洲\"*%"};
        QTest::newRow("star is literal") << post << "*" << QStringList{"珠海市\"香洲\"*%"};
        QTest::newRow("percent is literal") << area << "%" << QStringList{"珠海市\"香洲\"*%"};
        QTest::newRow("ASCII case ignored") << post << "aBC" << QStringList{"无省份县Abc"};
        QTest::newRow("quote then name") << post << "津市'" << QStringList{"天津市'滨海'新区"};
    }
    void cityQuery() {
        QFETCH(int, mode);
        QFETCH(QString, input);
        QFETCH(QStringList, cities);
        CityCodeLookup lookup;
        QVERIFY(lookup.load(data_));
        // The comparison covers both which cities and their order.
        QCOMPARE(Names(lookup, lookup.query(mode, input)), cities);
    }

    // Full-width digits and "Ｘ" from a Chinese input method answer as their ASCII forms in
    // every look-up; `expected` is the answer text (id, mobile) or the cities found (post, area).
    void fullWidthInput_data() {
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* lookup, const char* input,
                            const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(lookup) << QString::fromUtf8(input)
                                << QString::fromUtf8(expected);
        };
        row("id, 18 with Ｘ", "id", "１１０１０１１９４９１２３１００２Ｘ",
            "性别：女，出生日期：1949年12月31日，户口所在地：北京市东城区");
        row("id, 15, odd sex digit", "id", "１１０１０１７５０３１２００１",
            "性别：男，出生日期：75年03月12日，户口所在地：北京市东城区");
        // Full-width and ASCII digits may mix, and a lower-case full-width ｘ is accepted like X.
        row("id, mixed widths", "id", "440305１９７５0312００１ｘ",
            "性别：男，出生日期：1975年03月12日，户口所在地：广东省深圳市南山区");
        row("id, full-width impossible date", "id", "１１０１０１１９４９１３３１００２Ｘ",
            "身份证号码无效！");
        row("mobile, eleven digits", "mobile", "１３８００１３８０００",
            "卡类型：中国移动  归属地：北京市 北京市");
        // The ideographic space U+3000 is trimmed like an ASCII blank.
        row("mobile, full-width blank trimmed", "mobile", "\u3000１３８００１３\u3000",
            "卡类型：中国移动  归属地：北京市 北京市");
        row("mobile, six full-width digits", "mobile", "１３８００１",
            "最少要输入手机号码的前七位！");
        row("post, code begins with", "post", "１０００８０", "北京市海淀区");
        row("post, four-character fallback", "post", "５１８０９９９", "深圳市");
        row("area, code begins with", "area", "０２０", "广州市");
        row("area, fallback drops the zeros", "area", "０７５５", "深圳市");
    }
    void fullWidthInput() {
        QFETCH(QString, lookup);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        if (lookup == "id" || lookup == "mobile") {
            IdMobileLookup id;
            QVERIFY(
                id.load(lookup == "id" ? IdMobileLookup::IdCard : IdMobileLookup::Mobile, data_));
            QCOMPARE(id.query(input).text, expected);
        } else {
            CityCodeLookup city;
            QVERIFY(city.load(data_));
            const int mode = lookup == "post" ? CityCodeLookup::PostCode : CityCodeLookup::AreaCode;
            // Joined with commas so several cities can be written as one expected string.
            QCOMPARE(Names(city, city.query(mode, input)).join(','), expected);
        }
    }

    // The fixture has three provinces. Province calls take an index, citiesOfProvince takes an id
    // from provinceId, and provinceOfCity answers an index, or -1 for a city with no province.
    void browseByProvince() {
        CityCodeLookup lookup;
        QVERIFY(lookup.load(data_));
        QCOMPARE(lookup.provinceCount(), 3);
        QCOMPARE(lookup.provinceName(0), "北京市");
        QCOMPARE(Names(lookup, lookup.citiesOfProvince(lookup.provinceId(0))),
                 (QStringList{"北京市东城区", "北京市海淀区"}));

        // A query on the second tab moves the province to its city; back on the first tab the
        // list shows that province's cities.
        const std::vector<int> found = lookup.query(CityCodeLookup::AreaCode, "0755");
        QCOMPARE(found.size(), size_t(1));
        const int province = lookup.provinceOfCity(found.front());
        QCOMPARE(lookup.provinceName(province), "广东省");
        // In the fixture the area code is stored as "755", while the query above was "0755".
        QCOMPARE(lookup.cityCode(CityCodeLookup::AreaCode, found.front()), "755");
        QCOMPARE(lookup.cityCode(CityCodeLookup::PostCode, found.front()), "518000");
        QCOMPARE(Names(lookup, lookup.citiesOfProvince(lookup.provinceId(province))),
                 (QStringList{"广州市", "深圳市", "珠海市\"香洲\"*%"}));

        const std::vector<int> orphan = lookup.query(CityCodeLookup::PostCode, "无省份");
        QCOMPARE(lookup.provinceOfCity(orphan.front()), -1);
    }

    // Every way a look-up file can be unusable gives a failed load (the window's numbered
    // message) and an object that answers nothing, never a crash.
    void damagedFiles_data() {
        // Which window's load to try: id, mobile or city.
        QTest::addColumn<QString>("window");  // id, mobile or city
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");  // empty: the file is removed
        const QByteArray good = ReadFile(data_ + "City.dat");
        QByteArray flipped = good;
        // Toggles one bit of the middle byte, leaving the file's size unchanged.
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x40);
        // Same columns as City but FProvinceID is text, so the file parses but has the wrong type.
        Recordset wrongType({{"FProvinceID", Recordset::Type::Text},
                             {"FCity", Recordset::Type::Text},
                             {"FPostCode", Recordset::Type::Text},
                             {"FPhoneCode", Recordset::Type::Text}});
        // A well-formed table that lacks the FName column.
        Recordset noName({{"FID", Recordset::Type::Integer}, {"FText", Recordset::Type::Text}});
        QTest::newRow("sfz missing") << "id"
                                     << "sfz" << QByteArray();
        QTest::newRow("sfz truncated") << "id"
                                       << "sfz" << ReadFile(data_ + "sfz.dat").left(40);
        QTest::newRow("Mobile garbage") << "mobile"
                                        << "Mobile" << QByteArray("not a table at all!!");
        QTest::newRow("CityMob lacks FName") << "mobile"
                                             << "CityMob" << noName.toBytes();
        // The earlier files of this load are read before this one fails, and the object must still
        // end up not loaded.
        QTest::newRow("CardType missing (loaded last)") << "mobile"
                                                        << "CardType" << QByteArray();
        QTest::newRow("Province missing") << "city"
                                          << "Province" << QByteArray();
        QTest::newRow("City bit flipped") << "city"
                                          << "City" << flipped;
        QTest::newRow("City id as text") << "city"
                                         << "City" << wrongType.toBytes();
    }
    void damagedFiles() {
        QFETCH(QString, window);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString data = dir.path() + '/';
        QVERIFY(MakeFixtureFolder(data));
        const QString path = data + file + ".dat";
        // An empty byte array removes the file instead of writing it.
        QVERIFY(bytes.isEmpty() ? QFile::remove(path) : WriteFile(path, bytes));

        QString detail;
        if (window == "city") {
            CityCodeLookup lookup;
            QVERIFY(!lookup.load(data, &detail));
            QVERIFY(!lookup.isLoaded());
            QVERIFY(lookup.query(CityCodeLookup::PostCode, "").empty());
            QCOMPARE(lookup.cityCount(), 0);
        } else {
            IdMobileLookup lookup;
            QVERIFY(!lookup.load(window == "id" ? IdMobileLookup::IdCard : IdMobileLookup::Mobile,
                                 data, &detail));
            QVERIFY(!lookup.isLoaded());
            QCOMPARE(lookup.query("11010119491231002X").kind, Kind::None);
        }
        // The failure detail must name the .dat file at fault.
        QVERIFY2(detail.contains(file + ".dat"), qPrintable(detail));
    }

    // A look-up file that is a FIFO or a device is refused at once, like a damaged one; the
    // load runs in a child process with a deadline so that a reader waiting on it fails here.
    void specialFiles_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::newRow("Province is a FIFO") << "city"
                                            << "Province"
                                            << "fifo";
        QTest::newRow("Mobile links to a device") << "mobile"
                                                  << "Mobile"
                                                  << "device";
    }
    void specialFiles() {
        QFETCH(QString, window);
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString data = dir.path() + '/';
        QVERIFY(MakeFixtureFolder(data));
        const QString path = data + file + ".dat";
        QVERIFY(QFile::remove(path));
        // Either a FIFO or a symbolic link to /dev/zero, both in the place of a regular file.
        QVERIFY(kind == "fifo" ? MakeFifo(path) : QFile::link("/dev/zero", path));

        // RunWithDeadline answers empty when the child did not finish in time or crashed;
        // otherwise it gives the returned text.
        const auto detail = RunWithDeadline([&] {
            QString why;
            const bool loaded = window == "city"
                                    ? CityCodeLookup().load(data, &why)
                                    : IdMobileLookup().load(IdMobileLookup::Mobile, data, &why);
            return loaded ? QStringLiteral("loaded") : why;
        });
        QVERIFY2(detail, "the load blocked, kept reading or crashed");
        // The refusal names the full path of the file.
        QVERIFY2(detail->contains(path + " 不是普通文件"), qPrintable(*detail));
    }

    // The two windows keep different error numbers: 30011 for ID and mobile, 30010 for the city
    // codes.
    void messageTexts() {
        QCOMPARE(IdMobileLookup::damagedText(),
                 "错误号：30011 数据文件已被破坏，请重新安装本软件以解决此问题！");
        QCOMPARE(CityCodeLookup::damagedText(),
                 "错误号：30010 数据文件已被破坏，请重新安装本软件以解决此问题！");
    }

    // The data the build ships in the template.
    void shippedData() {
        IdMobileLookup id;
        QVERIFY(id.load(IdMobileLookup::IdCard, Template));
        QVERIFY(id.query("11010119491231002X").text.endsWith("户口所在地：北京市东城区"));
        IdMobileLookup mobile;
        QVERIFY(mobile.load(IdMobileLookup::Mobile, Template));
        const QString m = mobile.query("13800138000").text;
        QVERIFY2(m.startsWith("卡类型：中国移动  归属地：北京"), qPrintable(m));

        CityCodeLookup city;
        QVERIFY(city.load(Template));
        const std::vector<int> shenzhen = city.query(CityCodeLookup::AreaCode, "深圳");
        QVERIFY(!shenzhen.empty());
        for (int r : shenzhen) QCOMPARE(city.phoneCode(r), "0755");
        bool beijing100 = false;
        for (int r : city.query(CityCodeLookup::PostCode, "北京"))
            beijing100 |= city.postCode(r).startsWith("100");
        QVERIFY(beijing100);
        QCOMPARE(city.provinceCount(), 34);
    }

    // Answers anyone can check, over the data the build ships: corrected postal codes, the
    // area codes of Hainan and 海东, today's city names, and a block whose operator is known
    // but not its region. `expected` is the answer text (mobile), or the code of every city
    // whose name contains `input` (post, area).
    void wellKnownAnswers_data() {
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* lookup, const char* input,
                            const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(lookup) << QString::fromUtf8(input)
                                << QString::fromUtf8(expected);
        };
        row("杭州市上城区 postal code", "post", "杭州市上城区", "310002");
        row("重庆市云阳县 postal code", "post", "云阳县", "404500");
        row("上海市崇明县 postal code", "post", "崇明", "202150");
        row("万宁 area code", "area", "万宁", "0898");
        row("三沙 area code", "area", "三沙", "0898");
        row("海东 area code", "area", "海东", "0972");
        row("1380013 Beijing", "mobile", "1380013", "卡类型：中国移动  归属地：北京市 北京市");
        row("襄阳, not 襄樊", "mobile", "13035200000", "卡类型：中国联通  归属地：湖北省 襄阳市");
        row("199 block, region unknown", "mobile", "19900001234",
            "卡类型：中国电信  归属地：未知 ");
        row("166 block, region unknown", "mobile", "1660000", "卡类型：中国联通  归属地：未知 ");
    }
    // Each row found must have `input` in its name, so the matches came from the name and not from
    // a code, and each must carry the expected code.
    void wellKnownAnswers() {
        QFETCH(QString, lookup);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        if (lookup == "mobile") {
            IdMobileLookup mobile;
            QVERIFY(mobile.load(IdMobileLookup::Mobile, Template));
            QCOMPARE(mobile.query(input).text, expected);
            return;
        }
        CityCodeLookup city;
        QVERIFY(city.load(Template));
        const int mode = lookup == "post" ? CityCodeLookup::PostCode : CityCodeLookup::AreaCode;
        const std::vector<int> rows = city.query(mode, input);
        QVERIFY(!rows.empty());
        for (int r : rows) {
            QVERIFY2(city.cityName(r).contains(input), qPrintable(city.cityName(r)));
            QCOMPARE(city.cityCode(mode, r), expected);
        }
    }

    // Exit 0 is success, even with empty output; 1 means the data could not be loaded, with error
    // 30010 on stderr; 2 is a usage error. City rows print as CSV with province, city and code,
    // quoting a field and doubling its quotes when needed. --data may come before the kind and
    // overrides PXA_DATA.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("env");  // PXA_DATA: "fixture", "broken" or empty
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        QTest::newRow("mobile, --data")
            << QStringList{"lookup", "mobile", "1380013", "--data", "fixture"} << "" << 0
            << "卡类型：中国移动  归属地：北京市 北京市\n";
        QTest::newRow("mobile, full-width digits")
            << QStringList{"lookup", "mobile", "１３８００１３", "--data", "fixture"} << "" << 0
            << "卡类型：中国移动  归属地：北京市 北京市\n";
        QTest::newRow("id message, PXA_DATA") << QStringList{"lookup", "id", "123"} << "fixture"
                                              << 0 << "身份证号应当是15位或18位！\n";
        QTest::newRow("id not found") << QStringList{"lookup", "id", "999999491231002"} << "fixture"
                                      << 0 << "未找到此身份证号码资料！\n";
        QTest::newRow("postcode, CSV lines")
            << QStringList{"lookup", "postcode", "北京", "--data", "fixture"} << "" << 0
            << "北京市,北京市东城区,100010\n北京市,北京市海淀区,100080\n";
        QTest::newRow("areacode, quoted field")
            << QStringList{"lookup", "--data", "fixture", "areacode", "\""} << "" << 0
            << "广东省,\"珠海市\"\"香洲\"\"*%\",0756\n";
        QTest::newRow("areacode, nothing")
            << QStringList{"lookup", "areacode", "xyz"} << "fixture" << 0 << "";
        QTest::newRow("--data beats PXA_DATA")
            << QStringList{"lookup", "mobile", "1390000", "--data", "fixture"} << "broken" << 0
            << "卡类型：未知  归属地：广东省 深圳市\n";
        QTest::newRow("damaged data")
            << QStringList{"lookup", "postcode", "1"} << "broken" << 1 << "";
        QTest::newRow("unknown kind") << QStringList{"lookup", "zip", "1"} << "fixture" << 2 << "";
        QTest::newRow("no text") << QStringList{"lookup", "id"} << "fixture" << 2 << "";
        QTest::newRow("--data without folder")
            << QStringList{"lookup", "id", "1", "--data"} << "" << 2 << "";
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(QString, env);
        QFETCH(int, status);
        QFETCH(QString, output);
        // An empty folder, so any load from it fails as damaged data.
        QTemporaryDir broken;
        const auto folder = [&](const QString& name) {
            return name == "fixture" ? data_ : broken.path();
        };
        // Turns the word "fixture" in the arguments into the shared data folder.
        for (QString& a : args)
            if (a == "fixture") a = folder(a);
        QProcess cli;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Drops any inherited PXA_DATA, so only the row's setting applies.
        e.remove("PXA_DATA");
        if (!env.isEmpty()) e.insert("PXA_DATA", folder(env));
        cli.setProcessEnvironment(e);
        // The program is expected next to the test binary.
        cli.start(QCoreApplication::applicationDirPath() + "/pxa-cli", args);
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), status);
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()), output);
        if (status == 1)
            QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains("错误号：30010"));
    }
};

QTEST_GUILESS_MAIN(TestLookup)
#include "tst_lookup.moc"
