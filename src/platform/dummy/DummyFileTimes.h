#pragma once
// Time stamps held in memory per file and kind; files nobody stamped have no times.

#include "platform/FileTimes.h"

#include <QMap>
#include <QPair>

class DummyFileTimes final : public FileTimes {
public:
    QDateTime time(const QString& file, Kind kind) const override {
        return stamps.value({file, kind});
    }
    int setTime(const QString& file, Kind kind, const QDateTime& value) override {
        stamps.insert({file, kind}, value);
        return 0;
    }

    QMap<QPair<QString, Kind>, QDateTime> stamps;
};
