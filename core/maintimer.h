#pragma once

// The main timer's work (TF_Main::kv_timerTimer, once a minute while an operator is logged in):
//   1. the no-show sweep, when the connection is open and FOGLALELL is yes;
//   2. the booking page export, at every IDO-th tick after the first (through the bookings' hook);
//   then every step registered with RegisterTimerStep, in the order of their numbers;
//   last, TimerMinuteCount is raised by one (it counts the ticks of the run and is never reset).

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DbConnection;

// A pending booking that the sweep set to not attended.
struct SweptBooking {
    int id = 0;
    QString name; // the client's surname and given name
    QString from; // HH:MM
    QString to;   // HH:MM
    int classId = 0;
};

// The no-show sweep over every club: every pending booking (f_ok 0) whose start, less <minutes>, has
// passed by the database's clock taken to the minute (day and time together, so a start near midnight
// is compared on the right day) becomes not attended (3), and its class gets its place back (ho_szabad + 1),
// both in one unit per booking, through the bookings' MarkNoShow (bookinghooks.h). A booking that another
// workstation swept, validated or deleted first is left as it is: only the unit that changed the state
// gives the place back. Returns the bookings that this call swept; false when the
// select failed (its text in <error>); a booking whose unit failed is left pending for the next tick,
// its text appended to <failures>.
bool SweepNoShows(DbConnection& db, int minutes, QList<SweptBooking>* swept, QString* error,
                  QStringList* failures = nullptr);

// Whether the tick with this count exports the booking page: not the first, and every <interval>-th
// (0: never).
bool BookingPageDue(int count, int interval);

// What the main timer calls in screens of other subsystems. Unset: skipped.
struct MainTimerHooks {
    // TFR_foglalaslista::ExportBookingTablesFtp for the day (YYYYMMDD) and every room.
    std::function<void(const QString& dayYmd)> exportBookingPage;
};
MainTimerHooks& TimerHooks();

// A further step of the tick, called with the tick's count (before it is raised). Steps run in the
// order of their numbers; registering a number again replaces its step, an empty step removes it.
using TimerStep = std::function<void(int count)>;
void RegisterTimerStep(int order, TimerStep step);
// The registered steps, in order.
QList<TimerStep> TimerSteps();
