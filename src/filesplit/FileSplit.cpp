#include "FileSplit.h"

#include "core/Utils.h"
#include "platform/FileWriter.h"
#ifdef PXA_HAVE_FILEVERBS
#include "fileverbs/FileVerbs.h"
#endif

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>

#include <algorithm>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("FileSplit", text);
}

QString Reason(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

// Each copy step moves at most this much, so that progress and a stop request are timely.
constexpr qint64 ChunkSize = qint64(8) << 20;
// The buffer of the fallback copy.
constexpr qint64 BufferSize = qint64(1) << 20;

// Where a name's extension begins, or -1: the last "." that is not the name's first character.
qsizetype ExtensionDot(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? dot : -1;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and answers errno of the close, 0 when it went well.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int fd_;
};

// Copies one piece: `length` bytes of `in` from `offset` to the start of `out`, skipping the
// holes of a sparse source (the piece gets its length by ftruncate, so a hole stays a hole).
class PieceCopier {
public:
    PieceCopier(FileWriter& writer, int in, qint64 total, const SplitProgress& progress)
        : writer_(writer), in_(in), total_(total), progress_(progress) {}

    // 0, or the errno of the failure; `readSide` tells whether reading failed.
    int copy(int out, qint64 offset, qint64 length, bool* readSide) {
        *readSide = false;
        const qint64 end = offset + length;
        qint64 pos = offset;
        while (pos < end) {
            qint64 data = pos;
            qint64 hole = end;
            if (seekable_) {
                const off_t d = ::lseek(in_, pos, SEEK_DATA);
                if (d < 0 && errno == ENXIO) {
                    data = end;  // only a hole is left
                } else if (d < 0) {
                    seekable_ = false;  // the file system cannot tell; copy everything
                } else {
                    data = std::min<qint64>(d, end);
                    const off_t h = ::lseek(in_, data, SEEK_HOLE);
                    hole = h < 0 ? end : std::min<qint64>(h, end);
                }
            }
            report(data - pos);
            pos = data;
            while (pos < hole) {
                const qint64 step = std::min(ChunkSize, hole - pos);
                qint64 moved = 0;
                const int error = move(out, pos, pos - offset, step, &moved, readSide);
                if (error) return error;
                if (moved == 0) {
                    // The source ended early: it was cut short while being split.
                    *readSide = true;
                    return ENODATA;
                }
                pos += moved;
                report(moved);
            }
        }
        if (::ftruncate(out, length) != 0) return errno;
        return 0;
    }

private:
    int move(int out, qint64 from, qint64 to, qint64 size, qint64* moved, bool* readSide) {
        if (kernelCopy_) {
            const ssize_t n = writer_.copy(in_, from, out, to, size_t(size));
            if (n >= 0) {
                *moved = n;
                return 0;
            }
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
                errno != EBADF && errno != ETXTBSY)
                return errno;
            kernelCopy_ = false;  // not between these files: the buffer from now on
        }
        if (!buffer_) buffer_ = std::make_unique<char[]>(BufferSize);
        const ssize_t r = ::pread(in_, buffer_.get(), size_t(std::min(size, BufferSize)), from);
        if (r < 0) {
            *readSide = true;
            return errno;
        }
        for (ssize_t done = 0; done < r;) {
            const ssize_t w = writer_.write(out, buffer_.get() + done, size_t(r - done), to + done);
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
        *moved = r;
        return 0;
    }

    void report(qint64 bytes) {
        if (bytes <= 0) return;
        done_ += bytes;
        if (progress_) progress_(done_, total_);
    }

    FileWriter& writer_;
    int in_;
    qint64 total_;
    const SplitProgress& progress_;
    qint64 done_ = 0;
    bool seekable_ = true;
    bool kernelCopy_ = true;
    std::unique_ptr<char[]> buffer_;
};

QString ShellQuoted(const QString& text) {
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// Whether `name` is also the name of a piece or a script of the split of `baseName`.
bool NamesAnOutput(const QString& name, const QString& baseName, qint64 pieces) {
    if (SameFileName(name, BatchScriptName(baseName)) ||
        SameFileName(name, ShellScriptName(baseName)))
        return true;
    for (qint64 i = 1; i <= pieces; ++i)
        if (SameFileName(name, PieceName(baseName, i))) return true;
    return false;
}

// Replaces the script `path` through a new file beside it and a rename, so that a failure
// leaves no half-written script. `mode` before the umask, as for any new file. Not forced to
// the disk: see SplitFile.
Status WriteScript(FileWriter& writer, const QString& path, const QByteArray& bytes, mode_t mode) {
    const auto failed = [&](int error) {
        return Failure{tr("无法保存文件 %1：%2").arg(path, Reason(error))};
    };
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp;
    int raw = -1;
    for (int attempt = 0; raw < 0; ++attempt) {
        temp = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        raw = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (raw < 0 && (errno != EEXIST || attempt == 20)) return failed(errno);
    }
    Fd out(raw);
    int error = 0;
    for (qint64 done = 0; !error && done < bytes.size();) {
        const ssize_t n =
            writer.write(out.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n == 0) error = EIO;
        if (n > 0) done += n;
    }
    if (!error) error = out.close();
    if (!error && writer.rename(temp.constData(), target.constData(), 0) != 0) error = errno;
    if (error) {
        out.close();
        ::unlink(temp.constData());
        return failed(error);
    }
    return Status();
}

}  // namespace

QString SplitOutputFolder(const QString& source) {
    const QFileInfo info(source);
    const QString name = info.fileName();
    QString folder = info.path() == u"." && !source.startsWith(u"./") ? QString() : info.path();
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    const qsizetype dot = ExtensionDot(name);
    if (dot < 0) return folder + name + QStringLiteral("_split/");
    return folder + name.left(dot) + u'/';
}

QString SplitBaseName(const QString& source) {
    return QFileInfo(source).fileName();
}

QString PieceName(const QString& baseName, qint64 number) {
    const qsizetype dot = ExtensionDot(baseName);
    const QString stem = dot < 0 ? baseName : baseName.left(dot);
    return stem + u'.' + PadLeft(QString::number(number), u'0', 3);
}

qint64 PieceCount(qint64 fileSize, qint64 pieceSize) {
    if (fileSize <= 0 || pieceSize <= 0) return 0;
    return fileSize / pieceSize + (fileSize % pieceSize ? 1 : 0);
}

bool SameFileName(const QString& a, const QString& b) {
    const auto onWindows = [](QString name) {
        while (name.endsWith(u'.') || name.endsWith(u' ')) name.chop(1);
        return name;
    };
    return onWindows(a).compare(onWindows(b), Qt::CaseInsensitive) == 0;
}

QString JoinTargetName(const QString& baseName, qint64 pieces) {
    if (!NamesAnOutput(baseName, baseName, pieces)) return baseName;
    // Only a name whose extension is a piece number clashes. With "_joined" in its stem it is
    // no piece's name (those keep the stem), and it does not end as the scripts do.
    const qsizetype dot = ExtensionDot(baseName);
    if (dot < 0) return baseName + QStringLiteral("_joined");
    return baseName.left(dot) + QStringLiteral("_joined") + baseName.mid(dot);
}

QString BatchScriptName(const QString& baseName) {
    return baseName + QStringLiteral(".bat");
}

QString ShellScriptName(const QString& baseName) {
    return baseName + QStringLiteral(".sh");
}

Result<QByteArray> BatchJoinScript(const QString& baseName, qint64 pieces) {
    // Characters no Windows file name holds would break the quoting of the line (and could
    // smuggle in a command); such a file cannot be re-created there anyway.
    for (QChar c : baseName) {
        if (c.unicode() < 32 || QStringView(u"\"<>|*?").contains(c))
            return Failure{
                tr("文件名“%1”中有Windows文件名不允许的字符，无法写入批处理文件。").arg(baseName)};
    }
    QString names;
    for (qint64 i = 1; i <= pieces; ++i)
        names = AppendWithSep(names, u'"' + PieceName(baseName, i) + u'"', QStringLiteral("+"));
    QString line = QStringLiteral("copy /b ") + names + QStringLiteral(" \"") +
                   JoinTargetName(baseName, pieces) + u'"';
    // The command interpreter expands %NAME% even inside quotes; %% is a plain %.
    line.replace(u'%', QStringLiteral("%%"));
    QStringEncoder gbk("GBK");
    if (!gbk.isValid()) return Failure{tr("系统缺少GBK编码，无法写入批处理文件。")};
    QByteArray bytes = gbk.encode(line);
    if (gbk.hasError())
        return Failure{
            tr("文件名“%1”中有GBK编码无法表示的字符，无法写入批处理文件。").arg(baseName)};
    return bytes;
}

QByteArray ShellJoinScript(const QString& baseName, qint64 pieces) {
    // Every piece is looked for before the target is touched; then one cat per group of
    // pieces, so that neither a cat per piece nor one command line beyond the system's limit.
    constexpr qint64 PerCat = 256;
    QString text = QStringLiteral(
        "#!/bin/sh\n"
        "# Joins the pieces in this script's folder back into the file.\n"
        "cd \"$(dirname \"$0\")\" || exit 1\n"
        "for piece in");
    for (qint64 i = 1; i <= pieces; ++i) {
        text += (i - 1) % 8 == 0 ? QStringLiteral(" \\\n  ") : QStringLiteral(" ");
        text += ShellQuoted(PieceName(baseName, i));
    }
    text += QStringLiteral(
        "\n"
        "do\n"
        "  [ -f \"$piece\" ] || { echo \"missing piece: $piece\" >&2; exit 1; }\n"
        "done\n"
        "{\n");
    for (qint64 first = 1; first <= pieces; first += PerCat) {
        text += QStringLiteral("cat --");
        for (qint64 i = first; i < first + PerCat && i <= pieces; ++i)
            text += u' ' + ShellQuoted(PieceName(baseName, i));
        text += QStringLiteral(" || exit 1\n");
    }
    text += QStringLiteral("} > %1\n").arg(ShellQuoted(JoinTargetName(baseName, pieces)));
    return text.toUtf8();
}

bool SplitterVerbAvailable() {
#ifdef PXA_HAVE_FILEVERBS
    return true;
#else
    return false;
#endif
}

bool RegisterSplitterVerb(bool queryOnly, bool enable) {
#ifdef PXA_HAVE_FILEVERBS
    return RegisterFileVerb(queryOnly, enable, tr("用文件分割助手分割(&S)"),
                            QStringLiteral("/FileSP"), QCoreApplication::applicationFilePath());
#else
    (void)queryOnly;
    (void)enable;
    return false;
#endif
}

SplitOutcome SplitFile(const SplitJob& job, const std::atomic_bool* stop,
                       const SplitProgress& progress) {
    SplitOutcome outcome;
    const auto fail = [&](const QString& message) {
        outcome.status = Failure{message};
        return outcome;
    };
    if (job.pieceSize < 1) return fail(tr("请指定分割后的文件大小！"));

    const QByteArray sourcePath = QFile::encodeName(job.source);
    Fd in(::open(sourcePath.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return fail(tr("无法打开要分割的文件 %1：%2").arg(job.source, Reason(errno)));
    struct stat sourceInfo {};
    if (::fstat(in.get(), &sourceInfo) != 0)
        return fail(tr("无法读取要分割的文件 %1：%2").arg(job.source, Reason(errno)));
    if (!S_ISREG(sourceInfo.st_mode))
        return fail(tr("%1 不是一个普通文件，不能分割。").arg(job.source));
    const qint64 size = sourceInfo.st_size;
    const qint64 count = size / job.pieceSize;
    const qint64 remainder = size - count * job.pieceSize;
    const qint64 pieces = count + (remainder > 0 ? 1 : 0);

    FileWriter& writer = Service<FileWriter>::get();
    PieceCopier copier(writer, in.get(), size, progress);
    for (qint64 i = 1; i <= pieces; ++i) {
        const QString piecePath = job.outputFolder + PieceName(job.baseName, i);
        const QByteArray encoded = QFile::encodeName(piecePath);
        Fd out(::open(encoded.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
        if (out.get() < 0) return fail(tr("无法创建分割文件 %1：%2").arg(piecePath, Reason(errno)));
        struct stat pieceInfo {};
        if (::fstat(out.get(), &pieceInfo) == 0 && pieceInfo.st_dev == sourceInfo.st_dev &&
            pieceInfo.st_ino == sourceInfo.st_ino)
            return fail(tr("分割文件 %1 就是要分割的文件本身，已停止分割。").arg(piecePath));
        const auto failPiece = [&](const QString& message) {
            out.close();
            ::unlink(encoded.constData());
            return fail(message);
        };
        if (::ftruncate(out.get(), 0) != 0)
            return failPiece(tr("无法创建分割文件 %1：%2").arg(piecePath, Reason(errno)));
        const qint64 length = i <= count ? job.pieceSize : remainder;
        bool readSide = false;
        int error = copier.copy(out.get(), (i - 1) * job.pieceSize, length, &readSide);
        if (error == ENODATA && readSide)
            return failPiece(tr("要分割的文件 %1 在分割过程中变短了。").arg(job.source));
        if (error && readSide)
            return failPiece(tr("读取要分割的文件 %1 失败：%2").arg(job.source, Reason(error)));
        if (!error) error = out.close();
        if (error) return failPiece(tr("写入分割文件 %1 失败：%2").arg(piecePath, Reason(error)));
        outcome.piecesWritten = i;
        // The short last piece is written whatever was asked meanwhile; the scripts are not.
        if (stop && stop->load() && i <= count) {
            outcome.stopped = true;
            return outcome;
        }
    }

    // The shell script first: it can name every file, the batch file perhaps not.
    const Status shell = WriteScript(writer, job.outputFolder + ShellScriptName(job.baseName),
                                     ShellJoinScript(job.baseName, pieces), 0777);
    if (!shell) return fail(shell.message());
    const Result<QByteArray> batch = BatchJoinScript(job.baseName, pieces);
    if (!batch)
        return fail(batch.message() +
                    tr("可以用 %1 连接分割后的文件。").arg(ShellScriptName(job.baseName)));
    const Status written =
        WriteScript(writer, job.outputFolder + BatchScriptName(job.baseName), *batch, 0666);
    if (!written) return fail(written.message());
    outcome.joinTarget = JoinTargetName(job.baseName, pieces);
    return outcome;
}
