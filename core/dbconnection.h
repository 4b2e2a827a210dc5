#pragma once

#include "sql.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <memory>

// Where and as whom to connect. A workstation's database entry is "server:database"; the server is a
// host name or address ("db1", "10.0.0.5"), optionally with a port after a colon ("db1:3307"; an IPv6
// address in brackets, "[::1]:3307"), or the path of the server's socket ("/run/mysqld/mysqld.sock").
// The entry is split at its last colon.
struct DbParams {
    QString host = QStringLiteral("localhost");
    int port = 3306;
    QString socket; // when set, host and port are not used
    QString database;
    QString user;
    QString password;

    static DbParams fromEntry(const QString& entry, const QString& user = QString(),
                              const QString& password = QString());
    // The entry form of host (or socket), port and database.
    QString entry() const;
};

// One connection to the database server. A connection belongs to the thread that opened it; another
// thread opens its own (openForThisThread()).
//
// It runs statements with bound values (prepared, and kept prepared for reuse) and plain statements
// without values as text. DECIMAL values arrive as text. Errors 2006, 2013 and 1927 mean the
// connection was lost: it is opened again at once (every kept statement is prepared again) and a
// statement that cannot have run, or that only reads, runs again outside a transaction; when the
// server cannot be reached, connectionLost() tells the program, which then retries on its own timer.
class DbConnection : public QObject {
    Q_OBJECT
public:
    explicit DbConnection(QObject* parent = nullptr);
    ~DbConnection() override;

    bool open(const DbParams& params, QString* error = nullptr);
    void close();
    bool isOpen() const;
    // Closes and opens again with the same parameters.
    bool reconnect(QString* error = nullptr);
    // A new connection with the same parameters, for the calling thread.
    std::unique_ptr<DbConnection> openForThisThread(QString* error = nullptr) const;

    const DbParams& params() const { return m_params; }
    QSqlDatabase database() const;

    // A database marked read-only in the workstation's list: the SQL helpers skip every statement that
    // is not a pure read.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Statements run after every open (session settings); they also run at once when already open.
    void setSessionStatements(const QStringList& statements);

    // Runs one statement. On success *query (when given) points at the executed query, positioned
    // before its first row and valid until the next call; the caller reads what it needs at once.
    bool run(const Sql& sql, QSqlQuery** query = nullptr, QString* error = nullptr);
    // Drops the kept prepared form of a statement, so that its next run prepares it afresh and the
    // server plans it anew. A plan kept from an earlier run can be far worse than a fresh one: the
    // server stops reading a list from its covering index once other statements have read rows of
    // the table.
    void forgetPrepared(const QString& text);

    int lastErrorCode() const { return m_lastErrorCode; }
    QString lastErrorText() const { return m_lastErrorText; }
    // Rows changed (or found, for an update that changes nothing) by the last statement that was not a
    // query; a select in between does not change it.
    int lastRowsAffected() const { return m_lastRowsAffected; }

    // Transaction depth, kept by Transaction.
    int transactionDepth() const { return m_txDepth; }

    static bool isConnectionLostCode(int code) { return code == 2006 || code == 2013 || code == 1927; }
    static bool isRetryableCode(int code) { return code == 1213 || code == 1205; }

signals:
    // The connection was lost and could not be opened again.
    void connectionLost(const QString& error);
    // The connection is open again after a loss.
    void connectionRestored();

private:
    friend class Transaction;
    bool openDatabase(QString* error);
    bool execOnce(const Sql& sql, QSqlQuery** query);
    void clearCache();

    QString m_name;
    DbParams m_params;
    bool m_readOnly = false;
    QStringList m_sessionStatements;
    QHash<QString, QSqlQuery*> m_prepared;
    QSqlQuery* m_plain = nullptr;
    int m_lastErrorCode = 0;
    QString m_lastErrorText;
    int m_lastRowsAffected = -1;
    int m_txDepth = 0;
    bool m_txBroken = false;
};
