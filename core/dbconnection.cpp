#include "dbconnection.h"

#include "corecontext.h"
#include "money.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QTimeZone>
#include <QUuid>

namespace {
QAtomicInt g_connectionNumber;

// The form in which a value is bound.
QVariant bindable(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toVariant();
    if (v.metaType() == QMetaType::fromType<SecretText>())
        return QVariant(v.value<SecretText>().text);
    if (v.metaType().id() == QMetaType::Bool)
        return QVariant(v.toBool() ? 1 : 0);
    return v;
}

// Set once a server refused the workstation's zone name (its zone tables are not loaded): from then on
// sessions take the offset at once.
QAtomicInt g_zoneNameRefused;

// The workstation's time zone by name, as the server's zone tables name it ("Europe/Budapest"); empty
// when the system gives none that can stand in a statement.
QString zoneName() {
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z][A-Za-z0-9_+/-]{0,63}$"));
    const QString id = QString::fromLatin1(QTimeZone::systemTimeZoneId());
    return valid.match(id).hasMatch() ? id : QString();
}

// The workstation's offset from UTC now, as "+01:00".
QString zoneOffset() {
    const int seconds = QDateTime::currentDateTime().offsetFromUtc();
    const int minutes = qAbs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool isInsert(const Sql& sql) {
    const QString w = sql.firstWord();
    return w == QLatin1String("insert") || w == QLatin1String("replace");
}

const char* const UnitTokenInsert = "insert into kv_unit_token (ut_token) values (?)";
// A locking read: while the session that inserted the token has not finished its COMMIT (or its
// rollback), the read waits for it instead of answering "not there" too early.
const char* const UnitTokenLookup =
    "select ut_token from kv_unit_token where ut_token = ? lock in share mode";
} // namespace

const char* const DbConnection::SessionSqlMode =
    "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION";

DbParams DbParams::fromEntry(const QString& entry, const QString& user, const QString& password) {
    DbParams p;
    p.user = user;
    p.password = password;
    QString e = entry.trimmed();
    int colon = e.lastIndexOf(QLatin1Char(':'));
    QString server = colon < 0 ? e : e.left(colon);
    if (colon >= 0)
        p.database = e.mid(colon + 1).trimmed();
    server = server.trimmed();
    if (server.startsWith(QLatin1Char('/'))) {
        p.socket = server;
        return p;
    }
    // An optional port after the server's own last colon (outside IPv6 brackets).
    int bracket = server.lastIndexOf(QLatin1Char(']'));
    int portColon = server.lastIndexOf(QLatin1Char(':'));
    if (portColon > bracket) {
        bool ok = false;
        int port = server.mid(portColon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            p.port = port;
            server = server.left(portColon);
        }
    }
    if (server.startsWith(QLatin1Char('[')) && server.endsWith(QLatin1Char(']')))
        server = server.mid(1, server.size() - 2);
    if (!server.isEmpty())
        p.host = server;
    return p;
}

QString DbParams::entry() const {
    if (!socket.isEmpty())
        return socket + QLatin1Char(':') + database;
    QString h = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (port != 3306)
        h += QLatin1Char(':') + QString::number(port);
    return h + QLatin1Char(':') + database;
}

DbConnection::DbConnection(QObject* parent) : QObject(parent) {
    m_name = QStringLiteral("kv_connection_%1").arg(g_connectionNumber.fetchAndAddRelaxed(1));
}

DbConnection::~DbConnection() {
    clearCache();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase DbConnection::database() const {
    return QSqlDatabase::database(m_name, false);
}

void DbConnection::clearCache() {
    qDeleteAll(m_prepared);
    m_prepared.clear();
    delete m_plain;
    m_plain = nullptr;
}

bool DbConnection::open(const DbParams& params, QString* error) {
    close();
    m_params = params;
    return openDatabase(error);
}

bool DbConnection::openDatabase(QString* error) {
    clearCache();
    m_serverId = 0;
    if (!QSqlDatabase::contains(m_name))
        QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isValid()) {
        m_lastErrorCode = -1;
        m_lastErrorText = QStringLiteral("The MariaDB driver (QMYSQL) is not available");
        if (error)
            *error = m_lastErrorText;
        return false;
    }
    db.close();
    db.setDatabaseName(m_params.database);
    db.setUserName(m_params.user);
    db.setPassword(m_params.password);
    QStringList options = {QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"),
                           QStringLiteral("MYSQL_OPT_READ_TIMEOUT=120"),
                           QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=60"), QStringLiteral("CLIENT_FOUND_ROWS")};
    if (!m_params.socket.isEmpty()) {
        db.setHostName(QStringLiteral("localhost"));
        options << QStringLiteral("UNIX_SOCKET=") + m_params.socket;
    } else {
        db.setHostName(m_params.host);
        db.setPort(m_params.port);
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        QSqlError e = db.lastError();
        m_lastErrorCode = e.nativeErrorCode().toInt();
        m_lastErrorText = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        if (error)
            *error = m_lastErrorText;
        return false;
    }
    m_lastErrorCode = 0;
    m_lastErrorText.clear();
    m_plain = new QSqlQuery(db);
    m_plain->setForwardOnly(true);
    bool ok = applySessionSettings(error) && applyClusterSettings(error);
    for (int i = 0; ok && i < m_sessionStatements.size(); ++i) {
        if (!m_plain->exec(m_sessionStatements[i])) {
            m_lastErrorText = m_plain->lastError().databaseText();
            m_lastErrorCode = m_plain->lastError().nativeErrorCode().toInt();
            if (error)
                *error = m_lastErrorText;
            ok = false;
        }
    }
    if (!ok) {
        // A session without its settings is no session of ours.
        clearCache();
        db.close();
        return false;
    }
    m_lost = false;
    m_lostText.clear();
    return true;
}

bool DbConnection::applySessionSettings(QString* error) {
    // The values are the program's own: the mode above, a zone name checked against a strict pattern,
    // an offset it formats itself.
    const QString set = QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_hungarian_ci, SESSION sql_mode = "
                                       "'%1', SESSION time_zone = '%2'");
    QStringList zones;
    const QString name = zoneName();
    if (!name.isEmpty() && !g_zoneNameRefused.loadRelaxed())
        zones << name;
    zones << zoneOffset();
    for (const QString& zone : std::as_const(zones)) {
        if (m_plain->exec(set.arg(QLatin1String(SessionSqlMode), zone)))
            return true;
        const QSqlError e = m_plain->lastError();
        m_lastErrorCode = e.nativeErrorCode().toInt();
        m_lastErrorText = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        if (m_lastErrorCode != 1298) // not "unknown or incorrect time zone"
            break;
        if (zone == name)
            g_zoneNameRefused.storeRelaxed(1);
    }
    if (error)
        *error = m_lastErrorText;
    return false;
}

bool DbConnection::applyClusterSettings(QString* error) {
    m_clusterNode = false;
    // A server built without the cluster's variables refuses the read: it is a single server.
    const bool node = m_plain->exec(QStringLiteral("SELECT @@global.wsrep_on")) && m_plain->next() &&
                      m_plain->value(0).toInt() == 1;
    m_plain->finish();
    if (!node)
        return true;
    m_clusterNode = true;
    if (m_plain->exec(QStringLiteral("SET SESSION wsrep_sync_wait = %1").arg(ClusterSyncWait)))
        return true;
    takeError(m_plain->lastError());
    if (error)
        *error = m_lastErrorText;
    return false;
}

void DbConnection::takeError(const QSqlError& e) {
    m_lastErrorCode = e.nativeErrorCode().toInt();
    if (isNodeNotReadyCode(m_lastErrorCode))
        m_lastErrorText = Core().text(QStringLiteral("db_notready"));
    else
        m_lastErrorText = e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

void DbConnection::close() {
    clearCache();
    // A unit in progress cannot go on without its session; it ends in its own time (its Transaction
    // rolls it back), so the depth stays.
    if (m_txDepth > 0)
        killUnit(2006, notConnectedText(), true);
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isValid())
        db.close();
}

bool DbConnection::isOpen() const {
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    return db.isValid() && db.isOpen();
}

QString DbConnection::notConnectedText() const {
    const QString text = QStringLiteral("Not connected to the database");
    return m_lostText.isEmpty() ? text : text + QStringLiteral(" (") + m_lostText + QLatin1Char(')');
}

bool DbConnection::reconnect(QString* error) {
    if (m_txDepth > 0)
        killUnit(2006, QStringLiteral("The connection was opened again during the transaction"), true);
    clearCache();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    return openDatabase(error);
}

bool DbConnection::restore(int code, const QString& text) {
    QString reopenError;
    if (!reconnect(&reopenError)) {
        m_lost = true;
        m_lostText = reopenError.isEmpty() ? text : reopenError;
        m_lastErrorCode = code;
        m_lastErrorText = text;
        emit connectionLost(text);
        return false;
    }
    emit connectionRestored();
    return true;
}

void DbConnection::killUnit(int code, const QString& text, bool lost) {
    if (m_unit.dead)
        return; // the first cause stands
    m_unit.dead = true;
    m_unit.lost = lost;
    m_unit.deadCode = code;
    m_unit.deadText = text;
}

std::unique_ptr<DbConnection> DbConnection::openForThisThread(QString* error) const {
    auto c = std::make_unique<DbConnection>();
    c->m_readOnly = m_readOnly;
    c->m_sessionStatements = m_sessionStatements;
    if (!c->open(m_params, error))
        return nullptr;
    return c;
}

void DbConnection::setSessionStatements(const QStringList& statements) {
    m_sessionStatements = statements;
    if (isOpen() && m_plain)
        for (const QString& s : statements)
            m_plain->exec(s);
}

qlonglong DbConnection::serverConnectionId() {
    if (m_serverId == 0 && isOpen()) {
        QSqlQuery q(database());
        if (q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next())
            m_serverId = q.value(0).toLongLong();
    }
    return m_serverId;
}

void DbConnection::noteWrite(bool skipped, const Sql& sql) {
    m_lastWriteSkipped = skipped;
    if (skipped && isInsert(sql))
        m_insertIdVoid = true;
}

void DbConnection::noteRan(const Sql& sql) {
    if (m_txDepth > 0 && !m_unit.wrote && !sql.isPureRead())
        m_unit.wrote = true;
    if (m_insertIdVoid && isInsert(sql))
        m_insertIdVoid = false;
}

bool DbConnection::execOnce(const Sql& sql, QSqlQuery** query) {
    QSqlQuery* q = nullptr;
    bool ok;
    if (sql.values().isEmpty()) {
        q = m_plain;
        q->finish();
        ok = q->exec(sql.text());
    } else {
        auto it = m_prepared.find(sql.text());
        if (it == m_prepared.end()) {
            if (m_prepared.size() >= 64) {
                qDeleteAll(m_prepared);
                m_prepared.clear();
            }
            q = new QSqlQuery(database());
            q->setForwardOnly(true);
            if (!q->prepare(sql.text())) {
                takeError(q->lastError());
                m_lastRowsAffected = -1;
                delete q;
                return false;
            }
            m_prepared.insert(sql.text(), q);
        } else {
            q = *it;
            q->finish();
        }
        const QVariantList& values = sql.values();
        for (int i = 0; i < values.size(); ++i)
            q->bindValue(i, bindable(values[i]));
        ok = q->exec();
    }
    if (!ok) {
        takeError(q->lastError());
        m_lastRowsAffected = -1;
        m_lastInsertId = 0;
        return false;
    }
    m_lastErrorCode = 0;
    m_lastErrorText.clear();
    if (!q->isSelect()) {
        m_lastRowsAffected = q->numRowsAffected();
        m_lastInsertId = q->lastInsertId().toLongLong();
    }
    if (query)
        *query = q;
    return true;
}

void DbConnection::forgetPrepared(const QString& text) {
    delete m_prepared.take(text);
}

bool DbConnection::run(const Sql& sql, QSqlQuery** query, QString* error) {
    if (query)
        *query = nullptr;
    auto fail = [&] {
        if (error)
            *error = m_lastErrorText;
        return false;
    };
    if (m_txDepth > 0 && m_unit.dead) {
        // Nothing of a dead unit reaches the server: not on the old session, not on a new one.
        m_lastErrorCode = m_unit.deadCode;
        m_lastErrorText = m_unit.deadText;
        m_lastRowsAffected = -1;
        return fail();
    }
    if (!isOpen() || !m_plain) {
        m_lastErrorCode = 2006;
        m_lastErrorText = notConnectedText();
        m_lastRowsAffected = -1;
        if (m_txDepth > 0)
            killUnit(m_lastErrorCode, m_lastErrorText, true);
        return fail();
    }
    if (m_hook)
        m_hook(HookPoint::Statement, sql);
    if (execOnce(sql, query)) {
        noteRan(sql);
        return true;
    }
    const int code = m_lastErrorCode;
    const QString text = m_lastErrorText;
    if (m_txDepth > 0) {
        // The server rolled the whole unit back (deadlock), or the statement (lock wait time-out), or
        // the session is gone: the unit cannot be completed, only run again from its start.
        if (isConnectionLostCode(code) || isNodeNotReadyCode(code)) {
            killUnit(code, text, true);
            restore(code, text);
        } else if (isRetryableCode(code)) {
            killUnit(code, text, false);
        }
        m_lastErrorCode = code;
        m_lastErrorText = text;
        return fail();
    }
    if (isConnectionLostCode(code) || isNodeNotReadyCode(code)) {
        if (!restore(code, text))
            return fail();
        // 2013 can come after the server ran the statement; only a read is safe to run again then. A
        // node that was not ready ran nothing.
        if (code != 2013 || sql.isPureRead()) {
            if (execOnce(sql, query)) {
                noteRan(sql);
                return true;
            }
            return fail();
        }
        m_lastErrorCode = code;
        m_lastErrorText = text;
    }
    return fail();
}

void DbConnection::fetchFailed(const QSqlError& e) {
    const int code = e.nativeErrorCode().toInt();
    const QString text = isNodeNotReadyCode(code)     ? Core().text(QStringLiteral("db_notready"))
                         : e.databaseText().isEmpty() ? e.text()
                                                      : e.text() + QStringLiteral(": ") + e.databaseText();
    m_lastRowsAffected = -1;
    if (isConnectionLostCode(code) || isNodeNotReadyCode(code)) {
        if (m_txDepth > 0)
            killUnit(code, text, true);
        restore(code, text);
    } else if (m_txDepth > 0 && isRetryableCode(code)) {
        killUnit(code, text, false);
    }
    m_lastErrorCode = code == 0 ? -1 : code;
    m_lastErrorText = text;
}

// ---- Units of work ------------------------------------------------------------------------------------

bool DbConnection::beginUnit(QString* error) {
    m_unit = Unit();
    QString err;
    const Sql start(QStringLiteral("START TRANSACTION"));
    if (run(start, nullptr, &err))
        return true;
    // A connection lost before the unit began is no loss to the unit: nothing of it has run, so it
    // begins on the new session.
    if ((isConnectionLostCode(m_lastErrorCode) || isNodeNotReadyCode(m_lastErrorCode)) && isOpen() &&
        run(start, nullptr, &err))
        return true;
    if (error)
        *error = err;
    return false;
}

DbConnection::CommitOutcome DbConnection::commitUnit(QString* error) {
    auto notCommitted = [&](int code, const QString& text) {
        m_lastErrorCode = code;
        m_lastErrorText = text;
        if (error)
            *error = text;
        return CommitOutcome::NotCommitted;
    };
    if (m_unit.dead || m_unit.broken) {
        const int code = m_unit.dead ? m_unit.deadCode : m_lastErrorCode;
        QString text = m_unit.dead ? m_unit.deadText : m_lastErrorText;
        if (text.isEmpty())
            text = QStringLiteral("The transaction was rolled back");
        rollbackUnit();
        return notCommitted(code, text);
    }
    // A unit that wrote leaves a token of its own in the same transaction: after a lost answer to the
    // COMMIT the token says whether the server committed. A unit that only read needs none, nor one
    // whose own row says it.
    QString token;
    const Sql own = m_unit.ownToken;
    if (m_unit.wrote && own.text().isEmpty()) {
        token = QUuid::createUuid().toString(QUuid::Id128);
        QString err;
        if (!run(Sql(QString::fromLatin1(UnitTokenInsert), {token}), nullptr, &err)) {
            const int code = m_lastErrorCode;
            rollbackUnit();
            return notCommitted(code, err);
        }
    }
    const Sql commit(QStringLiteral("COMMIT"));
    if (m_hook)
        m_hook(HookPoint::Commit, commit);
    bool ok = execOnce(commit, nullptr);
    if (ok && m_hook && m_hook(HookPoint::CommitAnswer, commit)) {
        ok = false;
        m_lastErrorCode = 2013;
        m_lastErrorText = QStringLiteral("Lost connection to server during query");
    }
    m_txDepth = 0;
    if (ok)
        return CommitOutcome::Committed;
    const int code = m_lastErrorCode;
    const QString text = m_lastErrorText;
    if (!isConnectionLostCode(code)) {
        // The server refused the commit; whatever is left of the transaction goes. A cluster node that
        // is no longer ready replicated nothing: the unit may run again, as after a lost connection.
        m_plain->exec(QStringLiteral("ROLLBACK"));
        m_unit.lost = isNodeNotReadyCode(code);
        return notCommitted(code, text);
    }
    // No answer to the COMMIT: it may have committed or not. The token decides, on a new session.
    m_unit.dead = true;
    m_unit.lost = true;
    m_unit.deadCode = code;
    m_unit.deadText = text;
    const bool wrote = !token.isEmpty() || !own.text().isEmpty();
    if (!restore(code, text)) {
        if (!wrote)
            return CommitOutcome::Committed; // nothing was written either way
        if (error)
            *error = text;
        return CommitOutcome::Unknown;
    }
    if (!wrote)
        return CommitOutcome::Committed;
    QSqlQuery* q = nullptr;
    QString err;
    if (!run(own.text().isEmpty() ? Sql(QString::fromLatin1(UnitTokenLookup), {token}) : own, &q, &err)) {
        if (error)
            *error = err;
        return CommitOutcome::Unknown;
    }
    const bool committed = q->next();
    q->finish();
    if (committed)
        return CommitOutcome::Committed;
    return notCommitted(code, text);
}

void DbConnection::rollbackUnit() {
    m_txDepth = 0;
    // A lost session took its transaction with it.
    if (m_unit.lost || !isOpen() || !m_plain)
        return;
    const int code = m_lastErrorCode;
    const QString text = m_lastErrorText;
    const Sql rollback(QStringLiteral("ROLLBACK"));
    if (!execOnce(rollback, nullptr) && isConnectionLostCode(m_lastErrorCode))
        restore(m_lastErrorCode, m_lastErrorText);
    m_lastErrorCode = code;
    m_lastErrorText = text;
}
