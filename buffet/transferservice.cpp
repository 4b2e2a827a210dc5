#include "transferservice.h"

#include "dataset.h"
#include "dbconnection.h"
#include "productservice.h"
#include "stockservice.h"
#include "transaction.h"

#include <QMap>

namespace {
QString txt(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

TransferService::TransferService(DbConnection& connection) : m_db(connection) {}

bool TransferService::writeHead(int transferId) {
    return m_db.modify(
        Sql(QStringLiteral("update kv_tm_head set tmh_rev = tmh_rev + 1 where tmh_id = ?"), {transferId}));
}

Sql TransferService::HeadListSql(const QString& languageCode) {
    return Sql(QStringLiteral("select tmh_id, tmh_date, tmh_login, tmh_closed,"
                              " ifnull(lt_text, st_key) as tmhtyp from (select tmh_id, tmh_date, tmh_login,"
                              " tmh_closed, if(tmh_closed = 1, 'tmhza', 'tmhfg') as st_key from kv_tm_head) h"
                              " left outer join kv_lng_text on lt_lngcode = ? and lt_code = st_key"
                              " order by tmh_date desc, tmh_id desc"),
               {txt(languageCode)});
}

Sql TransferService::LineListSql(int transferId) {
    return Sql(
        QStringLiteral("select tmt_id, tmt_headid, tmt_cikkid, c_name, tmt_rakt, r1.rakt_name as r1name,"
                       " tmt_raktto, r2.rakt_name as r2name, tmt_menny from kv_tm_tetel"
                       " left outer join kv_cikk on c_id = tmt_cikkid"
                       " left outer join kv_raktarak r1 on r1.rakt_id = tmt_rakt"
                       " left outer join kv_raktarak r2 on r2.rakt_id = tmt_raktto"
                       " where tmt_headid = ? order by tmt_id"),
        {transferId});
}

GoodsResult TransferService::AddLine(const DeskInfo& desk, const TransferLine& line, bool belowZeroAllowed) {
    GoodsResult r;
    const Money quantity = line.quantity.rounded(2);
    const char* refusal = line.fromStore == 0              ? "etm_r"
                          : line.toStore == 0              ? "etm_rt"
                          : line.fromStore == line.toStore ? "etm_rrt"
                          : line.productId == 0            ? "etm_cid"
                          : quantity.isZero()              ? "etm_men"
                                                           : nullptr;
    if (refusal) {
        r.messageKey = QString::fromLatin1(refusal);
        return r;
    }
    bool skipped = false;
    RunGoodsUnit(m_db, r, [&](Transaction&) {
        skipped = false;
        // The head written, then read: a transfer that is closed (or being closed on another desk, which
        // this waits for, or on a cluster conflicts with) takes no more lines.
        int transfer = line.transferId;
        if (transfer != 0) {
            if (!writeHead(transfer))
                return false;
            if (!m_db.select(
                    Sql(QStringLiteral("select tmh_closed from kv_tm_head where tmh_id = ? for update"),
                        {transfer}))) {
                if (!m_db.error().isEmpty())
                    return false;
                transfer = 0; // gone: the line starts a new transfer
            } else if (m_db.q().toInt(QStringLiteral("tmh_closed")) != 0) {
                return Refuse(r, "etm_cls");
            }
        }
        if (!belowZeroAllowed) {
            // The store's own stock row, whichever club's desk moved goods into it first: a store is
            // shared by the desks of every club that uses it.
            StockService stock(connection());
            bool found = false;
            const Money onHand = stock.StockOf(line.fromStore, line.productId, &found);
            if (!found) {
                if (!stock.lastError().isEmpty()) {
                    m_db.setError(stock.lastError());
                    return false;
                }
                skipped = true; // no stock row in the source: nothing is added
                return false;
            }
            const Money held = StockService::WholeQuantity(onHand);
            if (held - line.quantity < Money())
                return Refuse(r, "minmenny");
        }
        ProductService products(connection());
        const ProductService::StoreRestriction restriction =
            products.GetStoreRestriction(line.productId, line.toStore);
        if (!products.lastError().isEmpty()) {
            m_db.setError(products.lastError());
            return false;
        }
        if (restriction.mozg == 2)
            return Refuse(r, "cikktorak");
        if (transfer == 0) {
            if (!m_db.insert(
                    Sql(QStringLiteral("insert into kv_tm_head (tmh_id, tmh_date, tmh_login, tmh_closed,"
                                       " kv_klubid) values (0, NOW(), ?, 0, ?)"),
                        {txt(desk.login), desk.clubId})))
                return false;
            transfer = m_db.lastInsertId();
            if (transfer == 0)
                return false;
        }
        if (!m_db.insert(
                Sql(QStringLiteral("insert into kv_tm_tetel (tmt_id, tmt_headid, tmt_cikkid, tmt_rakt,"
                                   " tmt_raktto, tmt_menny, kv_klubid) values (0, ?, ?, ?, ?, ?, ?)"),
                    {transfer, line.productId, line.fromStore, line.toStore, quantity, desk.clubId})))
            return false;
        r.id = transfer;
        r.rows = 1;
        return true;
    });
    if (skipped) {
        // Not a failure to report: the line is silently not added.
        r.error.clear();
        r.messageKey.clear();
    }
    return r;
}

GoodsResult TransferService::DeleteLine(const DeskInfo&, int lineId) {
    GoodsResult r;
    if (lineId == 0) {
        r.ok = true;
        return r;
    }
    RunGoodsUnit(m_db, r, [&](Transaction&) {
        // The line's head, written first as a line added takes it.
        if (!m_db.select(
                Sql(QStringLiteral("select tmt_headid from kv_tm_tetel where tmt_id = ?"), {lineId})))
            return m_db.error().isEmpty(); // the line is gone already
        if (!writeHead(m_db.q().toInt(QStringLiteral("tmt_headid"))))
            return false;
        if (!m_db.select(Sql(QStringLiteral("select tmh_id, tmh_closed from kv_tm_tetel join kv_tm_head"
                                            " on tmh_id = tmt_headid where tmt_id = ? for update"),
                             {lineId})))
            return m_db.error().isEmpty(); // the line is gone already
        if (m_db.q().toInt(QStringLiteral("tmh_closed")) != 0)
            return Refuse(r, "etm_cls");
        r.id = m_db.q().toInt(QStringLiteral("tmh_id"));
        if (!m_db.remove(Sql(QStringLiteral("delete from kv_tm_tetel where tmt_id = ?"), {lineId})))
            return false;
        r.rows = m_db.rowsAffected();
        return true;
    });
    return r;
}

GoodsResult TransferService::Close(const DeskInfo& desk, int transferId) {
    GoodsResult r;
    if (transferId == 0) {
        // No transfer yet (a close right after F4): nothing to move.
        r.ok = true;
        r.messageKey = QStringLiteral("tmclosed");
        return r;
    }
    RunGoodsUnit(m_db, r, [&](Transaction&) {
        // The head locked and found pending: only then the stock moves, once.
        if (!m_db.select(Sql(QStringLiteral("select tmh_closed from kv_tm_head where tmh_id = ? for update"),
                             {transferId})))
            return m_db.error().isEmpty();
        if (m_db.q().toInt(QStringLiteral("tmh_closed")) != 0)
            return true; // closed already: nothing happens
        if (!m_db.select(
                Sql(QStringLiteral("select tmt_cikkid, tmt_rakt, tmt_raktto, tmt_menny from kv_tm_tetel"
                                   " where tmt_headid = ?"),
                    {transferId})) &&
            !m_db.error().isEmpty())
            return false;
        // Every line out of its source and into its target; each store and product moved once by its
        // sum, in store and product order (the order of every writer of stock).
        QMap<std::pair<int, int>, Money> moves;
        const DataSet& q = m_db.q();
        for (int i = 0; i < q.recordCount(); ++i) {
            const int product = q.valueAt(i, 0).toInt();
            const Money quantity = Money::fromVariant(q.valueAt(i, 3));
            moves[{q.valueAt(i, 1).toInt(), product}] -= quantity;
            moves[{q.valueAt(i, 2).toInt(), product}] += quantity;
        }
        const int lines = q.recordCount();
        StockService stock(connection());
        for (auto it = moves.cbegin(); it != moves.cend(); ++it)
            if (!stock.ChangeStock(it.key().second, it.key().first, it.value(), desk)) {
                m_db.setError(stock.lastError());
                return false;
            }
        if (!m_db.modify(
                Sql(QStringLiteral("update kv_tm_head set tmh_closed = 1 where tmh_id = ?"), {transferId})))
            return false;
        r.id = transferId;
        r.rows = lines;
        r.messageKey = QStringLiteral("tmclosed");
        return true;
    });
    return r;
}
