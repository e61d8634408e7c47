#include "addressbook/VCard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <optional>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("VCard", text);
}

// The longest property kept. Longer ones (only a picture or a sound is that long) are passed
// over, so a file of any size is read in bounded memory.
constexpr qsizetype MaxProperty = 64 * 1024;
// The extra numbers, addresses and e-mails that go into the remarks, at most.
constexpr qsizetype MaxExtras = 16 * 1024;
// The notes of one card kept in its remarks, at most (one long note of MaxProperty fits).
constexpr qsizetype MaxNotes = MaxProperty;
constexpr qsizetype ChunkSize = 64 * 1024;

// The file's physical lines, one at a time, never more than MaxProperty bytes of one kept.
class LineReader {
public:
    LineReader(QIODevice& device, const VCardProgress& progress)
        : device_(device), progress_(progress) {}

    bool cancelled() const { return cancelled_; }

    // The next line without its end of line; false at the end of the file. `cut` tells that
    // the line was longer than what was kept.
    bool next(QByteArray& line, bool& cut) {
        line.clear();
        cut = false;
        if (pos_ >= buf_.size() && !fill()) return false;
        for (;;) {
            const qsizetype newline = buf_.indexOf('\n', pos_);
            const qsizetype end = newline < 0 ? buf_.size() : newline;
            const qsizetype room = MaxProperty - line.size();
            const qsizetype length = end - pos_;
            if (length > room) {
                line.append(buf_.constData() + pos_, room);
                cut = true;
            } else {
                line.append(buf_.constData() + pos_, length);
            }
            if (newline >= 0) {
                pos_ = newline + 1;
                break;
            }
            pos_ = buf_.size();
            if (!fill()) break;
        }
        if (line.endsWith('\r')) line.chop(1);
        return true;
    }

private:
    bool fill() {
        if (eof_) return false;
        buf_ = device_.read(ChunkSize);
        pos_ = 0;
        read_ += buf_.size();
        if (buf_.isEmpty()) eof_ = true;
        if (!eof_ && progress_ && !progress_(read_)) {
            cancelled_ = eof_ = true;
            buf_.clear();
        }
        return !eof_;
    }

    QIODevice& device_;
    const VCardProgress& progress_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    qint64 read_ = 0;
    bool eof_ = false;
    bool cancelled_ = false;
};

enum class Prop {
    Other,
    Begin,
    End,
    FN,
    N,
    Tel,
    Email,
    Org,
    Adr,
    Note,
    QQ,
    Impp,
    Agent,
    // Kept in the remarks under a label.
    Birthday,
    Anniversary,
    Url,
    Title,
    Role,
    Nickname,
    // Says nothing about the person (or nothing that the fields do not hold already).
    Meta
};

// The name of the property a line starts, upper case, a group prefix ("item1.") aside.
QByteArray PropertyName(const QByteArray& line) {
    qsizetype end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':') ++end;
    QByteArray name = line.left(end).trimmed().toUpper();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0) name = name.mid(dot + 1);
    return name;
}

Prop PropOf(const QByteArray& line) {
    static const QHash<QByteArray, Prop> known = {
        {"BEGIN", Prop::Begin},
        {"END", Prop::End},
        {"FN", Prop::FN},
        {"N", Prop::N},
        {"TEL", Prop::Tel},
        {"EMAIL", Prop::Email},
        {"ORG", Prop::Org},
        {"ADR", Prop::Adr},
        {"NOTE", Prop::Note},
        {"X-QQ", Prop::QQ},
        {"IMPP", Prop::Impp},
        {"AGENT", Prop::Agent},
        {"BDAY", Prop::Birthday},
        {"ANNIVERSARY", Prop::Anniversary},
        {"URL", Prop::Url},
        {"TITLE", Prop::Title},
        {"ROLE", Prop::Role},
        {"NICKNAME", Prop::Nickname},
        // Versions, stamps and ids; a name's spelling for sorting; the printable form of an
        // address that ADR holds; the category, which the import asks for.
        {"VERSION", Prop::Meta},
        {"PRODID", Prop::Meta},
        {"REV", Prop::Meta},
        {"UID", Prop::Meta},
        {"CLIENTPIDMAP", Prop::Meta},
        {"KIND", Prop::Meta},
        {"SOURCE", Prop::Meta},
        {"NAME", Prop::Meta},
        {"PROFILE", Prop::Meta},
        {"MAILER", Prop::Meta},
        {"CLASS", Prop::Meta},
        {"SORT-STRING", Prop::Meta},
        {"LABEL", Prop::Meta},
        {"CATEGORIES", Prop::Meta},
        {"X-ABLABEL", Prop::Meta},
        {"X-ABUID", Prop::Meta},
        {"X-ABSHOWAS", Prop::Meta},
        {"X-PHONETIC-FIRST-NAME", Prop::Meta},
        {"X-PHONETIC-MIDDLE-NAME", Prop::Meta},
        {"X-PHONETIC-LAST-NAME", Prop::Meta}};
    return known.value(PropertyName(line), Prop::Other);
}

// How the report names a property that was left out.
QString DroppedName(const QByteArray& name) {
    static const QHash<QByteArray, const char*> names = {
        {"PHOTO", "照片"},   {"LOGO", "标志图片"}, {"SOUND", "声音"},  {"KEY", "密钥"},
        {"GEO", "地理位置"}, {"TZ", "时区"},       {"GENDER", "性别"}, {"NOTE", "备注"}};
    if (const char* known = names.value(name)) return tr(known);
    return QString::fromLatin1(name);
}

// Whether a line's parameters say quoted-printable.
bool IsQuotedPrintable(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    return line.left(colon < 0 ? line.size() : colon).toUpper().contains("QUOTED-PRINTABLE");
}

// The line without the blanks at its end: some mailers leave them after a soft break.
QByteArray WithoutTrailingBlanks(const QByteArray& line) {
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    return line.left(end);
}

// One property: its parameters (upper case, "TYPE=A,B" and bare "A" both as types) and value.
struct Property {
    Prop prop = Prop::Other;
    QSet<QByteArray> types;
    QByteArray charset;
    QByteArray encoding;
    QByteArray serviceType;
    QByteArray value;
};

// Splits at `separator` outside double quotes.
QList<QByteArray> SplitUnquoted(const QByteArray& text, char separator) {
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    for (char ch : text) {
        if (ch == '"') quoted = !quoted;
        if (ch == separator && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current.append(ch);
        }
    }
    parts.append(current);
    return parts;
}

std::optional<Property> ParseProperty(const QByteArray& line, Prop prop) {
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon < 0) return std::nullopt;  // not a property: ignored
    Property p;
    p.prop = prop;
    p.value = line.mid(colon + 1);
    const QList<QByteArray> head = SplitUnquoted(line.left(colon), ';');
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray param = head[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        const QByteArray key = (eq < 0 ? QByteArray("TYPE") : param.left(eq).trimmed().toUpper());
        QByteArray value = eq < 0 ? param : param.mid(eq + 1).trimmed();
        if (value.startsWith('"') && value.endsWith('"') && value.size() >= 2)
            value = value.mid(1, value.size() - 2);
        if (key == "TYPE") {
            for (const QByteArray& t : value.split(',')) {
                const QByteArray type = t.trimmed().toUpper();
                if (type == "QUOTED-PRINTABLE" || type == "BASE64" || type == "B")
                    p.encoding = type;
                else
                    p.types.insert(type);
            }
        } else if (key == "ENCODING") {
            p.encoding = value.toUpper();
        } else if (key == "CHARSET") {
            p.charset = value;
        } else if (key == "X-SERVICE-TYPE") {
            p.serviceType = value.toUpper();
        }
    }
    return p;
}

int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// "=" and two hexadecimal digits is a byte; anything else after "=" (a blank, a sign) is
// kept as it stands, never read as a number.
QByteArray DecodeQuotedPrintable(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && i + 2 < in.size()) {
            const int high = HexValue(in[i + 1]), low = HexValue(in[i + 2]);
            if (high >= 0 && low >= 0) {
                out.append(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        if (in[i] == '=' && i == in.size() - 1) break;  // a soft break left at the end
        out.append(in[i]);
    }
    return out;
}

// The value as text: quoted-printable and the character set of older files undone.
std::optional<QString> TextOf(const Property& p) {
    QByteArray bytes = p.value;
    if (p.encoding == "QUOTED-PRINTABLE")
        bytes = DecodeQuotedPrintable(bytes);
    else if (!p.encoding.isEmpty() && p.encoding != "8BIT" && p.encoding != "7BIT")
        return std::nullopt;  // base64: a picture or a key, never a text we keep
    const QByteArray charset = p.charset.toUpper();
    if (!charset.isEmpty() && charset != "UTF-8" && charset != "UTF8") {
        // Phones label GBK text (镕, 喆, 堃: not in GB2312) as GB2312; GB18030 reads both
        // and every other Chinese national set.
        static const QSet<QByteArray> chinese = {"GB2312", "GB_2312-80", "EUC-CN",      "GBK",
                                                 "CP936",  "X-GBK",      "WINDOWS-936", "GB18030"};
        QStringDecoder decoder(chinese.contains(charset) ? "GB18030" : p.charset.constData());
        if (decoder.isValid()) {
            const QString text = decoder.decode(bytes);
            return text;
        }
    }
    return QString::fromUtf8(bytes);
}

// Undoes the escapes \\ \, \; \n (an unknown escape is kept as it stands).
QString Unescape(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch != u'\\' || i + 1 == s.size()) {
            out.append(ch);
            continue;
        }
        const QChar next = s[++i];
        if (next == u'n' || next == u'N')
            out.append(u'\n');
        else if (next == u'\\' || next == u',' || next == u';' || next == u':')
            out.append(next);
        else
            out.append(ch).append(next);
    }
    return out;
}

// The components of a structured value (N, ADR, ORG), split at unescaped ";".
QStringList Components(const QString& s) {
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            current.append(s[i]).append(s[i + 1]);
            ++i;
        } else if (s[i] == u';') {
            parts.append(Unescape(current));
            current.clear();
        } else {
            current.append(s[i]);
        }
    }
    parts.append(Unescape(current));
    return parts;
}

bool HasChinese(const QStringList& parts) {
    for (const QString& p : parts)
        for (QChar ch : p)
            if (ch.unicode() >= 0x2E80) return true;
    return false;
}

QStringList NonEmpty(const QStringList& parts) {
    QStringList out;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) out.append(p.trimmed());
    return out;
}

// The parts of a structured value, largest first for Chinese ("省市街道"), else as written
// in the West ("street, city, region").
QString JoinPlace(const QStringList& chineseOrder, const QStringList& westernOrder) {
    if (HasChinese(chineseOrder)) return NonEmpty(chineseOrder).join(QString());
    return NonEmpty(westernOrder).join(QStringLiteral(", "));
}

// A date as phones write it (19800415, 1980-04-15T00:00:00Z, --0415 without a year) in the
// form the address book shows dates; anything else as it stands.
QString ReadableDate(const QString& value) {
    QString v = value.trimmed();
    if (const qsizetype t = v.indexOf(u'T'); t > 0) v.truncate(t);
    static const QRegularExpression full(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})$"));
    static const QRegularExpression noYear(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    if (const auto m = full.match(v); m.hasMatch())
        return m.captured(1) + u'-' + m.captured(2) + u'-' + m.captured(3);
    if (const auto m = noYear.match(v); m.hasMatch()) return m.captured(1) + u'-' + m.captured(2);
    return value.trimmed();
}

// A number written as a tel: URI (vCard 4.0) as people write it: "tel:+86-10-1234;ext=5"
// is "+86-10-1234 转5".
QString PhoneNumber(const QString& value) {
    if (!value.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive)) return value;
    const QStringList parts = value.mid(4).split(u';');
    QString number = QUrl::fromPercentEncoding(parts.first().toUtf8()).trimmed();
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (parts[i].startsWith(QStringLiteral("ext="), Qt::CaseInsensitive) && parts[i].size() > 4)
            number += tr(" 转") + QUrl::fromPercentEncoding(parts[i].mid(4).toUtf8());
    return number;
}

// The label of a property kept in the remarks.
QString RemarkLabel(Prop prop) {
    switch (prop) {
        case Prop::Birthday:
            return tr("生日：");
        case Prop::Anniversary:
            return tr("纪念日：");
        case Prop::Url:
            return tr("网址：");
        case Prop::Title:
            return tr("职务：");
        case Prop::Role:
            return tr("角色：");
        case Prop::Nickname:
            return tr("昵称：");
        default:
            return {};
    }
}

// A card being read.
class CardBuilder {
public:
    explicit CardBuilder(QMap<QString, int>& dropped) : dropped_(dropped) {}

    void add(const Property& p) {
        const std::optional<QString> decoded = TextOf(p);
        if (!decoded) return;
        const QString& raw = *decoded;
        switch (p.prop) {
            case Prop::FN:
                if (fn_.isEmpty()) fn_ = Unescape(raw).trimmed();
                break;
            case Prop::N:
                if (n_.isEmpty()) n_ = Components(raw);
                break;
            case Prop::Tel:
                addPhone(p.types, PhoneNumber(Unescape(raw).trimmed()));
                break;
            case Prop::Email:
                setOrExtra(c_.email, Unescape(raw).trimmed(), tr("Email："));
                break;
            case Prop::QQ:
                setOrExtra(c_.qq, Unescape(raw).trimmed(), tr("QQ："));
                break;
            case Prop::Impp: {
                const QString value = Unescape(raw).trimmed();
                if (value.startsWith(QStringLiteral("qq:"), Qt::CaseInsensitive))
                    setOrExtra(c_.qq, value.mid(3), tr("QQ："));
                else if (p.serviceType == "QQ")
                    setOrExtra(c_.qq, value, tr("QQ："));
                else if (!value.isEmpty())
                    extra(tr("即时通讯："), value);
                break;
            }
            case Prop::Org:
                // The organisation and its units, apart as they came, so that an export
                // writes them apart again.
                if (c_.company.isEmpty()) {
                    QStringList units = Components(raw);
                    units.removeIf([](const QString& u) { return u.trimmed().isEmpty(); });
                    c_.company = units.join(u';').trimmed();
                }
                break;
            case Prop::Adr:
                addAddress(Components(raw));
                break;
            case Prop::Note:
                addNote(Unescape(raw));
                break;
            case Prop::Birthday:
            case Prop::Anniversary:
                extra(RemarkLabel(p.prop), ReadableDate(Unescape(raw)));
                break;
            case Prop::Url:
            case Prop::Title:
            case Prop::Role:
            case Prop::Nickname:
                extra(RemarkLabel(p.prop), Unescape(raw).trimmed());
                break;
            default:
                break;
        }
    }

    // The entry, or nothing when the card holds nothing to call it by.
    std::optional<Contact> finish() {
        Contact c = c_;
        c.info = (notes_ + extras_).join(u'\n');
        c.name = fn_;
        if (c.name.isEmpty() && !n_.isEmpty()) {
            // family; given; additional; prefix; suffix
            const QString family = n_.value(0).trimmed(), given = n_.value(1).trimmed();
            c.name =
                HasChinese({family, given})
                    ? family + given
                    : NonEmpty({n_.value(3), given, n_.value(2), family, n_.value(4)}).join(u' ');
        }
        // A card with no name at all is called by what it does hold, as phones show it.
        for (const QString* other : {&c.company, &c.email, &c.mobile, &c.tel, &c.homeTel, &c.qq})
            if (c.name.trimmed().isEmpty()) c.name = *other;
        if (c.name.trimmed().isEmpty()) return std::nullopt;
        return c;
    }

private:
    // A labelled line of the remarks; one that no longer fits is counted as left out.
    void extra(const QString& label, const QString& value) {
        if (value.isEmpty()) return;
        if (extrasSize_ + label.size() + value.size() > MaxExtras) {
            ++dropped_[label.chopped(1)];
            return;
        }
        extras_.append(label + value);
        extrasSize_ += label.size() + value.size();
    }
    // Notes are gathered and joined once at the end: a card of hundreds of long notes costs
    // no more than their length.
    void addNote(const QString& note) {
        if (note.trimmed().isEmpty()) return;
        if (notesSize_ + note.size() > MaxNotes) {
            ++dropped_[DroppedName("NOTE")];
            return;
        }
        notes_.append(note);
        notesSize_ += note.size() + 1;
    }
    void setOrExtra(QString& field, const QString& value, const QString& label) {
        if (value.isEmpty()) return;
        if (field.isEmpty())
            field = value;
        else
            extra(label, value);
    }
    void addPhone(const QSet<QByteArray>& types, const QString& number) {
        if (number.isEmpty()) return;
        if (types.contains("FAX")) return extra(tr("传真："), number);
        QString* field = nullptr;
        if (types.contains("CELL"))
            field = &c_.mobile;
        else if (types.contains("HOME"))
            field = &c_.homeTel;
        else if (types.contains("WORK"))
            field = &c_.tel;
        else  // no kind given: the first free of the three
            for (QString* free : {&c_.mobile, &c_.homeTel, &c_.tel})
                if (free->isEmpty()) {
                    field = free;
                    break;
                }
        if (field && field->isEmpty())
            *field = number;
        else
            extra(tr("电话："), number);
    }
    void addAddress(const QStringList& parts) {
        // box; extended; street; city; region; code; country
        const QString text = JoinPlace({parts.value(6), parts.value(4), parts.value(3),
                                        parts.value(2), parts.value(1), parts.value(0)},
                                       {parts.value(0), parts.value(1), parts.value(2),
                                        parts.value(3), parts.value(4), parts.value(6)});
        const QString code = parts.value(5).trimmed();
        if (text.isEmpty() && code.isEmpty()) return;
        if (c_.address.isEmpty() && c_.postCode.isEmpty()) {
            c_.address = text;
            c_.postCode = code;
        } else {
            extra(tr("地址："), code.isEmpty() ? text : text + u' ' + code);
        }
    }

    QMap<QString, int>& dropped_;
    Contact c_;
    QString fn_;
    QStringList n_;
    QStringList notes_;
    qsizetype notesSize_ = 0;
    QStringList extras_;
    qsizetype extrasSize_ = 0;
};

bool IsMarker(const QByteArray& line, const char* what) {
    const qsizetype colon = line.indexOf(':');
    if (colon < 0) return false;
    return line.mid(colon + 1).trimmed().toUpper() == "VCARD" && PropOf(line) != Prop::Other &&
           line.left(colon).trimmed().toUpper().endsWith(what);
}

// Escapes a text value: \ , ; and line breaks.
QString Escape(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch == u'\\' || ch == u',' || ch == u';') {
            out.append(u'\\').append(ch);
        } else if (ch == u'\r') {
            out.append(QStringLiteral("\\n"));
            if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        } else if (ch == u'\n') {
            out.append(QStringLiteral("\\n"));
        } else {
            out.append(ch);
        }
    }
    return out;
}

// A content line folded at 75 octets, never inside a character, with CRLF.
QByteArray Folded(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 70 * 3 + 2);
    int width = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = lead < 0x80    ? 1
                           : lead >= 0xF0 ? 4
                           : lead >= 0xE0 ? 3
                           : lead >= 0xC0 ? 2
                                          : 1;
        if (width + length > 75) {
            out.append("\r\n ");
            width = 1;
        }
        out.append(bytes.constData() + i, std::min<qsizetype>(length, bytes.size() - i));
        width += length;
        i += length;
    }
    out.append("\r\n");
    return out;
}

// The parts of N for a name kept whole: a Chinese name is its family name (the first
// character, or two for a two-character family name) and the given name; a Western one its
// given name first and the family name last.
struct NameParts {
    QString family;
    QString given;
    QString additional;
};

NameParts SplitName(const QString& name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty()) return {};
    const QString& first = words.first();
    if (HasChinese({first.left(1)})) {
        // Written apart ("张 小明"): the family name stands first on its own.
        if (words.size() > 1 && first.size() <= 2 && HasChinese({first.right(1)}))
            return {first, words.mid(1).join(QString()), {}};
        const QString whole = name.trimmed();
        static const QSet<QString> twoCharacterNames = {
            QStringLiteral("欧阳"), QStringLiteral("司马"), QStringLiteral("上官"),
            QStringLiteral("诸葛"), QStringLiteral("东方"), QStringLiteral("皇甫"),
            QStringLiteral("尉迟"), QStringLiteral("公孙"), QStringLiteral("慕容"),
            QStringLiteral("长孙"), QStringLiteral("宇文"), QStringLiteral("司徒"),
            QStringLiteral("夏侯"), QStringLiteral("令狐"), QStringLiteral("端木"),
            QStringLiteral("南宫"), QStringLiteral("西门"), QStringLiteral("独孤"),
            QStringLiteral("轩辕"), QStringLiteral("呼延"), QStringLiteral("澹台"),
            QStringLiteral("太史"), QStringLiteral("申屠"), QStringLiteral("闻人"),
            QStringLiteral("万俟"), QStringLiteral("钟离"), QStringLiteral("公羊"),
            QStringLiteral("赫连"), QStringLiteral("拓跋"), QStringLiteral("百里"),
            QStringLiteral("东郭"), QStringLiteral("左丘"), QStringLiteral("司空"),
            QStringLiteral("鲜于"), QStringLiteral("闾丘"), QStringLiteral("淳于"),
            QStringLiteral("单于"), QStringLiteral("濮阳"), QStringLiteral("宗政"),
            QStringLiteral("第五")};
        // A character beyond the first plane is two units long.
        const qsizetype one = whole[0].isHighSurrogate() && whole.size() > 1 ? 2 : 1;
        const qsizetype family =
            whole.size() >= 3 && twoCharacterNames.contains(whole.left(2)) ? 2 : one;
        return {whole.left(family), whole.mid(family), {}};
    }
    if (words.size() == 1) return {{}, first, {}};
    return {words.last(), first, words.mid(1, words.size() - 2).join(u' ')};
}

}  // namespace

VCardRead ReadVCards(QIODevice& device, const VCardProgress& progress) {
    VCardRead result;
    LineReader reader(device, progress);
    QByteArray physical;
    bool cut = false;
    bool have = reader.next(physical, cut);
    // The byte-order mark some editors put first.
    if (have && physical.startsWith("\xEF\xBB\xBF")) physical.remove(0, 3);
    int depth = 0;  // 1 inside a card; more inside a card embedded in it (AGENT)
    // The last property was an AGENT without a value: vCard 2.1 embeds the agent's card next.
    bool agentFollows = false;
    std::optional<CardBuilder> card;
    const auto endCard = [&] {
        if (std::optional<Contact> c = card->finish())
            result.contacts.append(std::move(*c));
        else
            ++result.skipped;
        card.reset();
    };
    while (have) {
        const Prop prop = PropOf(physical);
        // A property without a field is never kept, whatever its length.
        const bool keep = prop == Prop::Begin || prop == Prop::End ||
                          (prop != Prop::Other && prop != Prop::Meta && depth <= 1);
        // Left out, and told so: what a card of its own says and the address book cannot hold.
        const bool leftOut = depth == 1 && prop == Prop::Other && physical.contains(':');
        const QByteArray droppedName = leftOut ? PropertyName(physical) : QByteArray();
        QByteArray logical = keep ? physical : QByteArray();
        bool tooLong = cut;
        const bool quotedPrintable = IsQuotedPrintable(physical);
        bool softBreak = quotedPrintable && WithoutTrailingBlanks(physical).endsWith('=');
        for (;;) {
            have = reader.next(physical, cut);
            if (!have) break;
            const bool continued =
                !physical.isEmpty() && (physical[0] == ' ' || physical[0] == '\t');
            // vCard 2.1's quoted-printable values go on after a line ending in "=", whether or
            // not the next line starts with the blank of a folded line.
            if (!continued && !softBreak) break;
            // A soft break at a card's end is a stray "=", not a reason to read on.
            if (!continued && (IsMarker(physical, "END") || IsMarker(physical, "BEGIN"))) break;
            const QByteArray more = continued ? physical.mid(1) : physical;
            const bool breaksAgain =
                quotedPrintable && WithoutTrailingBlanks(physical).endsWith('=');
            if (keep && !tooLong) {
                // The "=" of a soft break goes: left in, it would make a byte of what follows.
                if (softBreak) logical = WithoutTrailingBlanks(logical).chopped(1);
                if (cut || logical.size() + more.size() > MaxProperty)
                    tooLong = true;
                else
                    logical.append(more);
            }
            softBreak = breaksAgain;
        }
        if (leftOut) ++result.dropped[DroppedName(droppedName)];
        if (!keep) continue;
        if (tooLong) {
            // A note or a name longer than any field holds: not kept, but not silently.
            if (depth == 1 && prop != Prop::Begin && prop != Prop::End)
                ++result.dropped[DroppedName(PropertyName(logical))];
            continue;
        }
        if (prop == Prop::Begin && IsMarker(logical, "BEGIN")) {
            // A card that never ended is over where the next one begins, unless it is the
            // card of an agent.
            if (depth == 1 && !agentFollows) {
                endCard();
                depth = 0;
            }
            if (depth++ == 0) {
                card.emplace(result.dropped);
                ++result.cards;
            }
        } else if (prop == Prop::End && IsMarker(logical, "END")) {
            if (depth == 0) continue;  // an end without a beginning
            if (--depth == 0) endCard();
        } else if (depth == 1) {
            if (const std::optional<Property> p = ParseProperty(logical, prop)) card->add(*p);
        }
        agentFollows = depth == 1 && prop == Prop::Agent &&
                       logical.mid(logical.indexOf(':') + 1).trimmed().isEmpty();
    }
    if (depth > 0) ++result.skipped;  // cut off before its end
    result.cancelled = reader.cancelled();
    return result;
}

QByteArray VCardOf(const Contact& c, const QString& category) {
    QByteArray out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    const auto line = [&out](const QString& name, const QString& value) {
        if (!value.isEmpty()) out.append(Folded(name + u':' + value));
    };
    const NameParts n = SplitName(c.name);
    out.append(Folded(QStringLiteral("N:%1;%2;%3;;")
                          .arg(Escape(n.family), Escape(n.given), Escape(n.additional))));
    out.append(Folded(QStringLiteral("FN:") + Escape(c.name)));
    line(QStringLiteral("TEL;TYPE=HOME,VOICE"), Escape(c.homeTel));
    line(QStringLiteral("TEL;TYPE=CELL,VOICE"), Escape(c.mobile));
    line(QStringLiteral("TEL;TYPE=WORK,VOICE"), Escape(c.tel));
    line(QStringLiteral("EMAIL;TYPE=INTERNET"), Escape(c.email));
    line(QStringLiteral("X-QQ"), Escape(c.qq));
    // The organisation and its units, as an import keeps them.
    QStringList units = c.company.split(u';');
    for (QString& unit : units) unit = Escape(unit);
    line(QStringLiteral("ORG"), c.company.isEmpty() ? QString() : units.join(u';'));
    // The address book keeps no kind of address: none is claimed.
    if (!c.address.isEmpty() || !c.postCode.isEmpty())
        line(QStringLiteral("ADR"),
             QStringLiteral(";;%1;;;%2;").arg(Escape(c.address), Escape(c.postCode)));
    line(QStringLiteral("NOTE"), Escape(c.info));
    line(QStringLiteral("CATEGORIES"), Escape(category));
    out.append("END:VCARD\r\n");
    return out;
}

Result<VCardRead> ReadVCardFile(const QString& path, const VCardProgress& progress) {
    const QFileInfo info(path);
    if (!info.exists()) return Failure{tr("文件 %1 不存在。").arg(path)};
    // A folder, a device or a pipe would block or never end.
    if (!info.isFile()) return Failure{tr("%1 不是普通文件，不能导入。").arg(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{tr("无法读取文件 %1：%2").arg(path, file.errorString())};
    VCardRead read = ReadVCards(file, progress);
    if (file.error() != QFileDevice::NoError)
        return Failure{tr("无法读取文件 %1：%2").arg(path, file.errorString())};
    if (!read.cancelled && read.cards == 0 && info.size() > 0)
        return Failure{tr("%1 不是 vCard 文件：其中没有一张联系人名片（BEGIN:VCARD）。").arg(path)};
    return read;
}

Status WriteVCardFile(const QString& path, const QList<Contact>& contacts,
                      const QHash<int, QString>& categories) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure{tr("无法写入文件 %1：%2").arg(path, file.errorString())};
    for (const Contact& c : contacts)
        if (file.write(VCardOf(c, categories.value(c.type))) < 0) break;
    if (!file.commit()) return Failure{tr("无法写入文件 %1：%2").arg(path, file.errorString())};
    return {};
}

Result<VCardImport> StoreVCards(VCardRead read, int userId, int type) {
    auto added = AppendContacts(std::move(read.contacts), userId, type);
    if (!added) return Failure{added.message()};
    return VCardImport{std::move(*added), read.skipped, std::move(read.dropped)};
}

Result<VCardImport> ImportVCardFile(const QString& path, int userId, int type) {
    auto read = ReadVCardFile(path);
    if (!read) return Failure{read.message()};
    return StoreVCards(std::move(*read), userId, type);
}

QString ImportReportText(const VCardImport& import) {
    QString text =
        tr("已读入并导入 %1 个联系人，跳过 %2 个。").arg(import.added.size()).arg(import.skipped);
    if (import.dropped.isEmpty()) return text;
    int total = 0;
    QStringList kinds;
    for (auto it = import.dropped.cbegin(); it != import.dropped.cend(); ++it) {
        total += it.value();
        if (kinds.size() < 8) kinds << tr("%1 %2 项").arg(it.key()).arg(it.value());
    }
    if (kinds.size() < import.dropped.size()) kinds.last() += tr("等");
    return text + u'\n' +
           tr("通讯录中没有栏目存放的 %1 项内容未导入：%2。").arg(total).arg(kinds.join(tr("、")));
}
