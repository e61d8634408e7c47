#pragma once
// New passwords for the safe's editor, and a hint how hard a password is to guess.

#include <QString>
#include <QStringList>

struct PasswordRecipe {
    static constexpr int MinLength = 8;
    static constexpr int MaxLength = 64;

    int length = 16;  // clamped to MinLength..MaxLength
    bool lower = true;
    bool upper = true;
    bool digits = true;
    bool symbols = false;
    bool noLookAlikes = true;  // none of 0 O o 1 l I |
};

// A password of the recipe's length, every character drawn uniformly from the chosen classes
// by the system's generator, with at least one of each chosen class. Empty when no class is
// chosen.
QString GeneratePassword(const PasswordRecipe& recipe);

struct PasswordStrength {
    int score = 0;    // 0 (guessed at once) .. 4 (beyond an offline attack on a slow hash)
    double bits = 0;  // the estimated guesses, as a power of two
    QString text;     // "很弱" … "很强"; empty for an empty password
};
// The estimate of zxcvbn: dictionary words, names, dates, keyboard patterns and repetitions
// count for little. `userWords` (the account, the remark) count as known to an attacker.
PasswordStrength EstimateStrength(const QString& password, const QStringList& userWords = {});
