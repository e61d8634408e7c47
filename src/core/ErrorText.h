#pragma once
// Why something failed, as the user reads it: the system's error numbers, file devices and
// database errors put into Chinese in one place. The C library and the drivers speak English
// ("Operation not permitted", "database or disk is full Unable to commit transaction"); no
// such text reaches a message of the program.
//
//   ErrnoText(errno)          "没有权限"
//   FileErrorText(file)       the reason a QFile / QSaveFile operation failed
//   SqlErrorText(error)       the reason a statement or connection failed
//   MakeFolder(path)          mkpath with the reason in its failure

#include "Result.h"

#include <QString>

class QFileDevice;
class QSqlError;

// The reason for a system error number (errno); an unknown number as "系统错误（错误号 N）".
QString ErrnoText(int errnum);

// The reason a file operation on `file` failed. Qt reports the C library's English text (or
// "Unknown error" for a short write); this finds the error number behind it, and says that
// the disk is full when the file's volume has no room left.
QString FileErrorText(const QFileDevice& file);

// SQLite's result codes (the low byte of an extended code) in a database error; -1 when the
// error carries none (for example a failed commit, whose code Qt drops, is recognised by its
// text).
int SqliteCode(const QSqlError& error);
// The reason for a database error, in Chinese; never the driver's own words.
QString SqlErrorText(const QSqlError& error);

// Whether the volume holding `path` has (almost) no room left: a write that fails for want of
// room reports itself as an I/O error or a short write as often as "disk full".
bool DiskAlmostFull(const QString& path);

// Makes `path` and its missing parents; the failure says "无法创建文件夹 PATH：reason". New
// folders are readable by their owner only with OwnerOnly (a data folder, backups), else as
// the user's umask allows.
enum class FolderAccess { Default, OwnerOnly };
Status MakeFolder(const QString& path, FolderAccess access = FolderAccess::Default);
