// The address-book windows: what the list shows and filters, the detail window's rules, the
// changes written, import and export from the buttons, and the print preview's pages.

#include "addressbook/TxlEditFrm.h"
#include "addressbook/TxlFrm.h"
#include "addressbook/TxlPrint.h"
#include "addressbook/TxlTable.h"
#include "addressbook/VCard.h"
#include "core/Globals.h"
#include "gui/FileDialogs.h"
#include "gui/kmwIDComboBox.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Writes one contact through AddContact and stops the whole run with qFatal if that fails, so no
// later check works on a half-filled table. user defaults to 1, the user that init() signs in.
int Add(const QString& name, int type, const QString& mobile, int user = 1,
        const QString& company = {}) {
    Contact c;
    c.name = name;
    c.type = type;
    c.mobile = mobile;
    c.company = company;
    c.userId = user;
    const auto id = AddContact(c);
    if (!id) qFatal("%s", qPrintable(id.message()));
    return *id;
}

// Looks up a category id by name among tblClass rows of FType 2; init() reads 同事, 朋友 and 家人 this
// way and inserts none of them.
int CategoryId(const QString& name) {
    return SqlInt("Select FID From tblClass Where FType=2 And FName=?", {name});
}

// Reads column 0 of each row in model order; the header check shows it is the name column, so
// comparing these lists also tests filtering and sorting.
QStringList Names(const QTableView* grid) {
    QStringList names;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        names << grid->model()->index(r, 0).data().toString();
    return names;
}

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Pages of a PDF that Qt wrote: its page objects.
int PdfPages(const QByteArray& pdf) {
    // Counts page objects as "/Type /Page" followed by a newline, a return, a slash or a blank;
    // requiring that next character keeps "/Type /Pages" from being counted.
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/") +
               pdf.count("/Type /Page "));
}

// Prints `rows` on A4 into the PDF file `pdf`; answers the pages printed.
int PrintPdf(const QList<Contact>& rows, const QString& pdf) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // PrintTxl lays the rows out on the page set up here, A4 with the margins from
    // SetTxlPageMargins, so the page count depends on both settings.
    SetTxlPageMargins(&printer);
    return PrintTxl(&printer, rows);
}

}  // namespace

// Before each slot, init() gives it a fresh data module and message recorder, and signs in user 1
// with five contacts. cleanup() resets the file, vCard and reader hooks so that one slot's
// choosers cannot reach the next.
class TestTxlForm : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenDataModule> data;
    std::unique_ptr<MessageRecorder> messages;
    // A QPointer goes null when the window is destroyed, so cleanup can delete form.data() whether
    // or not the test already deleted the window or ever opened one.
    QPointer<TTxlForm> form;
    // Category ids looked up in init().
    int colleagues = 0, friends = 0, family = 0;

    TTxlForm* Open() {
        form = new TTxlForm;
        form->show();
        // Only a warning is given, so the test goes on even when the window is not exposed.
        if (!QTest::qWaitForWindowExposed(form)) qWarning("list window not exposed");
        return form;
    }
    // field is an index into fcbtj, whose items are checked in the first test: 0 is 姓名 and 3 is
    // 手机. Button4 runs the search.
    void Search(int field, const QString& text) {
        form->fcbtj->setCurrentIndex(field);
        form->fetj->setText(text);
        form->Button4->click();
    }
    // findText gives -1 for a name the box lacks, which leaves no item chosen.
    void ChooseCategory(const QString& name) {
        form->fcblb2->setCurrentIndex(form->fcblb2->findText(name));
    }

private slots:
    void init() {
        data = std::make_unique<OpenDataModule>();
        QVERIFY(data->ok());
        messages = std::make_unique<MessageRecorder>();
        SetCurUser(1);
        colleagues = CategoryId("同事");
        friends = CategoryId("朋友");
        family = CategoryId("家人");
        // User 1 gets four contacts, and only 张三 has a company. 赵六's mobile 1395 begins with 139,
        // as 张三's and 王五's do, and the search test relies on that.
        Add("张三", colleagues, "13912345678", 1, "朗禾");
        Add("李四", friends, "13800001111");
        Add("王五", colleagues, "13998765432");
        Add("赵六", family, "1395");
        // This contact is user 2's, so it must never show in user 1's list.
        Add("别人的", colleagues, "1391", 2);
    }
    void cleanup() {
        // Deleting a null pointer does nothing, so this works even when no window is open.
        delete form.data();
        SetOpenFileChooserForTests({});
        SetVCardSaveChooserForTests({});
        SetVCardReaderForTests({});
        messages.reset();
        data.reset();
        SetCurUser(-1);
    }

    void opensWithTheUsersEntriesAndCategories() {
        // 球友 belongs to user 1 and 棋友 to user 2, so each user's box lists the shared categories,
        // only their own extra one, and 全部 last.
        SqlExec(
            "Insert Into tblClass (FName, FType, FUserID) Values ('球友', 2, 1), ('棋友', 2, 2)");
        Open();
        QCOMPARE(form->windowTitle(), "通讯录");
        QCOMPARE(Names(form->DBGridEh1), (QStringList{"张三", "李四", "王五", "赵六"}));
        QCOMPARE(Items(form->fcblb2), (QStringList{"同事", "朋友", "家人", "球友", "全部"}));
        QCOMPARE(form->fcblb2->currentText(), "全部");
        QCOMPARE(Items(form->fcbtj), (QStringList{"姓名", "办公电话", "家庭电话", "手机", "单位",
                                                  "地址", "QQ号", "Email"}));
        QStringList titles;
        for (int c = 0; c < TxlTable::ColumnCount; ++c)
            titles << form->DBGridEh1->model()->headerData(c, Qt::Horizontal).toString();
        // The grid's columns come in a different order from the search fields in fcbtj.
        QCOMPARE(titles,
                 (QStringList{"姓名", "家庭电话", "QQ号", "Email", "手机", "办公电话", "单位"}));
        // The second user's window.
        delete form.data();
        SetCurUser(2);
        Open();
        QCOMPARE(Names(form->DBGridEh1), QStringList{"别人的"});
        QCOMPARE(Items(form->fcblb2), (QStringList{"同事", "朋友", "家人", "棋友", "全部"}));
    }

    void searchAndCategories() {
        Open();
        // A mobile holding 139 matches 张三, 王五 and 赵六, but not 李四's 138….
        Search(3, "139");
        QCOMPARE(Names(form->DBGridEh1), (QStringList{"张三", "王五", "赵六"}));
        // Choosing a category replaces the search.
        ChooseCategory("同事");
        QCOMPARE(Names(form->DBGridEh1), (QStringList{"张三", "王五"}));
        // This search stays within the chosen category: only 王五's 13998765432 holds 1399.
        Search(3, "1399");
        QCOMPARE(Names(form->DBGridEh1), QStringList{"王五"});
        // "显示全部" shows everything; the box keeps its category.
        form->Button7->click();
        QCOMPARE(Names(form->DBGridEh1).size(), 4);
        QCOMPARE(form->fcblb2->currentText(), "同事");
        ChooseCategory("全部");
        QCOMPARE(Names(form->DBGridEh1).size(), 4);
        // An empty search text is refused.
        Search(0, "   ");
        // Only the message is shown, and the list keeps all four rows.
        QCOMPARE(messages->texts(), QStringList{"请输入查询条件！"});
        QCOMPARE(Names(form->DBGridEh1).size(), 4);
    }

    void titleClickSorts() {
        // A Latin name with the company 爱 and no category (-1).
        Add("Anna", -1, "", 1, "爱");
        Open();
        QHeaderView* titles = form->DBGridEh1->horizontalHeader();
        // Emitting the header signal directly does what a click on the title would do.
        titles->sectionClicked(TxlTable::ColCompany);
        QCOMPARE(Names(form->DBGridEh1), (QStringList{"张三", "李四", "王五", "赵六", "Anna"}));
        titles->sectionClicked(TxlTable::ColName);
        // Sorting by name puts 李四 and 王五 before 张三, which is not code-point order, and leaves Anna
        // last; the sort indicator moves to the name column.
        QCOMPARE(Names(form->DBGridEh1), (QStringList{"李四", "王五", "张三", "赵六", "Anna"}));
        QCOMPARE(titles->sortIndicatorSection(), int(TxlTable::ColName));
    }

    void newEntryIsWrittenEvenWhenFiltered() {
        Open();
        ChooseCategory("家人");
        // OnModal handles the next TTxlEditForm shown modally, so it has to be registered before
        // btnNew is clicked.
        OnModal<TTxlEditForm>([](TTxlEditForm* f) {
            QCOMPARE(f->windowTitle(), "通讯录详细信息");
            QCOMPARE(f->fcblb->currentIndex(), 0);  // a new entry: the first category
            // A name of blanks is refused and the window stays.
            f->feXM->setText("  ");
            MessageRecorder inner;
            f->btnSave->click();
            QCOMPARE(inner.texts(), QStringList{"姓名必须填写！"});
            QVERIFY(f->isVisible());
            f->feXM->setText("钱七");
            f->Edit1->setText("13700000000");
            f->Edit2->setText("010-1");
            f->fedh->setText("010-2");
            f->feqq->setText("999");
            f->feemail->setText("q@example.com");
            f->fedw->setText("钱庄");
            f->fedz->setText("钱塘路");
            f->edtPostCode->setText("310000");
            f->fmbz->setPlainText("一\n二");
            // The entry is saved as 朋友 while the list shows only 家人.
            f->fcblb->SelectID(CategoryId("朋友"));
            f->btnSave->click();
        });
        form->btnNew->click();
        QCOMPARE(
            SqlInt("Select Count(*) From tblTxl Where FName='钱七' And FMobile='13700000000' "
                   "And FTel='010-1' And FHomeTel='010-2' And FQQ='999' And FEmail='q@example.com' "
                   "And FCompany='钱庄' And FAddress='钱塘路' And FPostCode='310000' "
                   "And FInfo=? And FUserID=1 And FType=?",
                   {"一\n二", friends}),
            1);
        // The new entry still appears in the 家人 list, after 赵六, and becomes the current row.
        QCOMPARE(Names(form->DBGridEh1), (QStringList{"赵六", "钱七"}));
        QCOMPARE(form->currentRow(), 1);
    }

    void changeViewAndDelete() {
        // An entry whose category was deleted.
        const int id = Add("孙八", 999, "1");
        Open();
        // Row 4 is 孙八, after the four contacts from init().
        form->DBGridEh1->setCurrentIndex(form->table()->index(4, 0));
        OnModal<TTxlEditForm>([](TTxlEditForm* f) {
            QCOMPARE(f->feXM->text(), "孙八");
            QCOMPARE(f->fcblb->currentIndex(), -1);
            // 120 characters are typed, but the check below finds only 100 stored.
            f->fedw->setText(QString(120, QChar(u'长')));  // the typing limit: 100
            f->btnSave->click();
        });
        form->btnEdit->click();
        QCOMPARE(SqlInt("Select FType From tblTxl Where FID=?", {id}), -1);
        QCOMPARE(SqlInt("Select Length(FCompany) From tblTxl Where FID=?", {id}), 100);
        // A longer value from elsewhere is shown and kept whole.
        SqlExec("Update tblTxl Set FCompany=? Where FID=?", {QString(150, QChar(u'长')), id});
        delete form.data();
        Open();
        form->DBGridEh1->setCurrentIndex(form->table()->index(4, 0));
        OnModal<TTxlEditForm>([](TTxlEditForm* f) { f->btnSave->click(); });
        form->btnEdit->click();
        QCOMPARE(SqlInt("Select Length(FCompany) From tblTxl Where FID=?", {id}), 150);

        // Viewing: read-only, no saving.
        OnModal<TTxlEditForm>([](TTxlEditForm* f) {
            QVERIFY(f->feXM->isReadOnly() && f->fmbz->isReadOnly() && !f->fcblb->isEnabled());
            QVERIFY(f->btnSave->isHidden() && f->btnClear->isHidden());
            QCOMPARE(f->btnClose->text(), "关闭(&Q)");
            f->btnClose->click();
        });
        form->btnView->click();

        // Deleting asks with the name; No keeps it, Yes deletes it.
        messages->answers = {false, true};
        form->btnDelete->click();
        QCOMPARE(SqlInt("Select Count(*) From tblTxl Where FID=?", {id}), 1);
        QTest::keyRelease(form->DBGridEh1, Qt::Key_Delete);
        QCOMPARE(messages->texts(), (QStringList{"确认删除：孙八?", "确认删除：孙八?"}));
        QCOMPARE(SqlInt("Select Count(*) From tblTxl Where FID=?", {id}), 0);
        QCOMPARE(Names(form->DBGridEh1).size(), 4);

        // Changed after it was deleted elsewhere: said so, and it leaves the list.
        SqlExec("Delete From tblTxl Where FName='赵六'");
        form->DBGridEh1->setCurrentIndex(form->table()->index(3, 0));
        OnModal<TTxlEditForm>([](TTxlEditForm* f) { f->btnSave->click(); });
        form->btnEdit->click();
        QCOMPARE(messages->texts().last(), "未找到相关的记录！");
        QCOMPARE(Names(form->DBGridEh1), (QStringList{"张三", "李四", "王五"}));
    }

    void clearAsksFirst() {
        TTxlEditForm f;
        Contact c;
        c.name = "张三";
        c.type = friends;
        f.LoadFrom(c);
        QCOMPARE(f.fcblb->currentText(), "朋友");
        // The first Clear is answered No and keeps the fields; the second is answered Yes and
        // empties them, with the category back to the first item.
        messages->answers = {false, true};
        f.btnClear->click();
        QCOMPARE(f.feXM->text(), "张三");
        f.btnClear->click();
        QCOMPARE(f.feXM->text(), QString());
        QCOMPARE(f.fcblb->currentIndex(), 0);
        QCOMPARE(messages->texts(),
                 (QStringList{"确定要清空所有内容吗？", "确定要清空所有内容吗？"}));
    }

    void exportShownAndImportUnderAGroup() {
        QTemporaryDir dir;
        Open();
        ChooseCategory("同事");
        const QString file = dir.filePath("同事");
        // The chooser gives the file only when the suggested name ends with 通讯录.vcf, so the
        // suggestion is checked too; any other suggestion gets no file. The message shows that
        // ".vcf" was added to the chosen name.
        SetVCardSaveChooserForTests([file](const QString& suggested) {
            return suggested.endsWith("通讯录.vcf") ? file : QString();
        });
        form->btnExport->click();
        // Two contacts are exported, 张三 and 王五, the 同事 entries of user 1; 别人的 belongs to user 2.
        QCOMPARE(messages->texts().last(), "已把 2 个联系人导出到 " + file + ".vcf。");
        const auto read = ReadVCardFile(file + ".vcf");
        QVERIFY(read);
        QCOMPARE(read->contacts.size(), 2);
        QVERIFY(ReadFile(file + ".vcf").contains("CATEGORIES:同事"));

        // Imported under "家人", all shown at once.
        SetOpenFileChooserForTests([file](const OpenFileRequest&) { return file + ".vcf"; });
        // Handles the group dialog that btnImport opens before anything is read.
        OnModal<QDialog>([this](QDialog* d) {
            QCOMPARE(d->objectName(), "TxlImportGroup");
            auto* box = d->findChild<TkmwIDComboBox*>("cbGroup");
            QStringList labels;
            for (const QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
            QCOMPARE(labels, QStringList{"导入的联系人放入类别："});
            // The dialog starts on the category the list is filtered by.
            QCOMPARE(box->currentText(), "同事");  // the category the list shows
            box->SelectID(family);
            d->accept();
        });
        form->btnImport->click();
        QCOMPARE(messages->texts().last(), "已读入并导入 2 个联系人，跳过 0 个。");
        // 赵六 plus the two imported copies.
        QCOMPARE(SqlInt("Select Count(*) From tblTxl Where FUserID=1 And FType=?", {family}), 3);
        // The copies are added as new rows and are not merged, so each name shows twice: once for
        // the original and once for its copy.
        QCOMPARE(Names(form->DBGridEh1), (QStringList{"张三", "王五", "张三", "王五"}));

        // Nothing to export.
        Search(0, "没有这个人");
        form->btnExport->click();
        QCOMPARE(messages->texts().last(), "列表中没有可以导出的联系人。");
    }

    void printPreviewPages() {
        // 150 contacts on top of the four from init(), and every tenth one (i = 0, 10, …, 140) has
        // a 60-character company; the check at the end asks for 3 pages or more.
        for (int i = 0; i < 150; ++i)
            Add(QStringLiteral("联系人%1").arg(i, 3, 10, QChar(u'0')), friends,
                QStringLiteral("139%1").arg(i, 8, 10, QChar(u'0')), 1,
                i % 10 == 0 ? QString(60, QChar(u'长')) : QString("单位"));
        Open();
        // The preview opens, lays the list out while it is shown, and pages through it.
        int previewPages = 0;
        QTemporaryDir printed;
        OnModal<TTxlPrintPreview>([&previewPages, &printed](TTxlPrintPreview* d) {
            // Layout happens only once the preview is shown, so QTRY waits until laidOut() is
            // true.
            QTRY_VERIFY(d->laidOut());
            previewPages = d->pageCount();
            QCOMPARE(d->currentPage(), 0);
            QVERIFY(!d->pageImage().isNull());
            d->btnLast->click();
            QCOMPARE(d->currentPage(), previewPages - 1);
            QCOMPARE(d->spnPage->value(), previewPages);
            QVERIFY(!d->btnNext->isEnabled());
            // Printing from the preview, as after the print dialog.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed.filePath("from-preview.pdf"));
            // printOn answers the number of pages it printed.
            QVERIFY(d->printOn(&printer) >= 3);
            d->reject();
        });
        form->btnPrint->click();
        QVERIFY(previewPages >= 3);
        QVERIFY(PdfPages(ReadFile(printed.filePath("from-preview.pdf"))) >= 3);

        QTemporaryDir dir;
        const QString pdf = dir.filePath("txl.pdf");
        const int pages = PrintPdf(form->table()->shownContacts(), pdf);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        const QByteArray bytes = ReadFile(pdf);
        // The page objects in the file must match the count PrintTxl answered.
        QCOMPARE(PdfPages(bytes), pages);

        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        // The page counts above are already checked when the text tool is missing.
        if (pdftotext.isEmpty()) QSKIP("pdftotext (Debian poppler-utils) is not installed");
        QProcess p;
        p.start(pdftotext, {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // pdftotext ends each page with a form feed, which leaves an empty last piece; that piece
        // is removed so that pieces equal pages.
        QStringList pageTexts = text.split(u'\f');
        if (pageTexts.last().trimmed().isEmpty()) pageTexts.removeLast();
        QCOMPARE(pageTexts.size(), pages);
        static const QRegularExpression blanks("\\s+");
        for (int i = 0; i < pages; ++i) {
            // The CJK font shares some glyphs with radicals (手 with ⼿), so the extractor may
            // read a radical: compatibility forms are folded, and 页 (shared with ⻚, which has
            // no folding) is matched as any character.
            const QString page =
                QString(pageTexts[i]).remove(blanks).normalized(QString::NormalizationForm_KC);
            QVERIFY2(page.startsWith("通讯录"), qPrintable(page.left(40)));
            // Each \S stands for the single character after each number. For i = 1 of 16 pages the
            // pattern is ^通讯录第2\S共16\S.
            const QRegularExpression number(QString("^通讯录第%1\\S共%2\\S").arg(i + 1).arg(pages));
            QVERIFY2(page.contains(number), qPrintable(page.left(80)));
            QVERIFY2(page.contains("姓名电话QQ/Email单位地址备注"), qPrintable(page.left(80)));
        }
        // The title is spaced out.
        QVERIFY(pageTexts.first().contains(QRegularExpression("通\\s+讯\\s+录")));
        QVERIFY(QString(text)
                    .remove(blanks)
                    .normalized(QString::NormalizationForm_KC)
                    .contains("联系人149"));
    }

    // Every field is on paper, each number whole on its line, however long it is written.
    void printedRowsHoldEveryField() {
        Contact c;
        c.name = "欧阳晓";
        c.mobile = "+86 138 0013 8000";
        c.tel = "+86 10 6275 1234 转 8";
        c.homeTel = "021-64871234";
        c.qq = "10001";
        c.email = "ouyang.xiao.long.address@example.com";
        c.company = "朗禾科技;研发部";
        c.address = "北京市海淀区中关村大街1号";
        c.postCode = "100080";
        c.info = "周末勿扰\n大学同学";
        QTemporaryDir dir;
        const QString pdf = dir.filePath("one.pdf");
        QCOMPARE(PrintPdf({c}, pdf), 1);
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty()) QSKIP("pdftotext (Debian poppler-utils) is not installed");
        QProcess p;
        p.start(pdftotext, {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(60000));
        const QString text =
            QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        // Each number must appear with its groups in order and only blanks between them; the
        // patterns escape '+' and accept one or more blanks.
        for (const char* number :
             {"\\+86 +138 +0013 +8000", "\\+86 +10 +6275 +1234 +转 +8", "021-64871234"})
            QVERIFY2(text.contains(QRegularExpression(number)),
                     qPrintable(QString(number) + "\n" + text));
        static const QRegularExpression blanks("\\s+");
        // Removing the blanks joins the pieces of wrapped cells that the extractor puts on
        // separate lines.
        const QString packed = QString(text).remove(blanks);
        // Columns are read across, so wrapped cells come in pieces.
        for (const char* field : {"欧阳晓", "朗禾科技;研发部", "北京市海淀区中关村大街",
                                  "邮编100080", "周末勿扰", "大学同学", "ouyang.xiao"})
            QVERIFY2(packed.contains(QString::fromUtf8(field)),
                     qPrintable(QString::fromUtf8(field) + "\n" + text));
    }

    // A long phone number fits its column; a column widened past the window scrolls sideways.
    void gridShowsLongNumbersAndScrollsSideways() {
        Add("甲", -1, "+86 138 0013 8000");
        Open();
        QTableView* grid = form->DBGridEh1;
        // The width of the longest number in the grid's own font; each phone column has to be
        // wider than this.
        const int needed = grid->fontMetrics().horizontalAdvance("+86 138 0013 8000");
        for (int column :
             {int(TxlTable::ColMobile), int(TxlTable::ColHomeTel), int(TxlTable::ColTel)})
            QVERIFY2(grid->columnWidth(column) > needed, qPrintable(QString::number(column)));
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
        // An email column as wide as the viewport pushes the total past it, and QTRY waits for the
        // relaid view to show the scroll bar.
        grid->setColumnWidth(TxlTable::ColEmail, grid->viewport()->width());
        QTRY_VERIFY(grid->horizontalScrollBar()->isVisible());
        QVERIFY(grid->horizontalScrollBar()->maximum() > 0);
    }

    // The file is read behind a progress dialog that can stop it: nothing is imported. The
    // reader here goes on until it is told to stop.
    void importCanBeCancelled() {
        SetVCardReaderForTests(
            [](const QString&, const VCardProgress& progress) -> Result<VCardRead> {
                VCardRead read;
                read.cards = 1;
                read.contacts << Contact{};
                read.contacts.first().name = "不该导入";
                // progress returning false is the only way out of this loop.
                for (qint64 bytes = 1; progress(bytes); ++bytes) QThread::yieldCurrentThread();
                read.cancelled = true;
                return read;
            });
        const QString file = "big.vcf";
        Open();
        const int before = SqlInt("Select Count(*) From tblTxl");
        SetOpenFileChooserForTests([file](const OpenFileRequest&) { return file; });
        bool sawProgress = false;
        OnModal<QDialog>([&sawProgress](QDialog* d) {
            QCOMPARE(d->objectName(), "TxlImportGroup");
            // The progress dialog comes only after the group dialog, so its handler is registered
            // inside the first one.
            OnModal<QProgressDialog>([&sawProgress](QProgressDialog* progress) {
                QCOMPARE(progress->objectName(), "TxlImportProgress");
                sawProgress = true;
                // findChild gives the dialog's first push button, which is clicked to cancel.
                progress->findChild<QPushButton*>()->click();
            });
            d->accept();
        });
        form->btnImport->click();
        QVERIFY(sawProgress);
        QCOMPARE(messages->texts().last(), "导入已取消，没有导入任何联系人。");
        QCOMPARE(SqlInt("Select Count(*) From tblTxl"), before);
        QCOMPARE(Names(form->DBGridEh1).size(), 4);
        // Only the cancel message was shown; no count of imported contacts follows it.
        QCOMPARE(messages->texts().size(), 1);
    }
};

// QTEST_MAIN creates the application the widgets need and runs every private slot, with init()
// before and cleanup() after each one.
QTEST_MAIN(TestTxlForm)
#include "tst_txlform.moc"
