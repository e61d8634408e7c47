#pragma once
// An option's row as tblOptions holds it, for tests that need a value the typed accessors
// never write (one of another version, one edited by hand) or that check the stored form.

#include "core/Globals.h"
#include "core/Options.h"
#include "support/TestSupport.h"

// Stores `text` as the signed-in user's value, exactly as given.
template <typename T>
void PutOptionText(const OptionKey<T>& key, const QString& text) {
    const QString name = QString::fromLatin1(key.name);
    SqlExec("Delete From tblOptions Where FUserID=? and FOption=?", {CurUserID, name});
    SqlExec("Insert Into tblOptions(FOption, FValue, FUserID) Values(?,?,?)",
            {name, text, CurUserID});
}

// The signed-in user's value exactly as stored; a null text when there is no row.
template <typename T>
QString OptionText(const OptionKey<T>& key) {
    QSqlQuery q = SqlExec("Select FValue From tblOptions Where FOption=? and FUserID=?",
                          {QString::fromLatin1(key.name), CurUserID});
    return q.next() ? q.value(0).toString() : QString();
}
