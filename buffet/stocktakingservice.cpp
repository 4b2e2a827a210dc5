/*
 * Runs the stocktakings of a store, from the rows to count to the booking of the differences. The
 * list functions only build SQL; the other methods run statements through the shared m_db, whose
 * q() holds the last result and error() the last failure. Its select gives false for an empty
 * result as well as for a failure, so callers look at error() to tell them apart. Save stores an
 * open stocktaking with each line's difference from the book stock and leaves the stock alone.
 * Close later turns those stored differences into login shares, a receipt and stock moves, while
 * Void only changes the state.
 */
#include "stocktakingservice.h"

#include "clientservice.h"
#include "clock.h"
#include "dataset.h"
#include "dbconnection.h"
#include "stockservice.h"
#include "transaction.h"

#include <QHash>

namespace {
// Gives an empty string for a null one, so that a login that was never set is bound as '' and not
// as a null value.
QString txt(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// Lines go in by this many rows a statement.
constexpr int LinesPerInsert = 500;
} // namespace

StocktakingService::StocktakingService(DbConnection& connection) : m_db(connection) {}

// The new number is not read in this class; the write itself is what counts. It holds the store's
// row until the unit ends, so a second save or close of the same store waits here.
bool StocktakingService::writeStore(int storeId) {
    return m_db.modify(
        Sql(QStringLiteral("update kv_raktarak set rakt_rev = rakt_rev + 1 where rakt_id = ?"), {storeId}));
}

// ---- Lists ------------------------------------------------------------------------------------------

Sql StocktakingService::ListSql(bool byDay, const QDate& from, const QDate& to, int clubId) {
    // The condition 1 = 1 is there so that each filter below can be added with " and", whichever
    // of them apply. The values must be added in the same order as their question marks.
    QString text = QStringLiteral("select kv_stand.*, rakt_name, DATE_FORMAT(kv_datum, '%Y.%m.%d') as sd,"
                                  " TIME_FORMAT(kv_datum, '%H:%i:%s') as st from kv_stand"
                                  " left outer join kv_raktarak on rakt_id = kv_rakt where 1 = 1");
    QVariantList values;
    if (byDay) {
        // The upper bound is the midnight after the last day and is itself left out. From 1 March
        // to 1 March thus means from 1 March 00:00 to before 2 March 00:00, which keeps a
        // stocktaking saved at 23:59:59.
        text += QStringLiteral(" and kv_datum >= ? and kv_datum < ?");
        values << QDateTime(from, QTime(0, 0)) << QDateTime(to.addDays(1), QTime(0, 0));
    }
    if (clubId != 0) {
        text += QStringLiteral(" and kv_stand.kv_klubid = ?");
        values << clubId;
    }
    text += QStringLiteral(" order by kv_datum desc, kv_id desc");
    return Sql(text, values);
}

// The price category stands in the join and not in the where clause, so a line whose product has
// no price in that category is still listed, with a null elteres. For the same reason the category
// is bound before the stocktaking id.
Sql StocktakingService::LinesSql(int stocktakingId, int priceCategory) {
    return Sql(QStringLiteral("select ste_id, ste_cikkid, ste_prgmenny, ste_realmenny, ste_mennydiff, c_name,"
                              " ccs_name, ROUND(ste_mennydiff * car_brutto, 0) as elteres"
                              " from kv_standelteres left outer join kv_cikk on c_id = ste_cikkid"
                              " left outer join kv_cikkcsop on ccs_id = c_csid"
                              " left outer join kv_cikkarak on car_cikk = ste_cikkid and car_arkat = ?"
                              " where ste_id = ? order by c_name, ste_cikkid"),
               {priceCategory, stocktakingId});
}

// Rounds once, after adding up, to 4 places, while LinesSql rounds each line to a whole number.
// Two lines of difference 1 at a price of 10.4 show 10 and 10 there, but give 20.8 here. Lines
// without a price add nothing, and a stocktaking without lines gives 0.
Sql StocktakingService::DifferenceSql(int stocktakingId, int priceCategory) {
    return Sql(QStringLiteral("select ROUND(ifnull(sum(car_brutto * ste_mennydiff), 0), 4) as sumdiff"
                              " from kv_standelteres left outer join kv_cikkarak"
                              " on car_cikk = ste_cikkid and car_arkat = ? where ste_id = ?"),
               {priceCategory, stocktakingId});
}

// ---- A new stocktaking --------------------------------------------------------------------------------

GoodsResult StocktakingService::RowsToCount(int storeId, bool zeroRows, QList<StocktakingRow>* rows) {
    // An error left from an earlier call would make an empty result below look like a failure, so
    // it is cleared first.
    m_db.clearError();
    GoodsResult r;
    rows->clear();
    if (storeId == 0) {
        r.messageKey = QStringLiteral("kv_rakt");
        return r;
    }
    // A row of stock 0 is counted only where the product may come into the store at all.
    const QString zero = zeroRows
                             ? QStringLiteral(" or (rm_menny = 0 and not exists (select 1 from"
                                              " kv_cikk_mozg_rakt where cr_cikkid = c_id and"
                                              " cr_raktarid = rm_rakt and cr_bevet <> 1 and cr_mozg <> 1))")
                             : QString();
    // The query opens a bracket after the last "and", which the text after the optional zero part
    // closes; both forms must keep that balance. A negative stock passes the test for a stock
    // other than 0, so it is counted even without zeroRows. With zeroRows, a product that has no
    // rule row for the store passes too.
    if (!m_db.select(Sql(QStringLiteral("select c_id, c_name, ccs_name, rm_menny from kv_raktmenny"
                                        " join kv_cikk on c_id = rm_cikk"
                                        " left outer join kv_cikkcsop on ccs_id = c_csid"
                                        " where rm_rakt = ? and c_kategoria = 2 and c_stand = 1"
                                        " and IFNULL(c_inaktiv, 0) = 0 and (rm_menny <> 0") +
                             zero + QStringLiteral(") order by ccs_name, c_name, c_id"),
                         {storeId}))) {
        if (!m_db.error().isEmpty()) {
            r.error = m_db.error();
            return r;
        }
        r.messageKey = QStringLiteral("nostand");
        return r;
    }
    // The columns are read by position, so the indexes 0 to 3 must follow the order of the select
    // list above.
    const DataSet& q = m_db.q();
    for (int i = 0; i < q.recordCount(); ++i) {
        StocktakingRow row;
        row.productId = q.valueAt(i, 0).toInt();
        row.name = q.valueAt(i, 1).toString();
        row.group = q.valueAt(i, 2).toString();
        row.stock = Money::fromVariant(q.valueAt(i, 3));
        // The query joins the stock table with an inner join, so a product without a stock row in
        // the store never gets here.
        row.hasStock = true;
        rows->append(row);
    }
    r.ok = true;
    r.rows = int(rows->size());
    return r;
}

// False stands for an unknown product and for a failed query alike; lastError() is empty in the
// first case, because the error is cleared at the start. The row is left untouched then.
bool StocktakingService::ProductRow(int storeId, int productId, StocktakingRow* row) {
    m_db.clearError();
    if (!m_db.select(Sql(QStringLiteral("select c_id, c_name, ccs_name, rm_menny, rm_rakt from kv_cikk"
                                        " left outer join kv_cikkcsop on ccs_id = c_csid"
                                        " left outer join kv_raktmenny on rm_cikk = c_id and rm_rakt = ?"
                                        " where c_id = ?"),
                         {storeId, productId})))
        return false;
    const DataSet& q = m_db.q();
    row->productId = q.toInt(QStringLiteral("c_id"));
    row->name = q.str(QStringLiteral("c_name"));
    row->group = q.str(QStringLiteral("ccs_name"));
    // The store is tested in the join, so a product without stock there still gives one row, with
    // rm_rakt null. That keeps a missing stock row apart from a stock row that holds 0.
    row->hasStock = !q.isNull(QStringLiteral("rm_rakt"));
    row->stock = row->hasStock ? q.money(QStringLiteral("rm_menny")) : Money();
    return true;
}

// ---- Save -------------------------------------------------------------------------------------------

GoodsResult StocktakingService::Save(const DeskInfo& desk, int storeId, const QList<CountedLine>& lines) {
    GoodsResult r;
    // The lambda fills r by reference and returns false to make the unit fail. The order matters:
    // store row, header, locked stock, then the lines, which need the header's id and the book
    // quantities.
    RunGoodsUnit(m_db, r, [&](Transaction&) {
        // The store's row first, as the close of a stocktaking of the store writes it.
        if (!writeStore(storeId))
            return false;
        if (!m_db.insert(
                Sql(QStringLiteral("insert into kv_stand (kv_id, kv_datum, kv_login, kv_lezart, kv_rakt,"
                                   " kv_bevetid, kv_klubid) values (0, NOW(), ?, 0, ?, 0, ?)"),
                    {txt(desk.login), storeId, desk.clubId})))
            return false;
        // Must be read before the next insert. An id of 0 stops the save, as the lines would
        // belong to no stocktaking.
        const int id = m_db.lastInsertId();
        if (id == 0)
            return false;
        // The book quantities: the store's stock now, locked until the lines are stored, so that a
        // movement of another desk comes either before this moment (and is in the book) or after it
        // (and is moved by itself).
        if (!m_db.select(Sql(QStringLiteral("select rm_cikk, rm_menny from kv_raktmenny where rm_rakt = ?"
                                            " order by rm_cikk for update"),
                             {storeId})) &&
            !m_db.error().isEmpty())
            return false;
        // Keyed by product, so that each counted line finds its book quantity without a query of
        // its own. A store without stock rows is no failure and leaves the table empty.
        QHash<int, Money> book;
        {
            const DataSet& q = m_db.q();
            for (int i = 0; i < q.recordCount(); ++i)
                book.insert(q.valueAt(i, 0).toInt(), Money::fromVariant(q.valueAt(i, 1)));
        }
        // 1200 lines go in as statements of 500, 500 and 200 rows. All of them belong to the same
        // unit, so a failure in the last one fails the whole save.
        for (qsizetype start = 0; start < lines.size(); start += LinesPerInsert) {
            const qsizetype end = std::min(lines.size(), start + LinesPerInsert);
            QString text = QStringLiteral("insert into kv_standelteres (ste_id, ste_cikkid, ste_prgmenny,"
                                          " ste_realmenny, ste_mennydiff, kv_klubid) values ");
            QVariantList values;
            for (qsizetype i = start; i < end; ++i) {
                const CountedLine& l = lines.at(i);
                // A product with no stock row in the store gets a default Money here, the same
                // value ProductRow shows for it.
                const Money held = book.value(l.productId);
                text += i == start ? QStringLiteral("(?, ?, ?, ?, ?, ?)")
                                   : QStringLiteral(", (?, ?, ?, ?, ?, ?)");
                // The difference is counted minus book: a book quantity of 12 and a count of 10
                // give -2, so a shortage is negative and a surplus positive. Close takes this
                // stored number and does not work it out again. The order of the values must match
                // the column list.
                values << id << l.productId << held << l.counted << (l.counted - held) << desk.clubId;
            }
            if (!m_db.insert(Sql(text, values)))
                return false;
        }
        r.id = id;
        r.rows = int(lines.size());
        r.messageKey = QStringLiteral("stand_ok");
        return true;
    });
    return r;
}

// ---- Close and void ---------------------------------------------------------------------------------------

GoodsResult StocktakingService::Close(const DeskInfo& desk, int stocktakingId) {
    GoodsResult r;
    // The steps share one unit, so a failure late in the stock moves also undoes the voided older
    // stocktakings and the login shares. The stocktaking's row is locked first and stays locked to
    // the end.
    RunGoodsUnit(m_db, r, [&](Transaction&) {
        // 1. The stocktaking locked, its state tested under the lock.
        if (!m_db.select(
                Sql(QStringLiteral("select kv_rakt, kv_lezart, kv_datum from kv_stand where kv_id = ?"
                                   " for update"),
                    {stocktakingId})))
            return m_db.error().isEmpty() ? Refuse(r, "ste_azar") : false;
        // Store and date are copied out now, because the later selects replace the result in
        // m_db.q().
        const int store = m_db.q().toInt(QStringLiteral("kv_rakt"));
        const QDateTime taken = m_db.q().value(QStringLiteral("kv_datum")).toDateTime();
        // Closed and voided ones are both refused. Without this test a second close would book the
        // differences and move the stock again.
        if (m_db.q().toInt(QStringLiteral("kv_lezart")) != StocktakingOpen)
            return Refuse(r, "ste_azar");
        // The store's row, written as a stocktaking's save writes it: a newer stocktaking saved meanwhile
        // (on another node of a cluster too) either is seen below or waits for (or conflicts with) this
        // close.
        if (!writeStore(store))
            return false;

        // 2. Only the newest open stocktaking of the store closes (a count that cannot be read stops).
        const int newer =
            m_db.count(Sql(QStringLiteral("select count(*) as c from kv_stand where kv_rakt = ?"
                                          " and kv_lezart = 0 and kv_id > ? lock in share mode"),
                           {store, stocktakingId}));
        // The count is a locking read, which in InnoDB sees the latest committed rows and not an
        // earlier snapshot. A save that was committed while writeStore waited is therefore
        // counted.
        if (newer < 0)
            return false;
        // With 7 and 9 open in a store, closing 7 is refused because of 9, while closing 9 goes on
        // and voids 7. Age goes by kv_id, not by date.
        if (newer != 0)
            return Refuse(r, "se_newer");

        // 3. The older open ones of the store are voided; this one is closed.
        if (!m_db.modify(
                Sql(QStringLiteral("update kv_stand set kv_lezart = 2 where kv_id < ? and kv_lezart = 0"
                                   " and kv_rakt = ?"),
                    {stocktakingId, store})) ||
            !m_db.modify(
                Sql(QStringLiteral("update kv_stand set kv_lezart = 1 where kv_id = ?"), {stocktakingId})))
            return false;

        // 4. The differences at last purchase price and at sale price (default price category).
        const int category = GetDefaultPriceCategory(connection());
        // A sum without a group always gives a row, even for no lines, so false can only be a
        // failure here and needs no look at the error. A difference of -2 at a purchase price of
        // 100 and a sale price of 150 gives md -200, the receipt's total, and sd -300, the amount
        // to share.
        if (!m_db.select(
                Sql(QStringLiteral("select ROUND(ifnull(sum(ste_mennydiff * c_utolsobeker), 0), 4) as md,"
                                   " ROUND(ifnull(sum(car_brutto * ste_mennydiff), 0), 4) as sd"
                                   " from kv_standelteres left outer join kv_cikk on c_id = ste_cikkid"
                                   " left outer join kv_cikkarak on car_cikk = ste_cikkid and car_arkat = ?"
                                   " where ste_id = ?"),
                    {category, stocktakingId})))
            return false;
        const Money moneyDiff = m_db.q().money(QStringLiteral("md"));
        const Money saleDiff = m_db.q().money(QStringLiteral("sd"));

        // 5. The previous shift: from the day of the newest closed stocktaking of the store before this
        //    one (none: no lower bound) to this one's day, whole days.
        if (!m_db.select(
                Sql(QStringLiteral("select kv_datum from kv_stand where kv_rakt = ? and kv_lezart = 1"
                                   " and kv_id < ? order by kv_id desc limit 1"),
                    {store, stocktakingId})) &&
            !m_db.error().isEmpty())
            return false;
        // No earlier closed stocktaking gives an empty result, and 1900 then works as an open
        // lower bound.
        const QDate since = m_db.q().isEmpty()
                                ? QDate(1900, 1, 1)
                                : m_db.q().value(QStringLiteral("kv_datum")).toDateTime().date();
        // The period ends with the day of the count, not the day of the close; today is used only
        // if the stored date is not valid. With a previous one taken on 3 May at 14:00 and this
        // one on 5 May, the logins run from 3 May 00:00 to before 6 May 00:00.
        const QDate day = taken.isValid() ? taken.date() : Clock::today();
        if (!m_db.select(Sql(QStringLiteral("select distinct loginlog_login from kv_login_log"
                                            " join kv_quicklogin on ql_name = loginlog_login"
                                            " join kv_users on u_id = ql_uid"
                                            " where u_kategoria not in (3, 10) and loginlog_date >= ?"
                                            " and loginlog_date < ? order by loginlog_login"),
                             {QDateTime(since, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))})) &&
            !m_db.error().isEmpty())
            return false;
        // The query is distinct, so a login with many log rows gets one share. The list is kept
        // because its size is both the divisor of the shares and the number reported at the end.
        // If it is empty, the share step is skipped, but the receipt and the stock moves still
        // follow.
        QStringList logins;
        for (int i = 0; i < m_db.q().recordCount(); ++i)
            logins << m_db.q().valueAt(i, 0).toString();

        // 6. Each login's equal share of the sale-price difference.
        if (!logins.isEmpty()) {
            QString text = QStringLiteral("insert into kv_logintart (lt_id, lt_login, lt_stand, lt_tartozas,"
                                          " kv_klubid) values ");
            QVariantList values;
            for (qsizetype i = 0; i < logins.size(); ++i) {
                // The cast makes the bound amount a decimal before it is divided. Each share is
                // rounded by itself: -1000 among 3 logins gives -333.33 each, -999.99 together,
                // and the remaining cent is not given to anyone.
                text += i == 0 ? QStringLiteral("(0, ?, ?, ROUND(CAST(? AS DECIMAL(19,4)) / ?, 2), ?)")
                               : QStringLiteral(", (0, ?, ?, ROUND(CAST(? AS DECIMAL(19,4)) / ?, 2), ?)");
                values << logins.at(i) << stocktakingId << saleDiff << int(logins.size()) << desk.clubId;
            }
            if (!m_db.insert(Sql(text, values)))
                return false;
        }

        // 7. The receipt of type 3 with the lines' differences, and the stock corrected by them.
        if (!m_db.insert(
                Sql(QStringLiteral("insert into kv_bevet_head (beh_id, beh_date, beh_summa, beh_stornozott,"
                                   " beh_storno, beh_stornodate, beh_login, beh_typ, beh_elozmeny,"
                                   " beh_kovetkezmeny, kv_klubid) values (0, NOW(), ?, 0, 0, NULL, ?, 3,"
                                   " 0, 0, ?)"),
                    {moneyDiff, txt(desk.login), desk.clubId})))
            return false;
        // Read at once, since the link from the stocktaking and the receipt's lines both need this
        // id. 0 stops the close.
        const int receipt = m_db.lastInsertId();
        if (receipt == 0)
            return false;
        // The lines are copied inside the database. A difference of -2 at a last purchase price of
        // 100 becomes a receipt line of quantity -2 and sum -200; a product without such a price
        // is booked at 0.
        if (!m_db.modify(Sql(QStringLiteral("update kv_stand set kv_bevetid = ? where kv_id = ?"),
                             {receipt, stocktakingId})) ||
            !m_db.insert(Sql(
                QStringLiteral("insert into kv_bevetelezes (be_hid, be_date, be_raktar, be_cikk, be_menny,"
                               " be_bekerar, be_bekersum, kv_klubid) select ?, NOW(), ?, ste_cikkid,"
                               " ste_mennydiff, IFNULL(c_utolsobeker, 0),"
                               " ROUND(IFNULL(c_utolsobeker * ste_mennydiff, 0), 4), ?"
                               " from kv_standelteres left outer join kv_cikk on c_id = ste_cikkid"
                               " where ste_id = ? order by ste_cikkid"),
                {receipt, store, desk.clubId, stocktakingId})))
            return false;
        // The moves are read back from the receipt just written, so the stock changes by what was
        // booked. They come in product order, as in the locked read of Save, so that units
        // touching the same products take them in the same order.
        if (!m_db.select(Sql(QStringLiteral("select be_cikk, be_menny from kv_bevetelezes where be_hid = ?"
                                            " order by be_cikk, be_id"),
                             {receipt})) &&
            !m_db.error().isEmpty())
            return false;
        QList<std::pair<int, Money>> moves;
        {
            const DataSet& q = m_db.q();
            moves.reserve(q.recordCount());
            for (int i = 0; i < q.recordCount(); ++i)
                moves.append({q.valueAt(i, 0).toInt(), Money::fromVariant(q.valueAt(i, 1))});
        }
        // The difference is applied to the stock as it is now; the stock is not set to the counted
        // number. With a book of 12, a count of 10 and 3 sold since the save, the stock of 9 moves
        // by -2 to 7, which is the count less the sales.
        StockService stock(connection());
        for (const auto& [product, quantity] : std::as_const(moves))
            if (!stock.ChangeStock(product, store, StockService::WholeQuantity(quantity), desk)) {
                // StockService keeps its own error text; it is handed to m_db so that the failed
                // unit can report it.
                m_db.setError(stock.lastError());
                return false;
            }
        r.id = receipt;
        r.rows = int(logins.size());
        r.messageKey = QStringLiteral("kv_zar");
        return true;
    });
    return r;
}

// Needs no desk data, and no stock correction either, because Save never changed the stock. The
// row lock orders it against Close: whichever comes second finds the state changed and is refused.
GoodsResult StocktakingService::Void(const DeskInfo&, int stocktakingId) {
    GoodsResult r;
    RunGoodsUnit(m_db, r, [&](Transaction&) {
        if (!m_db.select(Sql(QStringLiteral("select kv_lezart from kv_stand where kv_id = ? for update"),
                             {stocktakingId})))
            return m_db.error().isEmpty() ? Refuse(r, "ste_azar") : false;
        if (m_db.q().toInt(QStringLiteral("kv_lezart")) != StocktakingOpen)
            return Refuse(r, "ste_azar");
        // Only the state changes; the header and its lines stay stored.
        if (!m_db.modify(
                Sql(QStringLiteral("update kv_stand set kv_lezart = 2 where kv_id = ?"), {stocktakingId})))
            return false;
        r.id = stocktakingId;
        r.messageKey = QStringLiteral("kv_ront");
        return true;
    });
    return r;
}
