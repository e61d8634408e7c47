#include "UrlLinks.h"

#include "platform/Launcher.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QStringDecoder>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Urls", text);
}

bool IsWebScheme(const QString& scheme) {
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("ftp"), QStringLiteral("mailto")};
    return schemes.contains(scheme, Qt::CaseInsensitive);
}

// Browsers write text/x-moz-url in UTF-16 of the machine's byte order, mostly without a byte
// order mark; some programs write UTF-8. A zero byte tells UTF-16 from UTF-8 text of an
// address, and where it stands tells the byte order.
QString DecodeMozUrl(const QByteArray& bytes) {
    if (!bytes.contains('\0')) return QString::fromUtf8(bytes);
    QStringConverter::Encoding encoding = QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF") || (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0'))
        encoding = QStringConverter::Utf16BE;
    QStringDecoder decode(encoding, QStringDecoder::Flag::Stateless);
    QString text = decode(bytes);
    if (!text.isEmpty() && text.front() == QChar(0xFEFF)) text.remove(0, 1);
    // A terminating zero, sometimes followed by leftovers of the buffer.
    const qsizetype end = text.indexOf(QChar(u'\0'));
    if (end >= 0) text.truncate(end);
    return text;
}

QStringList Lines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) line = line.trimmed();  // also the '\r' of "\r\n"
    return lines;
}

// A web address as it was dropped (not normalised: the user sees what the browser gave).
std::optional<QString> WebLink(const QString& text) {
    const QString address = text.trimmed();
    if (address.isEmpty() || address.contains(QLatin1Char(' '))) return std::nullopt;
    if (!WebAddress(address)) return std::nullopt;
    return address;
}

}  // namespace

std::optional<DroppedLink> LinkFromMime(const QMimeData& data) {
    const QString mozUrl = QStringLiteral("text/x-moz-url");
    if (data.hasFormat(mozUrl)) {
        const QStringList lines = Lines(DecodeMozUrl(data.data(mozUrl)));
        if (const auto url = WebLink(lines.value(0))) {
            const QString title = lines.value(1);
            return DroppedLink{*url, title.isEmpty() ? *url : title};
        }
    }
    const QString uriList = QStringLiteral("text/uri-list");
    if (data.hasFormat(uriList)) {
        for (const QString& line : Lines(QString::fromUtf8(data.data(uriList)))) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            // Only the first address counts: a drop adds one link.
            if (const auto url = WebLink(line)) return DroppedLink{*url, *url};
            break;
        }
    }
    if (data.hasText()) {
        const QStringList lines = Lines(data.text());
        // One address, alone: a sentence that happens to hold one is not a link.
        if (lines.size() == 1 || (lines.size() == 2 && lines[1].isEmpty())) {
            const QString& line = lines.first();
            const bool looksLikeLink =
                line.contains(QStringLiteral("://")) ||
                line.startsWith(QStringLiteral("www."), Qt::CaseInsensitive) ||
                line.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive);
            if (looksLikeLink)
                if (const auto url = WebLink(line)) return DroppedLink{*url, *url};
        }
    }
    return std::nullopt;
}

Result<QUrl> WebAddress(const QString& address) {
    const QString text = address.trimmed();
    const auto refused = [&text] {
        return Failure{
            tr("无法打开网址“%1”：只能打开 http、https、ftp 和 mailto 网址。").arg(text)};
    };
    if (text.isEmpty()) return Failure{tr("请输入网址！")};
    QUrl url(text, QUrl::TolerantMode);
    // "www.example.com", "example.com:8080/x": typed without a scheme, meant as a web page.
    if (!IsWebScheme(url.scheme()) && !text.contains(QStringLiteral("://")))
        url = QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    if (!url.isValid() || !IsWebScheme(url.scheme())) return refused();
    const bool mail = url.scheme().compare(QStringLiteral("mailto"), Qt::CaseInsensitive) == 0;
    if (mail ? url.path().isEmpty() : url.host().isEmpty()) return refused();
    return url;
}

Status StorableAddress(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty()) return Failure{tr("请输入网址！")};
    // A stored address ends up with the desktop's opener on a double click: a local file or a
    // script address kept here would be opened (or run) by it.
    if (!WebAddress(text))
        return Failure{tr("“%1”不是网址，只能保存 http、https、ftp 和 mailto 网址。").arg(text)};
    return {};
}

Status OpenUrl(const QString& address) {
    const auto url = WebAddress(address);
    if (!url) return url.status();
    QStringList openers = {QStringLiteral("xdg-open")};
    openers << qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts)
            << QStringLiteral("x-www-browser") << QStringLiteral("sensible-browser");
    const QString program = FindProgram(openers);
    if (program.isEmpty()) return Failure{tr("没有找到可以打开网址的浏览器。")};
    // Fully encoded, the argument begins with its scheme: never read as an option.
    if (!StartProgram(program, {url->toString(QUrl::FullyEncoded)}))
        return Failure{tr("无法启动浏览器打开网址“%1”。").arg(address.trimmed())};
    return {};
}
