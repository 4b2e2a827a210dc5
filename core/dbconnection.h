#pragma once

#include "sql.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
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
// Every open (the first and every reconnect) sets the session's own settings before anything else
// runs: the strict sql_mode (a value that does not fit its column is an error, never a cut), the
// workstation's time zone (so the server's NOW() and the program's clock agree) and utf8mb4 with the
// Hungarian collation. The program never relies on how a server is configured.
//
// The server may be a node of a MariaDB Galera cluster, where a node answers from what it has applied
// so far, which can lag behind a commit that another node has confirmed. On a node every session also
// waits, before each statement outside a unit and at each unit's start, until its node has caught up
// with the cluster (wsrep_sync_wait), so that nothing is decided on data older than a confirmed
// commit. A single server is left as it is.
//
// It runs statements with bound values (prepared, and kept prepared for reuse) and plain statements
// without values as text. DECIMAL values arrive as text. Errors 2006, 2013 and 1927 mean the
// connection was lost: it is opened again at once (every kept statement is prepared again). Outside a
// unit of work a statement that cannot have run, or that only reads, then runs again. Inside a unit
// (see Transaction) nothing runs again: the unit is dead, no further statement of it reaches the
// server, and the unit ends in a rollback that RunInTransaction answers by running the whole unit
// again. A deadlock (1213) or a lock wait time-out (1205) inside a unit kills the unit the same way. A
// cluster node that is not ready for statements (1047: it is joining, or cut off from the others)
// counts as a lost connection; its error text is the program's own ("db_notready"), not the server's.
// When the server cannot be reached, connectionLost() tells the program, which then retries on its own
// timer; until then every statement fails at once with a "not connected" text.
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

    // The sql_mode every session sets for itself.
    static const char* const SessionSqlMode;
    // Statements run after every open, after the session settings; they also run at once when already
    // open.
    void setSessionStatements(const QStringList& statements);

    // Runs one statement. On success *query (when given) points at the executed query, positioned
    // before its first row and valid until the next call; the caller reads what it needs at once.
    bool run(const Sql& sql, QSqlQuery** query = nullptr, QString* error = nullptr);
    // Tells the connection that reading the rows of a query failed (a fetch error after run() had
    // succeeded): the error becomes the last error, and a lost connection is handled as in run().
    void fetchFailed(const QSqlError& error);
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
    // The id of the row that the last statement that was not a query inserted, from the statement's own
    // answer (no statement is sent); 0 when it inserted none or an insert was skipped on a read-only
    // database.
    qlonglong lastInsertId() const { return m_insertIdVoid ? 0 : m_lastInsertId; }
    // The server could not be reached when the connection was lost last; cleared by the next open.
    bool isLost() const { return m_lost; }
    // What a statement on the closed connection answers: "Not connected to the database", with the
    // reason the connection was lost when it is known.
    QString notConnectedText() const;

    // Transaction depth, kept by Transaction.
    int transactionDepth() const { return m_txDepth; }
    // The unit of work in progress is dead (its connection was lost, or the server rolled it back):
    // its statements are refused until it ends.
    bool unitDead() const { return m_unit.dead; }

    // Whether the last write helper on this connection was skipped because the database is read-only;
    // and whether an insert was skipped since the last insert that ran (the id LAST_INSERT_ID() would
    // give then belongs to an earlier insert, not to the skipped one). Kept by the SQL helpers.
    bool lastWriteSkipped() const { return m_lastWriteSkipped; }
    bool insertIdVoid() const { return m_insertIdVoid; }
    void noteWrite(bool skipped, const Sql& sql);

    // CONNECTION_ID() of the current session, read once per open; 0 when it cannot be read.
    qlonglong serverConnectionId();
    // The server is a node of a Galera cluster (read at every open).
    bool clusterNode() const { return m_clusterNode; }
    // The wsrep_sync_wait a session on a cluster node sets: reads, updates and deletes, inserts.
    static constexpr int ClusterSyncWait = 7;

    static bool isConnectionLostCode(int code) { return code == 2006 || code == 2013 || code == 1927; }
    // A cluster node that does not take statements yet (or no more): like a lost connection, the
    // statement did not run.
    static bool isNodeNotReadyCode(int code) { return code == 1047; }
    static bool isRetryableCode(int code) { return code == 1213 || code == 1205; }

    // A seam for tests: the hook is called before every statement is sent (Statement; a unit's
    // COMMIT: Commit), and after a unit's COMMIT returned but before its answer is taken
    // (CommitAnswer), where returning true makes the answer count as lost. The program sets none.
    enum class HookPoint { Statement, Commit, CommitAnswer };
    using StatementHook = std::function<bool(HookPoint point, const Sql& sql)>;
    void setStatementHook(StatementHook hook) { m_hook = std::move(hook); }

signals:
    // The connection was lost and could not be opened again.
    void connectionLost(const QString& error);
    // The connection is open again after a loss.
    void connectionRestored();

private:
    friend class Transaction;

    // The unit of work of the outermost Transaction.
    struct Unit {
        bool dead = false; // no further statement may run
        bool lost = false; // dead because the connection was lost
        int deadCode = 0;  // the error that killed it
        QString deadText;
        bool wrote = false;  // a statement that may change data ran in it
        bool broken = false; // an inner unit failed: the whole unit must roll back
        Sql ownToken;        // finds the unit's own row that stands for its token (Transaction::identifyBy)
    };
    enum class CommitOutcome { Committed, NotCommitted, Unknown };

    bool openDatabase(QString* error);
    bool applySessionSettings(QString* error);
    bool applyClusterSettings(QString* error);
    // Takes a failed statement's error as the last error (a node's refusal in the program's words).
    void takeError(const QSqlError& e);
    bool execOnce(const Sql& sql, QSqlQuery** query);
    void clearCache();
    // Opens again after a loss; tells the program either way.
    bool restore(int code, const QString& text);
    void killUnit(int code, const QString& text, bool lost);
    void noteRan(const Sql& sql);

    bool beginUnit(QString* error);
    CommitOutcome commitUnit(QString* error);
    void rollbackUnit();
    void endUnit();

    QString m_name;
    DbParams m_params;
    bool m_readOnly = false;
    QStringList m_sessionStatements;
    QHash<QString, QSqlQuery*> m_prepared;
    QSqlQuery* m_plain = nullptr;
    int m_lastErrorCode = 0;
    QString m_lastErrorText;
    int m_lastRowsAffected = -1;
    qlonglong m_lastInsertId = 0;
    bool m_lost = false;
    QString m_lostText;
    int m_txDepth = 0;
    Unit m_unit;
    bool m_lastWriteSkipped = false;
    bool m_insertIdVoid = false;
    qlonglong m_serverId = 0;
    bool m_clusterNode = false;
    StatementHook m_hook;
};
