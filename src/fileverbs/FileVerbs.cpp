/*
 * Builds, checks and removes the file tools' context-menu commands through the FileManagerActions
 * service, and turns the service's problem codes into messages for the user. HasFileVerb looks a
 * command up by switch and compares its caption and program. SetFileVerb either removes by switch
 * or adds a complete FileAction built by VerbAction, then passes the outcome through Explain.
 * RefreshFileVerbs re-adds each known command it finds. The two Register functions are what the
 * tool windows call, in a query form or a change form.
 */
#include "FileVerbs.h"

#include "core/MessageSink.h"
#include "core/Utils.h"
#include "platform/FileManagerActions.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("FileVerbs", text);
}

// Identical strings match at once; otherwise both paths are resolved through links. The isEmpty
// test stops two paths that cannot be resolved (canonicalFilePath gives an empty string) from
// counting as the same program.
bool SameProgram(const QString& a, const QString& b) {
    if (a == b) return true;
    // The same program reached through a link or a different spelling of its folder.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// For Unwritable, `enable` only picks the wording, writing or deleting; every Failure names
// change.file.
Status Explain(const FileActionChange& change, bool enable) {
    using P = FileActionChange::Problem;
    switch (change.problem) {
        case P::None:
            return {};
        case P::BadAction:
            return Failure{tr("菜单项“%1”无法设置。").arg(change.file)};
        case P::Foreign:
            return Failure{
                tr("文件 %1 不是本程序建立的，没有改动它，菜单项未能设置。").arg(change.file)};
        case P::Unwritable:
            return Failure{(enable ? tr("无法写入文件管理器的菜单项：%1")
                                   : tr("无法删除文件管理器的菜单项：%1"))
                               .arg(change.file)};
    }
    // A problem value not listed above falls through to success.
    return {};
}

// What the "Open With" choosers and the menu show beside the caption.
QString VerbComment(const QString& switchName) {
    if (switchName == QStringView(ExeLockSwitch)) return tr("给程序加上密码，运行前须先输入密码");
    if (switchName == QStringView(FileSplitSwitch))
        return tr("把文件分割成几份，并生成合并用的脚本");
    if (switchName == QStringView(FileShredSwitch)) return tr("覆盖文件的内容后删除，使它无法恢复");
    return {};
}

FileAction VerbAction(const QString& caption, const QString& switchName, const QString& exePath) {
    FileAction action;
    action.caption = caption;
    action.switchName = switchName;
    action.program = exePath;
    // Only the lock's command is limited to programs; the splitter and shredder are offered on
    // every file.
    action.programsOnly = switchName == QStringView(ExeLockSwitch);
    action.comment = VerbComment(switchName);
    action.icon = ProgramIcon(exePath);
    return action;
}

}  // namespace

QString ExeVerbCaption() {
    return tr("用文件加密助手加密(&E)");
}

QString SplitVerbCaption() {
    return tr("用文件分割助手分割(&S)");
}

QString ShredVerbCaption() {
    return tr("用文件删除助手彻底删除(&D)");
}

bool HasFileVerb(const QString& caption, const QString& switchName, const QString& exePath) {
    const auto action = Service<FileManagerActions>::get().find(switchName);
    // A command under this switch with another caption or another program counts as absent.
    return action && action->caption == caption && SameProgram(action->program, exePath);
}

Status SetFileVerb(bool enable, const QString& caption, const QString& switchName,
                   const QString& exePath) {
    FileManagerActions& actions = Service<FileManagerActions>::get();
    // Removal goes by switch alone; caption and exePath play no part when disabling.
    if (!enable) return Explain(actions.remove(switchName), false);
    return Explain(actions.add(VerbAction(caption, switchName, exePath)), true);
}

void RefreshFileVerbs() {
    FileManagerActions& actions = Service<FileManagerActions>::get();
    for (const char16_t* name : {ExeLockSwitch, FileSplitSwitch, FileShredSwitch}) {
        const QString switchName = QString::fromUtf16(name);
        // The stored caption and program are kept, while the comment, icon and programsOnly are
        // rebuilt from the present code. The result of add is dropped, so a failed rewrite leaves
        // the entry unchanged and silent.
        if (const auto found = actions.find(switchName))
            actions.add(VerbAction(found->caption, switchName, found->program));
    }
}

bool RegisterExeVerb(bool queryOnly, bool enable, const QString& caption, const QString& exePath) {
    const QString lock = QString::fromUtf16(ExeLockSwitch);
    if (queryOnly) return HasFileVerb(caption, lock, exePath);
    return OkOrShowError(SetFileVerb(enable, caption, lock, exePath));
}

bool RegisterFileVerb(bool queryOnly, bool enable, const QString& caption,
                      const QString& switchName, const QString& exePath) {
    if (queryOnly) return HasFileVerb(caption, switchName, exePath);
    // Unlike RegisterExeVerb, the success message is shown here.
    if (!OkOrShowError(SetFileVerb(enable, caption, switchName, exePath))) return false;
    ShowInfo(tr("设置成功！"));
    return true;
}
