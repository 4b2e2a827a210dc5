/*
 * Books payments into and out of client and group balances, reverses a client's balance items, and
 * builds the queries and sums that show what moved a balance. Each write goes through
 * BalancePayments::run, which puts the register step in m_book, the balance change and the cash
 * entries into one transaction, so that money and balance change together or not at all. Argument
 * checks come first and return without opening a transaction. The register is locked before the
 * client or group is touched, and a new unit has to keep that order. The list half only builds SQL
 * and adds up opened data sets.
 */
#include "balances.h"

#include "clientgroups.h"
#include "clientservice.h"
#include "dbconnection.h"
#include "transaction.h"

#include <iterator>

// Returns 0 when the mode has no single cash type: 5, 6 and anything outside the table. PayBalance
// relies on that 0 to reject a mode before it opens a transaction.
int BalancePayInType(int mode) {
    // By mode 0 to 7: cash, health fund, card, voucher, transfer, (none), mixed, holiday cheque.
    static const int types[] = {CashType::BalanceCash,
                                CashType::BalanceHealthFund,
                                CashType::BalanceCard,
                                CashType::BalanceVoucher,
                                CashType::BalanceTransfer,
                                0,
                                0,
                                CashType::BalanceHolidayCheque};
    return mode >= 0 && mode < int(std::size(types)) ? types[mode] : 0;
}

// The numbering differs from BalancePayInType: 1 is card here but health fund there, so a kind and
// a mode must not be exchanged. 0 again means no such kind.
int GroupPayInType(int kind) {
    // By kind 0 to 4: cash, card, health fund, voucher, transfer.
    static const int types[] = {CashType::GroupBalanceCash, CashType::GroupBalanceCard,
                                CashType::GroupBalanceHealthFund, CashType::GroupBalanceVoucher,
                                CashType::GroupBalanceTransfer};
    return kind >= 0 && kind < int(std::size(types)) ? types[kind] : 0;
}

namespace {
// The whole part of an amount without its sign.
Money wholePart(Money amount) {
    const qint64 units = amount.units() < 0 ? -amount.units() : amount.units();
    // The integer division drops the fraction without rounding: -1234.56 gives 1234.
    return Money::fromInt(units / Money::Scale);
}

// The cash items of a pay-in: (type, amount) in booking order.
MixedParts payInItems(Money amount, int mode, const MixedParts& parts) {
    // A payment of one mode keeps its fraction and ignores the parts; only a mixed one is split
    // and cut to whole amounts.
    if (mode != BalancePaymentMode::Mixed)
        return {{BalancePayInType(mode), amount}};
    // The order in which a mixed pay-in books its parts; each part's amount is the first of its type,
    // cut to a whole amount.
    static const int order[] = {CashType::BalanceCash,       CashType::BalanceCard,
                                CashType::BalanceVoucher,    CashType::BalanceTransfer,
                                CashType::BalanceHealthFund, CashType::BalanceHolidayCheque};
    MixedParts items;
    for (int type : order) {
        for (const auto& [t, a] : parts) {
            if (t != type)
                continue;
            // wholePart loses the sign, so it is put back here: -300.75 becomes -300. A part below
            // one whole unit becomes zero and books no item.
            const Money whole = a.isNegative() ? -wholePart(a) : wholePart(a);
            if (!whole.isZero())
                items.append({type, whole});
            // Later parts of the same type are ignored. With cash parts of 500 and 200 for an
            // amount of 700 only 500 is collected, and PayBalance then refuses the payment because
            // the totals differ.
            break;
        }
    }
    return items;
}
} // namespace

// ---- Payments -----------------------------------------------------------------------------------------

BalancePayments::BalancePayments(DbConnection& connection, const DeskInfo& desk)
    : m_connection(connection), m_desk(desk), m_book(connection, desk) {}

BalancePayments::~BalancePayments() = default;

// Work returns false to give up and leaves its reason in the outcome, as a message key or an error
// text. It may run more than once, so it must not keep results anywhere but in the outcome it is
// handed.
BalanceOutcome BalancePayments::run(const std::function<bool(BalanceOutcome&)>& work) {
    BalanceOutcome out;
    QString err;
    const bool ok = RunInTransaction(
        m_connection,
        [&](Transaction&) {
            // A unit that runs again after a lost connection starts from a clean outcome.
            out = BalanceOutcome();
            return work(out);
        },
        err);
    out.ok = ok;
    if (ok) {
        out.messageKey.clear();
        out.error.clear();
    } else if (out.messageKey.isEmpty() && out.error.isEmpty()) {
        // The work was done but the unit did not commit: the unit's text says why (a commit whose
        // answer was lost included).
        out.error = err.isEmpty() ? QStringLiteral("The transaction was rolled back") : err;
    }
    // The ids collected so far belong to rows that were not committed, so a caller must not see
    // them.
    if (!ok)
        out.itemIds.clear();
    return out;
}

// Copies the book's last refusal and returns false, so that a unit can end with it in one
// statement. Call it before any further use of m_book, which could replace that message.
bool BalancePayments::refusedByBook(BalanceOutcome& out) const {
    out.messageKey = m_book.lastMessageKey();
    out.error = m_book.lastError();
    return false;
}

// Tests a payment before it is made, without locking or booking. An empty result means either no
// objection or a balance that could not be read; only the error text tells the two apart, so
// callers should pass and check it.
QString BalancePayments::PaymentRefusal(int clientId, int registerId, Money amount, QString* error) {
    if (error)
        error->clear();
    if (registerId == 0)
        return QStringLiteral("e_nopz");
    if (clientId == 0)
        return QStringLiteral("ue_nousr");
    if (amount.isZero())
        return QStringLiteral("ue_noossz");
    if (!amount.fitsColumn())
        return QStringLiteral("ossz_tulnagy");
    if (amount.isNegative()) {
        ClientService clients(m_connection);
        const Money balance = clients.GetBalance(clientId);
        if (!clients.lastError().isEmpty()) {
            if (error)
                *error = clients.lastError();
            return QString();
        }
        // A payout may use up the whole balance: -500 passes with a balance of 500 and is refused
        // with 499.
        if (wholePart(amount) > balance)
            return QStringLiteral("ue_kifiz");
    }
    return QString();
}

// A positive amount is a pay-in and a negative one a payout. The argument checks repeat those of
// PaymentRefusal in the same order, and the balance is tested inside the transaction, because it
// may have changed since the screen asked.
BalanceOutcome BalancePayments::PayBalance(int clientId, int registerId, Money amount, int mode,
                                           const MixedParts& mixedParts) {
    BalanceOutcome refused;
    if (registerId == 0)
        refused.messageKey = QStringLiteral("e_nopz");
    else if (clientId == 0)
        refused.messageKey = QStringLiteral("ue_nousr");
    else if (amount.isZero())
        refused.messageKey = QStringLiteral("ue_noossz");
    else if (!amount.fitsColumn())
        refused.messageKey = QStringLiteral("ossz_tulnagy");
    else if (m_connection.readOnly())
        refused.messageKey = QStringLiteral("db_rosave");
    if (!refused.messageKey.isEmpty())
        return refused;

    MixedParts items;
    if (amount.isNegative()) {
        // A payout has one type of its own, so mode and mixedParts play no part in it.
        items = {{CashType::BalancePayout, amount}};
    } else {
        // Mixed has no type in the table either, so it must be let through here before the 0 is
        // taken as unknown.
        if (mode != BalancePaymentMode::Mixed && BalancePayInType(mode) == 0) {
            refused.error = QStringLiteral("Unknown balance payment mode %1").arg(mode);
            return refused;
        }
        items = payInItems(amount, mode, mixedParts);
        // The balance rises by the amount: the items must carry exactly that much.
        Money booked;
        for (const auto& item : std::as_const(items))
            booked += item.second;
        // Cutting the parts can cause the difference too: parts of 1000.50 and 500 book 1500, so
        // an amount of 1500.50 is refused.
        if (booked != amount) {
            refused.messageKey = QStringLiteral("vf_nemegyezik");
            return refused;
        }
    }

    return run([&](BalanceOutcome& out) {
        // The register first (the lock order of every unit that books money); a closed one is
        // refused after the payment's own checks, which come first.
        const bool registerOpen = m_book.LockRegister(registerId) != 0;
        // Only a technical failure ends the unit here. A register that is merely not open is
        // remembered, so that a payout above the balance is reported first.
        if (!registerOpen && !m_book.lastError().isEmpty())
            return refusedByBook(out);
        // The client's row is locked from here on: the balance checked is the balance changed.
        ClientService clients(m_connection);
        out.balanceBefore = clients.GetBalance(clientId);
        if (!clients.lastError().isEmpty()) {
            out.error = clients.lastError();
            return false;
        }
        if (amount.isNegative() && wholePart(amount) > out.balanceBefore) {
            out.messageKey = QStringLiteral("ue_kifiz");
            return false;
        }
        // m_book has not been called since LockRegister, so its last message is still the one
        // about the register.
        if (!registerOpen)
            return refusedByBook(out);
        // A negative amount lowers the balance through the same call. Failure without an error
        // text is taken to mean that no client row matched.
        if (!clients.AddToBalance(clientId, amount)) {
            out.error = clients.lastError();
            if (out.error.isEmpty())
                out.messageKey = QStringLiteral("ue_nousr"); // no such client
            return false;
        }
        // A mixed pay-in books one entry for each part while the balance was raised once by the
        // total; the check before the transaction made the two equal. If one entry fails, the
        // whole unit is given up, including the balance change.
        for (const auto& [type, part] : std::as_const(items)) {
            const int id = m_book.AddEntry(registerId, clientId, part, QStringLiteral("-"), type, 0);
            if (id == 0)
                return refusedByBook(out);
            out.itemIds << id;
        }
        out.amount = amount;
        return true;
    });
}

// Reverses one cash item. For one part of a mixed pay-in the balance changes by that part alone.
BalanceOutcome BalancePayments::StornoBalanceEntry(int itemId, int screenRegisterId) {
    if (m_connection.readOnly()) {
        BalanceOutcome refused;
        refused.messageKey = QStringLiteral("db_rosave");
        return refused;
    }
    return run([&](BalanceOutcome& out) {
        // What the item is never changes: its register and client say what to lock first.
        CashItem item;
        if (!m_book.ReadItem(itemId, &item)) {
            out.error = m_book.lastError().isEmpty() ? QStringLiteral("No cash item %1").arg(itemId)
                                                     : m_book.lastError();
            return false;
        }
        // Items without a client are refused because there would be no client balance to correct.
        if (!IsBalanceType(item.type) || item.clientId == 0) {
            out.error = QStringLiteral("Cash item %1 is not a client's balance item").arg(itemId);
            return false;
        }
        // Comes before the client is read, which keeps the same lock order as PayBalance.
        if (m_book.ReversalRegister(item.registerId, screenRegisterId) == 0)
            return refusedByBook(out);
        ClientService clients(m_connection);
        out.balanceBefore = clients.GetBalance(item.clientId);
        if (!clients.lastError().isEmpty()) {
            out.error = clients.lastError();
            return false;
        }
        // The item locked and tested again, its counter-row of the same type, the links.
        const int counter = m_book.ReverseByCopy(itemId, screenRegisterId);
        if (counter == 0)
            return refusedByBook(out);
        // The stored amount carries its sign, so negating it covers both directions: reversing a
        // pay-in of 2000 takes 2000 off, reversing a payout of -500 gives 500 back. The balance is
        // not tested against a lower limit here.
        if (!clients.AddToBalance(item.clientId, -item.amount)) {
            out.error = clients.lastError();
            if (out.error.isEmpty())
                out.messageKey = QStringLiteral("ue_nousr");
            return false;
        }
        out.itemIds << counter;
        out.amount = -item.amount;
        return true;
    });
}

// The cash type comes from the kind alone, whatever the sign of the amount. A missing register is
// not tested up front but left to LockRegister.
BalanceOutcome BalancePayments::PayGroupBalance(int groupId, int registerId, Money amount, int kind) {
    BalanceOutcome refused;
    if (groupId == 0)
        refused.messageKey = QStringLiteral("ucse_ucsi");
    else if (amount.isZero())
        refused.messageKey = QStringLiteral("ucse_ossz");
    else if (m_connection.readOnly())
        refused.messageKey = QStringLiteral("db_rosave");
    else if (GroupPayInType(kind) == 0)
        refused.error = QStringLiteral("Unknown group payment kind %1").arg(kind);
    if (!refused.messageKey.isEmpty() || !refused.error.isEmpty())
        return refused;
    const int type = GroupPayInType(kind);
    return run([&](BalanceOutcome& out) {
        // Unlike in PayBalance, a register that cannot be locked ends the unit at once, since no
        // later check has to be reported before it.
        if (m_book.LockRegister(registerId) == 0)
            return refusedByBook(out);
        ClientGroupService groups(m_connection);
        out.balanceBefore = groups.GetGroupBalance(groupId);
        if (!groups.lastError().isEmpty()) {
            out.error = groups.lastError();
            return false;
        }
        if (!groups.AddToGroupBalance(groupId, amount)) {
            out.error = groups.lastError();
            if (out.error.isEmpty())
                out.messageKey = QStringLiteral("ucse_ucsi"); // no such group
            return false;
        }
        // Written after the group balance has changed; a failure here undoes that change with the
        // rest of the unit.
        const int id = m_book.AddGroupEntry(registerId, groupId, amount, QStringLiteral("-"), type, 0);
        if (id == 0)
            return refusedByBook(out);
        out.itemIds << id;
        out.amount = amount;
        return true;
    });
}

// Proposes the amount that would settle a debt, as text for an input. A balance of zero or more
// gives an empty string; a debt below one unit still gives a number, 0.
QString ProposedPayIn(Money balance, bool roundTo5) {
    if (!balance.isNegative())
        return QString();
    // Dividing by the scale turns the fixed-point units into a plain number: a balance of -1234.56
    // gives 1234 before any rounding to 5.
    const qint64 debt = wholePart(balance).units() / Money::Scale;
    return QString::number(roundTo5 ? RoundTo5(debt) : debt);
}

// ---- What moved a client's balance --------------------------------------------------------------------

namespace {
// The placeholder stands twice and one arg call fills both. The percent signs of the date format
// are followed by letters, so arg leaves them alone.
const char* const DayAndTime = "date_format(%1, '%Y.%m.%d') as datum, date_format(%1, '%H:%i') as ido";

QString dayAndTime(const char* column) {
    return QString::fromLatin1(DayAndTime).arg(QLatin1String(column));
}

// The rebates or the gross of a client's buffet lines per sale, of sales that are neither reversed
// nor reversals; <extra> narrows the sales further.
Sql buffetSql(int clientId, const char* column, const char* extra) {
    // The column and the extra condition are pasted into the text, so they must be constants of
    // the code; only the client id is bound. The tests on the head's columns also drop lines
    // without a head, despite the outer join. The three texts are filled by one arg call, so
    // percent signs inside them are not taken for placeholders.
    return Sql(
        QStringLiteral("select h.bh_id, %1, sum(b.%2) as o, h.bh_login "
                       "from kv_bufe b left outer join kv_bufehead h on b.b_head = h.bh_id "
                       "where b.b_userid = ? and b.%2 <> 0 and h.bh_stornozott = 0 and h.bh_storno = 0%3 "
                       "group by h.bh_id, h.bh_date, h.bh_login "
                       "order by h.bh_date desc, h.bh_id desc")
            .arg(dayAndTime("h.bh_date"), QLatin1String(column), QLatin1String(extra)),
        {clientId});
}

// The extra columns go into both the select list and the grouping, and must start with a comma
// because they follow another column directly. A pass whose template is gone stays in the list
// with an empty name.
Sql passSql(int clientId, const char* column, const char* condition, const char* extraColumns) {
    return Sql(QStringLiteral("select b.b_id, m.bm_name, %1, sum(b.%2) as o, b.b_login%4 "
                              "from kv_berletek b left outer join kv_berletmintak m on b.b_minta = m.bm_id "
                              "where b.b_user = ? and b.%2 <> 0 and %3 "
                              "group by b.b_id, m.bm_name, b.b_eladas, b.b_login%4 "
                              "order by b.b_eladas desc, b.b_id desc")
                   .arg(dayAndTime("b.b_eladas"), QLatin1String(column), QLatin1String(condition),
                        QLatin1String(extraColumns)),
               {clientId});
}

// Adds up one column over the rows the filter accepts, or over all rows when there is no filter. A
// null or closed list, or one without the column, counts as zero, so a zero does not prove that
// there was nothing to add.
Money sumOf(const DataSet* list, const char* column, const std::function<bool(int row)>& counts = {}) {
    Money sum;
    if (!list || !list->isOpen())
        return sum;
    const int col = list->fieldIndex(QLatin1String(column));
    if (col < 0)
        return sum;
    for (int row = 0; row < list->recordCount(); ++row)
        if (!counts || counts(row))
            sum += Money::fromVariant(list->valueAt(row, col));
    return sum;
}
} // namespace

// The amount is selected a second time as o, the name under which Sum finds the amount in all five
// client lists. Rows with either storno flag set are left out.
Sql DebtLists::BalanceItemsSql(int clientId) {
    return Sql(QStringLiteral("select pt_id, %1, pt_cash, pt_cash as o, pt_login, pt_type, pt_penztar "
                              "from kv_ptetel where pt_uid = ? and pt_storno = 0 and pt_stornozott = 0 "
                              "and pt_type in (4, 5, 12, 13, 21, 22, 27) "
                              "order by pt_date desc, pt_id desc")
                   .arg(dayAndTime("pt_date")),
               {clientId});
}

Sql DebtLists::BuffetRebatesSql(int clientId) {
    return buffetSql(clientId, "b_visszaforgat", "");
}

Sql DebtLists::BuffetOnBalanceSql(int clientId) {
    // The extra condition is appended straight after the last test, hence its leading space and
    // "and".
    return buffetSql(clientId, "b_brutto", " and h.bh_kp = 0");
}

Sql DebtLists::PassRebatesSql(int clientId) {
    return passSql(clientId, "b_visszaforgat", "b.b_allapot = 0", "");
}

Sql DebtLists::PassesOnBalanceSql(int clientId) {
    // The state is returned instead of filtered on, so this list also shows passes that Sum does
    // not count.
    return passSql(clientId, "b_brutto", "b.b_fizmod = 0", ", b.b_allapot");
}

// Fills the five lists of a client. All five data sets must exist, while sums and error may be
// null. The error text is written only on failure, so the return value decides.
bool DebtLists::Load(int clientId, DataSet* uepenzQ, DataSet* bufvQ, DataSet* bufQ, DataSet* berlvQ,
                     DataSet* berlQ, DebtSums* sums, QString* error) {
    const std::pair<DataSet*, Sql> lists[] = {
        {uepenzQ, BalanceItemsSql(clientId)},  {bufvQ, BuffetRebatesSql(clientId)},
        {bufQ, BuffetOnBalanceSql(clientId)},  {berlvQ, PassRebatesSql(clientId)},
        {berlQ, PassesOnBalanceSql(clientId)},
    };
    bool ok = true;
    for (const auto& [list, sql] : lists) {
        QString err;
        // Open stands before the test of ok so that the remaining lists are still loaded after a
        // failure; the first error is the one kept.
        if (!list->open(sql, &err) && ok) {
            ok = false;
            if (error)
                *error = err;
        }
    }
    // Computed even after a failure, so when the result is false the sums may be incomplete.
    if (sums)
        *sums = Sum(uepenzQ, bufvQ, bufQ, berlvQ, berlQ);
    return ok;
}

DebtSums DebtLists::Sum(const DataSet* uepenzQ, const DataSet* bufvQ, const DataSet* bufQ,
                        const DataSet* berlvQ, const DataSet* berlQ) {
    DebtSums s;
    s.penz = sumOf(uepenzQ, "o");
    s.bufv = sumOf(bufvQ, "o");
    s.buf = sumOf(bufQ, "o");
    s.berlv = sumOf(berlvQ, "o");
    // Only passes in state 0 count, the same condition that PassRebatesSql sets in its query. With
    // passes of 10000 in state 0 and 8000 in state 1 the list shows both and the sum is 10000.
    s.berl = sumOf(berlQ, "o", [berlQ](int row) {
        return berlQ->valueAt(row, QStringLiteral("b_allapot")).toInt() == 0;
    });
    return s;
}

// ---- What moved a group's balance ---------------------------------------------------------------------

Sql GroupBalanceLists::PayInsSql(int groupId) {
    // There is no o alias in the group lists; Sum reads pt_cash and b_brutto by name, so those
    // columns must stay selected.
    return Sql(QStringLiteral("select pt_id, %1, pt_cash, pt_login from kv_ptetel "
                              "where pt_ucsop = ? and pt_storno = 0 and pt_stornozott = 0 "
                              "and pt_type in (14, 15, 16, 23, 24) order by pt_date desc, pt_id desc")
                   .arg(dayAndTime("pt_date")),
               {groupId});
}

Sql GroupBalanceLists::PassesSql(int groupId) {
    // The names are coalesced because concat gives null as soon as one argument is null, which
    // would blank the whole name when one half is missing. Passes of every state are listed and
    // summed here, unlike in the client's sums.
    return Sql(
        QStringLiteral("select b.b_id, b.b_minta, u.u_id, "
                       "concat(coalesce(u.u_vezeteknev, ''), ' ', coalesce(u.u_keresztnev, '')) as name, "
                       "m.bm_name, b.b_brutto, %1, b.b_login "
                       "from kv_berletek b left outer join kv_users u on u.u_id = b.b_user "
                       "left outer join kv_berletmintak m on m.bm_id = b.b_minta "
                       "where b.b_fizmod = 0 and b.b_csoport = ? "
                       "order by b.b_eladas desc, b.b_id desc")
            .arg(dayAndTime("b.b_eladas")),
        {groupId});
}

GroupBalanceSums GroupBalanceLists::Sum(const DataSet* payIns, const DataSet* passes) {
    // The values fill the struct by position, pay-ins first and passes second, so their order must
    // follow its fields.
    return {sumOf(payIns, "pt_cash"), sumOf(passes, "b_brutto")};
}
