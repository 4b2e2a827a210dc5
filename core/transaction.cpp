#include "transaction.h"

#include "dbconnection.h"

#include <QHash>
#include <QThread>

namespace {
// Queued after-commit actions per connection (only the outermost transaction owns them).
QHash<const DbConnection*, std::vector<std::function<void()>>*>& pending() {
    static thread_local QHash<const DbConnection*, std::vector<std::function<void()>>*> map;
    return map;
}
} // namespace

Transaction::Transaction(DbConnection& connection) : m_connection(connection) {
    if (m_connection.m_txDepth == 0) {
        QString err;
        if (!m_connection.run(Sql(QStringLiteral("START TRANSACTION")), nullptr, &err)) {
            m_error = err;
            return;
        }
        m_connection.m_txBroken = false;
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
    --m_connection.m_txDepth;
    if (!m_outer)
        return !m_connection.m_txBroken;
    if (m_connection.m_txBroken) {
        // An inner unit failed (or the connection was lost): nothing of the unit may stay. The server
        // would otherwise keep the transaction open and commit it with the next unit's start.
        QString ignore;
        m_connection.run(Sql(QStringLiteral("ROLLBACK")), nullptr, &ignore);
        m_connection.m_txDepth = 0;
        m_connection.m_txBroken = false;
        m_error = m_connection.lastErrorText().isEmpty() ? QStringLiteral("The transaction was rolled back")
                                                         : m_connection.lastErrorText();
        if (error)
            *error = m_error;
        return false;
    }
    QString err;
    if (!m_connection.run(Sql(QStringLiteral("COMMIT")), nullptr, &err)) {
        m_error = err;
        m_errorCode = m_connection.lastErrorCode();
        if (error)
            *error = err;
        QString ignore;
        m_connection.run(Sql(QStringLiteral("ROLLBACK")), nullptr, &ignore);
        return false;
    }
    auto actions = std::move(*m_actions);
    m_actions->clear();
    for (auto& a : actions)
        a();
    return true;
}

void Transaction::rollback() {
    if (!m_active || m_done)
        return;
    m_done = true;
    --m_connection.m_txDepth;
    if (m_outer) {
        // Also after an inner unit failed: its writes and the outer unit's are on the server until
        // this ROLLBACK (on a connection opened again it finds nothing to undo).
        QString ignore;
        m_connection.run(Sql(QStringLiteral("ROLLBACK")), nullptr, &ignore);
        m_connection.m_txBroken = false;
        m_connection.m_txDepth = 0;
        m_actions->clear();
    } else {
        // An inner failure dooms the whole unit.
        m_connection.m_txBroken = true;
    }
}

bool RunInTransaction(DbConnection& connection, const std::function<bool(Transaction&)>& work, QString& error,
                      int attempts) {
    const bool nested = connection.transactionDepth() > 0;
    for (int attempt = 1;; ++attempt) {
        error.clear();
        bool retry = false;
        {
            Transaction tx(connection);
            if (!tx.isActive()) {
                error = tx.error();
                return false;
            }
            const bool ok = work(tx);
            int code = connection.lastErrorCode();
            if (ok) {
                QString err;
                if (tx.commit(&err))
                    return true;
                code = tx.errorCode();
                if (error.isEmpty())
                    error = err;
            } else {
                if (error.isEmpty())
                    error = connection.lastErrorText();
                tx.rollback();
            }
            retry = !nested && (DbConnection::isRetryableCode(code) ||
                                (!ok && DbConnection::isConnectionLostCode(code)));
        }
        if (!retry || attempt >= attempts)
            return false;
        QThread::msleep(20 * attempt);
    }
}
