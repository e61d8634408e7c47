// The URL manager without its window: who sees and may change which classes and addresses,
// deleting a class with its addresses, names taken literally, links read from drops, the
// addresses handed to the browser, and when the window docks and folds.

#include "core/Globals.h"
#include "platform/dummy/DummyLauncher.h"
#include "support/FakePath.h"
#include "support/TestSupport.h"
#include "urls/UrlDocking.h"
#include "urls/UrlLinks.h"
#include "urls/UrlRecords.h"

#include <QMimeData>
#include <QStringEncoder>
#include <QTest>

#include <memory>

namespace {

// Alice and Bob are two signed-in user ids. User 0 owns the shared, shipped rows, so neither id
// may be 0, and they must differ so each test can tell one user's rows from the other's.
constexpr int Alice = 3;
constexpr int Bob = 4;

// Returns the class names the user sees, in the order LoadUrlClasses gives them. A failed load
// aborts the whole run with its message, so an empty list here can only mean the load succeeded
// with no rows.
QStringList ClassNames(int userId) {
    QStringList names;
    const auto classes = LoadUrlClasses(userId);
    if (!classes) qFatal("%s", qPrintable(classes.message()));
    for (const UrlClass& c : *classes) names << c.name;
    return names;
}

// Lists the display texts of a class's addresses as the given user sees them. As in ClassNames, a
// load error is fatal, so a refused or foreign class must come back as an empty success for the
// tests below to pass.
QStringList UrlTexts(int classId, int userId) {
    QStringList texts;
    const auto urls = LoadUrls(classId, userId);
    if (!urls) qFatal("%s", qPrintable(urls.message()));
    for (const UrlEntry& u : *urls) texts << u.text;
    return texts;
}

// Adds a class for userId and returns its new id, aborting on any refusal, so tests that only need
// a valid class never check the result.
int NewClass(const QString& name, int userId) {
    const auto id = AddUrlClass(name, userId);
    if (!id) qFatal("%s", qPrintable(id.message()));
    return *id;
}

int NewUrl(int classId, const QString& text, int userId) {
    const auto id = AddUrl(classId, QStringLiteral("https://example.cn/") + text, text, userId);
    if (!id) qFatal("%s", qPrintable(id.message()));
    return *id;
}

// Everything both tables hold, to see that a refused change left them alone.
QString Tables() {
    QString all;
    // Ordering by FID makes the string depend only on the rows' contents, so two snapshots of
    // unchanged tables compare equal.
    QSqlQuery q = SqlExec("Select FID, FName, FUserID From tblUrlClass Order By FID");
    while (q.next())
        all += QStringLiteral("C%1|%2|%3;")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    // Address rows follow the class rows with a U prefix. For example, a row with id 7 in class 2
    // owned by user 3 adds "U7|2|<url>|<text>|3;".
    q = SqlExec("Select FID, FClassID, FUrl, FText, FUserID From tblUrl Order By FID");
    while (q.next())
        all += QStringLiteral("U%1|%2|%3|%4|%5;")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toString());
    return all;
}

// Encodes text in the given encoding and prepends a byte order mark only when bom is true. Drop
// payloads are built this way in the byte forms a browser may send.
QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding, bool bom = false) {
    QStringEncoder encode(encoding,
                          bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encode(text);
}

}  // namespace

// init gives each test a fresh data module and cleanup drops it, so rows added in one test never
// reach the next.
class TestUrlRecords : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    int systemClass = -1;  // the first shipped class
    int systemUrl = -1;    // its first shipped address

private slots:
    // Opens a new data module and signs Alice in. It then looks up the lowest-id shared class and
    // the lowest-id shared address within that class. The test fails at once if the shipped data
    // has neither, since several tests act on them.
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SetCurUser(Alice);
        systemClass = SqlInt("Select Min(FID) From tblUrlClass Where FUserID=0");
        // The address is searched only inside systemClass, so systemUrl always belongs to the
        // class the refusal tests use.
        systemUrl =
            SqlInt("Select Min(FID) From tblUrl Where FUserID=0 And FClassID=?", {systemClass});
        QVERIFY(systemClass > 0 && systemUrl > 0);
    }
    void cleanup() { data.reset(); }

    // Each user's list is the shipped rows followed by their own, in the order added. A shared
    // class also accepts private addresses, and only the user who added an address sees it.
    void eachUserSeesTheSharedRowsAndOnlyTheirOwn() {
        const QStringList shipped = ClassNames(Alice);
        QVERIFY(!shipped.isEmpty());
        const int aliceClass = NewClass(QStringLiteral("爱丽丝的"), Alice);
        NewUrl(aliceClass, QStringLiteral("a1"), Alice);
        const int bobClass = NewClass(QStringLiteral("鲍勃的"), Bob);
        NewUrl(bobClass, QStringLiteral("b1"), Bob);
        // Both add to a shared class.
        const QStringList shippedUrls = UrlTexts(systemClass, Alice);
        NewUrl(systemClass, QStringLiteral("a2"), Alice);
        NewUrl(systemClass, QStringLiteral("b2"), Bob);

        // New classes follow the shipped ones. Alice sees the shipped list plus her one class and
        // nothing of Bob's.
        QCOMPARE(ClassNames(Alice), shipped + QStringList{QStringLiteral("爱丽丝的")});
        QCOMPARE(ClassNames(Bob), shipped + QStringList{QStringLiteral("鲍勃的")});
        QCOMPARE(UrlTexts(systemClass, Alice), shippedUrls + QStringList{QStringLiteral("a2")});
        QCOMPARE(UrlTexts(systemClass, Bob), shippedUrls + QStringList{QStringLiteral("b2")});
        // Another user's class shows nothing, even asked for by its id, and takes nothing.
        QCOMPARE(UrlTexts(aliceClass, Bob), QStringList());
        // Bob adding into Alice's class gets the same not-found message that a missing id gets, so
        // the reply does not reveal whether the class exists.
        const auto intruder = AddUrl(aliceClass, QStringLiteral("https://x.cn"), {}, Bob);
        QVERIFY(!intruder);
        QCOMPARE(intruder.message(), QStringLiteral("未找到相关的记录！"));
        // A user who signs up later sees the shared rows at once.
        QCOMPARE(ClassNames(99), shipped);
        QCOMPARE(UrlTexts(systemClass, 99), shippedUrls);
    }

    // Each row gives an operation, whose row it targets and the exact refusal expected. Shared
    // rows get their own messages, while another user's rows and missing ids both get the
    // not-found message.
    void refusedChanges_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("row");  // whose row it is
        QTest::addColumn<QString>("message");
        const QString shared = QStringLiteral("不能修改系统自带网址！");
        const QString notFound = QStringLiteral("未找到相关的记录！");
        QTest::newRow("change a shared address") << "change"
                                                 << "shared" << shared;
        QTest::newRow("delete a shared address") << "delete"
                                                 << "shared"
                                                 << "不能删除系统自带网址！";
        QTest::newRow("delete a shared class") << "deleteClass"
                                               << "shared"
                                               << "不能删除系统自带分类！";
        QTest::newRow("change another user's address") << "change"
                                                       << "other" << notFound;
        QTest::newRow("delete another user's address") << "delete"
                                                       << "other" << notFound;
        QTest::newRow("delete another user's class") << "deleteClass"
                                                     << "other" << notFound;
        QTest::newRow("change a missing address") << "change"
                                                  << "missing" << notFound;
        QTest::newRow("delete a missing class") << "deleteClass"
                                                << "missing" << notFound;
        // User 0 owns the shared rows, yet acting as user 0 still cannot change them.
        QTest::newRow("the shared user changes a shared address") << "change"
                                                                  << "asShared" << shared;
    }
    // Bob's class and address are created first so the "other" rows exist. Ids default to the
    // shared class and address, with Alice acting, and the row kind switches the ids or the user.
    void refusedChanges() {
        QFETCH(QString, operation);
        QFETCH(QString, row);
        QFETCH(QString, message);
        const int bobClass = NewClass(QStringLiteral("鲍勃的"), Bob);
        const int bobUrl = NewUrl(bobClass, QStringLiteral("b1"), Bob);
        int user = Alice;
        int classId = systemClass;
        int urlId = systemUrl;
        if (row == u"other") {
            classId = bobClass;
            urlId = bobUrl;
        } else if (row == u"missing") {
            // 9999 is taken as an id that no row has in a freshly opened module.
            classId = urlId = 9999;
        } else if (row == u"asShared") {
            user = 0;
        }
        // The snapshot is taken after Bob's rows exist, so the comparison covers only the refused
        // call.
        const QString before = Tables();
        Status status;
        if (operation == u"change")
            status = ChangeUrl(urlId, QStringLiteral("https://evil.cn"), QStringLiteral("x"), user);
        else if (operation == u"delete")
            status = DeleteUrl(urlId, user);
        else
            status = DeleteUrlClass(classId, user);
        QVERIFY(!status);
        QCOMPARE(status.message(), message);
        // Besides returning the right message, the refused call must leave both tables exactly as
        // they were.
        QCOMPARE(Tables(), before);
    }

    // The owner can add, change and delete their own rows, and names, addresses and texts are
    // trimmed before they are stored.
    void ownRowsChange() {
        const int cls = NewClass(QStringLiteral("  工作  "), Alice);
        // The query matches only the trimmed name, so a count of 1 shows the surrounding spaces
        // were dropped and the row belongs to Alice.
        QCOMPARE(
            SqlInt("Select Count(*) From tblUrlClass Where FID=? And FName='工作' And FUserID=?",
                   {cls, Alice}),
            1);
        const int url = NewUrl(cls, QStringLiteral("a"), Alice);
        // Both the address and the text are trimmed on change, as the next comparisons check.
        QVERIFY(ChangeUrl(url, QStringLiteral(" https://new.cn "), QStringLiteral(" 新 "), Alice));
        const auto urls = LoadUrls(cls, Alice);
        QVERIFY(urls && urls->size() == 1);
        QCOMPARE(urls->first().url, QStringLiteral("https://new.cn"));
        QCOMPARE(urls->first().text, QStringLiteral("新"));
        QVERIFY(DeleteUrl(url, Alice));
        QCOMPARE(UrlTexts(cls, Alice), QStringList());
        // Nobody signed in adds nothing: a row of user 0 would be a shared one.
        QVERIFY(!AddUrlClass(QStringLiteral("x"), 0));
        QVERIFY(!AddUrl(cls, QStringLiteral("https://x.cn"), {}, 0));
        // An empty name or address is refused.
        QCOMPARE(AddUrlClass(QStringLiteral("  "), Alice).message(),
                 QStringLiteral("请输入分类名称！"));
        QCOMPARE(AddUrl(cls, QStringLiteral(" "), {}, Alice).message(),
                 QStringLiteral("请输入网址！"));
        // Empty braces pass an empty address and text. A change with no address gets the same
        // message as an add with none.
        QCOMPARE(ChangeUrl(url, {}, {}, Alice).message(), QStringLiteral("请输入网址！"));
    }

    // Only web addresses are kept: a double click hands a stored address to the desktop's
    // opener, which would open a local file or run a script address.
    void onlyWebAddressesAreStored_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("stored");
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("desktop entry") << "/usr/share/applications/x.desktop" << false;
        QTest::newRow("an option") << "--help" << false;
        QTest::newRow("without a scheme, as typed") << "www.baidu.com" << true;
        QTest::newRow("mail") << "mailto:zhang@example.cn" << true;
    }
    // The same address goes through both AddUrl and ChangeUrl, so both paths get the same check:
    // both succeed, or both refuse with a message naming the address.
    void onlyWebAddressesAreStored() {
        QFETCH(QString, address);
        QFETCH(bool, stored);
        const int cls = NewClass(QStringLiteral("工作"), Alice);
        const int url = NewUrl(cls, QStringLiteral("a"), Alice);
        const QString before = Tables();
        const auto added = AddUrl(cls, address, QStringLiteral("b"), Alice);
        const Status changed = ChangeUrl(url, address, QStringLiteral("a"), Alice);
        QCOMPARE(added.ok(), stored);
        QCOMPARE(changed.ok(), stored);
        if (stored) {
            // The changed address keeps its place ahead of the newly added one.
            QCOMPARE(UrlTexts(cls, Alice), (QStringList{"a", "b"}));
            QCOMPARE(LoadUrls(cls, Alice)->first().url, address);
            return;
        }
        const QString refusal =
            QStringLiteral("“%1”不是网址，只能保存 http、https、ftp 和 mailto 网址。").arg(address);
        QCOMPARE(added.message(), refusal);
        QCOMPARE(changed.message(), refusal);
        // Neither refused call touched the tables.
        QCOMPARE(Tables(), before);
    }

    // Deleting a class removes that class's addresses and leaves other classes and the shared rows
    // alone.
    void deletingAClassTakesItsAddresses() {
        const int doomed = NewClass(QStringLiteral("旧的"), Alice);
        const int kept = NewClass(QStringLiteral("留下"), Alice);
        NewUrl(doomed, QStringLiteral("d1"), Alice);
        NewUrl(doomed, QStringLiteral("d2"), Alice);
        NewUrl(kept, QStringLiteral("k1"), Alice);
        // The shared address count is taken before the delete, so it shows that no shared rows
        // went with the class.
        const int shared = SqlInt("Select Count(*) From tblUrl Where FUserID=0");
        QVERIFY(DeleteUrlClass(doomed, Alice));
        QCOMPARE(SqlInt("Select Count(*) From tblUrlClass Where FID=?", {doomed}), 0);
        // The count is taken by FClassID directly in the table, so an address of any user left in
        // the deleted class would show up here.
        QCOMPARE(SqlInt("Select Count(*) From tblUrl Where FClassID=?", {doomed}), 0);
        QCOMPARE(UrlTexts(kept, Alice), QStringList{QStringLiteral("k1")});
        QCOMPARE(SqlInt("Select Count(*) From tblUrl Where FUserID=0"), shared);
    }

    void aFailedClassDeleteKeepsItsAddresses() {
        const int cls = NewClass(QStringLiteral("旧的"), Alice);
        NewUrl(cls, QStringLiteral("d1"), Alice);
        // The class row cannot go: its addresses, deleted first, must come back.
        SqlExec(
            "Create Trigger keepClass Before Delete On tblUrlClass "
            "Begin Select Raise(Abort, 'kept'); End");
        const QString before = Tables();
        const Status status = DeleteUrlClass(cls, Alice);
        QVERIFY(!status);
        // The message comes from the failed delete. It is not compared, only required to be
        // non-empty.
        QVERIFY(!status.message().isEmpty());
        QCOMPARE(Tables(), before);
    }

    // Each text carries a quote, a pattern wildcard, a backslash, a statement fragment or
    // non-ASCII characters. Each must be stored and matched as plain characters.
    void namesAreTakenLiterally_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("single quote") << "O'Brien's";
        QTest::newRow("double quote") << "say \"hi\"";
        QTest::newRow("percent") << "100%";
        QTest::newRow("underscore") << "a_b";
        QTest::newRow("asterisk") << "*";
        QTest::newRow("statement") << "x'); Delete From tblUrl; --";
        QTest::newRow("backslash") << "C:\\temp\\";
        QTest::newRow("chinese") << "常用网址";
    }
    void namesAreTakenLiterally() {
        QFETCH(QString, text);
        const int classes = SqlInt("Select Count(*) From tblUrlClass");
        const int urls = SqlInt("Select Count(*) From tblUrl");
        // Stored with a class of a similar name beside it, which must not be touched.
        const int other = NewClass(QStringLiteral("ab"), Alice);
        const int cls = NewClass(text, Alice);
        const auto url = AddUrl(cls, QStringLiteral("https://x.cn/?q=") + text, text, Alice);
        QVERIFY2(url, qPrintable(url.message()));
        // The new class was added last, so it is last in Alice's list.
        QCOMPARE(ClassNames(Alice).last(), text);
        const auto listed = LoadUrls(cls, Alice);
        QVERIFY(listed && listed->size() == 1);
        QCOMPARE(listed->first().text, text);
        QCOMPARE(listed->first().url, QStringLiteral("https://x.cn/?q=") + text);
        // Exactly two classes and one address were added, so a statement fragment in the text
        // changed nothing else.
        QCOMPARE(SqlInt("Select Count(*) From tblUrlClass"), classes + 2);
        QCOMPARE(SqlInt("Select Count(*) From tblUrl"), urls + 1);
        QVERIFY(DeleteUrlClass(cls, Alice));
        // After the delete, "ab" is last again and the address count is back to its start, so only
        // the exact class and its address went.
        QCOMPARE(ClassNames(Alice).last(), QStringLiteral("ab"));
        QCOMPARE(SqlInt("Select Count(*) From tblUrl"), urls);
        QVERIFY(other > 0);
    }

    // formats and payloads are parallel lists that are set into one QMimeData. An empty url means
    // no link is expected. When the drop carries no title, the title equals the url.
    void linksFromDrops_data() {
        QTest::addColumn<QStringList>("formats");  // format, then its data as text or hex
        QTest::addColumn<QByteArrayList>("payloads");
        QTest::addColumn<QString>("url");  // empty: no link
        QTest::addColumn<QString>("title");
        const QString moz = QStringLiteral("text/x-moz-url");
        const QString list = QStringLiteral("text/uri-list");
        const QString plain = QStringLiteral("text/plain");
        const QString page = QStringLiteral("https://www.example.cn/a?b=1");
        // A text/x-moz-url payload is the address, a newline, then the page title.
        const QString pair = page + QStringLiteral("\n示例 – 页面");
        QTest::newRow("moz-url, UTF-16 little endian")
            << QStringList{moz} << QByteArrayList{Utf16(pair, QStringConverter::Utf16LE)} << page
            << "示例 – 页面";
        // A leading byte order mark and a trailing zero character must both be stripped, leaving
        // the same address and title.
        QTest::newRow("moz-url with a byte order mark and a closing zero")
            << QStringList{moz}
            << QByteArrayList{Utf16(pair + QChar(0), QStringConverter::Utf16LE, true)} << page
            << "示例 – 页面";
        QTest::newRow("moz-url, UTF-16 big endian")
            << QStringList{moz} << QByteArrayList{Utf16(pair, QStringConverter::Utf16BE)} << page
            << "示例 – 页面";
        // A UTF-8 payload with CRLF line ends is read too, and the trailing line end is not part
        // of the title.
        QTest::newRow("moz-url in UTF-8 with CRLF")
            << QStringList{moz} << QByteArrayList{(page + "\r\n标题\r\n").toUtf8()} << page
            << "标题";
        // With no title line, the title falls back to the address itself.
        QTest::newRow("moz-url without a title")
            << QStringList{moz} << QByteArrayList{Utf16(page, QStringConverter::Utf16LE)} << page
            << page;
        // When both formats are present, moz-url is used even though the uri list was set first.
        QTest::newRow("moz-url wins over the uri list")
            << QStringList{list, moz}
            << QByteArrayList{"https://other.cn/\r\n", Utf16(pair, QStringConverter::Utf16LE)}
            << page << "示例 – 页面";
        // Lines starting with # are comments in a uri list. The first other line is taken, still
        // percent-encoded, and later lines are ignored.
        QTest::newRow("uri list: the first address, after comments")
            << QStringList{list}
            << QByteArrayList{"# from a browser\r\nhttps://a.cn/x%20y\r\nhttps://b.cn/\r\n"}
            << "https://a.cn/x%20y"
            << "https://a.cn/x%20y";
        QTest::newRow("plain text address")
            << QStringList{plain} << QByteArrayList{"www.example.cn\n"} << "www.example.cn"
            << "www.example.cn";
        // Plain text counts only when the whole trimmed text is an address. A sentence that merely
        // contains one yields no link.
        QTest::newRow("plain text sentence")
            << QStringList{plain} << QByteArrayList{"see https://a.cn for more"} << ""
            << "";
        QTest::newRow("a local file")
            << QStringList{list} << QByteArrayList{"file:///etc/passwd\r\n"} << ""
            << "";
        QTest::newRow("a script link")
            << QStringList{moz}
            << QByteArrayList{Utf16(QStringLiteral("javascript:alert(1)\nx"),
                                    QStringConverter::Utf16LE)}
            << ""
            << "";
        // A refused moz-url does not end the search: the uri list is tried next and its page is
        // used.
        QTest::newRow("a script link in moz-url, a page in the uri list")
            << QStringList{moz, list}
            << QByteArrayList{Utf16(QStringLiteral("javascript:alert(1)\nx"),
                                    QStringConverter::Utf16LE),
                              "https://b.cn/\r\n"}
            << "https://b.cn/"
            << "https://b.cn/";
        QTest::newRow("empty moz-url") << QStringList{moz} << QByteArrayList{QByteArray()} << ""
                                       << "";
        QTest::newRow("nothing") << QStringList{} << QByteArrayList{} << ""
                                 << "";
    }
    // Sets each format with its payload, then checks that LinkFromMime returns a link exactly when
    // a url is expected.
    void linksFromDrops() {
        QFETCH(QStringList, formats);
        QFETCH(QByteArrayList, payloads);
        QFETCH(QString, url);
        QFETCH(QString, title);
        QMimeData mime;
        for (int i = 0; i < formats.size(); ++i) mime.setData(formats[i], payloads[i]);
        const auto link = LinkFromMime(mime);
        QCOMPARE(link.has_value(), !url.isEmpty());
        if (!link) return;
        QCOMPARE(link->url, url);
        QCOMPARE(link->title, title);
    }

    // typed is what the user entered, and opened is the fully encoded string WebAddress should
    // yield. An empty opened means the address is refused.
    void webAddresses_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");  // empty: refused
        // The space in the query comes out percent-encoded as %20.
        QTest::newRow("full address") << "https://www.baidu.com/s?wd=a b"
                                      << "https://www.baidu.com/s?wd=a%20b";
        QTest::newRow("no scheme") << " www.baidu.com "
                                   << "http://www.baidu.com";
        QTest::newRow("host and port") << "example.cn:8080/x"
                                       << "http://example.cn:8080/x";
        QTest::newRow("ftp") << "ftp://ftp.example.cn/pub"
                             << "ftp://ftp.example.cn/pub";
        QTest::newRow("mail") << "mailto:zhang@example.cn"
                              << "mailto:zhang@example.cn";
        // Non-ASCII path characters come out as UTF-8 percent escapes in the encoded form.
        QTest::newRow("chinese path") << "https://zh.wikipedia.org/wiki/网址"
                                      << "https://zh.wikipedia.org/wiki/%E7%BD%91%E5%9D%80";
        QTest::newRow("local file") << "file:///etc/passwd"
                                    << "";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "";
        // A bare local path is refused rather than treated as a file to open.
        QTest::newRow("desktop entry") << "/usr/share/applications/x.desktop"
                                       << "";
        QTest::newRow("an option") << "--help"
                                   << "";
        QTest::newRow("empty") << "  "
                               << "";
    }
    void webAddresses() {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        const auto url = WebAddress(typed);
        QCOMPARE(url.ok(), !opened.isEmpty());
        // The fully encoded form is compared because that is the text handed to the opener.
        if (url) QCOMPARE(url->toString(QUrl::FullyEncoded), opened);
    }

    // The launcher service is replaced by DummyLauncher, which records each call and returns its
    // result field. BROWSER is unset so the first block depends only on the fake PATH.
    void openingGoesThroughTheLauncher() {
        DummyLauncher launcher;
        Service<Launcher>::Override use(launcher);
        qunsetenv("BROWSER");
        {
            // The fake path holds only the named programs. With both present, the opener named
            // first, xdg-open, is chosen.
            FakePath path({QStringLiteral("xdg-open"), QStringLiteral("x-www-browser")});
            QVERIFY(OpenUrl(QStringLiteral("www.baidu.com")));
            QCOMPARE(launcher.calls.size(), 1);
            QCOMPARE(launcher.calls[0].program, path.path(QStringLiteral("xdg-open")));
            // The launcher receives the normalised address as its only argument.
            QCOMPARE(launcher.calls[0].args, QStringList{QStringLiteral("http://www.baidu.com")});

            // Refused before anything starts.
            const Status local = OpenUrl(QStringLiteral("file:///etc/passwd"));
            QVERIFY(!local);
            QCOMPARE(local.message(), QStringLiteral("无法打开网址“file:///etc/passwd”：只能打开 "
                                                     "http、https、ftp 和 mailto 网址。"));
            QCOMPARE(launcher.calls.size(), 1);

            // A launcher reporting failure gives its own message. The result is set back to true
            // so the next block can succeed.
            launcher.result = false;
            QCOMPARE(OpenUrl(QStringLiteral("https://a.cn")).message(),
                     QStringLiteral("无法启动浏览器打开网址“https://a.cn”。"));
            launcher.result = true;
        }
        {
            // Without xdg-open, the browser the user named.
            FakePath path({QStringLiteral("firefox")});
            // With only the program named in BROWSER on the path, that program is launched.
            qputenv("BROWSER", "firefox");
            QVERIFY(OpenUrl(QStringLiteral("https://a.cn")));
            QCOMPARE(launcher.calls.last().program, path.path(QStringLiteral("firefox")));
            qunsetenv("BROWSER");
        }
        {
            // With an empty path and BROWSER unset, OpenUrl fails with its own message before
            // calling the launcher.
            FakePath nothing({});
            launcher.calls.clear();
            QCOMPARE(OpenUrl(QStringLiteral("https://a.cn")).message(),
                     QStringLiteral("没有找到可以打开网址的浏览器。"));
            QVERIFY(launcher.calls.isEmpty());
        }
    }

    // Each row gives the window rectangle, the mouse position, whether the window is folded and
    // whether auto-hide is on, along with the expected step. docked has its top at 0, strip is the
    // folded window two pixels high, and undocked sits one pixel lower.
    void folding_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("mouse");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<bool>("autoHide");
        QTest::addColumn<int>("step");
        const QRect docked(100, 0, 404, 264);
        const QRect strip(100, 0, 404, 2);
        const QRect undocked(100, 1, 404, 264);
        const QPoint away(900, 600);
        const int stay = int(FoldStep::Stay), fold = int(FoldStep::Fold),
                  unfold = int(FoldStep::Unfold);
        // A docked window folds once the mouse is outside it.
        QTest::newRow("docked, mouse leaves") << docked << away << false << true << fold;
        QTest::newRow("docked, mouse over it")
            << docked << QPoint(200, 100) << false << true << stay;
        // With auto-hide off, as while a dialog is open, a docked window stays open.
        QTest::newRow("docked, a dialog is open") << docked << away << false << false << stay;
        // A top of 1 is not docked, so the window does not fold.
        QTest::newRow("one pixel below the edge") << undocked << away << false << true << stay;
        QTest::newRow("folded, mouse away") << strip << away << true << true << stay;
        // The strip QRect(100, 0, 404, 2) covers rows 0 and 1. The mouse at y 1 is inside it and
        // unfolds the window, while y 2 in the next row is just outside.
        QTest::newRow("folded, mouse on the strip")
            << strip << QPoint(300, 1) << true << true << unfold;
        QTest::newRow("folded, mouse just below it")
            << strip << QPoint(300, 2) << true << true << stay;
        // Auto-hide being off does not stop a folded window from unfolding when the mouse reaches
        // it.
        QTest::newRow("folded during a dialog, mouse comes")
            << strip << QPoint(300, 0) << true << false << unfold;
    }
    void folding() {
        QFETCH(QRect, window);
        QFETCH(QPoint, mouse);
        QFETCH(bool, folded);
        QFETCH(bool, autoHide);
        QFETCH(int, step);
        QCOMPARE(int(NextFoldStep(mouse, window, folded, autoHide, 0)), step);
    }

    // DockedTop snaps a top at or above the screen's top edge to that edge and leaves a lower top
    // as it is. For example, -37 on a screen at 0 gives 0, 790 on a screen at 800 gives 800, and
    // 810 stays 810.
    void docking_data() {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("screenTop");
        QTest::addColumn<int>("docked");
        QTest::newRow("above the edge") << -37 << 0 << 0;
        QTest::newRow("at the edge") << 0 << 0 << 0;
        QTest::newRow("below the edge") << 1 << 0 << 1;
        QTest::newRow("second screen, above its edge") << 790 << 800 << 800;
        QTest::newRow("second screen, below its edge") << 810 << 800 << 810;
    }
    void docking() {
        QFETCH(int, top);
        QFETCH(int, screenTop);
        QFETCH(int, docked);
        QCOMPARE(DockedTop(top, screenTop), docked);
    }
};

// The suite runs without creating a GUI application, since none of these tests creates the window.
QTEST_GUILESS_MAIN(TestUrlRecords)
#include "tst_urlrecords.moc"
