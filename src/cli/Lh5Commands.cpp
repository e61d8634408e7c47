// lh5: packs a file into the payload form a locked program carries (the plain length as 4
// bytes, then the lh5 stream, no LHA header) and unpacks it again.

#include "CliCommand.h"
#include "filelock/lh5/Lh5.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace {

// Adapts Qt devices to the Lh5Reader and Lh5Writer interfaces so the lh5 routines can stream from
// a QFile into a QSaveFile. The verb picks PackStreamLH5, which also gets the input's size, or
// UnpackStreamLH5. Each Lh5Error is turned into a translated message that names the input or the
// output file. On any error the save file is cancelled, and on success it is committed, so the
// output name appears only after a complete run.
QString Tr(const char* text) {
    return QCoreApplication::translate("Lh5Commands", text);
}

class DeviceReader final : public Lh5Reader {
public:
    explicit DeviceReader(QIODevice& device) : device_(device) {}
    std::ptrdiff_t Read(std::span<std::uint8_t> buffer) override {
        const qint64 got =
            device_.read(reinterpret_cast<char*>(buffer.data()), qint64(buffer.size()));
        // A negative count from the device is reported as -1; every other count, 0 included, is
        // passed on as it is.
        return got < 0 ? -1 : std::ptrdiff_t(got);
    }

private:
    QIODevice& device_;
};

class DeviceWriter final : public Lh5Writer {
public:
    explicit DeviceWriter(QIODevice& device) : device_(device) {}
    bool Write(std::span<const std::uint8_t> data) override {
        // A short write counts as a failure, not only a write error.
        return device_.write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) ==
               qint64(data.size());
    }

private:
    QIODevice& device_;
};

QString ErrorMessage(Lh5Error error, const QString& in, const QString& out) {
    switch (error) {
        case Lh5Error::None:
            break;
        case Lh5Error::ReadFailed:
            return Tr("无法读取文件：%1").arg(in);
        case Lh5Error::WriteFailed:
            return Tr("无法写入文件：%1").arg(out);
        case Lh5Error::TooLarge:
            return Tr("文件超过4GB，无法压缩：%1").arg(in);
        case Lh5Error::SizeMismatch:
            return Tr("压缩过程中文件大小发生了变化：%1").arg(in);
        case Lh5Error::Truncated:
            return Tr("压缩数据不完整：%1").arg(in);
        // Both kinds of damaged data get one shared message.
        case Lh5Error::BadTable:
        case Lh5Error::BadCode:
            return Tr("压缩数据已损坏：%1").arg(in);
        case Lh5Error::OutOfMemory:
            return Tr("内存不足。");
    }
    // Only None reaches this point among the listed values, and it yields an empty message.
    return {};
}

// The output is written beside its final name and takes that name only when all went well.
int Lh5(const QStringList& args) {
    if (args.size() != 3 || (args[0] != "pack" && args[0] != "unpack")) return CliUsage();
    const bool pack = args[0] == "pack";
    const QString& inName = args[1];
    const QString& outName = args[2];
    QFile in(inName);
    if (!in.open(QIODevice::ReadOnly)) return CliFail(Tr("无法打开文件：%1").arg(inName));
    QSaveFile out(outName);
    if (!out.open(QIODevice::WriteOnly)) return CliFail(Tr("无法写入文件：%1").arg(outName));
    DeviceReader reader(in);
    DeviceWriter writer(out);
    // The size is read once before packing starts; the packer reports SizeMismatch when the stream
    // does not match it.
    const Lh5Error error = pack ? PackStreamLH5(reader, std::uint64_t(in.size()), writer)
                                : UnpackStreamLH5(reader, writer);
    if (error != Lh5Error::None) {
        out.cancelWriting();
        return CliFail(ErrorMessage(error, inName, outName));
    }
    // Even after a clean run the commit can fail, and that is reported as a write failure on the
    // output name.
    if (!out.commit()) return CliFail(Tr("无法写入文件：%1").arg(outName));
    return 0;
}

const CliCommand lh5("lh5",
                     "  lh5 pack|unpack IN OUT\n"
                     "                       compress IN into OUT in the payload form of a locked\n"
                     "                       program (4-byte length, lh5 stream), or expand it\n",
                     Lh5);

}  // namespace
