// The file splitter: pieces and join scripts as the window writes them.

#include "CliCommand.h"
#include "core/ErrorText.h"
#include "filesplit/FileSplit.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace {

// "10M", "512K", "4096": the piece size in bytes; 0 when the text is none of these.
qint64 PieceSize(QString text) {
    // Turns the size text into bytes and checks that the file is larger than one piece. It then
    // makes the output folder and hands a SplitJob to SplitFile. It prints the piece count and the
    // path of the shell join script, and, when the join target differs from the base name, the
    // name the pieces join into.
    qint64 unit = 1;
    if (text.endsWith(u'K', Qt::CaseInsensitive)) unit = 1024;
    if (text.endsWith(u'M', Qt::CaseInsensitive)) unit = 1048576;
    // Only one suffix letter is removed: "10KM" becomes "10K" with unit MiB, and the K then fails
    // the digit check below, giving 0.
    if (unit != 1) text.chop(1);
    // The digit-only check refuses signs and spaces that toLongLong would accept, so "+5" and " 7"
    // give 0.
    for (QChar c : text)
        if (c < u'0' || c > u'9') return 0;
    bool ok = false;
    const qint64 amount = text.toLongLong(&ok);
    // The bound keeps amount * unit from overflowing. An empty text, such as "K" alone after the
    // chop, fails toLongLong and gives 0.
    if (!ok || amount < 1 || amount > std::numeric_limits<qint64>::max() / unit) return 0;
    return amount * unit;
}

int Split(const QStringList& args) {
    if (args.size() != 2) return CliUsage();
    const QString file = args[0];
    const qint64 pieceSize = PieceSize(args[1]);
    if (pieceSize == 0) return CliUsage();
    const QFileInfo info(file);
    if (!info.isFile()) return CliFail(QStringLiteral("文件不存在！"));
    // A piece as large as the file would give a single piece, so it is refused; an empty file is
    // always refused here.
    if (pieceSize >= info.size())
        return CliFail(QStringLiteral("按照您选择的文件和您指定的文件大小，此文件不需要分割！"));
    SplitJob job;
    job.source = info.absoluteFilePath();
    job.outputFolder = SplitOutputFolder(job.source);
    job.baseName = SplitBaseName(job.source);
    job.pieceSize = pieceSize;
    if (const Status made = MakeFolder(job.outputFolder); !made)
        return CliFail(QStringLiteral("创建文件保存路径失败！") + made.message());
    const SplitOutcome outcome = SplitFile(job);
    if (!outcome.status) return CliFail(outcome.status.message());
    CliOut() << outcome.piecesWritten << " pieces in " << job.outputFolder << '\n'
             << "join: sh " << job.outputFolder + ShellScriptName(job.baseName) << '\n';
    if (outcome.joinTarget != job.baseName)
        CliOut() << "joins into " << outcome.joinTarget
                 << ", as the first piece has the file's name\n";
    return 0;
}

const CliCommand split(
    "split",
    "  split FILE SIZE[K|M]\n"
    "                       cuts FILE into pieces of SIZE bytes (K: KiB, M: MiB) in the folder\n"
    "                       named after it, with the join scripts NAME.bat and NAME.sh\n",
    Split);

}  // namespace
