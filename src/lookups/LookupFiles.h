#pragma once
// The six read-only look-up files of the data folder: which columns each carries, and loading
// one with a check of those columns. The build converts resources/lookup/<name>.csv into
// <name>.dat of the data template with exactly these columns.

#include "core/Recordset.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

struct LookupFile {
    QString name;  // "Mobile": the file is Mobile.dat, its source Mobile.csv
    std::vector<Recordset::Field> fields;
};

// Province, City, sfz, Mobile, CityMob, CardType.
const std::vector<LookupFile>& LookupFiles();
// nullptr for a name that is not a look-up file.
const LookupFile* FindLookupFile(QStringView name);

// Loads `dataPath` + name + ".dat" (`dataPath` ends in "/") and checks that it has every column
// of its LookupFile entry with that type (Int64 also serves for Integer; more columns are
// allowed). Missing, damaged or of the wrong layout: nullopt, and `detail` says which file
// and why, for a log or a command-line message (the windows show their numbered message).
std::optional<Recordset> LoadLookupTable(const QString& dataPath, const QString& name,
                                         QString* detail);
