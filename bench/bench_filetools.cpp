// The splitter and the shredder against the system's own tools on one file of real data,
// run by hand (it writes a few GiB):
//
//   bench_filetools [FOLDER] [MiB]      default: a temporary folder, 1024 MiB
//
// Splitting into 10 MiB pieces versus `split -b 10M`, and a zero pass with the data forced to
// the disk versus `shred -n0 -z`. Each is run three times, alternating, on a file whose pages
// were dropped from the cache where possible; the best time of each counts. The peak resident
// memory of this process is printed at the end (it must not grow with the file).

#include "fileshred/FileShred.h"
#include "filesplit/FileSplit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

bool MakeFile(const QString& path, qint64 mib) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (qint64 i = 0; i < mib; ++i) {
        generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        if (file.write(block) != block.size()) return false;
    }
    return file.flush();
}

void CopyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("--reflink=never"), from, to});
}

// Flushes the file and asks the kernel to forget its cached pages, so that each run reads
// from the same state.
void Settle(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    ::sync();
}

double Seconds(const std::function<bool()>& run) {
    QElapsedTimer timer;
    timer.start();
    if (!run()) {
        std::fprintf(stderr, "a run failed\n");
        return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}

bool Tool(const QString& program, const QStringList& args, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void Report(const char* what, double ours, double theirs, const char* tool, qint64 mib) {
    std::printf("%-32s ours %7.3f s (%6.0f MiB/s)   %s %7.3f s (%6.0f MiB/s)   ours/theirs %.2f\n",
                what, ours, mib / ours, tool, theirs, mib / theirs, ours / theirs);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTemporaryDir temp(args.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench-XXXXXX")
                                      : args[0] + QStringLiteral("/bench-XXXXXX"));
    const qint64 mib = args.size() > 1 ? args[1].toLongLong() : 1024;
    if (!temp.isValid() || mib < 16) {
        std::fputs("usage: bench_filetools [FOLDER] [MiB >= 16]\n", stderr);
        return 2;
    }
    const QString root = temp.path() + u'/';
    const QString data = root + QStringLiteral("data.bin");
    std::printf("making %lld MiB of random data in %s\n", mib, qPrintable(root));
    if (!MakeFile(data, mib)) return 1;

    double splitOurs = 1e9, splitTheirs = 1e9, shredOurs = 1e9, shredTheirs = 1e9;
    for (int round = 0; round < 3; ++round) {
        // ---- split into 10 MiB pieces ----
        QDir(root + QStringLiteral("data")).removeRecursively();
        QDir(root + QStringLiteral("gnu")).removeRecursively();
        QDir().mkpath(root + QStringLiteral("data"));
        QDir().mkpath(root + QStringLiteral("gnu"));
        Settle(data);
        splitOurs = std::min(splitOurs, Seconds([&] {
                                 SplitJob job{data, root + QStringLiteral("data/"),
                                              QStringLiteral("data.bin"), 10 * 1048576};
                                 return SplitFile(job).status.ok();
                             }));
        Settle(data);
        splitTheirs = std::min(splitTheirs, Seconds([&] {
                                   return Tool(QStringLiteral("split"),
                                               {QStringLiteral("-b"), QStringLiteral("10M"), data,
                                                QStringLiteral("piece.")},
                                               root + QStringLiteral("gnu"));
                               }));
        QDir(root + QStringLiteral("data")).removeRecursively();
        QDir(root + QStringLiteral("gnu")).removeRecursively();

        // ---- zero pass, forced to the disk, then deleted ----
        const QString victim = root + QStringLiteral("victim.bin");
        CopyFile(data, victim);
        Settle(victim);
        shredOurs = std::min(shredOurs, Seconds([&] {
                                 return ShredFile({victim, ShredRenameTarget(victim)}).status.ok();
                             }));
        CopyFile(data, victim);
        Settle(victim);
        shredTheirs = std::min(shredTheirs, Seconds([&] {
                                   return Tool(QStringLiteral("shred"),
                                               {QStringLiteral("-n0"), QStringLiteral("-z"),
                                                QStringLiteral("-u"), victim},
                                               root);
                               }));
    }
    Report("split into 10 MiB pieces", splitOurs, splitTheirs, "split -b 10M", mib);
    Report("zero pass + sync + delete", shredOurs, shredTheirs, "shred -n0 -z -u", mib);

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory of this process: %ld kB\n", usage.ru_maxrss);
    return 0;
}
