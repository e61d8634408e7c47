/*
 * Keeps per-user options as text rows in tblOptions, keyed by option name and user ID. A typed key
 * is read through StoredText and FromText: text that cannot be parsed gives the key's fallback,
 * and a missing row gives its default value. Values are written as text through OptionValue and
 * Store, which updates or inserts row by row inside one transaction. Option and SetOption work on
 * the signed-in user without reporting database reasons, while ReadOption and StoreOptions return
 * them. LoadOptions copies several options into the globals.
 */
#include "Options.h"

#include "Globals.h"
#include "MessageSink.h"
#include "Sql.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <optional>

namespace {

// How a failed statement ends. The signed-in user's accessors stay quiet: a value that cannot
// be read is its default, one that cannot be stored shows its own message. The others answer
// the database's reason (which also reports a damaged database).
enum class Faults { Quiet, Reported };

// Binds the values in order to the ? placeholders. A Quiet failure is an empty Failure that
// carries no database reason.
Result<QSqlQuery> Run(Faults faults, const QString& sql, std::initializer_list<QVariant> values) {
    QSqlQuery query(ACMain());
    if (TryExec(query, sql, values)) return query;
    return faults == Faults::Reported ? DatabaseFailure(query) : Failure{};
}

// The stored text without surrounding blanks; nothing when the user has no row.
Result<std::optional<QString>> StoredText(Faults faults, int userId, const char* name) {
    auto q =
        Run(faults, QStringLiteral("Select FValue From tblOptions Where FOption=? and FUserID=?"),
            {QString::fromLatin1(name), userId});
    if (!q) return Failure{q.message()};
    // A missing row differs from an empty value: the first gives the key's default, the second is
    // parsed.
    if (!q->next()) return std::optional<QString>();
    return std::optional<QString>(q->value(0).toString().trimmed());
}

// Only "1" and "0" are recognised; for example, "true" or "" gives key.fallback, not the default
// value.
bool FromText(const QString& text, const OptionKey<bool>& key) {
    if (text == u"1") return true;
    if (text == u"0") return false;
    return key.fallback;
}

// "12" gives 12, while "12a" or "" gives key.fallback.
int FromText(const QString& text, const OptionKey<int>& key) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : key.fallback;
}

QString FromText(const QString& text, const OptionKey<QString>&) {
    return text;
}

template <typename T>
Result<T> Read(Faults faults, int userId, const OptionKey<T>& key) {
    const auto stored = StoredText(faults, userId, key.name);
    if (!stored) return Failure{stored.message()};
    return stored->has_value() ? FromText(**stored, key) : key.defaultValue();
}

// The existing row is updated first, and a row is inserted only when the update changed none. Any
// failure returns before commit() is reached.
Status Store(Faults faults, int userId, const QList<OptionValue>& values) {
    Transaction transaction;
    if (!transaction.began()) return transaction.began();
    for (const OptionValue& v : values) {
        const QString name = QString::fromLatin1(v.name());
        auto update =
            Run(faults,
                QStringLiteral("Update tblOptions Set [FValue]=? Where FUserID=? and FOption=?"),
                {v.text(), userId, name});
        if (!update) return update.status();
        if (update->numRowsAffected() >= 1) continue;
        auto insert = Run(
            faults,
            QStringLiteral("Insert Into tblOptions([FOption], [FValue], FUserID) Values(?,?,?)"),
            {name, v.text(), userId});
        if (!insert) return insert.status();
        // An insert that reports anything other than one row fails with the save-failed message.
        if (insert->numRowsAffected() != 1)
            return Failure{QCoreApplication::translate("TDM", "保存设置失败！")};
    }
    return transaction.commit();
}

void SetOptionValue(const OptionValue& value) {
    // A Quiet store carries no reason, so a failure shows the generic save-failed notice in an
    // information box.
    if (!Store(Faults::Quiet, CurUserID, {value}))
        ShowInfo(QCoreApplication::translate("TDM", "保存设置失败！"));
}

}  // namespace

template <typename T>
T Option(const OptionKey<T>& key) {
    // Any read failure, like a missing row, yields the key's default value.
    return Read(Faults::Quiet, CurUserID, key).valueOr(key.defaultValue());
}
// Explicit instantiations for the three supported types, since the template is defined only in
// this file.
template bool Option(const OptionKey<bool>&);
template int Option(const OptionKey<int>&);
template QString Option(const OptionKey<QString>&);

void SetOption(const OptionKey<bool>& key, bool value) {
    SetOptionValue({key, value});
}
void SetOption(const OptionKey<int>& key, int value) {
    SetOptionValue({key, value});
}
void SetOption(const OptionKey<QString>& key, const QString& value) {
    SetOptionValue({key, value});
}

void LoadOptions() {
    Balloon = Option(Opt::Balloon);
    AutoClose = Option(Opt::AutoClose);
    AutoHelp = Option(Opt::AutoHelp);
    AutoDel = Option(Opt::AutoDel);
    HelpID = Option(Opt::HelpID);
    // TimeOut keeps its previous value unless AutoClose is on.
    if (AutoClose) TimeOut = Option(Opt::TimeOut);
}

template <typename T>
Result<T> ReadOption(int userId, const OptionKey<T>& key) {
    return Read(Faults::Reported, userId, key);
}
template Result<bool> ReadOption(int, const OptionKey<bool>&);
template Result<int> ReadOption(int, const OptionKey<int>&);
template Result<QString> ReadOption(int, const OptionKey<QString>&);

// A bool is stored as "1" or "0", the only texts FromText reads back as true or false.
OptionValue::OptionValue(const OptionKey<bool>& key, bool value)
    : name_(key.name), text_(value ? QStringLiteral("1") : QStringLiteral("0")) {}
OptionValue::OptionValue(const OptionKey<int>& key, int value)
    : name_(key.name), text_(QString::number(value)) {}
OptionValue::OptionValue(const OptionKey<QString>& key, QString value)
    : name_(key.name), text_(std::move(value)) {}

// Failures come back with the database's reason for the caller to show.
Status StoreOptions(int userId, const QList<OptionValue>& values) {
    return Store(Faults::Reported, userId, values);
}
