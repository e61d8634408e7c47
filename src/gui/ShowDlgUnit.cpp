#include "ShowDlgUnit.h"

#include "core/Utils.h"

#include <QProcess>
#include <QStandardPaths>

TkmwShowDlg::TkmwShowDlg(QObject* parent)
    : QObject(parent), WinKind(GetWindowsKind()), StartProgram([](const QString& program,
                                                                  const QStringList& arguments) {
          return QProcess::startDetached(program, arguments);
      }) {
    // effectiveWinId never creates a native window as a side effect.
    if (auto* owner = qobject_cast<QWidget*>(parent)) OwnerHandle = owner->effectiveWinId();
}

void TkmwShowDlg::ShowDefrag() {
    // Linux file systems have no defragmenter for the user to run; the menu item stays quiet,
    // as it does on Windows editions without one.
}

void TkmwShowDlg::ShowScanDisk() {
    static const char* const candidates[] = {"gnome-disks", "partitionmanager",
                                             "kde-partitionmanager", "gparted"};
    for (const char* name : candidates) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (program.isEmpty()) continue;
        // Failures to start are not reported: the tool's own window is the only feedback.
        if (StartProgram) StartProgram(program, {});
        return;
    }
}
