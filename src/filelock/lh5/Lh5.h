#pragma once
// The lh5 method of the LHA archiver: LZSS over an 8 KiB sliding dictionary with match
// lengths 3 to 256, coded in blocks with static Huffman codes, bits most significant first.
//
// Plain standard C++ without Qt: the lock stub, a small program of its own, links this too.
// Both directions stream through a small reader/writer pair with bounded memory (well under
// 8 MB whatever the size of the data), and report failures as values; nothing throws out of
// these routines.
//
//   EncodeLh5 / DecodeLh5          the bare bit stream, as inside an LHA archive member;
//   PackStreamLH5 / UnpackStreamLH5 the locked program's payload: the plain length as 4 bytes
//                                  (little-endian) followed by the bit stream.
//
// The decoder takes its input as hostile: every table, code and length is checked, memory does
// not depend on what the input claims, and a stream that runs out is reported as cut off
// instead of being filled up with made-up bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

enum class Lh5Error {
    None,
    ReadFailed,    // the reader reported a failure
    WriteFailed,   // the writer reported a failure
    TooLarge,      // more than 4 GiB - 1 bytes for the 4-byte length of the payload
    SizeMismatch,  // the source did not hold the number of bytes it was said to hold
    Truncated,     // the compressed data end before the stated number of bytes came out
    BadTable,      // a code table of a block is malformed
    BadCode,       // a bit pattern that no code of the block uses
    OutOfMemory,   // the few MiB of working memory could not be had
};

// A short English description, for logs and the command line.
const char* Lh5ErrorText(Lh5Error error);

class Lh5Reader {
public:
    virtual ~Lh5Reader() = default;
    // Fills up to buffer.size() bytes; returns how many were read (0 at the end of the data)
    // or -1 on a failure.
    virtual std::ptrdiff_t Read(std::span<std::uint8_t> buffer) = 0;
};

class Lh5Writer {
public:
    virtual ~Lh5Writer() = default;
    // Takes all of `data`; false on a failure.
    virtual bool Write(std::span<const std::uint8_t> data) = 0;
};

// Reads from bytes in memory, which must outlive the reader.
class Lh5SpanReader final : public Lh5Reader {
public:
    explicit Lh5SpanReader(std::span<const std::uint8_t> data) : data_(data) {}
    std::ptrdiff_t Read(std::span<std::uint8_t> buffer) override;

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// Appends to a vector.
class Lh5VectorWriter final : public Lh5Writer {
public:
    bool Write(std::span<const std::uint8_t> data) override;
    std::vector<std::uint8_t> bytes;
};

// Over an open C stream, which the caller closes. A reader can be limited to a number of
// bytes (the payload inside a bigger file).
class Lh5FileReader final : public Lh5Reader {
public:
    explicit Lh5FileReader(std::FILE* file, std::uint64_t limit = UINT64_MAX)
        : file_(file), left_(limit) {}
    std::ptrdiff_t Read(std::span<std::uint8_t> buffer) override;

private:
    std::FILE* file_;
    std::uint64_t left_;
};

class Lh5FileWriter final : public Lh5Writer {
public:
    explicit Lh5FileWriter(std::FILE* file) : file_(file) {}
    bool Write(std::span<const std::uint8_t> data) override;

private:
    std::FILE* file_;
};

// Compresses everything the reader gives into a bare lh5 bit stream; the last byte is padded
// with zero bits. `plainSize`, when given, receives the number of bytes read.
Lh5Error EncodeLh5(Lh5Reader& in, Lh5Writer& out, std::uint64_t* plainSize = nullptr);

// Expands a bare lh5 bit stream into exactly `plainSize` bytes. Bytes after the end of the
// stream are not looked at beyond the reader's buffering.
Lh5Error DecodeLh5(Lh5Reader& in, Lh5Writer& out, std::uint64_t plainSize);

// Writes `length` (4 bytes, little-endian), then the compressed stream of the `length` bytes
// that the source holds from where it stands to its end.
Lh5Error PackStreamLH5(Lh5Reader& source, std::uint64_t length, Lh5Writer& destination);

// Reads the 4-byte length and expands the stream that follows into exactly that many bytes.
Lh5Error UnpackStreamLH5(Lh5Reader& source, Lh5Writer& destination);
