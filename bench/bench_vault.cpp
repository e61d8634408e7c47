// The password safe with 5,000 entries, over a data folder made from the built template: opening
// the safe (one Argon2id derivation), listing and searching it, and the first opening after the
// update, which seals 5,000 entries of the old form under the new key. A timed program: the
// conversion changes the data, so each run needs a fresh folder. Prints the median of the runs.
#include "core/Ciphers.h"
#include "core/DMUnit.h"
#include "core/DataFolder.h"
#include "core/Keys.h"
#include "core/Sql.h"
#include "pwsafe/PwSaveRecords.h"
#include "pwsafe/Vault.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Entries = 5000;
constexpr int Runs = 5;
const QString Password = QStringLiteral("附加-密码-1");

// A fresh data folder, opened, with one user signed in.
struct Folder {
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;

    bool open() {
        QString why;
        if (!CreateDataFolder(QStringLiteral(PXA_TEMPLATE_DIR), dir.filePath("Data"), &why)) {
            std::fprintf(stderr, "bench_vault: %s\n", qPrintable(why));
            return false;
        }
        DataPath = dir.filePath("Data") + u'/';
        dm = std::make_unique<TDM>();
        DM = dm.get();
        (void)Exec(QStringLiteral("Insert Into tblUser(FID, FName) Values(1, '张三')"));
        if (!dm->AddCredential(1, QStringLiteral("login"))) return false;
        SetCurUser(1);
        return true;
    }
    ~Folder() { DM = nullptr; }
};

// `count` entries as earlier versions stored them: hexadecimal under the key of keys.ini.
void AddOldRows(int count) {
    Transaction t;
    for (int i = 0; i < count; ++i)
        (void)Exec(
            QStringLiteral("Insert Into tblPrivate(FUserID, FTitle, FInfo, FType, FPw) "
                           "Values(1,?,?,-1,?)"),
            {QStringLiteral("账号%1@example.com").arg(i), QStringLiteral("备注 %1").arg(i % 97),
             HexCrypt(QStringLiteral("pass-%1").arg(i), Keys().pwSafe, 'a')});
    (void)t.commit();
}

double Ms(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-52s median %9.2f ms  (min %.2f, max %.2f, %zu runs)\n", what, ms[ms.size() / 2],
                ms.front(), ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<double> convert, unlock, list, search, searchNone;
    for (int run = 0; run < Runs; ++run) {
        Folder folder;
        if (!folder.open()) return 1;
        AddOldRows(Entries);
        const std::unique_ptr<Vault> safe = UserVault(1);
        Vault& vault = *safe;
        // The first opening: sets the additional password, makes the key (one derivation) and
        // seals every old-form row under it.
        convert.push_back(Ms([&] {
            if (const Status made = vault.create(Password, *DM); !made)
                std::fprintf(stderr, "bench_vault: %s\n", qPrintable(made.message()));
        }));
        vault.lock();
        unlock.push_back(Ms([&] {
            const auto opened = vault.unlock(Password, *DM);
            if (!opened || *opened != Vault::Unlocking::Unlocked)
                std::fprintf(stderr, "bench_vault: unlock failed (%s)\n",
                             opened ? "not unlocked" : qPrintable(opened.message()));
        }));
        for (int i = 0; i < 3; ++i) {
            list.push_back(Ms([&] { (void)OpenByType(vault, -1); }));
            search.push_back(Ms([&] { (void)SearchPwSave(vault, QStringLiteral("备注 42")); }));
            searchNone.push_back(Ms([&] { (void)SearchPwSave(vault, QStringLiteral("nowhere")); }));
        }
    }
    Report("first opening: 5,000 old-form entries converted", convert);
    Report("unlock (one Argon2id derivation)", unlock);
    Report("list all 5,000 entries", list);
    Report("search 5,000 entries (52 matches)", search);
    Report("search 5,000 entries (no match)", searchNone);
    return 0;
}
