#include "FileDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QSortFilterProxyModel>

namespace {
std::function<QString(const OpenFileRequest&)> testAnswer;
std::function<QString(const SaveFileRequest&)> testSaveAnswer;

// The files as the dialog lists them, in the program's language: Qt names a folder's type
// and writes sizes and dates in the system's language, not in the one the program speaks.
// While `programsOnly` holds, only folders and programs are listed.
class DialogFiles final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setProgramsOnly(bool on) {
        if (on == programsOnly_) return;
        programsOnly_ = on;
        invalidateFilter();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole && index.column() >= 1 && index.column() <= 3) {
            const QFileInfo info = files->fileInfo(mapToSource(index));
            if (index.column() == 1 && info.isFile())
                return QLocale().formattedDataSize(info.size());
            if (index.column() == 2 && info.isDir())
                return QCoreApplication::translate("FileDialogs", "文件夹");
            if (index.column() == 3)
                return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
        }
        return QSortFilterProxyModel::data(index, role);
    }

    // The file system model sorts as a file list is sorted (folders first, sizes and dates as
    // such); this one keeps its order rather than sorting the shown texts.
    void sort(int column, Qt::SortOrder order) override {
        if (sourceModel()) sourceModel()->sort(column, order);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!programsOnly_ || !files) return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || ProgramFile(info.filePath());
    }

private:
    bool programsOnly_ = false;
};

}  // namespace

bool ProgramFile(const QString& file) {
    const QFileInfo info(file);
    if (!info.isFile()) return false;
    static const QStringList startedThroughAnother = {QStringLiteral("exe"), QStringLiteral("bat"),
                                                      QStringLiteral("sh"),
                                                      QStringLiteral("desktop")};
    return info.isExecutable() || startedThroughAnother.contains(info.suffix().toLower());
}

QString ChooseOpenFile(QWidget* parent, const OpenFileRequest& request) {
    if (testAnswer) return testAnswer(request);
    QFileDialog dialog(parent, request.title, request.startFolder, request.filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Sound files and programs are often kept in hidden folders of the home folder.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    auto* listing = new DialogFiles(&dialog);
    dialog.setProxyModel(listing);
    if (request.programsFirst) {
        listing->setProgramsOnly(true);
        const QString first = dialog.nameFilters().value(0);
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, listing,
            [listing, first](const QString& filter) { listing->setProgramsOnly(filter == first); });
    }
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
    dialog.setProxyModel(new DialogFiles(&dialog));
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.first());
}

void SetSaveFileChooserForTests(std::function<QString(const SaveFileRequest&)> answer) {
    testSaveAnswer = std::move(answer);
}
