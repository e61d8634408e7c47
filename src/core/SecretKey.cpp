/*
 * Implements guarded-memory keys and XChaCha20-Poly1305 sealing on top of libsodium. Every key
 * buffer comes from allocate(), which initialises libsodium through SodiumReady() and takes
 * sodium_malloc memory. random(), fromPassword() and OpenKey() then fill that buffer, and a
 * failure at any step yields a null key instead of an error. SealBytes and OpenBytes share the
 * nonce ‖ ciphertext ‖ tag layout that Seal, Open, SealKey and OpenKey build on, and SealText and
 * OpenText add sodium_pad padding around Seal and Open.
 */
#include "SecretKey.h"

#include <sodium.h>

#include <utility>

namespace {

constexpr int NonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int TagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Block size for SealText's padding: 10 bytes of text pad to 32, and 32 bytes pad to 64, because
// sodium_pad always adds at least one byte.
constexpr size_t PadBlock = 32;

bool SodiumReady() {
    // The static initialises libsodium on the first call only, and every later call returns that
    // cached answer.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const unsigned char* Raw(QByteArrayView v) {
    return reinterpret_cast<const unsigned char*>(v.data());
}

// Plaintext copies in ordinary memory are wiped as soon as they are not needed.
struct Wiped {
    // A reference, so the wipe acts on the caller's array as it is when the scope ends, including
    // after a resize.
    QByteArray& bytes;
    ~Wiped() {
        if (!bytes.isEmpty()) sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
};

// nonce ‖ ciphertext ‖ tag of `length` plain bytes at `plain`.
QByteArray SealBytes(const unsigned char* key, const unsigned char* plain, qsizetype length,
                     QByteArrayView ad) {
    // Room for all three parts, since the encrypt call writes ciphertext and tag right after the
    // nonce; 64 plain bytes give 24 + 64 + 16 = 104.
    QByteArray out(NonceBytes + length + TagBytes, Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, NonceBytes);
    unsigned long long written = 0;
    // `ad` is bound into the tag but not stored in the output, so the same `ad` must be passed to
    // OpenBytes.
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + NonceBytes, &written, plain, quint64(length),
                                               Raw(ad), quint64(ad.size()), nullptr, nonce, key);
    return out;
}

// Opens into `out` (room for sealed.size() - NonceBytes - TagBytes bytes).
bool OpenBytes(const unsigned char* key, QByteArrayView sealed, QByteArrayView ad,
               unsigned char* out) {
    // Shorter input cannot hold a nonce and a tag, so it is refused before libsodium sees it.
    if (sealed.size() < NonceBytes + TagBytes) return false;
    unsigned long long written = 0;
    // The nonce is the first NonceBytes of `sealed`, and the rest is ciphertext plus tag;
    // libsodium returns 0 only when the tag verifies against `key` and `ad`.
    return crypto_aead_xchacha20poly1305_ietf_decrypt(out, &written, nullptr,
                                                      Raw(sealed) + NonceBytes,
                                                      quint64(sealed.size() - NonceBytes), Raw(ad),
                                                      quint64(ad.size()), Raw(sealed), key) == 0;
}

}  // namespace

SecretKey::~SecretKey() {
    clear();
}

// The moved-from key becomes null, so its destructor frees nothing and the guarded buffer has
// exactly one owner.
SecretKey::SecretKey(SecretKey&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)) {}

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept {
    if (this != &other) {
        // The current buffer is wiped and freed before the other's is taken over; the self-check
        // keeps a self-move from freeing the buffer it would keep.
        clear();
        bytes_ = std::exchange(other.bytes_, nullptr);
    }
    return *this;
}

void SecretKey::clear() {
    // sodium_free wipes the memory before it gives it back.
    if (bytes_) sodium_free(std::exchange(bytes_, nullptr));
}

SecretKey SecretKey::allocate() {
    SecretKey key;
    // Leaves the key null when libsodium did not initialise or sodium_malloc returned null.
    if (SodiumReady()) key.bytes_ = static_cast<unsigned char*>(sodium_malloc(Bytes));
    return key;
}

SecretKey SecretKey::random() {
    SecretKey key = allocate();
    if (!key.isNull()) randombytes_buf(key.bytes_, Bytes);
    return key;
}

SecretKey SecretKey::fromPassword(const QString& password, QByteArrayView salt,
                                  const PasswordHashLimits& limits) {
    static_assert(SaltBytes == crypto_pwhash_SALTBYTES);
    // A bad salt size or bad limits return a null key before any guarded memory is taken.
    if (salt.size() != SaltBytes || !WithinPasswordHashLimits(limits)) return {};
    SecretKey key = allocate();
    if (key.isNull()) return key;
    QByteArray bytes = password.toUtf8();
    // Zeroes the UTF-8 copy of the password on every return path below.
    const Wiped wipe{bytes};
    // On failure the half-written key is wiped and freed, so callers see either a full key or a
    // null one.
    if (crypto_pwhash(key.bytes_, Bytes, bytes.constData(), quint64(bytes.size()), Raw(salt),
                      limits.ops, size_t(limits.memory), crypto_pwhash_ALG_ARGON2ID13) != 0)
        key.clear();
    return key;
}

QByteArray RandomBytes(int count) {
    QByteArray out(count, Qt::Uninitialized);
    if (SodiumReady()) randombytes_buf(out.data(), size_t(count));
    return out;
}

QByteArray Seal(const SecretKey& key, QByteArrayView plain, QByteArrayView ad) {
    if (key.isNull()) return {};
    return SealBytes(key.bytes_, Raw(plain), plain.size(), ad);
}

std::optional<QByteArray> Open(const SecretKey& key, QByteArrayView sealed, QByteArrayView ad) {
    if (key.isNull() || sealed.size() < NonceBytes + TagBytes) return std::nullopt;
    // Exactly the plaintext length that OpenBytes writes: 104 sealed bytes give 64.
    QByteArray plain(sealed.size() - NonceBytes - TagBytes, Qt::Uninitialized);
    if (!OpenBytes(key.bytes_, sealed, ad, reinterpret_cast<unsigned char*>(plain.data())))
        return std::nullopt;
    return plain;
}

QByteArray SealKey(const SecretKey& wrapping, const SecretKey& key, QByteArrayView ad) {
    if (wrapping.isNull() || key.isNull()) return {};
    // The key's 32 bytes are encrypted straight from guarded memory, without a copy in ordinary
    // memory.
    return SealBytes(wrapping.bytes_, key.bytes_, SecretKey::Bytes, ad);
}

SecretKey OpenKey(const SecretKey& wrapping, QByteArrayView sealed, QByteArrayView ad) {
    // Only exactly 24 + 32 + 16 = 72 bytes are accepted; a failed tag check frees the new buffer
    // again, so a wrong wrapping key yields a null key.
    if (wrapping.isNull() || sealed.size() != NonceBytes + SecretKey::Bytes + TagBytes) return {};
    SecretKey key = SecretKey::allocate();
    if (!key.isNull() && !OpenBytes(wrapping.bytes_, sealed, ad, key.bytes_)) key.clear();
    return key;
}

QByteArray SealText(const SecretKey& key, const QString& text, QByteArrayView ad) {
    QByteArray bytes = text.toUtf8();
    const Wiped wipe{bytes};
    const size_t length = size_t(bytes.size());
    // Grows to the next multiple of PadBlock strictly above the length: 5 bytes become 32, 32
    // become 64, and 0 become 32.
    bytes.resize(qsizetype((length / PadBlock + 1) * PadBlock));
    size_t padded = 0;
    // sodium_pad writes its marker and zero fill inside the resized array and sets `padded` to the
    // full length that gets sealed.
    sodium_pad(&padded, reinterpret_cast<unsigned char*>(bytes.data()), length, PadBlock,
               size_t(bytes.size()));
    // SealBytes writes into its own output array, so the wipe that runs afterwards leaves the
    // sealed result intact.
    return Seal(key, QByteArrayView(bytes.constData(), qsizetype(padded)), ad);
}

std::optional<QString> OpenText(const SecretKey& key, QByteArrayView sealed, QByteArrayView ad) {
    std::optional<QByteArray> bytes = Open(key, sealed, ad);
    if (!bytes) return std::nullopt;
    const Wiped wipe{*bytes};
    size_t length = 0;
    // A plaintext from SealText is never shorter than PadBlock, so an empty one is refused;
    // sodium_unpad fails when no marker is found.
    if (bytes->isEmpty() ||
        sodium_unpad(&length, reinterpret_cast<const unsigned char*>(bytes->constData()),
                     size_t(bytes->size()), PadBlock) != 0)
        return std::nullopt;
    // Only the unpadded length is decoded, and the guard then zeroes the whole padded buffer.
    return QString::fromUtf8(bytes->constData(), qsizetype(length));
}
