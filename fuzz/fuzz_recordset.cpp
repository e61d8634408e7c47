// Feeds arbitrary bytes to the persisted-table reader. The checksum is skipped so that the
// fuzzer reaches the parser instead of stopping at the first mismatch; every input must end
// in a table or an error, never a crash, a hang or a huge allocation.
#include "core/Recordset.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString error;
    const auto rs =
        Recordset::fromBytes(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)),
                             &error, Recordset::Checksum::Ignore);
    if (rs) {
        // Whatever was accepted must read back and write out again.
        for (int r = 0; r < rs->rowCount(); ++r)
            for (int c = 0; c < rs->columnCount(); ++c) (void)rs->value(r, c);
        (void)rs->toBytes();
    }
    return 0;
}
