#pragma once

// Name days: whether today is the name day of a given name, by the list of kv_nevnapok. No widgets:
// the reception desk calls NameDayStatus when a client enters (the name-day screen offers the same
// through TFR_nevnapok::NameDayStatus).

#include "clock.h"

#include <QDate>
#include <QString>

class DbConnection;

// The answers of NameDayStatus.
enum NameDayAnswer {
    NameDayUnmarked = 0, // today stands in the name's list without a mark
    NameDayMarked = 1,   // today stands in the list marked with "*"
    NameDayNone = 2      // today is not in the list, or the name has none
};

// The status of a date list on <today>. The list holds dates separated by "," without blanks; a date
// is month "-" day with or without leading zeros (3-8 and 03-08 are the same day), marked by a
// trailing "*". The dates are taken in order and the first one that falls on today decides: 1 when
// it is marked, 0 when not. Dates are not trimmed (a blank after a "," makes that date never match),
// an empty date is skipped, and only the last character of a marked date is dropped ("03-08x*" never
// matches); a date without "-" is a month with an empty day. 2 when no date matches.
int NameDayStatusOf(const QString& dateList, const QDate& today);

// The status of <givenName> today (the program's clock): the date list of its first row in kv_nevnapok
// (the name compared as a whole, as the database compares texts) by NameDayStatusOf; 2 when the name
// has no row or the lookup fails.
int NameDayStatus(DbConnection& db, const QString& givenName, const QDate& today = Clock::today());
