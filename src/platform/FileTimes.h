#pragma once
// The time stamps of a file, read and set one at a time (the credential file keeps its last
// write time across rewrites).

#include "platform/Service.h"

#include <QDateTime>
#include <QString>

class FileTimes {
public:
    enum class Kind { Creation, LastAccess, LastWrite };

    virtual ~FileTimes() = default;
    // Local time at full resolution; invalid when the file is missing, is a folder or the file
    // system does not record that time.
    virtual QDateTime time(const QString& file, Kind kind) const = 0;
    // Sets that one time; 0 on success, else the system's error number.
    virtual int setTime(const QString& file, Kind kind, const QDateTime& value) = 0;

    static FileTimes& system();
};
