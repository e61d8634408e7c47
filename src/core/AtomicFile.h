#pragma once
// Replacing a whole file safely: the new content goes to a temporary file in the same folder,
// which is renamed over the old one only when everything was written. A failure at any point
// leaves the old file exactly as it was.

#include <QByteArray>
#include <QString>

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error);
