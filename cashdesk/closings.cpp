/*
 * Turns booked cash items into stored closing rows. A grouped select is folded into the sums,
 * balance and difference are worked out in Money, and one insert for the row plus one for its
 * counts store the result. OpenRegister, CloseRegister and Close each hand their work to inUnit,
 * which may run it again, so the work starts by resetting its result row. Steps report trouble
 * through fail(), and the caller reads the key or text after getting 0 or false. Cash out is
 * carried as a negative amount, so balances are additions.
 */
#include "closings.h"

#include "clientutil.h"
#include "dataset.h"
#include "dbconnection.h"
#include "report.h"
#include "statementrunner.h"
#include "transaction.h"

#include <QSet>

// ---- Sums --------------------------------------------------------------------------------------------

void ClosingSums::add(int type, int direction, bool storno, bool stornozott, Money amount) {
    // The type alone picks the group; direction and the reversal flags only split it further. One
    // call may carry the total of many items, since the grouped select has already added them up.
    switch (MeansOf(type)) {
    case CashMeans::Cash:
        (direction == 1 ? cashIn : cashOut) += amount;
        // The reversal sums repeat part of cashIn and cashOut and are not taken out of them. A
        // plain group of 2000 and a reversed one of 500, both in direction 1, give cashIn 2500 and
        // reversedIn 500; the list statement later subtracts the 500 for real_be.
        if (storno)
            (direction == 1 ? stornoIn : stornoOut) += amount;
        if (stornozott)
            (direction == 1 ? reversedIn : reversedOut) += amount;
        break;
    case CashMeans::Card:
        card += amount;
        // Card amounts share one sum for both directions. A reversed group of 3000 in direction 1
        // and a reversing one of -3000 in direction 0 leave card at 0, with cardReversedIn at 3000
        // and cardStornoOut at -3000.
        if (storno && direction == 0)
            cardStornoOut += amount;
        if (stornozott && direction == 1)
            cardReversedIn += amount;
        break;
    case CashMeans::HealthFund:
        healthFund += amount;
        break;
    case CashMeans::Transfer:
        transfer += amount;
        break;
    case CashMeans::Voucher:
        voucher += amount;
        break;
    case CashMeans::HolidayCheque:
        holidayCheque += amount;
        break;
    // Items without a means of payment enter no sum and so cannot move a balance.
    case CashMeans::None:
        break;
    }
}

// An empty list gives zero. Three notes of 20000 and a count of -1 for 5000 give 55000.
Money CountedTotal(const QList<DenominationCount>& counts) {
    Money total;
    for (const DenominationCount& c : counts)
        total += c.faceValue * c.count;
    return total;
}

// On a failed parse a fresh zero is returned, so whatever ParseAmount left in the variable is
// dropped. The caller cannot tell a typed 0 from unreadable text.
Money TypedAmount(const QString& text) {
    Money amount;
    return ParseAmount(text, &amount) ? amount : Money();
}

// ---- The store ---------------------------------------------------------------------------------------

namespace {
// A day as the bound lower and upper limit of a range of booking times.
QString dayStart(const QDate& day) {
    // The text has no time part, so compared with a date-time column it stands for midnight at the
    // start of the day.
    return day.toString(Qt::ISODate);
}

QString nextDayStart(const QDate& day) {
    // This limit is exclusive and goes with "<", so an item booked in the last fraction of a
    // second before midnight still belongs to the day. addDays carries over month and year ends.
    return day.addDays(1).toString(Qt::ISODate);
}

// The count rows of the openings and closings, and of the summary closings.
const ClosingStore::CountTable RegisterCounts{"kv_pzaras_teteles",
                                              "pzt_zarasid, pzt_ppid, pzt_menny, kv_klubid"};
// In both tables the column order is fixed by writeCounts, which binds row id, denomination id,
// count and club in that order.
const ClosingStore::CountTable SummaryCounts{"kv_osszpzaras_teteles",
                                             "pzto_zarasid, pzto_ppid, pzto_menny, kv_klubid"};

// What a unit recorded: the row's id (and the row), or 0.
template <class Row> int recorded(bool ok, const Row& r, Row* out) {
    // A unit can fail after its insert had already filled r.id, so the flag decides and not the
    // id. On failure the caller's row is left untouched.
    if (!ok)
        return 0;
    if (out)
        *out = r;
    return r.id;
}

// The grouped statement's columns: each group of items once, with its total.
const char* const SumColumns = "pt_type, pt_irany, pt_storno, pt_stornozott, sum(pt_cash) as s";
// These are the four unsummed columns of SumColumns. Dropping one would merge items that
// ClosingSums::add has to keep apart.
const char* const SumGroups = " group by pt_type, pt_irany, pt_storno, pt_stornozott";
} // namespace

// The runner uses the same connection on which inUnit opens its transaction, so what goes through
// m_db is part of the unit.
ClosingStore::ClosingStore(DbConnection& connection, const DeskInfo& desk)
    : m_connection(connection), m_desk(desk), m_db(std::make_unique<StatementRunner>(connection)) {}

// Defined here because the header only forward-declares StatementRunner, and unique_ptr needs the
// complete type to delete it.
ClosingStore::~ClosingStore() = default;

// The runner's error goes too: the readers below take a false select with an empty error as "no
// rows", and an old error would make that look like a failure.
void ClosingStore::clear() {
    m_messageKey.clear();
    m_error.clear();
    m_db->clearError();
}

// The constant false lets a caller write "return fail(...)" or put it behind "||".
bool ClosingStore::fail(const QString& key, const QString& error) {
    m_messageKey = key;
    m_error = error;
    return false;
}

bool ClosingStore::inUnit(const std::function<bool()>& work) {
    clear();
    // Tested before the transaction starts, so a read-only database gets no statement from the
    // unit.
    if (m_connection.readOnly())
        return fail(QStringLiteral("db_rosave"));
    QString err;
    const bool ok = RunInTransaction(
        m_connection,
        [&](Transaction&) {
            // Each attempt starts clean, so the reason of an attempt that was cut does not outlive
            // a later success.
            clear();
            return work();
        },
        err, UnitAttempts);
    // When the work itself failed it has already left a key or a text, and that is kept. A failure
    // outside the work is known only from err, so a failed unit never ends without a reason.
    if (!ok && m_messageKey.isEmpty() && m_error.isEmpty())
        m_error = err.isEmpty() ? QStringLiteral("The transaction was rolled back") : err;
    return ok;
}

bool ClosingStore::readSums(const Sql& grouped, ClosingSums* sums) {
    *sums = ClosingSums();
    // A false select with no error means there were no rows. That counts as success with zero
    // sums, so a shift or a day without items can still be closed.
    if (!m_db->select(grouped))
        return m_db->error().isEmpty() || fail(QString(), m_db->error());
    // Field positions are looked up once, before the loop. Several rows may land in the same sum,
    // since more than one type counts as cash.
    const DataSet& q = m_db->q();
    const int type = q.fieldIndex(QStringLiteral("pt_type"));
    const int dir = q.fieldIndex(QStringLiteral("pt_irany"));
    const int storno = q.fieldIndex(QStringLiteral("pt_storno"));
    const int reversed = q.fieldIndex(QStringLiteral("pt_stornozott"));
    const int sum = q.fieldIndex(QStringLiteral("s"));
    for (int r = 0; r < q.recordCount(); ++r)
        sums->add(q.valueAt(r, type).toInt(), q.valueAt(r, dir).toInt(), q.valueAt(r, storno).toInt() != 0,
                  q.valueAt(r, reversed).toInt() != 0, Money::fromVariant(q.valueAt(r, sum)));
    return true;
}

QString ClosingStore::login() const {
    return m_desk.login.isNull() ? QStringLiteral("") : m_desk.login;
}

// Needs a running unit: when the counts fail after the row went in, the returned 0 makes the unit
// fail, so the row does not stay behind without its counts.
int ClosingStore::writeRow(const Sql& insert, const CountTable& table, const QList<DenominationCount>& counts,
                           int clubId) {
    if (!m_db->insert(insert)) {
        fail(QString(), m_db->error());
        return 0;
    }
    // Read before the counts are written, because their insert would replace the connection's last
    // id.
    const int id = m_db->lastInsertId();
    if (id == 0) {
        fail(QString(), m_db->error().isEmpty() ? QStringLiteral("The row was not stored") : m_db->error());
        return 0;
    }
    return writeCounts(table, id, counts, clubId) ? id : 0;
}

bool ClosingStore::writeCounts(const CountTable& table, int rowId, const QList<DenominationCount>& counts,
                               int clubId) {
    // Without rows the statement would end after "values" and be invalid SQL.
    if (counts.isEmpty())
        return true;
    // Only the constant table and column names are put into the text; the values are bound.
    QString text = QStringLiteral("insert into %1 (%2) values ")
                       .arg(QLatin1String(table.name), QLatin1String(table.columns));
    QVariantList values;
    for (qsizetype i = 0; i < counts.size(); ++i) {
        // Two counts give "(?, ?, ?, ?), (?, ?, ?, ?)" and eight bound values. Counts of 0 get a
        // row as well.
        text += i == 0 ? QStringLiteral("(?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?)");
        values << rowId << counts[i].denominationId << counts[i].count << clubId;
    }
    return m_db->insert(Sql(text, values)) || fail(QString(), m_db->error());
}

// ---- Openings and closings ------------------------------------------------------------------------------

CashBook::RegisterState RegisterClosing::ReadRegisterState(int registerId, int* openingId) {
    // The cash book keeps its own error, so it is copied here for callers that ask this store.
    clear();
    CashBook book(m_connection, m_desk);
    const CashBook::RegisterState state = book.ReadRegisterState(registerId, openingId);
    m_error = book.lastError();
    return state;
}

// The newest closing is found by its id and not by its date. OpenRegister calls this inside its
// unit, after the lock.
bool RegisterClosing::ReadLastClosing(int registerId, Money* leftForOpening) {
    clear();
    *leftForOpening = Money();
    if (!m_db->select(Sql(QStringLiteral("select pz_nyitasra from kv_pzaras where pz_penztar = ? and "
                                         "pz_nyitas = 0 order by pz_id desc limit 1"),
                          {registerId})))
        return m_db->error().isEmpty() || fail(QString(), m_db->error());
    *leftForOpening = m_db->q().money(QStringLiteral("pz_nyitasra"));
    return true;
}

// Items are chosen by the opening they were booked under and not by time, so a shift that runs
// past midnight is totalled whole.
bool RegisterClosing::ReadShiftSums(int openingId, ClosingSums* sums) {
    clear();
    // The covering index of the closings (pt_nyitasid, pt_type, pt_irany, pt_storno, pt_stornozott,
    // pt_cash) serves it in its own order.
    return readSums(Sql(QStringLiteral("select %1 from kv_ptetel where pt_nyitasid = ?%2")
                            .arg(QLatin1String(SumColumns), QLatin1String(SumGroups)),
                        {openingId}),
                    sums);
}

int RegisterClosing::OpenRegister(int registerId, Money amount, const QList<DenominationCount>& counts,
                                  RegisterClosingRow* row) {
    RegisterClosingRow r;
    const bool ok = inUnit([&] {
        r = RegisterClosingRow();
        CashBook book(m_connection, m_desk);
        // Any result but 0 is an open shift. A 0 can also mean a database error or an unusable
        // register, so the next two tests must rule those out before the register counts as
        // closed.
        if (book.LockRegister(registerId, CashBook::Lock::Exclusive) != 0)
            return fail(QStringLiteral("pny_mar"));
        if (!book.lastError().isEmpty())
            return fail(QString(), book.lastError());
        if (book.lastMessageKey() == QLatin1String("e_nopz"))
            return fail(book.lastMessageKey());
        // Closed, or never opened: the register's row is locked either way.
        Money last;
        // On failure the reason is already set, so it is passed on without another fail().
        if (!ReadLastClosing(registerId, &last))
            return false;
        r.registerId = registerId;
        r.opening = true;
        r.income = amount;
        r.balance = amount;
        r.counted = last;
        // If the last closing left 20000 and the amount is 19500, the difference is -500 and the
        // balance 19500. The amount comes from the caller and is not derived from the counts.
        r.difference = amount - last;
        // The literals mark the row as an opening (pz_nyitas 1) and set expense, cash left, card
        // and health fund to 0. Columns not named here get the table's defaults.
        r.id = writeRow(
            Sql(QStringLiteral("insert into kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login, "
                               "pz_bevetel, pz_kiadas, pz_egyenleg, pz_teteles, pz_elteres, pz_nyitasra, "
                               "pz_bank, pz_egeszseg) values (NOW(), 1, ?, ?, ?, ?, 0, ?, ?, ?, 0, 0, 0)"),
                {registerId, m_desk.clubId, login(), r.income, r.balance, r.counted, r.difference}),
            RegisterCounts, counts, m_desk.clubId);
        return r.id != 0;
    });
    return recorded(ok, r, row);
}

int RegisterClosing::CloseRegister(int registerId, Money leftForOpening,
                                   const QList<DenominationCount>& counts, RegisterClosingRow* row) {
    RegisterClosingRow r;
    const bool ok = inUnit([&] {
        r = RegisterClosingRow();
        CashBook book(m_connection, m_desk);
        // The lock also yields the id of the open shift, which selects the items to total and is
        // stored with the closing.
        const int opening = book.LockRegister(registerId, CashBook::Lock::Exclusive);
        if (opening == 0) {
            // The error is tested first, because a 0 caused by a failed statement says nothing
            // about whether the register is open.
            if (!book.lastError().isEmpty())
                return fail(QString(), book.lastError());
            return fail(book.lastMessageKey() == QLatin1String("e_nopz") ? book.lastMessageKey()
                                                                         : QStringLiteral("pz_mar"));
        }
        // Every unit that booked on the register has ended: the shift's items are all there to be read.
        if (!m_db->select(Sql(QStringLiteral("select pz_bevetel from kv_pzaras where pz_id = ?"), {opening})))
            return fail(QString(), m_db->error().isEmpty()
                                       ? QStringLiteral("The opening %1 cannot be read").arg(opening)
                                       : m_db->error());
        // Unlike the sums, a missing opening row is a failure: without its amount the balance
        // would be wrong by the whole starting cash.
        r.openingAmount = m_db->q().money(QStringLiteral("pz_bevetel"));
        if (!ReadShiftSums(opening, &r.sums))
            return false;
        r.registerId = registerId;
        r.openingId = opening;
        // With an opening of 20000, cash in of 50000 and cash out of -8000, income is 70000 and
        // balance 62000. A count of 61500 then gives a difference of -500, a shortage.
        r.income = r.openingAmount + r.sums.cashIn;
        r.expense = r.sums.cashOut;
        r.balance = r.income + r.expense;
        r.counted = CountedTotal(counts);
        r.difference = r.counted - r.balance;
        // Stored for the next opening to compare with; it changes neither the balance nor the
        // difference of this closing.
        r.leftForOpening = leftForOpening;
        const ClosingSums& s = r.sums;
        // Values are bound by position, so a column added to the text needs its value at the same
        // place in the list. The opening's id comes last and ties the closing to its shift.
        r.id = writeRow(
            Sql(QStringLiteral(
                    "insert into kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login, pz_bevetel, "
                    "pz_kiadas, pz_egyenleg, pz_teteles, pz_elteres, pz_nyitasra, pz_bank, pz_egeszseg, "
                    "pz_utalasos, pz_utalvanyos, pz_udul_csekk, pz_storno_be, pz_storno_ki, "
                    "pz_stornozott_be, "
                    "pz_stornozott_ki, pz_elozonyitas, pz_bank_stki, pz_bank_sttbe, pz_nyitasid) values "
                    "(NOW(), "
                    "0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {registerId,      m_desk.clubId,   login(),          r.income,    r.expense,    r.balance,
                 r.counted,       r.difference,    r.leftForOpening, s.card,      s.healthFund, s.transfer,
                 s.voucher,       s.holidayCheque, s.stornoIn,       s.stornoOut, s.reversedIn, s.reversedOut,
                 r.openingAmount, s.cardStornoOut, s.cardReversedIn, opening}),
            RegisterCounts, counts, m_desk.clubId);
        return r.id != 0;
    });
    return recorded(ok, r, row);
}

// The database computes the derived columns. For a closing with income 70000, opening 20000 and
// reversed cash in of 3000, real_be is 47000: the money newly taken in.
Sql RegisterClosing::ListSql(int clubId) {
    QString text = QStringLiteral(
        "select pz_id, pz_nyitas, pz_login, pz_date, pz_bevetel, pz_kiadas, pz_egyenleg, pz_elteres, "
        "pz_nyitasra, pz_teteles, pz_bank, pz_egeszseg, pz_utalasos, pz_utalvanyos, pz_udul_csekk, "
        "pz_penztar, "
        "pz_storno_be, pz_stornozott_be, pz_storno_ki, pz_stornozott_ki, pz_bank_stki, pz_bank_sttbe, "
        "pz_elozonyitas, pz_nyitasid, kv_klubid, pz_egyenleg - pz_nyitasra as egyen, 0 - pz_nyitasra as "
        "nyit, "
        "pz_teteles - pz_nyitasra as elszamolt, "
        "pz_bevetel - pz_storno_be - pz_stornozott_be - pz_elozonyitas as real_be, "
        "pz_kiadas - pz_storno_ki - pz_stornozott_ki as real_ki, year(pz_date) as year, "
        "month(pz_date) as month from kv_pzaras");
    QVariantList values;
    if (clubId != 0) {
        text += QStringLiteral(" where kv_pzaras.kv_klubid = ?");
        values << clubId;
    }
    // The id settles the order of rows written within the same second.
    text += QStringLiteral(" order by pz_date desc, pz_id desc");
    return Sql(text, values);
}

// The left join keeps a count row whose denomination no longer exists; its name and ossz are then
// null.
Sql RegisterClosing::ItemsSql(int closingId) {
    return Sql(QStringLiteral("select pzt_id, pzt_zarasid, pzt_ppid, pzt_menny, pp_megnevezes, pp_osszeg, "
                              "pzt_menny * pp_osszeg as ossz from kv_pzaras_teteles left join kv_ppenzek on "
                              "pp_id = pzt_ppid where pzt_zarasid = ? order by pp_osszeg, pzt_id"),
               {closingId});
}

// The result holds pp_id, pp_osszeg and pp_megnevezes, the fields CountPanel::BuildCountPanel
// reads, and its order becomes the panel's row order.
Sql RegisterClosing::DenominationsSql() {
    return Sql(QStringLiteral("select * from kv_ppenzek order by pp_id"));
}

// ---- Summary closings ------------------------------------------------------------------------------------

bool SummaryClosing::ReadDaySums(int clubId, const QDate& day, ClosingSums* sums) {
    clear();
    // A range of the booking time, so that the (club, date) index finds the day's items.
    return readSums(Sql(QStringLiteral("select %1 from kv_ptetel where kv_klubid = ? and pt_date >= ? and "
                                       "pt_date < ?%2")
                            .arg(QLatin1String(SumColumns), QLatin1String(SumGroups)),
                        {clubId, dayStart(day), nextDayStart(day)}),
                    sums);
}

// Only closings are read, so a register not closed that day adds nothing.
bool SummaryClosing::ReadCarriedIn(int clubId, const QDate& day, Money* carriedIn) {
    clear();
    *carriedIn = Money();
    if (!m_db->select(
            Sql(QStringLiteral("select pz_penztar, pz_elozonyitas from kv_pzaras where kv_klubid = ? "
                               "and pz_nyitas = 0 and pz_date >= ? and pz_date < ? order by pz_id"),
                {clubId, dayStart(day), nextDayStart(day)})))
        return m_db->error().isEmpty() || fail(QString(), m_db->error());
    // A register closed twice that day (two shifts) counts once: with its first closing.
    const DataSet& q = m_db->q();
    // A later shift starts from cash the earlier one already accounts for. If register 1 closes
    // with starting cash of 20000 and then 15000, and register 2 with 10000, the result is 30000.
    // The order by pz_id makes the first row met the first closing.
    QSet<int> counted;
    for (int r = 0; r < q.recordCount(); ++r) {
        const int reg = q.valueAt(r, QStringLiteral("pz_penztar")).toInt();
        if (counted.contains(reg))
            continue;
        counted.insert(reg);
        *carriedIn += Money::fromVariant(q.valueAt(r, QStringLiteral("pz_elozonyitas")));
    }
    return true;
}

int SummaryClosing::Close(int clubId, const QDate& day, Money leftInRegisters,
                          const QList<DenominationCount>& counts, SummaryClosingRow* row) {
    // Club 0 means every club in the lists, so it cannot name the club of a summary. The refusal
    // comes before inUnit, hence its own clear().
    if (clubId == 0) {
        clear();
        fail(QStringLiteral("opz_nklub"));
        return 0;
    }
    SummaryClosingRow r;
    const bool ok = inUnit([&] {
        r = SummaryClosingRow();
        r.clubId = clubId;
        r.day = day;
        // The order and the "||" matter: ReadCarriedIn begins with clear() and would wipe the
        // reason of a failed ReadDaySums.
        if (!ReadDaySums(clubId, day, &r.sums) || !ReadCarriedIn(clubId, day, &r.carriedIn))
            return false;
        const ClosingSums& s = r.sums;
        r.income = r.carriedIn + s.cashIn;
        r.expense = s.cashOut;
        r.balance = r.income + r.expense;
        r.counted = CountedTotal(counts);
        r.leftInRegisters = leftInRegisters;
        // Cash left in the registers is not in the count, so it is added back. With balance
        // 110000, counted 80000 and 29000 left, the difference is -1000.
        r.difference = r.counted + r.leftInRegisters - r.balance;
        // pzo_date is the moment of recording and pzo_mikorra the day being closed, so the two may
        // differ. The holiday cheques are bound last here, not beside the vouchers as in a
        // register closing.
        r.id = writeRow(
            Sql(QStringLiteral(
                    "insert into kv_osszpzaras (pzo_date, pzo_mikorra, pzo_login, pzo_ossz_be, pzo_ossz_ki, "
                    "pzo_egyenleg, pzo_teteles, pzo_elteres, pzo_osszbank, pzo_osszegeszseg, "
                    "pzo_osszutalasos, "
                    "pzo_osszutalvanyos, pzo_ossznyitasra, kv_klubid, pzo_storno_be, pzo_storno_ki, "
                    "pzo_stornozott_be, pzo_stornozott_ki, pzo_nykapottpenz, pzo_bank_stki, pzo_bank_sttbe, "
                    "pzo_osszudulcsekk) values (NOW(), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, "
                    "?, ?)"),
                {dayStart(day),  login(),           r.income,    r.expense,       r.balance,
                 r.counted,      r.difference,      s.card,      s.healthFund,    s.transfer,
                 s.voucher,      r.leftInRegisters, clubId,      s.stornoIn,      s.stornoOut,
                 s.reversedIn,   s.reversedOut,     r.carriedIn, s.cardStornoOut, s.cardReversedIn,
                 s.holidayCheque}),
            SummaryCounts, counts, clubId);
        return r.id != 0;
    });
    return recorded(ok, r, row);
}

namespace {
// Shared by ListSql and RowSql so that a single row has the same fields as the list. Each of them
// adds its own where clause.
const char* const SummaryColumns =
    "select kv_osszpzaras.*, pzo_ossz_be - pzo_storno_be - pzo_stornozott_be - pzo_nykapottpenz as real_be, "
    "pzo_ossz_ki - pzo_storno_ki - pzo_stornozott_ki as real_ki, pzo_teteles + pzo_ossznyitasra as "
    "elszamolt, "
    "year(pzo_date) as year, month(pzo_date) as month, date_format(pzo_mikorra, '%Y.%m.%d') as mikorra "
    "from kv_osszpzaras";
} // namespace

Sql SummaryClosing::ListSql(int clubId) {
    // The condition that is true for every row lets the club filter be added with a plain "and".
    QString text = QString::fromLatin1(SummaryColumns) + QStringLiteral(" where 1=1");
    QVariantList values;
    if (clubId != 0) {
        text += QStringLiteral(" and kv_osszpzaras.kv_klubid = ?");
        values << clubId;
    }
    // mikorra is text, but with the year first and padded month and day its text order is the date
    // order.
    text += QStringLiteral(" order by mikorra desc, pzo_id desc");
    return Sql(text, values);
}

// Takes no id, so rows of different summaries come mixed by face value; pzto_zarasid tells which
// summary a row belongs to.
Sql SummaryClosing::ItemsSql() {
    return Sql(QStringLiteral("select pzto_id, pp_megnevezes, pzto_menny, pzto_menny * pp_osszeg as ossz, "
                              "pzto_zarasid from kv_osszpzaras_teteles left join kv_ppenzek on pp_id = "
                              "pzto_ppid order by pp_osszeg, pzto_id"));
}

// An unknown id gives an empty result, not an error.
Sql SummaryClosing::RowSql(int summaryId) {
    return Sql(QString::fromLatin1(SummaryColumns) + QStringLiteral(" where pzo_id = ?"), {summaryId});
}
