#include "addressbook/VCard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <optional>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("VCard", text); }

// The longest property kept. Longer ones (only a picture or a sound is that long) are passed
// over, so a file of any size is read in bounded memory.
constexpr qsizetype MaxProperty = 64 * 1024;
// The extra numbers, addresses and e-mails that go into the remarks, at most.
constexpr qsizetype MaxExtras = 16 * 1024;
constexpr qsizetype ChunkSize = 64 * 1024;

// The file's physical lines, one at a time, never more than MaxProperty bytes of one kept.
class LineReader {
public:
    explicit LineReader(QIODevice& device) : device_(device) {}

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
        if (buf_.isEmpty()) eof_ = true;
        return !eof_;
    }

    QIODevice& device_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    bool eof_ = false;
};

enum class Prop { Other, Begin, End, FN, N, Tel, Email, Org, Adr, Note, QQ, Impp };

// The property a line starts, from its name (a group prefix "item1." aside).
Prop PropOf(const QByteArray& line) {
    qsizetype end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':') ++end;
    QByteArray name = line.left(end).trimmed().toUpper();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0) name = name.mid(dot + 1);
    static const QHash<QByteArray, Prop> known = {
        {"BEGIN", Prop::Begin}, {"END", Prop::End},     {"FN", Prop::FN},
        {"N", Prop::N},         {"TEL", Prop::Tel},     {"EMAIL", Prop::Email},
        {"ORG", Prop::Org},     {"ADR", Prop::Adr},     {"NOTE", Prop::Note},
        {"X-QQ", Prop::QQ},     {"IMPP", Prop::Impp}};
    return known.value(name, Prop::Other);
}

bool IsQuotedPrintable(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    return line.left(colon < 0 ? line.size() : colon).toUpper().contains("QUOTED-PRINTABLE");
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

QByteArray DecodeQuotedPrintable(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && i + 2 < in.size()) {
            bool ok = false;
            const int byte = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(byte));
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
        QStringDecoder decoder(p.charset.constData());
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

// A card being read.
class CardBuilder {
public:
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
                addPhone(p.types, Unescape(raw).trimmed());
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
                break;
            }
            case Prop::Org:
                if (c_.company.isEmpty())
                    c_.company = NonEmpty(Components(raw)).join(QLatin1Char(' '));
                break;
            case Prop::Adr:
                addAddress(Components(raw));
                break;
            case Prop::Note: {
                const QString note = Unescape(raw);
                if (!note.trimmed().isEmpty())
                    c_.info = c_.info.isEmpty() ? note : c_.info + u'\n' + note;
                break;
            }
            default:
                break;
        }
    }

    // The entry, or nothing when the card holds nothing to call it by.
    std::optional<Contact> finish() {
        Contact c = c_;
        if (!extras_.isEmpty()) {
            const QString more = extras_.join(u'\n');
            c.info = c.info.isEmpty() ? more : c.info + u'\n' + more;
        }
        c.name = fn_;
        if (c.name.isEmpty() && !n_.isEmpty()) {
            // family; given; additional; prefix; suffix
            const QString family = n_.value(0).trimmed(), given = n_.value(1).trimmed();
            c.name = HasChinese({family, given})
                         ? family + given
                         : NonEmpty({n_.value(3), given, n_.value(2), family, n_.value(4)})
                               .join(u' ');
        }
        // A card with no name at all is called by what it does hold, as phones show it.
        for (const QString* other : {&c.company, &c.email, &c.mobile, &c.tel, &c.homeTel, &c.qq})
            if (c.name.trimmed().isEmpty()) c.name = *other;
        if (c.name.trimmed().isEmpty()) return std::nullopt;
        return c;
    }

private:
    void extra(const QString& label, const QString& value) {
        if (extrasSize_ + value.size() > MaxExtras) return;
        extras_.append(label + value);
        extrasSize_ += label.size() + value.size();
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
        const QString text = JoinPlace(
            {parts.value(6), parts.value(4), parts.value(3), parts.value(2), parts.value(1),
             parts.value(0)},
            {parts.value(0), parts.value(1), parts.value(2), parts.value(3), parts.value(4),
             parts.value(6)});
        const QString code = parts.value(5).trimmed();
        if (text.isEmpty() && code.isEmpty()) return;
        if (c_.address.isEmpty() && c_.postCode.isEmpty()) {
            c_.address = text;
            c_.postCode = code;
        } else {
            extra(tr("地址："), code.isEmpty() ? text : text + u' ' + code);
        }
    }

    Contact c_;
    QString fn_;
    QStringList n_;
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
        const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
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

}  // namespace

VCardRead ReadVCards(QIODevice& device) {
    VCardRead result;
    LineReader reader(device);
    QByteArray physical;
    bool cut = false;
    bool have = reader.next(physical, cut);
    // The byte-order mark some editors put first.
    if (have && physical.startsWith("\xEF\xBB\xBF")) physical.remove(0, 3);
    int depth = 0;  // 1 inside a card; more inside a card embedded in it (AGENT)
    std::optional<CardBuilder> card;
    while (have) {
        const Prop prop = PropOf(physical);
        // A property without a field is never kept, whatever its length.
        const bool keep =
            prop == Prop::Begin || prop == Prop::End || (prop != Prop::Other && depth <= 1);
        QByteArray logical = keep ? physical : QByteArray();
        bool tooLong = cut;
        const bool quotedPrintable = keep && IsQuotedPrintable(physical);
        for (;;) {
            have = reader.next(physical, cut);
            if (!have) break;
            const bool continued = !physical.isEmpty() && (physical[0] == ' ' || physical[0] == '\t');
            // vCard 2.1's quoted-printable values go on after a line ending in "=".
            const bool softBreak = quotedPrintable && logical.endsWith('=') && !continued;
            if (!continued && !softBreak) break;
            if (!keep || tooLong) continue;
            const QByteArray more = continued ? physical.mid(1) : physical;
            if (softBreak) logical.chop(1);
            if (cut || logical.size() + more.size() > MaxProperty)
                tooLong = true;
            else
                logical.append(more);
        }
        if (!keep || tooLong) continue;
        if (prop == Prop::Begin && IsMarker(logical, "BEGIN")) {
            if (depth++ == 0) card.emplace();
        } else if (prop == Prop::End && IsMarker(logical, "END")) {
            if (depth == 0) continue;  // an end without a beginning
            if (--depth == 0) {
                if (std::optional<Contact> c = card->finish())
                    result.contacts.append(std::move(*c));
                else
                    ++result.skipped;
                card.reset();
            }
        } else if (depth == 1) {
            if (const std::optional<Property> p = ParseProperty(logical, prop)) card->add(*p);
        }
    }
    if (depth > 0) ++result.skipped;  // cut off before its end
    return result;
}

QByteArray VCardOf(const Contact& c, const QString& category) {
    QByteArray out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    const auto line = [&out](const QString& name, const QString& value) {
        if (!value.isEmpty()) out.append(Folded(name + u':' + value));
    };
    out.append(Folded(QStringLiteral("N:") + Escape(c.name) + QStringLiteral(";;;;")));
    out.append(Folded(QStringLiteral("FN:") + Escape(c.name)));
    line(QStringLiteral("TEL;TYPE=HOME,VOICE"), Escape(c.homeTel));
    line(QStringLiteral("TEL;TYPE=CELL,VOICE"), Escape(c.mobile));
    line(QStringLiteral("TEL;TYPE=WORK,VOICE"), Escape(c.tel));
    line(QStringLiteral("EMAIL;TYPE=INTERNET"), Escape(c.email));
    line(QStringLiteral("X-QQ"), Escape(c.qq));
    line(QStringLiteral("ORG"), Escape(c.company));
    if (!c.address.isEmpty() || !c.postCode.isEmpty())
        line(QStringLiteral("ADR;TYPE=HOME"),
             QStringLiteral(";;%1;;;%2;").arg(Escape(c.address), Escape(c.postCode)));
    line(QStringLiteral("NOTE"), Escape(c.info));
    line(QStringLiteral("CATEGORIES"), Escape(category));
    out.append("END:VCARD\r\n");
    return out;
}

Result<VCardRead> ReadVCardFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return Failure{tr("文件 %1 不存在。").arg(path)};
    // A folder, a device or a pipe would block or never end.
    if (!info.isFile()) return Failure{tr("%1 不是普通文件，不能导入。").arg(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{tr("无法读取文件 %1：%2").arg(path, file.errorString())};
    VCardRead read = ReadVCards(file);
    if (file.error() != QFileDevice::NoError)
        return Failure{tr("无法读取文件 %1：%2").arg(path, file.errorString())};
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

Result<VCardImport> ImportVCardFile(const QString& path, int userId, int type) {
    auto read = ReadVCardFile(path);
    if (!read) return Failure{read.message()};
    auto added = AppendContacts(std::move(read->contacts), userId, type);
    if (!added) return Failure{added.message()};
    return VCardImport{std::move(*added), read->skipped};
}

QString ImportReportText(const VCardImport& import) {
    return tr("已读入并导入 %1 个联系人，跳过 %2 个。").arg(import.added.size()).arg(import.skipped);
}
