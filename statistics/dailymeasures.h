#pragma once

// The measures of the daily statistics apart from their screen: the bars of a chart (one statement per
// series, built from the measure, the grouping, the period, the club and the grouping's filter) and the
// twelve figures of one day.
//
// Every condition on a date is a range on the column as it is stored, so the server reads it from an
// index: the entry day (kb_datum, the text YYYYMMDD) between two texts, the other dates (pt_date,
// bh_date, u_reg_date) from the first day's midnight up to the midnight after the last day. A monthly
// chart counts its first and last months whole. Sums and counts are made per stored day first where
// the grouping allows it, and the days are then gathered into weeks, months, quarters or years; the
// distinct visitors of a longer group are counted over the whole group.
//
// A week is MariaDB's week of mode 0 (weeks begin on Sunday) with its own year, YEARWEEK(d, 0): one bar
// per key, labelled from that key ("2023.53" for the week of 31 December 2023 and 1 January 2024), so
// a week that spans New Year is one group, and the weekly filter reads that week's number.

#include "money.h"
#include "sql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

class DataSet;
class DbConnection;

enum class DailyMeasure { Visitors, Registrations, Cash, BuffetProfit };
// The cash measure's direction: income (pt_irany 1), expense (0), or both (the balance).
enum class CashDirection { Income, Expense, Balance };
enum class DailyGrouping { Day, Week, Month, Quarter, Year };

// What one series of the chart shows.
struct MeasureRequest {
    DailyMeasure measure = DailyMeasure::Visitors;
    DailyGrouping grouping = DailyGrouping::Day;
    CashDirection direction = CashDirection::Balance;
    QDate from, to;
    // The visitors' time window: an entry counts from the from-time's minute up to, but not into, the
    // to-time's minute (its time HHMMSS is compared as text with the times' HHMM).
    QTime fromTime = QTime(0, 0), toTime = QTime(23, 59);
    int clubId = 0; // 0: every club
    // The grouping's filter: 0 none; by day the weekday (1 Monday .. 7 Sunday), by week the phase
    // (weeks n, n + 4, n + 8, ...), by month the month (1..12), by quarter the quarter (1..4).
    int filter = 0;
};

// One bar: its label, its key (its place: the bars stand in the order of their keys) and its height.
struct MeasureRow {
    QString label;
    qint64 key = 0;
    Money value;
    bool operator==(const MeasureRow&) const = default;
};

namespace DailyMeasures {

// The statement of a series: rows dispdatum (label), datum (key) and the value (myuser for visitors
// and registrations, p for amounts), ordered by the key. It is prepared afresh for every run (see
// DbConnection::forgetPrepared): a plan kept from an earlier run reads the entries several times slower
// once other statements have read the table.
Sql SeriesSql(const MeasureRequest& request);
// The name of the value column of the measure.
QString ValueColumn(DailyMeasure measure);
// The rows of a series' statement that a data set holds.
QList<MeasureRow> RowsOf(const DataSet& rows, DailyMeasure measure);
// Runs the statement of a series: its rows, or false with the database's text.
bool Run(DbConnection& connection, const MeasureRequest& request, QList<MeasureRow>* rows, QString* error);

} // namespace DailyMeasures

// The figures of one day: of the club (0: every club) and, for the cash items, of one register (0:
// every register of the club).
struct DailyFigures {
    qint64 registrations = 0; // new clients registered that day
    qint64 visitors = 0;      // distinct clients who entered that day, at any time
    qint64 inside = 0;        // people inside now, whatever the day
    // The day's cash items, reversed and reversing items left out.
    Money cashIncome;                                         // cash types, direction 1
    Money cashExpense;                                        // cash types, direction 0 (negative)
    Money card, healthFund, transfer, voucher, holidayCheque; // both directions
    Money cashBalance() const { return cashIncome + cashExpense; }
    Money totalIncome() const { return cashIncome + card + healthFund + transfer + voucher + holidayCheque; }

    // The one statement that gives every figure.
    static Sql FiguresSql(const QDate& day, int clubId, int registerId);
    // The figures of the statement's row that the data set holds.
    void ReadRow(const DataSet& row);
    // Reads the figures; false with the database's text, and every figure 0.
    bool Read(DbConnection& connection, const QDate& day, int clubId, int registerId, QString* error);
};
