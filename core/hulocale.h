#pragma once

#include "money.h"

#include <QDate>
#include <QLocale>
#include <QTime>

// Every "locale format" of the program is the Hungarian one, whatever the machine's locale is.
const QLocale& HuLocale();
// Makes the Hungarian locale the default of the process: widgets that format numbers and dates
// themselves (date pickers and their calendars, Qt's dialogs) follow it.
void UseHungarianLocale();
// The short date with year, month and day in that order and two-digit month and day ("2026. 12. 17.").
QString HuShortDate(const QDate& date);
// The time with hours, minutes and seconds ("9:05:07").
QString HuTime(const QTime& time);
// An amount as the lists and totals show it, "#,##0.00 ": groups of thousands, two decimals (rounded
// half away from zero) after the decimal comma, and a trailing blank ("-1 234,50 ").
QString HuAmount(Money amount);
// A number with the given decimals (0..4, rounded half away from zero) as the lists show it: groups of
// thousands and the decimal comma, no trailing blank ("1 234,50"); a value that rounds to zero has no
// sign.
QString HuNumber(Money value, int decimals);
// A date picker's display: the short date, and the calendar with Hungarian month and day names.
class QDateEdit;
void SetHungarianDatePicker(QDateEdit* picker);
