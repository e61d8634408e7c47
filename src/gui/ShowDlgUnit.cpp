#include "ShowDlgUnit.h"

#include "core/Utils.h"
#include "platform/SystemPanels.h"

TkmwShowDlg::TkmwShowDlg(QObject* parent) : QObject(parent), WinKind(GetWindowsKind()) {
    // effectiveWinId never creates a native window as a side effect.
    if (auto* owner = qobject_cast<QWidget*>(parent)) OwnerHandle = owner->effectiveWinId();
}

bool TkmwShowDlg::ShowDefrag() {
    return Service<SystemPanels>::get().open(SystemPanels::Defragmenter);
}

bool TkmwShowDlg::ShowScanDisk() {
    return Service<SystemPanels>::get().open(SystemPanels::DiskCheck);
}
