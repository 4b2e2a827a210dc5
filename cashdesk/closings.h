#pragma once

// The register openings and closings and the daily summary closing of a club, apart from their screens.
//
// A register is opened and closed per shift: each opening and each closing is a row of kv_pzaras with
// one count row per denomination (kv_pzaras_teteles). A closing totals exactly the cash items booked
// under the opening it closes (pt_nyitasid; the cash book books every item under its register's open
// shift and refuses a closed register), so every item of a shift is in one closing and in no other.
// The totals are the thirteen sums of the closing groups, read with one grouped statement and folded
// into the groups in Money.
//
// An opening and a closing are each one unit of work (core/transaction.h) that keeps the cash book's
// lock order: its first statement takes the register's row exclusively (CashBook::LockRegister), so it
// waits until every unit booking on that register has ended and no booking starts until it ends; then
// it tests the register again under that lock ("pny_mar", "pz_mar"), reads what it needs and writes the
// row with all its counts. Nothing is read before the lock: a read would fix the unit's view of the
// data before a booking that the lock waited for had committed. A unit cut by a lost connection runs
// again from its start, and the test under the lock stops it from writing a second row.
//
// The summary closing of a club and a day totals every cash item of the club booked that day, whatever
// the register, adds the cash that the day's register closings started from (the day's first closing of
// each register, by its id) and writes the row with its counts in one unit.
//
// Questions to the operator are the screens' business and come before a unit starts, never while it
// holds locks.

#include "cashbook.h"
#include "deskinfo.h"
#include "money.h"
#include "sql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class StatementRunner;
class DbConnection;

// The cash items totalled by closing group: the cash of types 1-6 and 14 by direction, the other means
// of payment in both directions, and the reversing (storno) and reversed (stornozott) items of the cash
// and card types by direction.
struct ClosingSums {
    Money cashIn, cashOut; // cash types, direction 1 and 0 (cash out is negative)
    Money card, healthFund, transfer, voucher, holidayCheque;
    Money stornoIn, stornoOut;     // reversing cash items
    Money reversedIn, reversedOut; // reversed cash items
    Money cardStornoOut;           // reversing card items, direction 0
    Money cardReversedIn;          // reversed card items, direction 1

    // Adds the total of the items of one type, direction and reversal state.
    void add(int type, int direction, bool storno, bool stornozott, Money amount);
    bool operator==(const ClosingSums&) const = default;
};

// One row of a count panel as it is stored: the denomination, its face value and the count (negative
// counts subtract).
struct DenominationCount {
    int denominationId = 0;
    Money faceValue;
    int count = 0;
};
// The counted total: face value times count over every row, exact.
Money CountedTotal(const QList<DenominationCount>& counts);

// What an opening or a closing recorded (the kv_pzaras row).
struct RegisterClosingRow {
    int id = 0;
    int registerId = 0;
    bool opening = false;
    int openingId = 0;    // a closing: the opening it closed
    Money income;         // pz_bevetel: an opening's amount; a closing's O + cash in
    Money expense;        // pz_kiadas: cash out
    Money balance;        // pz_egyenleg: income + expense
    Money counted;        // pz_teteles: an opening's L (the last closing's cash left); a closing's count
    Money difference;     // pz_elteres: opening A - L; closing counted - balance
    Money leftForOpening; // pz_nyitasra: a closing's cash left for the next opening
    Money openingAmount;  // pz_elozonyitas: a closing's O
    ClosingSums sums;
};

// What a summary closing recorded (the kv_osszpzaras row).
struct SummaryClosingRow {
    int id = 0;
    int clubId = 0;
    QDate day;
    Money carriedIn;       // pzo_nykapottpenz: what the day's register closings started from
    Money income;          // pzo_ossz_be: carried-in + cash in
    Money expense;         // pzo_ossz_ki: cash out
    Money balance;         // pzo_egyenleg
    Money counted;         // pzo_teteles
    Money leftInRegisters; // pzo_ossznyitasra
    Money difference;      // pzo_elteres: counted + left - balance
    ClosingSums sums;
};

// What the openings, closings and summary closings share: the connection, the desk, the reason of the
// last failure.
class ClosingStore {
public:
    ClosingStore(DbConnection& connection, const DeskInfo& desk);
    virtual ~ClosingStore();
    ClosingStore(const ClosingStore&) = delete;
    ClosingStore& operator=(const ClosingStore&) = delete;

    DbConnection& connection() const { return m_connection; }
    const DeskInfo& desk() const { return m_desk; }
    void setDesk(const DeskInfo& desk) { m_desk = desk; }
    // Why the last call failed: a message key, or empty with the database's text in lastError(). Both are
    // cleared by every call.
    const QString& lastMessageKey() const { return m_messageKey; }
    const QString& lastError() const { return m_error; }

    // A table of count rows: its name and the columns of the row's id, the denomination, the count and
    // the club.
    struct CountTable {
        const char* name;
        const char* columns;
    };

protected:
    void clear();
    bool fail(const QString& key, const QString& error = QString());
    // Runs the work in one unit; the reason of a failure stays. False at once on a read-only database.
    // An opening or a closing writes the register's row that every booking on it writes too: on the
    // nodes of a cluster it loses each conflict with a booking committed meanwhile on another node, so it
    // has more turns than a booking (UnitAttempts) to find a moment between two of them.
    bool inUnit(const std::function<bool()>& work);
    static constexpr int UnitAttempts = 12;
    // Folds the rows of a grouped statement (pt_type, pt_irany, pt_storno, pt_stornozott, s) into sums.
    bool readSums(const Sql& grouped, ClosingSums* sums);
    // Inserts a row, reads its id back and writes its counts: the id, or 0 with the reason.
    int writeRow(const Sql& insert, const CountTable& table, const QList<DenominationCount>& counts,
                 int clubId);
    // Writes the count rows of a row in panel order, in one statement.
    bool writeCounts(const CountTable& table, int rowId, const QList<DenominationCount>& counts, int clubId);
    // The desk's login as a column takes it.
    QString login() const;

    DbConnection& m_connection;
    DeskInfo m_desk;
    std::unique_ptr<StatementRunner> m_db;
    QString m_messageKey;
    QString m_error;
};

// The openings and closings of a register.
class RegisterClosing : public ClosingStore {
public:
    using ClosingStore::ClosingStore;

    // The open test: the cash book's (CashBook::ReadRegisterState).
    CashBook::RegisterState ReadRegisterState(int registerId, int* openingId = nullptr);
    // The cash that the register's newest closing left for the next opening (0 when it has none); false
    // on a database error.
    bool ReadLastClosing(int registerId, Money* leftForOpening);
    // The thirteen sums of the items booked under an opening.
    bool ReadShiftSums(int openingId, ClosingSums* sums);

    // Records an opening of the register with the amount A and the counts: the new row's id, or 0 with
    // "pny_mar" (the register is open), "e_nopz" (register 0), "db_rosave" or the database's text.
    int OpenRegister(int registerId, Money amount, const QList<DenominationCount>& counts,
                     RegisterClosingRow* row = nullptr);
    // Records the closing of the register's open shift with the cash left for the next opening and the
    // counts: the new row's id, or 0 with "pz_mar" (the register is not open), "e_nopz", "db_rosave"
    // or the database's text.
    int CloseRegister(int registerId, Money leftForOpening, const QList<DenominationCount>& counts,
                      RegisterClosingRow* row = nullptr);

    // The list of openings and closings, newest first (every club, or one), with the columns computed
    // from each row: egyen (balance - left for opening), nyit (-left for opening), elszamolt (counted -
    // left for opening), real_be (income - reversing and reversed cash in - the opening it started
    // from), real_ki (expense - reversing and reversed cash out), year and month of the row's date.
    static Sql ListSql(int clubId);
    // The counts of one row: pzt_menny, pp_megnevezes, ossz (count times face value), by face value.
    static Sql ItemsSql(int closingId);
    // The denominations, in the order of their ids.
    static Sql DenominationsSql();
};

// The daily summary closing of a club's registers.
class SummaryClosing : public ClosingStore {
public:
    using ClosingStore::ClosingStore;

    // The thirteen sums of the club's items booked on the day, on every register.
    bool ReadDaySums(int clubId, const QDate& day, ClosingSums* sums);
    // What the day's register closings of the club started from: for each register, its first closing
    // of the day by id.
    bool ReadCarriedIn(int clubId, const QDate& day, Money* carriedIn);

    // Records the summary closing of the club's day with the cash left in the registers and the counts:
    // the new row's id, or 0 with "opz_nklub" (club 0), "db_rosave" or the database's text.
    int Close(int clubId, const QDate& day, Money leftInRegisters, const QList<DenominationCount>& counts,
              SummaryClosingRow* row = nullptr);

    // The list of summary closings (every club, or one), newest day first, with real_be, real_ki,
    // elszamolt (counted + left in the registers), year, month and mikorra (the day as "YYYY.MM.DD").
    static Sql ListSql(int clubId);
    // Every count row of every summary closing: pp_megnevezes, pzto_menny, ossz and pzto_zarasid.
    static Sql ItemsSql();
    // One summary closing as the list shows it.
    static Sql RowSql(int summaryId);
};

// An amount typed into an opening or left-for-opening edit; 0 when the text is not a number.
Money TypedAmount(const QString& text);
