#pragma once

// What instructors held and earn in a period, without widgets: the summary of every instructor and the
// pay detail of one (TFR_OraadokStat shows them, TF_PrintBerezes prints the pay list).
//
// A class (kv_hetiorarend) is dated by its timetable's ISO week and week-year and its weekday; it is
// held when one of its places is taken, not held when none is. A visitor is a valid booking (state 1)
// of a class; it counts for the booking's instructor (f_tanar). Days are compared as stored text
// ("YYYYMMDD"), both ends of the period included. Everything is read in one unit on one connection,
// with derived tables only: an operator needs no right to create tables, and nothing outlives the
// computation.
//
// Pay: with a normal fee (kv_edzodij.edj_normaldij not 0) every held class pays that fee and a class not
// held pays 0; with the fee 0 every row pays the amount of the instructor's fee band that holds its head
// count (kv_dijszabas, both ends included; none: no amount). Bands of one instructor do not overlap (the
// fee setup refuses it); where older rows do, the band with the lowest start (then id) pays, once.

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

class DbConnection;
class Sql;

// One row of the pay detail.
struct PayRow {
    QString date; // "YYYY.MM.DD"
    QString day;  // the weekday's fixed Hungarian name
    QString from; // "HH:MM"
    QString to;   // "HH:MM"
    QString room; // the room's name
    QString classType;
    int visitors = 0;
    bool held = false;      // a row of valid bookings (else a class not held)
    bool hasAmount = false; // a band or the normal fee gave an amount
    int amount = 0;
};

// One line of the pay list's memo: an amount and the number of classes paid at it.
struct STetelek {
    int amount = 0;
    int count = 0;
};

// The pay of one instructor for a period.
struct InstructorPay {
    bool feeFound = false; // the instructor has a kv_edzodij row: without it there is no pay detail
    int normalFee = 0;
    std::vector<PayRow> rows; // newest day first, then by start and class type
    int total = 0;
    QList<STetelek> items; // with the fee 0: in the order the amounts first occur; else empty
};

// A fee band as the detail applies it.
struct FeeBand {
    int from = 0;
    int to = 0;
    int amount = 0;
};

class InstructorStatistics {
public:
    explicit InstructorStatistics(DbConnection& connection);

    // The summary of the period (osszegzettQ): u_id, usernev, elmaradt, tartott, ossz, osszl, atlagl,
    // one row per instructor who has classes of a capacity other than 0 dated in the period and
    // visitors in it, by name. A select for DataSet::open.
    static Sql SummarySql(const QString& fromYmd, const QString& toYmd);
    // The rows of the detail before their pay: every group of the instructor's valid bookings dated in
    // the period (by day, start, end, room and class type) with its head count, and every class of his
    // not held dated in the period with 0; the same day, times, room and class type form one row.
    static Sql DetailSql(int instructorId, const QString& fromYmd, const QString& toYmd);

    // Reads the instructor's fee, bands and detail rows (inside the caller's unit when one is open) and
    // pays them. False with error() on a database error; true with feeFound false when he has no fee
    // row (rows empty).
    bool ReadPay(int instructorId, const QString& fromYmd, const QString& toYmd, InstructorPay* pay);

    // Gives every row its amount from the normal fee or the bands, as told above.
    static void ApplyPay(int normalFee, const QList<FeeBand>& bands, std::vector<PayRow>& rows);
    // The total of the rows' amounts (no amount counting 0) and, with the normal fee 0, the memo's items.
    static void SumPay(InstructorPay& pay);
    // A memo line: "%i * %i Ft = %i Ft" of count, amount and their product.
    static QString ItemLine(const STetelek& item);

    const QString& error() const { return m_error; }

private:
    DbConnection& m_db;
    QString m_error;
};

// The weekday names of the detail, Monday first.
const QStringList& PayDayNames();
