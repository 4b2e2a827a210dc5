/*
 * Builds the SQL for instructors' classes and visitors in a period and turns one instructor's rows
 * into pay. The summary and the detail take timetable classes from one shared derived table, so
 * both date a class by the same rule. ReadPay sets the order: the fee row, the bands when the fee
 * is 0, the detail rows, then ApplyPay and last SumPay, which adds up what ApplyPay wrote. The SQL
 * builders and the two pay steps are static and work on their arguments alone; ReadPay uses the
 * connection and leaves its failure text in m_error.
 */
#include "instructorstats.h"

#include "dataset.h"
#include "dbconnection.h"
#include "isoweek.h"
#include "sql.h"

#include <QDate>

namespace {

// The classes whose timetables lie in the ISO weeks of the period (found through the timetables' week
// index), each with its date d ("YYYYMMDD": the Monday of its week plus its weekday), only those dated
// in the period. Two placeholders for the weeks' first and last, then the period's days.
Sql classesInPeriod(const QString& fromYmd, const QString& toYmd) {
    const QDate from = QDate::fromString(fromYmd, QStringLiteral("yyyyMMdd"));
    const QDate to = QDate::fromString(toYmd, QStringLiteral("yyyyMMdd"));
    const IsoWeek first = IsoWeekOf(from), last = IsoWeekOf(to);
    // 4 January lies in week 1, so taking off its weekday gives that week's Monday. For 2026 that
    // is 29 December 2025; week 3 with ho_nap 2 adds 14 and 2 days: 20260114. The inner where
    // works in whole weeks and compares year before week, so a period may cross a new year.
    // January 2026 covers weeks 1 to 5, 29 December to 1 February; the outer where cuts the extra
    // days. It needs its own select because a where cannot use the alias d of its own select.
    return Sql(QStringLiteral(
                   "(select * from (select ho_id, ho_tanar, ho_ferohely, ho_szabad, ho_nap, ho_idopont_tol,"
                   " ho_idopont_ig, ho_oratipus, or_terem, date_format(makedate(or_year, 4) - interval"
                   " weekday(makedate(or_year, 4)) day + interval (or_week - 1) week + interval ho_nap day,"
                   " '%Y%m%d') as d from kv_orarendek join kv_hetiorarend on ho_orarendid = or_id"
                   " where (or_year > ? or (or_year = ? and or_week >= ?))"
                   " and (or_year < ? or (or_year = ? and or_week <= ?))) w where d between ? and ?)"),
               {first.year, first.year, first.week, last.year, last.year, last.week, fromYmd, toYmd});
}

// A stored text that is no time of day is shown as it is, not as an empty cell.
QString hhmmLabel(const QString& hhmm) {
    const QString label = HHMMToLabel(hhmm);
    return label.isEmpty() ? hhmm : label;
}

// "20260114" becomes "2026.01.14"; a text of another length passes unchanged.
QString dottedDate(const QString& ymd) {
    return ymd.size() == 8 ? ymd.left(4) + QLatin1Char('.') + ymd.mid(4, 2) + QLatin1Char('.') + ymd.mid(6, 2)
                           : ymd;
}

} // namespace

// Index 0 is Monday, the numbering of ho_nap and f_nap, so the order of the names must not change.
const QStringList& PayDayNames() {
    static const QStringList names{QStringLiteral("Hétfő"),   QStringLiteral("Kedd"),
                                   QStringLiteral("Szerda"),  QStringLiteral("Csütörtök"),
                                   QStringLiteral("Péntek"),  QStringLiteral("Szombat"),
                                   QStringLiteral("Vasárnap")};
    return names;
}

InstructorStatistics::InstructorStatistics(DbConnection& connection) : m_db(connection) {}

// Joins two derived tables, c with class counts and v with visitor counts. The join is an inner
// one, so an instructor missing from either gets no row. The class table is put in twice, and its
// period values must follow the order of the placeholders in the text.
Sql InstructorStatistics::SummarySql(const QString& fromYmd, const QString& toYmd) {
    // A comparison counts as 1 or 0, so its sum is the number of classes for which it holds.
    // Capacity 0 is left out below because free places equal to capacity would make such a class
    // look not held.
    Sql s(QStringLiteral(
        "select c.u_id, c.usernev, c.elmaradt, c.tartott, c.ossz, v.osszl, v.atlagl from"
        " (select u_id, concat(u_vezeteknev, ' ', u_keresztnev) as usernev,"
        " cast(sum(k.ho_szabad = k.ho_ferohely) as signed) as elmaradt,"
        " cast(sum(k.ho_szabad <> k.ho_ferohely) as signed) as tartott, count(*) as ossz from "));
    s.append(classesInPeriod(fromYmd, toYmd));
    // The join to valid bookings drops classes without one, so the average is taken over visited
    // groups alone: groups of 4 and 6 beside an empty class give osszl 10 and atlagl 5.00. The
    // left join keeps a class whose type row is missing.
    s.append(Sql(QStringLiteral(
        " k join kv_users on u_id = k.ho_tanar where k.ho_ferohely <> 0 group by u_id) c join"
        " (select f_tanar, cast(sum(letszam) as signed) as osszl, round(avg(letszam), 2) as atlagl from"
        " (select f.f_tanar, k.d, k.ho_idopont_tol, k.ho_idopont_ig, ot_name, count(*) as letszam from ")));
    s.append(classesInPeriod(fromYmd, toYmd));
    s.append(Sql(QStringLiteral(
        " k join kv_foglalas f on f.f_orarendid = k.ho_id and f.f_ok = 1"
        " left join kv_oratipus on ot_id = k.ho_oratipus"
        " group by f.f_tanar, k.d, k.ho_idopont_tol, k.ho_idopont_ig, ot_name) g group by f_tanar) v"
        " on v.f_tanar = c.u_id order by c.usernev, c.u_id")));
    return s;
}

// Unites the booking groups (held 1) with the classes not held (held 0, head count 0), then groups
// again by what the row shows. If both parts have the same key, say 5 bookings and an empty class,
// the sum gives 5 and the max gives held 1. It must stay union all: two type ids of one name with
// 5 bookings each would otherwise lose a row and count 5, not 10.
Sql InstructorStatistics::DetailSql(int instructorId, const QString& fromYmd, const QString& toYmd) {
    Sql s(QStringLiteral(
              "select d, nap, tol, ig, terem, ot_name, cast(sum(letszam) as signed) as letszam, max(held) as "
              "held from"
              " (select f_date as d, f_nap as nap, f_tol as tol, f_ig as ig, terem_name as terem, ot_name,"
              " count(*) as letszam, 1 as held from kv_foglalas left join kv_termek on terem_id = f_terem"
              " left join kv_oratipus on ot_id = f_oratipus where f_tanar = ? and f_ok = 1 and f_date "
              "between ? and ?"
              " group by f_date, f_nap, f_tol, f_ig, f_terem, f_oratipus"
              " union all select k.d, k.ho_nap, k.ho_idopont_tol, k.ho_idopont_ig, terem_name, ot_name, 0, 0 "
              "from "),
          {instructorId, fromYmd, toYmd});
    s.append(classesInPeriod(fromYmd, toYmd));
    // The instructor id is bound a second time here, after the period's values, as its placeholder
    // comes last in the text.
    s.append(Sql(
        QStringLiteral(
            " k left join kv_termek on terem_id = k.or_terem left join kv_oratipus on ot_id = k.ho_oratipus"
            " where k.ho_tanar = ? and k.ho_szabad = k.ho_ferohely) u"
            " group by d, nap, tol, ig, terem, ot_name order by d desc, tol, ot_name"),
        {instructorId}));
    return s;
}

// The result is reset first and filled step by step, so after false it may already hold the fee.
// Test the return value before feeFound.
bool InstructorStatistics::ReadPay(int instructorId, const QString& fromYmd, const QString& toYmd,
                                   InstructorPay* pay) {
    m_error.clear();
    *pay = InstructorPay();
    DataSet q(&m_db);
    if (!q.open(Sql(QStringLiteral("select edj_id, edj_normaldij from kv_edzodij where edj_userid = ?"),
                    {instructorId}),
                &m_error))
        return false;
    if (q.isEmpty())
        return true;
    pay->feeFound = true;
    pay->normalFee = q.toInt(QStringLiteral("edj_normaldij"));
    QList<FeeBand> bands;
    // Bands matter only with the fee 0. The edj_id is read from the fee row while the arguments
    // are built, before the same data set is reopened on the bands. The sort order decides which
    // band wins, since ApplyPay takes the first match.
    if (pay->normalFee == 0) {
        if (!q.open(Sql(QStringLiteral("select dj_fotol, dj_foig, dj_penz from kv_dijszabas where dj_edid = ?"
                                       " order by dj_fotol, dj_id"),
                        {q.toInt(QStringLiteral("edj_id"))}),
                    &m_error))
            return false;
        for (q.first(); !q.eof(); q.next())
            bands << FeeBand{q.toInt(QStringLiteral("dj_fotol")), q.toInt(QStringLiteral("dj_foig")),
                             q.toInt(QStringLiteral("dj_penz"))};
    }
    if (!q.open(DetailSql(instructorId, fromYmd, toYmd), &m_error))
        return false;
    for (q.first(); !q.eof(); q.next()) {
        PayRow r;
        r.date = dottedDate(q.str(QStringLiteral("d")));
        const int day = q.toInt(QStringLiteral("nap"));
        // The range test keeps at() within the list; a weekday outside 0 to 6 gives an empty name.
        r.day = day >= 0 && day < 7 ? PayDayNames().at(day) : QString();
        r.from = hhmmLabel(q.str(QStringLiteral("tol")));
        r.to = hhmmLabel(q.str(QStringLiteral("ig")));
        r.room = q.str(QStringLiteral("terem"));
        r.classType = q.str(QStringLiteral("ot_name"));
        r.visitors = q.toInt(QStringLiteral("letszam"));
        r.held = q.toInt(QStringLiteral("held")) != 0;
        pay->rows.push_back(r);
    }
    ApplyPay(pay->normalFee, bands, pay->rows);
    SumPay(*pay);
    return true;
}

// With the fee 0 and bands 1-5 at 3000 and 6-10 at 5000, 4 visitors give 3000, 6 give 5000 and 12
// give no amount. A class not held has 0 visitors and gets an amount only from a band that
// includes 0.
void InstructorStatistics::ApplyPay(int normalFee, const QList<FeeBand>& bands, std::vector<PayRow>& rows) {
    for (PayRow& r : rows) {
        r.hasAmount = false;
        r.amount = 0;
        if (normalFee != 0) {
            r.hasAmount = true;
            // hasAmount stays true for a class not held, so its 0 is shown as a figure and not
            // left blank.
            r.amount = r.held ? normalFee : 0;
            continue;
        }
        for (const FeeBand& b : bands)
            if (b.from <= r.visitors && r.visitors <= b.to) {
                r.hasAmount = true;
                r.amount = b.amount;
                break;
            }
    }
}

// Starts from zero each time, so it can be repeated on the same rows. With the fee 0, amounts
// 3000, 5000, 3000 give the total 11000 and the items 3000 twice and 5000 once; rows without a
// band gather under amount 0.
void InstructorStatistics::SumPay(InstructorPay& pay) {
    pay.total = 0;
    pay.items.clear();
    for (const PayRow& r : pay.rows) {
        pay.total += r.amount;
        if (pay.normalFee != 0)
            continue;
        auto it = std::find_if(pay.items.begin(), pay.items.end(),
                               [&](const STetelek& i) { return i.amount == r.amount; });
        if (it != pay.items.end())
            ++it->count;
        else
            pay.items << STetelek{r.amount, 1};
    }
}

// The count is widened before multiplying, so the product cannot overflow an int. Amount 3000 with
// count 2 gives "2 * 3000 Ft = 6000 Ft".
QString InstructorStatistics::ItemLine(const STetelek& item) {
    return QStringLiteral("%1 * %2 Ft = %3 Ft")
        .arg(item.count)
        .arg(item.amount)
        .arg(qlonglong(item.count) * item.amount);
}
