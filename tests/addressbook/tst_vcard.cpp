// vCard files: what we write reads back whole, here and in an independent reader (Python's
// vobject); what others write (folded, escaped, older 2.1 files, broken lines, huge photos)
// is read without a crash, a hang or unbounded memory; an import is one transaction; and
// pxa-cli contacts does the same from the command line.

#include "addressbook/VCard.h"
#include "core/Globals.h"
#include "support/Deadline.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// An entry in one line, for comparing:
// name|mobile|home|office|qq|email|company|address|code|remarks
QString Line(const Contact& c) {
    // The field order is mobile, home, office, qq and so on, not the order of Contact's members.
    // Empty fields leave adjacent bars: "张三丰|||||||||ab" is a name, eight empty fields and the
    // remarks "ab".
    return QStringList{c.name,  c.mobile,  c.homeTel, c.tel,      c.qq,
                       c.email, c.company, c.address, c.postCode, c.info}
        .join(u'|');
}

// The buffer is opened read-only before ReadVCards reads from it; the buffer lives only for this
// call.
VCardRead Read(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadVCards(buffer);
}

// Entries whose texts need every escape, long lines to fold, and characters of 1 to 4 bytes.
QList<Contact> Tricky() {
    // The name mixes comma, semicolon and backslash, all of which need escaping. The 40 repeats of
    // 路 push the address line past 75 octets, so it must fold. The emoji takes 4 UTF-8 bytes, each
    // Chinese character 3 and each Latin letter 1. The info mixes \n, \r\n and a literal
    // backslash-n.
    Contact a;
    a.name = "欧阳, 修;\\永叔";
    a.mobile = "139 1234 5678";
    a.homeTel = "010-8888,8";
    a.tel = "021;5678";
    a.qq = "10001";
    a.email = "ou.yang+tag@example.com";
    a.company = "醉翁亭记有限公司，分号; 逗号, 反斜杠\\ 结束";
    a.address = QString("安徽省滁州市琅琊山") + QString(40, QChar(u'路')) + "1号 😀";
    a.postCode = "239000";
    a.info = "环滁皆山也。\n其西南诸峰，林壑尤美，\r\n望之蔚然而深秀者，琅琊也。\\n不是换行";
    // The second entry holds only a name and an email, so empty fields must round-trip as well.
    Contact b;
    b.name = "Anna";
    b.email = "anna@example.com";
    return {a, b};
}

// The absolute path is tried first, then a PATH lookup. An interpreter is accepted only if "import
// vobject" succeeds within 30 s. An empty result makes the vobject tests skip.
QString Python() {
    for (const QString& candidate :
         {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        const QString path =
            candidate.startsWith(u'/') ? candidate : QStandardPaths::findExecutable(candidate);
        if (path.isEmpty() || !QFile::exists(path)) continue;
        QProcess p;
        p.start(path, {"-c", "import vobject"});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return path;
    }
    return {};
}

// The script runs through -c, so args become sys.argv[1:]. On timeout or a non-zero exit the
// result is empty, and stderr is logged on failure. Empty output parses to an empty JSON array,
// which then fails the caller's size check.
QByteArray RunPython(const QString& python, const char* script, const QStringList& args) {
    QProcess p;
    p.start(python, QStringList{"-c", QString::fromUtf8(script)} + args);
    if (!p.waitForFinished(60000)) return {};
    if (p.exitCode() != 0) qWarning("%s", p.readAllStandardError().constData());
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// One JSON object is printed per card. A phone goes to cell or home by its TYPE and to work
// otherwise. Only the first email, x-qq and note are taken, and the ADR types are kept so the
// caller can check that none were written.
const char* ReadWithVobject = R"(
import sys, json, vobject
out = []
with open(sys.argv[1], encoding='utf-8', newline='') as f:
    for card in vobject.readComponents(f.read()):
        d = {'fn': card.fn.value, 'n': card.n.value.family, 'given': card.n.value.given}
        for tel in card.contents.get('tel', []):
            types = [t.upper() for t in tel.params.get('TYPE', [])]
            d['cell' if 'CELL' in types else 'home' if 'HOME' in types else 'work'] = tel.value
        for key in ('email', 'x-qq', 'note'):
            if key in card.contents:
                d[key] = card.contents[key][0].value
        if 'org' in card.contents:
            d['org'] = card.org.value
        if 'adr' in card.contents:
            d['street'] = card.adr.value.street
            d['code'] = card.adr.value.code
            d['adrtypes'] = card.adr.params.get('TYPE', [])
        if 'categories' in card.contents:
            d['categories'] = card.categories.value
        out.append(d)
print(json.dumps(out, ensure_ascii=False))
)";

// The card has three typed phones, an org whose single value contains a semicolon, an address part
// with a comma, a note long enough to fold, an unknown property and a birthday.
const char* WriteWithVobject = R"(
import sys, vobject
c = vobject.vCard()
c.add('fn').value = '欧阳修, 字永叔'
c.add('n').value = vobject.vcard.Name(family='欧阳', given='修')
for number, kind in (('13912345678', 'CELL'), ('010-1234', 'HOME'), ('021-5678', 'WORK')):
    t = c.add('tel')
    t.value = number
    t.type_param = kind
c.add('email').value = 'ouyang@example.com'
c.add('x-qq').value = '10001'
c.add('org').value = ['醉翁亭; 滁州']
c.add('adr').value = vobject.vcard.Address(street='琅琊山路1号, 东门', code='239000')
c.add('note').value = '环滁皆山也。\n其西南诸峰，林壑尤美。' + '长' * 60
c.add('x-unknown').value = 'ignored'
c.add('bday').value = '1007-08-01'
with open(sys.argv[1], 'w', encoding='utf-8', newline='') as f:
    f.write(c.serialize())
)";

// Peak resident memory of this process in kB since the last reset.
long PeakKb() {
    // The VmHWM line reads like "VmHWM:   1234 kB". mid(6) drops the label, and the first word
    // after trimming is the figure. The result is -1 where the file cannot be read or has no such
    // line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}
// The result is true only if the file opens and the one byte is written; when false, hugePhoto
// reports no memory figure.
bool ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

}  // namespace

class TestVCard : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    // One temporary directory serves every test of the object, so each test uses its own file
    // names inside it.
    QTemporaryDir dir;

private slots:
    // Unlike tst_txlrecords, no current user is set; calls here pass the user explicitly.
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
    }
    void cleanup() { data.reset(); }

    void roundTrip() {
        QByteArray file;
        // Both entries get the category text "同事, 朋友", whose comma must be escaped in the output.
        for (const Contact& c : Tricky()) file += VCardOf(c, "同事, 朋友");
        // Lines of at most 75 octets, CRLF, each a whole UTF-8 text.
        for (const QByteArray& line : file.split('\n')) {
            if (line.isEmpty()) continue;
            QVERIFY2(line.endsWith('\r'), line.constData());
            QVERIFY2(line.size() - 1 <= 75, line.constData());
            // Each physical line is decoded on its own, so a fold that split a multibyte character
            // would register as a UTF-8 error.
            QStringDecoder utf8(QStringDecoder::Utf8);
            (void)utf8.decode(line);
            QVERIFY2(!utf8.hasError(), line.constData());
        }
        const VCardRead read = Read(file);
        QCOMPARE(read.skipped, 0);
        QCOMPARE(read.contacts.size(), 2);
        Contact expected = Tricky().first();
        // The reader returns line breaks as \n, so the \r\n written into the remarks comes back as
        // \n.
        expected.info.replace("\r\n", "\n");
        QCOMPARE(Line(read.contacts[0]), Line(expected));
        QCOMPARE(Line(read.contacts[1]), Line(Tricky()[1]));
    }

    void read_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");  // Line() of each entry
        QTest::addColumn<int>("skipped");
        // card wraps a body in BEGIN, VERSION:3.0 and END lines ending in CRLF; the body supplies
        // its own CRLFs.
        const auto card = [](const QByteArray& body) {
            return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "END:VCARD\r\n";
        };
        // A continuation line starts with a space or a tab. The break and that one character are
        // removed, so "张", "三" and "丰" join into 张三丰.
        QTest::newRow("folded with space and tab")
            << card("FN:张\r\n 三\r\n\t丰\r\nNOTE:a\r\n b\r\n") << QStringList{"张三丰|||||||||ab"}
            << 0;
        QTest::newRow("escapes")
            << card("FN:a\\,b\\;c\\\\d\r\nNOTE:x\\ny\\Nz\\q\r\nORG:甲\\;乙;丙\r\n")
            << QStringList{"a,b;c\\d||||||甲;乙;丙|||x\ny\nz\\q"} << 0;
        QTest::newRow("broken line and unknown properties ignored")
            << card(
                   "FN:李四\r\nthis line is broken\r\nX-FOO;BAR=1:baz\r\nPHOTO;ENCODING=b:AAAA\r\n"
                   "TEL;TYPE=CELL:139\r\n")
            << QStringList{"李四|139||||||||"} << 0;
        // Traced: item1. is stripped, HOME 1 goes to home and work 2 to office. The untyped TEL 3
        // takes the free mobile, so CELL 4 finds it taken and goes to the remarks as "电话：4". The
        // fax and the second email go there too, and IMPP qq:777 fills the QQ field.
        QTest::newRow("phone kinds, group prefix, extras into remarks")
            << card(
                   "FN:王五\r\nitem1.TEL;TYPE=HOME:1\r\nTEL;TYPE=work,voice:2\r\nTEL:3\r\n"
                   "TEL;CELL:4\r\nTEL;TYPE=FAX:5\r\nEMAIL:a@b\r\nEMAIL:c@d\r\n"
                   "IMPP:qq:777\r\nNOTE:备注\r\n")
            << QStringList{"王五|3|1|2|777|a@b||||备注\n电话：4\n传真：5\nEmail：c@d"} << 0;
        // The first ADR fills the address in Chinese order, country + city + street ("中国北京海淀路1号"),
        // with 100080 as the code. The second goes to the remarks in Western order, with its code
        // after the country.
        QTest::newRow("address parts and code")
            << card("FN:a\r\nADR;TYPE=WORK:;;海淀路1号;北京;;100080;中国\r\n"
                    "ADR:;;Main St 1;Springfield;IL;62701;USA\r\n")
            << QStringList{"a|||||||中国北京海淀路1号|100080|地址：Main St 1, Springfield, IL, USA 62701"} << 0;
        // Without FN the name comes from N: Chinese parts join family then given, while Latin ones
        // read prefix, given, family, giving "Dr. John Smith".
        QTest::newRow("name from N")
            << card("N:张;三;;;\r\n") + card("N:Smith;John;;Dr.;\r\n")
            << QStringList{"张三|||||||||", "Dr. John Smith|||||||||"} << 0;
        // A card with only a phone is named by that phone. The note-only card and the card with a
        // blank FN are skipped, which makes 2.
        QTest::newRow("no name: called by what it holds, or skipped")
            << card("TEL;TYPE=CELL:13800138000\r\n") + card("NOTE:只有备注\r\n") + card("FN: \r\n")
            << QStringList{"13800138000|13800138000||||||||"} << 2;
        // The second card ends without END:VCARD, so it counts as skipped rather than read.
        QTest::newRow("cut off before its end") << card("FN:甲\r\n") + "BEGIN:VCARD\r\nFN:乙\r\n"
                                                << QStringList{"甲|||||||||"} << 1;
        // The stray line and the END without a BEGIN are ignored, and keywords match in lower case
        // too.
        QTest::newRow("stray lines, end without begin, lower case")
            << QByteArray("junk\r\nEND:VCARD\r\nbegin:vcard\r\nfn:丙\r\nend:vcard\r\n")
            << QStringList{"丙|||||||||"} << 0;
        // A leading UTF-8 byte-order mark is dropped, and bare LF line ends are accepted.
        QTest::newRow("byte-order mark, LF ends")
            << QByteArray(
                   "\xEF\xBB\xBF"
                   "BEGIN:VCARD\nVERSION:3.0\nFN:丁\nEND:VCARD\n")
            << QStringList{"丁|||||||||"} << 0;
        // The card nested after AGENT is passed over whole, so its TEL:9 is not taken, while the
        // outer TEL:1 after it still is.
        QTest::newRow("embedded card ignored")
            << card("FN:戊\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:秘书\r\nTEL:9\r\nEND:VCARD\r\nTEL:1\r\n")
            << QStringList{"戊|1||||||||"} << 0;
        QStringEncoder gb("GB2312");
        // toHex('=') puts '=' only between bytes, hence the "=" prepended in the card text.
        const QByteArray name = QByteArray(gb.encode(QStringLiteral("张三"))).toHex('=').toUpper();
        const QByteArray note =
            QByteArray(gb.encode(QStringLiteral("第一行\r\n第二行"))).toHex('=').toUpper();
        // note.left(11) is four bytes written as "XX=XX=XX=XX". mid(12) skips the separator at
        // index 11, and "=\r\n=" inserts a soft line break and then restores that separator. NOTE
        // uses the bare 2.1 parameter QUOTED-PRINTABLE. The \r\n is encoded inside the value, so
        // it is kept.
        QTest::newRow("vCard 2.1, quoted-printable GB2312 with soft breaks")
            << "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=GB2312;ENCODING=QUOTED-PRINTABLE:=" + name +
                   "\r\nNOTE;CHARSET=GB2312;QUOTED-PRINTABLE:=" + note.left(11) +
                   "=\r\n=" + note.mid(12) + "\r\nTEL;CELL;VOICE:139\r\nEND:VCARD\r\n"
            << QStringList{"张三|139||||||||第一行\r\n第二行"} << 0;
        // A file with no bytes gives no contacts and no skipped cards; as a file import it
        // succeeds, unlike notAVCard's noise.
        QTest::newRow("empty file") << QByteArray() << QStringList{} << 0;

        // Phones label GBK as GB2312: 镕 is not in GB2312.
        QStringEncoder gbk("GB18030");
        const QByteArray zhu = gbk.encode(QStringLiteral("朱镕基"));
        // The FN is quoted-printable, the ORG raw 8-bit bytes; both decode with characters outside
        // GB2312.
        QTest::newRow("GBK labelled GB2312, quoted-printable and 8-bit")
            << card("FN;CHARSET=GB2312;ENCODING=QUOTED-PRINTABLE:=" + zhu.toHex('=').toUpper() +
                    "\r\nORG;CHARSET=GB2312:" + gbk.encode(QStringLiteral("堃喆公司")) + "\r\n")
            << QStringList{"朱镕基||||||堃喆公司|||"} << 0;
        // A 2.1 card missing its END closes at the next BEGIN and is read, not skipped.
        QTest::newRow("a card without its end is over where the next begins")
            << "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:没结尾\r\nTEL;CELL:1\r\n" + card("FN:甲\r\n") +
                   card("FN:乙\r\n")
            << QStringList{"没结尾|1||||||||", "甲|||||||||", "乙|||||||||"} << 0;
        // A soft break followed by a folded line joins both. In the second note, "= " and "=1" are
        // not valid hex and stay as written, =2D becomes "-", and the final soft-break "=" is
        // dropped. The two notes join with \n.
        QTest::newRow("quoted-printable soft break before a folded line")
            << card(
                   "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=94=B5=E8=AF=9D=\r\n "
                   "13800138000=\r\n"
                   "\t=E5=8F=B7\r\nFN:丙\r\nNOTE;QUOTED-PRINTABLE:a=\r\n= b=2D=1=\r\n")
            << QStringList{"丙|||||||||电话13800138000号\na= b-=1"} << 0;
        // The tel: scheme is stripped, including the upper-case "TEL:". The quoted TYPE list is
        // split, ";ext=8" becomes " 转8", and %2B and %20 decode to "+" and a blank.
        QTest::newRow("vCard 4.0 tel URIs")
            << QByteArray(
                   "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:丁\r\n"
                   "TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+86-138-0013-8000\r\n"
                   "TEL;VALUE=uri;TYPE=work;PREF=1:tel:+86-10-6275-1234;ext=8\r\n"
                   "TEL;TYPE=home:TEL:%2B86%2010%201234\r\nEND:VCARD\r\n")
            << QStringList{"丁|+86-138-0013-8000|+86 10 1234|+86-10-6275-1234 转8||||||"} << 0;
        // Extra properties follow the note in the remarks, each with a label. 19800415 becomes
        // 1980-04-15, --0501 becomes 05-01 and the URL's escaped colon is unescaped, while a text
        // BDAY is kept as written.
        QTest::newRow("birthday, web site, title, nickname into the remarks")
            << card("FN:戊\r\nNOTE:老同学\r\nBDAY:19800415\r\nURL:http\\://example.com/~wu\r\n"
                    "TITLE:经理\r\nNICKNAME:小戊,阿戊\r\nANNIVERSARY:--0501\r\nROLE:采购\r\n"
                    "BDAY;VALUE=text:大约 1980 年\r\nIMPP:xmpp:wu@example.com\r\n")
            << QStringList{"戊|||||||||老同学\n生日：1980-04-15\n网址：http://example.com/~wu\n"
                           "职务：经理\n昵称：小戊,阿戊\n纪念日：05-01\n角色：采购\n生日：大约 1980 年\n"
                           "即时通讯：xmpp:wu@example.com"}
            << 0;
        // The trailing empty units are dropped, and the organisation keeps its unit after a ";".
        QTest::newRow("organisation and units kept apart")
            << card("FN:己\r\nORG:朗禾科技;研发部;;\r\n")
            << QStringList{"己||||||朗禾科技;研发部|||"} << 0;
    }
    void read() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        QFETCH(int, skipped);
        const VCardRead read = Read(file);
        QStringList lines;
        for (const Contact& c : read.contacts) lines << Line(c);
        // Every entry's Line is compared in file order, then the count of skipped cards.
        QCOMPARE(lines, expected);
        QCOMPARE(read.skipped, skipped);
    }

    // What has no place is counted by kind and named in the report; what only describes the
    // file (version, stamps, ids) is not. Hundreds of long notes are read in one pass and
    // kept up to the limit of the remarks, the rest counted.
    void droppedIsReported() {
        // PRODID, UID, REV and VERSION describe the file and must not appear among the dropped
        // items, and neither do CATEGORIES or LABEL.
        QByteArray file =
            "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//phone//EN\r\nUID:1\r\nREV:2024\r\n"
            "FN:庚\r\nPHOTO;ENCODING=b:AAAA\r\nX-FOO:1\r\nX-FOO:2\r\nGENDER:M\r\n"
            "CATEGORIES:朋友\r\nLABEL:北京\r\n";
        // 400 notes of 6000 characters far exceed the remarks limit. How many fit is read from the
        // result rather than fixed: notes are joined by \n, so their count is the number of
        // newlines plus one, and each kept note must be whole.
        const QString note(6000, QChar(u'记'));
        for (int i = 0; i < 400; ++i) file += "NOTE:" + note.toUtf8() + "\r\n";
        file += "END:VCARD\r\n";
        const VCardRead read = Read(file);
        QCOMPARE(read.contacts.size(), 1);
        const QString info = read.contacts.first().info;
        QVERIFY(info.size() <= 64 * 1024);
        const int notesKept = int(info.count(u'\n')) + 1;
        QVERIFY(notesKept > 1);
        QCOMPARE(info, QStringList(notesKept, note).join(u'\n'));
        // Known kinds are keyed by a Chinese label and X- properties by their own name; the two
        // X-FOO lines count as 2.
        const QMap<QString, int> expected{
            {"照片", 1}, {"X-FOO", 2}, {"性别", 1}, {"备注", 400 - notesKept}};
        QCOMPARE(read.dropped, expected);

        VCardImport import;
        import.added = read.contacts;
        import.dropped = read.dropped;
        // The total is 1 photo + 2 X-FOO + 1 gender + (400 − notesKept) notes = 404 − notesKept.
        // QMap keeps its keys sorted, which fixes the order in which the report lists them.
        QCOMPARE(
            ImportReportText(import),
            QString("已读入并导入 1 个联系人，跳过 0 个。\n通讯录中没有栏目存放的 %1 项内容未导入："
                    "X-FOO 2 项、备注 %2 项、性别 1 项、照片 1 项。")
                .arg(404 - notesKept)
                .arg(400 - notesKept));
    }

    // Bytes that hold no card are no vCard file: said so, and nothing imported; an empty file
    // holds no contacts.
    void notAVCard() {
        const QString noise = dir.filePath("noise.vcf");
        QByteArray bytes;
        // 4096 bytes come from a fixed formula; no run of them forms BEGIN:VCARD, so the import
        // must fail with a message naming the file.
        for (int i = 0; i < 4096; ++i) bytes += char((i * 7919 + 13) % 256);
        QVERIFY(WriteFile(noise, bytes));
        // The arguments are the path, the user and the category; -1 here, while
        // importAppendsUnderTheGroupAndReports passes 5 and finds it in FType.
        const auto imported = ImportVCardFile(noise, 1, -1);
        QVERIFY(!imported);
        QCOMPARE(imported.message(),
                 noise + " 不是 vCard 文件：其中没有一张联系人名片（BEGIN:VCARD）。");
        QCOMPARE(SqlInt("Select Count(*) From tblTxl"), 0);
        const QString empty = dir.filePath("empty.vcf");
        QVERIFY(WriteFile(empty, QByteArray()));
        const auto none = ImportVCardFile(empty, 1, -1);
        QVERIFY(none);
        QCOMPARE(ImportReportText(*none), "已读入并导入 0 个联系人，跳过 0 个。");
    }

    // Reading can be stopped between chunks; it is told the bytes read so far.
    void progressAndCancel() {
        QByteArray file;
        // 2000 copies of the tricky card make the file large enough for the reader to report
        // progress several times.
        for (int i = 0; i < 2000; ++i) file += VCardOf(Tricky()[0]);
        QList<qint64> told;
        VCardRead read = [&] {
            QBuffer buffer(&file);
            buffer.open(QIODevice::ReadOnly);
            return ReadVCards(buffer, [&told](qint64 done) {
                told << done;
                return true;
            });
        }();
        QCOMPARE(read.contacts.size(), 2000);
        QVERIFY(!read.cancelled);
        QVERIFY(told.size() > 2);
        // The last report equals the file size, and the reports never decrease.
        QCOMPARE(told.last(), file.size());
        QVERIFY(std::is_sorted(told.begin(), told.end()));

        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        // The callback returns false once 100000 bytes are done; the reader stops, flags the
        // result as cancelled and returns fewer than 2000 contacts.
        read = ReadVCards(buffer, [](qint64 done) { return done < 100000; });
        QVERIFY(read.cancelled);
        QVERIFY(read.contacts.size() < 2000);
    }

    // N in its parts: a Chinese name's family name is its first character, or its first two
    // for a two-character family name; a Western one's is its last word.
    void exportNameParts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("n");
        QTest::newRow("chinese") << "张三"
                                 << "N:张;三;;;";
        QTest::newRow("two-character family name") << "欧阳修"
                                                   << "N:欧阳;修;;;";
        // Two characters alone split one and one, even when they could form a two-character family
        // name.
        QTest::newRow("two characters only") << "司马"
                                             << "N:司;马;;;";
        // An explicit blank splits family from given name.
        QTest::newRow("written apart") << "张 小明"
                                       << "N:张;小明;;;";
        // The last word is the family name, the first the given name, and the words between go to
        // additional names.
        QTest::newRow("western") << "Mary Ann Lee"
                                 << "N:Lee;Mary;Ann;;";
        // A single Latin word fills the given name and leaves the family empty.
        QTest::newRow("one word") << "Anna"
                                  << "N:;Anna;;;";
        // The comma is escaped inside the given-name part.
        QTest::newRow("escaped") << "李,四"
                                 << "N:李;\\,四;;;";
    }
    void exportNameParts() {
        QFETCH(QString, name);
        QFETCH(QString, n);
        Contact c;
        c.name = name;
        c.address = "海淀路1号";
        c.company = "朗禾科技;研发部";
        const QByteArray card = VCardOf(c);
        // The address fills the street part of ADR, and the company's ";" separates organisation
        // from unit unescaped; reading the card back must give the same entry.
        QVERIFY2(card.contains("\r\n" + n.toUtf8() + "\r\n"), card.constData());
        QVERIFY2(card.contains("\r\nADR:;;海淀路1号;;;;\r\n"), card.constData());
        QVERIFY2(card.contains("\r\nORG:朗禾科技;研发部\r\n"), card.constData());
        QCOMPARE(Line(Read(card).contacts.value(0)), Line(c));
    }

    // A 10 MB photo, folded as phones write it and once more on a single line: passed over in
    // bounded memory, the card read.
    void hugePhoto() {
        const QString path = dir.filePath("photo.vcf");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The name and the phone come before and after the photos, so the card is found only
            // if both photos are passed over correctly.
            f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:大头照\r\nPHOTO;ENCODING=b;TYPE=JPEG:");
            // Each folded line is 74 'A's + CRLF + a blank = 77 bytes, written 10 MiB / 77 times,
            // so the folded photo is about 10 MiB.
            const QByteArray line = QByteArray(74, 'A') + "\r\n ";
            for (int i = 0; i < 10 * 1024 * 1024 / 77; ++i) f.write(line);
            // X-PHOTO is written as ten 1 MiB chunks on one physical line, with no fold at all.
            f.write("AA\r\nTEL;TYPE=CELL:139\r\nX-PHOTO:");
            const QByteArray chunk(1 << 20, 'B');
            for (int i = 0; i < 10; ++i) f.write(chunk);
            f.write("\r\nEMAIL:big@example.com\r\nEND:VCARD\r\n");
        }
        // The reader runs under a 20 s deadline; answer is empty if it hangs or crashes.
        const std::optional<QString> answer = RunWithDeadline(
            [path] {
                const bool measured = ResetPeak();
                const long before = PeakKb();
                const auto read = ReadVCardFile(path);
                const long grown = PeakKb() - before;
                if (!read || read->contacts.size() != 1) return QString("not read");
                // " +NkB" is appended only when the peak reset worked; otherwise no memory figure
                // is reported.
                return Line(read->contacts.first()) +
                       (measured ? QString(" +%1kB").arg(grown) : "");
            },
            20000);
        QVERIFY2(answer, "the reader hung or crashed");
        QVERIFY2(answer->startsWith("大头照|139||||big@example.com|"), qPrintable(*answer));
        // Under AddressSanitizer freed memory is held back on purpose: the figure says nothing.
        // (GCC says it is on by a macro, clang through __has_feature.)
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PXA_UNDER_ASAN
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(PXA_UNDER_ASAN)
        if (answer->contains(" +")) {
            // section takes the text after " +" and chopped(2) removes "kB". The peak must grow by
            // less than 4 MiB although the file holds about 20 MiB of photo data.
            const long grown = answer->section(" +", 1).chopped(2).toLong();
            QVERIFY2(grown < 4 * 1024, qPrintable(*answer));
        }
#endif
    }

    void notARegularFile() {
        const QString fifo = dir.filePath("fifo.vcf");
        QVERIFY(MakeFifo(fifo));
        // Opening a FIFO for reading blocks until a writer appears, so the reader must reject it
        // without waiting; the deadline turns a wait into an empty answer.
        const std::optional<QString> answer =
            RunWithDeadline([fifo] { return ReadVCardFile(fifo).message(); });
        QVERIFY2(answer, "waited on a pipe");
        QVERIFY2(answer->contains("不是普通文件"), qPrintable(*answer));
        QVERIFY(ReadVCardFile(dir.filePath("missing.vcf")).message().contains("不存在"));
        // A directory is no importable file either.
        QVERIFY(!ImportVCardFile(dir.path(), 1, -1));
    }

    void importAppendsUnderTheGroupAndReports() {
        const QString path = dir.filePath("import.vcf");
        // The middle card has no name and nothing to name it by, so it is skipped while both
        // entries around it are imported.
        QVERIFY(WriteFile(path, VCardOf(Tricky()[0]) + "BEGIN:VCARD\r\nNOTE:x\r\nEND:VCARD\r\n" +
                                    VCardOf(Tricky()[1])));
        const auto imported = ImportVCardFile(path, 2, 5);
        QVERIFY2(imported, qPrintable(imported.message()));
        QCOMPARE(imported->added.size(), 2);
        QCOMPARE(imported->skipped, 1);
        QCOMPARE(ImportReportText(*imported), "已读入并导入 2 个联系人，跳过 1 个。");
        QCOMPARE(SqlInt("Select Count(*) From tblTxl Where FUserID=2 And FType=5"), 2);
        // LoadContacts(2) lists the entries in import order, so its second row carries the second
        // imported id.
        QCOMPARE(LoadContacts(2)->at(1).id, imported->added.at(1).id);
        // Nothing of a file that cannot be stored.
        SqlExec(
            "Create Trigger refuse Before Insert On tblTxl When NEW.FName='Anna' "
            "Begin Select Raise(Abort, 'refused'); End");
        // The trigger refuses Anna, the last card, and user 3 ends with no rows, not even the
        // first entry.
        QVERIFY(!ImportVCardFile(path, 3, -1));
        QCOMPARE(SqlInt("Select Count(*) From tblTxl Where FUserID=3"), 0);
    }

    void exportIsReadByVobject() {
        const QString python = Python();
        if (python.isEmpty())
            QSKIP("python3 with vobject (Debian python3-vobject) is not installed");
        const QString path = dir.filePath("ours.vcf");
        QList<Contact> contacts = Tricky();
        // Category 4 is looked up in the map passed to WriteVCardFile, and its comma-holding text
        // must reach vobject as one category.
        contacts[0].type = 4;
        QVERIFY(WriteVCardFile(path, contacts, {{4, "同事, 老友"}}).ok());
        const QByteArray json = RunPython(python, ReadWithVobject, {path});
        const QJsonArray cards = QJsonDocument::fromJson(json).array();
        QCOMPARE(cards.size(), 2);
        const QJsonObject a = cards[0].toObject();
        const Contact& c = contacts[0];
        QCOMPARE(a["fn"].toString(), c.name);
        QCOMPARE(a["n"].toString(), "欧阳");
        // The name begins with the two-character family name 欧阳, so the given name is the rest.
        QCOMPARE(a["given"].toString(), c.name.mid(2));
        QCOMPARE(a["cell"].toString(), c.mobile);
        QCOMPARE(a["home"].toString(), c.homeTel);
        QCOMPARE(a["work"].toString(), c.tel);
        QCOMPARE(a["x-qq"].toString(), c.qq);
        QCOMPARE(a["email"].toString(), c.email);
        // The company's ";" parts its organisation from its unit.
        QCOMPARE(a["org"].toArray(),
                 (QJsonArray{c.company.section(u';', 0, 0), c.company.section(u';', 1)}));
        QCOMPARE(a["street"].toString(), c.address);
        // The ADR is written without a TYPE parameter.
        QCOMPARE(a["adrtypes"].toArray(), QJsonArray{});
        QCOMPARE(a["code"].toString(), c.postCode);
        QCOMPARE(a["note"].toString(), QString(c.info).replace("\r\n", "\n"));
        QCOMPARE(a["categories"].toArray(), QJsonArray{"同事, 老友"});
        QCOMPARE(cards[1].toObject()["email"].toString(), "anna@example.com");
    }

    void vobjectFileImports() {
        const QString python = Python();
        if (python.isEmpty())
            QSKIP("python3 with vobject (Debian python3-vobject) is not installed");
        const QString path = dir.filePath("theirs.vcf");
        // The path exists only if the script ran; the exists check catches a failed run.
        RunPython(python, WriteWithVobject, {path});
        QVERIFY(QFile::exists(path));
        const auto imported = ImportVCardFile(path, 1, -1);
        QVERIFY2(imported, qPrintable(imported.message()));
        QCOMPARE(imported->skipped, 0);
        QCOMPARE(imported->added.size(), 1);
        Contact expected;
        expected.name = "欧阳修, 字永叔";
        expected.mobile = "13912345678";
        expected.homeTel = "010-1234";
        expected.tel = "021-5678";
        expected.email = "ouyang@example.com";
        expected.qq = "10001";
        expected.company = "醉翁亭; 滁州";
        expected.address = "琅琊山路1号, 东门";
        expected.postCode = "239000";
        // The birthday goes to the remarks after the note. X-UNKNOWN is the only property counted
        // as dropped, and the org value's inner ";" keeps the company whole.
        expected.info = "环滁皆山也。\n其西南诸峰，林壑尤美。" + QString(60, QChar(u'长')) +
                        "\n生日：1007-08-01";
        QCOMPARE(Line(imported->added.first()), Line(expected));
        QCOMPARE(imported->dropped, (QMap<QString, int>{{"X-UNKNOWN", 1}}));
    }

    void commandLine() {
        // Users 3 (Ann) and 4 (Bob) are made here for the command line to find by name. The export
        // below names "ann" in lower case and succeeds.
        SqlExec("Insert Into tblUser(FID, FName) Values(3, 'Ann')");
        SqlExec("Insert Into tblUser(FID, FName) Values(4, 'Bob')");
        for (Contact c : Tricky()) {
            c.userId = 3;
            QVERIFY(AddContact(c));
        }
        const QString file = dir.filePath("cli.vcf");
        // The lambda runs the contacts subcommand with the given arguments. Stdout and stderr are
        // returned concatenated, and the exit code is the result.
        const auto cli = [](const QStringList& args, QByteArray* out = nullptr) {
            QProcess p;
            p.start(PXA_CLI, QStringList{"contacts"} + args);
            p.waitForFinished(60000);
            if (out) *out = p.readAllStandardOutput() + p.readAllStandardError();
            return p.exitCode();
        };
        QByteArray out;
        QCOMPARE(cli({"export", "--data", DataPath, "--user", "ann", file}, &out), 0);
        // The export's output must mention the count 2 of written entries.
        QVERIFY2(out.contains("2"), out.constData());
        QCOMPARE(
            cli({"import", "--data", DataPath, "--user", "Bob", "--group", "朋友", file}, &out), 0);
        QCOMPARE(QString::fromUtf8(out).trimmed(), "已读入并导入 2 个联系人，跳过 0 个。");
        // The group named on the command line is stored as the id of the 朋友 row in tblClass with
        // FType 2.
        const int friends = SqlInt("Select FID From tblClass Where FName='朋友' And FType=2");
        QCOMPARE(SqlInt("Select Count(*) From tblTxl Where FUserID=4 And FType=?", {friends}), 2);
        Contact original = LoadContacts(3)->first();
        // The round trip through the file turns the remarks' \r\n into \n.
        original.info.replace("\r\n", "\n");
        QCOMPARE(Line(LoadContacts(4)->first()), Line(original));
        // Exit code 1 for an unknown user, an unknown group and a missing file; 2 for an export
        // without a file and for the unknown subcommand "merge".
        QCOMPARE(cli({"import", "--data", DataPath, "--user", "nobody", file}), 1);
        QCOMPARE(cli({"import", "--data", DataPath, "--user", "Bob", "--group", "无此类", file}),
                 1);
        QCOMPARE(cli({"import", "--data", DataPath, "--user", "Bob", dir.filePath("none.vcf")}), 1);
        QCOMPARE(cli({"export", "--data", DataPath, "--user", "Bob"}), 2);
        QCOMPARE(cli({"merge", "--data", DataPath, "--user", "Bob", file}), 2);
    }

    // The demo folder holds records the windows show: a work log, an address book and a safe
    // for the first user, readable through the command line.
    void demoData() {
        const QString folder = dir.filePath("demo");
        QProcess p;
        p.start(PXA_CLI, {"demo-data", folder});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        {
            // The separate connection "demo" leaves the data module's own database untouched. The
            // inner scope destroys db and its queries before removeDatabase, as Qt requires of a
            // connection being removed.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "demo");
            db.setDatabaseName(folder + "/data.db");
            QVERIFY(db.open());
            // Each table needs at least 4 rows for user 1, in at least 2 categories that exist in
            // tblClass.
            for (const char* table : {"tblWorkLog", "tblTxl", "tblPrivate"}) {
                QSqlQuery q(db);
                QVERIFY(
                    q.exec(QString("Select Count(*), Count(Distinct FType) From %1 Where FUserID=1 "
                                   "And FType In (Select FID From tblClass)")
                               .arg(table)));
                QVERIFY(q.next());
                QVERIFY2(q.value(0).toInt() >= 4, table);
                QVERIFY2(q.value(1).toInt() >= 2, table);
            }
            QSqlQuery q(db);
            // No stored password may be empty or contain "demo" as plain text.
            QVERIFY(q.exec("Select Count(*) From tblPrivate Where FPw='' Or FPw Like '%demo%'"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);  // enciphered
        }
        QSqlDatabase::removeDatabase("demo");
        const QString file = dir.filePath("demo.vcf");
        // The demo's first user is named 张三, and the export must yield at least 4 contacts.
        p.start(PXA_CLI, {"contacts", "export", "--data", folder, "--user", "张三", file});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const auto read = ReadVCardFile(file);
        QVERIFY(read);
        QVERIFY(read->contacts.size() >= 4);
    }
};

QTEST_GUILESS_MAIN(TestVCard)
#include "tst_vcard.moc"
