/*
 * Saves and deletes the instructors' fees and fee bands in transactions, and supplies the two
 * queries that list them. Each write clears the old error, returns early when there is nothing to
 * do, asks RefuseOnReadOnly and runs its statements through unit(), where a false answer ends the
 * work without a commit. SaveBand depends on its order: fee row, ownership of the band, overlap,
 * write.
 */
#include "feebands.h"

#include "registerrows.h"
#include "transaction.h"

FeeBands::FeeBands(DbConnection& connection) : m_db(connection) {}

// The left join keeps a fee row whose user is gone; its name is then null. edj_id settles the
// order of equal names.
Sql FeeBands::NormalFeesSql() {
    return Sql(
        QStringLiteral("select u_id, concat(u_vezeteknev, ' ', u_keresztnev) as edzo, edj_normaldij as normal"
                       " from kv_edzodij left join kv_users on u_id = edj_userid order by edzo, edj_id"));
}

Sql FeeBands::BandsSql(int instructorId) {
    return Sql(
        QStringLiteral("select dj_id, edj_userid, concat(u_vezeteknev, ' ', u_keresztnev) as edzo, dj_fotol,"
                       " dj_foig, dj_penz from kv_edzodij join kv_dijszabas on dj_edid = edj_id"
                       " join kv_users on u_id = edj_userid where edj_userid = ? order by dj_fotol, dj_id"),
        {instructorId});
}

bool FeeBands::unit(const std::function<bool()>& work) {
    QString err;
    const bool ok = RunInTransaction(
        m_db.connection(),
        [&](Transaction&) {
            m_db.clearError();
            return work();
        },
        err);
    // A false result leaves a text in error(): the statement's own first, else the transaction's,
    // else a fixed one.
    if (!ok && m_db.error().isEmpty())
        m_db.setError(err.isEmpty() ? QStringLiteral("The unit of work did not commit") : err);
    return ok;
}

bool FeeBands::SaveNormalFee(int instructorId, int fee) {
    m_db.clearError();
    if (instructorId == 0)
        return true;
    if (RefuseOnReadOnly(m_db))
        return false;
    return unit([&] {
        // edj_rev rises even when the same fee is saved again, so an existing row is really
        // written.
        return m_db.insert(
            Sql(QStringLiteral("insert into kv_edzodij (edj_id, edj_userid, edj_normaldij) values (0, ?, ?)"
                               " on duplicate key update edj_normaldij = values(edj_normaldij),"
                               " edj_rev = edj_rev + 1"),
                {instructorId, fee}));
    });
}

FeeBands::BandSave FeeBands::SaveBand(int instructorId, int from, int to, int amount, int bandId) {
    m_db.clearError();
    // An amount of 0 writes nothing for an existing band either; removing one is DeleteBand's
    // work.
    if (instructorId == 0 || amount == 0)
        return BandSave::Nothing;
    if (RefuseOnReadOnly(m_db))
        return BandSave::Failed;
    BandSave refusal = BandSave::Saved;
    const bool ok = unit([&] {
        // Set again inside the work, so a refusal from an earlier run of it cannot be reported for
        // this one.
        refusal = BandSave::Saved;
        // The instructor's fee row first: made with the fee 0 when missing, else written (edj_rev), which
        // orders this unit with every other save of his bands.
        if (!m_db.insert(Sql(
                QStringLiteral("insert into kv_edzodij (edj_id, edj_userid, edj_normaldij) values (0, ?, 0)"
                               " on duplicate key update edj_rev = edj_rev + 1"),
                {instructorId})))
            return false;
        if (!m_db.select(
                Sql(QStringLiteral("select edj_id from kv_edzodij where edj_userid = ?"), {instructorId})))
            return false;
        const int feeRow = m_db.q().toInt(QStringLiteral("edj_id"));
        if (bandId != 0) {
            const int mine = m_db.count(
                Sql(QStringLiteral(
                        "select count(*) as c from kv_dijszabas where dj_id = ? and dj_edid = ? for update"),
                    {bandId, feeRow}));
            if (mine < 0)
                return false;
            if (mine == 0) {
                refusal = BandSave::Gone;
                return false;
            }
        }
        // A band whose ends are reversed holds no head count: it meets no band, and none meets it.
        if (from <= to) {
            // Both ends count: beside a saved band 5 to 10, a new 10 to 15 meets it (5 <= 15 and
            // 10 <= 10), a new 11 to 15 does not. The band being changed is left out by its id.
            const int meeting = m_db.count(
                Sql(QStringLiteral("select count(*) as c from kv_dijszabas where dj_edid = ? and dj_id <> ?"
                                   " and dj_fotol <= dj_foig and dj_fotol <= ? and ? <= dj_foig for update"),
                    {feeRow, bandId, to, from}));
            if (meeting < 0)
                return false;
            if (meeting > 0) {
                refusal = BandSave::Overlap;
                return false;
            }
        }
        // The id alone is enough here: the count above found the band under this instructor's fee
        // row and locked it.
        if (bandId != 0)
            return m_db.modify(
                Sql(QStringLiteral("update kv_dijszabas set dj_fotol = ?, dj_foig = ?, dj_penz = ?"
                                   " where dj_id = ?"),
                    {from, to, amount, bandId}));
        return m_db.insert(
            Sql(QStringLiteral("insert into kv_dijszabas (dj_id, dj_edid, dj_fotol, dj_foig, dj_penz)"
                               " values (0, ?, ?, ?, ?)"),
                {feeRow, from, to, amount}));
    });
    if (ok)
        return BandSave::Saved;
    // A refusal also makes unit() fail and set an error text; it is cleared because the result
    // itself tells the reason.
    if (refusal != BandSave::Saved) {
        m_db.clearError();
        return refusal;
    }
    return BandSave::Failed;
}

bool FeeBands::DeleteBand(int bandId) {
    m_db.clearError();
    if (bandId == 0)
        return true;
    if (RefuseOnReadOnly(m_db))
        return false;
    // No fee row is written first, as taking a band away cannot make two others meet.
    return unit([&] {
        return m_db.remove(Sql(QStringLiteral("delete from kv_dijszabas where dj_id = ?"), {bandId}));
    });
}
