/*
 * Holds the sign-in setter and the terminate flag, a plain bool with no locking.
 */
#include "Globals.h"

namespace {
bool terminateRequested = false;
}

void SetCurUser(int id) {
    CurUserID = id;
    CurUserIDStr = QString::number(id);
}

void RequestTerminate() {
    terminateRequested = true;
}
bool TerminateRequested() {
    return terminateRequested;
}
void ResetTerminateRequest() {
    terminateRequested = false;
}
