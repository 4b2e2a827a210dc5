#pragma once

// The buffet sale without widgets: the price of the line being edited, the client's cart
// (kv_bufe_temp), the sale that turns the cart into a head and lines paid by one means or several, and
// the reversal of a sale. The buffet screen (bufe.h) and the sales list (bufelista.h) delegate here;
// the demo, the benchmark and the tests call it directly.
//
// The cart belongs to the client alone: every desk that serves him sees and changes the same lines.
// Every change of a cart (a line put in, merged or taken out, a sale) first writes the client's row
// (u_kosarrev): that orders the changes of one cart at every desk, also on the nodes of a cluster, and
// the cart's index is never locked, so that desks serving different clients never wait for each other
// (nor deadlock on its gaps). A sale is one
// unit of work, in the cash book's lock order:
//   1. the register row (when money is booked on it);
//   2. the client's row (it also carries the balance debit and the rebate credit);
//   3. the client's cart lines, locked by their ids: exactly these lines are sold and deleted, and
//      their sum is the total (a line another desk adds meanwhile waits for the client's row, and
//      stays in the cart);
//   4. the stock rows, in store and product order (tested against the quantities when stock may not
//      go below 0);
//   5. the cash items, one per means of payment.
// A unit that a deadlock or a lock wait still ends after its retries is refused with "bufe_foglalt",
// never with the server's text.
// Messages, the clearing of the screen and the return to the desk follow the commit. The reversal
// locks the register, then the head (its state tested again under the lock), and writes everything
// in one unit too.

#include "deskinfo.h"
#include "goodsunit.h"
#include "money.h"
#include "pricing.h"
#include "sql.h"
#include "statementrunner.h"

#include <QDate>
#include <QList>
#include <QString>
#include <utility>

class DbConnection;
class PriceService;

// The buffet payment modes (bh_kp): the buffet's own numbering.
namespace BuffetMode {
enum Code : int {
    Balance = 0,
    Cash = 1,
    Card = 2,
    HealthFund = 3,
    Transfer = 4,
    Voucher = 5,
    Mixed = 6,
    HolidayCheque = 7,
};
// The cash item type that a single mode books; 0 for the balance, for mixed and unknown modes.
int CashTypeOf(int mode);
// The message key of the information that reports a payment of the mode ("pz_buf_kp", ...).
QString PaidKeyOf(int mode);
} // namespace BuffetMode

// The line being edited: the product priced for the client, before it goes into the cart.
struct CartLineInput {
    int clientId = 0;
    int productId = 0;
    int storeId = 0;
    int vatId = 0;
    int minutes = 0; // a timed product always goes in with quantity 1
    int category = 0;
    Money quantity;
    DiscountSums sums; // the category price, the rule sums, the payable unit price and unit rebate
};

struct CartTotals {
    bool ok = false;
    Money total;  // sum of bt_brutto
    Money rebate; // sum of bt_visszaforgat
    // The total cut to a whole number toward zero and rounded to 5.
    Money rounded() const;
};

// What a payment asks of the sale.
struct SaleRequest {
    int clientId = 0;
    int registerId = 0;
    int mode = BuffetMode::Cash;
    // The parts of a mixed payment by cash item type (the dialog's result); only for the mixed mode.
    QList<std::pair<int, Money>> parts;
    // VEGOSSZEG_KEREKIT, MINDEN_VEGOSSZEG_KEREKIT: whether the amount booked is the rounded total.
    bool roundTotal = false;
    bool roundEveryTotal = false;
    // TERMEKMINMOZGAS: false ("nem") tests the locked stock against the sold quantities.
    bool stockBelowZero = true;
};

// One cash item booked by a sale or a reversal.
struct BookedPart {
    int type = 0;
    Money amount;
    int cashItemId = 0;
};

struct SaleResult {
    bool ok = false;
    QString messageKey; // the refusal ("bufe_nm", "ue_limit", "minmenny", "e_pznn", ...)
    QString error;      // the database's text; nothing was written
    int saleId = 0;
    Money amount;            // bh_summa: what was booked (the rounded total where the payment rounds)
    Money rebate;            // credited to the balance
    QList<BookedPart> parts; // the cash items, in booking order
    int lines = 0;

    bool refused() const { return !ok && !messageKey.isEmpty(); }
};

struct AddItemResult {
    bool ok = false;
    // The refusal, in the order of the checks ("bufe_foglalt": another desk's unit kept it from going
    // through); empty with ok false: no stock row
    QString messageKey;
    QString error;
    int lineId = 0;
    bool merged = false;
};

class BuffetService {
public:
    explicit BuffetService(DbConnection& connection);

    DbConnection& connection() const { return m_db.connection(); }
    const QString& lastError() const { return m_db.error(); }

    // ---- Pricing --------------------------------------------------------------------------------------
    // The payable unit price and the unit rebate of the category price with the rules the operator kept
    // (whole units, halves to the even neighbour; a negative price becomes 0 with sums.negative set,
    // the information "e_negar").
    static DiscountSums ApplyGlobalDiscounts(Money categoryPrice, const QList<DiscountRule>& rules);
    // Prices the product for the client as the screen does without the picker: every rule that applies
    // kept. False when the client is unknown (nothing priced) or the product is 0.
    bool PriceProduct(PriceService& prices, int clientId, int productId, CartLineInput* line);

    // ---- The cart -------------------------------------------------------------------------------------
    // Puts the line into the client's cart, checks in this order: client ("bufeuid"), quantity
    // ("b_nomenny"), product ("b_notid"), store ("b_norakt"), and without <stockBelowZero> the stock
    // ("minmenny"; no stock row: nothing added, no key). A line of the same client, product, store and
    // net unit price grows instead (a timed product's line stays as it is).
    AddItemResult AddItem(const DeskInfo& desk, const CartLineInput& line, bool stockBelowZero);
    bool DeleteItem(int lineId);
    CartTotals Totals(int clientId);
    bool HasOpenCart(int clientId);

    // ---- The sale and its reversal -------------------------------------------------------------------
    // The amount a payment of the mode books for a total under the request's rounding settings.
    static Money AmountToBook(Money total, const SaleRequest& request);
    SaleResult Sell(const DeskInfo& desk, const SaleRequest& request);
    // Reverses the sale: "ebu_all" when it is reversed or a counter-head, "stornown" when
    // <ownClubOnly> and it is another club's; its money back on the register ReversalRegister names
    // ("e_pznn" when none is open). The result's saleId is the counter-head.
    SaleResult StornoSale(const DeskInfo& desk, int saleId, int screenRegisterId, bool ownClubOnly);

    // ---- The sales list ----------------------------------------------------------------------------------
    // The heads with u_id, name (the buyer), bd and bt (day and time): of the buyer (0: any), of the
    // seller's login (empty: any), from the first to the last day (null days: any; a range on the stored
    // time) and of the club (0: any), newest first.
    static Sql SaleListSql(int buyerId, const QString& seller, QDate from, QDate to, int clubId);

    // ---- For other subsystems -------------------------------------------------------------------------
    // b_enetto and afa_percent of a sale line; false (both 0) when there is no such line.
    bool GetItemNetAndVat(int lineId, float* vatPercent, double* netPrice);
    // The cash item of the sale of that type (pt_okid, pt_type), not a reversal; 0 when none.
    int FindCashItem(int saleId, int type);
    // The amount of the first part of that type; 0 when none.
    static Money GetAmountOfType(const QList<std::pair<int, Money>>& parts, int type);

    // Called inside the sale's unit after the cart lines are locked (for tests that add to the cart
    // from another desk at that moment).
    std::function<void()> afterCartLocked;

private:
    bool runUnit(SaleResult& r, const std::function<bool()>& work);
    // Writes the client's row, which orders every change of his cart (client 0 or unknown: nothing).
    bool lockCart(int clientId);

    StatementRunner m_db;
};
