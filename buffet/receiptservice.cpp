#include "receiptservice.h"

#include "cashbook.h"
#include "dataset.h"
#include "dbconnection.h"
#include "productservice.h"
#include "stockservice.h"
#include "transaction.h"

#include <QMap>
#include <algorithm>

namespace {
QString txt(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// A line of the pending receipt or of a receipt, as the commit and the storno move it.
struct MovedLine {
    int id = 0;
    int store = 0;
    int product = 0;
    Money quantity;
    Money price;
};

// The lines a select gave: id, store, product, quantity and, when it has one, the price.
QList<MovedLine> readLines(const DataSet& q) {
    QList<MovedLine> lines;
    lines.reserve(q.recordCount());
    for (int i = 0; i < q.recordCount(); ++i) {
        MovedLine l;
        l.id = q.valueAt(i, 0).toInt();
        l.store = q.valueAt(i, 1).toInt();
        l.product = q.valueAt(i, 2).toInt();
        l.quantity = Money::fromVariant(q.valueAt(i, 3));
        if (q.fieldCount() > 4)
            l.price = Money::fromVariant(q.valueAt(i, 4));
        lines << l;
    }
    return lines;
}

// Moves the stock of every line by its quantity read as a whole number, in store and product order
// (the order of every writer of stock, so that two desks lock the rows alike).
bool moveStock(StockService& stock, QList<MovedLine> lines, const DeskInfo& desk, StatementRunner& db) {
    std::sort(lines.begin(), lines.end(), [](const MovedLine& a, const MovedLine& b) {
        return std::tie(a.store, a.product, a.id) < std::tie(b.store, b.product, b.id);
    });
    for (const MovedLine& l : std::as_const(lines)) {
        if (!stock.ChangeStock(l.product, l.store, StockService::WholeQuantity(l.quantity), desk)) {
            db.setError(stock.lastError());
            return false;
        }
    }
    return true;
}

// Why the cash book refused: its key as the refusal, or its database text as the failure.
bool cashBookFailed(const CashBook& book, GoodsResult& r, StatementRunner& db) {
    if (!book.lastMessageKey().isEmpty())
        r.messageKey = book.lastMessageKey();
    else
        db.setError(book.lastError().isEmpty() ? QStringLiteral("The cash item was not booked")
                                               : book.lastError());
    return false;
}

// Books the cash item of a head for the desk login's client, text "-", on the register (locked by the
// caller), links it to the item it reverses (when one is given), and writes it into the head's
// beh_ptetel. False, with the reason in the result or in db, when any of it fails.
bool bookHeadItem(CashBook& book, StatementRunner& db, GoodsResult& r, const DeskInfo& desk, int registerId,
                  Money amount, int type, int head, int reversedItem = 0) {
    QString err;
    const int client = LoginClientId(db.connection(), desk.login, &err);
    if (!err.isEmpty()) {
        db.setError(err);
        return false;
    }
    const int item = book.AddEntry(registerId, client, amount, QStringLiteral("-"), type, head);
    if (item == 0 || (reversedItem != 0 && !book.MarkStorno(reversedItem, item)))
        return cashBookFailed(book, r, db);
    if (!db.modify(
            Sql(QStringLiteral("update kv_bevet_head set beh_ptetel = ? where beh_id = ?"), {item, head})))
        return false;
    r.cashItemId = item;
    return true;
}
} // namespace

ReceiptService::ReceiptService(DbConnection& connection, const QString& languageCode)
    : m_db(connection), m_languageCode(languageCode) {}

// ---- Lists ------------------------------------------------------------------------------------------

Sql ReceiptService::PendingListSql(const QString& login) {
    return Sql(QStringLiteral("select kv_bevet_temp.*, rakt_name, c_name from kv_bevet_temp"
                              " left outer join kv_raktarak on rakt_id = bet_raktar"
                              " left outer join kv_cikk on c_id = bet_cikk"
                              " where bet_login = ? order by bet_id desc"),
               {txt(login)});
}

Sql ReceiptService::TypeListSql(const QString& languageCode) {
    return Sql(QStringLiteral("select btyp_id, ifnull(lt_text, btyp_name) as btyp_name from kv_bevet_typ"
                              " left outer join kv_lng_text on lt_code = btyp_name and lt_lngcode = ?"
                              " order by btyp_id"),
               {txt(languageCode)});
}

Sql ReceiptService::ReceiptListSql(const QString& languageCode, bool byDay, const QDate& from,
                                   const QDate& to) {
    QString text = QStringLiteral(
        "select h.*, ifnull(st.lt_text, st_key) as allapot, h.beh_date as behd,"
        " ifnull(ty.lt_text, concat('btyp_', h.beh_typ)) as btyp_name"
        " from (select kv_bevet_head.*, case when beh_storno = 1 then 'storno'"
        " when beh_stornozott = 1 then 'stornozott' else 'normal' end as st_key from kv_bevet_head");
    QVariantList values;
    if (byDay) {
        // A range on the date, so that a day's heads are read from its index.
        text += QStringLiteral(" where beh_date >= ? and beh_date < ?");
        values << QDateTime(from, QTime(0, 0)) << QDateTime(to.addDays(1), QTime(0, 0));
    }
    text += QStringLiteral(") h left outer join kv_lng_text st on st.lt_lngcode = ? and st.lt_code = h.st_key"
                           " left outer join kv_lng_text ty on ty.lt_lngcode = ?"
                           " and ty.lt_code = concat('btyp_', h.beh_typ)"
                           " order by behd desc, h.beh_id desc");
    values << txt(languageCode) << txt(languageCode);
    return Sql(text, values);
}

Sql ReceiptService::ReceiptLinesSql(int headId) {
    return Sql(QStringLiteral("select kv_bevetelezes.*, rakt_name, c_id, c_name from kv_bevetelezes"
                              " left outer join kv_raktarak on rakt_id = be_raktar"
                              " left outer join kv_cikk on c_id = be_cikk"
                              " where be_hid = ? order by rakt_name, c_name, be_id"),
               {headId});
}

Money ReceiptService::PendingTotal(const QString& login) {
    m_db.clearError();
    if (!m_db.select(Sql(QStringLiteral("select ifnull(sum(bet_bekersum), 0) as s from kv_bevet_temp"
                                        " where bet_login = ?"),
                         {txt(login)})))
        return Money();
    return m_db.q().money(QStringLiteral("s"));
}

QDate ReceiptService::ReceiptDay(int headId) {
    m_db.clearError();
    if (!m_db.select(Sql(QStringLiteral("select beh_date from kv_bevet_head where beh_id = ?"), {headId})))
        return QDate();
    return m_db.q().value(QStringLiteral("beh_date")).toDateTime().date();
}

// ---- The pending receipt ----------------------------------------------------------------------------------

GoodsResult ReceiptService::AddPendingLine(const DeskInfo& desk, int storeId, int productId, Money quantity,
                                           Money price) {
    GoodsResult r;
    RunGoodsUnit(m_db, r, [&](Transaction&) {
        ProductService products(connection());
        const ProductService::StoreRestriction restriction = products.GetStoreRestriction(productId, storeId);
        if (!products.lastError().isEmpty()) {
            m_db.setError(products.lastError());
            return Refuse(r, "cikktobev");
        }
        if (restriction.bevet == 2)
            return Refuse(r, "cikktobev");
        if (storeId == 0)
            return Refuse(r, "bev_nor");
        if (productId == 0)
            return Refuse(r, "bev_not");
        if (quantity.isZero())
            return Refuse(r, "bev_nome");
        // One line per store and product of a login (the table's key): a second addition replaces
        // the quantity, price and total, also when two desks of the login add it at once.
        const Money total = MultiplyExact(price, quantity);
        if (!m_db.insert(Sql(
                QStringLiteral("insert into kv_bevet_temp (bet_id, bet_login, bet_date, bet_raktar, bet_cikk,"
                               " bet_menny, bet_bekerar, bet_bekersum, kv_klubid)"
                               " values (0, ?, NOW(), ?, ?, ?, ?, ?, ?) on duplicate key update"
                               " bet_date = NOW(), bet_menny = values(bet_menny),"
                               " bet_bekerar = values(bet_bekerar), bet_bekersum = values(bet_bekersum)"),
                {txt(desk.login), storeId, productId, quantity, price, total, desk.clubId})))
            return false;
        r.rows = 1;
        return true;
    });
    return r;
}

GoodsResult ReceiptService::DeletePendingLine(const DeskInfo& desk, int lineId) {
    GoodsResult r;
    if (lineId == 0) {
        r.ok = true;
        return r;
    }
    RunGoodsUnit(m_db, r, [&](Transaction&) {
        if (!m_db.remove(Sql(QStringLiteral("delete from kv_bevet_temp where bet_id = ? and bet_login = ?"),
                             {lineId, txt(desk.login)})))
            return false;
        r.rows = m_db.rowsAffected();
        return true;
    });
    return r;
}

// ---- Commit -----------------------------------------------------------------------------------------

GoodsResult ReceiptService::Commit(const DeskInfo& desk, int registerId, int type, ReceiptPayment payment) {
    GoodsResult r;
    if (registerId == 0) {
        r.messageKey = QStringLiteral("e_nopz");
        return r;
    }
    if (type == 0) {
        r.messageKey = QStringLiteral("bev_type");
        return r;
    }
    const bool paysOut = type == ReceiptPurchase && (payment == PaidInCash || payment == PaidByTransfer);
    RunGoodsUnit(m_db, r, [&](Transaction&) {
        CashBook book(connection(), desk);
        // 1. The register first (the cash book's lock order): a closed one refuses the whole commit.
        if (paysOut && book.LockRegister(registerId) == 0)
            return cashBookFailed(book, r, m_db);

        // 2. The login's pending lines, locked: exactly these are committed. A line that another desk
        //    of the login adds meanwhile waits or stays for the next commit, never lost.
        if (!m_db.select(Sql(QStringLiteral("select bet_id, bet_raktar, bet_cikk, bet_menny, bet_bekerar,"
                                            " bet_bekersum from kv_bevet_temp where bet_login = ?"
                                            " order by bet_id for update"),
                             {txt(desk.login)})))
            return m_db.error().isEmpty() ? Refuse(r, "bevet_se") : false;
        const QList<MovedLine> lines = readLines(m_db.q());
        QList<int> ids;
        Money total;
        for (int i = 0; i < m_db.q().recordCount(); ++i) {
            ids << lines.at(i).id;
            total += Money::fromVariant(m_db.q().valueAt(i, 5));
        }

        // 3. The head, its total from the locked lines.
        if (!m_db.insert(
                Sql(QStringLiteral("insert into kv_bevet_head (beh_id, beh_date, beh_summa, beh_stornozott,"
                                   " beh_storno, beh_stornodate, beh_login, beh_typ, beh_elozmeny,"
                                   " beh_kovetkezmeny, beh_penztar, beh_ptetel, kv_klubid, beh_kp)"
                                   " values (0, NOW(), ?, 0, 0, NULL, ?, ?, 0, 0, ?, 0, ?, ?)"),
                    {total, txt(desk.login), type, registerId, desk.clubId, int(payment)})))
            return false;
        const int head = m_db.lastInsertId();
        if (head == 0)
            return false;

        // 4. The lines copied and the pending lines deleted: the same ids.
        QVariantList copy{head, desk.clubId};
        copy << IdValues(ids);
        if (!m_db.insert(Sql(QStringLiteral("insert into kv_bevetelezes (be_hid, be_date, be_raktar, be_cikk,"
                                            " be_menny, be_bekerar, be_bekersum, kv_klubid)"
                                            " select ?, bet_date, bet_raktar, bet_cikk, bet_menny,"
                                            " bet_bekerar, bet_bekersum, ? from kv_bevet_temp"
                                            " where bet_id in (%1) order by bet_id")
                                 .arg(Placeholders(int(ids.size()))),
                             copy)))
            return false;
        if (m_db.rowsAffected() != ids.size()) {
            m_db.setError(QStringLiteral("The pending lines changed during the commit"));
            return false;
        }
        if (!m_db.remove(Sql(QStringLiteral("delete from kv_bevet_temp where bet_id in (%1)")
                                 .arg(Placeholders(int(ids.size()))),
                             IdValues(ids))))
            return false;

        // 5. The stock of every line, and the last purchase price of each product: its newest line's
        //    price that is not 0, set in product order.
        StockService stock(connection());
        if (!moveStock(stock, lines, desk, m_db))
            return false;
        QMap<int, Money> prices;
        for (const MovedLine& l : std::as_const(lines))
            if (!l.price.isZero())
                prices.insert(l.product, l.price);
        ProductService products(connection());
        for (auto it = prices.cbegin(); it != prices.cend(); ++it)
            if (!products.SetLastPurchasePrice(it.key(), it.value())) {
                m_db.setError(products.lastError());
                return false;
            }

        // 6. The money paid out, for the login's client, on the register locked above.
        if (paysOut &&
            !bookHeadItem(book, m_db, r, desk, registerId, -total,
                          payment == PaidInCash ? CashType::ReceiptCash : CashType::ReceiptTransfer, head))
            return false;
        r.id = head;
        r.rows = int(lines.size());
        r.messageKey = QStringLiteral("str_sav");
        return true;
    });
    return r;
}

// ---- Storno -----------------------------------------------------------------------------------------

GoodsResult ReceiptService::Storno(const DeskInfo& desk, int headId, int screenRegisterId) {
    GoodsResult r;
    if (headId == 0) {
        r.messageKey = QStringLiteral("bstr_noid");
        return r;
    }
    RunGoodsUnit(m_db, r, [&](Transaction&) {
        CashBook book(connection(), desk);
        // 1. Which cash item the receipt booked, and so which register the counter-item goes to: the
        //    register is locked before the head (the cash book's lock order). The item of a head is
        //    written with the head and never changes.
        if (!m_db.select(
                Sql(QStringLiteral("select beh_ptetel from kv_bevet_head where beh_id = ?"), {headId})))
            return m_db.error().isEmpty() ? Refuse(r, "bstr_noid") : false;
        const int itemId = m_db.q().toInt(QStringLiteral("beh_ptetel"));
        CashItem item;
        int registerId = 0;
        if (itemId != 0) {
            if (!book.ReadItem(itemId, &item)) {
                m_db.setError(book.lastError().isEmpty() ? QStringLiteral("No cash item %1").arg(itemId)
                                                         : book.lastError());
                return false;
            }
            registerId = book.ReversalRegister(item.registerId, screenRegisterId);
            if (registerId == 0)
                return cashBookFailed(book, r, m_db);
        }

        // 2. The head locked and its state tested again: a second storno, here or on another desk,
        //    finds it reversed.
        if (!m_db.select(Sql(QStringLiteral("select beh_storno, beh_stornozott, beh_ptetel from kv_bevet_head"
                                            " where beh_id = ? for update"),
                             {headId})))
            return m_db.error().isEmpty() ? Refuse(r, "bstr_noid") : false;
        if (m_db.q().toInt(QStringLiteral("beh_storno")) != 0 ||
            m_db.q().toInt(QStringLiteral("beh_stornozott")) != 0)
            return Refuse(r, "bevst_no");
        if (m_db.q().toInt(QStringLiteral("beh_ptetel")) != itemId) {
            m_db.setError(QStringLiteral("The receipt's cash item changed during the storno"));
            return false;
        }

        // 3. The counter-head, the reversed head marked, the counter-lines.
        if (!m_db.insert(Sql(
                QStringLiteral("insert into kv_bevet_head (beh_date, beh_summa, beh_stornozott, beh_storno,"
                               " beh_stornodate, beh_login, beh_typ, beh_elozmeny, beh_kovetkezmeny,"
                               " kv_klubid, beh_kp) select NOW(), -beh_summa, 0, 1, NOW(), ?, beh_typ,"
                               " beh_id, 0, ?, beh_kp from kv_bevet_head where beh_id = ?"),
                {txt(desk.login), desk.clubId, headId})))
            return false;
        const int counter = m_db.lastInsertId();
        if (counter == 0)
            return false;
        if (!m_db.modify(Sql(QStringLiteral("update kv_bevet_head set beh_stornozott = 1, beh_storno = 0,"
                                            " beh_stornodate = NOW(), beh_kovetkezmeny = ? where beh_id = ?"),
                             {counter, headId})))
            return false;
        if (!m_db.insert(
                Sql(QStringLiteral("insert into kv_bevetelezes (be_hid, be_date, be_raktar, be_cikk,"
                                   " be_menny, be_bekerar, be_bekersum, kv_klubid)"
                                   " select ?, NOW(), be_raktar, be_cikk, -be_menny, be_bekerar,"
                                   " -be_bekersum, ? from kv_bevetelezes where be_hid = ? order by be_id"),
                    {counter, desk.clubId, headId})))
            return false;

        // 4. The stock back, each line by its negated quantity read as a whole number.
        if (!m_db.select(Sql(QStringLiteral("select be_id, be_raktar, be_cikk, be_menny from kv_bevetelezes"
                                            " where be_hid = ?"),
                             {counter})) &&
            !m_db.error().isEmpty())
            return false;
        const QList<MovedLine> lines = readLines(m_db.q());
        StockService stock(connection());
        if (!moveStock(stock, lines, desk, m_db))
            return false;

        // 5. The money back, only where the receipt paid some: the item's exact counter-amount and
        //    type, for the login's client, linked to the item.
        if (itemId != 0) {
            if (!book.LockForReversal(itemId, &item))
                return cashBookFailed(book, r, m_db);
            if (!bookHeadItem(book, m_db, r, desk, registerId, -item.amount, item.type, counter, itemId))
                return false;
        }
        r.id = counter;
        r.rows = int(lines.size());
        r.messageKey = QStringLiteral("bev_str");
        return true;
    });
    return r;
}
