/*
 * Keeps a named lock between workstations as a row of kv_lock that carries an owner token and an
 * end time. take() claims the row inside a transaction and polls while another owner's lease runs,
 * renew() moves the end time on, and release() deletes the row. The database server's clock sets
 * and compares the end time, so workstation clocks play no part. A holder that dies blocks others
 * only until its lease ends, so longer work has to call renew() before then.
 */
#include "lockrow.h"

#include "dbconnection.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

namespace {
// How often a waiting workstation looks again whether the lock was given back.
constexpr int PollMilliseconds = 200;
} // namespace

// The owner token is new for each object, so two objects with the same name exclude each other
// even within one process. A lease below 1 second becomes 1.
LockRow::LockRow(DbConnection& connection, const QString& name, int leaseSeconds)
    : m_connection(connection), m_name(name), m_lease(qMax(1, leaseSeconds)),
      m_owner(QUuid::createUuid().toString(QUuid::Id128)) {}

LockRow::~LockRow() {
    release();
}

LockRow::Result LockRow::take(int waitSeconds) {
    m_error.clear();
    if (m_held)
        return renew() ? Result::Taken : Result::Failed;
    if (m_connection.readOnly()) {
        // Nothing is written in read-only mode: the lock counts as held without a row and keeps
        // nobody out.
        m_held = true;
        return Result::Taken;
    }
    // Who holds it, for whoever looks at the table.
    const QString holder =
        (QSysInfo::machineHostName() + QLatin1Char(':') + QString::number(QCoreApplication::applicationPid()))
            .left(200);
    // A wait of 0 still makes one attempt, since the deadline is checked only after it.
    const QDeadlineTimer deadline(qint64(qMax(0, waitSeconds)) * 1000);
    for (;;) {
        bool taken = false;
        QString error;
        const bool ok = RunInTransaction(
            m_connection,
            [&](Transaction&) {
                taken = false;
                QSqlQuery* q = nullptr;
                if (!m_connection.run(
                        Sql(QStringLiteral("select lk_owner, lk_until > UTC_TIMESTAMP() as live "
                                           "from kv_lock where lk_name = ? for update"),
                            {m_name}),
                        &q, &error))
                    return false;
                if (q->next() && q->value(1).toInt() == 1 && q->value(0).toString() != m_owner)
                    return true; // another holder's, and its lease runs
                // Reached when the row is absent, expired or this object's own; the insert then
                // creates it or overwrites it.
                q->finish();
                taken = m_connection.run(
                    Sql(QStringLiteral(
                            "insert into kv_lock (lk_name, lk_owner, lk_holder, lk_until) values "
                            "(?, ?, ?, UTC_TIMESTAMP() + INTERVAL ? SECOND) on duplicate key update "
                            "lk_owner = values(lk_owner), lk_holder = values(lk_holder), "
                            "lk_until = values(lk_until)"),
                        {m_name, m_owner, holder, m_lease}),
                    nullptr, &error);
                return taken;
            },
            error);
        if (!ok) {
            m_error = error;
            return Result::Failed;
        }
        if (taken) {
            m_held = true;
            return Result::Taken;
        }
        if (deadline.hasExpired())
            return Result::Busy;
        // With 50 ms left the pause is 50 ms instead of 200, and one last attempt follows.
        QThread::msleep(quint64(qMin<qint64>(PollMilliseconds, qMax<qint64>(1, deadline.remainingTime()))));
    }
}

bool LockRow::renew() {
    m_error.clear();
    if (!m_held)
        return false;
    if (m_connection.readOnly())
        return true;
    // Matching on the owner leaves a row that another holder has taken over untouched.
    if (!m_connection.run(Sql(QStringLiteral("update kv_lock set lk_until = UTC_TIMESTAMP() + INTERVAL ? "
                                             "SECOND where lk_name = ? and lk_owner = ?"),
                              {m_lease, m_name, m_owner}),
                          nullptr, &m_error))
        return false;
    if (m_connection.lastRowsAffected() >= 1)
        return true;
    m_held = false; // its lease ran out and another holder took it
    return false;
}

void LockRow::release() {
    if (!m_held)
        return;
    // Cleared first, so the destructor does nothing after an explicit release().
    m_held = false;
    if (m_connection.readOnly())
        return;
    // Once more when the first answer was lost: the delete of this holder's row may run twice.
    const Sql remove(QStringLiteral("delete from kv_lock where lk_name = ? and lk_owner = ?"),
                     {m_name, m_owner});
    QString ignored;
    if (!m_connection.run(remove, nullptr, &ignored) &&
        DbConnection::isConnectionLostCode(m_connection.lastErrorCode()) && m_connection.isOpen())
        m_connection.run(remove, nullptr, &ignored);
}
