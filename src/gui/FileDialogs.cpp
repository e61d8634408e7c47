#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace {
std::function<QString(const OpenFileRequest&)> testAnswer;
std::function<QString(const SaveFileRequest&)> testSaveAnswer;
}

QString ChooseOpenFile(QWidget* parent, const OpenFileRequest& request) {
    if (testAnswer) return testAnswer(request);
    QFileDialog dialog(parent, request.title, request.startFolder, request.filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Sound files and programs are often kept in hidden folders of the home folder.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.first());
}

void SetOpenFileChooserForTests(std::function<QString(const OpenFileRequest&)> answer) {
    testAnswer = std::move(answer);
}

QString ChooseSaveFile(QWidget* parent, const SaveFileRequest& request) {
    if (testSaveAnswer) return testSaveAnswer(request);
    QFileDialog dialog(parent, request.title, request.startFolder, request.filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.first());
}

void SetSaveFileChooserForTests(std::function<QString(const SaveFileRequest&)> answer) {
    testSaveAnswer = std::move(answer);
}
