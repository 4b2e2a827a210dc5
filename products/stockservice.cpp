/*
 * Carries out stock movements, stock reads, the store register and the rebuilding of a store's
 * stock from its documents, all as SQL on one statement runner. The list functions just build
 * statements for the screens to run; the other operations run theirs at once and leave any error
 * text in the runner, where lastError finds it. ChangeStock and RecalculateStock meet on the rows
 * of kv_raktmenny: the first adds to a row inside its caller's transaction, the second locks the
 * rows of a store and overwrites them in a transaction of its own. The two must agree on signs and
 * rounding, or a recalculation would shift stock that was right.
 */
#include "stockservice.h"

#include "dataset.h"
#include "dbconnection.h"
#include "sqlhelpers.h"
#include "transaction.h"

#include <QHash>

// StoreInUse and DeleteStore both read this list, so the question and the delete guard give the
// same answer.
const QList<RefColumn> StoreRefTables = {
    {"kv_raktmenny", "rm_rakt"},   {"kv_stand", "kv_rakt"},         {"kv_tm_tetel", "tmt_rakt"},
    {"kv_tm_tetel", "tmt_raktto"}, {"kv_bevetelezes", "be_raktar"},
};

namespace {
// Qt keeps a null QString apart from an empty one, and a null one can be bound as SQL NULL; this
// swaps it for a string that is not null.
QString txt(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// The text ends inside its where clause, so a caller may append further " and ..." conditions or
// an order by, but no second where. The left joins keep a stock row whose store or product record
// is gone, and IFNULL counts such a row, or one with a NULL flag, as active. kv_klubid needs its
// table name because kv_raktarak has a column of the same name.
const char StockColumns[] = "select rm_rakt, rm_cikk, rm_menny, kv_raktmenny.kv_klubid as kv_klubid, "
                            "rakt_name, c_name, c_id, ccs_name,"
                            " ccs_id from kv_raktmenny"
                            " left outer join kv_raktarak on rakt_id = rm_rakt"
                            " left outer join kv_cikk on c_id = rm_cikk"
                            " left outer join kv_cikkcsop on ccs_id = c_csid"
                            " where IFNULL(c_inaktiv, 0) = 0";
} // namespace

StockService::StockService(DbConnection& connection) : m_db(connection) {}

// ---- Movements and reads ----------------------------------------------------------------------------------

bool StockService::ChangeStock(int productId, int storeId, Money quantity, const DeskInfo& desk) {
    // Errors stay in the runner until cleared, so an old one would otherwise be taken for the
    // result of this call.
    m_db.clearError();
    // Outside a transaction the movement would be committed by itself and would remain even if its
    // document line failed. With a row at 5, a quantity of -2 leaves 3; the update part touches
    // rm_menny alone, so an existing row keeps its club.
    if (connection().transactionDepth() == 0) {
        m_db.setError(QStringLiteral("A stock movement runs only inside the transaction of its document."));
        return false;
    }
    // The key of the pair makes the first movement and every later one a single statement, so two
    // desks moving a new product into a store at once add up in one row.
    return m_db.insert(Sql(QStringLiteral("insert into kv_raktmenny (rm_rakt, rm_cikk, rm_menny, kv_klubid)"
                                          " values (?, ?, ?, ?)"
                                          " on duplicate key update rm_menny = rm_menny + values(rm_menny)"),
                           {storeId, productId, quantity, desk.clubId}));
}

Money StockService::StockOf(int storeId, int productId, bool* found) {
    m_db.clearError();
    QString text = QStringLiteral("select rm_menny from kv_raktmenny where rm_rakt = ? and rm_cikk = ?");
    // The lock lasts until the caller's transaction ends, so the quantity checked cannot change
    // before the ChangeStock that follows. Outside a transaction the lock would be gone at once,
    // so a plain read is used.
    if (connection().transactionDepth() > 0)
        text += QStringLiteral(" for update");
    // A false result means either no row or a failed statement. Both give 0 and *found false;
    // lastError is empty in the first case, as it was cleared above.
    const bool hit = m_db.select(Sql(text, {storeId, productId}));
    if (found)
        *found = hit;
    return hit ? m_db.q().money(QStringLiteral("rm_menny")) : Money();
}

// ---- Lists ------------------------------------------------------------------------------------------

Sql StockService::StoreListSql() {
    // The id settles the order of stores that share a name, so the list does not reshuffle between
    // reads.
    return Sql(QStringLiteral(
        "select rakt_id, rakt_name, kv_klubid from kv_raktarak order by rakt_name asc, rakt_id"));
}

Sql StockService::StockListSql() {
    return Sql(QString::fromLatin1(StockColumns) + QStringLiteral(" order by c_name asc, rm_cikk, rm_rakt"));
}

Sql StockService::StoreStockSql(int storeId) {
    // The condition continues the where clause that StockColumns leaves open, so inactive products
    // stay out here too.
    return Sql(QString::fromLatin1(StockColumns) +
                   QStringLiteral(" and rm_rakt = ? order by c_name asc, rm_cikk"),
               {storeId});
}

Sql StockService::StockTotalsSql() {
    // The grouping names each plain column of the select, as MySQL's ONLY_FULL_GROUP_BY mode asks.
    // A product with 3 in one store and 4.5 in another comes out as one row with m = 7.5.
    return Sql(
        QStringLiteral("select rm_cikk, sum(rm_menny) as m, c_name, c_id, ccs_name, ccs_id from kv_raktmenny"
                       " left outer join kv_cikk on c_id = rm_cikk"
                       " left outer join kv_cikkcsop on ccs_id = c_csid"
                       " where IFNULL(c_inaktiv, 0) = 0"
                       " group by rm_cikk, c_name, c_id, ccs_name, ccs_id order by c_name asc, rm_cikk"));
}

// ---- Stores -------------------------------------------------------------------------------------------

StoreSaveResult StockService::SaveStore(int storeId, const QString& name, int clubId) {
    m_db.clearError();
    StoreSaveResult r;
    // Refused before any statement is built, so r keeps its defaults apart from the message key.
    if (name.isEmpty()) {
        r.messageKey = QStringLiteral("err_raktna");
        return r;
    }
    // Both statements are handed over and the id decides which one runs. The insert gives 0 as
    // rakt_id, which an AUTO_INCREMENT column replaces with its next number. The club is bound in
    // the insert alone, so renaming a store leaves its club as it was.
    return SaveRegisterRow(
        m_db, storeId,
        Sql(QStringLiteral("insert into kv_raktarak (rakt_id, rakt_name, kv_klubid) values (0, ?, ?)"),
            {txt(name), clubId}),
        Sql(QStringLiteral("update kv_raktarak set rakt_name = ? where rakt_id = ?"), {txt(name), storeId}),
        QStringLiteral("rakt_save"), QStringLiteral("rakt_upd"));
}

bool StockService::StoreInUse(int storeId, QString* refTable) {
    return CountReferences(m_db, StoreRefTables, storeId, refTable);
}

DeleteResult StockService::DeleteStore(int storeId) {
    // Built on the first call rather than at program start, when StoreRefTables might not be
    // filled yet.
    static const GuardedRow guarded{QStringLiteral("kv_raktarak"),
                                    QStringLiteral("rakt_id"),
                                    StoreRefTables,
                                    {},
                                    QStringLiteral("rakt_del")};
    return GuardedDelete(m_db, guarded, storeId);
}

// ---- Recalculation ------------------------------------------------------------------------------------

RecalculationResult StockService::RecalculateStock(int storeId, int productId) {
    m_db.clearError();
    RecalculationResult r;
    // 0 stands for no store chosen. Unlike product 0, which means all products of the store, it is
    // refused.
    if (storeId == 0) {
        r.messageKey = QStringLiteral("ra_kot");
        return r;
    }
    // The refusal leaves its text in the runner, from where it is copied into the result.
    if (RefuseOnReadOnly(m_db)) {
        r.error = m_db.error();
        return r;
    }
    // The optional product narrows every statement; its value is bound like the store's.
    auto oneProduct = [productId](const char* column) {
        // Works as a pair with bindings below: both add something or neither does. For store 3 and
        // product 17 the text ends in "rm_rakt = ? and rm_cikk = ?" and the values are 3, 17. The
        // product's placeholder must stay the last one in each statement, because its value is
        // appended last.
        return productId != 0 ? QStringLiteral(" and %1 = ?").arg(QLatin1String(column)) : QString();
    };
    auto bindings = [&](QVariantList values) {
        if (productId != 0)
            values << productId;
        return values;
    };
    QString err;
    // The function's return value decides between commit and rollback. It can run more than once,
    // so products and stock are local to it and r.rows is reset inside.
    const bool ok = RunInTransaction(
        connection(),
        [&](Transaction&) {
            // A run again after a lost connection starts clean.
            m_db.clearError();
            r.rows = 0;
            // 1. The store's stock rows, locked: a movement into the store waits until this run is
            //    committed and then adds to what it set. Locking before any plain read also makes
            //    the sums below see every movement committed before the lock was granted.
            DataSet& q = m_db.q();
            // False with an empty error means that the store has no matching stock rows. That is a
            // success with 0 rows, since there is nothing to set.
            if (!m_db.select(Sql(QStringLiteral("select rm_cikk from kv_raktmenny where rm_rakt = ?") +
                                     oneProduct("rm_cikk") + QStringLiteral(" order by rm_cikk for update"),
                                 bindings({storeId}))))
                return m_db.error().isEmpty();
            // The ids are copied out because q is the runner's one result set, and the next select
            // replaces its rows.
            QList<int> products;
            products.reserve(q.recordCount());
            for (int i = 0; i < q.recordCount(); ++i)
                products << q.valueAt(i, 0).toInt();

            QHash<int, Money> stock;
            // Adds one document source to the sums: column 0 is the product, column 1 the quantity
            // and, when whole is set, column 2 the number of lines with that quantity. A source
            // without rows counts as success; false is returned for a database error and ends the
            // run.
            auto add = [&](const Sql& sql, int sign, bool whole) {
                if (!m_db.select(sql))
                    return m_db.error().isEmpty();
                for (int i = 0; i < q.recordCount(); ++i) {
                    // Rounding comes before multiplying, as each line was rounded when it moved.
                    // Three lines of 2.5 give 2 * 3 = 6, whereas rounding their sum of 7.5 would
                    // give 8.
                    Money m = Money::fromVariant(q.valueAt(i, 1));
                    if (whole) // one row per distinct quantity: each line moved its whole number
                        m = WholeQuantity(m) * q.valueAt(i, 2).toLongLong();
                    stock[q.valueAt(i, 0).toInt()] += sign < 0 ? -m : m;
                }
                return true;
            };
            // 2. Sales (reversing lines are negative and so add back).
            if (!add(Sql(QStringLiteral("select b_cikk, sum(b_menny) from kv_bufe where b_raktar = ?") +
                             oneProduct("b_cikk") + QStringLiteral(" group by b_cikk"),
                         bindings({storeId})),
                     -1, false))
                return false;
            // 3. Goods receipts, their reversals and stocktaking corrections, each line as the whole
            //    number it moved.
            if (!add(Sql(QStringLiteral(
                             "select be_cikk, be_menny, count(*) from kv_bevetelezes where be_raktar = ?") +
                             oneProduct("be_cikk") + QStringLiteral(" group by be_cikk, be_menny"),
                         bindings({storeId})),
                     1, true))
                return false;
            // 4. Closed transfers out of the store and into it; an open transfer has not moved yet.
            const QString transfers = QStringLiteral(
                "select tmt_cikkid, sum(tmt_menny) from kv_tm_tetel join kv_tm_head on tmh_id = tmt_headid"
                " where tmh_closed = 1 and %1 = ? and %2 <> ?");
            // The store is bound twice, once for its own side and once to exclude the other side.
            // A transfer from a store to itself is thus left out of both sums, which changes
            // nothing in the result.
            if (!add(Sql(transfers.arg(QStringLiteral("tmt_rakt"), QStringLiteral("tmt_raktto")) +
                             oneProduct("tmt_cikkid") + QStringLiteral(" group by tmt_cikkid"),
                         bindings({storeId, storeId})),
                     -1, false))
                return false;
            if (!add(Sql(transfers.arg(QStringLiteral("tmt_raktto"), QStringLiteral("tmt_rakt")) +
                             oneProduct("tmt_cikkid") + QStringLiteral(" group by tmt_cikkid"),
                         bindings({storeId, storeId})),
                     1, false))
                return false;
            if (afterSumsRead)
                afterSumsRead();
            // 5. The rows of the store take their sums; a product without a row gets none.
            for (int product : std::as_const(products)) {
                // value() gives 0 for a product that no document mentions, so its row is set to 0.
                // Receipts of 10, sales of 3, 2 transferred out and 1 in give 10 - 3 - 2 + 1 = 6.
                if (!m_db.modify(
                        Sql(QStringLiteral(
                                "update kv_raktmenny set rm_menny = ? where rm_rakt = ? and rm_cikk = ?"),
                            {stock.value(product), storeId, product})))
                    return false;
                ++r.rows;
            }
            return true;
        },
        err);
    // The rollback undid the updates already counted, so the count goes back to 0. A statement's
    // own error is preferred to the transaction's text, and setError makes lastError agree with
    // the result.
    if (!ok) {
        r.rows = 0;
        r.error = m_db.error().isEmpty() ? err : m_db.error();
        m_db.setError(r.error);
        return r;
    }
    r.ok = true;
    r.messageKey = QStringLiteral("rb_kesz");
    return r;
}
