#pragma once
// Password hashing for the credential file. Login and additional passwords are stored as
// Argon2id hash strings (libsodium's crypto_pwhash_str); nothing about them can be reversed.

#include <QString>
#include <QtGlobal>

enum class HashStrength {
    Interactive,  // the default: libsodium's interactive limits (about a tenth of a second)
    Minimum,      // the smallest limits libsodium allows; for tests only
};
void SetPasswordHashStrength(HashStrength strength);

// The Argon2id cost the program hashes and derives keys with now.
struct PasswordHashLimits {
    quint64 ops = 0;     // passes
    quint64 memory = 0;  // bytes
};
PasswordHashLimits CurrentPasswordHashLimits();
// Whether a cost read from a file is one the program could have written: at least libsodium's
// minimum, at most the interactive limits. Anything else is refused before it could take
// minutes and gigabytes.
bool WithinPasswordHashLimits(const PasswordHashLimits& limits);

// An Argon2id hash string of `password` (its UTF-8 bytes), or empty when hashing failed
// (out of memory).
QString HashPassword(const QString& password);

// Whether `password` matches `hash`. An empty hash, and anything that is not an Argon2 hash
// string of at most the program's own cost, matches nothing: a hand-edited hash with huge
// limits is refused before it could take minutes and gigabytes to check.
bool VerifyPassword(const QString& hash, const QString& password);

// Whether a hash that matched was made with other limits than the program hashes with now
// (made weaker, or by an older version), so that it should be made again.
bool HashNeedsRehash(const QString& hash);
