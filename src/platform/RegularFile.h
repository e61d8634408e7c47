#pragma once
// Reading a whole file whose size the program does not control: the data files, keys.ini,
// skins, desktop entries found on the desktop. Only a regular file is read (a symbolic link to
// one is fine); a folder, a device or a FIFO is refused without waiting on it, and no more than
// the limit plus one byte is ever read, so a file that is too large is refused instead of
// filling the memory.

#include <QByteArray>
#include <QString>

struct FileContents {
    enum class Error { None, Missing, NotRegular, TooLarge, Unreadable };

    Error error = Error::None;
    QByteArray data;
    // Why the file was not read, in Chinese and naming the file; empty on success.
    QString message;

    bool ok() const { return error == Error::None; }
};

// The bytes of `path` when it is a regular file of at most `maxBytes` bytes.
FileContents readRegularFile(const QString& path, qint64 maxBytes);
