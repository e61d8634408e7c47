// The look-ups: ID numbers, mobile-number prefixes, postal codes and area codes.

#include "CliCommand.h"
#include "core/Csv.h"
#include "core/DataFolder.h"
#include "lookups/Lookup.h"

#include <QDir>

namespace {

// --data DIR, else $PXA_DATA, else the installed template, which carries the look-up files.
QString LookupFolder(const QString& option) {
    // Splits the arguments into an optional --data folder and two positional words, then resolves
    // the look-up folder. The id and mobile kinds load an IdMobileLookup and print its single
    // answer. The postcode and areacode kinds load a CityCodeLookup and print each matching city
    // as a CSV line. Any other kind gives the usage text.
    QString dir = option;
    if (dir.isEmpty()) dir = qEnvironmentVariable("PXA_DATA");
    if (dir.isEmpty()) return TemplatePath(ExecutableFolder());
    // A relative DIR is made absolute against the working directory and given a trailing slash;
    // the template path is returned as TemplatePath gives it.
    return WithTrailingSlash(QDir(dir).absolutePath());
}

int Lookup(const QStringList& given) {
    QStringList args;
    QString data;
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (given[i] == u"--data") {
            // --data must be followed by a non-empty word; when it appears twice, the later value
            // wins.
            if (i + 1 >= given.size() || given[i + 1].isEmpty()) return CliUsage();
            data = given[++i];
        } else {
            args << given[i];
        }
    }
    if (args.size() != 2) return CliUsage();
    const QString& what = args[0];
    const QString& text = args[1];
    const QString folder = LookupFolder(data);
    QString detail;

    if (what == u"id" || what == u"mobile") {
        IdMobileLookup lookup;
        const int mode = what == u"id" ? IdMobileLookup::IdCard : IdMobileLookup::Mobile;
        if (!lookup.load(mode, folder, &detail))
            return CliFail(IdMobileLookup::damagedText() + QStringLiteral(" (") + detail + u')');
        const LookupAnswer answer = lookup.query(text);
        // An answer of kind None prints nothing and still exits with 0.
        if (answer.kind != LookupAnswer::Kind::None) CliOut() << answer.text << '\n';
        return 0;
    }
    if (what == u"postcode" || what == u"areacode") {
        CityCodeLookup lookup;
        const int mode = what == u"postcode" ? CityCodeLookup::PostCode : CityCodeLookup::AreaCode;
        if (!lookup.load(folder, &detail))
            return CliFail(CityCodeLookup::damagedText() + QStringLiteral(" (") + detail + u')');
        for (int row : lookup.query(mode, text)) {
            // A negative province index means the city has no province, and its first CSV column
            // stays empty.
            const int province = lookup.provinceOfCity(row);
            CliOut() << CsvLine({province < 0 ? QString() : lookup.provinceName(province),
                                 lookup.cityName(row), lookup.cityCode(mode, row)})
                     << '\n';
        }
        return 0;
    }
    return CliUsage();
}

const CliCommand lookup(
    "lookup",
    "  lookup id|mobile TEXT [--data DIR]\n"
    "                       what the ID-card or mobile-number look-up shows for TEXT, one line\n"
    "  lookup postcode|areacode TEXT [--data DIR]\n"
    "                       the cities whose code begins with TEXT or whose name contains it,\n"
    "                       one CSV line each: province,city,code (empty TEXT: all cities)\n"
    "                       look-up files from DIR, else $PXA_DATA, else the installed template\n",
    Lookup);

}  // namespace
