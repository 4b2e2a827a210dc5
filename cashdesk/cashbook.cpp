/*
 * Writes and links the rows of kv_ptetel and tests the registers they are booked on. The typed
 * writers, AddEntry and AddGroupEntry all end in book, which locks the register, inserts one row
 * under its current opening and queues the list refresh. A reversal by copy reads the item under a
 * lock, books its negated twin through the same book and joins the two in MarkStorno. These steps
 * run through inUnit, so nested calls share one transaction and a failed step undoes the whole
 * reversal. Failure is reported as 0 or false, with the reason left in m_messageKey or m_error
 * until a later call clears it.
 */
#include "cashbook.h"

#include "dataset.h"
#include "dbconnection.h"
#include "sql.h"
#include "sqlhelpers.h"
#include "statementrunner.h"
#include "transaction.h"

#include <QHash>
#include <QMutex>

// ---- Types ------------------------------------------------------------------------------------------

CashMeans MeansOf(int type) {
    using M = CashMeans;
    // By code, 1 to 27: how the closings total it.
    static const CashMeans means[CashType::Last + 1] = {
        M::None,    M::Cash,          M::Cash,          M::Cash,         M::Cash,       M::Cash,
        M::Cash,    M::Card,          M::HealthFund,    M::Card,         M::HealthFund, M::Transfer,
        M::Card,    M::HealthFund,    M::Cash,          M::Card,         M::HealthFund, M::Transfer,
        M::Voucher, M::Transfer,      M::Voucher,       M::Transfer,     M::Voucher,    M::Transfer,
        M::Voucher, M::HolidayCheque, M::HolidayCheque, M::HolidayCheque};
    // Slot 0 of the table is a filler, so a code indexes it directly: 5 gives Cash, 11 gives
    // Transfer. The range test must stay in front of the lookup, and a new code needs both a new
    // Last and a new entry in the table.
    return type >= CashType::First && type <= CashType::Last ? means[type] : M::None;
}

bool IsPassType(int type) {
    return type == 1 || type == 9 || type == 10 || type == 17 || type == 18 || type == 25;
}

bool IsBuffetType(int type) {
    return type == 2 || type == 7 || type == 8 || type == 19 || type == 20 || type == 26;
}

bool IsReceiptType(int type) {
    return type == 6 || type == 11;
}

bool IsBalanceType(int type) {
    return type == 4 || type == 5 || type == 12 || type == 13 || type == 21 || type == 22 || type == 27;
}

bool IsGroupBalanceType(int type) {
    return type == 14 || type == 15 || type == 16 || type == 23 || type == 24;
}

// The type sets do not overlap, so the order of the tests does not matter. Manual entries (3) and
// the movements of client and group balances fall through to None.
CashDocument DocumentOf(int type) {
    if (IsPassType(type))
        return CashDocument::Pass;
    if (IsBuffetType(type))
        return CashDocument::Buffet;
    if (IsReceiptType(type))
        return CashDocument::Receipt;
    return CashDocument::None;
}

QString CashTypeNameKey(int type) {
    return QStringLiteral("ptyp_%1").arg(type);
}

// ---- The cash book -------------------------------------------------------------------------------

namespace {
// The listeners, guarded: a unit may commit on a thread of its own.
QMutex g_listenersLock;
// The map is built on first use, so a listener may be added while other static objects are still
// being set up. Callers hold g_listenersLock while they touch it.
QHash<int, CashBook::BookedListener>& listeners() {
    static QHash<int, CashBook::BookedListener> map;
    return map;
}

// The callers write 0 for nobody; the column gets NULL instead, so that no row points to a client
// or group numbered 0.
QVariant idOrNull(int id) {
    return id == 0 ? QVariant() : QVariant(id);
}

// Shared by ReadItem and LockForReversal. readItem fetches the fields by these names, so the list
// and that function have to change together.
const char* const ItemColumns =
    "pt_id, pt_date, pt_uid, pt_cash, pt_login, pt_mire, pt_type, pt_irany, pt_okid, pt_storno, "
    "pt_stornozott, pt_elozmeny, pt_kovetkezmeny, pt_ucsop, pt_penztar, kv_klubid, pt_nyitasid";

void readItem(const DataSet& q, CashItem* item) {
    item->id = q.toInt(QStringLiteral("pt_id"));
    item->date = q.value(QStringLiteral("pt_date")).toDateTime();
    item->clientId = q.toInt(QStringLiteral("pt_uid"));
    item->groupId = q.toInt(QStringLiteral("pt_ucsop"));
    item->amount = q.money(QStringLiteral("pt_cash"));
    item->login = q.str(QStringLiteral("pt_login"));
    item->text = q.str(QStringLiteral("pt_mire"));
    item->type = q.toInt(QStringLiteral("pt_type"));
    item->direction = q.toInt(QStringLiteral("pt_irany"));
    item->documentId = q.toInt(QStringLiteral("pt_okid"));
    item->storno = q.toInt(QStringLiteral("pt_storno")) != 0;
    item->stornozott = q.toInt(QStringLiteral("pt_stornozott")) != 0;
    item->predecessorId = q.toInt(QStringLiteral("pt_elozmeny"));
    item->successorId = q.toInt(QStringLiteral("pt_kovetkezmeny"));
    item->registerId = q.toInt(QStringLiteral("pt_penztar"));
    item->clubId = q.toInt(QStringLiteral("kv_klubid"));
    item->openingId = q.toInt(QStringLiteral("pt_nyitasid"));
}
} // namespace

CashBook::CashBook(DbConnection& connection, const DeskInfo& desk)
    : m_connection(connection), m_desk(desk), m_db(std::make_unique<StatementRunner>(connection)) {}

// Defined here and not in the header because the unique_ptr can destroy a StatementRunner only
// where its full type is known.
CashBook::~CashBook() = default;

void CashBook::clear() {
    m_messageKey.clear();
    m_error.clear();
    m_db->clearError();
}

// Answers false so that a unit's work can set its reason and ask for the rollback in one return
// statement. Both texts are replaced, so a key never stays beside an older database text.
bool CashBook::fail(const QString& key, const QString& error) {
    m_messageKey = key;
    m_error = error;
    return false;
}

// Saves the enclosing unit and puts it back afterwards, so that after a nested call m_unit points
// to the caller's transaction again, or to null at the outermost level. The reason is cleared
// inside the work, not before it: when the unit is run again after a conflict, nothing of the
// failed attempt remains.
bool CashBook::inUnit(const std::function<bool()>& work) {
    Transaction* outer = m_unit;
    QString err;
    const bool ok = RunInTransaction(
        m_connection,
        [&](Transaction& tx) {
            clear();
            m_unit = &tx;
            return work();
        },
        err);
    m_unit = outer;
    // A reason set by the work wins over the transaction's own text. This fills the gap when the
    // work succeeded but the commit did not, or when the work answered false without saying why.
    if (!ok && m_messageKey.isEmpty() && m_error.isEmpty())
        m_error = err.isEmpty() ? QStringLiteral("The transaction was rolled back") : err;
    return ok;
}

// Handles count up from 1 and are not reused after a removal, so an old handle cannot remove
// somebody else's listener. The counter is covered by the same lock as the map.
int CashBook::AddBookedListener(BookedListener listener) {
    QMutexLocker lock(&g_listenersLock);
    static int next = 0;
    listeners().insert(++next, std::move(listener));
    return next;
}

void CashBook::RemoveBookedListener(int handle) {
    QMutexLocker lock(&g_listenersLock);
    listeners().remove(handle);
}

// Needs m_unit, so it may be called only from work running in inUnit. The callback captures the
// connection and not this, because the commit may come after the CashBook object is gone; the
// connection has to live until then.
void CashBook::tellListsAfterCommit() {
    DbConnection* connection = &m_connection;
    m_unit->afterCommit([connection] {
        // The listeners are copied under the lock and called after it is released. QMutex is not
        // recursive, so a listener that adds or removes a listener would otherwise block itself.
        QHash<int, BookedListener> all;
        {
            QMutexLocker lock(&g_listenersLock);
            all = listeners();
        }
        for (const auto& listener : all)
            listener(*connection);
    });
}

// ---- The register ------------------------------------------------------------------------------------

int CashBook::LockRegister(int registerId, Lock mode) {
    // The remembered opening is reset with the reason, so a refused test leaves no opening of an
    // earlier register behind.
    clear();
    m_lockedOpening = 0;
    if (registerId == 0) {
        fail(QStringLiteral("e_nopz"));
        return 0;
    }
    const QString lock =
        mode == Lock::Exclusive ? QStringLiteral(" for update") : QStringLiteral(" lock in share mode");
    // A write, not a locking read: two units conflict on the nodes of a cluster only where both write.
    if (!m_db->modify(Sql(QStringLiteral("update kv_penztarak set pz_rev = pz_rev + 1 where pz_id = ?"),
                          {registerId}))) {
        fail(QString(), m_db->error());
        return 0;
    }
    // Raising pz_rev always changes the row, so no affected row means that the register does not
    // exist. When the connection reports that it skipped the write, the count says nothing and the
    // read below decides alone.
    if (m_db->rowsAffected() < 1 && !m_connection.lastWriteSkipped()) {
        fail(QStringLiteral("e_pznn"));
        return 0;
    }
    // A locking read: it sees the newest committed row, not the unit's first snapshot, so a closing
    // committed by another desk meanwhile counts.
    if (!m_db->select(Sql(QStringLiteral("select pz_id, pz_nyitas from kv_pzaras where pz_penztar = ? "
                                         "order by pz_id desc limit 1") +
                              lock,
                          {registerId}))) {
        // The select also answers false when it finds no row. Without a database text that means
        // the register was never opened, which is refused like a closed one.
        fail(m_db->error().isEmpty() ? QStringLiteral("e_pznn") : QString(), m_db->error());
        return 0;
    }
    // Openings and closings are rows of the same table, and the highest pz_id is the latest event.
    // If the rows are 40 (pz_nyitas 1) and 41 (pz_nyitas not 1), row 41 counts and the register is
    // closed; a later row 42 with 1 would open it again and 42 would be the opening id.
    if (m_db->q().toInt(QStringLiteral("pz_nyitas")) != 1) {
        fail(QStringLiteral("e_pznn"));
        return 0;
    }
    m_lockedOpening = m_db->q().toInt(QStringLiteral("pz_id"));
    return m_lockedOpening;
}

// Takes no lock, so the answer may be out of date by the time a booking starts; book tests again
// for itself. The opening id is filled only for Open and is 0 for the other states.
CashBook::RegisterState CashBook::ReadRegisterState(int registerId, int* openingId) {
    clear();
    if (openingId)
        *openingId = 0;
    if (!m_db->select(Sql(QStringLiteral("select pz_id, pz_nyitas from kv_pzaras where pz_penztar = ? "
                                         "order by pz_id desc limit 1"),
                          {registerId}))) {
        if (!m_db->error().isEmpty()) {
            m_error = m_db->error();
            return RegisterState::Failed;
        }
        return RegisterState::NeverOpened;
    }
    if (m_db->q().toInt(QStringLiteral("pz_nyitas")) != 1)
        return RegisterState::Closed;
    if (openingId)
        *openingId = m_db->q().toInt(QStringLiteral("pz_id"));
    return RegisterState::Open;
}

// With the item's register 2 closed and the screen's register 3 open the answer is 3; the second
// LockRegister clears the refusal left by the first. A register that serves as both is tested
// once.
int CashBook::ReversalRegister(int itemRegisterId, int screenRegisterId) {
    if (itemRegisterId != 0 && LockRegister(itemRegisterId) != 0)
        return itemRegisterId;
    // A database error is not a closed register: trying the other one would clear the error text
    // and could send the counter-row to the wrong place.
    if (!m_error.isEmpty())
        return 0;
    if (screenRegisterId != 0 && screenRegisterId != itemRegisterId && LockRegister(screenRegisterId) != 0)
        return screenRegisterId;
    if (m_error.isEmpty())
        fail(QStringLiteral("e_pznn"));
    return 0;
}

// ---- Writers ------------------------------------------------------------------------------------------

int CashBook::book(int registerId, int clientId, int groupId, Money amount, const QString& text, int type,
                   int documentId, int direction) {
    if (m_connection.readOnly()) {
        clear();
        fail(QStringLiteral("db_rosave"));
        return 0;
    }
    if (type < CashType::First || type > CashType::Last) {
        fail(QString(), QStringLiteral("Unknown cash item type %1").arg(type));
        return 0;
    }
    // Checked before the unit starts, so an amount the column cannot hold is refused without
    // locking or writing a row.
    if (!amount.fitsColumn()) {
        clear();
        fail(QStringLiteral("ossz_tulnagy"));
        return 0;
    }
    int id = 0;
    const bool ok = inUnit([&] {
        const int opening = LockRegister(registerId);
        if (opening == 0)
            return false;
        // Without a given direction the sign decides: -500 gives 0, while 500 and also 0 give 1. A
        // reversal passes its direction, since the sign alone would give 1 for the counter-row of
        // a zero item whose own direction is 1.
        const int dir = direction >= 0 ? direction : (amount.isNegative() ? 0 : 1);
        // The time is the database server's, so desks with differing clocks still share one
        // timeline. The link columns are left out and must default to NULL, because MarkStorno
        // takes a filled one for an existing link.
        if (!m_db->insert(
                Sql(QStringLiteral(
                        "insert into kv_ptetel (pt_date, pt_uid, pt_cash, pt_login, pt_mire, pt_type, "
                        "pt_irany, pt_okid, pt_storno, pt_stornozott, pt_ucsop, pt_penztar, kv_klubid, "
                        "pt_nyitasid) values (NOW(), ?, ROUND(CAST(? AS DECIMAL(19,4)), 4), ?, ?, ?, ?, "
                        "?, 0, 0, ?, ?, ?, ?)"),
                    {idOrNull(clientId), amount, m_desk.login.isNull() ? QStringLiteral("") : m_desk.login,
                     text.isNull() ? QStringLiteral("") : text, type, dir, documentId, idOrNull(groupId),
                     registerId, m_desk.clubId, opening})))
            return fail(QString(), m_db->error());
        id = m_db->lastInsertId();
        // 0 is the sign of failure for the callers, so a row whose id is unknown must roll back;
        // nobody could link or report it.
        if (id == 0)
            return fail(QString(), m_db->error().isEmpty() ? QStringLiteral("The cash item was not stored")
                                                           : m_db->error());
        tellListsAfterCommit();
        return true;
    });
    // The id is already set when the commit fails, hence the test of the unit's result before it
    // is handed out.
    return ok ? id : 0;
}

int CashBook::AddEntry(int registerId, int clientId, Money amount, const QString& text, int type,
                       int documentId) {
    return book(registerId, clientId, 0, amount, text, type, documentId);
}

int CashBook::AddGroupEntry(int registerId, int groupId, Money amount, const QString& text, int type,
                            int documentId) {
    return book(registerId, 0, groupId, amount, text, type, documentId);
}

// Generates one body per entry of the header's lists: AddBalanceCard becomes an AddEntry call with
// type 12, AddGroupBalanceCard an AddGroupEntry call with 15. A new typed writer needs only a new
// list entry, since the declarations come from the same lists.
#define KV_CLIENT_WRITER(name, code)                                                                         \
    int CashBook::name(int registerId, int partyId, Money amount, const QString& text, int documentId) {     \
        return AddEntry(registerId, partyId, amount, text, CashType::code, documentId);                      \
    }
#define KV_GROUP_WRITER(name, code)                                                                          \
    int CashBook::name(int registerId, int partyId, Money amount, const QString& text, int documentId) {     \
        return AddGroupEntry(registerId, partyId, amount, text, CashType::code, documentId);                 \
    }
KV_CASH_CLIENT_WRITERS(KV_CLIENT_WRITER)
KV_CASH_GROUP_WRITERS(KV_GROUP_WRITER)
#undef KV_CLIENT_WRITER
#undef KV_GROUP_WRITER

// ---- Reading and reversing -----------------------------------------------------------------------------

bool CashBook::ReadItem(int itemId, CashItem* item) {
    clear();
    if (!m_db->select(
            Sql(QStringLiteral("select %1 from kv_ptetel where pt_id = ?").arg(QLatin1String(ItemColumns)),
                {itemId}))) {
        m_error = m_db->error();
        return false;
    }
    readItem(m_db->q(), item);
    return true;
}

// The row lock makes a second desk wait here until the first has finished, and then read the flags
// that it left. The item is filled in even when the answer is "er_pzs", so a true result is what
// allows its use, not a filled item.
bool CashBook::LockForReversal(int itemId, CashItem* item) {
    clear();
    if (!m_db->select(Sql(QStringLiteral("select %1 from kv_ptetel where pt_id = ? for update")
                              .arg(QLatin1String(ItemColumns)),
                          {itemId})))
        return fail(QString(),
                    m_db->error().isEmpty() ? QStringLiteral("No cash item %1").arg(itemId) : m_db->error());
    readItem(m_db->q(), item);
    if (item->storno || item->stornozott)
        return fail(QStringLiteral("er_pzs"));
    return true;
}

bool CashBook::MarkStorno(int reversedId, int reversingId) {
    if (m_connection.readOnly()) {
        clear();
        return fail(QStringLiteral("db_rosave"));
    }
    // The same id twice would find only one row below and end as a missing item; here it gets a
    // message key instead.
    if (reversedId == reversingId || reversedId == 0 || reversingId == 0) {
        clear();
        return fail(QStringLiteral("er_pzs"));
    }
    return inUnit([&] {
        // Both rows locked in the order of their ids, so two desks linking overlapping pairs never wait
        // for each other in a circle.
        if (!m_db->select(
                Sql(QStringLiteral("select pt_id, pt_storno, pt_stornozott, pt_elozmeny, pt_kovetkezmeny "
                                   "from kv_ptetel where pt_id in (?, ?) order by pt_id for update"),
                    {reversedId, reversingId})) ||
            m_db->q().recordCount() != 2)
            return fail(QString(),
                        m_db->error().isEmpty()
                            ? QStringLiteral("No cash items %1 and %2").arg(reversedId).arg(reversingId)
                            : m_db->error());
        DataSet& q = m_db->q();
        for (int row = 0; row < 2; ++row) {
            q.moveTo(row);
            // The test is the same for both rows: either flag or either link is enough to refuse,
            // so an item cannot enter a second pair on either side.
            const bool linked =
                q.toInt(QStringLiteral("pt_storno")) != 0 || q.toInt(QStringLiteral("pt_stornozott")) != 0 ||
                !q.isNull(QStringLiteral("pt_elozmeny")) || !q.isNull(QStringLiteral("pt_kovetkezmeny"));
            if (linked)
                return fail(QStringLiteral("er_pzs"));
        }
        // Reversing item 40 by 57 sets pt_kovetkezmeny 57 on row 40 and pt_elozmeny 40 on row 57.
        // If the second update fails, the false answer rolls the first back too, so no half link
        // remains.
        if (!m_db->modify(Sql(QStringLiteral("update kv_ptetel set pt_stornozott = 1, pt_kovetkezmeny = ? "
                                             "where pt_id = ?"),
                              {reversingId, reversedId})) ||
            !m_db->modify(
                Sql(QStringLiteral("update kv_ptetel set pt_storno = 1, pt_elozmeny = ? where pt_id = ?"),
                    {reversedId, reversingId})))
            return fail(QString(), m_db->error());
        // Queued separately from the call in book, so a reversal by copy tells each listener twice
        // after its commit.
        tellListsAfterCommit();
        return true;
    });
}

int CashBook::ReverseByCopy(int itemId, int screenRegisterId, int reversingType) {
    return reverseCopy(itemId, screenRegisterId, reversingType, 0);
}

// Runs the lock, the booking and the link as one unit; the inner calls of book and MarkStorno join
// it. An item of 1000 with direction 1 gets a counter-row of -1000 with direction 0, and one of
// -300 with direction 0 gets 300 with direction 1.
int CashBook::reverseCopy(int itemId, int screenRegisterId, int reversingType, int requiredType) {
    int id = 0;
    const bool ok = inUnit([&] {
        CashItem item;
        if (!LockForReversal(itemId, &item))
            return false;
        // Tested on the locked row, so the type compared is the one being reversed. The refusal is
        // a plain text without a message key.
        if (requiredType != 0 && item.type != requiredType)
            return fail(QString(), QStringLiteral("Cash item %1 is of type %2, not %3")
                                       .arg(itemId)
                                       .arg(item.type)
                                       .arg(requiredType));
        const int registerId = ReversalRegister(item.registerId, screenRegisterId);
        if (registerId == 0)
            return false;
        // The counter-row goes the other way, whatever its amount.
        id = book(registerId, item.clientId, item.groupId, -item.amount, item.text,
                  reversingType != 0 ? reversingType : item.type, item.documentId,
                  item.direction == 1 ? 0 : 1);
        // Without the link the counter-row would be an ordinary entry and the item could be
        // reversed again, so a failed MarkStorno must undo the booking as well.
        return id != 0 && MarkStorno(itemId, id);
    });
    return ok ? id : 0;
}

// The counter-row changes type from 3 to 5, but MeansOf counts both as Cash: an entry of 1000 and
// its counter-row of -1000 cancel out in the cash total.
int CashBook::StornoManualEntry(int itemId, int screenRegisterId) {
    return reverseCopy(itemId, screenRegisterId, CashType::BalancePayout, CashType::ManualCash);
}
