#pragma once
// Shared fixtures: a fresh data folder from the template, a recorder for message boxes.

#include "core/MessageSink.h"

#include <QSqlQuery>
#include <QVariant>

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A temporary folder holding `Data/`, made from the built template. Sets DataPath to it.
// The look-up tables are read-only and large (Mobile.dat alone is 11 MB), so by default they
// are links to the template's (WriteFile replaces a link, never writes through it); the
// database, credentials and keys are copies. A test that changes the files' rights or checks
// every file of the folder asks for copies of all.
class TempDataFolder {
public:
    enum class LookupFiles { Linked, Copied };
    explicit TempDataFolder(LookupFiles lookups = LookupFiles::Linked);
    bool isValid() const { return valid_; }
    QString root() const { return dir_.path() + QLatin1Char('/'); }
    QString dataPath() const { return root() + QStringLiteral("Data/"); }
    QString file(const QString& name) const { return dataPath() + name; }

private:
    QTemporaryDir dir_;
    bool valid_ = false;
};

class TDM;

// A fresh data folder with the data module open on it; DM points at the module for the
// fixture's lifetime.
class OpenDataModule {
public:
    OpenDataModule();
    ~OpenDataModule();
    bool ok() const;
    TDM* dm() const { return dm_.get(); }
    // Closes the module and opens it again: what the next start of the program reads.
    void Reopen();

    TempDataFolder folder;

private:
    std::unique_ptr<TDM> dm_;
};

// Records every message box instead of showing it; questions take their answers from
// `answers` in order (No when none is left). Installs itself for its lifetime.
class MessageRecorder final : public MessageSink {
public:
    struct Entry {
        Kind kind;
        QString caption;
        QString text;
        DefaultAnswer defaultAnswer = DefaultAnswer::Yes;  // of a question
    };
    MessageRecorder();
    ~MessageRecorder() override;
    bool message(Kind kind, const QString& caption, const QString& text) override;
    bool ask(const QString& caption, const QString& text, DefaultAnswer answer) override;

    QList<Entry> entries;
    QList<bool> answers;
    QStringList texts() const;

private:
    MessageSink* previous_;
};

// Writes `bytes` to `path`, replacing it (a link at `path` is replaced, its target untouched).
bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// Runs a statement of a test's own set-up or check on ACMain; a statement that fails ends the
// test run with the database's reason (set-up that silently did nothing would hide faults).
QSqlQuery SqlExec(const QString& sql, std::initializer_list<QVariant> values = {});
// The first column of the first row of a select (a count, an id); -1 when there is no row.
int SqlInt(const QString& sql, std::initializer_list<QVariant> values = {});

// Nobody signed in and no user stored for automatic sign-in.
void SignOut();
