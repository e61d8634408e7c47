/*
 * Test fixtures that share the globals DataPath and DM. TempDataFolder fills a fresh data folder
 * from the template. OpenDataModule points DataPath at that folder and builds a TDM there.
 * MessageRecorder stands in as the message sink and answers questions from a queue. The SQL
 * helpers end the test on any query error, so a test never runs on with a failed statement.
 */
#include "TestSupport.h"

#include "core/DMUnit.h"
#include "core/Globals.h"
#include "core/Sql.h"
#include "core/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A copy without the program's care (staging folder, syncs): the folder is thrown away.
bool CopyFile(const QString& from, const QString& to) {
    // An unreadable or empty template file counts as a failure.
    const QByteArray bytes = ReadFile(from);
    return !bytes.isEmpty() && WriteFile(to, bytes) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace

TempDataFolder::TempDataFolder(LookupFiles lookups) {
    DataPath = dataPath();
    const QDir source(QStringLiteral(PXA_TEMPLATE_DIR));
    valid_ =
        dir_.isValid() && QDir().mkdir(dataPath()) &&
        QFile::setPermissions(dataPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString& name : source.entryList(QDir::Files)) {
        if (!valid_) break;
        // The ternary binds after &&, so only .dat lookup files other than Citys.dat are linked in
        // Linked mode; every other file is copied. The first failure stops the loop with valid_
        // false.
        const bool lookup = name.endsWith(QLatin1String(".dat")) && name != u"Citys.dat";
        valid_ = lookup && lookups == LookupFiles::Linked
                     ? QFile::link(source.filePath(name), file(name))
                     : CopyFile(source.filePath(name), file(name));
        if (!valid_) qWarning("TempDataFolder: cannot make %s", qPrintable(file(name)));
    }
}

OpenDataModule::OpenDataModule() {
    Reopen();
}

OpenDataModule::~OpenDataModule() {
    DM = nullptr;
    dm_.reset();
}

bool OpenDataModule::ok() const {
    return dm_ && dm_->ok();
}

// DM is cleared before the old module is destroyed, so nothing reaches a dead object. DataPath
// must be set before TDM is constructed, since the new module opens whatever it names.
void OpenDataModule::Reopen() {
    DM = nullptr;
    dm_.reset();
    ResetTerminateRequest();
    DataPath = folder.dataPath();
    dm_ = std::make_unique<TDM>();
    DM = dm_.get();
}

MessageRecorder::MessageRecorder() : previous_(InstallMessageSink(this)) {}
MessageRecorder::~MessageRecorder() {
    InstallMessageSink(previous_);
}

// Only questions use up answers, in order. An empty queue answers false, and non-questions answer
// true.
bool MessageRecorder::message(Kind kind, const QString& caption, const QString& text) {
    entries.append({kind, caption, text});
    if (kind != Kind::Question) return true;
    return answers.isEmpty() ? false : answers.takeFirst();
}

bool MessageRecorder::ask(const QString& caption, const QString& text, DefaultAnswer answer) {
    entries.append({Kind::Question, caption, text, answer});
    return answers.isEmpty() ? false : answers.takeFirst();
}

QStringList MessageRecorder::texts() const {
    QStringList out;
    for (const Entry& e : entries) out << e.text;
    return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    // Removing a symlink first makes the write create a file of its own. A linked lookup file is
    // therefore never written through into the template.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) return false;
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QSqlQuery SqlExec(const QString& sql, std::initializer_list<QVariant> values) {
    auto q = Exec(sql, values);
    if (!q) qFatal("%s: %s", qPrintable(sql), qPrintable(q.message()));
    return std::move(q).value();
}

int SqlInt(const QString& sql, std::initializer_list<QVariant> values) {
    QSqlQuery q = SqlExec(sql, values);
    // Answers -1 when the query returns no row.
    return q.next() ? q.value(0).toInt() : -1;
}

void SignOut() {
    AutoLogin = false;
    SetCurUser(-1);
    CurUserName.clear();
}
