#include "Lh5.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

namespace {

// The lh5 method's constants.
constexpr int kDicSize = 8192;  // farthest distance a match may reach back
constexpr int kMaxMatch = 256;
constexpr int kMinMatch = 3;
constexpr int kNC = 256 + kMaxMatch - kMinMatch + 1;  // 510: bytes, then lengths 3..256
constexpr int kNP = 14;  // position codes: 0, then 1..13 = bit length of distance-1
constexpr int kNT = 19;  // code-length code: 0..2 runs of zeros, 3..18 lengths 1..16
constexpr int kCBits = 9;
constexpr int kPBits = 4;
constexpr int kTBits = 5;
constexpr int kMaxCodeLen = 16;

// ---------------------------------------------------------------------------------------------
// Huffman code lengths and canonical codes, shared by both directions.

// Code lengths of at most 16 bits for the symbols with a non-zero frequency. Returns how many
// symbols are used; with fewer than two, no lengths are set and `*single` names the only one
// (or 0), which the format sends as a code of zero bits.
int MakeLengths(const std::uint32_t* freq, int n, std::uint8_t* len, int* single) {
    std::array<int, kNC> syms{};
    int used = 0;
    for (int i = 0; i < n; ++i) {
        len[i] = 0;
        if (freq[i] != 0) syms[used++] = i;
    }
    *single = used == 1 ? syms[0] : 0;
    if (used < 2) return used;

    // Ascending frequency; the two-queue construction then needs no heap.
    std::sort(syms.begin(), syms.begin() + used,
              [&](int a, int b) { return freq[a] != freq[b] ? freq[a] < freq[b] : a < b; });
    // Nodes 0..used-1 are the leaves in that order, then the inner nodes as they are made.
    std::array<std::uint64_t, 2 * kNC> weight{};
    std::array<int, 2 * kNC> parent{};
    for (int i = 0; i < used; ++i) weight[i] = freq[syms[i]];
    int leaf = 0, inner = used, made = used;
    auto take = [&]() {
        if (leaf < used && (inner >= made || weight[leaf] <= weight[inner])) return leaf++;
        return inner++;
    };
    for (int k = 0; k < used - 1; ++k) {
        const int a = take();
        const int b = take();
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = made;
        ++made;
    }
    // Depths from the root down; too deep leaves are counted at the limit and the counts
    // then mended so that the code is complete again.
    std::array<int, 2 * kNC> depth{};
    depth[made - 1] = 0;
    std::array<int, kMaxCodeLen + 1> count{};
    for (int i = made - 2; i >= 0; --i) {
        depth[i] = depth[parent[i]] + 1;
        if (i < used) ++count[std::min(depth[i], kMaxCodeLen)];
    }
    std::uint32_t cum = 0;
    for (int l = 1; l <= kMaxCodeLen; ++l) cum += std::uint32_t(count[l]) << (kMaxCodeLen - l);
    while (cum > (1u << kMaxCodeLen)) {
        --count[kMaxCodeLen];
        for (int l = kMaxCodeLen - 1; l > 0; --l) {
            if (count[l] != 0) {
                --count[l];
                count[l + 1] += 2;
                break;
            }
        }
        --cum;
    }
    // The rarest symbols get the longest codes.
    int k = 0;
    for (int l = kMaxCodeLen; l > 0; --l)
        for (int c = 0; c < count[l]; ++c) len[syms[k++]] = std::uint8_t(l);
    return used;
}

// Canonical codes: shorter codes first, within one length in symbol order.
void MakeCodes(const std::uint8_t* len, int n, std::uint16_t* code) {
    std::array<int, kMaxCodeLen + 2> count{};
    for (int i = 0; i < n; ++i) ++count[len[i]];
    std::array<std::uint32_t, kMaxCodeLen + 2> next{};
    std::uint32_t c = 0;
    count[0] = 0;
    for (int l = 1; l <= kMaxCodeLen; ++l) {
        c = (c + count[l - 1]) << 1;
        next[l] = c;
    }
    for (int i = 0; i < n; ++i)
        if (len[i] != 0) code[i] = std::uint16_t(next[len[i]]++);
}

int PositionCode(int j) {  // j = distance - 1, 0..8191
    return std::bit_width(unsigned(j));
}

// ---------------------------------------------------------------------------------------------
// Encoder

class BitWriter {
public:
    explicit BitWriter(Lh5Writer& out) : out_(out) { buf_.reserve(kChunk + 8); }

    void Put(int bits, std::uint32_t value) {
        if (bits == 0) return;
        acc_ = (acc_ << bits) | (value & ((1u << bits) - 1));
        count_ += bits;
        while (count_ >= 8) {
            count_ -= 8;
            buf_.push_back(std::uint8_t(acc_ >> count_));
        }
        if (buf_.size() >= kChunk) Flush();
    }
    // Pads the last byte with zero bits and hands everything over.
    bool Finish() {
        if (count_ > 0) Put(8 - count_, 0);
        Flush();
        return !failed_;
    }
    bool failed() const { return failed_; }

private:
    static constexpr std::size_t kChunk = 1 << 16;
    void Flush() {
        if (!failed_ && !buf_.empty() && !out_.Write(buf_)) failed_ = true;
        buf_.clear();
    }
    Lh5Writer& out_;
    std::vector<std::uint8_t> buf_;
    std::uint64_t acc_ = 0;
    int count_ = 0;
    bool failed_ = false;
};

class Encoder {
public:
    Encoder(Lh5Reader& in, Lh5Writer& out)
        : in_(in),
          bits_(out),
          buf_(kCapacity + 16, 0),
          head_(kHashSize, 0),
          son_(std::size_t(kTreeSize) * 2, 0),
          matchStart_(kBlockBytes + 1),
          matches_(std::size_t(kBlockBytes) * kMaxPerPos),
          steps_(kBlockBytes + 1) {
        symbols_.reserve(kBlockBytes);
        // Rough prices until the first block has statistics of its own.
        for (int c = 0; c < 256; ++c) cPrice_[c] = 8;
        for (int c = 256; c < kNC; ++c) cPrice_[c] = 7 + std::min(c - 256, 30) / 6;
        for (int k = 0; k < kNP; ++k) pPrice_[k] = 4;
    }

    Lh5Error Run(std::uint64_t* plainSize) {
        std::int64_t pos = 0;
        for (;;) {
            if (!Fill(pos)) return Lh5Error::ReadFailed;
            const std::int64_t end = std::min<std::int64_t>(pos + kBlockBytes, Loaded());
            if (end <= pos) break;
            FindMatches(pos, end);
            Parse(pos, end);
            SendBlock();
            if (bits_.failed()) return Lh5Error::WriteFailed;
            pos = end;
        }
        if (plainSize) *plainSize = std::uint64_t(pos);
        return bits_.Finish() ? Lh5Error::None : Lh5Error::WriteFailed;
    }

private:
    // One block covers at most this many input bytes (fewer than 65536, the most codes a block
    // may count); smaller blocks adapt their codes better, larger ones pay for fewer tables.
    static constexpr int kBlockBytes = 32768;
    static constexpr int kCapacity = kDicSize + kBlockBytes + kMaxMatch;
    static constexpr int kHashBits = 15;
    static constexpr int kHashSize = 1 << kHashBits;
    static constexpr int kTreeSize = 2 * kDicSize;  // never reused within a dictionary's reach
    static constexpr int kMaxPerPos = 12;           // matches of rising length kept per position
    static constexpr int kCutValue = 16;            // tree nodes looked at per position at most
    static constexpr int kNiceLength = 160;         // a match this long is taken without a search
    static constexpr std::uint32_t kInfinite = std::numeric_limits<std::uint32_t>::max();

    struct Symbol {
        std::uint16_t code;  // byte, or 253 + length
        std::uint16_t dist;  // for a match: distance - 1
    };

    std::int64_t Loaded() const { return base_ + std::int64_t(end_); }
    const std::uint8_t* At(std::int64_t p) const { return buf_.data() + (p - base_); }

    // Keeps the dictionary before `pos` and reads on until a whole block and its look-ahead are
    // in memory or the input ends.
    bool Fill(std::int64_t pos) {
        const std::int64_t keepFrom = std::max<std::int64_t>(base_, pos - kDicSize);
        const std::size_t drop = std::size_t(keepFrom - base_);
        if (drop > 0) {
            std::memmove(buf_.data(), buf_.data() + drop, end_ - drop);
            end_ -= drop;
            base_ = keepFrom;
        }
        while (!eof_ && end_ < std::size_t(kCapacity)) {
            const std::ptrdiff_t got =
                in_.Read(std::span(buf_.data() + end_, std::size_t(kCapacity) - end_));
            if (got < 0) return false;
            if (got == 0) eof_ = true;
            end_ += std::size_t(got);
        }
        std::memset(buf_.data() + end_, 0, buf_.size() - end_);
        return true;
    }

    std::uint32_t Hash(std::int64_t p) const {
        const std::uint8_t* s = At(p);
        const std::uint32_t v =
            std::uint32_t(s[0]) | std::uint32_t(s[1]) << 8 | std::uint32_t(s[2]) << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    static int CommonLength(const std::uint8_t* a, const std::uint8_t* b, int limit) {
        int n = 0;
        while (n + 8 <= limit) {
            std::uint64_t x, y;
            std::memcpy(&x, a + n, 8);
            std::memcpy(&y, b + n, 8);
            if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
            n += 8;
        }
        while (n < limit && a[n] == b[n]) ++n;
        return n;
    }

    // Puts position p into the binary tree of its hash bucket and, when `report` > 0, keeps
    // the matches the tree offers of rising length (at most `report` long), each at the
    // nearest distance that reaches it. Returns the longest.
    //
    // Each bucket is a binary search tree of the strings that start at the dictionary's
    // positions, ordered by their bytes, with the newest position at the root: the new one
    // becomes the root and the old tree is split beneath it along the search path. A search
    // path therefore runs from newer to older positions, and it passes the newest position
    // that shares any given start with the new string, so the first match of each length
    // found on the way is the nearest. Strings are compared up to `avail` bytes; one equal
    // that far takes the old node's place.
    int Tree(std::int64_t p, int avail, int report, std::uint32_t& stored, std::uint32_t first) {
        const std::uint32_t h = Hash(p);
        const std::uint32_t here = std::uint32_t(p - treeBase_);
        std::uint32_t node = head_[h];
        head_[h] = here;
        std::uint32_t* smaller = &son_[std::size_t(here & (kTreeSize - 1)) * 2];
        std::uint32_t* larger = smaller + 1;
        int smallerLen = 0, largerLen = 0;  // bytes known to agree on either side
        int best = kMinMatch - 1;
        const std::uint8_t* cur = At(p);
        for (int cut = kCutValue;; --cut) {
            const std::uint32_t delta = here - node;
            if (node == 0 || delta > std::uint32_t(kDicSize) || cut == 0) {
                *smaller = *larger = 0;
                return best;
            }
            std::uint32_t* pair = &son_[std::size_t(node & (kTreeSize - 1)) * 2];
            const std::uint8_t* c = cur - delta;
            int len = std::min(smallerLen, largerLen);
            len += CommonLength(c + len, cur + len, avail - len);
            if (std::min(len, report) > best) {
                best = std::min(len, report);
                const std::uint32_t slot = stored - first < kMaxPerPos ? stored++ : stored - 1;
                matches_[slot] = {std::uint16_t(best), std::uint16_t(delta)};
            }
            if (len == avail) {
                *smaller = pair[0];
                *larger = pair[1];
                return best;
            }
            if (c[len] < cur[len]) {
                *smaller = node;
                smaller = pair + 1;
                node = *smaller;
                smallerLen = len;
            } else {
                *larger = node;
                larger = pair;
                node = *larger;
                largerLen = len;
            }
        }
    }

    // Keeps the trees' 32-bit positions in range on very long inputs: every position moves
    // down by the same multiple of the tree size, and those out of reach become none.
    void Rebase(std::int64_t from) {
        if (from - treeBase_ < 0x70000000) return;
        const std::uint32_t shift =
            std::uint32_t(from - treeBase_ - 2 * kTreeSize) & ~std::uint32_t(kTreeSize - 1);
        for (std::uint32_t& r : head_) r = r > shift ? r - shift : 0;
        for (std::uint32_t& r : son_) r = r > shift ? r - shift : 0;
        treeBase_ += shift;
    }

    // For every position of the block, the matches of rising length its dictionary offers,
    // each at the nearest distance that reaches it. Past a long match the positions it covers
    // only go into the trees: their own matches would rarely pay for the time.
    void FindMatches(std::int64_t from, std::int64_t to) {
        Rebase(from);
        std::uint32_t stored = 0;
        std::int64_t skipUntil = from;
        for (std::int64_t p = from; p < to; ++p) {
            const std::size_t i = std::size_t(p - from);
            matchStart_[i] = stored;
            const int avail = int(std::min<std::int64_t>(kMaxMatch, Loaded() - p));
            if (avail < kMinMatch) continue;
            const int limit = int(std::min<std::int64_t>(avail, to - p));
            const bool search = p >= skipUntil && limit >= kMinMatch;
            const int best = Tree(p, avail, search ? limit : 0, stored, matchStart_[i]);
            if (search && best >= kNiceLength) skipUntil = p + best;
        }
        matchStart_[std::size_t(to - from)] = stored;
    }

    std::uint32_t DistPrice(int dist) const {
        const int k = PositionCode(dist - 1);
        return pPrice_[k] + std::uint32_t(k > 0 ? k - 1 : 0);
    }

    // The cheapest way through the block under the current prices, into symbols_. A rough
    // parse tries each match at its full length only: a quick first guess at the block's
    // statistics, which the full parse then prices with.
    void ParseOnce(std::int64_t from, std::int64_t to, bool rough) {
        const int n = int(to - from);
        for (int k = 0; k <= n; ++k) steps_[std::size_t(k)].cost = kInfinite;
        steps_[0].cost = 0;
        const std::uint8_t* data = At(from);
        for (int i = 0; i < n; ++i) {
            const std::uint32_t here = steps_[std::size_t(i)].cost;
            const std::uint32_t lit = here + cPrice_[data[i]];
            if (lit < steps_[std::size_t(i) + 1].cost) steps_[std::size_t(i) + 1] = {lit, 1, 0};
            int shorter = kMinMatch - 1;
            for (std::uint32_t m = matchStart_[std::size_t(i)]; m < matchStart_[std::size_t(i) + 1];
                 ++m) {
                const int len = matches_[m].len;
                const int dist = matches_[m].dist;
                const std::uint32_t base = here + DistPrice(dist);
                Step* ahead = steps_.data() + i;
                for (int l = rough ? len : shorter + 1; l <= len; ++l) {
                    const std::uint32_t c = base + cPrice_[std::size_t(253 + l)];
                    if (c < ahead[l].cost) ahead[l] = {c, std::uint16_t(l), std::uint16_t(dist)};
                }
                shorter = len;
            }
        }
        symbols_.clear();
        for (int i = n; i > 0;) {
            const Step& step = steps_[std::size_t(i)];
            const int l = step.len;
            if (l == 1)
                symbols_.push_back({data[i - 1], 0});
            else
                symbols_.push_back({std::uint16_t(253 + l), std::uint16_t(step.dist - 1)});
            i -= l;
        }
        std::reverse(symbols_.begin(), symbols_.end());
    }

    void CountAndPrice() {
        cFreq_.fill(0);
        pFreq_.fill(0);
        for (const Symbol& s : symbols_) {
            ++cFreq_[s.code];
            if (s.code >= 256) ++pFreq_[std::size_t(PositionCode(s.dist))];
        }
        int single = 0;
        MakeLengths(cFreq_.data(), kNC, cLen_.data(), &single);
        MakeLengths(pFreq_.data(), kNP, pLen_.data(), &single);
        // Unused symbols are priced a little above the longest code, so that a later parse may
        // still take them where they pay off clearly.
        const int cMax = *std::max_element(cLen_.begin(), cLen_.end());
        const int pMax = *std::max_element(pLen_.begin(), pLen_.end());
        for (int c = 0; c < kNC; ++c) cPrice_[c] = cLen_[c] ? cLen_[c] : std::max(cMax, 1) + 2;
        for (int k = 0; k < kNP; ++k) pPrice_[k] = pLen_[k] ? pLen_[k] : std::max(pMax, 1) + 1;
    }

    void Parse(std::int64_t from, std::int64_t to) {
        ParseOnce(from, to, true);
        CountAndPrice();
        ParseOnce(from, to, false);
        CountAndPrice();
    }

    // Lengths of a small code (code-length or position code): 3 bits each, 7 and longer as
    // 111 followed by a unary tail; after the `special`-th length, a 2-bit count of zeros.
    void WritePtLen(const std::uint8_t* len, int nn, int nbit, int special) {
        int n = nn;
        while (n > 0 && len[n - 1] == 0) --n;
        bits_.Put(nbit, std::uint32_t(n));
        int i = 0;
        while (i < n) {
            const int k = len[i++];
            if (k <= 6)
                bits_.Put(3, std::uint32_t(k));
            else
                bits_.Put(k - 3, (1u << (k - 3)) - 2);
            if (i == special) {
                while (i < 6 && len[i] == 0) ++i;
                bits_.Put(2, std::uint32_t(i - 3));
            }
        }
    }

    // Walks the byte-and-length code lengths as the format codes them: single lengths, short
    // and long runs of zeros. `emit(tSymbol, extraBits, extra)`.
    template <class Emit>
    void WalkCLen(int n, Emit emit) const {
        int i = 0;
        while (i < n) {
            const int k = cLen_[std::size_t(i++)];
            if (k != 0) {
                emit(k + 2, 0, 0);
                continue;
            }
            int run = 1;
            while (i < n && cLen_[std::size_t(i)] == 0) {
                ++i;
                ++run;
            }
            if (run <= 2) {
                for (int r = 0; r < run; ++r) emit(0, 0, 0);
            } else if (run <= 18) {
                emit(1, 4, run - 3);
            } else if (run == 19) {
                emit(0, 0, 0);
                emit(1, 4, 15);
            } else {
                emit(2, kCBits, run - 20);
            }
        }
    }

    void SendBlock() {
        bits_.Put(16, std::uint32_t(symbols_.size()));
        std::array<std::uint16_t, kNC> cCode{};
        std::array<std::uint16_t, kNP> pCode{};
        int cSingle = 0, pSingle = 0;
        const int cUsed = MakeLengths(cFreq_.data(), kNC, cLen_.data(), &cSingle);
        if (cUsed >= 2) {
            int n = kNC;
            while (n > 0 && cLen_[std::size_t(n - 1)] == 0) --n;
            std::array<std::uint32_t, kNT> tFreq{};
            WalkCLen(n, [&](int t, int, int) { ++tFreq[std::size_t(t)]; });
            std::array<std::uint8_t, kNT> tLen{};
            std::array<std::uint16_t, kNT> tCode{};
            int tSingle = 0;
            if (MakeLengths(tFreq.data(), kNT, tLen.data(), &tSingle) >= 2) {
                WritePtLen(tLen.data(), kNT, kTBits, 3);
            } else {
                bits_.Put(kTBits, 0);
                bits_.Put(kTBits, std::uint32_t(tSingle));
            }
            MakeCodes(tLen.data(), kNT, tCode.data());
            bits_.Put(kCBits, std::uint32_t(n));
            WalkCLen(n, [&](int t, int extraBits, int extra) {
                bits_.Put(tLen[std::size_t(t)], tCode[std::size_t(t)]);
                bits_.Put(extraBits, std::uint32_t(extra));
            });
            MakeCodes(cLen_.data(), kNC, cCode.data());
        } else {
            bits_.Put(kTBits, 0);
            bits_.Put(kTBits, 0);
            bits_.Put(kCBits, 0);
            bits_.Put(kCBits, std::uint32_t(cSingle));
        }
        if (MakeLengths(pFreq_.data(), kNP, pLen_.data(), &pSingle) >= 2) {
            WritePtLen(pLen_.data(), kNP, kPBits, -1);
        } else {
            bits_.Put(kPBits, 0);
            bits_.Put(kPBits, std::uint32_t(pSingle));
        }
        MakeCodes(pLen_.data(), kNP, pCode.data());
        for (const Symbol& s : symbols_) {
            bits_.Put(cLen_[s.code], cCode[s.code]);
            if (s.code >= 256) {
                const int k = PositionCode(s.dist);
                bits_.Put(pLen_[std::size_t(k)], pCode[std::size_t(k)]);
                if (k > 1) bits_.Put(k - 1, s.dist);
            }
        }
    }

    Lh5Reader& in_;
    BitWriter bits_;
    std::vector<std::uint8_t> buf_;
    std::int64_t base_ = 0;  // stream position of buf_[0]
    std::size_t end_ = 0;    // bytes held in buf_
    bool eof_ = false;
    std::vector<std::uint32_t> head_;
    std::vector<std::uint32_t> son_;
    std::int64_t treeBase_ = -1;  // per position: the roots of its smaller and larger subtrees
    std::vector<std::uint32_t> matchStart_;
    struct Match {
        std::uint16_t len;
        std::uint16_t dist;
    };
    std::vector<Match> matches_;
    // The cheapest way found to each position of the block: its cost and its last step.
    struct Step {
        std::uint32_t cost;
        std::uint16_t len;  // 1 for a literal
        std::uint16_t dist;
    };
    std::vector<Step> steps_;
    std::vector<Symbol> symbols_;
    std::array<std::uint32_t, kNC> cFreq_{};
    std::array<std::uint32_t, kNP> pFreq_{};
    std::array<std::uint8_t, kNC> cLen_{};
    std::array<std::uint8_t, kNP> pLen_{};
    std::array<std::uint32_t, kNC> cPrice_{};
    std::array<std::uint32_t, kNP> pPrice_{};
};

// ---------------------------------------------------------------------------------------------
// Decoder

class BitReader {
public:
    explicit BitReader(Lh5Reader& in) : in_(in), buf_(kChunk) {}

    // Bits past the end of the input read as zero; a stream that needed more than a few of
    // them was cut off.
    std::uint32_t Peek(int bits) {
        if (count_ < bits) Fill();
        return std::uint32_t(acc_ >> (count_ - bits)) & ((1u << bits) - 1);
    }
    void Skip(int bits) { count_ -= bits; }
    std::uint32_t Get(int bits) {
        if (bits == 0) return 0;
        const std::uint32_t v = Peek(bits);
        count_ -= bits;
        return v;
    }
    bool readFailed() const { return readFailed_; }
    bool overrun() const { return padBits_ > std::uint64_t(count_) + kSlackBits; }

private:
    static constexpr std::size_t kChunk = 1 << 16;
    static constexpr std::uint64_t kSlackBits = 16;

    void Fill() {
        while (count_ <= 56) {
            if (pos_ == end_ && !eof_) {
                const std::ptrdiff_t got = in_.Read(buf_);
                if (got <= 0) {
                    eof_ = true;
                    readFailed_ = got < 0;
                } else {
                    pos_ = 0;
                    end_ = std::size_t(got);
                }
            }
            std::uint8_t byte = 0;
            if (pos_ < end_)
                byte = buf_[pos_++];
            else
                padBits_ += 8;
            acc_ = (acc_ << 8) | byte;
            count_ += 8;
        }
    }

    Lh5Reader& in_;
    std::vector<std::uint8_t> buf_;
    std::size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
    bool readFailed_ = false;
    std::uint64_t acc_ = 0;
    int count_ = 0;
    std::uint64_t padBits_ = 0;
};

// A decoding table for one code: direct look-up of the first `fastBits` bits, a canonical walk
// for the rare longer codes.
class Table {
public:
    explicit Table(int fastBits) : fastBits_(fastBits), fast_(std::size_t(1) << fastBits) {}

    void SetSingle(int symbol) { single_ = symbol; }

    // False when the lengths ask for more codes than there is room for.
    bool Build(const std::uint8_t* len, int n) {
        single_ = -1;
        count_.fill(0);
        for (int i = 0; i < n; ++i) ++count_[len[i]];
        count_[0] = 0;
        int left = 1;
        for (int l = 1; l <= kMaxCodeLen; ++l) {
            left = (left << 1) - count_[std::size_t(l)];
            if (left < 0) return false;
        }
        std::array<int, kMaxCodeLen + 2> offs{};
        for (int l = 1; l <= kMaxCodeLen; ++l)
            offs[std::size_t(l) + 1] = offs[std::size_t(l)] + count_[std::size_t(l)];
        for (int i = 0; i < n; ++i)
            if (len[i] != 0) sorted_[std::size_t(offs[len[i]]++)] = std::uint16_t(i);

        std::fill(fast_.begin(), fast_.end(), kSlow);
        std::uint32_t code = 0;
        int index = 0;
        for (int l = 1; l <= fastBits_; ++l) {
            for (int k = 0; k < count_[std::size_t(l)]; ++k, ++code) {
                const std::uint16_t entry = std::uint16_t(sorted_[std::size_t(index++)] | l << 10);
                const std::size_t from = std::size_t(code) << (fastBits_ - l);
                std::fill_n(fast_.begin() + std::ptrdiff_t(from), std::size_t(1) << (fastBits_ - l),
                            entry);
            }
            code <<= 1;
        }
        return true;
    }

    // The next symbol, or -1 for a bit pattern that is no code.
    int Decode(BitReader& bits) const {
        if (single_ >= 0) return single_;
        const std::uint32_t v = bits.Peek(kMaxCodeLen);
        const std::uint16_t e = fast_[v >> (kMaxCodeLen - fastBits_)];
        if (e != kSlow) {
            bits.Skip(e >> 10);
            return e & 0x3FF;
        }
        int code = 0, first = 0, index = 0;
        for (int l = 1; l <= kMaxCodeLen; ++l) {
            code |= int(v >> (kMaxCodeLen - l)) & 1;
            const int count = count_[std::size_t(l)];
            if (code - first < count) {
                bits.Skip(l);
                return sorted_[std::size_t(index + code - first)];
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

private:
    static constexpr std::uint16_t kSlow = 0xFFFF;
    int fastBits_;
    int single_ = -1;
    std::vector<std::uint16_t> fast_;
    std::array<int, kMaxCodeLen + 1> count_{};
    std::array<std::uint16_t, kNC> sorted_{};
};

class Decoder {
public:
    Decoder(Lh5Reader& in, Lh5Writer& out)
        : bits_(in), out_(out), ring_(kRing, ' '), cTable_(12), pTable_(8), tTable_(8) {}

    Lh5Error Run(std::uint64_t size) {
        std::uint32_t blockLeft = 0;
        std::size_t pos = 0;
        while (size > 0) {
            if (blockLeft == 0) {
                // A count of 0 stands for 65536 codes, as 16 bits cannot hold that number.
                blockLeft = bits_.Get(16);
                if (blockLeft == 0) blockLeft = 65536;
                if (const Lh5Error e = ReadTables(); e != Lh5Error::None) return e;
            }
            --blockLeft;
            const int c = cTable_.Decode(bits_);
            if (c < 0) return Fail(Lh5Error::BadCode);
            if (c < 256) {
                ring_[pos++] = std::uint8_t(c);
                --size;
                if (pos == kRing && !Flush(pos)) return Lh5Error::WriteFailed;
            } else {
                std::uint64_t len = std::uint64_t(c) - 253;
                const int k = pTable_.Decode(bits_);
                if (k < 0) return Fail(Lh5Error::BadCode);
                const std::uint32_t j =
                    k <= 1 ? std::uint32_t(k) : (1u << (k - 1)) + bits_.Get(k - 1);
                // Before the start of the data the dictionary holds spaces, as in the LHA tools.
                std::size_t from = (pos - j - 1) & (kRing - 1);
                len = std::min(len, size);
                size -= len;
                while (len-- > 0) {
                    ring_[pos++] = ring_[from];
                    from = (from + 1) & (kRing - 1);
                    if (pos == kRing && !Flush(pos)) return Lh5Error::WriteFailed;
                }
            }
            if (bits_.overrun() || bits_.readFailed()) return Fail(Lh5Error::Truncated);
        }
        if (pos > 0 && !Flush(pos)) return Lh5Error::WriteFailed;
        return Lh5Error::None;
    }

private:
    static constexpr std::size_t kRing = 1 << 16;  // a power of two, larger than the dictionary

    Lh5Error Fail(Lh5Error e) const {
        if (bits_.readFailed()) return Lh5Error::ReadFailed;
        if (bits_.overrun()) return Lh5Error::Truncated;
        return e;
    }

    bool Flush(std::size_t& pos) {
        const bool ok = out_.Write(std::span<const std::uint8_t>(ring_.data(), pos));
        pos = pos == kRing ? 0 : pos;
        return ok;
    }

    // Lengths of the code-length or the position code; see Encoder::WritePtLen.
    Lh5Error ReadPtLen(Table& table, int nn, int nbit, int special) {
        const int n = int(bits_.Get(nbit));
        if (n == 0) {
            const int c = int(bits_.Get(nbit));
            if (c >= nn) return Lh5Error::BadTable;
            table.SetSingle(c);
            return Lh5Error::None;
        }
        if (n > nn) return Lh5Error::BadTable;
        std::array<std::uint8_t, kNT> len{};
        int i = 0;
        while (i < n) {
            int c = int(bits_.Get(3));
            if (c == 7) {
                while (bits_.Get(1) == 1) {
                    if (++c > kMaxCodeLen) return Lh5Error::BadTable;
                }
            }
            len[std::size_t(i++)] = std::uint8_t(c);
            if (i == special) {
                const int zeros = int(bits_.Get(2));
                if (i + zeros > nn) return Lh5Error::BadTable;
                i += zeros;  // len[] is zero there already
            }
        }
        return table.Build(len.data(), nn) ? Lh5Error::None : Lh5Error::BadTable;
    }

    Lh5Error ReadCLen() {
        const int n = int(bits_.Get(kCBits));
        if (n == 0) {
            const int c = int(bits_.Get(kCBits));
            if (c >= kNC) return Lh5Error::BadTable;
            cTable_.SetSingle(c);
            return Lh5Error::None;
        }
        if (n > kNC) return Lh5Error::BadTable;
        std::array<std::uint8_t, kNC> len{};
        int i = 0;
        while (i < n) {
            const int t = tTable_.Decode(bits_);
            if (t < 0) return Lh5Error::BadCode;
            if (t <= 2) {
                const int run = t == 0   ? 1
                                : t == 1 ? int(bits_.Get(4)) + 3
                                         : int(bits_.Get(kCBits)) + 20;
                if (i + run > kNC) return Lh5Error::BadTable;
                i += run;
            } else {
                len[std::size_t(i++)] = std::uint8_t(t - 2);
            }
        }
        return cTable_.Build(len.data(), kNC) ? Lh5Error::None : Lh5Error::BadTable;
    }

    Lh5Error ReadTables() {
        Lh5Error e = ReadPtLen(tTable_, kNT, kTBits, 3);
        if (e == Lh5Error::None) e = ReadCLen();
        if (e == Lh5Error::None) e = ReadPtLen(pTable_, kNP, kPBits, -1);
        return e == Lh5Error::None ? e : Fail(e);
    }

    BitReader bits_;
    Lh5Writer& out_;
    std::vector<std::uint8_t> ring_;
    Table cTable_, pTable_, tTable_;
};

}  // namespace

const char* Lh5ErrorText(Lh5Error error) {
    switch (error) {
        case Lh5Error::None:
            return "no error";
        case Lh5Error::ReadFailed:
            return "the input could not be read";
        case Lh5Error::WriteFailed:
            return "the output could not be written";
        case Lh5Error::TooLarge:
            return "the data are larger than 4 GiB - 1 bytes";
        case Lh5Error::SizeMismatch:
            return "the input does not hold the stated number of bytes";
        case Lh5Error::Truncated:
            return "the compressed data are cut off";
        case Lh5Error::BadTable:
            return "the compressed data hold a malformed code table";
        case Lh5Error::BadCode:
            return "the compressed data hold an invalid code";
        case Lh5Error::OutOfMemory:
            return "not enough memory";
    }
    return "unknown error";
}

std::ptrdiff_t Lh5SpanReader::Read(std::span<std::uint8_t> buffer) {
    const std::size_t n = std::min(buffer.size(), data_.size() - pos_);
    if (n > 0) std::memcpy(buffer.data(), data_.data() + pos_, n);
    pos_ += n;
    return std::ptrdiff_t(n);
}

bool Lh5VectorWriter::Write(std::span<const std::uint8_t> data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return true;
}

std::ptrdiff_t Lh5FileReader::Read(std::span<std::uint8_t> buffer) {
    const std::size_t want = std::size_t(std::min<std::uint64_t>(buffer.size(), left_));
    if (want == 0) return 0;
    const std::size_t got = std::fread(buffer.data(), 1, want, file_);
    if (got < want && std::ferror(file_)) return -1;
    left_ -= got;
    return std::ptrdiff_t(got);
}

bool Lh5FileWriter::Write(std::span<const std::uint8_t> data) {
    return std::fwrite(data.data(), 1, data.size(), file_) == data.size();
}

Lh5Error EncodeLh5(Lh5Reader& in, Lh5Writer& out, std::uint64_t* plainSize) {
    try {
        Encoder encoder(in, out);
        return encoder.Run(plainSize);
    } catch (const std::bad_alloc&) {
        return Lh5Error::OutOfMemory;
    }
}

Lh5Error DecodeLh5(Lh5Reader& in, Lh5Writer& out, std::uint64_t plainSize) {
    try {
        Decoder decoder(in, out);
        return decoder.Run(plainSize);
    } catch (const std::bad_alloc&) {
        return Lh5Error::OutOfMemory;
    }
}

Lh5Error PackStreamLH5(Lh5Reader& source, std::uint64_t length, Lh5Writer& destination) {
    if (length > 0xFFFFFFFFu) return Lh5Error::TooLarge;
    const std::uint8_t head[4] = {std::uint8_t(length), std::uint8_t(length >> 8),
                                  std::uint8_t(length >> 16), std::uint8_t(length >> 24)};
    if (!destination.Write(head)) return Lh5Error::WriteFailed;
    std::uint64_t read = 0;
    const Lh5Error e = EncodeLh5(source, destination, &read);
    if (e != Lh5Error::None) return e;
    return read == length ? Lh5Error::None : Lh5Error::SizeMismatch;
}

Lh5Error UnpackStreamLH5(Lh5Reader& source, Lh5Writer& destination) {
    std::uint8_t head[4];
    std::size_t have = 0;
    while (have < 4) {
        const std::ptrdiff_t got = source.Read(std::span(head + have, 4 - have));
        if (got < 0) return Lh5Error::ReadFailed;
        if (got == 0) return Lh5Error::Truncated;
        have += std::size_t(got);
    }
    const std::uint64_t length = std::uint64_t(head[0]) | std::uint64_t(head[1]) << 8 |
                                 std::uint64_t(head[2]) << 16 | std::uint64_t(head[3]) << 24;
    return DecodeLh5(source, destination, length);
}
