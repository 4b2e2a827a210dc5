#include "maintimer.h"

#include "bookinghooks.h"
#include "clock.h"
#include "dataset.h"
#include "dbconnection.h"
#include "main.h"
#include "myutil.h"
#include "sqlhelpers.h"
#include "transaction.h"

#include <QMap>
#include <QScopedValueRollback>

namespace {
// Pending bookings whose start less the minutes has passed. The day and the start are read together as
// one moment: a start just after midnight is due late on the evening before, and a late start with
// negative minutes only after midnight. A start that cannot be read counts as the end of its day. Like
// the start, the clock is taken to the minute: a booking due at 09:45 is swept from 09:46:00 on, not at
// 09:45:30. The first condition on f_date only lets the index narrow the rows.
const char* const DueBookingsSql =
    "select f_id, concat(ifnull(u_vezeteknev, ''), ' ', ifnull(u_keresztnev, '')) as name, "
    "concat(left(f_tol, 2), ':', substr(f_tol, 3, 2)) as tol, "
    "concat(left(f_ig, 2), ':', substr(f_ig, 3, 2)) as ig, f_orarendid "
    "from kv_foglalas left join kv_users on u_id = f_user "
    "where f_ok = 0 and f_date <= date_format(now() + interval 1 day, '%Y%m%d') "
    "and coalesce(str_to_date(concat(f_date, f_tol), '%Y%m%d%H%i'), "
    "str_to_date(f_date, '%Y%m%d') + interval 1 day) - interval ? minute < "
    "str_to_date(date_format(now(), '%Y%m%d%H%i'), '%Y%m%d%H%i') "
    "order by f_date, f_tol, f_id";

QMap<int, TimerStep>& steps() {
    static QMap<int, TimerStep> map;
    return map;
}
} // namespace

bool SweepNoShows(DbConnection& db, int minutes, QList<SweptBooking>* swept, QString* error,
                  QStringList* failures) {
    DataSet due(&db);
    QString err;
    if (!SqlSelect(&due, Sql(QString::fromLatin1(DueBookingsSql), {minutes}), err)) {
        if (error)
            *error = err;
        return err.isEmpty();
    }
    QList<SweptBooking> rows;
    for (int r = 0; r < due.recordCount(); ++r) {
        SweptBooking b;
        b.id = due.valueAt(r, QStringLiteral("f_id")).toInt();
        b.name = due.valueAt(r, QStringLiteral("name")).toString();
        b.from = due.valueAt(r, QStringLiteral("tol")).toString();
        b.to = due.valueAt(r, QStringLiteral("ig")).toString();
        b.classId = due.valueAt(r, QStringLiteral("f_orarendid")).toInt();
        rows.append(b);
    }
    for (const SweptBooking& b : std::as_const(rows)) {
        bool changed = false;
        QString unitError;
        const bool ok = RunInTransaction(
            db,
            [&](Transaction&) {
                unitError.clear();
                // Another workstation may have swept it first: then its place is given back there.
                return MarkNoShow(db, b.id, &changed, &unitError);
            },
            err);
        if (!ok) {
            if (failures)
                failures->append(unitError.isEmpty() ? err : unitError);
            continue;
        }
        if (changed && swept)
            swept->append(b);
    }
    return true;
}

bool BookingPageDue(int count, int interval) {
    return count != 0 && interval != 0 && count % interval == 0;
}

MainTimerHooks& TimerHooks() {
    static MainTimerHooks hooks;
    return hooks;
}

void RegisterTimerStep(int order, TimerStep step) {
    if (step)
        steps().insert(order, std::move(step));
    else
        steps().remove(order);
}

QList<TimerStep> TimerSteps() {
    return steps().values();
}

void TF_Main::kv_timerTimer() {
    // A tick never runs inside another (a fingerprint call lets the message loop run).
    if (m_inTimerTick)
        return;
    QScopedValueRollback<bool> busy(m_inTimerTick, true);

    if (DB->isOpen() && BookingSweep) {
        QList<SweptBooking> swept;
        QString error;
        QStringList failures;
        if (!SweepNoShows(*DB, NoShowMinutes, &swept, &error, &failures))
            ShowDbError(error);
        for (const QString& f : std::as_const(failures))
            ShowDbError(f);
        const QString caption = GetLngText(QStringLiteral("fog_nerv"));
        for (const SweptBooking& b : std::as_const(swept))
            AddMessage(caption + QLatin1Char(' ') + b.name + QLatin1Char(' ') + b.from + QLatin1Char('-') +
                           b.to,
                       1, false);
    }

    if (BookingPageDue(TimerMinuteCount, FtpInterval) && TimerHooks().exportBookingPage)
        TimerHooks().exportBookingPage(DateToYMD(Clock::now()));

    for (const TimerStep& step : TimerSteps())
        step(TimerMinuteCount);

    ++TimerMinuteCount;
}
