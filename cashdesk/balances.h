#pragma once

// Client and group balances at the cash desk: money paid into a client's balance or out of it, the
// reversal of such a cash item, a group's pay-in, and the lists that show what moved a client's or a
// group's balance. Plain classes on a connection, booking as a desk (DeskInfo); the debt screen, the
// group balance screen, the demo and the tests call them alike.
//
// Every payment and reversal is one unit of work in the cash book's lock order: the register row
// first, then the client's or group's row, then the cash items. The balance and its cash items
// commit together or not at all, and only on an open register.

#include "cashbook.h"
#include "dataset.h"
#include "deskinfo.h"
#include "money.h"

#include <QList>
#include <QString>
#include <utility>

class DbConnection;

// The modes of a client balance payment (the keys of the debt payment frame) and the cash item type
// a pay-in of each books. There is no mode 5; a pay-out is always type 5, whatever the mode.
namespace BalancePaymentMode {
enum Mode : int {
    Cash = 0,
    HealthFund = 1,
    Card = 2,
    Voucher = 3,
    Transfer = 4,
    Mixed = 6,
    HolidayCheque = 7
};
}
// The type of a pay-in in a mode; 0 for the mixed mode and for a mode that does not exist.
int BalancePayInType(int mode);

// The kinds of a group balance pay-in (the keys of the group payment frame) and their types.
namespace GroupPaymentKind {
enum Kind : int { Cash = 0, Card = 1, HealthFund = 2, Voucher = 3, Transfer = 4 };
}
// The type a kind books (14, 15, 16, 24, 23); 0 for a kind that does not exist.
int GroupPayInType(int kind);

// The parts of a mixed payment as the mixed-payment dialog gives them: (cash item type, amount).
using MixedParts = QList<std::pair<int, Money>>;

// What a payment or a reversal did.
struct BalanceOutcome {
    bool ok = false;
    // Why it was refused: a message key shown as an error ("e_nopz", "e_pznn", "ue_nousr",
    // "ue_noossz", "ue_kifiz", "er_pzs", "ucse_ucsi", "ucse_ossz", "db_rosave"), or empty with the
    // database's text (or the unit's: "db_unitunk" when its commit went unanswered) in error.
    QString messageKey;
    QString error;
    Money amount;        // what moved the balance
    Money balanceBefore; // the balance read under the row's lock in the unit
    QList<int> itemIds;  // the cash items booked: the pay-in's, in booking order; a reversal's counter-row
};

class BalancePayments {
public:
    BalancePayments(DbConnection& connection, const DeskInfo& desk);
    ~BalancePayments();
    BalancePayments(const BalancePayments&) = delete;
    BalancePayments& operator=(const BalancePayments&) = delete;

    // The checks of a client payment that come before anything is booked, in their order: register
    // 0 ("e_nopz"), client 0 ("ue_nousr"), amount 0 ("ue_noossz"), an amount beyond what its column
    // holds ("ossz_tulnagy"), and for a pay-out whose whole part (cut toward zero, without sign) is
    // more than the client's balance, "ue_kifiz". The balance is
    // read without a lock: the screen asks before it opens the mixed-payment dialog, and PayBalance
    // asks again under the lock. Empty when the payment may go on; *error holds a database text.
    QString PaymentRefusal(int clientId, int registerId, Money amount, QString* error = nullptr);

    // Pays the amount into the client's balance (a pay-out when negative) on the register, as one
    // unit, its checks in PaymentRefusal's order: the register locked, the balance read under the
    // client's lock and the pay-out checked against it ("ue_kifiz"), then the register tested (a closed
    // register refuses, "e_pznn"), the balance changed, and the cash items booked: a pay-out one of
    // type 5; a pay-in one of its mode's type, or in the mixed mode one per non-zero part in the order
    // cash, bank card, voucher, transfer, health fund, holiday cheque, each cut to a whole amount. The
    // parts of a mixed pay-in must add up to the amount ("vf_nemegyezik").
    BalanceOutcome PayBalance(int clientId, int registerId, Money amount, int mode,
                              const MixedParts& mixedParts = {});

    // Reverses a balance cash item (a pay-in or pay-out of a client) as one unit: the register that
    // ReversalRegister names (the item's while it is open, else the screen's), the client's row, the
    // item locked and tested again ("er_pzs" when it is reversed already or is a reversal), its
    // counter-row of the same type with the amount negated, the links, and the balance taken back.
    BalanceOutcome StornoBalanceEntry(int itemId, int screenRegisterId);

    // Pays the amount into a client group's balance (a negative amount lowers it) on the register,
    // as one unit: group 0 ("ucse_ucsi") and amount 0 ("ucse_ossz") refused first; then the register
    // locked and tested, the group's balance changed and the item of the kind booked for the group.
    BalanceOutcome PayGroupBalance(int groupId, int registerId, Money amount, int kind);

private:
    BalanceOutcome run(const std::function<bool(BalanceOutcome&)>& work);
    // The cash book's reason for a refusal into the outcome; false, for the unit to roll back.
    bool refusedByBook(BalanceOutcome& out) const;

    DbConnection& m_connection;
    DeskInfo m_desk;
    CashBook m_book;
};

// The proposal of the pay-in edit for a balance: nothing for a balance of 0 or more; for a debt its
// whole part without sign, rounded to 5 when <roundTo5> (VEGOSSZEG_KEREKIT).
QString ProposedPayIn(Money balance, bool roundTo5);

// ---- What moved a client's balance ------------------------------------------------------------------

// The five lists of the debt screen for one client, with their sums. Days are "YYYY.MM.DD", times
// "HH:MM"; the amount column of each list is o (the balance items also keep pt_cash).
//   penz  (uepenzQ)  balance items: the client's cash items of types 4, 5, 12, 13, 21, 22, 27 that
//                    are neither reversed nor reversals
//   bufv  (bufvQ)    buffet rebates: per sale, the rebates of the client's lines of sales that are
//                    neither reversed nor reversals
//   buf   (bufQ)     buffet on balance: per such sale paid from the balance, its lines' gross
//   berlv (berlvQ)   pass rebates: the rebates of his passes in state 0
//   berl  (berlQ)    passes on balance: his passes paid from the balance, in every state (b_allapot)
// Every list is newest first.
struct DebtSums {
    Money penz, bufv, buf, berlv, berl; // berl: the passes in state 0 only
    // The computed balance: rebates in, purchases on the balance out, and the balance items.
    Money computed() const { return bufv - buf + berlv - berl + penz; }
};

class DebtLists {
public:
    static Sql BalanceItemsSql(int clientId);
    static Sql BuffetRebatesSql(int clientId);
    static Sql BuffetOnBalanceSql(int clientId);
    static Sql PassRebatesSql(int clientId);
    static Sql PassesOnBalanceSql(int clientId);

    // Opens the five data sets for the client (on their own connections) and sums them; false with
    // the first database text in *error.
    static bool Load(int clientId, DataSet* uepenzQ, DataSet* bufvQ, DataSet* bufQ, DataSet* berlvQ,
                     DataSet* berlQ, DebtSums* sums, QString* error);
    // The sums of open lists (0 for a closed one).
    static DebtSums Sum(const DataSet* uepenzQ, const DataSet* bufvQ, const DataSet* bufQ,
                        const DataSet* berlvQ, const DataSet* berlQ);
};

// ---- What moved a group's balance ---------------------------------------------------------------------

// The pay-ins of a group (types 14, 15, 16, 23, 24, neither reversed nor reversals: datum, ido,
// pt_cash, pt_login) and the passes bought on its balance in every state (b_id, b_minta, u_id, name,
// bm_name, b_brutto, datum, ido, b_login); both newest first.
struct GroupBalanceSums {
    Money payIns, passes;
    Money computed() const { return payIns - passes; }
};

class GroupBalanceLists {
public:
    static Sql PayInsSql(int groupId);
    static Sql PassesSql(int groupId);
    // The sums of the open lists (0 for a closed one).
    static GroupBalanceSums Sum(const DataSet* payIns, const DataSet* passes);
};
