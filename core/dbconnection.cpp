#include "dbconnection.h"

#include "money.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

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
} // namespace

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
    for (const QString& s : m_sessionStatements) {
        if (!m_plain->exec(s)) {
            m_lastErrorText = m_plain->lastError().databaseText();
            m_lastErrorCode = m_plain->lastError().nativeErrorCode().toInt();
            if (error)
                *error = m_lastErrorText;
            return false;
        }
    }
    return true;
}

void DbConnection::close() {
    clearCache();
    m_txDepth = 0;
    m_txBroken = false;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isValid())
        db.close();
}

bool DbConnection::isOpen() const {
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    return db.isValid() && db.isOpen();
}

bool DbConnection::reconnect(QString* error) {
    const bool wasInTx = m_txDepth > 0;
    clearCache();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    if (wasInTx)
        m_txBroken = true;
    return openDatabase(error);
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
                QSqlError e = q->lastError();
                m_lastErrorCode = e.nativeErrorCode().toInt();
                m_lastErrorText = e.databaseText().isEmpty() ? e.text() : e.databaseText();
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
        QSqlError e = q->lastError();
        m_lastErrorCode = e.nativeErrorCode().toInt();
        m_lastErrorText = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        m_lastRowsAffected = -1;
        return false;
    }
    m_lastErrorCode = 0;
    m_lastErrorText.clear();
    if (!q->isSelect())
        m_lastRowsAffected = q->numRowsAffected();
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
    if (!isOpen() || !m_plain) {
        m_lastErrorCode = 2006;
        m_lastErrorText = QStringLiteral("Not connected to the database");
        if (error)
            *error = m_lastErrorText;
        return false;
    }
    if (execOnce(sql, query))
        return true;
    const int code = m_lastErrorCode;
    const QString text = m_lastErrorText;
    if (isConnectionLostCode(code)) {
        const bool inTx = m_txDepth > 0;
        QString reopenError;
        if (!reconnect(&reopenError)) {
            m_lastErrorCode = code;
            m_lastErrorText = text;
            if (error)
                *error = text;
            emit connectionLost(text);
            return false;
        }
        emit connectionRestored();
        // 2013 can come after the server ran the statement; only a read is safe to run again then.
        if (!inTx && (code != 2013 || sql.isPureRead())) {
            if (execOnce(sql, query))
                return true;
        } else {
            m_lastErrorCode = code;
            m_lastErrorText = text;
        }
    }
    if (error)
        *error = m_lastErrorText;
    return false;
}
