#pragma once
// Where the program's folders are, and making a data folder from the installed template.

#include <QString>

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
