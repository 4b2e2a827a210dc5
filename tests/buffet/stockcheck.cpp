/*
 * Compares two maps keyed by store and product: the quantity added up from the document lines and
 * the quantity held in the stock table. Both are read through readPairs on one connection, and the
 * differences are gathered so that a single failure names them all. Transfers within one store are
 * left out of the sum, since their two halves would cancel.
 */
#include "stockcheck.h"

#include "dataset.h"
#include "money.h"
#include "testdb.h"

#include <QMap>
#include <QPair>

namespace {
using Key = QPair<int, int>; // store, product

// Expects three columns: store, product, quantity. On failure it returns false with the reason in
// the error text; the map is then left as it was.
bool readPairs(DbConnection* db, const QString& sql, QMap<Key, Money>* out, QString* error) {
    DataSet q(db);
    if (!q.open(Sql(sql), error))
        return false;
    for (int i = 0; i < q.recordCount(); ++i)
        out->insert(Key(q.valueAt(i, 0).toInt(), q.valueAt(i, 1).toInt()),
                    Money::fromVariant(q.valueAt(i, 2)));
    return true;
}
} // namespace

::testing::AssertionResult StockConsistent() {
    auto db = kvtest::OpenRoot();
    // A receipt line's whole number in SQL: the server's ROUND takes a DECIMAL half away from zero, so
    // an exact half is rounded as half of it doubled (2.5 -> 2 * ROUND(1.25) = 2, 3.5 -> 4).
    const QString documents = QStringLiteral(
        "select s, p, sum(q) from ("
        " select be_raktar as s, be_cikk as p,"
        "  case when abs(be_menny - truncate(be_menny, 0)) = 0.5 then 2 * round(be_menny / 2, 0)"
        "  else round(be_menny, 0) end as q from kv_bevetelezes"
        " union all select b_raktar, b_cikk, -b_menny from kv_bufe"
        " union all select tmt_rakt, tmt_cikkid, -tmt_menny from kv_tm_tetel"
        "  join kv_tm_head on tmh_id = tmt_headid where tmh_closed = 1 and tmt_rakt <> tmt_raktto"
        " union all select tmt_raktto, tmt_cikkid, tmt_menny from kv_tm_tetel"
        "  join kv_tm_head on tmh_id = tmt_headid where tmh_closed = 1 and tmt_rakt <> tmt_raktto"
        ") d group by s, p");
    QMap<Key, Money> expected, held;
    QString error;
    if (!readPairs(db.get(), documents, &expected, &error) ||
        !readPairs(db.get(), QStringLiteral("select rm_rakt, rm_cikk, rm_menny from kv_raktmenny"), &held,
                   &error))
        return ::testing::AssertionFailure() << "cannot read the stock: " << error.toStdString();
    QStringList off;
    // Pairs that have just a stock row join the list too. For them expected.value() below gives a
    // zero Money, so the row must hold 0.
    QList<Key> keys = expected.keys();
    for (const Key& k : held.keys())
        if (!expected.contains(k))
            keys << k;
    for (const Key& k : std::as_const(keys)) {
        const Money want = expected.value(k);
        if (!held.contains(k))
            off << QStringLiteral("store %1 product %2: no stock row, documents give %3")
                       .arg(k.first)
                       .arg(k.second)
                       .arg(want.toString(4));
        else if (held.value(k) != want)
            off << QStringLiteral("store %1 product %2: stock %3, documents give %4")
                       .arg(k.first)
                       .arg(k.second)
                       .arg(held.value(k).toString(4), want.toString(4));
    }
    // The comparison is exact: a stock of 9.5 against documents giving 10 is reported.
    if (off.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << off.join(QLatin1Char('\n')).toStdString();
}

void ExpectStockConsistent() {
    EXPECT_TRUE(StockConsistent());
}
