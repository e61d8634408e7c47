// Documents are opened with xdg-open, which hands them to the desktop's program for their type.
// xdg-open cannot tell whether that program exists: it is started detached, and when nothing
// can show the file it fails later, where nobody sees it. So the viewer is looked for first:
// the program associated with the file's type (xdg-mime), else for web pages a browser named
// by $BROWSER or Debian's x-www-browser, which is then started directly.

#include "platform/DocumentViewer.h"

#include "platform/Launcher.h"

#include <QMimeDatabase>
#include <QProcess>

namespace {

// The desktop entry associated with `mimeType` ("firefox-esr.desktop"), or "".
QString AssociatedEntry(const QString& mimeType) {
    const QString xdgMime = FindProgram({QStringLiteral("xdg-mime")});
    if (xdgMime.isEmpty()) return {};
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return {};
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

// A web browser on PATH: the first of $BROWSER (a list separated by ":") and x-www-browser.
QString Browser() {
    QStringList candidates =
        qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    candidates << QStringLiteral("x-www-browser");
    return FindProgram(candidates);
}

class XdgDocumentViewer final : public DocumentViewer {
public:
    bool open(const QString& path) override {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
        const QString xdgOpen = FindProgram({QStringLiteral("xdg-open")});
        if (!xdgOpen.isEmpty() && !AssociatedEntry(type.name()).isEmpty())
            return Service<Launcher>::get().start(xdgOpen, {path}, QString());
        if (type.inherits(QStringLiteral("text/html"))) {
            const QString browser = Browser();
            if (!browser.isEmpty())
                return Service<Launcher>::get().start(browser, {path}, QString());
        }
        return false;
    }
};

}  // namespace

DocumentViewer& DocumentViewer::system() {
    static XdgDocumentViewer viewer;
    return viewer;
}
