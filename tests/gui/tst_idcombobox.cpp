/*
 * Tests TkmwIDComboBox filled from tblClass. init rebuilds the table with four rows and makes user
 * 3 the current user. LoadCategories(AddressBookCategory) lists, in database row order, the rows
 * with FType 2 whose FUserID is 0 or the current user. Each item carries its row's FID, which
 * GetSelectedID returns and SelectID looks up. A reload that fails or finds no rows leaves the
 * items and the selection as they were.
 */
#include "core/Categories.h"
#include "core/Globals.h"
#include "gui/kmwIDComboBox.h"
#include "support/TestSupport.h"

#include <QTest>

#include <memory>

class TestIDComboBox : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;

    // Item texts in box order.
    static QStringList Items(const QComboBox& box) {
        QStringList items;
        for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
        return items;
    }

private slots:
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        SqlExec("Delete From tblClass");
        // Row 7 has quotes in its name, to check they survive. Row 5 belongs to user 8, and row 6
        // has a different FType, so neither shows for user 3.
        SqlExec(
            "Insert Into tblClass(FID, FName, FType, FUserID) Values "
            "(7, 'B \"引号\"', 2, 0), (4, 'A', 2, 3), (5, '别人的', 2, 8), (6, '工作', 1, 0)");
        SetCurUser(3);
    }
    void cleanup() { data.reset(); }

    void idsAndAll() {
        TkmwIDComboBox box;
        box.LoadCategories(AddressBookCategory);
        // Database row order, the shared category and the user's own.
        QCOMPARE(Items(box), (QStringList{"A", "B \"引号\""}));
        // An item added by hand carries no id, so it reads as -1.
        box.addItem("全部");
        QList<int> ids;
        for (int i = 0; i < box.count(); ++i) {
            box.setCurrentIndex(i);
            ids << box.GetSelectedID();
        }
        QCOMPARE(ids, (QList<int>{4, 7, -1}));
        // An id that no item carries clears the selection, giving index -1 and id -1.
        box.SelectID(9);
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.GetSelectedID(), -1);
        box.SelectID(7);
        QCOMPARE(box.currentText(), "B \"引号\"");
    }

    void otherUsers() {
        SetCurUser(8);
        TkmwIDComboBox box;
        box.LoadCategories(AddressBookCategory);
        // User 8 sees its own row 5 and the shared row 7, but not user 3's row 4. The first item
        // is selected after loading.
        QCOMPARE(Items(box), (QStringList{"别人的", "B \"引号\""}));
        QCOMPARE(box.currentIndex(), 0);
    }

    // A failed or empty load keeps what the box showed.
    void keptOnFailure_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("no rows") << false;
        QTest::newRow("statement fails") << true;
    }
    void keptOnFailure() {
        QFETCH(bool, fails);
        TkmwIDComboBox box;
        box.LoadCategories(AddressBookCategory);
        // Index 1 is row 7. It must still be selected after the table is emptied or dropped and
        // the box reloaded.
        box.setCurrentIndex(1);
        if (fails)
            SqlExec("Drop Table tblClass");
        else
            SqlExec("Delete From tblClass");
        box.LoadCategories(AddressBookCategory);
        QCOMPARE(Items(box), (QStringList{"A", "B \"引号\""}));
        QCOMPARE(box.GetSelectedID(), 7);
    }
};

QTEST_MAIN(TestIDComboBox)
#include "tst_idcombobox.moc"
