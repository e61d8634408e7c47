/*
 * Generates passwords by building the chosen character classes, optionally without look-alikes,
 * and drawing every character uniformly from their union with libsodium, redrawing the whole
 * password until each class appears. Rates strength by giving the password and the user's words to
 * zxcvbn and mapping its bit estimate onto a five-step score and a translated label.
 */
#include "PasswordGenerator.h"

#include <QCoreApplication>

#include <sodium.h>
#include <zxcvbn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("PasswordGenerator", text);
}

constexpr char LookAlikes[] = "0Oo1lI|";

// The characters of one class, without the look-alikes when asked.
QString ClassChars(const char* chars, bool noLookAlikes) {
    QString out;
    for (const char* c = chars; *c; ++c)
        if (!noLookAlikes || !std::strchr(LookAlikes, *c)) out += QLatin1Char(*c);
    return out;
}

}  // namespace

QString GeneratePassword(const PasswordRecipe& recipe) {
    // sodium_init returns 1 when already initialised and a negative value only on failure, so
    // calling it on every generation is fine; on failure the result is empty.
    if (sodium_init() < 0) return {};
    const int length =
        std::clamp(recipe.length, PasswordRecipe::MinLength, PasswordRecipe::MaxLength);
    std::vector<QString> classes;
    if (recipe.lower)
        classes.push_back(ClassChars("abcdefghijklmnopqrstuvwxyz", recipe.noLookAlikes));
    if (recipe.upper)
        classes.push_back(ClassChars("ABCDEFGHIJKLMNOPQRSTUVWXYZ", recipe.noLookAlikes));
    if (recipe.digits) classes.push_back(ClassChars("0123456789", recipe.noLookAlikes));
    // Symbols that every site accepts and that are not confused with quotes or blanks.
    if (recipe.symbols) classes.push_back(ClassChars("!#$%&*+-=?@^_~", recipe.noLookAlikes));
    QString all;
    for (const QString& c : classes) all += c;
    // Empty only when no class is chosen: even without look-alikes, every class keeps characters
    // (the digits keep 2 to 9).
    if (all.isEmpty()) return {};
    // Uniform over every password that has each chosen class: draw, and draw again when one
    // is missing (rare from 8 characters up).
    QString password(length, QChar());
    for (;;) {
        for (int i = 0; i < length; ++i)
            password[i] = all[int(randombytes_uniform(uint32_t(all.size())))];
        const bool complete = std::all_of(classes.begin(), classes.end(), [&](const QString& c) {
            return std::any_of(password.begin(), password.end(),
                               [&c](QChar ch) { return c.contains(ch); });
        });
        // Rejecting incomplete draws keeps the result uniform over the complete passwords, since
        // each whole draw is uniform over all strings.
        if (complete) return password;
    }
}

PasswordStrength EstimateStrength(const QString& password, const QStringList& userWords) {
    PasswordStrength s;
    if (password.isEmpty()) return s;
    const QByteArray utf8 = password.toUtf8();
    std::vector<QByteArray> words;
    // Blank words are skipped. The QByteArrays are kept in a vector so the pointers in dict stay
    // valid during ZxcvbnMatch; dict ends with nullptr as its terminator.
    for (const QString& w : userWords)
        if (!w.trimmed().isEmpty()) words.push_back(w.trimmed().toUtf8());
    std::vector<const char*> dict;
    for (const QByteArray& w : words) dict.push_back(w.constData());
    dict.push_back(nullptr);
    s.bits = ZxcvbnMatch(utf8.constData(), dict.data(), nullptr);
    // zxcvbn's own scale: fewer than 10^3, 10^6, 10^8, 10^10 guesses, or more.
    static constexpr std::array<double, 4> Limits = {9.97, 19.93, 26.58, 33.22};
    // upper_bound counts the limits not above the bits, giving 0..4. Example: 20.0 bits pass 9.97
    // and 19.93 but not 26.58, so the score is 2 ("一般"). A value exactly at a limit counts as the
    // next step.
    s.score = int(std::upper_bound(Limits.begin(), Limits.end(), s.bits) - Limits.begin());
    static const char* const Texts[] = {QT_TRANSLATE_NOOP("PasswordGenerator", "很弱"),
                                        QT_TRANSLATE_NOOP("PasswordGenerator", "弱"),
                                        QT_TRANSLATE_NOOP("PasswordGenerator", "一般"),
                                        QT_TRANSLATE_NOOP("PasswordGenerator", "强"),
                                        QT_TRANSLATE_NOOP("PasswordGenerator", "很强")};
    // QT_TRANSLATE_NOOP only marks the strings for translation; Tr translates the chosen one at
    // run time, and the score always indexes one of the five.
    s.text = Tr(Texts[s.score]);
    return s;
}
