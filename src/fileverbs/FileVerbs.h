#pragma once
// The file tools' commands in the file managers' context menus: the executable lock on program
// files, the splitter and the shredder on every file. Each command starts the program with the
// tool's switch and the clicked file (pxa /FileSP FILE), which the start-up hands to the tool
// window. The tool windows tick their boxes from the query forms and apply them on "确定(&O)".

#include "core/Result.h"

#include <QString>

// The captions as the menus show them.
QString ExeVerbCaption();    // "用文件加密助手加密(&E)"
QString SplitVerbCaption();  // "用文件分割助手分割(&S)"
QString ShredVerbCaption();  // "用文件删除助手彻底删除(&D)"

inline constexpr char16_t ExeLockSwitch[] = u"/ExeLock";
inline constexpr char16_t FileSplitSwitch[] = u"/FileSP";
inline constexpr char16_t FileShredSwitch[] = u"/FileClr";

// Whether the command of `switchName` is in the menus with that caption and starts exePath.
bool HasFileVerb(const QString& caption, const QString& switchName, const QString& exePath);
// Puts the command into the menus (enable) or takes it away; the executable lock's command
// (switch "/ExeLock") is offered for programs only. A failure comes back with its message.
Status SetFileVerb(bool enable, const QString& caption, const QString& switchName,
                   const QString& exePath);

// Writes the commands that are there anew, for the program and caption each starts: entries
// of an earlier version of the program take the present form (the "Open With" entries of
// earlier versions named MIME types, which made the shredder the default opener of files).
// Nothing is reported: a command that cannot be rewritten stays as it was.
void RefreshFileVerbs();

// Query only: whether the executable lock's command is there (HasFileVerb). Otherwise it is
// made or taken away; a failure is shown in the error box. The result is true when the change
// was made, so that the caller shows "设置成功！" only then.
bool RegisterExeVerb(bool queryOnly, bool enable, const QString& caption, const QString& exePath);
// The same for any tool's switch; after a change it shows "设置成功！" itself, or the failure.
bool RegisterFileVerb(bool queryOnly, bool enable, const QString& caption,
                      const QString& switchName, const QString& exePath);
