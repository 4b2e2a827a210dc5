/*
 * Builds one small database and a dump account with limited rights on the test server, for the
 * backup tests to dump and compare. The first call of BackupDb::get() creates both; createAccount
 * notes account names in a shared list, and a gtest environment drops the listed accounts and the
 * database after the tests. settings() points a backup at this database, and contents() prints a
 * database as text, so that a restored copy can be compared with its source.
 */
#include "backuptestdb.h"

#include "testdb.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace kvtest {

namespace {
QStringList& accounts() {
    static QStringList list;
    return list;
}

// Set once the database script has succeeded. cleanUp checks it first, because its own call of
// get() would otherwise create the database just to drop it.
bool g_created = false;

void cleanUp() {
    if (!g_created)
        return;
    QString sql;
    for (const QString& a : accounts())
        sql += QStringLiteral("DROP USER IF EXISTS %1@'localhost';").arg(BackupDb::sqlText(a));
    sql += QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(BackupDb::get().name());
    TestDb::get().runScript(sql, nullptr, QStringLiteral("mysql"));
}

// Removes the database and the accounts before the test database of the binary goes.
class Cleanup : public ::testing::Environment {
public:
    void TearDown() override { cleanUp(); }
};
// The pointer is not read again; what counts is the registration done by its initialiser. gtest
// owns the object from then on and deletes it.
[[maybe_unused]] ::testing::Environment* const g_cleanup = ::testing::AddGlobalTestEnvironment(new Cleanup);

const char* Tables[] = {"bk_clients", "bk_passes", "bk_empty"};
} // namespace

// Doubles backslashes, which the server takes as escapes by default, and single quotes, then adds
// the outer quotes: a\b'c becomes 'a\\b''c'.
QString BackupDb::sqlText(const QString& text) {
    QString s = text;
    s.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    s.replace(QLatin1String("'"), QLatin1String("''"));
    return u'\'' + s + u'\'';
}

QString BackupDb::user() {
    return QStringLiteral("kvbk_%1").arg(getpid());
}
QString BackupDb::password() {
    return QStringLiteral("p\"a\\s#w'd x=[y];z");
}

BackupDb::BackupDb() {
    m_name = TestDb::get().name() + QStringLiteral("_bk");
    // The order matters: bk_passes refers to bk_clients by foreign key and the view joins both.
    // The rows hold accents, a quote, a semicolon, NULL beside empty text, and binary data, which
    // a careless dump would change.
    const QString sql =
        QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`; USE `%1`;"
                       "CREATE TABLE bk_clients (u_id INT AUTO_INCREMENT PRIMARY KEY, u_nev VARCHAR(80),"
                       "  u_egyenleg DECIMAL(15,4), u_szuldat DATE NULL, u_foto BLOB NULL);"
                       "INSERT INTO bk_clients (u_id, u_nev, u_egyenleg, u_szuldat, u_foto) VALUES"
                       "  (1, 'Árvíztűrő Tükörfúrógép', 1234.5678, '1980-02-29', x'00FF0A0D27225C'),"
                       "  (2, 'O''Brien; DROP TABLE x', -0.0001, NULL, NULL), (3, '', 0, '2008-04-08', '');"
                       "CREATE TABLE bk_passes (b_id INT AUTO_INCREMENT PRIMARY KEY, b_user INT NOT NULL,"
                       "  b_nev VARCHAR(40), FOREIGN KEY (b_user) REFERENCES bk_clients(u_id));"
                       "INSERT INTO bk_passes (b_user, b_nev) VALUES (1, 'Havi bérlet'), (2, '10 alkalom'),"
                       "  (1, 'Szauna');"
                       "CREATE TABLE bk_empty (e_id INT PRIMARY KEY);"
                       "CREATE VIEW kw_bk_passes AS SELECT b_id, u_nev FROM bk_passes JOIN bk_clients"
                       "  ON b_user = u_id;")
            .arg(m_name);
    QString out;
    if (!TestDb::get().runScript(sql, &out, QStringLiteral("mysql")))
        throw std::runtime_error(("cannot create the backup test database: " + out).toStdString());
    g_created = true;
    createAccount(user(), password(), m_name);
}

BackupDb& BackupDb::get() {
    // Built once and not deleted, so cleanUp can still ask for the name. The constructor calls
    // createAccount, which therefore must not call get(): entering this initialisation again from
    // within is undefined.
    static BackupDb* db = new BackupDb();
    return *db;
}

void BackupDb::createAccount(const QString& user, const QString& password, const QString& database) {
    const QString sql =
        QStringLiteral("DROP USER IF EXISTS %1@'localhost';"
                       "CREATE USER %1@'localhost' IDENTIFIED BY %2;"
                       "GRANT SELECT, SHOW VIEW, TRIGGER, LOCK TABLES ON `%3`.* TO %1@'localhost';")
            .arg(sqlText(user), sqlText(password), database);
    QString out;
    if (!TestDb::get().runScript(sql, &out, QStringLiteral("mysql")))
        throw std::runtime_error(("cannot create the account: " + out).toStdString());
    if (!accounts().contains(user))
        accounts() << user;
}

morvault::BackupSettings BackupDb::settings(const QString& time) const {
    morvault::BackupSettings s;
    s.time = time;
    s.autoBackup = QStringLiteral("igen");
    s.db = TestDb::get().socket() + u':' + m_name;
    s.dumpUser = user();
    s.dumpPass = password();
    return s;
}

QString BackupDb::contents(const QString& database) const {
    QString all;
    for (const char* table : Tables) {
        // Sorting by the first column gives both databases the same row order. The table name goes
        // in front, so an empty table still leaves its mark in the text.
        QString out;
        TestDb::get().runScript(QStringLiteral("SELECT * FROM %1 ORDER BY 1;").arg(QLatin1String(table)),
                                &out, database);
        all += QLatin1String(table) + u'\n' + out;
    }
    QString out;
    TestDb::get().runScript(QStringLiteral("SELECT * FROM kw_bk_passes ORDER BY 1;"), &out, database);
    return all + QStringLiteral("kw_bk_passes\n") + out;
}

} // namespace kvtest
