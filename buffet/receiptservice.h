#pragma once

// Goods receipts: the pending receipt of a login (kv_bevet_temp), its commit into a receipt head and
// lines (kv_bevet_head, kv_bevetelezes) with the stock, the last purchase prices and, for a receipt of
// type 1 paid in cash or by transfer, the money paid out booked on a register; and the storno that
// reverses a receipt with a negated counter-receipt. Plain operations on a connection, without
// widgets: the goods receipt screen (TFR_bevtelezes) calls them, so do tests, the benchmark and the
// demo.
//
// Every writing operation is one unit of work: the commit locks the login's pending lines and moves
// exactly those (a line that another desk of the same login adds meanwhile stays pending for the next
// commit); the totals of the head and of the cash item are the sum of those lines; the stock moves in
// the same unit (each line by its quantity read as a whole number), so a receipt and its stock and
// money are stored together or not at all. The storno locks the register (the cash book's lock order)
// and then the head, tests its state again, and reverses money only where the receipt booked some.

#include "deskinfo.h"
#include "goodsunit.h"
#include "money.h"
#include "sql.h"
#include "statementrunner.h"

#include <QDate>
#include <QString>

class DbConnection;

// Receipt types with behaviour (btyp_id of kv_bevet_typ).
enum ReceiptType {
    ReceiptPurchase = 1,   // the only type whose commit pays money out of a register
    ReceiptStocktaking = 3 // written by the stocktaking close
};

// How a receipt is paid (beh_kp): the keys F2, F4 and F3 of the screen.
enum ReceiptPayment { PaidInCash = 1, PaidByTransfer = 2, NotPaid = 3 };

class ReceiptService {
public:
    explicit ReceiptService(DbConnection& connection, const QString& languageCode = QStringLiteral("HU"));

    DbConnection& connection() const { return m_db.connection(); }
    void setLanguageCode(const QString& code) { m_languageCode = code; }
    const QString& lastError() const { return m_db.error(); }

    // ---- Lists ------------------------------------------------------------------------------------
    // betempQ: the pending lines of the login with rakt_name and c_name, newest first.
    static Sql PendingListSql(const QString& login);
    // betypQ: btyp_id and the type's text in the language as btyp_name.
    static Sql TypeListSql(const QString& languageCode);
    // bevetfejQ: every column of kv_bevet_head, the state's text as allapot ("normal", "stornozott",
    // "storno"), beh_date again as behd, the type's text (of "btyp_<type>") as btyp_name; newest first.
    // With byDay only the heads of the days from..to (a range on beh_date).
    static Sql ReceiptListSql(const QString& languageCode, bool byDay, const QDate& from, const QDate& to);
    // bevetQ: the lines of a head with rakt_name, c_id and c_name, by store and product name.
    static Sql ReceiptLinesSql(int headId);

    // The sum of the login's pending line totals (0 when it cannot be read).
    Money PendingTotal(const QString& login);
    // The day of a receipt (for the list's date filter); invalid when there is none.
    QDate ReceiptDay(int headId);

    // ---- The pending receipt ------------------------------------------------------------------------
    // Adds the line to the desk login's pending receipt, or replaces the quantity, price and total of
    // its line of the same store and product. Refusals in this order: "cikktobev" (the product may not
    // be received into the store; a failed read of the restriction refuses too), "bev_nor" (store 0),
    // "bev_not" (product 0), "bev_nome" (quantity 0). The price may be 0 or negative.
    GoodsResult AddPendingLine(const DeskInfo& desk, int storeId, int productId, Money quantity, Money price);
    // Deletes one pending line of the desk's login (nothing when it is not there).
    GoodsResult DeletePendingLine(const DeskInfo& desk, int lineId);

    // ---- Commit and storno ------------------------------------------------------------------------------
    // Commits the login's pending receipt as one receipt of the type, paid as <payment>, booked with
    // the register (the head's beh_penztar). Refusals: "e_nopz" (register 0), "bev_type" (type 0),
    // "bevet_se" (no pending line); for type 1 paid in cash or by transfer also the cash book's
    // "e_pznn" (the register is not open: nothing is committed). On success "str_sav", id the new
    // head, cashItemId the booked item (type 6 in cash, 11 by transfer, amount minus the total, for the
    // login's client), rows the lines.
    GoodsResult Commit(const DeskInfo& desk, int registerId, int type, ReceiptPayment payment);
    // Reverses the receipt: a counter-head and counter-lines with the amounts negated, linked both
    // ways, the stock moved back, and - only when the receipt booked a cash item - a counter-item of
    // that item's type for the amount paid out, booked on the register CashBook::ReversalRegister
    // names (the item's register while open, else <screenRegisterId> while open; "e_pznn" refuses
    // the storno when neither is) and linked to the item. Refusals: "bstr_noid" (id 0 or no such
    // receipt), "bevst_no" (a reversal, or reversed already). On success "bev_str", id the counter-head.
    GoodsResult Storno(const DeskInfo& desk, int headId, int screenRegisterId);

private:
    StatementRunner m_db;
    QString m_languageCode;
};
