// Linked into every test program: before anything else runs, the program's settings, data,
// runtime and home folders are pointed at a temporary folder of its own, so that a test run by
// hand never reads or writes the developer's real configuration (pxa.conf, autostart entries,
// desktop shortcuts). Child processes (pxa-cli) inherit the same folders.
//
// The data module does not force commits to the disk in tests: their data folders are thrown
// away, and the syncs were most of the suite's wall time. The programs a test starts (pxa,
// pxa-cli) always sync, so what survives a kill is still tested through them.

#include "core/DMUnit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

void IsolateTestFolders() {
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/pxa-test-XXXXXX"));
    if (!home.isValid()) qFatal("cannot make a temporary home for the test");
    const QString root = home.path();
    const auto folder = [&root](const char* name) {
        const QString path = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return QFile::encodeName(path);
    };
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_CONFIG_HOME", folder("config"));
    qputenv("XDG_DATA_HOME", folder("data"));
    qputenv("XDG_CACHE_HOME", folder("cache"));
    qputenv("XDG_RUNTIME_DIR", folder("runtime"));
    SetDiskSyncForTests(false);
}

}  // namespace

Q_CONSTRUCTOR_FUNCTION(IsolateTestFolders)
