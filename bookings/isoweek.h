#pragma once

// Weeks, weekdays and times of day as the timetables and the bookings count them: the one place where
// every screen that reads a week, a weekday or a time of a grid row gets it.
//
// Weeks are ISO 8601 weeks (they begin on Monday; week 1 holds the year's first Thursday), always paired
// with their ISO week-year, never with the calendar year of a day: 29 December 2025 lies in week 1 of
// 2026, 1 January 2027 in week 53 of 2026. A year has 52 or 53 weeks.
//
// Weekdays are counted two ways: timetable entries and the bookings of group-class rooms 0 Monday to
// 6 Sunday; the bookings of individually booked rooms 0 Sunday, 1 Monday to 6 Saturday.
//
// Times of day are texts: "HHMM" as stored, "HH:MM" as shown; a room's opening and closing times are
// stored "HHMMSS" and read by their first four digits.

#include <QDate>
#include <QString>

// A week of an ISO week-year.
struct IsoWeek {
    int year = 0; // the ISO week-year
    int week = 0; // 1 .. IsoWeeksInYear(year)

    bool isValid() const;
    bool operator==(const IsoWeek& o) const { return year == o.year && week == o.week; }
    bool operator!=(const IsoWeek& o) const { return !(*this == o); }
    // year * 100 + week, as the database's YEARWEEK(d, 3) gives it: later weeks compare greater.
    int yearWeek() const { return year * 100 + week; }
};

// The ISO week of a day (an invalid day gives year and week 0).
IsoWeek IsoWeekOf(const QDate& day);
// The number of weeks of an ISO week-year: 53 when 28 December lies in week 53, else 52.
int IsoWeeksInYear(int isoYear);
// The Monday of a week; an invalid date when the week does not exist in that year.
QDate MondayOf(const IsoWeek& week);
QDate MondayOf(int isoYear, int week);
// The day of a week with the timetable's weekday (0 Monday .. 6 Sunday).
QDate DayOfWeek(const IsoWeek& week, int timetableWeekday);
// The week after: week 1 of the next year after the last week of a year (52 or 53).
IsoWeek NextIsoWeek(const IsoWeek& week);

// A week number typed into a week edit, read against the ISO week-year in force. A text that is no
// number gives week 1; a number above the year's last week gives that last week (52 or 53); a number
// below 1 is refused: ok is false, and the screen shows WeekBelowOneKey and changes nothing.
struct TypedWeek {
    bool ok = false;
    int week = 0;         // the week to use when ok
    bool changed = false; // the edit must show <week> instead of what was typed
};
TypedWeek ReadTypedWeek(const QString& text, int isoYear);
// The message of a typed week below 1 (type 0).
inline constexpr char WeekBelowOneKey[] = "het_min";

// Weekday of a day in the timetable's numbering: 0 Monday .. 6 Sunday.
int TimetableWeekday(const QDate& day);
// Weekday of a day in the numbering of individually booked rooms: 0 Sunday, 1 Monday .. 6 Saturday.
int RoomBookingWeekday(const QDate& day);
// The one from the other.
int TimetableToRoomBookingWeekday(int timetableWeekday);
int RoomBookingToTimetableWeekday(int roomBookingWeekday);

// ---- Times of day -----------------------------------------------------------------------------------

// A time of day in hours and minutes (hour 0..23).
struct DayTime {
    int hour = 0;
    int minute = 0;
    QString hhmm() const;  // "0930"
    QString label() const; // "09:30"
};
// The time <minutes> after hour:minute: minutes above 59 carry into the hour, and past midnight the
// hour starts again from 0 ("2330" plus 60 minutes is "0030").
DayTime AddMinutes(int hour, int minute, int minutes);
// The label of time row k (from 0) of a grid that opens at hour:minute with rows of <division>
// minutes: the opening time plus k times the division.
DayTime RowTime(int openHour, int openMinute, int division, int k);
// "HHMM" (or "HHMMSS", read by its first four digits) as hours and minutes; false when the text does
// not begin with four digits of a time of day.
bool ParseHHMM(const QString& text, DayTime* time);
// "0930" -> "09:30"; a text that is no time gives "".
QString HHMMToLabel(const QString& hhmm);
// "09:30" -> "0930".
QString LabelToHHMM(const QString& label);
