#pragma once

// Sold passes (kv_berletek): the sale of a pass to a client or a client group by every means of
// payment, its change, its storno, the instalments of an instalment pass and the monthly switch-off of
// instalment passes. Plain operations on a connection, booking as a desk (DeskInfo); the pass screens,
// the demo, the benchmark and the tests call them alike.
//
// Every operation that moves money, occasions or a template's sold count is one unit of work in the
// cash book's lock order (cashdesk/cashbook.h): the register row first, then the template, the pass,
// the client's or the group's row, then the cash items. It commits whole or not at all; its messages
// are handed back to the caller, which shows them after the commit.

#include "cashbook.h"
#include "deskinfo.h"
#include "money.h"
#include "sql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <utility>

class DataSet;
class DbConnection;

// The payment modes of a pass (b_fizmod, and the key of the pass payment frame that sells it).
namespace PassPaymentMode {
enum Mode : int {
    Balance = 0, // from the client's or the group's balance: no cash item
    Cash = 1,
    Card = 2,
    HealthFund = 3,
    Voucher = 4,
    Transfer = 5,
    Mixed = 6,
    HolidayCheque = 7,
    Instalment = 8 // the first instalment by bank card, and a kv_reszlet_fiz row
};
constexpr int Last = 8;
} // namespace PassPaymentMode

// The state of a pass (b_allapot).
namespace PassState {
enum State : int { Normal = 0, StornoCopy = 1, Cancelled = 2 };
}

// The cash item type that a mode books; 0 for the balance and the mixed mode.
int PassCashType(int mode);
// The pass cash item types in the order a sale books them and a storno reverses them: cash, bank
// card, health fund, voucher, transfer, holiday cheque.
const QList<int>& PassCashTypeOrder();

// The sale form as the pass screen holds it.
struct PassSaleForm {
    int registerId = 0;
    int clientId = 0;
    int groupId = 0;
    int templateId = 0;
    int loadedPassId = 0; // a pass shown from the list (or just sold): a new sale needs F4 first
    int trainerId = 0;
    int occasions = 0;
    int days = 0;
    QDate validFrom, validTo;
    int priceCategory = 0;
    Money categoryPrice;
    Money price;        // the price the routine and the discount rules gave
    QString typedPrice; // the price field as typed; empty: the computed price stands
    // The price field is the screen's: an empty one is refused as any text that is no whole number.
    bool priceRequired = false;
    Money rebate;
    Money discountPercent, discountAmount, rebatePercent, rebateAmount;
};

// The rounding settings of a sale (VEGOSSZEG_KEREKIT, MINDEN_VEGOSSZEG_KEREKIT).
struct PassRounding {
    bool roundTotal = false;
    bool roundEveryTotal = false;
};
// The price a sale books: the typed price when it differs from the computed one (*changed set), then
// rounded to 5 with VEGOSSZEG_KEREKIT in mode 1, or in every mode but 0 with both settings. False
// when the typed price is not a whole number of 0 or more.
bool PassSalePrice(const PassSaleForm& form, int mode, const PassRounding& rounding, Money* price,
                   bool* changed);

// One information line of a finished operation: a message key and the amount it names.
struct PassInfo {
    QString key;
    Money amount;
};

struct PassOutcome {
    bool ok = false;
    bool silent = false; // ended without a message (mode 8 on a template without instalments)
    // Why it was refused: a message key shown as an error, or empty with the database's (or the
    // unit's) text in error.
    QString messageKey;
    QString error;
    int passId = 0;            // the pass sold; the storno copy of a storno
    Money price;               // what the pass was sold for
    bool priceChanged = false; // the typed price replaced the computed one ("chgbar")
    QList<int> itemIds;        // the cash items booked, in booking order
    QList<PassInfo> infos;     // the information lines, in order, shown after the commit
    Money balanceAfter;        // mode 0: the debited balance after the sale
};

// The parts of a mixed payment: (cash item type, amount), as the mixed-payment dialog gives them.
using PassMixedParts = QList<std::pair<int, Money>>;

// A pass as the storno and the instalments read it.
struct PassRow {
    int id = 0;
    int templateId = 0;
    int clientId = 0;
    int groupId = 0;
    int state = 0;
    int mode = 0;
    int registerId = 0;
    int itemId = 0;
    int clubId = 0;
    Money gross;
    Money rebate;
};

class PassSale {
public:
    PassSale(DbConnection& connection, const DeskInfo& desk);
    ~PassSale();
    PassSale(const PassSale&) = delete;
    PassSale& operator=(const PassSale&) = delete;

    DbConnection& connection() const { return m_connection; }
    const DeskInfo& desk() const { return m_desk; }

    // The checks that come before anything is written, in their order: mode 8 on an unknown template
    // ("eb_cbid") or on one without instalments (silent), no register ("e_nopz"), no days and no
    // occasions ("eb_napalk"), no owner ("eb_uiducs"), a pass loaded ("eb_mark"), no template
    // ("bm_kot"), a client and a group outside mode 0 ("eb_uanducs"), a typed price that is not a
    // whole number of 0 or more ("eb_rosszar"; an empty one too where the price is required), a price
    // beyond what its column holds ("ossz_tulnagy"). Empty (and not silent) when the sale may go on.
    QString SaleRefusal(const PassSaleForm& form, int mode, bool* silent = nullptr);

    // Sells the pass of the form in the mode, as one unit: the register locked and tested (not in
    // mode 0, which books no money), the template locked and tested (an inactive one "eb_bminakt", a
    // sold-out one "eb_bmfogy"), a balance payment checked on the locked client or group row
    // ("ue_limit", "ucse_pno", "ucs_limit"), the pass written with its sold count, its cash items by
    // the client's or the group's writers (mixed: one per non-zero part), the instalment's link, the
    // balance debited, the rebate credited to the client, and b_penztetel. Mode 8 books the template's
    // instalment price, which must be above 0 and not above the price ("eb_reszletar"). Mixed parts
    // that do not make up the price are refused ("vf_nemegyezik").
    PassOutcome SellPass(const PassSaleForm& form, int mode, const PassRounding& rounding,
                         const PassMixedParts& mixedParts = {});

    // Cancels a pass, as one unit: the register of the reversal locked (the pass's own while open,
    // else the screen's), then the pass locked and its state tested ("eb_cbid" none, "eb_allapot" not
    // normal, "stornown" another club's with <ownClubOnly>), and only then a register to book on
    // required ("e_pznn" when neither is open and there is money to reverse); its storno copy and the links,
    // a counter-row for each cash item of the sale (the instalments of mode 8 stay), the balance refunded,
    // the rebate taken back, the sold count lowered.
    PassOutcome StornoPass(int passId, int screenRegisterId, bool ownClubOnly);

    // The change of a pass (F2): occasions, days and validity; the occasions left change by what the
    // operator typed less what the form showed, so an entry booked meanwhile is kept ("eb_napalk",
    // "eb_nobid"; "berl_upd" on success).
    PassOutcome ModifyPass(int passId, int occasions, int days, const QDate& from, const QDate& to,
                           int occasionsLeftShown, int occasionsLeftTyped);

    // The VAT rate (a fraction) and the net amount of a pass; both 0 when there is no such pass.
    bool GetPassNetAndVat(int passId, float* vatRate, double* net);

    // Reads a pass; false when there is none. With <lock> (inside a unit) the pass's row is written
    // first (b_rev), so that two desks deciding on one pass are ordered on the nodes of a cluster too.
    bool ReadPass(int passId, PassRow* row, bool lock = false);

    // ---- Instalments ----------------------------------------------------------------------------
    // Pays an instalment of the pass on the desk's register, as one unit: the register locked and
    // tested, the pass locked (only a normal pass pays: "eb_allapot"), the sum paid so far read, and
    // an amount of 0 or less or one that would take the sum above the pass's price refused
    // ("rf_limit"); then the cash item (type 9, empty text), its kv_reszlet_fiz row and the pass
    // switched on. Pass 0 does nothing (not ok, no key).
    PassOutcome PayInstalment(int clientId, int passId, Money amount);
    // The sum of the instalments paid on a pass.
    Money InstalmentsPaid(int passId);

    // Whether the monthly run is due today with the run day <runDay> and the newest run <lastRun>
    // (YYYYMMDD, 0 for none): on the run day when it has not run today, or on a later day of a month
    // in which it has not run yet; while no run is recorded at all, only on the run day.
    static bool InstalmentRunDue(const QDate& today, int runDay, int lastRun);
    // The monthly run: under a lock that every workstation takes, the newest run is read and, when
    // the run is due, every switched-on instalment pass is switched off and today's run recorded, all
    // in one unit. *ran tells whether it ran; false with the reason in *error on a failure.
    bool CheckInstalmentDay(const QDate& today, int runDay, bool* ran = nullptr, QString* error = nullptr);

private:
    PassOutcome run(const std::function<bool(PassOutcome&)>& work);
    bool refusedByBook(PassOutcome& out) const;
    bool select(const Sql& sql, DataSet& q, PassOutcome& out);
    bool exec(const Sql& sql, PassOutcome& out, int* rows = nullptr);
    int lastInsertId(PassOutcome& out);

    DbConnection& m_connection;
    DeskInfo m_desk;
    CashBook m_book;
};
