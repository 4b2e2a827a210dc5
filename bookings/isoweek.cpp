/*
 * Converts between days, ISO weeks, the two weekday numberings and stored or shown times of day.
 * The week functions rest on IsoWeeksInYear for the last valid week and on MondayOf for the date,
 * so validity is decided in one place. Nothing here keeps state; bad input comes back as an
 * invalid date, a zero week, an empty text or false.
 */
#include "isoweek.h"

bool IsoWeek::isValid() const {
    return week >= 1 && week <= IsoWeeksInYear(year);
}

IsoWeek IsoWeekOf(const QDate& day) {
    if (!day.isValid())
        return {};
    IsoWeek w;
    // weekNumber also writes the ISO year, which near a new year can differ from the day's
    // calendar year.
    w.week = day.weekNumber(&w.year);
    return w;
}

int IsoWeeksInYear(int isoYear) {
    // 28 December always lies in the last week of its ISO year.
    const QDate d(isoYear, 12, 28);
    return d.isValid() ? d.weekNumber() : 0;
}

QDate MondayOf(int isoYear, int week) {
    if (week < 1 || week > IsoWeeksInYear(isoYear))
        return QDate();
    // 4 January always lies in week 1.
    const QDate jan4(isoYear, 1, 4);
    // For 2026, 4 January is a Sunday (7), so 1 - 7 steps back six days to 29 December 2025.
    const QDate monday1 = jan4.addDays(1 - jan4.dayOfWeek());
    return monday1.addDays(7 * (week - 1));
}

QDate MondayOf(const IsoWeek& week) {
    return MondayOf(week.year, week.week);
}

QDate DayOfWeek(const IsoWeek& week, int timetableWeekday) {
    const QDate monday = MondayOf(week);
    return monday.isValid() ? monday.addDays(timetableWeekday) : QDate();
}

IsoWeek NextIsoWeek(const IsoWeek& week) {
    // Week 53 of 2026 is followed by week 1 of 2027.
    if (week.week >= IsoWeeksInYear(week.year))
        return {week.year + 1, 1};
    return {week.year, week.week + 1};
}

TypedWeek ReadTypedWeek(const QString& text, int isoYear) {
    TypedWeek r;
    bool number = false;
    const int typed = text.trimmed().toInt(&number);
    if (!number) {
        r.ok = true;
        r.week = 1;
        return r;
    }
    if (typed < 1)
        return r;
    const int last = IsoWeeksInYear(isoYear);
    r.ok = true;
    // In a year of 52 weeks a typed 60 becomes 52 and changed is set.
    r.week = typed > last ? last : typed;
    r.changed = r.week != typed;
    return r;
}

int TimetableWeekday(const QDate& day) {
    return day.dayOfWeek() - 1;
}

int RoomBookingWeekday(const QDate& day) {
    return day.dayOfWeek() % 7;
}

int TimetableToRoomBookingWeekday(int timetableWeekday) {
    return (timetableWeekday + 1) % 7;
}

// Adding 6 steps one day back without a negative remainder: Sunday 0 becomes 6, Monday 1 becomes
// 0.
int RoomBookingToTimetableWeekday(int roomBookingWeekday) {
    return (roomBookingWeekday + 6) % 7;
}

QString DayTime::hhmm() const {
    return QStringLiteral("%1%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QString DayTime::label() const {
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

// 23:45 plus 90 minutes first gives hour 24 and minute 75, then 25 and 15 after the carry, and
// 01:15 after the remainder by 24. Meant for minutes of 0 or more.
DayTime AddMinutes(int hour, int minute, int minutes) {
    DayTime t;
    t.minute = minute + minutes % 60;
    t.hour = hour + minutes / 60;
    while (t.minute > 59) {
        t.minute -= 60;
        ++t.hour;
    }
    t.hour %= 24;
    return t;
}

DayTime RowTime(int openHour, int openMinute, int division, int k) {
    return AddMinutes(openHour, openMinute, division * k);
}

bool ParseHHMM(const QString& text, DayTime* time) {
    if (text.size() < 4)
        return false;
    bool h = false, m = false;
    const int hour = text.left(2).toInt(&h);
    const int minute = text.mid(2, 2).toInt(&m);
    // toInt alone would take "+9" as 9, so the first character of each pair must be a digit. The
    // target is written only on success.
    if (!h || !m || hour < 0 || hour > 23 || minute < 0 || minute > 59 || !text.at(0).isDigit() ||
        !text.at(2).isDigit())
        return false;
    if (time)
        *time = {hour, minute};
    return true;
}

QString HHMMToLabel(const QString& hhmm) {
    DayTime t;
    return ParseHHMM(hhmm, &t) ? t.label() : QString();
}

QString LabelToHHMM(const QString& label) {
    QString s = label;
    return s.remove(QLatin1Char(':'));
}
