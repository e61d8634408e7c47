#include "ShowDlgUnit.h"

#include "core/Utils.h"
#include "platform/SystemPanels.h"

TkmwShowDlg::TkmwShowDlg(QObject* parent) : QObject(parent), WinKind(GetWindowsKind()) {
    // effectiveWinId never creates a native window as a side effect.
    if (auto* owner = qobject_cast<QWidget*>(parent)) OwnerHandle = owner->effectiveWinId();
}

// Failures to start are not reported: the tool's own window is the only feedback.

void TkmwShowDlg::ShowDefrag() {
    Service<SystemPanels>::get().open(SystemPanels::Defragmenter);
}

void TkmwShowDlg::ShowScanDisk() {
    Service<SystemPanels>::get().open(SystemPanels::DiskCheck);
}
