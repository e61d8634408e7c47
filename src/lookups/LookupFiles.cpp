/*
 * Describes the expected columns of each look-up file in one static table, and loads a .dat file
 * only after checking that those columns are present with a usable type. FindLookupFile searches
 * that table by exact, case-sensitive name. LoadLookupTable calls it first, so a name outside the
 * table fails before any file is opened.
 */
#include "LookupFiles.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("LookupFiles", text);
}

Recordset::Field integer(const char* name) {
    return {QString::fromLatin1(name), Recordset::Type::Integer};
}
Recordset::Field text(const char* name) {
    return {QString::fromLatin1(name), Recordset::Type::Text};
}

}  // namespace

const std::vector<LookupFile>& LookupFiles() {
    // Built once on first use; the returned reference and the pointers from FindLookupFile stay
    // valid for the rest of the program.
    static const std::vector<LookupFile> files = {
        {QStringLiteral("Province"), {integer("FID"), text("FName")}},
        {QStringLiteral("City"),
         {integer("FProvinceID"), text("FCity"), text("FPostCode"), text("FPhoneCode")}},
        {QStringLiteral("sfz"), {text("BM"), text("DQ")}},
        {QStringLiteral("Mobile"),
         {text("FNumber"), integer("FCardTypeID"), integer("FProvinceID"), integer("FCityID")}},
        {QStringLiteral("CityMob"), {integer("FID"), text("FName")}},
        {QStringLiteral("CardType"), {integer("FID"), text("FName")}},
    };
    return files;
}

const LookupFile* FindLookupFile(QStringView name) {
    for (const LookupFile& f : LookupFiles())
        if (f.name == name) return &f;
    return nullptr;
}

std::optional<Recordset> LoadLookupTable(const QString& dataPath, const QString& name,
                                         QString* detail) {
    const auto fail = [detail](const QString& why) -> std::optional<Recordset> {
        if (detail) *detail = why;
        return std::nullopt;
    };
    const LookupFile* layout = FindLookupFile(name);
    if (!layout) return fail(tr("%1 不是查询数据文件。").arg(name));
    // No separator is added, so `dataPath` must already end in "/".
    const QString path = dataPath + name + QStringLiteral(".dat");
    QString why;
    auto table = Recordset::load(path, &why);
    if (!table) return fail(why);
    for (const Recordset::Field& f : layout->fields) {
        const int col = table->columnIndex(f.name);
        // An Int64 column is accepted where Integer is expected, but not the reverse. Columns
        // beyond the layout are not checked at all.
        const bool fits = col >= 0 && (table->columnType(col) == f.type ||
                                       (f.type == Recordset::Type::Integer &&
                                        table->columnType(col) == Recordset::Type::Int64));
        if (!fits) return fail(tr("%1：缺少 %2 列或其类型不对。").arg(path, f.name));
    }
    return table;
}
