/*
 * Hashes login and additional passwords with libsodium's Argon2 string functions and keeps them in
 * TDM's credential table adtPassWord. The hashing cost follows one strength setting, and
 * verification refuses any hash whose stated cost is above what the program itself uses. The TDM
 * operations find a user's row by FID and change a copy of the table. saveCredentials writes that
 * copy to the file and only then takes it as the table in memory.
 */
#include "Credentials.h"

#include "DMUnit.h"
#include "Utils.h"

#include <QCoreApplication>

#include <sodium.h>

namespace {

HashStrength strength = HashStrength::Interactive;

// libsodium has to be initialised before any hashing; the result of the first call is kept, so the
// initialisation runs once.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Columns are looked up by name on every use, so their order in the file does not matter.
int CredentialColumn(const Recordset& table, const char* name) {
    return table.columnIndex(QString::fromLatin1(name));
}

}  // namespace

void SetPasswordHashStrength(HashStrength s) {
    strength = s;
}

PasswordHashLimits CurrentPasswordHashLimits() {
    if (strength == HashStrength::Minimum)
        return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

bool WithinPasswordHashLimits(const PasswordHashLimits& limits) {
    return limits.ops >= crypto_pwhash_OPSLIMIT_MIN &&
           limits.ops <= crypto_pwhash_OPSLIMIT_INTERACTIVE &&
           limits.memory >= crypto_pwhash_MEMLIMIT_MIN &&
           limits.memory <= crypto_pwhash_MEMLIMIT_INTERACTIVE;
}

namespace {

// "$argon2id$v=19$m=65536,t=2,p=1$salt$hash": whether its cost is within what the program
// itself ever asks for (the interactive limits, one lane).
bool WithinOurLimits(const QString& hash) {
    const QStringList parts = hash.split(u'$');
    // Splitting a string like "$argon2id$v=19$m=...,t=...,p=...$salt$hash" on '$' gives six parts
    // with an empty first one; any other shape is refused.
    if (parts.size() != 6 || !parts[0].isEmpty()) return false;
    if (parts[1] != u"argon2id" && parts[1] != u"argon2i") return false;
    qulonglong memoryKiB = 0, passes = 0, lanes = 0;
    // seen collects one bit for each parameter (m is 1, t is 2, p is 4), so 7 means all three
    // appeared. A repeated name overwrites the earlier value, and an unknown name is refused.
    int seen = 0;
    for (const QString& field : parts[3].split(u',')) {
        const qsizetype eq = field.indexOf(u'=');
        if (eq < 0) return false;
        bool ok = false;
        const qulonglong value = field.mid(eq + 1).toULongLong(&ok);
        if (!ok) return false;
        const QStringView name = QStringView(field).left(eq);
        if (name == u"m") {
            memoryKiB = value;
            seen |= 1;
        } else if (name == u"t") {
            passes = value;
            seen |= 2;
        } else if (name == u"p") {
            lanes = value;
            seen |= 4;
        } else {
            return false;
        }
    }
    // m is in KiB while the limit is in bytes, hence the division: a limit of 67108864 bytes
    // allows m up to 65536.
    return seen == 7 && lanes == 1 && passes <= crypto_pwhash_OPSLIMIT_INTERACTIVE &&
           memoryKiB <= crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;
}

}  // namespace

// The result is empty when libsodium is not initialised or crypto_pwhash_str fails; otherwise it
// is the NUL-terminated ASCII string libsodium wrote into out.
QString HashPassword(const QString& password) {
    if (!SodiumReady()) return {};
    const QByteArray bytes = password.toUtf8();
    const PasswordHashLimits limits = CurrentPasswordHashLimits();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), limits.ops,
                          size_t(limits.memory)) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& hash, const QString& password) {
    // The cost check comes before verification, so a costly hash is never computed.
    if (hash.isEmpty() || !SodiumReady() || !WithinOurLimits(hash)) return false;
    const QByteArray h = hash.toLatin1();
    const QByteArray p = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), p.constData(), quint64(p.size())) == 0;
}

bool HashNeedsRehash(const QString& hash) {
    if (!SodiumReady()) return false;
    const PasswordHashLimits limits = CurrentPasswordHashLimits();
    const QByteArray h = hash.toLatin1();
    return crypto_pwhash_str_needs_rehash(h.constData(), limits.ops, size_t(limits.memory)) != 0;
}

// ---- credential operations of the data module -------------------------------------------

int TDM::credentialRow(int userId) const {
    return adtPassWord.findInt(CredentialColumn(adtPassWord, "FID"), userId);
}

bool TDM::Login(const QString& userName, const QString& password) {
    // The current user is cleared first, so a failed login leaves nobody signed in.
    SetCurUser(-1);
    QSqlQuery q(ACMain());
    // The name matches without regard to ASCII case; if several users match, only the one with the
    // lowest FID is tried.
    if (!TryExec(
            q, QStringLiteral("Select FID from tblUser where FName=? COLLATE NOCASE Order By FID"),
            {userName}) ||
        !q.next())
        return false;
    const int id = q.value(0).toInt();
    if (!CheckPassword(id, password)) return false;
    SetCurUser(id);
    CurUserName = userName;
    // A hash made with weaker limits is made again now that the password is at hand. Should
    // the file not be writable, the old hash stays valid and the user is signed in all the same.
    const QString hash = adtPassWord.text(credentialRow(id), CredentialColumn(adtPassWord, "F1"));
    if (HashNeedsRehash(hash)) (void)storeHash(id, "F1", password);
    return true;
}

bool TDM::CheckPassword(int userId, const QString& password) {
    const int row = credentialRow(userId);
    // A user with no record never matches, and neither does one with an empty F1, because
    // VerifyPassword refuses an empty hash.
    return row >= 0 &&
           VerifyPassword(adtPassWord.text(row, CredentialColumn(adtPassWord, "F1")), password);
}

bool TDM::CheckUserExtPassword(int userId, const QString& extPassword) {
    const int row = credentialRow(userId);
    if (row < 0) return false;
    // Only the additional password has a "not set" state: an empty F2 matches the empty text.
    const QString hash = adtPassWord.text(row, CredentialColumn(adtPassWord, "F2"));
    return hash.isEmpty() ? extPassword.isEmpty() : VerifyPassword(hash, extPassword);
}

bool TDM::CheckExtPassword(const QString& extPassword) {
    return CheckUserExtPassword(CurUserID, extPassword);
}

Status TDM::SetPassword(const QString& password) {
    return storeHash(CurUserID, "F1", password);
}

Status TDM::SetExtPassword(const QString& extPassword) {
    return SetUserExtPassword(CurUserID, extPassword);
}

Status TDM::SetUserExtPassword(int userId, const QString& extPassword) {
    return storeHash(userId, "F2", extPassword);
}

bool TDM::HasExtPassword(int userId) const {
    const int row = credentialRow(userId);
    return row >= 0 && !adtPassWord.text(row, CredentialColumn(adtPassWord, "F2")).isEmpty();
}

namespace {

Failure HashingFailed() {
    return Failure{
        QCoreApplication::translate("TDM", "无法加密保存密码（内存不足），请关闭一些程序后重试！")};
}

}  // namespace

// A user without a record is an error, and an empty hash means hashing failed. The new hash goes
// into a copy, so adtPassWord stays unchanged unless the save succeeds.
Status TDM::storeHash(int userId, const char* field, const QString& password) {
    const int row = credentialRow(userId);
    if (row < 0) return Failure{tr("此用户没有密码记录！")};
    const QString hash = HashPassword(password);
    if (hash.isEmpty()) return HashingFailed();
    Recordset changed = adtPassWord;
    changed.setValue(row, CredentialColumn(changed, field), hash);
    return saveCredentials(changed);
}

Status TDM::AddCredential(int userId, const QString& password) {
    const QString hash = HashPassword(password);
    if (hash.isEmpty()) return HashingFailed();
    Recordset changed = adtPassWord;
    // A record left over for this id (a user whose creation failed half-way) is replaced.
    const int stale = credentialRow(userId);
    if (stale >= 0) changed.removeRow(stale);
    const int row = changed.appendRow();
    changed.setValue(row, CredentialColumn(changed, "FID"), userId);
    changed.setValue(row, CredentialColumn(changed, "F1"), hash);
    // An empty F2 is the not-set state of the additional password.
    changed.setValue(row, CredentialColumn(changed, "F2"), QString());
    return saveCredentials(changed);
}

Status TDM::RemoveCredential(int userId) {
    const int row = credentialRow(userId);
    // Removing a user who has no record succeeds without touching the file.
    if (row < 0) return {};
    Recordset changed = adtPassWord;
    changed.removeRow(row);
    return saveCredentials(changed);
}

Status TDM::saveCredentials(Recordset& changed) {
    // The file keeps its last-write time across every rewrite, and memory only takes the new
    // table once the file holds it: a failed save changes neither.
    const QString path = credentialFile();
    const QDateTime lastWrite = GetFileDateTime(path, 2);
    QString why;
    if (!changed.save(path, &why)) return Failure{why};
    // When no valid time could be read before the save, as with a missing file, no time is written
    // back.
    if (lastWrite.isValid()) SetFileDateTime(path, 2, lastWrite);
    adtPassWord = std::move(changed);
    return {};
}
