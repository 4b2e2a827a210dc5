#pragma once

#include "balance.h"
#include "dataset.h"
#include "money.h"
#include "sql.h"

#include <QString>

class DbConnection;

// The statements of the services, run through the SQL helpers (logged, read-only respected,
// foreign-key failures as message texts) on a scratch data set of the service's own connection. The
// database's text of the last failure stays in error(); a select that finds no row is no failure.
class StatementRunner {
public:
    explicit StatementRunner(DbConnection& connection);

    DbConnection& connection() const { return m_connection; }
    // A select into the scratch data set: true when it returned at least one row.
    bool select(const Sql& sql);
    // The rows of the last select.
    DataSet& q() { return m_q; }
    bool modify(const Sql& sql);
    bool insert(const Sql& sql);
    bool remove(const Sql& sql);
    // Rows changed (or found) by the last write.
    int rowsAffected() const;
    // The id that this connection inserted last; 0 when the insert was skipped (read-only database)
    // or the id cannot be read.
    int lastInsertId();
    // A stored balance (ReadBalance): locked for update when a transaction is open so that a check and
    // the change that follows it see the same value; false when there is no row.
    bool readMoney(const BalanceColumn& where, int id, Money* value);
    // A count(*) as c: -1 when the statement failed.
    int count(const Sql& sql);

    const QString& error() const { return m_error; }
    void setError(const QString& text) { m_error = text; }
    void clearError() { m_error.clear(); }

private:
    DbConnection& m_connection;
    DataSet m_q;
    QString m_error;
};
