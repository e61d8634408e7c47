/*
 * Turns system error numbers, Qt file-device errors and SQLite errors into translated Chinese
 * reasons. A file error is traced back to an errno by looking for the C library's strerror
 * wording, or Qt's own four phrases, inside the device's English error string. A database error
 * uses the driver's native code, or else the SQLite English text found in the message. Both paths
 * fall back on DiskAlmostFull when a failed write may hide a full volume. MakeFolder creates a
 * path one level at a time with mkdir, so its failure carries the reason of the level that failed.
 */
#include "ErrorText.h"

#include "Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSqlError>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// Translates under the ErrorText context, the same context the QT_TRANSLATE_NOOP markers in the
// tables use, so the marked strings are found at run time.
QString tr(const char* text) {
    return QCoreApplication::translate("ErrorText", text);
}

// One row of ErrnoReasons; text is the untranslated source string and goes through tr only when
// shown.
struct Reason {
    int errnum;
    const char* text;
};

// The error numbers a file, folder, process or socket operation of this program can meet.
const Reason ErrnoReasons[] = {
    {EPERM, QT_TRANSLATE_NOOP("ErrorText", "操作不被允许")},
    {ENOENT, QT_TRANSLATE_NOOP("ErrorText", "文件或文件夹不存在")},
    {ESRCH, QT_TRANSLATE_NOOP("ErrorText", "没有这个进程")},
    {EINTR, QT_TRANSLATE_NOOP("ErrorText", "操作被中断")},
    {EIO, QT_TRANSLATE_NOOP("ErrorText", "读写出错（磁盘或设备故障）")},
    {ENXIO, QT_TRANSLATE_NOOP("ErrorText", "设备不存在")},
    {E2BIG, QT_TRANSLATE_NOOP("ErrorText", "参数太长")},
    {ENOEXEC, QT_TRANSLATE_NOOP("ErrorText", "不是可以运行的程序")},
    {EBADF, QT_TRANSLATE_NOOP("ErrorText", "文件未打开")},
    {EAGAIN, QT_TRANSLATE_NOOP("ErrorText", "资源暂时不可用，请稍后再试")},
    {ENOMEM, QT_TRANSLATE_NOOP("ErrorText", "内存不足")},
    {EACCES, QT_TRANSLATE_NOOP("ErrorText", "没有权限")},
    {EFAULT, QT_TRANSLATE_NOOP("ErrorText", "地址无效")},
    {EBUSY, QT_TRANSLATE_NOOP("ErrorText", "文件或设备正被使用")},
    {EEXIST, QT_TRANSLATE_NOOP("ErrorText", "文件或文件夹已存在")},
    {EXDEV, QT_TRANSLATE_NOOP("ErrorText", "不能在不同的磁盘（文件系统）之间移动")},
    {ENODEV, QT_TRANSLATE_NOOP("ErrorText", "设备不存在")},
    {ENOTDIR, QT_TRANSLATE_NOOP("ErrorText", "路径中有一部分不是文件夹")},
    {EISDIR, QT_TRANSLATE_NOOP("ErrorText", "这是一个文件夹")},
    {EINVAL, QT_TRANSLATE_NOOP("ErrorText", "参数无效")},
    {ENFILE, QT_TRANSLATE_NOOP("ErrorText", "系统打开的文件过多")},
    {EMFILE, QT_TRANSLATE_NOOP("ErrorText", "打开的文件过多")},
    {ETXTBSY, QT_TRANSLATE_NOOP("ErrorText", "程序文件正在运行")},
    {EFBIG, QT_TRANSLATE_NOOP("ErrorText", "文件太大")},
    {ENOSPC, QT_TRANSLATE_NOOP("ErrorText", "磁盘空间已满")},
    {ESPIPE, QT_TRANSLATE_NOOP("ErrorText", "不能在此文件中定位")},
    {EROFS, QT_TRANSLATE_NOOP("ErrorText", "磁盘是只读的")},
    {EMLINK, QT_TRANSLATE_NOOP("ErrorText", "链接过多")},
    {EPIPE, QT_TRANSLATE_NOOP("ErrorText", "连接已被对方关闭")},
    {ERANGE, QT_TRANSLATE_NOOP("ErrorText", "数值超出范围")},
    {EDEADLK, QT_TRANSLATE_NOOP("ErrorText", "可能造成死锁")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("ErrorText", "文件名太长")},
    {ENOLCK, QT_TRANSLATE_NOOP("ErrorText", "没有可用的文件锁")},
    {ENOSYS, QT_TRANSLATE_NOOP("ErrorText", "系统不支持此功能")},
    {ENOTEMPTY, QT_TRANSLATE_NOOP("ErrorText", "文件夹不是空的")},
    {ELOOP, QT_TRANSLATE_NOOP("ErrorText", "符号链接层次过多")},
    {ENODATA, QT_TRANSLATE_NOOP("ErrorText", "没有数据")},
    {EOVERFLOW, QT_TRANSLATE_NOOP("ErrorText", "数值太大")},
    {EILSEQ, QT_TRANSLATE_NOOP("ErrorText", "文字编码无效")},
    {ENOTSOCK, QT_TRANSLATE_NOOP("ErrorText", "不是网络连接")},
    {EMSGSIZE, QT_TRANSLATE_NOOP("ErrorText", "消息太长")},
    {EOPNOTSUPP, QT_TRANSLATE_NOOP("ErrorText", "不支持此操作")},
    {EAFNOSUPPORT, QT_TRANSLATE_NOOP("ErrorText", "不支持此类网络地址")},
    {EADDRINUSE, QT_TRANSLATE_NOOP("ErrorText", "端口已被占用")},
    {EADDRNOTAVAIL, QT_TRANSLATE_NOOP("ErrorText", "本机没有这个网络地址")},
    {ENETDOWN, QT_TRANSLATE_NOOP("ErrorText", "网络已断开")},
    {ENETUNREACH, QT_TRANSLATE_NOOP("ErrorText", "网络不可达")},
    {ECONNABORTED, QT_TRANSLATE_NOOP("ErrorText", "连接被中止")},
    {ECONNRESET, QT_TRANSLATE_NOOP("ErrorText", "连接被对方重置")},
    {ENOBUFS, QT_TRANSLATE_NOOP("ErrorText", "系统缓冲区不足")},
    {ENOTCONN, QT_TRANSLATE_NOOP("ErrorText", "尚未连接")},
    {ETIMEDOUT, QT_TRANSLATE_NOOP("ErrorText", "连接超时")},
    {ECONNREFUSED, QT_TRANSLATE_NOOP("ErrorText", "对方拒绝连接")},
    {EHOSTUNREACH, QT_TRANSLATE_NOOP("ErrorText", "无法到达对方主机")},
    {EDQUOT, QT_TRANSLATE_NOOP("ErrorText", "超出了磁盘配额")},
    {ECANCELED, QT_TRANSLATE_NOOP("ErrorText", "操作被取消")},
};

// SQLite's result codes with their texts (sqlite3_errstr), so that an error that lost its
// code on the way (a failed commit) is still recognised.
struct SqliteReason {
    // The primary result code, compared with the low byte that SqliteCode returns.
    int code;
    // Looked for, ignoring case, as a substring of the driver's text when the error has no numeric
    // code.
    const char* english;
    // The reason shown to the user; several codes share the same one.
    const char* text;
};
// Codes with no row here still get a message, through the numbered fallback in SqlErrorText.
const SqliteReason SqliteReasons[] = {
    {1, "SQL logic error", QT_TRANSLATE_NOOP("ErrorText", "数据库结构与本软件不符，或语句有误")},
    {2, "internal logic error", QT_TRANSLATE_NOOP("ErrorText", "数据库内部错误")},
    {3, "access permission denied", QT_TRANSLATE_NOOP("ErrorText", "没有访问数据文件的权限")},
    {4, "query aborted", QT_TRANSLATE_NOOP("ErrorText", "操作被中止")},
    {5, "database is locked", QT_TRANSLATE_NOOP("ErrorText", "数据文件正被其他程序占用")},
    {6, "database table is locked", QT_TRANSLATE_NOOP("ErrorText", "数据文件正被其他程序占用")},
    {7, "out of memory", QT_TRANSLATE_NOOP("ErrorText", "内存不足")},
    {8, "attempt to write a readonly database",
     QT_TRANSLATE_NOOP("ErrorText", "没有写入数据文件的权限")},
    {9, "interrupted", QT_TRANSLATE_NOOP("ErrorText", "操作被中断")},
    {10, "disk I/O error", QT_TRANSLATE_NOOP("ErrorText", "读写数据文件时出错（磁盘故障）")},
    {11, "database disk image is malformed", QT_TRANSLATE_NOOP("ErrorText", "数据文件已被破坏")},
    {12, "unknown operation", QT_TRANSLATE_NOOP("ErrorText", "数据库内部错误")},
    {13, "database or disk is full", QT_TRANSLATE_NOOP("ErrorText", "磁盘空间已满")},
    {14, "unable to open database file", QT_TRANSLATE_NOOP("ErrorText", "无法打开数据文件")},
    {15, "locking protocol", QT_TRANSLATE_NOOP("ErrorText", "数据文件的锁定出错")},
    {17, "database schema has changed",
     QT_TRANSLATE_NOOP("ErrorText", "数据库结构刚被改变，请重试")},
    {18, "string or blob too big", QT_TRANSLATE_NOOP("ErrorText", "数据太大")},
    {19, "constraint failed", QT_TRANSLATE_NOOP("ErrorText", "数据与已有的记录冲突（如名称重复）")},
    {20, "datatype mismatch", QT_TRANSLATE_NOOP("ErrorText", "数据类型不符")},
    {21, "bad parameter or other API misuse",
     QT_TRANSLATE_NOOP("ErrorText", "程序内部错误（数据库使用不当）")},
    {22, "large file support is disabled", QT_TRANSLATE_NOOP("ErrorText", "系统不支持大文件")},
    {23, "authorization denied", QT_TRANSLATE_NOOP("ErrorText", "没有访问数据文件的权限")},
    {25, "column index out of range",
     QT_TRANSLATE_NOOP("ErrorText", "程序内部错误（数据库使用不当）")},
    {26, "file is not a database", QT_TRANSLATE_NOOP("ErrorText", "数据文件已被破坏")},
};

// The code of the disk I/O error row above; SqlErrorText checks the data folder's volume for it.
constexpr int SqliteIoErr = 10;

// The error number whose system text `text` holds; 0 when none does. Qt passes the C
// library's text through, except for four numbers it names in its own English words.
int ErrnoOfText(const QString& text) {
    // Matched the same way as the strerror texts. A string containing "No space left on device"
    // therefore yields ENOSPC whatever wording the local C library uses.
    static const std::pair<int, const char*> QtWords[] = {
        {EACCES, "Permission denied"},
        {EMFILE, "Too many open files"},
        {ENOENT, "No such file or directory"},
        {ENOSPC, "No space left on device"},
    };
    // The longest text found in the string wins. If a 9-character and a 25-character text both
    // occur, the number of the 25-character one is returned. With no match, best stays 0.
    int best = 0;
    qsizetype bestLength = 0;
    // The length test comes first, so contains() is skipped for any candidate that could not win
    // anyway.
    const auto consider = [&](int errnum, const QString& words) {
        if (words.size() > bestLength && text.contains(words)) {
            best = errnum;
            bestLength = words.size();
        }
    };
    for (const auto& [errnum, words] : QtWords) consider(errnum, QLatin1String(words));
    // The C library's text is read in the local encoding and trimmed, to compare like the text Qt
    // copied into errorString. An empty text never wins, because length 0 is never above
    // bestLength.
    for (const Reason& r : ErrnoReasons)
        consider(r.errnum, QString::fromLocal8Bit(std::strerror(r.errnum)).trimmed());
    return best;
}

}  // namespace

// A linear search of ErrnoReasons. A number with no row gets the numbered fallback; for example,
// 9999 gives the system-error text with 9999 in it.
QString ErrnoText(int errnum) {
    for (const Reason& r : ErrnoReasons)
        if (r.errnum == errnum) return tr(r.text);
    return tr("系统错误（错误号 %1）").arg(errnum);
}

// A file that failed to be created does not exist yet, so the loop climbs to the nearest existing
// ancestor and measures that volume.
bool DiskAlmostFull(const QString& path) {
    QFileInfo where(path);
    // The last test stops at a path that is its own parent, so the climb cannot loop forever on a
    // root-like path.
    while (!where.exists() && !where.isRoot() && where.absolutePath() != where.absoluteFilePath())
        where = QFileInfo(where.absolutePath());
    // If no ancestor exists, the temp folder's volume is measured instead.
    const QStorageInfo volume(where.exists() ? where.absoluteFilePath() : QDir::tempPath());
    // Less than 1 MiB free (1 << 20 = 1048576 bytes) counts as almost full. An invalid volume or a
    // negative free count gives false.
    return volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < (1 << 20);
}

QString FileErrorText(const QFileDevice& file) {
    // An errno found in the text takes precedence over the device's error code, so a WriteError
    // whose text names a C-library reason shows that reason.
    if (const int errnum = ErrnoOfText(file.errorString())) return ErrnoText(errnum);
    switch (file.error()) {
        case QFileDevice::NoError:
            return tr("未知错误");
        case QFileDevice::ReadError:
            return tr("读取出错");
        case QFileDevice::WriteError:
        case QFileDevice::ResourceError:
        case QFileDevice::UnspecifiedError:
            // A short write on a full volume sets no error number ("Unknown error").
            if (!file.fileName().isEmpty() && DiskAlmostFull(file.fileName()))
                return ErrnoText(ENOSPC);
            // Reached for the three write-like codes only when the file has no name or its volume
            // still has room.
            return file.error() == QFileDevice::ResourceError ? tr("系统资源不足") : tr("写入出错");
        case QFileDevice::FatalError:
            return tr("严重错误");
        case QFileDevice::OpenError:
            return tr("无法打开文件");
        case QFileDevice::AbortError:
            return tr("操作被取消");
        case QFileDevice::TimeOutError:
            return tr("操作超时");
        case QFileDevice::RemoveError:
            return tr("无法删除文件");
        case QFileDevice::RenameError:
            return tr("无法重命名文件");
        case QFileDevice::PositionError:
            return tr("无法在文件中定位");
        case QFileDevice::ResizeError:
            return tr("无法改变文件大小");
        case QFileDevice::PermissionsError:
            return ErrnoText(EACCES);
        case QFileDevice::CopyError:
            return tr("无法复制文件");
    }
    // Reached only if error() holds a value outside the enumerators listed above.
    return tr("未知错误");
}

int SqliteCode(const QSqlError& error) {
    bool numeric = false;
    // Masking keeps the low byte. An extended code such as 266 (10 + 256) becomes 10. A code of 0,
    // or text that is not a number, falls through to text matching.
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (numeric && code != 0) return code & 0xFF;
    // SQLite's message is its code's text, or a longer one around it ("FOREIGN KEY constraint
    // failed"); the longest text found wins ("database table is locked").
    const QString text = error.databaseText();
    // Stays -1 when none of the English texts occurs in the message.
    int found = -1;
    qsizetype longest = 0;
    for (const SqliteReason& r : SqliteReasons) {
        const QLatin1String english(r.english);
        // Case is ignored, so "Constraint Failed" in a message still yields 19.
        if (english.size() > longest && text.contains(english, Qt::CaseInsensitive)) {
            found = r.code;
            longest = english.size();
        }
    }
    return found;
}

QString SqlErrorText(const QSqlError& error) {
    // The order is: the disk-full check for code 10, then the table, then a numbered message for
    // any other positive code, then the error type.
    const int code = SqliteCode(error);
    // SQLite says "disk I/O error" for a write that found no room as often as "full"; the
    // error does not name the file, so the data folder's volume decides.
    if (code == SqliteIoErr && !DataPath.isEmpty() && DiskAlmostFull(DataPath))
        return ErrnoText(ENOSPC);
    for (const SqliteReason& r : SqliteReasons)
        if (r.code == code) return tr(r.text);
    // For example, code 16, which has no row, gives the numbered database error with 16 in it.
    if (code > 0) return tr("数据库错误（代码 %1）").arg(code);
    // Here code is not positive: neither a code nor a recognised text was found.
    if (error.type() == QSqlError::ConnectionError) return tr("无法连接数据库");
    return tr("数据库不可用");
}

Status MakeFolder(const QString& path, FolderAccess access) {
    // A relative path is first made absolute against the current folder, and cleanPath resolves
    // ".." parts before any mkdir runs.
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    QString built;
    // One level at a time, so that the reason is the one of the level that failed.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        built += u'/' + parts[i];
        // Mode 0700 makes new levels private, while 0777 leaves the final mode to the umask.
        // Levels that already exist keep their own modes, because mkdir fails on them.
        if (::mkdir(QFile::encodeName(built).constData(),
                    access == FolderAccess::OwnerOnly ? 0700 : 0777) == 0)
            continue;
        // errno is copied at once, before the QFileInfo call below can change it.
        int errnum = errno;
        // EEXIST on a folder means that level is done. A file in the middle of the path is
        // reported as ENOTDIR. A file at the last level keeps EEXIST and gets the "a file of that
        // name exists" text.
        if (errnum == EEXIST) {
            if (QFileInfo(built).isDir()) continue;
            if (i + 1 < parts.size()) errnum = ENOTDIR;
        }
        // The message names the whole absolute path, together with the reason of the level that
        // failed.
        return Failure{tr("无法创建文件夹 %1：%2")
                           .arg(QDir::toNativeSeparators(absolute),
                                errnum == EEXIST ? tr("已有同名的文件") : ErrnoText(errnum))};
    }
    return {};
}
