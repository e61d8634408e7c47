// The lh5 codec against the LHA tools of Debian, run by hand (needs jlha and lhasa):
//   build/bin/bench_lh5 [FILE...]        (default /usr/bin/bash /usr/bin/perl)
// Sizes are those of the bare lh5 streams. Times are the best of three runs: in-process for
// the codec alone, and as whole processes (pxa-cli lh5 pack|unpack against jlha a / lhasa x)
// so that the tools are compared with what they are used like, program start included.

#include "filelock/lh5/Lh5.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double BestOf3(const std::function<bool()>& run) {
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        if (!run()) return -1;
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

bool Run(const QString& program, const QStringList& args, const QString& dir) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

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
    return QByteArray(1, char(body.size())) + char(sum) + body + stream + QByteArray(1, '\0');
}

// The packed size in a level-2 header, as jlha writes them.
qint64 StreamSizeInArchive(const QByteArray& a) {
    return a.size() < 21 ? -1 : qint64(qFromLittleEndian<quint32>(a.constData() + 7));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) files = {"/usr/bin/bash", "/usr/bin/perl"};
    const QString jlha = QStandardPaths::findExecutable("jlha");
    const QString lhasa = QStandardPaths::findExecutable("lhasa");
    const QString cli = QDir(app.applicationDirPath()).filePath("pxa-cli");
    if (jlha.isEmpty() || lhasa.isEmpty() || !QFile::exists(cli)) {
        std::fprintf(stderr, "bench_lh5 needs jlha, lhasa and pxa-cli beside it\n");
        return 2;
    }
    for (const QString& file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return 1;
        const QByteArray plain = f.readAll();
        QTemporaryDir dir;
        const QString work = dir.path();
        QFile::copy(file, dir.filePath("plain"));

        QByteArray stream;
        const double enc = BestOf3([&] {
            Lh5SpanReader in({reinterpret_cast<const std::uint8_t*>(plain.constData()),
                              std::size_t(plain.size())});
            Lh5VectorWriter out;
            if (EncodeLh5(in, out) != Lh5Error::None) return false;
            stream = QByteArray(reinterpret_cast<const char*>(out.bytes.data()),
                                qsizetype(out.bytes.size()));
            return true;
        });
        const double dec = BestOf3([&] {
            Lh5SpanReader in({reinterpret_cast<const std::uint8_t*>(stream.constData()),
                              std::size_t(stream.size())});
            Lh5VectorWriter out;
            return DecodeLh5(in, out, std::uint64_t(plain.size())) == Lh5Error::None &&
                   out.bytes.size() == std::size_t(plain.size());
        });
        const double cliPack =
            BestOf3([&] { return Run(cli, {"lh5", "pack", "plain", "ours.pk"}, work); });
        const double cliUnpack =
            BestOf3([&] { return Run(cli, {"lh5", "unpack", "ours.pk", "ours.out"}, work); });
        const double jlhaPack = BestOf3([&] {
            QFile::remove(dir.filePath("j.lzh"));
            return Run(jlha, {"a2o5", "j.lzh", "plain"}, work);
        });
        QFile ja(dir.filePath("j.lzh"));
        if (!ja.open(QIODevice::ReadOnly)) return 1;
        const qint64 jlhaSize = StreamSizeInArchive(ja.readAll());
        QFile ours(dir.filePath("ours.lzh"));
        if (!ours.open(QIODevice::WriteOnly)) return 1;
        ours.write(Archive("x.bin", plain, stream));
        ours.close();
        const double lhasaOurs =
            BestOf3([&] { return Run(lhasa, {"xqf", "ours.lzh"}, work); });
        const double lhasaJlha = BestOf3([&] {
            QFile::remove(dir.filePath("plain"));
            return Run(lhasa, {"xqf", "j.lzh"}, work);
        });

        const double mb = double(plain.size()) / 1e6;
        std::printf("%s: %lld bytes\n", qUtf8Printable(file), static_cast<long long>(plain.size()));
        std::printf("  size    ours %lld, jlha %lld: ours/jlha = %.4f\n",
                    static_cast<long long>(stream.size()), static_cast<long long>(jlhaSize),
                    double(stream.size()) / double(jlhaSize));
        std::printf("  codec   encode %.3f s (%.1f MB/s), decode %.3f s (%.1f MB/s)\n", enc,
                    mb / enc, dec, mb / dec);
        std::printf("  pack    pxa-cli %.3f s, jlha %.3f s: jlha/ours = %.2f\n", cliPack,
                    jlhaPack, jlhaPack / cliPack);
        std::printf("  unpack  pxa-cli %.3f s, lhasa on our stream %.3f s, lhasa on jlha's %.3f s:"
                    " lhasa/ours = %.2f\n",
                    cliUnpack, lhasaOurs, lhasaJlha, lhasaOurs / cliUnpack);
        std::printf("  codec alone against the tools: encode jlha/ours = %.2f, decode lhasa/ours = %.2f\n",
                    jlhaPack / enc, lhasaOurs / dec);
    }
    return 0;
}
