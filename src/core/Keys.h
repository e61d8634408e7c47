#pragma once
// The program's cipher keys and the database password. They are not compiled in: they live in
// keys.ini in the data folder (shipped with the template) and are read once at start-up.

#include <QString>

#include <optional>

struct AppKeys {
    QString credential;        // HexCrypt key of the credential file
    QString pwSafe;            // HexCrypt key of the password safe
    quint16 autoLogin = 0;     // KeyCrypt key of the stored auto-login user number
    quint16 lock = 0;          // KeyCrypt key of the executable lock's password
    quint16 backup = 0;        // KeyCrypt key of the backup password
    QString databasePassword;  // for a server back end; the SQLite file relies on folder rights

    // Reads keys.ini; nullopt (with a reason) when the file is missing, is not a regular file,
    // is larger than any keys file could be, or a key is absent or out of range.
    static std::optional<AppKeys> load(const QString& iniPath, QString* error);
};

// The keys read by the data module. Only valid after a successful start.
const AppKeys& Keys();
void SetKeys(const AppKeys& keys);
