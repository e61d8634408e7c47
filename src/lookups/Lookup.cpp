/*
 * Loads the look-up tables through LoadLookupTable and answers the windows' queries over them.
 * IdMobileLookup checks the form of a typed ID or mobile number and finds its leading digits in a
 * KeyIndex over the main table. CityCodeLookup lists provinces and their cities and filters cities
 * by the start of a code or part of a name. Each load clears the earlier state and sets loaded_
 * only after every table has loaded; until then query, citiesOfProvince and the counts answer
 * empty or zero. Typed text goes through asciiDigits before it is compared, measured or shown.
 */
#include "Lookup.h"

#include "LookupFiles.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>
#include <string_view>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Lookup", text);
}

std::string_view view(QByteArrayView b) {
    return {b.data(), size_t(b.size())};
}

// Keys are compared as UTF-8 bytes, unsigned, which orders them like their code points.
bool keyLess(QByteArrayView a, QByteArrayView b) {
    return view(a) < view(b);
}

// Bytes of multi-byte UTF-8 characters are all 0x80 or above and pass unchanged, so folding never
// alters a Chinese character.
char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Both sides are UTF-8, where a match can only start on a character boundary, so byte
// comparison is character comparison. Only ASCII letters are folded.
bool beginsWith(QByteArrayView cell, QByteArrayView prefix) {
    if (cell.size() < prefix.size()) return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (foldAscii(cell[i]) != foldAscii(prefix[i])) return false;
    return true;
}

// True for any ASCII letter, upper case (which folding changes) or lower case: "Bei" gives true,
// "北京010" false.
bool hasAsciiLetter(QByteArrayView b) {
    for (char c : b)
        if (foldAscii(c) != c || (c >= 'a' && c <= 'z')) return true;
    return false;
}

// `foldCase`: whether `part` has letters whose case is to be ignored (most queries are
// Chinese or digits, and then a plain search serves).
bool contains(QByteArrayView cell, QByteArrayView part, bool foldCase) {
    if (!foldCase) return view(cell).find(view(part)) != std::string_view::npos;
    // Tries each start offset that leaves room for the whole of `part`; an empty `part` matches at
    // offset 0.
    for (qsizetype at = 0; at + part.size() <= cell.size(); ++at)
        if (beginsWith(cell.sliced(at), part)) return true;
    return false;
}

// Chinese input methods in full-width mode type the digits "０" to "９" and the letter "Ｘ" of
// ID numbers; the files hold ASCII, so the typed text is read with those characters in their
// ASCII form before anything is compared, counted or shown. Only these: no other full-width
// character belongs in a number or a code.
QString asciiDigits(const QString& typed) {
    QString t = typed;
    for (QChar& c : t) {
        const char16_t u = c.unicode();
        // Shifts the full-width digit onto its ASCII counterpart by the same offset, so "７"
        // becomes "7".
        if (u >= u'０' && u <= u'９')
            c = QChar(char16_t(u - u'０' + u'0'));
        else if (u == u'Ｘ')
            c = QLatin1Char('X');
        else if (u == u'ｘ')
            c = QLatin1Char('x');
    }
    return t;
}

// A number's digits as a value; -1 when any character is not an ASCII digit. Signs, blanks and
// other numerals are refused: they are not part of an ID number.
int digits(QStringView s) {
    // Called on at most four characters here, so the value stays small: "0229" gives 229.
    int v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// The FName of the row of `table` whose FID equals the id in cell (row, col) of `from`; nullopt
// when the cell is null or no row has that id. The tables searched
// this way hold a few hundred rows at most.
std::optional<QString> nameById(const Recordset& table, const Recordset& from, int row, int col) {
    if (from.isNull(row, col)) return std::nullopt;
    const int fid = table.columnIndex(u"FID");
    // findInt gives the row of the first match or a negative value when the id is absent.
    const int r = table.findInt(fid, from.int64Value(row, col));
    if (r < 0) return std::nullopt;
    return table.text(r, table.columnIndex(u"FName"));
}

}  // namespace

// --- IdMobileLookup ---------------------------------------------------------------------------

QString IdMobileLookup::damagedText() {
    return tr("错误号：30011 数据文件已被破坏，请重新安装本软件以解决此问题！");
}

void IdMobileLookup::KeyIndex::build(const Recordset& table, int col) {
    column = col;
    order.clear();
    // When the keys are already in ascending order (equal neighbours allowed), `order` stays empty
    // and find searches the rows directly, costing no memory.
    bool sorted = true;
    for (int r = 1; r < table.rowCount() && sorted; ++r)
        sorted = !keyLess(table.bytes(r, col), table.bytes(r - 1, col));
    if (sorted) return;
    order.resize(size_t(table.rowCount()));
    for (int r = 0; r < table.rowCount(); ++r) order[size_t(r)] = r;
    // Stable, so that of equal keys the first in the file is found, as a filter would.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return keyLess(table.bytes(a, col), table.bytes(b, col));
    });
}

// Both branches look for the first row whose key is not below `key`; an empty table gives lo == hi
// == 0 and so -1.
int IdMobileLookup::KeyIndex::find(const Recordset& table, QByteArrayView key) const {
    const auto less = [&](int row, QByteArrayView k) {
        return keyLess(table.bytes(row, column), k);
    };
    int row = -1;
    if (order.empty()) {
        int lo = 0, hi = table.rowCount();
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (less(mid, key))
                lo = mid + 1;
            else
                hi = mid;
        }
        row = lo < table.rowCount() ? lo : -1;
    } else {
        const auto it = std::lower_bound(order.begin(), order.end(), key, less);
        row = it != order.end() ? *it : -1;
    }
    // The search only narrows to a candidate: it counts only on an exact byte match, so "110105"
    // cannot return the row of "110106".
    return row >= 0 && view(table.bytes(row, column)) == view(key) ? row : -1;
}

bool IdMobileLookup::load(int mode, const QString& dataPath, QString* detail) {
    loaded_ = false;
    main_.reset();
    province_.reset();
    cityMob_.reset();
    cardType_.reset();
    index_ = {};
    // Any mode other than Mobile is treated as IdCard.
    mode_ = mode == Mobile ? Mobile : IdCard;

    if (mode_ == IdCard) {
        main_ = LoadLookupTable(dataPath, QStringLiteral("sfz"), detail);
        if (!main_) return false;
        index_.build(*main_, main_->columnIndex(u"BM"));
        name_ = main_->columnIndex(u"DQ");
    } else {
        main_ = LoadLookupTable(dataPath, QStringLiteral("Mobile"), detail);
        // Each table loads only when the one before it did, so `detail` holds the message of the
        // first load that failed.
        if (main_) province_ = LoadLookupTable(dataPath, QStringLiteral("Province"), detail);
        if (province_) cityMob_ = LoadLookupTable(dataPath, QStringLiteral("CityMob"), detail);
        if (cityMob_) cardType_ = LoadLookupTable(dataPath, QStringLiteral("CardType"), detail);
        // All four tables are needed; the ones already loaded are freed so that memoryBytes counts
        // nothing for a failed load.
        if (!cardType_) {
            main_.reset();
            province_.reset();
            cityMob_.reset();
            return false;
        }
        index_.build(*main_, main_->columnIndex(u"FNumber"));
        cardTypeId_ = main_->columnIndex(u"FCardTypeID");
        provinceId_ = main_->columnIndex(u"FProvinceID");
        cityId_ = main_->columnIndex(u"FCityID");
    }
    loaded_ = true;
    return true;
}

LookupAnswer IdMobileLookup::query(const QString& text) const {
    if (!loaded_) return {};
    return mode_ == IdCard ? queryIdCard(text) : queryMobile(text);
}

LookupAnswer IdMobileLookup::queryIdCard(const QString& typed) const {
    const QString t = asciiDigits(typed).trimmed();
    if (t.isEmpty()) return {};
    // The 18th character is never read, so an 18-character number ending in X passes.
    if (t.size() != 15 && t.size() != 18)
        return {LookupAnswer::Kind::Info, tr("身份证号应当是15位或18位！")};

    const bool shortForm = t.size() == 15;
    const QStringView n(t);
    // An 18-character number holds a four-digit year at offset 6, month at 10, day at 12 and the
    // sex digit at 16; the 15-character form holds a two-digit year read as 19xx, month at 8, day
    // at 10 and the sex digit at 14.
    const QStringView yearText = shortForm ? n.sliced(6, 2) : n.sliced(6, 4);
    const QStringView monthText = n.sliced(shortForm ? 8 : 10, 2);
    const QStringView dayText = n.sliced(shortForm ? 10 : 12, 2);
    int year = digits(yearText);
    if (shortForm && year >= 0) year += 1900;
    const int month = digits(monthText), day = digits(dayText);
    const int sex = digits(n.sliced(shortForm ? 14 : 16, 1));
    // QDate refuses impossible dates, so month "13" or "19900230" is reported as invalid rather
    // than looked up.
    if (year < 0 || month < 0 || day < 0 || !QDate(year, month, day).isValid() || sex < 0)
        return {LookupAnswer::Kind::Info, tr("身份证号码无效！")};

    // The first six characters are the key of the BM column; they are not checked to be digits, a
    // non-digit key simply finds no row.
    const int row = index_.find(*main_, n.first(6).toUtf8());
    if (row < 0) return {LookupAnswer::Kind::Result, tr("未找到此身份证号码资料！")};
    // The date is shown as typed, so a 15-character number shows a two-digit year.
    const QString date = yearText.toString() + tr("年") + monthText.toString() + tr("月") +
                         dayText.toString() + tr("日");
    // An odd sex digit reads as 男, an even one as 女.
    return {LookupAnswer::Kind::Result, tr("性别：") + (sex % 2 ? tr("男") : tr("女")) +
                                            tr("，出生日期：") + date + tr("，户口所在地：") +
                                            main_->text(row, name_)};
}

LookupAnswer IdMobileLookup::queryMobile(const QString& typed) const {
    const QString t = asciiDigits(typed).trimmed();
    if (t.isEmpty()) return {};
    if (t.size() < 7) return {LookupAnswer::Kind::Info, tr("最少要输入手机号码的前七位！")};

    // Only the first seven characters are looked up; anything after them is ignored.
    const int row = index_.find(*main_, QStringView(t).first(7).toUtf8());
    if (row < 0) return {LookupAnswer::Kind::Result, tr("未找到此手机号码资料！")};
    const QString unknown = tr("未知");
    // A missing card type or province reads as 未知; a missing city is left out.
    const QString card = nameById(*cardType_, *main_, row, cardTypeId_).value_or(unknown);
    const QString province = nameById(*province_, *main_, row, provinceId_).value_or(unknown);
    const QString city = nameById(*cityMob_, *main_, row, cityId_).value_or(QString());
    return {LookupAnswer::Kind::Result, tr("卡类型：") + card + QStringLiteral("  ") +
                                            tr("归属地：") + province + QStringLiteral(" ") + city};
}

qint64 IdMobileLookup::memoryBytes() const {
    // The index counts by capacity, the memory it actually holds.
    qint64 total = qint64(index_.order.capacity() * sizeof(int));
    for (const auto* t : {&main_, &province_, &cityMob_, &cardType_})
        if (*t) total += (*t)->memoryBytes();
    return total;
}

// --- CityCodeLookup ---------------------------------------------------------------------------

QString CityCodeLookup::damagedText() {
    return tr("错误号：30010 数据文件已被破坏，请重新安装本软件以解决此问题！");
}

bool CityCodeLookup::load(const QString& dataPath, QString* detail) {
    loaded_ = false;
    // city_ is reset after Province loads, so a failed Province load leaves both tables null and
    // returns false at the check below.
    province_ = LoadLookupTable(dataPath, QStringLiteral("Province"), detail);
    city_.reset();
    if (province_) city_ = LoadLookupTable(dataPath, QStringLiteral("City"), detail);
    if (!city_) {
        province_.reset();
        return false;
    }
    provinceId_ = province_->columnIndex(u"FID");
    provinceName_ = province_->columnIndex(u"FName");
    cityProvince_ = city_->columnIndex(u"FProvinceID");
    cityName_ = city_->columnIndex(u"FCity");
    postCode_ = city_->columnIndex(u"FPostCode");
    phoneCode_ = city_->columnIndex(u"FPhoneCode");
    loaded_ = true;
    return true;
}

int CityCodeLookup::provinceCount() const {
    return loaded_ ? province_->rowCount() : 0;
}
qint32 CityCodeLookup::provinceId(int r) const {
    return qint32(province_->int64Value(r, provinceId_));
}
QString CityCodeLookup::provinceName(int r) const {
    return province_->text(r, provinceName_);
}

int CityCodeLookup::cityCount() const {
    return loaded_ ? city_->rowCount() : 0;
}
qint32 CityCodeLookup::cityProvinceId(int r) const {
    return qint32(city_->int64Value(r, cityProvince_));
}
QString CityCodeLookup::cityName(int r) const {
    return city_->text(r, cityName_);
}
QString CityCodeLookup::postCode(int r) const {
    return city_->text(r, postCode_);
}
QString CityCodeLookup::phoneCode(int r) const {
    return city_->text(r, phoneCode_);
}
QString CityCodeLookup::cityCode(int mode, int r) const {
    return mode == AreaCode ? phoneCode(r) : postCode(r);
}

std::vector<int> CityCodeLookup::citiesOfProvince(qint32 id) const {
    if (!loaded_) return {};
    // Rows come in file order; rows with a null province id belong to no province.
    return city_->filter([&](int r) {
        return !city_->isNull(r, cityProvince_) && city_->int64Value(r, cityProvince_) == id;
    });
}

int CityCodeLookup::provinceOfCity(int cityRow) const {
    if (!loaded_ || cityRow < 0 || cityRow >= city_->rowCount() ||
        city_->isNull(cityRow, cityProvince_))
        return -1;
    // The answer is a row of Province.dat, which is also the province combo's index, since the
    // window fills the combo in row order.
    return province_->findInt(provinceId_, city_->int64Value(cityRow, cityProvince_));
}

std::vector<int> CityCodeLookup::matching(int codeColumn, const QByteArray& prefix,
                                          const QByteArray* nameContains) const {
    // Case folding is paid for only when the name part has ASCII letters.
    const bool foldCase = nameContains && hasAsciiLetter(*nameContains);
    return city_->filter([&](int r) {
        return beginsWith(city_->bytes(r, codeColumn), prefix) ||
               (nameContains && contains(city_->bytes(r, cityName_), *nameContains, foldCase));
    });
}

std::vector<int> CityCodeLookup::query(int mode, const QString& text) const {
    if (!loaded_) return {};
    const int codeColumn = mode == AreaCode ? phoneCode_ : postCode_;
    QString t = asciiDigits(text).trimmed();
    const QByteArray typed = t.toUtf8();
    // The first pass keeps cities whose code starts with the text or whose name contains it; an
    // empty text matches every city, because an empty prefix always begins a code.
    std::vector<int> rows = matching(codeColumn, typed, &typed);
    if (!rows.empty()) return rows;
    // When nothing matched, a second pass tries a shorter code prefix and no names. For area codes
    // every '0' is removed, so "0755" becomes "755". For postcodes the first four characters are
    // kept, so "5180001" becomes "5180".
    if (mode == AreaCode)
        t.remove(u'0');
    else
        t = t.first(qMin<qsizetype>(4, t.size())).trimmed();
    return matching(codeColumn, t.toUtf8(), nullptr);
}

qint64 CityCodeLookup::memoryBytes() const {
    return (province_ ? province_->memoryBytes() : 0) + (city_ ? city_->memoryBytes() : 0);
}
