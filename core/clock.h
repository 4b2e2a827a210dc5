#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// The one source of "now" for program code. Tests fix it; the program runs on the system clock.
namespace Clock {
QDateTime now();
QDate today();
QTime time();
// Fixes the clock at the given moment; it then stands still until fixed again or released.
void setFixed(const QDateTime& moment);
// Back to the system clock.
void release();
bool isFixed();
} // namespace Clock
