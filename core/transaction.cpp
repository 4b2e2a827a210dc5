#include "transaction.h"

#include "corecontext.h"
#include "dbconnection.h"

#include <QHash>
#include <QThread>

namespace {
// Milliseconds to wait, times the attempt, before a unit runs again on a cluster node that was not
// ready for it.
constexpr unsigned long NodeNotReadyPause = 250;
// The least number of attempts of a unit on a cluster node.
constexpr int ClusterAttempts = 8;

// Queued after-commit actions per connection (only the outermost transaction owns them).
QHash<const DbConnection*, std::vector<std::function<void()>>*>& pending() {
    static thread_local QHash<const DbConnection*, std::vector<std::function<void()>>*> map;
    return map;
}
} // namespace

Transaction::Transaction(DbConnection& connection) : m_connection(connection) {
    if (m_connection.m_txDepth == 0) {
        QString err;
        if (!m_connection.beginUnit(&err)) {
            m_error = err;
            m_errorCode = m_connection.lastErrorCode();
            return;
        }
        m_outer = true;
        m_actions = new std::vector<std::function<void()>>();
        pending().insert(&m_connection, m_actions);
    } else {
        m_actions = pending().value(&m_connection);
    }
    ++m_connection.m_txDepth;
    m_active = true;
}

Transaction::~Transaction() {
    if (m_active && !m_done)
        rollback();
    if (m_outer) {
        pending().remove(&m_connection);
        delete m_actions;
    }
}

void Transaction::identifyBy(const Sql& lookup) {
    if (m_active && !m_done)
        m_connection.m_unit.ownToken = lookup;
}

void Transaction::afterCommit(std::function<void()> action) {
    if (m_actions)
        m_actions->push_back(std::move(action));
}

bool Transaction::commit(QString* error) {
    if (!m_active || m_done) {
        if (error)
            *error = m_error.isEmpty() ? QStringLiteral("No transaction") : m_error;
        return false;
    }
    m_done = true;
    DbConnection::Unit& unit = m_connection.m_unit;
    if (!m_outer) {
        --m_connection.m_txDepth;
        if (!unit.dead && !unit.broken)
            return true;
        m_error = unit.dead ? unit.deadText : QStringLiteral("The transaction was rolled back");
        m_errorCode = unit.dead ? unit.deadCode : 0;
        if (error)
            *error = m_error;
        return false;
    }
    QString err;
    const DbConnection::CommitOutcome outcome = m_connection.commitUnit(&err);
    if (outcome == DbConnection::CommitOutcome::Committed) {
        auto actions = std::move(*m_actions);
        m_actions->clear();
        for (auto& a : actions)
            a();
        return true;
    }
    m_actions->clear();
    m_errorCode = m_connection.lastErrorCode();
    if (outcome == DbConnection::CommitOutcome::Unknown) {
        m_unknown = true;
        m_error = Core().text(QStringLiteral("db_unitunk")) + QStringLiteral(" (") + err + QLatin1Char(')');
    } else {
        m_lost = unit.lost;
        m_error = err;
    }
    if (error)
        *error = m_error;
    return false;
}

void Transaction::rollback() {
    if (!m_active || m_done)
        return;
    m_done = true;
    DbConnection::Unit& unit = m_connection.m_unit;
    if (m_outer) {
        m_lost = unit.lost;
        if (unit.dead)
            m_errorCode = unit.deadCode;
        m_connection.rollbackUnit();
        m_actions->clear();
    } else {
        --m_connection.m_txDepth;
        // An inner failure dooms the whole unit.
        unit.broken = true;
    }
}

bool RunInTransaction(DbConnection& connection, const std::function<bool(Transaction&)>& work, QString& error,
                      int attempts) {
    const bool nested = connection.transactionDepth() > 0;
    // On a cluster node a unit also loses to another node's writes that only came near its rows (the
    // node ends a local unit that holds any lock an applied write needs): it gets more turns there.
    if (connection.clusterNode())
        attempts = qMax(attempts, ClusterAttempts);
    for (int attempt = 1;; ++attempt) {
        error.clear();
        bool retry = false;
        int code = 0;
        {
            Transaction tx(connection);
            if (!tx.isActive()) {
                error = tx.error();
                // A cluster node not ready to begin it: nothing of the unit ran, it may begin later.
                if (nested || !DbConnection::isNodeNotReadyCode(tx.errorCode()) || attempt >= attempts ||
                    !connection.isOpen())
                    return false;
                QThread::msleep(NodeNotReadyPause * attempt);
                continue;
            }
            const bool ok = work(tx);
            code = connection.lastErrorCode();
            if (ok) {
                QString err;
                if (tx.commit(&err))
                    return true;
                code = tx.errorCode();
                if (error.isEmpty() || tx.outcomeUnknown())
                    error = err;
                if (tx.outcomeUnknown())
                    return false;
            } else {
                if (error.isEmpty())
                    error = connection.lastErrorText();
                tx.rollback();
                if (tx.errorCode() != 0)
                    code = tx.errorCode();
            }
            retry = !nested && (tx.connectionLost() || DbConnection::isRetryableCode(code));
        }
        if (!retry || attempt >= attempts)
            return false;
        if (!connection.isOpen())
            return false; // the server cannot be reached: the failure stands with its reason
        // A cluster node that is catching up with the others takes a moment longer than a deadlock.
        QThread::msleep((DbConnection::isNodeNotReadyCode(code) ? NodeNotReadyPause : 20) * attempt);
    }
}

bool PurgeUnitTokens(DbConnection& connection, QString* error) {
    if (connection.readOnly())
        return true;
    return connection.run(
        Sql(QStringLiteral("delete from kv_unit_token where ut_time < NOW() - INTERVAL 1 DAY")), nullptr,
        error);
}
