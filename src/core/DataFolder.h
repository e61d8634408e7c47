#pragma once
// Where the program's folders are, and making a data folder from the installed template.

#include <QString>

#include <optional>

// `folder` with exactly one "/" at its end.
QString WithTrailingSlash(const QString& folder);

// The executable's folder, ending in "/".
QString ExecutableFolder();

// The data folder: `override` when given (the --data switch, else the PXA_DATA variable);
// else AppPath + "Data/" when that folder exists (a portable installation); else the per-user
// data location. Always ends in "/".
QString ResolveDataPath(const QString& appPath, const QString& override);

// The program's shipped files, share/pxa/ beside its bin folder, ending in "/". Found from the
// executable's place, so an installation works under any prefix and from the build tree.
QString ShareFolder(const QString& appPath);

// The skins, the help and the data template of this run: ShareFolder(AppPath), set at start.
inline QString SharePath;

// The installed template of a data folder, ShareFolder + "template/".
QString TemplatePath(const QString& appPath);

// Makes `dataDir` (which must not exist yet) from the template: every file of the template,
// the folder readable by its owner only (0700) and each file 0600. On failure nothing is left
// behind and `error` says why.
bool CreateDataFolder(const QString& templateDir, const QString& dataDir, QString* error);

// Makes a data folder this user owns private again: the folder and its sub-folders 0700, its
// files 0600 (a portable folder unpacked with 0755/0644 would let every local user read the
// keys). Entries of other owners and symbolic links are left alone.
void TightenDataFolder(const QString& dataDir);

// The data folder's lock file, "pxa.lock": every program that opens the folder's database
// (the tray program, its tool windows, pxa-cli) holds it shared for as long as it runs;
// restoring a daily copy, which swaps the files under them, needs it alone. Held through an
// open file (flock), so that a program that dies lets it go; never handed to a program this
// one starts.
class DataFolderLock {
public:
    enum class Mode { Shared, Exclusive };
    explicit DataFolderLock(const QString& dataPath);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // False when the lock file can neither be opened nor made (a folder this user may not
    // write); nothing can be locked then.
    bool usable() const { return fd_ >= 0; }
    // Takes the lock without waiting; false when another program holds it in a way that
    // excludes `mode`. A lock this object holds changes its mode.
    bool tryLock(Mode mode);
    void unlock();
    // Whether another program holds the lock now; this object's own lock does not count and
    // is kept.
    bool heldElsewhere();

private:
    int fd_ = -1;
    std::optional<Mode> held_;
};
