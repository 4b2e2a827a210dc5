#pragma once

// The cash book: the one way money enters kv_ptetel. Every sale, pay-in, pay-out, goods receipt,
// instalment and reversal of the program books its cash items through a CashBook; nothing else
// writes that table.
//
// A cash item is booked on one register, under the opening of the shift in which it was booked
// (pt_nyitasid), for one client, one client group or nobody, typed by its CashType code. Items are
// never changed in amount nor deleted: a reversal is a second row with the amount negated, linked
// both ways (pt_storno / pt_elozmeny on the reversing row, pt_stornozott / pt_kovetkezmeny on the
// reversed one); neither row is ever reversed again, and the database's unique key on pt_elozmeny
// refuses a second reversing row.
//
// Units of work and the lock order
// --------------------------------
// Every writer joins the caller's transaction (RunInTransaction / Transaction of core/transaction.h)
// or, called outside one, runs in its own. Inside the unit the writer writes the register's row of
// kv_penztarak (it raises pz_rev) and reads the register's newest kv_pzaras row with a locking read: a
// register that is closed, never opened or unknown refuses the booking ("e_pznn"; "e_nopz" for
// register 0), the writer answers 0 and the caller's whole unit rolls back with it. Because the test
// reads under a lock, it sees a closing that another desk committed after this unit's first read,
// and a closing (which writes the register's row too) waits until every unit booking on that register
// has ended. The register's row is written, not only locked, so that the same holds on the nodes of a
// cluster, which see two units conflict only where both write one row: there the later of a booking
// and a closing fails at its commit and runs again.
//
// Every unit that books money locks in this order, so that two desks never wait for each other in a
// circle:
//   1. FIRST the register row: call LockRegister(register) at the start of the unit, before anything
//      else is read or locked (bookings, openings and closings alike). A unit that books on two
//      registers locks them in the order it books on them; the writers lock again what the unit
//      holds, which costs little.
//   2. THEN the document, client, group and stock rows (a pass, a sale head, a balance, a stock
//      line) with SELECT ... FOR UPDATE or conditional updates;
//   3. THEN the cash items themselves (the writers, LockForReversal, MarkStorno).
// Balances change by relative updates; side effects (a slip, a message, a refresh of a list) run
// after the commit (Transaction::afterCommit). The writers queue the refresh of the lists that show
// cash items (AddBookedListener) after the commit of the outermost unit, never inside it.
//
// Reversals
// ---------
// A screen that reverses a document (a pass, a sale, a goods receipt) does, in one unit:
//   LockRegister(screen register); lock its document; LockForReversal(item) for each of its cash
//   items ("er_pzs" when one is reversed already or is itself a reversal); ReversalRegister(item's
//   register, screen register) for where the counter-row goes ("e_pznn" when neither is open); the
//   writer of the item's type with the amount negated; MarkStorno(item, counter-row).
// ReverseByCopy does all of that for an item whose counter-row copies it (a manual entry, a balance
// pay-in or pay-out); StornoManualEntry is its manual-entry form.

#include "deskinfo.h"
#include "money.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class StatementRunner;
class DbConnection;

// The cash item type codes (pt_type), 1 to 27: the means of payment and what was paid for.
namespace CashType {
enum Code : int {
    PassCash = 1,
    BuffetCash = 2,
    ManualCash = 3,
    BalanceCash = 4,
    BalancePayout = 5, // also the counter-row of a manual entry
    ReceiptCash = 6,
    BuffetCard = 7,
    BuffetHealthFund = 8,
    PassCard = 9, // also each instalment of an instalment pass
    PassHealthFund = 10,
    ReceiptTransfer = 11,
    BalanceCard = 12,
    BalanceHealthFund = 13,
    GroupBalanceCash = 14,
    GroupBalanceCard = 15,
    GroupBalanceHealthFund = 16,
    PassTransfer = 17,
    PassVoucher = 18,
    BuffetTransfer = 19,
    BuffetVoucher = 20,
    BalanceTransfer = 21,
    BalanceVoucher = 22,
    GroupBalanceTransfer = 23,
    GroupBalanceVoucher = 24,
    PassHolidayCheque = 25,
    BuffetHolidayCheque = 26,
    BalanceHolidayCheque = 27,
};
constexpr int First = 1;
constexpr int Last = 27;
} // namespace CashType

// How the register closings total a type.
enum class CashMeans { None, Cash, Card, HealthFund, Transfer, Voucher, HolidayCheque };
CashMeans MeansOf(int type);

// The document behind an item of a type (pt_okid): a pass, a buffet sale head, a goods receipt.
enum class CashDocument { None, Pass, Buffet, Receipt };
CashDocument DocumentOf(int type);

// Pass types 1, 9, 10, 17, 18, 25; buffet types 2, 7, 8, 19, 20, 26; goods receipt types 6, 11.
bool IsPassType(int type);
bool IsBuffetType(int type);
bool IsReceiptType(int type);
// The movements of a client's balance: 4, 5, 12, 13, 21, 22, 27.
bool IsBalanceType(int type);
// The pay-ins of a client group's balance: 14, 15, 16, 23, 24.
bool IsGroupBalanceType(int type);

// The message key that names a type in the language tables (kv_penztype.ptyp_name): "ptyp_<code>".
QString CashTypeNameKey(int type);

// One row of kv_ptetel as the cash book reads it.
struct CashItem {
    int id = 0;
    QDateTime date;
    int clientId = 0; // 0 when NULL
    int groupId = 0;  // 0 when NULL
    Money amount;
    QString login;
    QString text;
    int type = 0;
    int direction = 1;
    int documentId = 0;
    bool storno = false;     // a reversing row
    bool stornozott = false; // reversed
    int predecessorId = 0;   // pt_elozmeny, 0 when NULL
    int successorId = 0;     // pt_kovetkezmeny, 0 when NULL
    int registerId = 0;
    int clubId = 0;
    int openingId = 0;
};

// The typed writers of the cash book and the type each books: the client writers (client 0: nobody)
// over AddEntry, the group writers over AddGroupEntry.
// clang-format off
#define KV_CASH_CLIENT_WRITERS(X) \
    X(AddManualCash, ManualCash) \
    X(AddBuffetCash, BuffetCash) \
    X(AddBuffetCard, BuffetCard) \
    X(AddBuffetHealthFund, BuffetHealthFund) \
    X(AddBuffetTransfer, BuffetTransfer) \
    X(AddBuffetVoucher, BuffetVoucher) \
    X(AddBuffetHolidayCheque, BuffetHolidayCheque) \
    X(AddReceiptCash, ReceiptCash) \
    X(AddReceiptTransfer, ReceiptTransfer) \
    X(AddPassCash, PassCash) \
    X(AddPassCard, PassCard) \
    X(AddPassHealthFund, PassHealthFund) \
    X(AddPassTransfer, PassTransfer) \
    X(AddPassVoucher, PassVoucher) \
    X(AddPassHolidayCheque, PassHolidayCheque) \
    X(AddBalanceCash, BalanceCash) \
    X(AddBalancePayout, BalancePayout) \
    X(AddBalanceCard, BalanceCard) \
    X(AddBalanceHealthFund, BalanceHealthFund) \
    X(AddBalanceTransfer, BalanceTransfer) \
    X(AddBalanceVoucher, BalanceVoucher) \
    X(AddBalanceHolidayCheque, BalanceHolidayCheque)
#define KV_CASH_GROUP_WRITERS(X) \
    X(AddGroupPassCash, PassCash) \
    X(AddGroupPassCard, PassCard) \
    X(AddGroupPassHealthFund, PassHealthFund) \
    X(AddGroupPassTransfer, PassTransfer) \
    X(AddGroupPassVoucher, PassVoucher) \
    X(AddGroupPassHolidayCheque, PassHolidayCheque) \
    X(AddGroupBalanceCash, GroupBalanceCash) \
    X(AddGroupBalanceCard, GroupBalanceCard) \
    X(AddGroupBalanceHealthFund, GroupBalanceHealthFund) \
    X(AddGroupBalanceTransfer, GroupBalanceTransfer) \
    X(AddGroupBalanceVoucher, GroupBalanceVoucher)
// clang-format on

class CashBook {
public:
    // Books as the desk: its login and club go into every row. The register of a booking is the
    // caller's argument (the register the screen holds), not the desk's.
    CashBook(DbConnection& connection, const DeskInfo& desk);
    ~CashBook();
    CashBook(const CashBook&) = delete;
    CashBook& operator=(const CashBook&) = delete;

    DbConnection& connection() const { return m_connection; }
    const DeskInfo& desk() const { return m_desk; }
    void setDesk(const DeskInfo& desk) { m_desk = desk; }

    // Why the last call answered 0 or false: a message key ("e_pznn", "e_nopz", "er_pzs"; "db_rosave" on a
    // read-only database, where nothing is booked), or empty with the database's text in lastError().
    // Both are cleared by every call.
    const QString& lastMessageKey() const { return m_messageKey; }
    const QString& lastError() const { return m_error; }

    // ---- The register ---------------------------------------------------------------------------
    // How the register's newest kv_pzaras row is read: shared by bookings, exclusively by openings and
    // closings. The register's own row is written either way.
    enum class Lock { Shared, Exclusive };
    // Writes the register's row (step 1 of the lock order) and tests it with a locking read of its
    // newest kv_pzaras row: the id of the opening while it is open; 0 when it is closed, was never
    // opened or does not exist ("e_pznn"), for register 0 ("e_nopz"), or on a database error. The row
    // stays locked whatever the answer (an opening locks a closed register, then writes). Call it
    // inside a unit; outside one the lock ends with the statement.
    int LockRegister(int registerId, Lock mode = Lock::Shared);

    // The open test of the screens (no unit, no lock): the newest kv_pzaras row of the register.
    enum class RegisterState { Open, Closed, NeverOpened, Failed };
    RegisterState ReadRegisterState(int registerId, int* openingId = nullptr);

    // Where the counter-row of an item goes: the item's register while it is open, else the
    // reversing screen's register while it is open, else nowhere (0, "e_pznn"). Locks what it tests.
    int ReversalRegister(int itemRegisterId, int screenRegisterId);

    // ---- Writers: the id of the new item, or 0 (lastMessageKey / lastError) ------------------------
    // An item of a client, or of nobody when the client id is 0.
    int AddEntry(int registerId, int clientId, Money amount, const QString& text, int type, int documentId);
    // An item of a client group (group 0: of nobody).
    int AddGroupEntry(int registerId, int groupId, Money amount, const QString& text, int type,
                      int documentId);

    // The typed writers (register, client or group, amount, text, document), one per type of the
    // KV_CASH_*_WRITERS lists above: AddManualCash books type 3 for a client, AddGroupPassCard type 9
    // for a client group, and so on.
#define KV_CASH_WRITER_DECL(name, type)                                                                      \
    int name(int registerId, int partyId, Money amount, const QString& text, int documentId);
    KV_CASH_CLIENT_WRITERS(KV_CASH_WRITER_DECL)
    KV_CASH_GROUP_WRITERS(KV_CASH_WRITER_DECL)
#undef KV_CASH_WRITER_DECL

    // ---- Reading and reversing --------------------------------------------------------------------
    // Reads one item; false when there is none (lastError set on a database error).
    bool ReadItem(int itemId, CashItem* item);
    // Reads and locks one item for its reversal (step 3 of the lock order); false with "er_pzs" when
    // it is reversed already or is itself a reversal, false without a key when there is none.
    bool LockForReversal(int itemId, CashItem* item);
    // Links an item and the counter-row that the caller booked for it: the item becomes reversed
    // (pt_stornozott, pt_kovetkezmeny), the counter-row a reversal (pt_storno, pt_elozmeny). Both rows
    // are locked and tested in the unit: false with "er_pzs" when the item is reversed already or is
    // a reversal, or the counter-row is linked already; the caller's unit then rolls back.
    bool MarkStorno(int reversedId, int reversingId);
    // Reverses an item by a copy of it: the amount negated, the opposite direction, its client, group,
    // text and document, the type given (0: the item's own), booked by this desk on the register
    // ReversalRegister names, and linked. The id of the counter-row, or 0 ("er_pzs", "e_pznn").
    int ReverseByCopy(int itemId, int screenRegisterId, int reversingType = 0);
    // The reversal of a manual entry (type 3): a counter-row of type 5.
    int StornoManualEntry(int itemId, int screenRegisterId);

    // ---- Lists that show cash items -----------------------------------------------------------------
    // Called after the outermost unit that booked or linked cash items has committed (once for every
    // row written), with the connection the unit ran on; a list that shows cash items reloads then.
    // Returns a handle for RemoveBookedListener.
    using BookedListener = std::function<void(DbConnection& connection)>;
    static int AddBookedListener(BookedListener listener);
    static void RemoveBookedListener(int handle);

private:
    // Books one row inside the unit: the register locked and tested, the row inserted, the lists told
    // after the commit. <direction> -1: from the amount's sign.
    int book(int registerId, int clientId, int groupId, Money amount, const QString& text, int type,
             int documentId, int direction = -1);
    // Runs the work in the caller's unit or in one of its own; the reason of a failure stays.
    bool inUnit(const std::function<bool()>& work);
    bool fail(const QString& key, const QString& error = QString());
    void clear();
    // Queues the listeners' call after the commit of the outermost unit.
    void tellListsAfterCommit();
    // ReverseByCopy of an item that must be of <requiredType> (0: any).
    int reverseCopy(int itemId, int screenRegisterId, int reversingType, int requiredType);

    DbConnection& m_connection;
    DeskInfo m_desk;
    std::unique_ptr<StatementRunner> m_db;
    class Transaction* m_unit = nullptr; // the unit the current work runs in
    int m_lockedOpening = 0;             // the opening found by the last register test
    QString m_messageKey;
    QString m_error;
};
