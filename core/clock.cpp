/*
 * Answers with the fixed moment while one is valid, else the system clock, under one mutex.
 */
#include "clock.h"

#include <QMutex>

namespace {
QMutex g_mutex;
QDateTime g_fixed;
} // namespace

namespace Clock {
QDateTime now() {
    QMutexLocker lock(&g_mutex);
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}
QDate today() {
    return now().date();
}
QTime time() {
    return now().time();
}
void setFixed(const QDateTime& moment) {
    QMutexLocker lock(&g_mutex);
    g_fixed = moment;
}
void release() {
    // A null QDateTime is invalid, which now() reads as not fixed.
    setFixed(QDateTime());
}
bool isFixed() {
    QMutexLocker lock(&g_mutex);
    return g_fixed.isValid();
}
} // namespace Clock
