// The lh5 decoder on arbitrary bytes: the first four give the stated plain length (kept below
// 128 KiB, several blocks and dictionaries long, so that a run does not spend its time on long
// outputs), the rest is the stream.

#include "filelock/lh5/Lh5.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class CountingWriter final : public Lh5Writer {
public:
    bool Write(std::span<const std::uint8_t> data) override {
        written += data.size();
        return true;
    }
    std::uint64_t written = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uint64_t stated =
        (std::uint64_t(data[0]) | std::uint64_t(data[1]) << 8 | std::uint64_t(data[2]) << 16) &
        0x1FFFF;
    Lh5SpanReader in(std::span(data + 4, size - 4));
    CountingWriter out;
    const Lh5Error e = DecodeLh5(in, out, stated);
    // Never more than stated; exactly that much whenever it reports success.
    if (out.written > stated || (e == Lh5Error::None && out.written != stated)) std::abort();
    return 0;
}
