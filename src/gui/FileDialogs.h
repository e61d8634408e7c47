#pragma once
// The file dialogs of the program. Windows ask through these routines, never through
// QFileDialog directly, so that tests can answer in place of the user.

#include <QString>

#include <functional>

class QWidget;

// What a window asks the user for.
struct OpenFileRequest {
    QString title;
    QString filter;       // Qt's form: "声音文件(*.wav);;Midi文件(*.mid)"
    QString startFolder;  // empty: the dialog's own choice
    // The first filter lists the programs (ProgramFile) beside the folders: a program here
    // mostly has no extension that a name pattern could pick out.
    bool programsFirst = false;
};

// Whether `file` is a program to start: a file the user may run, or a script or program of a
// kind that is started through another one (.exe, .bat, .sh, .desktop).
bool ProgramFile(const QString& file);

// An existing file chosen by the user, with its full path; empty when the user cancelled.
QString ChooseOpenFile(QWidget* parent, const OpenFileRequest& request);

// Replaces the dialog with `answer` (tests); an empty function restores the dialog.
void SetOpenFileChooserForTests(std::function<QString(const OpenFileRequest&)> answer);

// Where to write a new file.
struct SaveFileRequest {
    QString title;
    QString filter;         // "备份文件(*.pxb)"
    QString defaultSuffix;  // added when the user types a name without one: "pxb"
    QString startFolder;
};

// The path of the file to write (its folder exists; overwriting was confirmed); empty when the
// user cancelled.
QString ChooseSaveFile(QWidget* parent, const SaveFileRequest& request);

void SetSaveFileChooserForTests(std::function<QString(const SaveFileRequest&)> answer);
