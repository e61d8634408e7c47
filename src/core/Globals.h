#pragma once
// Process-wide state of the tray program. Written on the main thread only: the paths at
// start-up, the user at sign-in, the cached options when the main form is created.

#include <QString>

class QObject;

inline QString AppPath;   // folder of the executable, ending in "/"
inline QString DataPath;  // the data folder, ending in "/"

inline int CurUserID = -1;  // tblUser.FID of the signed-in user, -1 when none
inline QString CurUserIDStr = QStringLiteral("-1");
inline QString CurUserName;
inline bool AutoLogin = false;  // signed in from the stored user number

// The tray main form; windows post their notifications to it. Null before it exists.
inline QObject* MainHandle = nullptr;
inline int WinKind = 0;
inline bool NeedWorkLogPass = false;

// Cached options, filled by LoadOptions().
inline bool Balloon = false;
inline bool AutoClose = false;
inline bool AutoHelp = false;
inline bool AutoDel = false;
inline int HelpID = 1;
inline int TimeOut = 6;

// Sets CurUserID and CurUserIDStr together.
void SetCurUser(int id);

// Asking the program to end: set by the data module when the data folder is unusable, and by
// a cancelled sign-in. Every later step of the start-up checks it and stops.
void RequestTerminate();
bool TerminateRequested();
void ResetTerminateRequest();  // for tests that start the program several times
