// The address book's entries: what is written to which column, whose entries a user sees, and
// the in-memory search, category filter and sort of the list.

#include "addressbook/TxlRecords.h"
#include "addressbook/TxlTable.h"
#include "core/Categories.h"
#include "core/Globals.h"
#include "support/TestSupport.h"

#include <QTest>

#include <memory>

namespace {

// Only name, category, mobile, company, email and address come from the arguments; userId is fixed
// at 1, and id is left for the caller to set. Sample numbers its entries, and
// orderKeptThroughFiltersAndAdditions gives its added entry id 9.
Contact Make(const QString& name, int type, const QString& mobile, const QString& company = {},
             const QString& email = {}, const QString& address = {}) {
    Contact c;
    c.name = name;
    c.type = type;
    c.mobile = mobile;
    c.company = company;
    c.email = email;
    c.address = address;
    c.userId = 1;
    return c;
}

// A and B are the two category values the filters are run with. Anna's -1 matches neither, so she
// shows only when no category is chosen.
constexpr int A = 4, B = 7;

// Five entries whose texts look like wildcards and quotes.
QList<Contact> Sample() {
    // The order of this list is the unsorted display order. Cases that do not sort, and any later
    // showAll without a sort, expect exactly this order.
    QList<Contact> list = {
        Make("张三", A, "13912345678", "朗禾科技", "zs@example.com", "北京市海淀区"),
        Make("李四", B, "13800001111", "50%折扣店", "li_si@example.com"),
        Make("王五", B, "13998765432", "O'Brien & Co", "wangwu@example.com", "上海*路"),
        Make("Anna", -1, "", "a_b", "ANNA@Example.com"),
        Make("赵六", A, "1390", "5000公司", "zhao6@example.com", "\"引号\"街"),
    };
    // Ids 1 to 5 follow list position, so each entry has a distinct id that rowOfId and removal
    // can tell apart.
    for (int i = 0; i < list.size(); ++i) list[i].id = i + 1;
    return list;
}

// The names are read row by row as displayed, so one comparison checks both which entries are
// visible and their order.
QStringList Names(const TxlTable& t) {
    QStringList names;
    for (int r = 0; r < t.rowCount(); ++r) names << t.contactAt(r).name;
    return names;
}

QStringList Columns() {
    QStringList names;
    QSqlQuery q = SqlExec("Pragma table_info(tblTxl)");
    while (q.next()) names << q.value(1).toString();
    return names;
}

}  // namespace

class TestTxlRecords : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;

private slots:
    // Each test starts with a freshly opened data module and user 1 as the current user; cleanup
    // sets the user back to -1 so no test inherits another's user.
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SetCurUser(1);
    }
    void cleanup() {
        data.reset();
        SetCurUser(-1);
    }

    // -- the in-memory list --------------------------------------------------------------

    void search_data() {
        // The field number is cast to SearchField. Index 0 is the name, 3 the mobile, 4 the
        // company, 5 the address and 7 the email, as searchFieldNames confirms.
        QTest::addColumn<int>("field");  // index of the search list
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("category");  // 0: "全部"
        QTest::addColumn<QStringList>("expected");
        const int mobile = 3, company = 4, address = 5, email = 7, name = 0;
        // Only mobiles containing "139" match: 13912345678 (张三), 13998765432 (王五) and 1390 (赵六).
        // 13800001111 and Anna's empty mobile do not. Category A then narrows the result to 张三 and
        // 赵六.
        QTest::newRow("手机 139, 全部")
            << mobile << "139" << 0 << QStringList{"张三", "王五", "赵六"};
        QTest::newRow("手机 139, one category")
            << mobile << "139" << A << QStringList{"张三", "赵六"};
        // Read as a wildcard, "50%" would also match "5000公司". Only the literal "50%折扣店" is
        // expected.
        QTest::newRow("% literally") << company << "50%" << 0 << QStringList{"李四"};
        QTest::newRow("_ literally") << email << "i_s" << 0 << QStringList{"李四"};
        // Read as a wildcard, "_" would match every non-empty company, and all five are non-empty.
        // Only Anna's "a_b" holds a literal underscore.
        QTest::newRow("_ alone") << company << "_" << 0 << QStringList{"Anna"};
        QTest::newRow("single quote") << company << "O'Brien" << 0 << QStringList{"王五"};
        QTest::newRow("double quote") << address << "\"引号\"" << 0 << QStringList{"赵六"};
        // A glob "*" would match every address; only 王五's "上海*路" contains the character itself.
        QTest::newRow("* literally") << address << "*" << 0 << QStringList{"王五"};
        QTest::newRow("letters in either case")
            << email << "anna@EXAMPLE" << 0 << QStringList{"Anna"};
        // The leading blank is not trimmed, so " 张" finds nothing, although "张" alone would find
        // 张三.
        QTest::newRow("text as typed, blank kept") << name << " 张" << 0 << QStringList{};
        QTest::newRow("no match") << name << "钱" << 0 << QStringList{};
    }
    // totalCount stays 5 after every case: the filter hides rows but keeps all five entries.
    void search() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(int, category);
        QFETCH(QStringList, expected);
        TxlTable t;
        t.setContacts(Sample());
        // Category 0 stands for "全部" and becomes nullopt, meaning no category restriction.
        t.filterByText(SearchField(field), text,
                       category ? std::optional<int>(category) : std::nullopt);
        QCOMPARE(Names(t), expected);
        QCOMPARE(t.totalCount(), 5);
    }

    void searchFieldNames() {
        const QStringList expected = {"FName",    "FTel",     "FHomeTel", "FMobile",
                                      "FCompany", "FAddress", "FQQ",      "FEmail"};
        // SearchFieldName gives the column name for each index of the search list, in this order.
        for (int i = 0; i < SearchFieldCount; ++i) QCOMPARE(SearchFieldName(i), expected[i]);
        // Each entry of the list searches the field of its name.
        Contact c;
        // FieldOf must return a reference, since assigning through it fills c. Each field ends up
        // holding its own column name, which proves the index-to-field mapping.
        for (int i = 0; i < SearchFieldCount; ++i) FieldOf(c, SearchField(i)) = expected[i];
        QCOMPARE(c.name, "FName");
        QCOMPARE(c.tel, "FTel");
        QCOMPARE(c.homeTel, "FHomeTel");
        QCOMPARE(c.qq, "FQQ");
        // An index past SearchFieldCount yields an empty string.
        QCOMPARE(SearchFieldName(8), QString());
    }

    // The category filter replaces the earlier text filter rather than adding to it. Category B
    // gives 李四 and 王五, including 李四, whose mobile lacks "139". showAll then clears every filter.
    void categoryFilterReplacesSearchAndShowAllClears() {
        TxlTable t;
        t.setContacts(Sample());
        t.filterByText(ContactField::Mobile, "139", std::nullopt);
        t.filterByCategory(B);
        QCOMPARE(Names(t), (QStringList{"李四", "王五"}));
        t.showAll();
        QCOMPARE(t.rowCount(), 5);
        QVERIFY(!t.filtered());
    }

    void sortByTitle_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("expected");
        // Chinese names in pinyin order, before Latin ones (as Chinese collation has it).
        QTest::newRow("姓名") << int(TxlTable::ColName)
                              << QStringList{"李四", "王五", "张三", "赵六", "Anna"};
        // Empty first, then by text.
        QTest::newRow("手机") << int(TxlTable::ColMobile)
                              << QStringList{"Anna", "李四", "赵六", "张三", "王五"};
        // The company column is no sort key, so the rows keep Sample's order. The mobile case is
        // compared as text: "" (Anna), then "13800001111", "1390", "13912345678", "13998765432".
        // "1390" comes before "13912…" because it is a prefix of it.
        QTest::newRow("单位 does not sort")
            << int(TxlTable::ColCompany) << QStringList{"张三", "李四", "王五", "Anna", "赵六"};
    }
    void sortByTitle() {
        QFETCH(int, column);
        QFETCH(QStringList, expected);
        TxlTable t;
        t.setContacts(Sample());
        t.sortByColumn(column);
        QCOMPARE(Names(t), expected);
    }

    // A sort stays in force across filters, additions and removals. New entries take their sorted
    // place instead of being appended at the end.
    void orderKeptThroughFiltersAndAdditions() {
        TxlTable t;
        t.setContacts(Sample());
        t.sortByColumn(TxlTable::ColName);
        t.filterByCategory(A);
        QCOMPARE(Names(t), (QStringList{"张三", "赵六"}));
        // Added while the filter is on: shown at its place although of another category.
        Contact c = Make("钱七", B, "1");
        c.id = 9;
        // addContact returns the new row. 钱 sorts before 张 and 赵 by pinyin, so 钱七 lands at row 0,
        // even though category B does not pass the current filter.
        QCOMPARE(t.addContact(c), 0);
        QCOMPARE(Names(t), (QStringList{"钱七", "张三", "赵六"}));
        // The next filter treats it like any other.
        t.filterByCategory(A);
        QCOMPARE(Names(t), (QStringList{"张三", "赵六"}));
        t.showAll();
        QCOMPARE(Names(t), (QStringList{"李四", "钱七", "王五", "张三", "赵六", "Anna"}));
        // Row 1 is 钱七 here, so its id 9 is gone afterwards and the total drops back to 5.
        t.removeContactAt(1);
        QCOMPARE(t.rowOfId(9), -1);
        QCOMPARE(t.totalCount(), 5);
        // Sorting again by name changes nothing, which shows the order was already kept.
        t.sortByColumn(TxlTable::ColName);
        QCOMPARE(Names(t), (QStringList{"李四", "王五", "张三", "赵六", "Anna"}));
    }

    // -- the rows --------------------------------------------------------------------------

    void schemaKeepsItsColumnOrder() {
        // The exact column order is compared, so any reordering or added column shows up here.
        QCOMPARE(Columns(),
                 (QStringList{"FID", "FName", "FHomeTel", "FQQ", "FEmail", "FCompany", "FAddress",
                              "FInfo", "FType", "FMobile", "FTel", "FUserID", "FPostCode"}));
    }

    // Every field gets a distinct value, so a value written to the wrong column fails the
    // comparison. The info holds a newline to show it is stored intact.
    void everyValueInItsColumn() {
        Contact c;
        c.name = "张三";
        c.homeTel = "h";
        c.qq = "q";
        c.email = "e";
        c.company = "co";
        c.address = "ad";
        c.info = "第一行\n第二行";
        c.type = A;
        c.mobile = "m";
        c.tel = "t";
        c.userId = 1;
        c.postCode = "100000";
        const auto id = AddContact(c);
        QVERIFY2(id, qPrintable(id.message()));
        QSqlQuery q = SqlExec(
            "Select FName, FHomeTel, FQQ, FEmail, FCompany, FAddress, FInfo, "
            "FType, FMobile, FTel, FUserID, FPostCode From tblTxl Where FID=?",
            {*id});
        QVERIFY(q.next());
        const QVariantList expected = {"张三",           "h", "q", "e", "co", "ad",
                                       "第一行\n第二行", A,   "m", "t", 1,    "100000"};
        // Values are compared as text, so the integer FType and FUserID match their expected
        // numbers.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(q.value(i).toString(), expected[i].toString());
        // An empty field is stored as the empty text.
        c.homeTel.clear();
        // The lambda copies c with the stored id, so c itself stays without an id until expect is
        // built from it below.
        QVERIFY(ChangeContact([&] {
                    Contact d = c;
                    d.id = *id;
                    return d;
                }())
                    .ok());
        // A NULL value would fail the ='' test, so this proves the cleared field is stored as
        // empty text.
        QCOMPARE(SqlInt("Select Count(*) From tblTxl Where FHomeTel='' And FID=?", {*id}), 1);
        const auto loaded = LoadContacts(1);
        QVERIFY(loaded);
        QCOMPARE(loaded->size(), 1);
        Contact expect = c;
        expect.id = *id;
        // The row as loaded equals, field by field, what ChangeContact wrote.
        QCOMPARE(loaded->first(), expect);
    }

    // Records are matched on both id and user. Another user's change fails with
    // RecordNotFoundText, and another user's delete reports success yet removes nothing, as the
    // next check shows.
    void usersSeeOnlyTheirOwn() {
        Contact mine = Make("张三", -1, "1");
        const auto id = AddContact(mine);
        QVERIFY(id);
        QVERIFY(LoadContacts(2)->isEmpty());
        // Another user can neither change nor delete it.
        Contact theirs = mine;
        theirs.id = *id;
        theirs.userId = 2;
        theirs.name = "改了";
        const Status changed = ChangeContact(theirs);
        QVERIFY(!changed);
        QCOMPARE(changed.message(), RecordNotFoundText());
        QVERIFY(DeleteContact(*id, 2).ok());
        QCOMPARE(LoadContacts(1)->first().name, "张三");
        QVERIFY(DeleteContact(*id, 1).ok());
        QVERIFY(LoadContacts(1)->isEmpty());
        // Gone: a second delete is no failure, a change says so.
        QVERIFY(DeleteContact(*id, 1).ok());
        mine.id = *id;
        QCOMPARE(ChangeContact(mine).message(), RecordNotFoundText());
    }

    void sharedCategoriesForEveryUser() {
        // The user 1 row here uses FType 2, like the 朋友 category looked up in tst_vcard's
        // commandLine. 同事, 朋友 and 家人 show for both users, while 球友 shows only for user 1.
        SqlExec("Insert Into tblClass (FName, FType, FUserID) Values ('球友', 2, 1)");
        // LoadCategories takes no user, so the lambda switches the current user first. The last
        // call leaves user 2 current until cleanup.
        const auto namesFor = [](int user) {
            SetCurUser(user);
            const auto categories = LoadCategories(AddressBookCategory);
            QStringList names;
            for (const Category& c : categories.valueOr({})) names << c.name;
            return names;
        };
        const QStringList one = namesFor(1), two = namesFor(2);
        QCOMPARE(one, (QStringList{"同事", "朋友", "家人", "球友"}));
        QCOMPARE(two, (QStringList{"同事", "朋友", "家人"}));
    }

    void appendIsAllOrNothing() {
        QList<Contact> batch = {Make("一", -1, ""), Make("二", -1, ""), Make("三", -1, "")};
        // AppendContacts puts every entry under user 2 and category B, overriding Make's userId 1
        // and type -1. The returned copies carry their new ids, rising in batch order.
        const auto added = AppendContacts(batch, 2, B);
        QVERIFY(added);
        QCOMPARE(added->size(), 3);
        QVERIFY(added->at(0).id > 0 && added->at(2).id > added->at(0).id);
        QCOMPARE(SqlInt("Select Count(*) From tblTxl Where FUserID=2 And FType=?", {B}), 3);
        // The second row of the next batch fails: none of it stays.
        SqlExec(
            "Create Trigger refuse Before Insert On tblTxl When NEW.FName='坏' "
            "Begin Select Raise(Abort, 'refused'); End");
        batch[1].name = "坏";
        // The trigger aborts the insert of "坏" in the middle of the batch. The count stays at 3,
        // so the entries inserted before the failure were rolled back too.
        QVERIFY(!AppendContacts(batch, 2, B));
        QCOMPARE(SqlInt("Select Count(*) From tblTxl"), 3);
    }
};

QTEST_GUILESS_MAIN(TestTxlRecords)
#include "tst_txlrecords.moc"
