/*
 * Turns a password manager's CSV export into safe entries. The bytes are first made UTF-8 (falling
 * back to GB18030), then the header row is matched against a table of known column names, and each
 * later record becomes a PwSaveEdit with an account, a remark and the untouched password.
 * ImportPasswordExport reads the file under a size cap, parses it, and hands every entry to
 * AddPwSaves in one call, so any failure adds nothing. ImportReport turns the counts into a
 * message.
 */
#include "SafeImport.h"

#include "core/Csv.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringDecoder>
#include <QUrl>

#include <array>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("SafeImport", text);
}

// An export with tens of thousands of entries is a few megabytes.
constexpr qint64 MaxExportBytes = 64 * 1024 * 1024;

// ColumnCount marks an unrecognised header and also sizes the column-index array.
enum Column { Title, UserName, Password, Url, Notes, ColumnCount };

// The names each column goes by in the exports of the common programs.
Column ColumnOf(const QString& header) {
    static const QHash<QString, Column> names = {
        {QStringLiteral("title"), Title},       {QStringLiteral("name"), Title},
        {QStringLiteral("名称"), Title},        {QStringLiteral("标题"), Title},
        {QStringLiteral("username"), UserName}, {QStringLiteral("user name"), UserName},
        {QStringLiteral("login"), UserName},    {QStringLiteral("login_username"), UserName},
        {QStringLiteral("user"), UserName},     {QStringLiteral("用户名"), UserName},
        {QStringLiteral("账号"), UserName},     {QStringLiteral("账户"), UserName},
        {QStringLiteral("password"), Password}, {QStringLiteral("login_password"), Password},
        {QStringLiteral("密码"), Password},     {QStringLiteral("url"), Url},
        {QStringLiteral("login_uri"), Url},     {QStringLiteral("uri"), Url},
        {QStringLiteral("website"), Url},       {QStringLiteral("web site"), Url},
        {QStringLiteral("网址"), Url},          {QStringLiteral("notes"), Notes},
        {QStringLiteral("note"), Notes},        {QStringLiteral("remark"), Notes},
        {QStringLiteral("remarks"), Notes},     {QStringLiteral("extra"), Notes},
        {QStringLiteral("comments"), Notes},    {QStringLiteral("备注"), Notes},
    };
    // Lookup trims and lowercases first, so " Password " finds Password; a name not in the table
    // gives ColumnCount.
    return names.value(header.trimmed().toLower(), ColumnCount);
}

// The text as UTF-8: kept when it is, else read as GB18030.
QByteArray AsUtf8(QByteArrayView bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Bytes that decode as UTF-8 without error go back unchanged; the stateless decoder judges the
    // whole buffer at once.
    if (!utf8.hasError()) return bytes.toByteArray();
    QStringDecoder chinese("GB18030");
    const QString decoded = chinese.isValid() ? chinese.decode(bytes) : QString();
    // When GB18030 is unavailable or also fails, the original bytes go on as they are.
    return chinese.isValid() && !chinese.hasError() ? decoded.toUtf8() : bytes.toByteArray();
}

QString NotRecognised() {
    return Tr(
        "无法识别这个 CSV 文件：第一行应是列名，其中要有 password（密码）列，"
        "以及 title、name、username 或 url 中的至少一列。");
}

}  // namespace

Result<SafeImportRows> ReadPasswordExport(QByteArrayView bytes, int category) {
    CsvReader reader(AsUtf8(bytes));
    QStringList fields;
    if (!reader.next(fields))
        return Failure{reader.error().isEmpty() ? NotRecognised()
                                                : Tr("CSV 文件有错误：%1").arg(reader.error())};
    std::array<int, ColumnCount> at;
    at.fill(-1);
    for (int i = 0; i < fields.size(); ++i) {
        const Column c = ColumnOf(fields[i]);
        // With duplicate headers the leftmost wins; a file with both "name" and "title" takes
        // whichever comes first.
        if (c != ColumnCount && at[c] < 0) at[c] = i;
    }
    // A password column is required, plus at least one column that can yield an account.
    if (at[Password] < 0 || (at[Title] < 0 && at[UserName] < 0 && at[Url] < 0))
        return Failure{NotRecognised()};

    SafeImportRows rows;
    while (reader.next(fields)) {
        // A blank line between records is no record.
        if (fields.size() == 1 && fields[0].trimmed().isEmpty()) continue;
        ++rows.read;
        const auto field = [&](Column c) {
            // A record shorter than the header gives an empty field instead of reading past its
            // end.
            return at[c] >= 0 && at[c] < fields.size() ? fields[at[c]].trimmed() : QString();
        };
        const QString title = field(Title), user = field(UserName), url = field(Url);
        QString account = !user.isEmpty() ? user : title;
        if (account.isEmpty()) account = QUrl(url).host();
        if (account.isEmpty()) account = url;
        if (account.isEmpty()) {
            ++rows.skipped;
            continue;
        }
        QStringList remark;
        // Title and URL go into the remark only when they are not already the account.
        if (!title.isEmpty() && title != account) remark << title;
        if (!url.isEmpty() && url != account) remark << url;
        // The remark is one line in the editor.
        const QString notes = field(Notes).simplified();
        if (!notes.isEmpty()) remark << notes;
        PwSaveEdit e;
        e.type = category;
        e.title = account;
        // The password exactly as exported: blanks may belong to it.
        e.password = at[Password] < fields.size() ? fields[at[Password]] : QString();
        e.info = remark.join(QStringLiteral(" "));
        rows.entries.append(std::move(e));
    }
    // A reader error after the last record fails the whole file, even though rows were parsed.
    if (!reader.error().isEmpty()) return Failure{Tr("CSV 文件有错误：%1").arg(reader.error())};
    return rows;
}

Result<SafeImportRows> ImportPasswordExport(const Vault& vault, const QString& path, int category) {
    const FileContents file = readRegularFile(path, MaxExportBytes);
    if (!file.ok()) return Failure{file.message};
    auto rows = ReadPasswordExport(file.data, category);
    if (!rows) return rows;
    // Entries reach the safe only after the whole file parsed, and go in as one batch.
    if (const auto added = AddPwSaves(vault, rows->entries); !added)
        return Failure{Tr("导入失败，没有导入任何条目：%1").arg(added.message())};
    return rows;
}

QString ImportReport(const SafeImportRows& rows) {
    return Tr("读取 %1 行，导入 %2 条，跳过 %3 行（没有账号）。")
        .arg(rows.read)
        .arg(rows.entries.size())
        .arg(rows.skipped);
}
