/*
 * Turns one filter into matching SQL statements and the selected rows into numbered labels. For
 * the "last" choices the count statement has to run first, because BuildLabelStatements computes
 * their offset from its result. NormalizeLabelStart yields the number of blanks that ReadLabelRows
 * can put before the clients.
 */
#include "labels.h"

#include "dbconnection.h"
#include "sqlhelpers.h"

#include <cmath>

namespace {

// The address as the list shows it: postcode, street and house number joined by single blanks.
const char* const AddressExpr = "concat(ifnull(u_irsz, ''), ' ', ifnull(u_ut, ''), ' ', ifnull(u_hsz, ''))";

// The tables and the conditions that every statement of one filter shares.
Sql fromAndFilters(const LabelFilter& f) {
    // Both forms end in a where clause, so each filter below can simply add its " and". Values are
    // appended together with their question marks, which keeps the two in the same order.
    Sql s;
    if (f.group != 0)
        s.append(Sql(QStringLiteral(" from kv_ucsusers left outer join kv_users on uu_userid = u_id"
                                    " left outer join kv_ukategoriak on u_kategoria = uk_id"
                                    " where u_inaktiv = 0 and uu_ucsop = ?"),
                     {f.group}));
    else
        s.append(Sql(QStringLiteral(" from kv_users left outer join kv_ukategoriak on u_kategoria = uk_id"
                                    " where u_inaktiv = 0")));
    // "The selected client" with no client chosen (and no other filter) selects nobody, not every
    // client.
    if (f.choice == 0 && f.idFrom == 0 && f.idTo == 0 && f.group == 0 && f.category == 0 &&
        f.surname.isEmpty() && f.firstName.isEmpty() && f.categoryLetter.isEmpty())
        s.append(Sql(QStringLiteral(" and false")));
    // 0 leaves that end open: 5 and 0 give u_id >= 5, 0 and 9 give u_id <= 9.
    if (f.idFrom != 0 && f.idTo != 0)
        s.append(Sql(QStringLiteral(" and (u_id between ? and ?)"), {f.idFrom, f.idTo}));
    else if (f.idTo != 0)
        s.append(Sql(QStringLiteral(" and u_id <= ?"), {f.idTo}));
    else if (f.idFrom != 0)
        s.append(Sql(QStringLiteral(" and u_id >= ?"), {f.idFrom}));
    if (f.category != 0)
        s.append(Sql(QStringLiteral(" and u_kategoria = ?"), {f.category}));
    if (!f.surname.isEmpty())
        s.append(Sql(QStringLiteral(" and u_vezeteknev like ?"), {LikePrefix(f.surname)}));
    if (!f.firstName.isEmpty())
        s.append(Sql(QStringLiteral(" and u_keresztnev like ?"), {LikePrefix(f.firstName)}));
    if (!f.categoryLetter.isEmpty())
        s.append(Sql(QStringLiteral(" and uk_chrcode = ?"), {f.categoryLetter}));
    return s;
}

// The order of the label and list statements. Rows that tie are ordered by id, so that both
// statements (and so the list and the sheet) put them, and cut them by a limit, alike; without a
// chosen order the clients come by id.
QString orderBy(const LabelFilter& f) {
    // Anything but 0 sorts upwards, -1 included; the default case below ignores dir.
    const QString dir = f.direction == 0 ? QStringLiteral("desc") : QStringLiteral("asc");
    switch (f.order) {
    case 0:
        return QStringLiteral(" order by u_id %1").arg(dir);
    case 1:
        return QStringLiteral(" order by u_kategoria %1, u_id %1").arg(dir);
    case 2:
        return QStringLiteral(" order by u_vezeteknev %1, u_id %1").arg(dir);
    case 3:
        return QStringLiteral(" order by u_keresztnev %1, u_id %1").arg(dir);
    case 4:
        return QStringLiteral(" order by %1 %2, u_id %2").arg(QLatin1String(AddressExpr), dir);
    default:
        return QStringLiteral(" order by u_id asc");
    }
}

// The last rows are reached by an offset into the chosen order: with count 12, choice 3 gives
// limit 7, 5, which is rows 8 to 12. When count does not exceed the wanted number there is no
// limit, so the offset never goes negative. count must come from the same filter, or the offset
// misses.
Sql limitOf(const LabelFilter& f, int count) {
    switch (f.choice) {
    case 2:
        return count > 0 ? Sql(QStringLiteral(" limit ?, 1"), {count - 1}) : Sql();
    case 3:
        return count > 5 ? Sql(QStringLiteral(" limit ?, 5"), {count - 5}) : Sql();
    case 4:
        return count > 10 ? Sql(QStringLiteral(" limit ?, 10"), {count - 10}) : Sql();
    case 5:
        return Sql(QStringLiteral(" limit 1"));
    case 6:
        return Sql(QStringLiteral(" limit 5"));
    case 7:
        return Sql(QStringLiteral(" limit 10"));
    default:
        return Sql();
    }
}

} // namespace

QString LikePrefix(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // The backslash is escaped as well, since a typed one would otherwise act on the character
        // after it. A typed a_b% becomes a\_b\%%, where only the last % is a wildcard.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('%');
    return out;
}

Sql LabelCountSql(const LabelFilter& filter) {
    Sql s(QStringLiteral("select count(*) as c"));
    s.append(fromAndFilters(filter));
    return s;
}

LabelStatements BuildLabelStatements(const LabelFilter& filter, int count) {
    LabelStatements st;
    const Sql from = fromAndFilters(filter);
    const Sql tail = Sql(orderBy(filter)).append(limitOf(filter, count));
    // concat gives NULL as soon as one part is NULL, hence the ifnull around the names. Empty and
    // missing bar codes both become NULL, which ReadLabelRows passes on. pu_id is a constant here
    // because ReadLabelRows numbers the rows itself.
    st.label = Sql(QStringLiteral(
        "select 0 as pu_id,"
        " concat(u_id, ' - ', ifnull(u_vezeteknev, ''), ' ', ifnull(u_keresztnev, '')) as etikett,"
        " if(ifnull(u_vonalkod, '') = '', null, concat('*', u_vonalkod, '*')) as vonalkod"));
    st.label.append(from).append(tail);
    st.list = Sql(QStringLiteral("select u_id, uk_chrcode, u_vezeteknev, u_keresztnev, %1 as cim")
                      .arg(QLatin1String(AddressExpr)));
    st.list.append(from).append(tail);
    st.count = LabelCountSql(filter);
    return st;
}

int LabelRowsPerSheet(double top, double bottom, double height) {
    // Written as a negation so that a NaN height also ends here.
    if (!(height > 0))
        return 1;
    const double q = (LabelPageLength - top - bottom) / height;
    // A quotient a hair below a whole number is that number: the sheet's layout fits that many labels.
    const int rows = int(std::floor(q + 1e-9));
    // A label higher than the usable length gives 0 above and still counts as one.
    return qMax(1, rows);
}

LabelStart NormalizeLabelStart(int row, int column, int rowsPerSheet, int columns) {
    LabelStart s;
    s.row = row < 1 ? 1 : row;
    s.column = column < 1 ? 1 : column;
    // The row is settled before the column because its overflow moves the column on. With 8 rows
    // and 3 columns, row 9 of column 2 becomes row 1 of column 3 and skips 2 * 8 + 0 = 16 labels;
    // row 9 of column 3 wraps to the first label and skips none.
    if (s.row > rowsPerSheet) {
        s.row = 1;
        ++s.column;
    }
    if (s.column > qMax(1, columns))
        s.column = 1;
    s.skipped = (s.column - 1) * rowsPerSheet + s.row - 1;
    return s;
}

bool ReadLabelRows(DbConnection& connection, const Sql& labelSelect, int skipped, DataSet* rows,
                   QString* error) {
    DataSet q(&connection);
    QString err;
    // False with an empty err means that no client matched, which is no failure: the result is
    // then just the blank labels. On a failure rows is closed, so it cannot pass off an earlier
    // print's labels as this one's.
    if (!SqlSelect(&q, labelSelect, err) && !err.isEmpty()) {
        rows->close();
        if (error)
            *error = err;
        return false;
    }
    std::vector<DataSet::Row> out;
    out.reserve(size_t(qMax(0, skipped)) + size_t(q.recordCount()));
    // Numbers run on from the blanks: with 2 skipped, the first client's label gets pu_id 3.
    for (int i = 0; i < skipped; ++i)
        out.push_back({QVariant(int(out.size()) + 1), QVariant(QString()), QVariant()});
    const int text = q.fieldIndex(QStringLiteral("etikett"));
    const int code = q.fieldIndex(QStringLiteral("vonalkod"));
    for (int r = 0; r < q.recordCount(); ++r) {
        const QVariant barcode = q.valueAt(r, code);
        out.push_back({QVariant(int(out.size()) + 1), QVariant(q.valueAt(r, text).toString()),
                       barcode.isNull() ? QVariant() : QVariant(barcode.toString())});
    }
    rows->setRows({QStringLiteral("pu_id"), QStringLiteral("pu_etikett"), QStringLiteral("pu_barcode")},
                  std::move(out));
    if (error)
        error->clear();
    return true;
}
