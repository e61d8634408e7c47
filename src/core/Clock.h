#pragma once
// The one source of "now" for everything that schedules: the chime, the reminders, the start
// balloon's timer set-up. Tests set it; the program reads the system clock.

#include <QDateTime>

#include <functional>

QDateTime Now();
QDate Today();
// Replaces the clock (tests); an empty function restores the system clock.
void SetClockForTests(std::function<QDateTime()> clock);
