#pragma once

#include <QString>
#include <functional>
#include <vector>

class DbConnection;

// One business operation, one transaction. The outermost Transaction on a connection begins it; inner
// ones join it. Leaving the scope without commit() rolls back. Work outside the database (a print, a
// command to a controller) is queued with afterCommit() and runs only after the outermost commit.
class Transaction {
public:
    explicit Transaction(DbConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit(QString* error = nullptr);
    void rollback();
    void afterCommit(std::function<void()> action);
    // Error text of a failed begin.
    const QString& error() const { return m_error; }
    // The database's error code of a failed commit.
    int errorCode() const { return m_errorCode; }

private:
    DbConnection& m_connection;
    bool m_outer = false;
    bool m_active = false;
    bool m_done = false;
    QString m_error;
    int m_errorCode = 0;
    std::vector<std::function<void()>>* m_actions = nullptr;
};

// Runs <work> in one transaction and commits when it returns true. When the work or the commit fails
// on a deadlock (1213), a lock wait time-out (1205) or a connection that was lost and opened again
// before the commit, everything is rolled back and the whole work runs again, up to <attempts> times.
// Returns false with the error text (the database's text, or what the work put there) otherwise.
bool RunInTransaction(DbConnection& connection, const std::function<bool(Transaction&)>& work, QString& error,
                      int attempts = 4);
