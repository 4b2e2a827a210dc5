#pragma once

#include "money.h"

#include <QDate>
#include <QLocale>
#include <QTime>

// Every "locale format" of the program is the Hungarian one, whatever the machine's locale is.
const QLocale& HuLocale();
// The short date with year, month and day in that order and two-digit month and day ("2026. 12. 17.").
QString HuShortDate(const QDate& date);
// The time with hours, minutes and seconds ("9:05:07").
QString HuTime(const QTime& time);
// An amount as the lists and totals show it, "#,##0.00 ": groups of thousands, two decimals (rounded
// half away from zero) after the decimal comma, and a trailing blank ("-1 234,50 ").
QString HuAmount(Money amount);
