/*
 * Fills a client's cart, turns it into a sale and reverses a sale, keeping the sale rows, the
 * stock, the cash items and the client's balance in step. AddItem and DeleteItem change the cart
 * in short transactions of their own, while Sell and StornoSale go through runUnit, which commits
 * the whole unit or hands back a refusal or an error. A write to the client's row (lockCart)
 * orders the changes of one cart; a sale and a reversal lock the register first and move stock in
 * store and product order. Statements share m_db, so its error and its rows must be read before
 * the next call on it.
 */
#include "buffetservice.h"

#include "balance.h"
#include "cashbook.h"
#include "clientservice.h"
#include "dbconnection.h"
#include "priceservice.h"
#include "productservice.h"
#include "registerrows.h"
#include "stockservice.h"
#include "transaction.h"

#include <QMap>
#include <algorithm>

namespace {

// A null QString bound to a statement reaches the database as NULL; this makes it an empty text,
// so that a desk without a login still writes '' into the head.
QString txt(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// The order in which a mixed payment books its parts, and the order in which a reversal takes the
// means back.
constexpr int MixedBookingOrder[] = {CashType::BuffetCard,          CashType::BuffetCash,
                                     CashType::BuffetHolidayCheque, CashType::BuffetTransfer,
                                     CashType::BuffetVoucher,       CashType::BuffetHealthFund};
// The order also decides which counter-item is booked last, and that one's id goes into the
// counter-head's bh_penztetel.
constexpr int StornoOrder[] = {CashType::BuffetCash,       CashType::BuffetCard,
                               CashType::BuffetHealthFund, CashType::BuffetVoucher,
                               CashType::BuffetTransfer,   CashType::BuffetHolidayCheque};

// A line to move stock for.
struct StockLine {
    int store = 0;
    int product = 0;
    // Positive when read from the cart, negative when read from the lines of a counter-head. Both
    // callers pass the negated value to ChangeStock, so a sale takes stock out and a reversal puts
    // it back.
    Money quantity;
};

// One common order for the stock rows keeps two units that touch the same products from waiting
// for each other crosswise.
bool byStoreAndProduct(const StockLine& a, const StockLine& b) {
    return a.store != b.store ? a.store < b.store : a.product < b.product;
}

// A message key of the cash book becomes the refusal in the result; otherwise its error text goes
// into the runner, from where runUnit copies it to the result. The return is false in both cases,
// so that a unit can end with "return bookFailed(...)" and be rolled back.
bool bookFailed(const CashBook& book, SaleResult& r, StatementRunner& db) {
    if (!book.lastMessageKey().isEmpty())
        r.messageKey = book.lastMessageKey();
    else
        db.setError(book.lastError().isEmpty() ? QStringLiteral("The cash item was not booked")
                                               : book.lastError());
    return false;
}

// The refusal of a unit that a deadlock or a lock wait ended after its retries.
constexpr const char* BusyRefusal = "bufe_foglalt";

// Returns false for the same reason: inside a unit it is the value that rolls the transaction
// back. Before the unit starts, Sell uses it only for the message key.
bool refuse(SaleResult& r, const char* key) {
    r.messageKey = QString::fromLatin1(key);
    return false;
}

// The amount is signed: negative debits the client, positive credits him. A client without a row
// counts as an error here, so money that found no balance to go to rolls the unit back instead of
// being lost.
bool balanceChanged(StatementRunner& db, int clientId, Money amount) {
    QString err;
    const BalanceChange c = ChangeBalance(db.connection(), ClientBalance, clientId, amount, &err);
    if (c == BalanceChange::Changed)
        return true;
    db.setError(c == BalanceChange::NoRow ? QStringLiteral("No client %1 for the balance").arg(clientId)
                                          : err);
    return false;
}

} // namespace

// ---- Modes --------------------------------------------------------------------------------------------

int BuffetMode::CashTypeOf(int mode) {
    // Modes that do not stand for exactly one means of payment give 0: the balance books no cash
    // item, and a mixed payment takes its types from its parts.
    switch (mode) {
    case Cash:
        return CashType::BuffetCash;
    case Card:
        return CashType::BuffetCard;
    case HealthFund:
        return CashType::BuffetHealthFund;
    case Transfer:
        return CashType::BuffetTransfer;
    case Voucher:
        return CashType::BuffetVoucher;
    case HolidayCheque:
        return CashType::BuffetHolidayCheque;
    default:
        return 0;
    }
}

// A mixed payment and an unknown mode have no key here and give a null string, which the caller
// has to expect.
QString BuffetMode::PaidKeyOf(int mode) {
    switch (mode) {
    case Balance:
        return QStringLiteral("pz_buf_ue");
    case Cash:
        return QStringLiteral("pz_buf_kp");
    case Card:
        return QStringLiteral("pz_buf_ban");
    case HealthFund:
        return QStringLiteral("pz_buf_ege");
    case Transfer:
        return QStringLiteral("pzb_utal");
    case Voucher:
        return QStringLiteral("pzb_utalv");
    case HolidayCheque:
        return QStringLiteral("pz_buf_ud");
    default:
        return QString();
    }
}

Money CartTotals::rounded() const {
    // An empty total skips the rounding; any other amount comes back as a whole number, since it
    // is built with fromInt.
    if (total.isZero())
        return Money();
    return Money::fromInt(RoundTo5(total.units() / Money::Scale));
}

// ---- Pricing ------------------------------------------------------------------------------------------

BuffetService::BuffetService(DbConnection& connection) : m_db(connection) {}

// Works on the price of one piece. AddItem multiplies the resulting sums by the quantity later, so
// nothing here may depend on how many are bought.
DiscountSums BuffetService::ApplyGlobalDiscounts(Money categoryPrice, const QList<DiscountRule>& rules) {
    return SumDiscounts(categoryPrice, rules);
}

// Fills everything in the line but the store, which the caller has to set before AddItem accepts
// it. On false the line is left as it was. Client 0 can be priced too, without a points group,
// although AddItem refuses him afterwards.
bool BuffetService::PriceProduct(PriceService& prices, int clientId, int productId, CartLineInput* line) {
    bool known = true;
    const int points = clientId ? prices.PointsGroupOf(clientId, &known) : 0;
    // A failed lookup of the points group ends the pricing, because going on with group 0 could
    // give the client a wrong price without anyone noticing.
    if (!known || productId == 0)
        return false;
    const PriceOutcome p = prices.GetArticlePrice(clientId, productId, points);
    ProductService products(connection());
    line->clientId = clientId;
    line->productId = productId;
    line->vatId = products.GetVatId(productId);
    line->minutes = products.GetMinutes(productId);
    line->category = p.category;
    line->sums = ApplyGlobalDiscounts(p.price, p.rules);
    line->quantity = Money::fromInt(1);
    return true;
}

// ---- The cart -----------------------------------------------------------------------------------------

AddItemResult BuffetService::AddItem(const DeskInfo& desk, const CartLineInput& in, bool stockBelowZero) {
    AddItemResult r;
    m_db.clearError();
    // The first condition that holds gives the message: with neither a client nor a quantity, the
    // operator is asked for the client first.
    const char* refusal = in.clientId == 0       ? "bufeuid"
                          : in.quantity.isZero() ? "b_nomenny"
                          : in.productId == 0    ? "b_notid"
                          : in.storeId == 0      ? "b_norakt"
                                                 : nullptr;
    if (refusal) {
        r.messageKey = QString::fromLatin1(refusal);
        return r;
    }
    // A timed product is sold one per line: a quantity of 3 with minutes set is taken as 1, and
    // the sums below are computed from that 1.
    const Money quantity = in.minutes != 0 ? Money::fromInt(1) : in.quantity;
    if (!stockBelowZero) {
        // The sale tests the stock again under a lock; this only spares the operator a cart that
        // cannot be sold.
        StockService stock(connection());
        bool found = false;
        // Only the quantity being added is compared, not what the cart already holds. With 5 on
        // hand and 4 in the cart, 3 more pass here (5 - 3 = 2), and Sell, which adds up the whole
        // cart, refuses the 7.
        const Money onHand = stock.StockOf(in.storeId, in.productId, &found);
        if (!found) {
            r.error = stock.lastError();
            return r;
        }
        // Taking the last piece is allowed: 3 on hand and 3 wanted leave 0, which is not below
        // zero.
        if (onHand - quantity < Money()) {
            r.messageKey = QStringLiteral("minmenny");
            return r;
        }
    }
    ProductService products(connection());
    const Money price = in.sums.price;
    // The net price is fixed per piece first and multiplied afterwards, so the line's net is
    // always the stored piece price times the quantity. The same piece price is also the key by
    // which a line is merged below.
    const Money net = Money::fromDouble(products.NetFromGross(price.toDouble(), in.vatId));
    const Money netLine = MultiplyExact(net, quantity);
    const Money gross = MultiplyExact(price, quantity);
    const Money rebate = MultiplyExact(in.sums.rebate, quantity);
    // What the customer saves on the whole line against the category price: at a category price of
    // 500, a price of 450 and a quantity of 2 it is 1000 - 900 = 100.
    const Money discount = MultiplyExact(in.sums.categoryPrice, quantity) - gross;

    QString err;
    const bool ok = RunInTransaction(
        connection(),
        [&](Transaction&) {
            // The body may run again after a deadlock or a lock wait, so whatever an earlier
            // attempt left in the result or in the runner is cleared at its start.
            m_db.clearError();
            r.lineId = 0;
            r.merged = false;
            // The client's row first: it orders every change of his cart, at any desk, and the cart is
            // then read without locking its index, so that desks serving other clients never wait for
            // this one.
            if (!lockCart(in.clientId))
                return false;
            // Lines are merged only when client, product, store and net piece price all agree. The
            // same product at another price, after a change of discount for instance, gets a line
            // of its own, as one line can hold only one piece price.
            const bool hit =
                m_db.select(Sql(QStringLiteral("select bt_id from kv_bufe_temp where bt_userid = ?"
                                               " and bt_cikk = ? and bt_raktar = ? and bt_enetto = ?"
                                               " order by bt_id limit 1"),
                                {in.clientId, in.productId, in.storeId, net}));
            // The select gives false both for no row and for a failure; only the error text tells
            // them apart. Without this test a failed read would go on to insert a second line.
            if (!hit && !m_db.error().isEmpty())
                return false;
            if (hit) {
                r.lineId = m_db.q().toInt(QStringLiteral("bt_id"));
                r.merged = true;
                // The existing line is reported as merged, with its quantity and sums unchanged.
                if (in.minutes != 0)
                    return true; // a timed product stays at one per line
                // Only the quantity and the line sums grow. The piece prices and discount rates
                // stay as first stored, which fits the new quantity because the net piece price
                // was matched above.
                if (!m_db.modify(
                        Sql(QStringLiteral(
                                "update kv_bufe_temp set bt_date = NOW(), bt_menny = ROUND(bt_menny + ?, 4),"
                                " bt_netto = ROUND(bt_netto + ?, 4), bt_brutto = ROUND(bt_brutto + ?, 4),"
                                " bt_visszaforgat = ROUND(bt_visszaforgat + ?, 4),"
                                " bt_kedvezmeny = ROUND(bt_kedvezmeny + ?, 4) where bt_id = ?"),
                            {quantity, netLine, gross, rebate, discount, r.lineId})))
                    return false;
                if (m_db.rowsAffected() > 0)
                    return true;
                r.lineId = 0; // sold meanwhile: the quantity goes on a line of its own
                r.merged = false;
            }
            // The row holds both the line sums (bt_netto, bt_brutto, bt_visszaforgat,
            // bt_kedvezmeny) and the values of one piece they came from. Sell copies these columns
            // unchanged into the sale, so no price is computed again at the till.
            if (!m_db.insert(
                    Sql(QStringLiteral(
                            "insert into kv_bufe_temp (bt_userid, bt_cikk, bt_date, bt_enetto, bt_ebrutto,"
                            " bt_menny, bt_netto, bt_brutto, bt_afa, bt_visszaforgat, bt_kedvezmeny,"
                            " bt_arkat, bt_raktar, bt_kedv, bt_kedvo, bt_vkedv, bt_vkedvo, bt_akar,"
                            " bt_visszaear, kv_klubid) values (?, ?, NOW(), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                            " ?, ?, ?, ?, ?, ?, ?)"),
                        {in.clientId, in.productId, net, price, quantity, netLine, gross, in.vatId, rebate,
                         discount, in.category, in.storeId, in.sums.percent, in.sums.amount,
                         in.sums.rebatePercent, in.sums.rebateAmount, in.sums.categoryPrice, in.sums.rebate,
                         desk.clubId})))
                return false;
            r.lineId = m_db.lastInsertId();
            // Without an id the caller could not address the line, so the insert is rolled back.
            return r.lineId != 0;
        },
        err);
    r.ok = ok;
    if (!ok) {
        // A lock conflict that outlasted the retries becomes a message for the operator; any other
        // failure keeps its technical text, the statement's own before that of the transaction.
        if (DbConnection::isRetryableCode(connection().lastErrorCode()))
            r.messageKey = QString::fromLatin1(BusyRefusal);
        else
            r.error = m_db.error().isEmpty() ? err : m_db.error();
        // The insert or update was rolled back, so an id from the failed attempt would point to
        // nothing.
        r.lineId = 0;
        r.merged = false;
    }
    return r;
}

// Deleting a line that is already gone counts as success, so two desks removing the same line both
// get true.
bool BuffetService::DeleteItem(int lineId) {
    m_db.clearError();
    QString err;
    const bool ok = RunInTransaction(
        connection(),
        [&](Transaction&) {
            m_db.clearError();
            // The line's client orders it with his sale: a line is never taken out of a sale under way.
            if (!m_db.select(
                    Sql(QStringLiteral("select bt_userid from kv_bufe_temp where bt_id = ?"), {lineId})))
                return m_db.error().isEmpty(); // gone already
            // The owner is read without a lock, only to learn which client's row to write. The
            // delete then names the owner again, so it takes out the line only if it still belongs
            // to the client whose row is held.
            const int client = m_db.q().toInt(QStringLiteral("bt_userid"));
            return lockCart(client) &&
                   m_db.remove(
                       Sql(QStringLiteral("delete from kv_bufe_temp where bt_id = ? and bt_userid = ?"),
                           {lineId, client}));
        },
        err);
    // A failure of the transaction itself, such as the commit, leaves no text in the runner; it is
    // put there so that callers find the reason in one place.
    if (!ok && m_db.error().isEmpty())
        m_db.setError(err);
    return ok;
}

// Call this inside a transaction and before touching the cart: the row stays locked until that
// transaction ends, which makes other changes of the same cart wait. Raising the counter matters,
// since an update that leaves a row's values as they were writes nothing. Client 0 has no row, so
// nothing is ordered for him.
bool BuffetService::lockCart(int clientId) {
    if (clientId == 0)
        return true;
    // A write, not a locking read: on the nodes of a cluster two units are ordered only where both
    // write one row. An unknown client's cart is nobody else's either.
    return m_db.modify(
        Sql(QStringLiteral("update kv_users set u_kosarrev = u_kosarrev + 1 where u_id = ?"), {clientId}));
}

// Reads without a lock, for display; Sell adds up the locked lines itself. An empty cart gives ok
// with zero sums, because the sum over no rows still returns one row, while a failed read leaves
// ok false.
CartTotals BuffetService::Totals(int clientId) {
    CartTotals t;
    m_db.clearError();
    if (!m_db.select(
            Sql(QStringLiteral("select IFNULL(SUM(bt_brutto),0) as s, IFNULL(SUM(bt_visszaforgat),0) as v"
                               " from kv_bufe_temp where bt_userid = ?"),
                {clientId})))
        return t;
    t.ok = true;
    t.total = m_db.q().money(QStringLiteral("s"));
    t.rebate = m_db.q().money(QStringLiteral("v"));
    return t;
}

// False also when the query fails, so a caller that must be sure the cart is empty has to look at
// the runner's error as well.
bool BuffetService::HasOpenCart(int clientId) {
    m_db.clearError();
    return m_db.select(
        Sql(QStringLiteral("select 1 from kv_bufe_temp where bt_userid = ? limit 1"), {clientId}));
}

// ---- The sale -----------------------------------------------------------------------------------------

Money BuffetService::AmountToBook(Money total, const SaleRequest& q) {
    // Cash follows roundTotal alone, the other means need roundEveryTotal as well, and a sale from
    // the balance is never rounded. With only roundTotal set, a cash sale is rounded while the
    // same cart paid by card is booked to the exact amount.
    bool round = false;
    if (q.mode == BuffetMode::Cash)
        round = q.roundTotal;
    else if (q.mode != BuffetMode::Balance)
        round = q.roundTotal && q.roundEveryTotal;
    if (!round)
        return total;
    CartTotals t;
    t.total = total;
    return t.rounded();
}

// Wraps the work of a sale or a reversal in one transaction. The work returns true to commit and
// false to roll back, leaving either a message key in r or an error in m_db; this method turns
// that into the final result. The work may run more than once, so it must not rely on anything
// left from an earlier run.
bool BuffetService::runUnit(SaleResult& r, const std::function<bool()>& work) {
    m_db.clearError();
    r = SaleResult();
    // Refused before a transaction is opened, so a read-only connection never gets as far as the
    // first locking write.
    if (connection().readOnly()) {
        r.messageKey = QString::fromLatin1(ReadOnlyRefusal);
        return false;
    }
    QString err;
    const bool ok = RunInTransaction(
        connection(),
        [&](Transaction&) {
            m_db.clearError();
            // Each attempt starts from an empty result; otherwise parts booked in a rolled-back
            // attempt would be listed twice.
            r = SaleResult();
            return work();
        },
        err);
    if (ok) {
        r.ok = true;
        return true;
    }
    // A refusal set by the work itself comes first; the busy message is used only when there is
    // none and the last error was a lock conflict.
    if (r.messageKey.isEmpty() && DbConnection::isRetryableCode(connection().lastErrorCode())) {
        // Another desk's unit still held what this one needed after every retry: said in our words
        // (the server's text goes to the log with the statement).
        r.messageKey = QString::fromLatin1(BusyRefusal);
    } else if (r.messageKey.isEmpty()) {
        r.error = m_db.error().isEmpty() ? err : m_db.error();
        // The work can return false without any text, for example when an insert gives no id. The
        // caller still gets a reason.
        if (r.error.isEmpty())
            r.error = QStringLiteral("The sale was rolled back");
    }
    // Nothing of a unit that did not commit stays.
    r.ok = false;
    // These ids belong to rows that were rolled back; a caller that kept them could open or print
    // a sale that does not exist.
    r.saleId = 0;
    r.parts.clear();
    r.lines = 0;
    return false;
}

// Sells exactly the lines that are in the client's cart when his row is locked. The refusals that
// need no database come first, outside the transaction; inside it the order is register, client,
// cart lines, stock, and only then the writes.
SaleResult BuffetService::Sell(const DeskInfo& desk, const SaleRequest& q) {
    SaleResult r;
    // A register is needed even for a sale from the balance, since the head stores it in
    // bh_penztar.
    if (q.registerId == 0)
        return refuse(r, "e_nopz"), r;
    if (q.mode == BuffetMode::Balance && q.clientId == 0)
        return refuse(r, "ueki_nou"), r;
    // A mode outside the range would have no means to book, so the sale would be written without
    // its money.
    if (q.mode < BuffetMode::Balance || q.mode > BuffetMode::HolidayCheque)
        return refuse(r, "bufe_chg"), r;
    runUnit(r, [&] {
        // Made anew in each attempt, so that a message from a rolled-back one cannot be reported
        // for the next.
        CashBook book(connection(), desk);
        // 1. The register first, where money is booked on it.
        if (q.mode != BuffetMode::Balance && book.LockRegister(q.registerId) == 0)
            return bookFailed(book, r, m_db);

        // 2. The client's row, then his cart's lines by their ids: exactly these lines are sold (a line
        //    another desk adds meanwhile waits for the client's row, and stays in the cart). The cart's
        //    index is never locked, so that desks serving other clients never wait for this one.
        if (!lockCart(q.clientId))
            return false;
        if (!m_db.select(
                Sql(QStringLiteral("select bt_id from kv_bufe_temp where bt_userid = ? order by bt_id"),
                    {q.clientId})))
            return m_db.error().isEmpty() ? refuse(r, "bufe_nm") : false;
        // The ids are collected first because the select for each line below replaces the rows
        // that m_db.q() holds.
        QList<int> cart;
        for (DataSet& c = m_db.q(); !c.eof(); c.next())
            cart << c.toInt(QStringLiteral("bt_id"));
        // Each line by its own key: a list of keys would lock the gaps between them too, where the lines
        // that desks add to other clients' carts meanwhile go (and on a cluster it would end this unit
        // whenever another node adds one there).
        QList<int> ids;
        // Stock movements, totals and the rebate are taken from the same locked rows that are
        // copied into the sale, so the four cannot differ.
        QList<StockLine> lines;
        Money total, rebate;
        for (const int id : cart) {
            if (!m_db.select(Sql(QStringLiteral("select bt_id, bt_cikk, bt_raktar, bt_menny, bt_brutto,"
                                                " bt_visszaforgat from kv_bufe_temp where bt_id = ? and"
                                                " bt_userid = ? for update"),
                                 {id, q.clientId}))) {
                if (!m_db.error().isEmpty())
                    return false;
                continue; // taken out meanwhile
            }
            const DataSet& c = m_db.q();
            ids << id;
            lines << StockLine{c.toInt(QStringLiteral("bt_raktar")), c.toInt(QStringLiteral("bt_cikk")),
                               c.money(QStringLiteral("bt_menny"))};
            total += c.money(QStringLiteral("bt_brutto"));
            rebate += c.money(QStringLiteral("bt_visszaforgat"));
        }
        // The cart had lines at the first read, but all of them may have gone before they were
        // locked; a head without lines is not written.
        if (ids.isEmpty())
            return refuse(r, "bufe_nm");
        // An optional callback, run while the cart's locks are held and once in every attempt that
        // gets this far.
        if (afterCartLocked)
            afterCartLocked();
        const Money amount = AmountToBook(total, q);
        // The parts have to add up to the amount after rounding, not to the cart's total. If a
        // total of 1232 is rounded to 1230, parts of 1000 and 230 pass and parts of 1000 and 232
        // are refused.
        if (q.mode == BuffetMode::Mixed) {
            Money parts;
            for (const auto& [type, part] : q.parts)
                parts += part;
            if (parts != amount)
                return refuse(r, "bufe_chg");
        }

        // 3. The balance tested under the client's lock, in this unit.
        if (q.clientId != 0) {
            Money balance;
            if (!m_db.readMoney(ClientBalance, q.clientId, &balance) && !m_db.error().isEmpty())
                return false;
        }
        // The exact total is tested and later debited; it equals the head's amount because this
        // mode is never rounded. The rebate is credited only afterwards, so it does not help the
        // client to reach the total.
        if (q.mode == BuffetMode::Balance) {
            ClientService clients(connection());
            if (!clients.CanDebitBalance(q.clientId, total)) {
                // False from CanDebitBalance means either a failed query or too little cover. Only
                // the second is a refusal the operator can act on.
                if (!clients.lastError().isEmpty()) {
                    m_db.setError(clients.lastError());
                    return false;
                }
                return refuse(r, "ue_limit");
            }
        }

        // 4. The stock rows in store and product order, tested when stock may not go below 0.
        std::stable_sort(lines.begin(), lines.end(), byStoreAndProduct);
        StockService stock(connection());
        if (!q.stockBelowZero) {
            // One product may stand on several lines at different prices, so the quantities are
            // added up per store and product before the test. Two lines of 3 with 5 on hand would
            // each pass alone, but together they need 6. The map runs through its keys in the same
            // order as the sorted lines.
            QMap<std::pair<int, int>, Money> wanted;
            for (const StockLine& l : lines)
                wanted[{l.store, l.product}] += l.quantity;
            for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
                bool found = false;
                const Money onHand = stock.StockOf(it.key().first, it.key().second, &found);
                if (!found && !stock.lastError().isEmpty()) {
                    m_db.setError(stock.lastError());
                    return false;
                }
                // A product without a stock row is refused like one that has run out; with
                // stockBelowZero set this test is skipped altogether.
                if (!found || onHand - it.value() < Money())
                    return refuse(r, "minmenny");
            }
        }

        // The head, the lines copied from the locked cart lines, and exactly those deleted.
        if (!m_db.insert(
                Sql(QStringLiteral("insert into kv_bufehead (bh_user, bh_date, bh_summa, bh_stornozott,"
                                   " bh_storno, bh_stornodate, bh_login, bh_kp, bh_visszaforgat,"
                                   " bh_penztar, bh_penztetel, kv_klubid)"
                                   " values (?, NOW(), ROUND(?, 4), 0, 0, NULL, ?, ?, ROUND(?, 4), ?, 0, ?)"),
                    {q.clientId, amount, txt(desk.login), q.mode, rebate, q.registerId, desk.clubId})))
            return false;
        // The head is written first because the lines and the cash items carry its id. Its own
        // bh_penztetel stays 0 until the cash item exists and is filled in at the end.
        r.saleId = m_db.lastInsertId();
        if (r.saleId == 0)
            return false;
        // Line by line, by key, as they were locked.
        for (const int id : ids)
            if (!m_db.insert(
                    Sql(QStringLiteral("insert into kv_bufe (b_head, b_userid, b_cikk, b_date, b_enetto,"
                                       " b_ebrutto, b_menny, b_netto, b_brutto, b_afa, b_visszaforgat,"
                                       " b_kedvezmeny, b_arkat, b_raktar, b_kedv, b_kedvo, b_vkedv,"
                                       " b_vkedvo, b_akar, b_visszaear, kv_klubid, b_ervenyes, b_szamla)"
                                       " select ?, bt_userid, bt_cikk, bt_date, bt_enetto, bt_ebrutto,"
                                       " bt_menny, bt_netto, bt_brutto, bt_afa, bt_visszaforgat,"
                                       " bt_kedvezmeny, bt_arkat, bt_raktar, bt_kedv, bt_kedvo, bt_vkedv,"
                                       " bt_vkedvo, bt_akar, bt_visszaear, ?, 1, 0 from kv_bufe_temp"
                                       " where bt_id = ?"),
                        {r.saleId, desk.clubId, id})) ||
                !m_db.remove(Sql(QStringLiteral("delete from kv_bufe_temp where bt_id = ?"), {id})))
                return false;
        // Stock is moved also when it may go below zero; that setting only leaves out the test
        // above.
        for (const StockLine& l : lines)
            if (!stock.ChangeStock(l.product, l.store, -l.quantity, desk)) {
                m_db.setError(stock.lastError());
                return false;
            }

        // 5. The money: one cash item per means, none from the balance (which is debited).
        QList<std::pair<int, Money>> toBook;
        // A mixed payment books one item for each means with an amount, in the fixed order
        // whatever the order of the request. With 230 in cash and 1000 by card the card item comes
        // first and the cash item last, so the head will point to the cash item.
        if (q.mode == BuffetMode::Mixed) {
            for (int type : MixedBookingOrder) {
                const Money part = GetAmountOfType(q.parts, type);
                if (!part.isZero())
                    toBook.append({type, part});
            }
        } else if (q.mode != BuffetMode::Balance) {
            toBook.append({BuffetMode::CashTypeOf(q.mode), amount});
        }
        for (const auto& [type, part] : toBook) {
            // The item carries the sale's id, which is how a reversal later finds the several
            // items of a mixed payment.
            const int item =
                book.AddEntry(q.registerId, q.clientId, part, QStringLiteral("-"), type, r.saleId);
            if (item == 0)
                return bookFailed(book, r, m_db);
            r.parts.append(BookedPart{type, part, item});
        }
        // With a single means the last item is the only one, and the reversal relies on finding it
        // here. A sale from the balance has no item and keeps 0.
        if (!r.parts.isEmpty() &&
            !m_db.modify(Sql(QStringLiteral("update kv_bufehead set bh_penztetel = ? where bh_id = ?"),
                             {r.parts.last().cashItemId, r.saleId})))
            return false;
        // The debit and the rebate are two separate changes: a sale of 1000 from the balance with
        // a rebate of 50 changes it by -1000 and then by +50. With the other means only the rebate
        // reaches the balance.
        if (q.mode == BuffetMode::Balance && !balanceChanged(m_db, q.clientId, -total))
            return false;
        if (!rebate.isZero() && !balanceChanged(m_db, q.clientId, rebate))
            return false;
        r.amount = amount;
        r.rebate = rebate;
        r.lines = int(ids.size());
        return true;
    });
    return r;
}

// ---- The reversal -------------------------------------------------------------------------------------

SaleResult BuffetService::StornoSale(const DeskInfo& desk, int saleId, int screenRegisterId,
                                     bool ownClubOnly) {
    // A reversal deletes nothing. It writes a counter-head with negated lines, links the two heads
    // to each other and books counter-items for the money, so the original sale stays readable.
    SaleResult r;
    // No sale selected: the result comes back without a message key or an error, and nothing has
    // been touched.
    if (saleId == 0)
        return r;
    runUnit(r, [&] {
        CashBook book(connection(), desk);
        // Where the sale's money was booked decides the register, locked before the head.
        if (!m_db.select(
                Sql(QStringLiteral("select bh_kp, bh_penztar, kv_klubid from kv_bufehead where bh_id = ?"),
                    {saleId})))
            return m_db.error().isEmpty() ? refuse(r, "ebu_all") : false;
        // Read without a lock, only to find out which register to lock first. The mode is compared
        // again once the head is locked.
        const int mode = m_db.q().toInt(QStringLiteral("bh_kp"));
        const int saleRegister = m_db.q().toInt(QStringLiteral("bh_penztar"));
        if (ownClubOnly && m_db.q().toInt(QStringLiteral("kv_klubid")) != desk.clubId)
            return refuse(r, "stornown");
        // The registers are locked before the head; a closed one is refused only after the sale's own
        // refusals, which come first.
        int registerId = 0;
        // Remembers the refusal instead of giving it at once. If the sale was reversed already and
        // its register is closed too, the operator is told about the reversal, which is the reason
        // that will not pass.
        bool noRegister = false;
        if (mode != BuffetMode::Balance) {
            registerId = book.ReversalRegister(saleRegister, screenRegisterId);
            if (registerId == 0) {
                // Register 0 with an error text is a failed query and ends the unit here; without
                // one it is a refusal that can wait.
                if (!book.lastError().isEmpty())
                    return bookFailed(book, r, m_db);
                noRegister = true;
            }
        }

        // The head locked and tested again: a second reversal, here or at another desk, finds it done.
        if (!m_db.select(
                Sql(QStringLiteral("select bh_user, bh_summa, bh_storno, bh_stornozott, bh_penztetel,"
                                   " bh_visszaforgat, bh_kp from kv_bufehead where bh_id = ? for update"),
                    {saleId})))
            return m_db.error().isEmpty() ? refuse(r, "ebu_all") : false;
        const DataSet& h = m_db.q();
        // The first flag marks a counter-head, the second a sale that has been reversed. Testing
        // both means a sale can be reversed only once and a reversal cannot itself be reversed.
        if (h.toInt(QStringLiteral("bh_storno")) != 0 || h.toInt(QStringLiteral("bh_stornozott")) != 0)
            return refuse(r, "ebu_all");
        if (noRegister)
            return bookFailed(book, r, m_db);
        // The mode decided whether a register was locked at all, so going on with another one
        // could book money on a register this unit does not hold.
        if (h.toInt(QStringLiteral("bh_kp")) != mode) {
            m_db.setError(QStringLiteral("The sale changed during its reversal"));
            return false;
        }
        // Copied out now, because h refers to the runner's current rows and the statements below
        // use the same runner.
        const int client = h.toInt(QStringLiteral("bh_user"));
        const Money summa = h.money(QStringLiteral("bh_summa"));
        const Money rebate = h.money(QStringLiteral("bh_visszaforgat"));
        const int saleItem = h.toInt(QStringLiteral("bh_penztetel"));

        // The counter-head, the sale marked, the counter-lines.
        if (!m_db.insert(
                Sql(QStringLiteral("insert into kv_bufehead (bh_user, bh_date, bh_summa, bh_stornozott,"
                                   " bh_storno, bh_stornodate, bh_login, bh_elozmeny, bh_kovetkezmeny,"
                                   " bh_kp, bh_visszaforgat, bh_penztar, bh_penztetel, kv_klubid)"
                                   " select bh_user, NOW(), -bh_summa, 0, 1, NOW(), bh_login, bh_id, 0,"
                                   " bh_kp, -bh_visszaforgat, bh_penztar, 0, ? from kv_bufehead"
                                   " where bh_id = ?"),
                    {desk.clubId, saleId})))
            return false;
        // The counter-head keeps the buyer, seller, mode and register of the sale but gets the
        // club of this desk. Its bh_elozmeny points back to the sale, and the update below sets
        // bh_kovetkezmeny on the sale to point forward.
        const int counter = m_db.lastInsertId();
        if (counter == 0)
            return false;
        // From here on a later attempt to reverse this sale is refused by the flag test above.
        if (!m_db.modify(Sql(QStringLiteral("update kv_bufehead set bh_stornozott = 1, bh_storno = 0,"
                                            " bh_stornodate = NOW(), bh_kovetkezmeny = ? where bh_id = ?"),
                             {counter, saleId})))
            return false;
        // Quantities and line sums change sign while the piece prices stay: 2 pieces at 450 become
        // -2 pieces, still at 450, with a gross of -900. Sums over sale and reversal together thus
        // come to zero.
        if (!m_db.insert(
                Sql(QStringLiteral("insert into kv_bufe (b_head, b_userid, b_cikk, b_date, b_enetto,"
                                   " b_ebrutto, b_menny, b_netto, b_brutto, b_afa, b_visszaforgat,"
                                   " b_kedvezmeny, b_arkat, b_raktar, b_kedv, b_kedvo, b_vkedv, b_vkedvo,"
                                   " b_akar, b_visszaear, kv_klubid, b_ervenyes, b_szamla)"
                                   " select ?, b_userid, b_cikk, NOW(), b_enetto, b_ebrutto, -b_menny,"
                                   " -b_netto, -b_brutto, b_afa, -b_visszaforgat, b_kedvezmeny, b_arkat,"
                                   " b_raktar, b_kedv, b_kedvo, b_vkedv, b_vkedvo, b_akar, b_visszaear, ?,"
                                   " b_ervenyes, 0 from kv_bufe where b_head = ? order by b_id"),
                    {counter, desk.clubId, saleId})))
            return false;

        // The stock back, in store and product order.
        if (!m_db.select(Sql(QStringLiteral("select b_raktar, b_cikk, b_menny from kv_bufe where b_head = ?"
                                            " order by b_raktar, b_cikk, b_id"),
                             {counter})) &&
            !m_db.error().isEmpty())
            return false;
        // Read back from the counter-lines, so the quantities are negative: a line of -2 is
        // negated again below and puts 2 pieces back into its store.
        QList<StockLine> lines;
        for (DataSet& c = m_db.q(); !c.eof(); c.next())
            lines << StockLine{c.toInt(QStringLiteral("b_raktar")), c.toInt(QStringLiteral("b_cikk")),
                               c.money(QStringLiteral("b_menny"))};
        StockService stock(connection());
        for (const StockLine& l : lines)
            if (!stock.ChangeStock(l.product, l.store, -l.quantity, desk)) {
                m_db.setError(stock.lastError());
                return false;
            }

        // The money back: every cash item of the sale, each linked to its counter-item.
        if (mode == BuffetMode::Balance && !balanceChanged(m_db, client, summa))
            return false;
        // The two lists run in parallel: items[i] is the original cash item whose type and amount
        // are in parts[i]. Whatever is added to one has to be added to the other.
        QList<std::pair<int, Money>> parts; // (type, amount) of the sale's items
        QList<int> items;
        if (mode == BuffetMode::Mixed) {
            // The head can name only one item, so a mixed sale is searched type by type. A means
            // that was not used has no item and is skipped, and the amounts come from the items
            // themselves rather than from the head.
            for (int type : StornoOrder) {
                const int item = FindCashItem(saleId, type);
                if (item == 0) {
                    if (!m_db.error().isEmpty())
                        return false;
                    continue;
                }
                CashItem ci;
                // The item is locked before its counter-item is booked; one that the cash book
                // will not release stops the whole reversal.
                if (!book.LockForReversal(item, &ci))
                    return bookFailed(book, r, m_db);
                parts.append({type, ci.amount});
                items << item;
            }
        } else if (mode != BuffetMode::Balance) {
            CashItem ci;
            // A sale paid by one means needs the item named in its head. Without it the unit
            // fails, since going on would put the goods back but leave the money in the register.
            if (saleItem == 0 || !book.LockForReversal(saleItem, &ci)) {
                if (saleItem == 0)
                    m_db.setError(QStringLiteral("The sale has no cash item"));
                return saleItem == 0 ? false : bookFailed(book, r, m_db);
            }
            parts.append({ci.type, summa});
            items << saleItem;
        }
        // The counter-items are booked on the register chosen above and belong to the
        // counter-head, not to the sale. A cash part of 230 is booked as -230, and the original is
        // then marked with the id of its counter-item. For a sale from the balance the lists are
        // empty and nothing is booked.
        for (int i = 0; i < parts.size(); ++i) {
            const int item = book.AddEntry(registerId, client, -parts[i].second, QStringLiteral("-"),
                                           parts[i].first, counter);
            if (item == 0 || !book.MarkStorno(items[i], item))
                return bookFailed(book, r, m_db);
            r.parts.append(BookedPart{parts[i].first, -parts[i].second, item});
        }
        // Takes back the rebate credited at the sale. For the sale of 1000 with a rebate of 50 the
        // balance gets +1000 and -50, the exact opposite of what the sale did.
        if (!rebate.isZero() && !balanceChanged(m_db, client, -rebate))
            return false;
        // Kept in the same way as for a sale, so the counter-head also leads to its cash item.
        if (!r.parts.isEmpty() &&
            !m_db.modify(Sql(QStringLiteral("update kv_bufehead set bh_penztetel = ? where bh_id = ?"),
                             {r.parts.last().cashItemId, counter})))
            return false;
        // The id is that of the counter-head, not of the sale passed in, and the amounts are
        // negative, so the caller can show or print the reversal itself.
        r.saleId = counter;
        r.amount = -summa;
        r.rebate = -rebate;
        r.lines = int(lines.size());
        return true;
    });
    return r;
}

// ---- The sales list ----------------------------------------------------------------------------------

Sql BuffetService::SaleListSql(int buyerId, const QString& seller, QDate from, QDate to, int clubId) {
    // The constant condition lets each filter be added with "and", whichever of them are set; the
    // values have to be appended in the same order as their question marks. The outer join keeps
    // sales without a client in the list, with a name of a single space.
    QString sql = QStringLiteral(
        "select kv_bufehead.*, u_id, concat(IFNULL(u_vezeteknev,''), ' ', IFNULL(u_keresztnev,'')) as name,"
        " DATE_FORMAT(bh_date, '%Y.%m.%d') as bd, TIME_FORMAT(bh_date, '%H:%i:%s') as bt"
        " from kv_bufehead left outer join kv_users on bh_user = u_id where 1 = 1");
    QVariantList values;
    if (buyerId != 0) {
        sql += QStringLiteral(" and bh_user = ?");
        values << buyerId;
    }
    if (!seller.isEmpty()) {
        sql += QStringLiteral(" and bh_login = ?");
        values << seller;
    }
    // The end is the day after the last one, exclusive, because bh_date also holds the time: from
    // the 1st to the 3rd asks for less than the 4th and so includes the whole of the 3rd. Unless
    // both days are valid there is no day filter at all.
    if (from.isValid() && to.isValid()) {
        sql += QStringLiteral(" and bh_date >= ? and bh_date < ?");
        values << from.toString(Qt::ISODate) << to.addDays(1).toString(Qt::ISODate);
    }
    if (clubId != 0) {
        sql += QStringLiteral(" and kv_bufehead.kv_klubid = ?");
        values << clubId;
    }
    // Newest first; the id settles the order of sales made in the same second, so the list does
    // not change between two openings.
    sql += QStringLiteral(" order by bh_date desc, bh_id desc");
    return Sql(sql, values);
}

// ---- For other subsystems -----------------------------------------------------------------------------

bool BuffetService::GetItemNetAndVat(int lineId, float* vatPercent, double* netPrice) {
    // Both pointers must be valid, as they are written before the query; on false they hold 0. The
    // price is that of one piece, not of the line.
    m_db.clearError();
    *vatPercent = 0;
    *netPrice = 0;
    // The outer join still returns the net price of a line whose VAT id has no row in kv_afa.
    if (!m_db.select(Sql(QStringLiteral("select b_enetto, afa_percent from kv_bufe left outer join kv_afa"
                                        " on b_afa = afa_id where b_id = ?"),
                         {lineId})))
        return false;
    *vatPercent = float(m_db.q().toDouble(QStringLiteral("afa_percent")));
    *netPrice = m_db.q().toDouble(QStringLiteral("b_enetto"));
    return true;
}

// Looks only at items not yet reversed and takes the oldest. 0 means either no such item or a
// failed query; the error is cleared on entry, so the caller can tell the two apart by it right
// after the call.
int BuffetService::FindCashItem(int saleId, int type) {
    m_db.clearError();
    if (!m_db.select(Sql(QStringLiteral("select pt_id from kv_ptetel where pt_okid = ? and pt_type = ?"
                                        " and pt_storno = 0 order by pt_id limit 1"),
                         {saleId, type})))
        return 0;
    return m_db.q().toInt(QStringLiteral("pt_id"));
}

Money BuffetService::GetAmountOfType(const QList<std::pair<int, Money>>& parts, int type) {
    // The first entry of the type decides; further entries of the same type are not added to it. A
    // missing type gives zero, which Sell takes as a means not used.
    for (const auto& [t, amount] : parts)
        if (t == type)
            return amount;
    return Money();
}
