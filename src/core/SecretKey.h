#pragma once
// Keys that protect users' secrets, and sealing with them. A key lives in libsodium's guarded
// memory (locked, so it is never swapped out; fenced by guard pages) and is wiped when the key
// object goes. Sealing is XChaCha20-Poly1305 with a fresh random nonce: what was sealed under
// other associated data, or with another key, or changed by a single bit, does not open.
//
//   const auto kek = SecretKey::fromPassword(password, salt, limits);   // Argon2id
//   const QByteArray sealed = Seal(*kek, plain, ad);                     // nonce ‖ ciphertext
//   const std::optional<QByteArray> plain = Open(*kek, sealed, ad);

#include "core/Credentials.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class SecretKey {
public:
    static constexpr int Bytes = 32;
    static constexpr int SaltBytes = 16;

    SecretKey() = default;  // no key
    ~SecretKey();
    SecretKey(SecretKey&& other) noexcept;
    SecretKey& operator=(SecretKey&& other) noexcept;
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;

    // A new random key; a null key when no guarded memory could be had.
    static SecretKey random();
    // The Argon2id key of `password` (its UTF-8 bytes) with `salt` (SaltBytes) and `limits`;
    // a null key when the salt has the wrong size, the limits are outside what the program
    // uses (WithinPasswordHashLimits), or memory ran out.
    static SecretKey fromPassword(const QString& password, QByteArrayView salt,
                                  const PasswordHashLimits& limits);

    bool isNull() const { return bytes_ == nullptr; }
    // Wipes and frees the key now.
    void clear();

private:
    friend QByteArray SealKey(const SecretKey&, const SecretKey&, QByteArrayView);
    friend SecretKey OpenKey(const SecretKey&, QByteArrayView, QByteArrayView);
    friend QByteArray Seal(const SecretKey&, QByteArrayView, QByteArrayView);
    friend std::optional<QByteArray> Open(const SecretKey&, QByteArrayView, QByteArrayView);
    static SecretKey allocate();

    unsigned char* bytes_ = nullptr;
};

// Random bytes from the system's generator.
QByteArray RandomBytes(int count);

// `plain` sealed under `key` with `ad` bound to it: nonce (24 bytes) ‖ ciphertext ‖ tag
// (16 bytes). Empty only for a null key.
QByteArray Seal(const SecretKey& key, QByteArrayView plain, QByteArrayView ad);
// What Seal sealed, or nothing when the key, the associated data or the bytes differ.
std::optional<QByteArray> Open(const SecretKey& key, QByteArrayView sealed, QByteArrayView ad);

// A key sealed under another (wrapping), and opened again straight into guarded memory.
QByteArray SealKey(const SecretKey& wrapping, const SecretKey& key, QByteArrayView ad);
SecretKey OpenKey(const SecretKey& wrapping, QByteArrayView sealed, QByteArrayView ad);

// A text (a password) sealed after padding its UTF-8 bytes to a multiple of 32, so that the
// sealed form shows its length only roughly; and opened again. Nothing when it does not open
// or the padding is not ours.
QByteArray SealText(const SecretKey& key, const QString& text, QByteArrayView ad);
std::optional<QString> OpenText(const SecretKey& key, QByteArrayView sealed, QByteArrayView ad);
