// The lh5 codec against the LHA tools of Debian, run by hand (needs jlha and lhasa):
//   build/bin/bench_lh5 [FILE...]        (default /usr/bin/bash, /usr/bin/perl and a 200 MB
//                                         mixed corpus made at run time)
//   build/bin/bench_lh5 --mixed FILE [MB] writes the mixed corpus (default 200 MB) and ends,
//                                         for timing the tools from outside
// Sizes are those of the bare lh5 streams. Times are the best of three runs: in-process for
// the codec alone, and as whole processes (pxa-cli lh5 pack|unpack against jlha a / lhasa x)
// so that the tools are compared with what they are used like, program start included; for
// the processes both the wall time and the CPU time (user + system) are shown, since jlha's
// Java runtime works on several threads.

#include "filelock/lh5/Lh5.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn, so each child gets this process's environment.
extern char** environ;

namespace {

// The best wall and CPU seconds. Both start at 1e30, so the first run's values always replace
// them.
struct Times {
    double wall = 1e30;
    double cpu = 1e30;
};

// Wall and CPU are minimised separately, so the two may come from different runs. The first
// failing run returns {-1, -1} at once, without trying the remaining runs.
Times BestOf3(const std::function<bool(double* cpu)>& run) {
    Times best;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        double cpu = -1;
        if (!run(&cpu)) return {-1, -1};
        // The wall time covers everything inside run. That includes the getrusage calls of
        // InProcess and the file removal done before a jlha run.
        best.wall = std::min(best.wall, double(t.nsecsElapsed()) / 1e9);
        best.cpu = std::min(best.cpu, cpu);
    }
    return best;
}

// {2, 500000} gives 2.5 seconds.
double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Runs a program in `dir` with its output thrown away; its CPU time goes to *cpu.
bool Run(const QString& program, const QStringList& args, const QString& dir, double* cpu) {
    // The strings in words must stay alive through posix_spawn, because argv holds pointers into
    // them.
    std::vector<std::string> words{program.toStdString()};
    for (const QString& a : args) words.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    // posix_spawn needs a null-terminated argument vector.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child changes into dir before exec. That is how relative arguments such as "plain" and
    // "ours.pk" resolve inside the work folder.
    posix_spawn_file_actions_addchdir_np(&actions, QFile::encodeName(dir).constData());
    // Only stdout is discarded. stderr still reaches the terminal.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // posix_spawn does not search PATH, so program must be a path. jlha and lhasa come from
    // findExecutable, and pxa-cli is built from this program's own folder.
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return false;
    int status = 0;
    rusage usage{};
    // wait4 gives the child's exit status and its resource usage in a single call.
    if (::wait4(child, &status, 0, &usage) != child) return false;
    *cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    // Success means a normal exit with code 0. A signal or a nonzero code fails the run.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Counts the CPU of every thread of this process, user plus system, between the two samples.
bool InProcess(const std::function<bool()>& run, double* cpu) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const bool ok = run();
    ::getrusage(RUSAGE_SELF, &after);
    *cpu = Seconds(after.ru_utime) - Seconds(before.ru_utime) + Seconds(after.ru_stime) -
           Seconds(before.ru_stime);
    return ok;
}

// A bitwise reflected CRC-16 with polynomial 0xA001 that starts from 0, processing each byte low
// bit first.
quint16 Crc16(const QByteArray& data) {
    quint16 crc = 0;
    for (const char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// A one-member archive with a level-0 header around our stream, for lhasa.
QByteArray Archive(const QByteArray& name, const QByteArray& plain, const QByteArray& stream) {
    // After the method come the packed size and the original size, each 4 bytes little-endian,
    // then six fixed bytes, the name length and the name, and finally the CRC of the plain data.
    QByteArray body = "-lh5-";
    char le[4];
    qToLittleEndian(quint32(stream.size()), le);
    body.append(le, 4);
    qToLittleEndian(quint32(plain.size()), le);
    body.append(le, 4);
    body += QByteArray("\x20\x6a\x8c\x5a\x20\x00", 6) + char(name.size()) + name;
    qToLittleEndian(Crc16(plain), le);
    body.append(le, 2);
    quint8 sum = 0;
    for (const char ch : body) sum = quint8(sum + quint8(ch));
    // The header-size byte counts only body, which is 22 + name length bytes (27 for "x.bin"). The
    // checksum is body's byte sum mod 256. A zero byte after the stream ends the archive.
    return QByteArray(1, char(body.size())) + char(sum) + body + stream + QByteArray(1, '\0');
}

// The packed size in a level-2 header, as jlha writes them.
qint64 StreamSizeInArchive(const QByteArray& a) {
    // Reads the 4 little-endian bytes at offset 7. Input shorter than 21 bytes gives -1.
    return a.size() < 21 ? -1 : qint64(qFromLittleEndian<quint32>(a.constData() + 7));
}

// A large file of the kinds a program folder holds, the same bytes on every machine: text in
// a skewed vocabulary, code-like byte streams, tables of records, incompressible stretches,
// runs of one byte, and edited copies of earlier pieces both within and beyond the reach of
// the dictionary. Pieces of 4 KiB to 1 MiB, in random order.
QByteArray MixedCorpus(qsizetype size) {
    // std::mt19937_64's sequence is fixed by the standard, and no library distribution is used.
    // That is why the output is the same everywhere.
    std::mt19937_64 random(20240607);
    // Modulo reduction gives 0 to n-1, and n must not be 0.
    const auto below = [&](std::uint64_t n) { return std::uint64_t(random() % n); };
    // The top 53 bits become a double in [0, 1).
    const auto unit = [&] { return double(random() >> 11) / double(1ull << 53); };

    std::vector<std::string> words;
    const char* syllables[] = {"ka",   "lo",   "mi",   "tran", "ser",  "ver",
                               "in",   "de",   "con",  "fig",  "pro",  "gram",
                               "file", "data", "提醒", "日志", "文件", "设置"};
    // 4000 words of one to three syllables. Some syllables are multi-byte UTF-8.
    for (int i = 0; i < 4000; ++i) {
        std::string w;
        for (std::uint64_t k = 1 + below(3); k > 0; --k)
            w += syllables[below(std::size(syllables))];
        words.push_back(w);
    }
    std::vector<std::string> ops;
    // 600 short byte strings of 1 to 7 random bytes, which act as a small alphabet of opcodes.
    for (int i = 0; i < 600; ++i) {
        std::string op;
        for (std::uint64_t k = 1 + below(7); k > 0; --k) op.push_back(char(below(256)));
        ops.push_back(op);
    }

    QByteArray out;
    out.reserve(size);
    while (out.size() < size) {
        // Piece lengths run from 4096 to 4096 + 2^20 - 1. end clamps the last piece to size.
        const qsizetype piece = qsizetype(4096 + below(1 << 20));
        const qsizetype end = std::min(size, out.size() + piece);
        // Shares out of 100: text 30, code 30, records 10, incompressible 15, runs 5, copies 10. A
        // copy drawn while the output is at most 64 KiB appends nothing, and the loop draws again.
        const std::uint64_t kind = below(100);
        if (kind < 30) {  // text
            while (out.size() < end) {
                // Multiplying three uniforms skews the index towards the front. Three draws of 0.5
                // give 0.125 × 4000 = 500.
                const auto n = std::size_t(double(words.size()) * unit() * unit() * unit());
                out += words[n].c_str();
                const std::uint64_t sep = below(20);
                // Each separator has a 1-in-20 chance each of being a newline, ", " or a number
                // with a space. Otherwise it is a single space.
                out += sep == 0   ? "\n"
                       : sep == 1 ? ", "
                       : sep == 2 ? QByteArray::number(below(100000)) + ' '
                                  : QByteArray(" ");
            }
        } else if (kind < 60) {  // code
            while (out.size() < end) {
                // Two factors instead of three give a flatter skew than the text.
                const auto n = std::size_t(double(ops.size()) * unit() * unit());
                out += QByteArray::fromStdString(ops[n]);
                // A quarter of the ops are followed by two random bytes and then two zero bytes.
                if (below(4) == 0)
                    for (int k = 0; k < 4; ++k) out += char(k < 2 ? below(256) : 0);
            }
        } else if (kind < 70) {  // records
            // Each 32-byte record holds an increasing little-endian id from a random start below
            // 1000, then 0, 100 or 200, then "item-N". The name is zero-padded within the
            // remaining 24 bytes.
            std::uint32_t id = std::uint32_t(below(1000));
            while (out.size() < end) {
                char record[32] = {};
                qToLittleEndian(id++, record);
                qToLittleEndian(std::uint32_t(below(3) * 100), record + 4);
                std::snprintf(record + 8, 24, "item-%u", unsigned(below(5000)));
                out.append(record, sizeof record);
            }
        } else if (kind < 85) {  // incompressible
            while (out.size() < end) out += char(random());
        } else if (kind < 90) {  // a run
            // The byte is zero half the time. Otherwise it is a random byte, which can also be
            // zero.
            out += QByteArray(end - out.size(), below(2) ? '\0' : char(below(256)));
        } else if (out.size() > 65536) {  // an edited copy of an earlier piece
            // The start is drawn from every offset except the last 64 KiB. So each copy begins
            // more than 65,536 bytes back. With 100,000 bytes written, from is below 34,464.
            const qsizetype from = qsizetype(below(std::uint64_t(out.size() - 65536)));
            // Limited both by what is left of the piece and by the bytes between from and the
            // current end.
            const qsizetype length = std::min<qsizetype>(end - out.size(), out.size() - from);
            QByteArray copy = out.mid(from, length);
            // Overwrites one byte every 1 to 400 bytes, so the copy is close to its source but not
            // exact.
            for (qsizetype k = 0; k < copy.size(); k += qsizetype(1 + below(400)))
                copy[k] = char(random());
            out += copy;
        }
    }
    // The text, code and record loops append whole units and can pass end. This cuts the result
    // back to exactly size.
    out.truncate(size);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    // Writes only the corpus and returns. The size is in decimal megabytes, read with toInt, and
    // defaults to 200.
    if (files.value(0) == "--mixed" && files.size() >= 2) {
        QFile out(files[1]);
        const qsizetype mb = files.size() > 2 ? files[2].toInt() : 200;
        if (!out.open(QIODevice::WriteOnly) || out.write(MixedCorpus(mb * 1000 * 1000)) < 0)
            return 1;
        return 0;
    }
    const QString jlha = QStandardPaths::findExecutable("jlha");
    const QString lhasa = QStandardPaths::findExecutable("lhasa");
    // pxa-cli must sit in the same folder as this program.
    const QString cli = QDir(app.applicationDirPath()).filePath("pxa-cli");
    if (jlha.isEmpty() || lhasa.isEmpty() || !QFile::exists(cli)) {
        std::fprintf(stderr, "bench_lh5 needs jlha, lhasa and pxa-cli beside it\n");
        return 2;
    }
    // Lives until main returns, so the generated corpus stays on disk through every run.
    QTemporaryDir corpusDir;
    if (files.isEmpty()) {
        const QString mixed = corpusDir.filePath("mixed-200MB");
        QFile out(mixed);
        if (!out.open(QIODevice::WriteOnly) || out.write(MixedCorpus(200 * 1000 * 1000)) < 0)
            return 1;
        files = {"/usr/bin/bash", "/usr/bin/perl", mixed};
    }
    for (const QString& file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return 1;
        const QByteArray plain = f.readAll();
        // Each input gets its own folder and a copy named "plain", so every command uses the same
        // relative names.
        QTemporaryDir dir;
        const QString work = dir.path();
        QFile::copy(file, dir.filePath("plain"));

        QByteArray stream;
        // Every run overwrites stream. The last run's stream is the one decoded and wrapped in an
        // archive below.
        const Times enc = BestOf3([&](double* cpu) {
            return InProcess(
                [&] {
                    Lh5SpanReader in({reinterpret_cast<const std::uint8_t*>(plain.constData()),
                                      std::size_t(plain.size())});
                    Lh5VectorWriter out;
                    if (EncodeLh5(in, out) != Lh5Error::None) return false;
                    stream = QByteArray(reinterpret_cast<const char*>(out.bytes.data()),
                                        qsizetype(out.bytes.size()));
                    return true;
                },
                cpu);
        });
        // The check is that decoding reports no error and the decoded size matches. The bytes are
        // not compared with plain.
        const Times dec = BestOf3([&](double* cpu) {
            return InProcess(
                [&] {
                    Lh5SpanReader in({reinterpret_cast<const std::uint8_t*>(stream.constData()),
                                      std::size_t(stream.size())});
                    Lh5VectorWriter out;
                    return DecodeLh5(in, out, std::uint64_t(plain.size())) == Lh5Error::None &&
                           out.bytes.size() == std::size_t(plain.size());
                },
                cpu);
        });
        // The pack runs must come before the unpack runs, which read ours.pk.
        const Times cliPack = BestOf3([&](double* cpu) {
            return Run(cli, {"lh5", "pack", "plain", "ours.pk"}, work, cpu);
        });
        const Times cliUnpack = BestOf3([&](double* cpu) {
            return Run(cli, {"lh5", "unpack", "ours.pk", "ours.out"}, work, cpu);
        });
        const Times jlhaPack = BestOf3([&](double* cpu) {
            // Removed before each run, so jlha builds a new archive instead of finding the one
            // from the previous run.
            QFile::remove(dir.filePath("j.lzh"));
            return Run(jlha, {"a2o5", "j.lzh", "plain"}, work, cpu);
        });
        QFile ja(dir.filePath("j.lzh"));
        if (!ja.open(QIODevice::ReadOnly)) return 1;
        // The packed size of jlha's member, compared below with the size of our bare stream.
        const qint64 jlhaSize = StreamSizeInArchive(ja.readAll());
        QFile ours(dir.filePath("ours.lzh"));
        if (!ours.open(QIODevice::WriteOnly)) return 1;
        // Our stream wrapped as the member "x.bin", so lhasa can extract it.
        ours.write(Archive("x.bin", plain, stream));
        ours.close();
        const Times lhasaOurs = BestOf3([&](double* cpu) {
            return Run(lhasa, {"xqf", "ours.lzh"}, work, cpu);
        });
        const Times lhasaJlha = BestOf3([&](double* cpu) {
            // Extracting j.lzh recreates "plain". Removing it first keeps each run from meeting
            // the file left by the last one. No command after this point reads it.
            QFile::remove(dir.filePath("plain"));
            return Run(lhasa, {"xqf", "j.lzh"}, work, cpu);
        });

        // Decimal megabytes, matching the MB/s figures.
        const double mb = double(plain.size()) / 1e6;
        std::printf("%s: %lld bytes\n", qUtf8Printable(file), static_cast<long long>(plain.size()));
        std::printf("  size    ours %lld, jlha %lld: ours/jlha = %.4f\n",
                    static_cast<long long>(stream.size()), static_cast<long long>(jlhaSize),
                    double(stream.size()) / double(jlhaSize));
        // Codec speeds are computed from CPU time, not wall time.
        std::printf("  codec   encode %.3f s (%.1f MB/s), decode %.3f s (%.1f MB/s)\n", enc.cpu,
                    mb / enc.cpu, dec.cpu, mb / dec.cpu);
        std::printf(
            "  pack    pxa-cli %.3f s wall %.3f s cpu, jlha %.3f s wall %.3f s cpu:"
            " jlha/ours wall %.2f, cpu %.2f\n",
            cliPack.wall, cliPack.cpu, jlhaPack.wall, jlhaPack.cpu, jlhaPack.wall / cliPack.wall,
            jlhaPack.cpu / cliPack.cpu);
        // The ratio compares lhasa on our stream with pxa-cli unpack, both as whole processes.
        std::printf(
            "  unpack  pxa-cli %.3f s cpu, lhasa on our stream %.3f s cpu, lhasa on jlha's"
            " %.3f s cpu: lhasa/ours = %.2f\n",
            cliUnpack.cpu, lhasaOurs.cpu, lhasaJlha.cpu, lhasaOurs.cpu / cliUnpack.cpu);
        // These ratios set whole-process tool runs against the in-process codec alone, so the
        // tools' start-up cost is included on their side only.
        std::printf(
            "  codec alone against the tools (cpu): encode jlha/ours = %.2f, decode"
            " lhasa/ours = %.2f\n",
            jlhaPack.cpu / enc.cpu, lhasaOurs.cpu / dec.cpu);
    }
    return 0;
}
