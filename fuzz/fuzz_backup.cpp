// Feeds arbitrary bytes to the backup reader: every input must end in the contents or an
// error, never a crash, a hang or a huge allocation (no length in the file is trusted).
#include "backup/BackupFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)ReadBackupHeader(bytes);
    if (const auto contents = ReadBackup(bytes)) (void)WriteBackup(*contents);
    return 0;
}
