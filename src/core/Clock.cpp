#include "Clock.h"

namespace {
std::function<QDateTime()> testClock;
}

QDateTime Now() {
    return testClock ? testClock() : QDateTime::currentDateTime();
}
QDate Today() {
    return Now().date();
}
void SetClockForTests(std::function<QDateTime()> clock) {
    testClock = std::move(clock);
}
