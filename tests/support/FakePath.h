#pragma once
// A PATH of one folder holding empty executables with the given names, for as long as the
// object lives.

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

class FakePath {
public:
    explicit FakePath(const QStringList& programs) : saved_(qgetenv("PATH")) {
        for (const QString& name : programs) {
            QFile file(dir_.filePath(name));
            if (!file.open(QIODevice::WriteOnly)) qWarning("cannot create %s", qPrintable(name));
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(dir_.path()));
    }
    ~FakePath() { qputenv("PATH", saved_); }
    FakePath(const FakePath&) = delete;
    FakePath& operator=(const FakePath&) = delete;

    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
};
