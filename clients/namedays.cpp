/*
 * Compares a day with a name's list of dates as text: the lookup fetches one list from
 * kv_nevnapok, and the parser walks its entries until one has the day's month and day. The year
 * plays no part.
 */
#include "namedays.h"

#include "dataset.h"
#include "dbconnection.h"
#include "myutil.h"
#include "sqlhelpers.h"

int NameDayStatusOf(const QString& dateList, const QDate& today) {
    const QString ymd = DateToYMD(today);
    const QStringView month = QStringView(ymd).mid(4, 2), day = QStringView(ymd).mid(6, 2);
    // A single digit gets a leading zero, so "3-8" becomes "03" and "08" and equals the parts cut
    // from "20240308"; an empty part stays empty and so equals no day.
    auto padded = [](QString part) { return part.size() == 1 ? QLatin1Char('0') + part : part; };
    QString rest = dateList, date;
    while (NextToken(rest, date, QLatin1Char(','))) {
        if (date.isEmpty())
            continue;
        const bool marked = date.contains(QLatin1Char('*'));
        if (marked)
            date.chop(1);
        const qsizetype dash = date.indexOf(QLatin1Char('-'));
        const QString m = padded(dash < 0 ? date : date.left(dash));
        const QString d = padded(dash < 0 ? QString() : date.mid(dash + 1));
        if (m == month && d == day)
            return marked ? NameDayMarked : NameDayUnmarked;
    }
    return NameDayNone;
}

int NameDayStatus(DbConnection& db, const QString& givenName, const QDate& today) {
    DataSet q(&db);
    QString error;
    if (!SqlSelect(
            &q,
            Sql(QStringLiteral("select nn_date from kv_nevnapok where nn_nev = ? order by nn_nevnap limit 1"),
                {givenName}),
            error))
        return NameDayNone;
    return NameDayStatusOf(q.str(QStringLiteral("nn_date")), today);
}
