#pragma once
// The two small balloons of the tray program: the hourly chime and the tip of the day.

#include <QObject>

class TkmwTrayIconOk;
class TkmwThreadTimer;
class TrayHost;

// The chime: a tick of the main form's timer kmwttBs. Ticks every 30 s after start, every 2 s
// from minute 58, and every 60 s after a full hour; at the first tick of a full hour it beeps
// and shows "整点报时" once for that hour.
void kmwttBsTimer(TrayHost& host, TkmwThreadTimer& timer);

// The next tip of the day as a balloon ("每日一贴：" + its title), advancing HelpID; false, with
// nothing shown, when there is no tip to show.
bool ShowTipOfTheDay(TkmwTrayIconOk& tray);
// At start: the tip when AutoHelp is on, else (or without a tip) the welcome balloon.
void ShowStartBalloon(TkmwTrayIconOk& tray);
// The menu command "每日一贴": the tip, or a balloon that there is none.
void N36Click(TkmwTrayIconOk& tray);
