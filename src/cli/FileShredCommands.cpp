// The file shredder: zeros over the whole file, forced to the disk, then renamed and deleted.

#include "CliCommand.h"
#include "fileshred/FileShred.h"

#include <QFileInfo>

#include <cstdio>

namespace {

// Takes exactly one argument, which must name a file or a symbolic link, and clears the file's
// read-only mark. It prints any link warning to standard error without stopping, then fills a
// ShredJob with the file and its rename target and hands it to ShredFile; each failure becomes the
// exit status through CliFail.
int Shred(const QStringList& args) {
    if (args.size() != 1) return CliUsage();
    const QString file = args[0];
    const QFileInfo info(file);
    // A dangling symbolic link still passes: isFile follows the link and fails, but isSymLink does
    // not follow it.
    if (!info.isFile() && !info.isSymLink()) return CliFail(QStringLiteral("文件不存在！"));
    if (const Status readOnly = ClearReadOnly(file); !readOnly) return CliFail(readOnly.message());
    // The warning never stops the command; the shred goes on after it.
    if (const QString links = ShredLinkWarning(file); !links.isEmpty())
        std::fprintf(stderr, "pxa-cli: 警告：%s：%s\n", qUtf8Printable(file),
                     qUtf8Printable(links));
    ShredJob job;
    job.file = file;
    job.renameTarget = ShredRenameTarget(file);
    const ShredOutcome outcome = ShredFile(job);
    if (!outcome.status) return CliFail(outcome.status.message());
    return 0;
}

const CliCommand shred(
    "shred",
    "  shred FILE           overwrites FILE with zeros, forces it to the disk, renames and\n"
    "                       deletes it (see the help on what SSDs and copy-on-write file\n"
    "                       systems keep)\n",
    Shred);

}  // namespace
