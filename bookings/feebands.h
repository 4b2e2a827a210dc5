#pragma once

// The instructors' pay settings (kv_edzodij, kv_dijszabas), without widgets: a normal fee per held
// class, or, with the fee 0, an amount per held class by its head count from the instructor's fee
// bands. The fee setup screen (TFR_OraadokStatSetup) writes them; the instructor statistics read them.
//
// An instructor has at most one fee row (a unique key): a save inserts it or updates it in one
// statement, so two desks saving at once never make two. A band's save is one unit that first writes
// the instructor's fee row (creating it with the fee 0 when missing, else raising edj_rev): the written
// row orders two desks saving bands of one instructor, also on different nodes of a cluster, so the
// overlap test that follows sees every band the other desk saved.

#include "statementrunner.h"

#include <QString>

class FeeBands {
public:
    explicit FeeBands(DbConnection& connection);

    // The normal fees (normalQ): u_id, edzo (surname and given name), normal; by name.
    static Sql NormalFeesSql();
    // The instructor's bands (reszletesQ): dj_id, edj_userid, edzo, dj_fotol, dj_foig, dj_penz; by the
    // band's start.
    static Sql BandsSql(int instructorId);

    // Sets the instructor's normal fee, creating his fee row when he has none. Instructor 0: nothing
    // (true). False with error() when the unit failed.
    bool SaveNormalFee(int instructorId, int fee);

    enum class BandSave {
        Saved,
        Nothing, // no instructor or no amount: nothing was written
        Overlap, // the band meets another band of the instructor ("dij_atfed"): nothing was written
        Gone,    // the band to change is no band of the instructor any more ("dij_nincs")
        Failed   // the unit failed (error())
    };
    // Saves a band of the instructor: a new one (band id 0), or the band of that id. A band whose start
    // is above its end is kept as typed (it holds no head count and meets no other band).
    BandSave SaveBand(int instructorId, int from, int to, int amount, int bandId);
    // Deletes the band (id 0: nothing). False with error() when it failed.
    bool DeleteBand(int bandId);

    const QString& error() const { return m_db.error(); }

private:
    bool unit(const std::function<bool()>& work);
    StatementRunner m_db;
};
