/*
 * Carries out lending, taking back and catalogue changes, each as one transaction. The public
 * writers hand their steps to run(), which turns Outcome::Failed into a rollback and lets every
 * other outcome commit; the steps go through write() and read(), which leave the database's text
 * in m_error. An item's state is kept twice, as the ka_kiadva flag in kv_kiadhato and as a row in
 * kv_kiadott_termekek, so both must change in the same unit. All four writers touch the
 * kv_kiadhato row first, and that common order keeps them from blocking each other crosswise.
 */
#include "lendables.h"

#include "dataset.h"
#include "dbconnection.h"
#include "sqlhelpers.h"
#include "transaction.h"

// IssueItem adds a row to both tables and TakeBackItem removes the one in the first, so a product
// lent once stays referenced through its log rows after the item is back.
const QList<RefColumn> LendableRefTables = {
    {QStringLiteral("kv_kiadott_termekek"), QStringLiteral("kit_cikk")},
    {QStringLiteral("kv_kiadott_log"), QStringLiteral("kialog_cid")}};

// Gives "CHAR_LENGTH(kit_gyariszam), kit_gyariszam" for that column; sorted as plain text, "10"
// would come before "9". The name becomes part of the statement instead of being bound, so callers
// pass a column name fixed in the code.
QString SerialOrder(const QString& column) {
    return QStringLiteral("CHAR_LENGTH(%1), %1").arg(column);
}

namespace {
enum class Write { Insert, Modify, Delete };
} // namespace

LendingService::LendingService(DbConnection& db) : m_db(db) {}

LendingService::Outcome LendingService::run(const std::function<Outcome()>& work) {
    m_error.clear();
    // Stays Failed if the transaction ends before the work has run.
    Outcome outcome = Outcome::Failed;
    QString err;
    const bool ok = RunInTransaction(
        m_db,
        [&](Transaction&) {
            // Cleared inside as well, so that a repeated run of the work would not keep the text
            // of an earlier one.
            m_error.clear();
            outcome = work();
            // Refusals such as NotHeld or Referenced commit too, which is harmless because they
            // return before anything was changed.
            return outcome != Outcome::Failed;
        },
        err);
    if (!ok) {
        // The text of the failed statement wins; err covers failures outside the work, such as the
        // commit. Failed is returned even if the work itself had reached Done.
        if (m_error.isEmpty())
            m_error = err;
        return Outcome::Failed;
    }
    return outcome;
}

// One write of a unit; <rows> receives the rows it changed (1 when a read-only database skipped it).
static bool write(DbConnection& db, QString& error, Write kind, const Sql& sql, int* rows = nullptr) {
    DataSet q(&db);
    QString e;
    const bool ok = kind == Write::Insert   ? SqlInsert(&q, sql, e)
                    : kind == Write::Delete ? SqlDelete(&q, sql, e)
                                            : SqlModify(&q, sql, e);
    if (!ok) {
        error = e.isEmpty() ? db.lastErrorText() : e;
        return false;
    }
    // A skipped write counts as 1 because IssueItem and TakeBackItem read 0 as a refusal; with 1
    // they go on as if the write had taken effect.
    if (rows)
        *rows = LastWriteSkipped(&db) ? 1 : db.lastRowsAffected();
    return true;
}

// One read; false only on a database error. <found> tells whether a row came back.
static bool read(DataSet& q, QString& error, const Sql& sql, bool* found) {
    QString e;
    *found = SqlSelect(&q, sql, e);
    // A false from SqlSelect can also mean that no row matched, so the error text decides what is
    // a failure.
    if (!e.isEmpty()) {
        error = e;
        return false;
    }
    return true;
}

// count(*) gives a row even for a client without items, so the number is tested, not the presence
// of a row.
bool LendingService::ClientHasItems(int clientId) {
    DataSet q(&m_db);
    bool found = false;
    if (!read(q, m_error, Sql("select count(*) as n from kv_kiadott_termekek where kit_uid = ?", {clientId}),
              &found) ||
        !found)
        return false;
    return q.toInt(QStringLiteral("n")) > 0;
}

int LendingService::HolderOf(int productId, const QString& serial) {
    // Cleared first, so that an empty error() after a result of 0 means the item is not out.
    m_error.clear();
    DataSet q(&m_db);
    bool found = false;
    if (!read(q, m_error,
              Sql("select kit_uid from kv_kiadott_termekek where kit_cikk = ? and kit_gyariszam = ?",
                  {productId, serial}),
              &found) ||
        !found)
        return 0;
    return q.toInt(QStringLiteral("kit_uid"));
}

LendingService::Outcome LendingService::IssueItem(const DeskInfo& desk, int productId, int clientId,
                                                  const QString& serial) {
    return run([&] {
        int rows = 0;
        // Free to out, or nothing: a second desk's update waits here and then finds the item out.
        if (!write(m_db, m_error, Write::Modify,
                   Sql("update kv_kiadhato set ka_kiadva = 1 where ka_cid = ? and ka_gyariszam = ? and "
                       "ka_kiadva = 0",
                       {productId, serial}),
                   &rows))
            return Outcome::Failed;
        // No free item was found, so the reads below find out why. If client 5 holds the item, a
        // request for client 5 ends as AlreadyHeld and one for client 9 as OutWithOther. Without a
        // lent row the catalogue decides: a row there means flagged out, no row means NotLendable.
        if (rows == 0) {
            DataSet q(&m_db);
            bool found = false;
            if (!read(q, m_error,
                      Sql("select kit_uid from kv_kiadott_termekek where kit_cikk = ? and kit_gyariszam = ? "
                          "for update",
                          {productId, serial}),
                      &found))
                return Outcome::Failed;
            if (found)
                return q.toInt(QStringLiteral("kit_uid")) == clientId ? Outcome::AlreadyHeld
                                                                      : Outcome::OutWithOther;
            if (!read(q, m_error,
                      Sql("select ka_kiadva from kv_kiadhato where ka_cid = ? and ka_gyariszam = ?",
                          {productId, serial}),
                      &found))
                return Outcome::Failed;
            return found ? Outcome::OutWithOther : Outcome::NotLendable;
        }
        // Both rows carry the desk's club, which need not be the club the catalogue gives for the
        // item. If either insert fails, the rollback also frees the item again.
        if (!write(m_db, m_error, Write::Insert,
                   Sql("insert into kv_kiadott_termekek (kit_cikk, kit_gyariszam, kit_uid, kv_klubid) "
                       "values (?, ?, ?, ?)",
                       {productId, serial, clientId, desk.clubId})) ||
            !write(m_db, m_error, Write::Insert,
                   Sql("insert into kv_kiadott_log (kialog_uid, kialog_cid, kialog_gyariszam, kialog_date, "
                       "kialog_dir, kv_klubid) values (?, ?, ?, NOW(), 1, ?)",
                       {clientId, productId, serial, desk.clubId})))
            return Outcome::Failed;
        return Outcome::Done;
    });
}

LendingService::Outcome LendingService::TakeBackItem(const DeskInfo& desk, int productId, int clientId,
                                                     const QString& serial) {
    return run([&] {
        DataSet q(&m_db);
        bool found = false;
        // The item's row first, as issuing takes it, so that the two never wait for each other crosswise.
        if (!read(q, m_error,
                  Sql("select ka_kiadva from kv_kiadhato where ka_cid = ? and ka_gyariszam = ? for update",
                      {productId, serial}),
                  &found))
            return Outcome::Failed;
        // The client is part of the condition, so an item held by somebody else is not removed.
        int rows = 0;
        if (!write(m_db, m_error, Write::Delete,
                   Sql("delete from kv_kiadott_termekek where kit_cikk = ? and kit_gyariszam = ? and "
                       "kit_uid = ?",
                       {productId, serial, clientId}),
                   &rows))
            return Outcome::Failed;
        // Must come before the update: freeing the flag here would offer an item that another
        // client still holds.
        if (rows == 0)
            return Outcome::NotHeld;
        // The number of updated rows is not asked for, so an item that has left the catalogue can
        // still be taken back.
        if (!write(m_db, m_error, Write::Modify,
                   Sql("update kv_kiadhato set ka_kiadva = 0 where ka_cid = ? and ka_gyariszam = ?",
                       {productId, serial})) ||
            !write(m_db, m_error, Write::Insert,
                   Sql("insert into kv_kiadott_log (kialog_uid, kialog_cid, kialog_gyariszam, kialog_date, "
                       "kialog_dir, kv_klubid) values (?, ?, ?, NOW(), 0, ?)",
                       {clientId, productId, serial, desk.clubId})))
            return Outcome::Failed;
        return Outcome::Done;
    });
}

// ---- The catalogue -----------------------------------------------------------------------------------

int LendingService::GenderOf(bool men, bool women) {
    // Neither choice gives 2, the value that the free list of the lending screen offers next to
    // either gender.
    return men ? 0 : women ? 1 : 2;
}

// Relies on a unique key over product and serial for the update branch. That branch leaves
// ka_kiadva out, so saving an item that is out does not free it; the 0 applies to a new row.
LendingService::Outcome LendingService::SaveItem(int productId, const QString& serial, int gender, int clubId,
                                                 const QString& proxy) {
    return run([&] {
        DataSet q(&m_db);
        bool found = false;
        if (!read(q, m_error,
                  Sql("select ka_cid from kv_kiadhato where ka_cid = ? and ka_gyariszam = ? for update",
                      {productId, serial}),
                  &found))
            return Outcome::Failed;
        // One item per product and serial: a second desk saving the same new item updates it.
        if (!write(
                m_db, m_error, Write::Insert,
                Sql("insert into kv_kiadhato (ka_cid, ka_gyariszam, ka_nem, ka_kiadva, kv_klubid, ka_proxy) "
                    "values (?, ?, ?, 0, ?, ?) on duplicate key update ka_nem = values(ka_nem), "
                    "kv_klubid = values(kv_klubid), ka_proxy = values(ka_proxy)",
                    {productId, serial, gender, clubId, proxy})))
            return Outcome::Failed;
        // The insert handles both cases by itself; the earlier read serves to lock an existing row
        // and to tell the two outcomes apart.
        return found ? Outcome::Updated : Outcome::Inserted;
    });
}

// Counts without a transaction or lock, so the answer can be outdated by the time of a delete;
// DeleteItem counts again under its lock.
QString LendingService::ItemInUse(int productId) {
    m_error.clear();
    DataSet q(&m_db);
    return FirstReferencingTable(&q, LendableRefTables, productId, &m_error);
}

LendingService::Outcome LendingService::DeleteItem(int productId, const QString& serial, QString* refTable) {
    QString referenced;
    const Outcome outcome = run([&] {
        DataSet q(&m_db);
        bool found = false;
        // The item stays locked to the end: an issue of it waits until the delete is decided.
        if (!read(q, m_error,
                  Sql("select ka_cid from kv_kiadhato where ka_cid = ? and ka_gyariszam = ? for update",
                      {productId, serial}),
                  &found))
            return Outcome::Failed;
        // A table that could not be counted is returned as well, so a failed count refuses the
        // delete instead of letting it through.
        referenced = FirstReferencingTable(&q, LendableRefTables, productId, &m_error);
        if (!referenced.isEmpty())
            return Outcome::Referenced;
        if (!write(m_db, m_error, Write::Delete,
                   Sql("delete from kv_kiadhato where ka_cid = ? and ka_gyariszam = ?", {productId, serial})))
            return Outcome::Failed;
        return Outcome::Done;
    });
    // The caller's string is written for a refusal and otherwise keeps its content.
    if (outcome == Outcome::Referenced && refTable)
        *refTable = referenced;
    return outcome;
}
