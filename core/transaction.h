#pragma once

#include "sql.h"

#include <QString>
#include <functional>
#include <vector>

class DbConnection;

// One business operation, one transaction: a unit of work. The outermost Transaction on a connection
// begins it; inner ones join it. Leaving the scope without commit() rolls back. Work outside the
// database (a print, a message, a command to a controller) is queued with afterCommit() and runs only
// after the outermost commit, once.
//
// A unit's statements run on one session or not at all: once the connection is lost inside the unit
// (or the server rolls it back on a deadlock or a lock wait time-out) no further statement of it
// reaches the server, and it can only end in a rollback. A unit that wrote inserts a token row of its
// own just before its COMMIT (unless a row it wrote stands for it: identifyBy); when the answer to the
// COMMIT is lost, the token is looked up on a new session, so the outcome is known rather than
// guessed: committed, not committed, or - while the server cannot be reached - unknown.
class Transaction {
public:
    explicit Transaction(DbConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; }
    // True only when the unit committed (for an inner unit: when the unit may still commit); then the
    // queued actions have run.
    bool commit(QString* error = nullptr);
    void rollback();
    void afterCommit(std::function<void()> action);
    // A row that the unit wrote and that exists exactly when the unit committed (a new row whose key no
    // other unit can have) stands for its token: after a lost answer to the COMMIT, <lookup> (a read that
    // locks what it finds) looks for it, and no token row is written. For the whole unit, inner ones too.
    void identifyBy(const Sql& lookup);
    // Error text of a failed begin or commit.
    const QString& error() const { return m_error; }
    // The database's error code of a failed begin or commit, or of what killed the unit.
    int errorCode() const { return m_errorCode; }
    // The unit ended without committing because its connection was lost (before its COMMIT, or at its
    // COMMIT when the token showed that nothing was committed): it may run again from its start.
    bool connectionLost() const { return m_lost; }
    // The answer to the COMMIT was lost and the server could not be asked again: whether the unit
    // committed is not known. It must not run again.
    bool outcomeUnknown() const { return m_unknown; }

private:
    DbConnection& m_connection;
    bool m_outer = false;
    bool m_active = false;
    bool m_done = false;
    bool m_lost = false;
    bool m_unknown = false;
    QString m_error;
    int m_errorCode = 0;
    std::vector<std::function<void()>>* m_actions = nullptr;
};

// Runs <work> in one unit and commits when it returns true. When the unit fails on a deadlock (1213; on a
// cluster also a conflict with another node's commit), a lock wait time-out (1205), a connection that
// was lost before the COMMIT (or at the COMMIT, when the unit's token shows that nothing was committed)
// or a cluster node not ready for it (1047, also at its start), everything is rolled back and the whole
// work runs again from its start, up to <attempts> times (on a cluster node at least 8). An inner call
// (inside another unit) never retries on its own: its failure fails the outer unit, which retries as a whole.
// Returns false with the error text (the database's text, or what the work put there) otherwise; when the
// outcome of the COMMIT is unknown (the server stayed unreachable), false at once with the text of
// "db_unitunk" and the reason.
bool RunInTransaction(DbConnection& connection, const std::function<bool(Transaction&)>& work, QString& error,
                      int attempts = 4);

// Removes the commit tokens older than a day (done at login; a token is only needed for the moment
// after its COMMIT). Skipped on a read-only database.
bool PurgeUnitTokens(DbConnection& connection, QString* error = nullptr);
