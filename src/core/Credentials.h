#pragma once
// Password hashing for the credential file. Login and additional passwords are stored as
// Argon2id hash strings (libsodium's crypto_pwhash_str); nothing about them can be reversed.

#include <QString>

enum class HashStrength {
    Interactive,  // the default: libsodium's interactive limits (about a tenth of a second)
    Minimum,      // the smallest limits libsodium allows; for tests only
};
void SetPasswordHashStrength(HashStrength strength);

// An Argon2id hash string of `password` (its UTF-8 bytes), or empty when hashing failed
// (out of memory).
QString HashPassword(const QString& password);

// Whether `password` matches `hash`. An empty hash matches only the empty password (an
// additional password that was never set); anything that is not a hash string matches nothing.
bool VerifyPassword(const QString& hash, const QString& password);
