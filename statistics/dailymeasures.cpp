/*
 * Builds and runs the SQL of the daily statistics: chart series, and one day's figures in a single
 * row. For a series, SourceOf turns the request into tables, conditions and bound values, GroupOf
 * supplies the label, key and grouping expressions, SeriesSql joins both into a statement, and Run
 * executes it and hands the result to RowsOf. Placeholders are positional, so conditions and their
 * values must be appended in the same order throughout. DailyFigures follows its own path but
 * shares the cash type list and the day format.
 */
#include "dailymeasures.h"

#include "dataset.h"
#include "sqlhelpers.h"

namespace {

// Where a measure's rows come from: the tables, the row's day as stored (a DATE, or the entry day's
// YYYYMMDD text, which the date functions read as a date), the club column, the value per row and
// the conditions every row must meet.
struct Source {
    QString from;
    QString day;
    QString club;
    QString value;
    // Joined with "and" by SeriesSql; a condition may hold no placeholder, one or two.
    QStringList where;
    // One value for each placeholder in the conditions, in the order in which they appear.
    QVariantList values;
};

// Fixed-width digits sort as text in date order, which is what lets the entry day be compared with
// "between".
QString Ymd(const QDate& d) {
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// The first and last day that count: a monthly chart counts its first and last months whole.
std::pair<QDate, QDate> Period(const MeasureRequest& r) {
    // The other groupings keep the days as given, so a first or last week, quarter or year may be
    // counted only in part.
    if (r.grouping != DailyGrouping::Month)
        return {r.from, r.to};
    const QDate first(r.from.year(), r.from.month(), 1);
    // The month's own length is used, so 15 January to 10 February 2024 becomes 1 January to 29
    // February.
    const QDate last(r.to.year(), r.to.month(), r.to.daysInMonth());
    return {first, last};
}

// The cash types that the daily chart and the daily figures count as cash.
constexpr const char* CashTypes = "(1, 2, 3, 4, 5, 6, 14)";

// Conditions are added in three steps, the measure's own, then the club, then the grouping's
// filter, and the values follow the same sequence.
Source SourceOf(const MeasureRequest& r) {
    const auto [first, last] = Period(r);
    Source s;
    switch (r.measure) {
    case DailyMeasure::Visitors:
        s.from = QStringLiteral("kv_kibe_lepesek");
        s.day = QStringLiteral("kb_datum");
        s.club = QStringLiteral("kv_klubid");
        s.value = QStringLiteral("kb_user");
        s.where << QStringLiteral("kb_irany = 0") << QStringLiteral("kb_datum between ? and ?")
                << QStringLiteral("kb_idopont >= ?") << QStringLiteral("kb_idopont <= ?");
        // Texts with the same beginning sort by length, so "120000" is greater than "1200": a
        // window ending at 12:00 takes an entry at 115959 and leaves out one at 120000.
        s.values << Ymd(first) << Ymd(last) << r.fromTime.toString(QStringLiteral("HHmm"))
                 << r.toTime.toString(QStringLiteral("HHmm"));
        break;
    case DailyMeasure::Registrations:
        s.from = QStringLiteral("kv_users");
        s.day = QStringLiteral("u_reg_date");
        s.club = QStringLiteral("kv_klubid");
        s.value = QStringLiteral("count(u_id)");
        s.where << QStringLiteral("u_reg_date >= ?") << QStringLiteral("u_reg_date < ?");
        s.values << first << last.addDays(1);
        break;
    case DailyMeasure::Cash:
        s.from = QStringLiteral("kv_ptetel");
        s.day = QStringLiteral("date(pt_date)");
        s.club = QStringLiteral("kv_klubid");
        s.value = QStringLiteral("sum(pt_cash)");
        s.where << QStringLiteral("pt_date >= ?") << QStringLiteral("pt_date < ?");
        s.values << first.startOfDay() << last.addDays(1).startOfDay();
        // The balance adds no condition on direction, so items of both directions go into one sum.
        if (r.direction == CashDirection::Income)
            s.where << QStringLiteral("pt_irany = 1");
        else if (r.direction == CashDirection::Expense)
            s.where << QStringLiteral("pt_irany = 0");
        // By day only the cash items count; the longer groups sum every means of payment.
        if (r.grouping == DailyGrouping::Day)
            s.where << QStringLiteral("pt_type in %1").arg(QLatin1String(CashTypes));
        break;
    case DailyMeasure::BuffetProfit:
        // A line whose product is gone has no purchase price: it adds nothing.
        s.from = QStringLiteral("kv_bufe l left join kv_bufehead h on l.b_head = h.bh_id "
                                "left join kv_cikk c on l.b_cikk = c.c_id");
        s.day = QStringLiteral("date(h.bh_date)");
        s.club = QStringLiteral("l.kv_klubid");
        // With a gross of 500, a purchase price of 120 and a quantity of 2, the line adds 500 -
        // 240 = 260.
        s.value = QStringLiteral("sum(l.b_brutto - c.c_utolsobeker * l.b_menny)");
        // These conditions reject nulls, so a line without a head is dropped in spite of the left
        // join.
        s.where << QStringLiteral("h.bh_stornozott = 0") << QStringLiteral("h.bh_storno = 0")
                << QStringLiteral("h.bh_date >= ?") << QStringLiteral("h.bh_date < ?");
        s.values << first.startOfDay() << last.addDays(1).startOfDay();
        break;
    }
    if (r.clubId != 0) {
        s.where << s.club + QStringLiteral(" = ?");
        s.values << r.clubId;
    }
    // The grouping's filter reads the row's day.
    const QString& d = s.day;
    if (r.filter > 0) {
        switch (r.grouping) {
        case DailyGrouping::Day:
            // WEEKDAY counts from 0 for Monday, so adding 1 brings it to the filter's 1 to 7.
            s.where << QStringLiteral("weekday(%1) + 1 = ?").arg(d);
            break;
        case DailyGrouping::Week:
            // The remainder by 100 strips the year from the week key. With filter 2, week 50
            // passes (48 is divisible by 4) and week 51 does not.
            s.where << QStringLiteral("(yearweek(%1, 0) mod 100 - ?) mod 4 = 0").arg(d);
            break;
        case DailyGrouping::Month:
            s.where << QStringLiteral("month(%1) = ?").arg(d);
            break;
        case DailyGrouping::Quarter:
            s.where << QStringLiteral("quarter(%1) = ?").arg(d);
            break;
        case DailyGrouping::Year:
            break;
        }
        // Grouping by year adds no placeholder, so binding the filter there would leave one value
        // too many.
        if (r.grouping != DailyGrouping::Year)
            s.values << r.filter;
    }
    return s;
}

// The label, the key and the grouping of a group of days, over the day expression d.
struct Group {
    QString label, key, by;
};

// The day expression is either a stored column or the alias d of an inner query. Keys differ in
// unit between groupings (seconds, a year and week number, or a year), so they can be compared
// only within one grouping.
Group GroupOf(DailyGrouping g, const QString& d) {
    switch (g) {
    case DailyGrouping::Day:
        return {QStringLiteral("date_format(%1, '%Y.%m.%d')").arg(d),
                QStringLiteral("unix_timestamp(date(%1))").arg(d), d};
    case DailyGrouping::Week:
        // Key 202409 gets the label "2024.9". The week has no leading zero, so the labels would
        // not sort correctly as text, while the numeric keys do.
        return {QStringLiteral("concat(yearweek(%1, 0) div 100, '.', yearweek(%1, 0) mod 100)").arg(d),
                QStringLiteral("yearweek(%1, 0)").arg(d), QStringLiteral("yearweek(%1, 0)").arg(d)};
    case DailyGrouping::Month:
        return {QStringLiteral("date_format(%1, '%Y.%m')").arg(d),
                QStringLiteral("unix_timestamp(date(date_format(%1, '%Y-%m-01')))").arg(d),
                QStringLiteral("date_format(%1, '%Y%m')").arg(d)};
    case DailyGrouping::Quarter:
        // The key is the first day of the quarter's last month: quarter 1 adds 3 - 1 = 2 months to
        // 1 January, giving 1 March, and quarter 4 adds 11, giving 1 December.
        return {QStringLiteral("concat(year(%1), '.', quarter(%1))").arg(d),
                QStringLiteral("unix_timestamp(makedate(year(%1), 1) + interval quarter(%1) * 3 - 1 month)")
                    .arg(d),
                QStringLiteral("year(%1), quarter(%1)").arg(d)};
    case DailyGrouping::Year:
        return {QStringLiteral("date_format(%1, '%Y')").arg(d), QStringLiteral("year(%1)").arg(d),
                QStringLiteral("year(%1)").arg(d)};
    }
    return {};
}

} // namespace

namespace DailyMeasures {

// SeriesSql names its column with this and RowsOf looks it up by the same name, so the two cannot
// drift apart.
QString ValueColumn(DailyMeasure measure) {
    return measure == DailyMeasure::Visitors || measure == DailyMeasure::Registrations
               ? QStringLiteral("myuser")
               : QStringLiteral("p");
}

Sql SeriesSql(const MeasureRequest& request) {
    const Source s = SourceOf(request);
    const QString column = ValueColumn(request.measure);
    const QString where = s.where.join(QStringLiteral(" and "));
    // Daily distinct counts cannot be added up: a client who came on Monday and Wednesday would be
    // 2 in the week instead of 1. This measure therefore groups the entries directly.
    if (request.measure == DailyMeasure::Visitors) {
        // A client counts once in each group, however many days of it he came.
        const Group g = GroupOf(request.grouping, s.day);
        return Sql(
            QStringLiteral("select %1 as dispdatum, %2 as datum, count(distinct kb_user) as %3 from %4 "
                           "where %5 group by %6 order by datum")
                .arg(g.label, g.key, column, s.from, where, g.by),
            s.values);
    }
    // Summed per stored day, then per group of days.
    const Group g = GroupOf(request.grouping, QStringLiteral("d"));
    const QString total = request.measure == DailyMeasure::Registrations ? QStringLiteral("sum(v)")
                                                                         : QStringLiteral("round(sum(v), 4)");
    // The inner query yields one row per stored day, d with its value v, and the outer one gathers
    // them: days of 100, 50 and -30 in one month give 120. All placeholders are in the inner where
    // clause, so the values need no reordering.
    return Sql(QStringLiteral("select %1 as dispdatum, %2 as datum, %3 as %4 from (select %5 as d, %6 as v "
                              "from %7 where %8 group by %5) x group by %9 order by datum")
                   .arg(g.label, g.key, total, column, s.day, s.value, s.from, where, g.by),
               s.values);
}

QList<MeasureRow> RowsOf(const DataSet& q, DailyMeasure measure) {
    QList<MeasureRow> rows;
    // A data set that is not open gives an empty list, the same as a statement without rows.
    if (!q.isOpen())
        return rows;
    const QString column = ValueColumn(measure);
    for (int r = 0; r < q.recordCount(); ++r)
        rows.append({q.valueAt(r, QStringLiteral("dispdatum")).toString(),
                     q.valueAt(r, QStringLiteral("datum")).toLongLong(),
                     Money::fromVariant(q.valueAt(r, column))});
    return rows;
}

bool Run(DbConnection& connection, const MeasureRequest& request, QList<MeasureRow>* rows, QString* error) {
    rows->clear();
    DataSet q(&connection);
    QString err;
    const Sql sql = SeriesSql(request);
    // Has to come before the select, and with exactly the text that is about to run.
    connection.forgetPrepared(sql.text());
    // A false result without an error text does not count as a failure; the call goes on and
    // returns the rows the data set holds. On a real failure the caller's list stays empty, as it
    // was cleared first.
    if (!SqlSelect(&q, sql, err) && !err.isEmpty()) {
        if (error)
            *error = err;
        return false;
    }
    *rows = RowsOf(q, request.measure);
    if (error)
        error->clear();
    return true;
}

} // namespace DailyMeasures

Sql DailyFigures::FiguresSql(const QDate& day, int clubId, int registerId) {
    QVariantList values;
    // Appends the club's value while returning its condition, so it must be called at the point
    // where the text is added; calling it earlier or later would shift the bound values.
    auto club = [&](const char* column) {
        if (clubId == 0)
            return QString();
        values << clubId;
        return QStringLiteral(" and %1 = ?").arg(QLatin1String(column));
    };
    QString text =
        QStringLiteral("select (select count(*) from kv_users where u_reg_date >= ? and u_reg_date < ?");
    values << day << day.addDays(1);
    text += club("kv_klubid") + QStringLiteral(") as reg, ");
    text += QStringLiteral(
        "(select count(distinct kb_user) from kv_kibe_lepesek where kb_irany = 0 and kb_datum = ?");
    values << Ymd(day);
    text += club("kv_klubid") + QStringLiteral(") as lat, ");
    // The always true condition gives the club's " and" something to follow.
    text += QStringLiteral("(select count(*) from kv_bentlevok where 1 = 1");
    text += club("kv_klubid") + QStringLiteral(") as bent, ");
    // Every sum over the day's items in one pass: cash by direction, the other means in both.
    const QString cash = QLatin1String(CashTypes);
    // Each type from 1 to 27 stands in exactly one list, cash being split further by direction, so
    // no item is summed twice. A type outside the lists enters no figure. The names are the
    // columns that ReadRow looks up.
    const std::pair<QString, const char*> sums[] = {
        {QStringLiteral("pt_irany = 1 and pt_type in ") + cash, "kp_be"},
        {QStringLiteral("pt_irany = 0 and pt_type in ") + cash, "kp_ki"},
        {QStringLiteral("pt_type in (7, 9, 12, 15)"), "bankk"},
        {QStringLiteral("pt_type in (8, 10, 13, 16)"), "ep"},
        {QStringLiteral("pt_type in (11, 17, 19, 21, 23)"), "utal"},
        {QStringLiteral("pt_type in (18, 20, 22, 24)"), "utalv"},
        {QStringLiteral("pt_type in (25, 26, 27)"), "udul"}};
    QStringList parts;
    // The case gives null for items that do not match, which the sum skips; coalesce turns a sum
    // over no items into 0.
    for (const auto& [condition, name] : sums)
        parts << QStringLiteral("coalesce(sum(case when %1 then pt_cash end), 0) as %2")
                     .arg(condition, QLatin1String(name));
    text += parts.join(QStringLiteral(", "));
    // An aggregate without "group by" returns one row even when the day has no items, so the three
    // counts in front of it still arrive.
    text += QStringLiteral(" from kv_ptetel where pt_date >= ? and pt_date < ? and pt_storno = 0 and "
                           "pt_stornozott = 0");
    values << day.startOfDay() << day.addDays(1).startOfDay();
    text += club("kv_klubid");
    // Narrows only the item sums; registrations, visitors and people inside stay those of the
    // club.
    if (registerId != 0) {
        text += QStringLiteral(" and pt_penztar = ?");
        values << registerId;
    }
    return Sql(text, values);
}

bool DailyFigures::Read(DbConnection& connection, const QDate& day, int clubId, int registerId,
                        QString* error) {
    *this = DailyFigures();
    DataSet q(&connection);
    QString err;
    if (!SqlSelect(&q, FiguresSql(day, clubId, registerId), err)) {
        if (error)
            *error = err;
        // Without an error text this reports success, with the figures left at the zeros set at
        // the start.
        return err.isEmpty();
    }
    ReadRow(q);
    if (error)
        error->clear();
    return true;
}

void DailyFigures::ReadRow(const DataSet& q) {
    registrations = q.toLongLong(QStringLiteral("reg"));
    visitors = q.toLongLong(QStringLiteral("lat"));
    inside = q.toLongLong(QStringLiteral("bent"));
    cashIncome = q.money(QStringLiteral("kp_be"));
    cashExpense = q.money(QStringLiteral("kp_ki"));
    card = q.money(QStringLiteral("bankk"));
    healthFund = q.money(QStringLiteral("ep"));
    transfer = q.money(QStringLiteral("utal"));
    voucher = q.money(QStringLiteral("utalv"));
    holidayCheque = q.money(QStringLiteral("udul"));
}
