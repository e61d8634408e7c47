#pragma once
// What a locked program file carries besides the program, shared by the lock stub (which runs
// as the head of a locked file) and by the lock tool (which writes and undoes such files), so
// that the two read and write the same bytes.
//
//   [0, StubSize)                    the stub image; its key record sits at KeyRecordOffset,
//                                    the check record of the plain program right after it
//   [StubSize, size - TrailerSize)   payload: 4-byte little-endian length + lh5 stream
//                                    (or the program as is when Compressed is 0)
//   [size - TrailerSize, size)       trailer: marker, enciphered password, prompt, Compressed
//
// Plain C++ without Qt: the stub is a small program of its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace locked {

inline constexpr std::size_t StubSize = 183296;
inline constexpr std::size_t TrailerSize = 88;
// The stub's program ends before this offset; the bytes from here to StubSize are the room
// the lock tool may fill in each locked copy (where another platform's stub keeps its icon).
inline constexpr std::size_t KeyRecordOffset = 182275;
inline constexpr std::size_t KeyRecordSize = 16;
inline constexpr std::size_t SumRecordOffset = KeyRecordOffset + KeyRecordSize;
inline constexpr std::size_t SumRecordSize = 40;
inline constexpr std::size_t SumSize = 32;  // SHA-256

inline constexpr std::size_t MarkerLength = 14;
inline constexpr std::string_view Marker = "...PXA..EXE...";
inline constexpr std::size_t CipherRoom = 18;
inline constexpr std::size_t PromptRoom = 52;
// KeyCrypt writes four characters for three bytes, two for a last single byte: 13 bytes are
// the most whose whole cipher text fits the 18 characters of the trailer.
inline constexpr std::size_t MaxPasswordBytes = 13;

using Trailer = std::array<std::uint8_t, TrailerSize>;
using KeyRecord = std::array<std::uint8_t, KeyRecordSize>;
using SumRecord = std::array<std::uint8_t, SumRecordSize>;
using Sum = std::array<std::uint8_t, SumSize>;

struct TrailerFields {
    std::string cipher;  // the enciphered password as stored (at most 18 characters)
    std::string prompt;  // UTF-8, at most 52 bytes
    bool compressed = true;
};

// The 16-bit running-key cipher with Base64-alphabet output; mode 'a' enciphers, any other
// mode deciphers. The same function as the program's KeyCrypt on bytes.
std::string KeyCrypt(std::string_view text, std::uint16_t key, char mode);

// The longest start of a UTF-8 text that has at most maxBytes bytes and ends on a character
// boundary.
std::string CutUtf8(std::string_view text, std::size_t maxBytes);

// Whether the 88 bytes are a trailer: the length byte 14 and the marker text.
bool HasMarker(std::span<const std::uint8_t> trailer);

// The trailer for a password (at most MaxPasswordBytes bytes; the caller refuses longer ones)
// and a prompt (cut to its room at a character boundary).
Trailer BuildTrailer(std::string_view password, std::string_view prompt, std::uint16_t key);

// The fields of a trailer; nullopt when the marker is wrong. Lengths beyond a field's room
// are read as the room.
std::optional<TrailerFields> ParseTrailer(std::span<const std::uint8_t> trailer);

// Whether a typed password is the one stored: the stored cipher text deciphered, compared
// byte for byte.
bool PasswordMatches(const TrailerFields& fields, std::string_view typed, std::uint16_t key);

// The record that tells a stub its cipher key: "PXAKEY", a version byte, the key (2 bytes,
// little-endian), the rest zero. The stub carries no key of its own; the tool writes the
// installation's key into every locked copy.
KeyRecord BuildKeyRecord(std::uint16_t key);
std::optional<std::uint16_t> ParseKeyRecord(std::span<const std::uint8_t> record);

// The record that lets the stub and the unlock tell an intact program from a damaged one:
// "PXASUM", a version byte, an algorithm byte (1 = SHA-256), then the 32-byte SHA-256 of the
// plain program. Files locked before the record existed have zero bytes in its place (the
// stub image is padded with zeros): all zero means "no check stored", a valid record is
// checked, and anything else is a damaged file (so that a flipped bit in the record cannot
// switch the check off unnoticed).
SumRecord BuildSumRecord(const Sum& sum);
struct StoredSum {
    enum Kind { Absent, Present, Damaged } kind = Absent;
    Sum sum{};
};
StoredSum ParseSumRecord(std::span<const std::uint8_t> record);

// SHA-256 (FIPS 180-4) over the plain program as it streams by. Our own few lines: the
// libraries at hand bring in far more than the stub's fixed size has room for.
class PlainSum {
public:
    PlainSum();
    void Add(std::span<const std::uint8_t> data);
    Sum Finish();

private:
    void Compress(const std::uint8_t* block);
    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace locked
