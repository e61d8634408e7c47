#pragma once
// The look-ups of the tray menu, answered from the read-only look-up files of the data folder:
//
//   IdMobileLookup   Chinese resident ID numbers (mode 0: sex, birth date, registered region)
//                    and mobile-number prefixes (mode 1: card type, province, city); the
//                    model of the window TssCodeQueryForm.
//   CityCodeLookup   postal codes (mode 0) and long-distance area codes (mode 1) by province
//                    and city; the model of the window TCodeQueryForm.
//
// The windows hold one object each, load it once and only show what it answers; pxa-cli's
// `lookup` command prints the same answers. Nothing here writes or shows anything.
//
// Every search is a predicate over the loaded table. The user's text is never pasted into a
// filter expression, so quotes, "*", "%", "?", "#" and "[" are ordinary characters: a key
// equals, begins with or contains exactly the typed text.
//
// Every query first reads the full-width digits "０" to "９" and "Ｘ"/"ｘ" of Chinese input
// methods as their ASCII forms, so "１３８００１３８０００" finds what "13800138000" finds.

#include "core/Recordset.h"

#include <QString>

#include <optional>
#include <vector>

// What a query asks its window to show.
struct LookupAnswer {
    enum class Kind {
        None,    // nothing to do (the text was empty after trimming)
        Info,    // show `text` in an information box (ShowInfo)
        Result,  // show `text` as the answer, in the result label
    };
    Kind kind = Kind::None;
    QString text;
};

class IdMobileLookup {
public:
    enum Mode { IdCard = 0, Mobile = 1 };

    // "错误号：30011 数据文件已被破坏，请重新安装本软件以解决此问题！": the window shows it with
    // ShowError when load() fails, and the program ends.
    static QString damagedText();

    // Loads the files of `mode` from the folder `dataPath` (ending in "/"): sfz.dat for ID
    // numbers; Mobile.dat, Province.dat, CityMob.dat and CardType.dat, in that order, for mobile
    // numbers. False when one is missing, damaged or lacks a column the query reads (the object
    // is then empty and every query answers None); `detail` names the file and the fault.
    // The key column is searched by bisection: in place when the file is sorted by it (the
    // shipped files are), else through a sorted list of row numbers built here.
    bool load(int mode, const QString& dataPath, QString* detail = nullptr);
    bool isLoaded() const { return loaded_; }
    int mode() const { return mode_; }

    // The query of the window's button and of Enter in its edit field; `text` is the edit
    // field's text as typed (it is trimmed here). Dispatches on the mode.
    //
    // ID numbers (mode 0). The window first clears its result label, so after an Info answer
    // the label stays empty.
    //   Info "身份证号应当是15位或18位！"   the length is neither 15 nor 18
    //   Info "身份证号码无效！"             the birth date (15 digits: 19YY MM DD at positions
    //                                       7-12; 18 digits: YYYY MM DD at 7-14) is not made of
    //                                       ASCII digits or is no Gregorian date, or the sex
    //                                       character (position 15 or 17) is not a digit
    //   Result "性别：男，出生日期：1975年03月12日，户口所在地：" + region name
    //                                       (odd sex digit 男, even 女; the date text is the
    //                                       number's own characters, so 15 digits give "75年…")
    //   Result "未找到此身份证号码资料！"    no sfz.dat row has the first six characters as BM
    // The last character of an 18-character number is never examined.
    //
    // Mobile numbers (mode 1). After an Info answer the label keeps its previous text.
    //   Info "最少要输入手机号码的前七位！"  fewer than seven characters
    //   Result "未找到此手机号码资料！"      no Mobile.dat row has the first seven characters
    //                                       (of any kind) as FNumber
    //   Result "卡类型：" + card + "  归属地：" + province + " " + city
    //                                       card/province "未知" and city "" when the id has no
    //                                       row in CardType.dat, Province.dat, CityMob.dat
    // Characters after the seventh are ignored.
    LookupAnswer query(const QString& text) const;

    // Bytes held by the loaded tables and the index.
    qint64 memoryBytes() const;

private:
    struct KeyIndex {
        int column = -1;
        std::vector<int> order;  // rows sorted by key; empty when the file is already sorted
        void build(const Recordset& table, int col);
        int find(const Recordset& table, QByteArrayView key) const;
    };

    LookupAnswer queryIdCard(const QString& text) const;
    LookupAnswer queryMobile(const QString& text) const;

    int mode_ = IdCard;
    bool loaded_ = false;
    std::optional<Recordset> main_;  // sfz.dat or Mobile.dat
    std::optional<Recordset> province_, cityMob_, cardType_;
    KeyIndex index_;
    int name_ = -1;                                        // DQ (mode 0)
    int cardTypeId_ = -1, provinceId_ = -1, cityId_ = -1;  // of Mobile.dat
};

class CityCodeLookup {
public:
    enum Mode { PostCode = 0, AreaCode = 1 };

    // "错误号：30010 数据文件已被破坏，请重新安装本软件以解决此问题！": shown with ShowError when
    // load() fails; the program ends.
    static QString damagedText();

    // Loads Province.dat and City.dat from `dataPath` (ending in "/"). False when either is
    // missing, damaged or lacks a column; `detail` names the file and the fault.
    bool load(const QString& dataPath, QString* detail = nullptr);
    bool isLoaded() const { return loaded_; }

    // The rows of Province.dat in file order: the province combo box (key FID, list FName).
    int provinceCount() const;
    qint32 provinceId(int provinceRow) const;
    QString provinceName(int provinceRow) const;

    // The rows of City.dat. cityCode() is FPostCode in mode 0 and FPhoneCode in mode 1, the
    // second grid column and the code read-out.
    int cityCount() const;
    qint32 cityProvinceId(int cityRow) const;
    QString cityName(int cityRow) const;
    QString postCode(int cityRow) const;
    QString phoneCode(int cityRow) const;
    QString cityCode(int mode, int cityRow) const;

    // Browsing by province (the first tab, and every province chosen there): the cities whose
    // FProvinceID equals `provinceId`, in file order.
    std::vector<int> citiesOfProvince(qint32 provinceId) const;

    // The province row whose FID equals the city's FProvinceID, -1 when there is none (the
    // province combo then stays where it is). On the second tab the combo follows every city
    // the list moves to, so going back to the first tab shows the province of the last city.
    int provinceOfCity(int cityRow) const;

    // The query of the second tab, on the edit field's text as typed (trimmed here). Cities
    // whose code begins with the text or whose name contains it, in file order; an empty text
    // matches every city. When none match:
    //   mode 0: the codes that begin with the first four characters of the text, trimmed;
    //   mode 1: the codes that begin with the text with every "0" removed.
    // Comparisons ignore the case of ASCII letters only; nothing else is special.
    std::vector<int> query(int mode, const QString& text) const;

    qint64 memoryBytes() const;

private:
    std::vector<int> matching(int codeColumn, const QByteArray& prefix,
                              const QByteArray* nameContains) const;

    bool loaded_ = false;
    std::optional<Recordset> province_, city_;
    int provinceId_ = -1, provinceName_ = -1;
    int cityProvince_ = -1, cityName_ = -1, postCode_ = -1, phoneCode_ = -1;
};
