// The address book with 50,000 entries of one user (and 10,000 of another): reading them,
// a search, a category filter, a sort, opening the list window (offscreen), laying them out
// for print and opening the print preview, and reading vCard files (50,000 cards; one card of
// 400 long notes).
#include "addressbook/TxlFrm.h"
#include "addressbook/TxlPrint.h"
#include "addressbook/TxlRecords.h"
#include "addressbook/TxlTable.h"
#include "addressbook/VCard.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Globals.h"
#include "core/Sql.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Entries given to user 1. The build loop makes Count + 10000 = 60,000 contacts, and the last
// 10,000 of them go to user 2.
constexpr int Count = 50000;

// Each character is one surname, taken in turn by i % size, so the surname pattern repeats every
// size entries.
const char* const Surnames =
    "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕"
    "丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃"
    "武戴莫孔向汤";
// Given-name characters. Each entry takes one or two of them, picked by i / 7 and i / 13, so
// neighbouring entries share them in runs.
const char* const Given = "伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华建国文玉梅海燕雪";

// Owns everything the benchmarks share. dir keeps the temporary data folder on disk for as long as
// the Folder lives, dm is the object the global DM points at, and categories holds the FID of each
// tblClass row with FType=2.
struct Folder {
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;
    QList<int> categories;
};

// Builds the folder on the first call only, through a function-local static. If creating the
// folder or appending fails, the static stays null. Every later call then returns null without
// retrying, and each benchmark skips with an error.
Folder* TheFolder() {
    static Folder* folder = [] {
        auto* f = new Folder;
        QString why;
        if (!CreateDataFolder(QStringLiteral(PXA_TEMPLATE_DIR), f->dir.filePath("Data"), &why))
            return static_cast<Folder*>(nullptr);
        // The globals DataPath and DM are set before any query. Exec and the contact functions
        // below take no folder argument.
        DataPath = f->dir.filePath("Data") + u'/';
        f->dm = std::make_unique<TDM>();
        DM = f->dm.get();
        // Makes user 1 current before the class table is read and the entries are written.
        SetCurUser(1);
        // A null result or an empty table leaves categories empty. The lookups below then fall
        // back to their defaults.
        auto q = Exec(QStringLiteral("Select FID From tblClass Where FType=2"));
        while (q && q->next()) f->categories << q->value(0).toInt();
        const QString surnames = QString::fromUtf8(Surnames), given = QString::fromUtf8(Given);
        QList<Contact> contacts;
        // One loop makes both users' entries, so user 2's 10,000 follow the same patterns with
        // indices 50,000 to 59,999.
        for (int i = 0; i < Count + 10000; ++i) {
            Contact c;
            // For i=0 the name is surname[0] + given[0] with no third character, since 0 % 3 is 0.
            // For i=1 it is surname[1] + given[0] + given[0].
            c.name = QString(surnames[i % surnames.size()]) + given[(i / 7) % given.size()] +
                     (i % 3 ? QString(given[(i / 13) % given.size()]) : QString());
            // % binds before +, so the number is 3000000000 + (i*7919 mod 999999999). For i=1 that
            // gives "13000007919". The largest possible value is 3999999998, so every mobile has
            // 11 digits and begins with "13".
            c.mobile = QStringLiteral("1%1").arg(3000000000LL + qint64(i) * 7919 % 999999999);
            // Offset by i, so every home number differs.
            c.homeTel = QStringLiteral("010-%1").arg(60000000 + i);
            c.tel = QStringLiteral("021-%1").arg(50000000 + i * 3);
            c.qq = QString::number(10000 + i * 17);
            c.email = QStringLiteral("user%1@example.com").arg(i);
            c.company = QStringLiteral("公司%1").arg(i % 997);
            c.address = QStringLiteral("北京市海淀区中关村大街%1号").arg(i % 500);
            c.postCode = QStringLiteral("100080");
            // Only every tenth entry (i % 10 == 0) carries a note. The others leave info empty.
            c.info = i % 10 ? QString() : QStringLiteral("备注 %1").arg(i);
            contacts << c;
        }
        // Entries Count and above are copied for user 2 before resize drops them from the user-1
        // list.
        const QList<Contact> second = contacts.mid(Count);
        contacts.resize(Count);
        // Cycles through the first four categories. value() gives -1 for any index past the end
        // when fewer than four exist.
        for (int i = 0; i < contacts.size(); ++i) contacts[i].type = f->categories.value(i % 4, -1);
        // User 1's list is written first, then user 2's. Either failure makes the whole folder
        // null.
        if (!AppendContacts(contacts, 1, -1) || !AppendContacts(second, 2, -1))
            return static_cast<Folder*>(nullptr);
        // Categories set after the append: the batch is written under one.
        (void)Exec(QStringLiteral("Update tblTxl Set FType=(FID % 4) - 1 + ? Where FUserID=1"),
                   {f->categories.value(0)});
        return f;
    }();
    return folder;
}

// Times a full read of user 1's entries. A failed read gives an empty list through valueOr, so it
// shows up as 0 entries instead of an error.
void BM_LoadContacts(benchmark::State& state) {
    if (!TheFolder()) return state.SkipWithError("no data folder");
    qsizetype n = 0;
    for (auto _ : state) n = LoadContacts(1).valueOr({}).size();
    state.counters["entries"] = double(n);
}
BENCHMARK(BM_LoadContacts)->Unit(benchmark::kMillisecond);

// One table shared by the search, category and sort benchmarks, loaded once. A filter applied by
// one benchmark is still in place when the next one starts.
TxlTable* Table() {
    static TxlTable* table = [] {
        auto* t = new TxlTable;
        t->setContacts(LoadContacts(1).valueOr({}));
        return t;
    }();
    return table;
}

// Arg 0: the mobile numbers holding "139"; 1: names holding "张"; 2: an address, no match.
void BM_Search(benchmark::State& state) {
    if (!TheFolder()) return state.SkipWithError("no data folder");
    TxlTable* t = Table();
    // fields[k] and texts[k] form a pair. The benchmark argument 0, 1 or 2 picks one pair.
    const ContactField fields[] = {ContactField::Mobile, ContactField::Name, ContactField::Address};
    const QString texts[] = {QStringLiteral("139"), QStringLiteral("张"), QStringLiteral("上海")};
    const int k = int(state.range(0));
    for (auto _ : state) t->filterByText(fields[k], texts[k], std::nullopt);
    // The row count after the last filter, the same in every iteration.
    state.counters["shown"] = t->rowCount();
}
BENCHMARK(BM_Search)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_CategoryFilter(benchmark::State& state) {
    if (!TheFolder()) return state.SkipWithError("no data folder");
    TxlTable* t = Table();
    // The second category's FID. value() gives 0 if fewer than two categories were read.
    const int category = TheFolder()->categories.value(1);
    for (auto _ : state) t->filterByCategory(category);
    state.counters["shown"] = t->rowCount();
}
BENCHMARK(BM_CategoryFilter)->Unit(benchmark::kMillisecond);

void BM_SortByName(benchmark::State& state) {
    if (!TheFolder()) return state.SkipWithError("no data folder");
    TxlTable* t = Table();
    // Clears the filter left by the benchmarks before, so the sort covers all 50,000 rows.
    t->showAll();
    for (auto _ : state) t->sortByColumn(TxlTable::ColName);
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);

// The whole opening: reading the entries, building the window, showing it.
void BM_OpenWindow(benchmark::State& state) {
    if (!TheFolder()) return state.SkipWithError("no data folder");
    // Only construction, show and one event pass are timed. Deleting the form and the events that
    // follow run with the timer paused.
    for (auto _ : state) {
        auto* form = new TTxlForm;
        form->show();
        // Handles the events that show() queued, so the window's first layout falls inside the
        // timed part.
        QApplication::processEvents();
        state.PauseTiming();
        delete form;
        // Drains the events that delete leaves, so they do not spill into the next timed
        // iteration.
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);

// Resident memory of this process in MB.
double ResidentMb() {
    // Linux only. Returns -1 if the file cannot be opened or has no VmRSS line. "VmRSS:   123456
    // kB" trims to "123456 kB", its first word is 123456, and that divided by 1024 gives about
    // 120.6.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Every entry laid out on A4 pages for a 1200 dpi printer.
void BM_PrintLayout(benchmark::State& state) {
    if (!TheFolder()) return state.SkipWithError("no data folder");
    // Loaded once outside the loop, so only the layout is timed.
    const QList<Contact> rows = LoadContacts(1).valueOr({});
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    SetTxlPageMargins(&printer);
    int pages = 0;
    for (auto _ : state) {
        TxlPrintLayout layout(rows, printer);
        // The loop repeats the call until it returns true. The empty body keeps each pass down to
        // the call's own work.
        while (!layout.layOutMore(4096)) {
        }
        pages = layout.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintLayout)->Unit(benchmark::kMillisecond);

// The preview from opening to its first page shown, and the memory it leaves when closed.
void BM_PrintPreview(benchmark::State& state) {
    if (!TheFolder()) return state.SkipWithError("no data folder");
    const QList<Contact> rows = LoadContacts(1).valueOr({});
    // Taken after the rows are loaded, so their memory is not part of either figure.
    const double before = ResidentMb();
    double open = 0;
    for (auto _ : state) {
        auto* preview = new TTxlPrintPreview(rows);
        preview->show();
        while (!preview->laidOut()) QApplication::processEvents();
        state.PauseTiming();
        // Read with the timer paused while the preview is still alive. It is kept from the last
        // iteration.
        open = ResidentMb();
        delete preview;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["MB_open"] = open - before;
    state.counters["MB_after"] = ResidentMb() - before;
}
// Fixed at three iterations, since each opening lays out every entry.
BENCHMARK(BM_PrintPreview)->Unit(benchmark::kMillisecond)->Iterations(3);

// 50,000 cards as the export writes them.
void BM_ReadVCards(benchmark::State& state) {
    if (!TheFolder()) return state.SkipWithError("no data folder");
    QByteArray file;
    // Built once outside the loop from user 1's entries. Only the parsing is timed.
    for (const Contact& c : LoadContacts(1).valueOr({})) file += VCardOf(c);
    qsizetype read = 0;
    for (auto _ : state) {
        // A new buffer each iteration starts reading at position 0.
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        read = ReadVCards(buffer).contacts.size();
    }
    state.counters["cards"] = double(read);
    state.counters["MB"] = double(file.size()) / 1e6;
}
BENCHMARK(BM_ReadVCards)->Unit(benchmark::kMillisecond);

// The second half of an import of 50,000 cards: one transaction, on the GUI thread.
void BM_StoreImport(benchmark::State& state) {
    if (!TheFolder()) return state.SkipWithError("no data folder");
    VCardRead read;
    // User 1's entries are stored under user 3, which the folder setup never fills.
    read.contacts = LoadContacts(1).valueOr({});
    for (auto _ : state) benchmark::DoNotOptimize(StoreVCards(read, 3, -1));
    state.counters["cards"] = double(read.contacts.size());
}
// A single iteration, so one batch of 50,000 is written into the shared folder.
BENCHMARK(BM_StoreImport)->Unit(benchmark::kMillisecond)->Iterations(1);

// One card with 400 notes of 60 KB each (24 MB).
void BM_ReadManyNotes(benchmark::State& state) {
    QByteArray file = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:备注很多\r\n";
    // Each note line is 5 + 60,000 + 2 = 60,007 bytes, so 400 of them come to 24,002,800 bytes. It
    // needs no data folder, so it runs even when TheFolder fails.
    const QByteArray note = "NOTE:" + QByteArray(60 * 1000, 'x') + "\r\n";
    for (int i = 0; i < 400; ++i) file += note;
    file += "END:VCARD\r\n";
    for (auto _ : state) {
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(ReadVCards(buffer));
    }
}
BENCHMARK(BM_ReadManyNotes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Windows open without a display unless the caller already chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before any widget in the benchmarks is created.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
