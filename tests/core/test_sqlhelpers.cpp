/*
 * Runs the SQL helper functions and the session class against a real database and checks the
 * values, error texts, log lines, insert ids and reconnects they give. The fixture opens a
 * session, rebuilds three small tables for each test and replaces the global text and message
 * hooks, so that translated keys and shown messages can be compared as plain strings. A statement
 * travels as an Sql object, text plus bound values, through a helper into one shared DataSet,
 * whose row is then compared. That DataSet and the session's last insert id change with each
 * statement, so the order of calls inside a test matters. The last test parses connection entries
 * and needs no database.
 */
#include "corecontext.h"
#include "dataset.h"
#include "sqlhelpers.h"
#include "sqlsession.h"
#include "testdb.h"
#include "transaction.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// A session on the test database with the log files in a temporary folder and the message seams
// recorded.
class SqlHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString err;
        session = std::make_unique<SqlSession>();
        ASSERT_TRUE(session->DB->open(kvtest::TestDb::get().params(), &err)) << err.toStdString();
        ds = std::make_unique<DataSet>(session->DB);
        // Wraps the key in angle brackets, so the key "foreign" comes back as "<foreign>" and a
        // test sees which key was looked up without any language texts.
        Core().lngText = [](const QString& key) { return QStringLiteral("<%1>").arg(key); };
        // Records a message as type and text, for example "3:Duplicate entry ...", instead of
        // showing it. The lambda holds this fixture's address, so it must not outlive the fixture.
        Core().showMessage = [this](const QString& text, int type) {
            shown << QStringLiteral("%1:%2").arg(type).arg(text);
        };
        // A table cannot be dropped while another table's foreign key refers to it, so t_child
        // goes first. The drop stands here and not in TearDown, so leftovers of a broken run do no
        // harm.
        exec("DROP TABLE IF EXISTS t_child, t_parent, t_values");
        exec("CREATE TABLE t_values (id INT AUTO_INCREMENT PRIMARY KEY, txt MEDIUMTEXT, bin BLOB, amount "
             "DECIMAL(15,4))");
        exec("CREATE TABLE t_parent (id INT PRIMARY KEY)");
        exec("CREATE TABLE t_child (id INT PRIMARY KEY, parent INT, FOREIGN KEY (parent) REFERENCES "
             "t_parent(id))");
        // Parent 1 is held by child 10 and parent 2 is free. Deleting 1 therefore fails on the
        // foreign key, while a delete of 2 would succeed if it reached the server.
        exec("INSERT INTO t_parent VALUES (1), (2)");
        exec("INSERT INTO t_child VALUES (10, 1)");
    }
    // Core() is global and lives on after the test; a hook left in place would write into a
    // destroyed fixture.
    void TearDown() override {
        Core().lngText = nullptr;
        Core().showMessage = nullptr;
    }
    // ASSERT_TRUE leaves only this function: a failed statement fails the test, but the caller
    // goes on with its next line.
    void exec(const char* sql) {
        QString err;
        ASSERT_TRUE(session->DB->run(Sql(sql), nullptr, &err)) << sql << ": " << err.toStdString();
    }
    // Uses its own DataSet, so the current row in ds stays as it was. The table name is joined
    // into the text because a bound value cannot stand for a name. A function that returns a value
    // cannot use ASSERT, hence EXPECT.
    int count(const char* table) {
        DataSet q(session->DB);
        EXPECT_TRUE(q.open(Sql(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))));
        return q.toInt(QStringLiteral("n"));
    }

    // Members are destroyed in reverse order, so ds goes before the session whose connection it
    // uses, and the log folder goes last.
    kvtest::LogFiles logs;
    std::unique_ptr<SqlSession> session;
    std::unique_ptr<DataSet> ds;
    QStringList shown;
};

// Bytes 1 to 255 twice, 510 in all: quotes, backslashes, line ends and sequences that are not
// valid UTF-8 must all come back unchanged. The counter is an int because a char could not reach
// 256.
QByteArray allBytesButNul() {
    QByteArray b;
    for (int i = 1; i < 256; ++i)
        b.append(char(i));
    return b + b;
}

// One repeat takes 37 bytes in UTF-8, so 2000 of them make 74000 bytes, more than the 65535 a TEXT
// column can hold; this is why txt is MEDIUMTEXT. The emoji needs four bytes in UTF-8 and two
// QChars.
QString longUtf8() {
    QString s;
    for (int i = 0; i < 2000; ++i)
        s += QStringLiteral("árvíztűrő tükörfúrógép 😀 ");
    return s;
}
} // namespace

TEST_F(SqlHelpersTest, ValuesRoundTripExactlyThroughEveryHelper) {
    const QString texts[] = {
        QStringLiteral("O'Brien"),
        QStringLiteral("C:\\dir\\"), // a backslash at the end used to break out of its quotes
        QStringLiteral("\\'; DROP TABLE t_values; -- "),
        QStringLiteral("\"double\" `back` ? ?"),
        longUtf8(),
    };
    using Helper = bool (*)(DataSet*, const Sql&, QString&);
    // The helpers share one signature, so each text can go through all of them in a loop. SqlExec
    // stands in both lists because it takes inserts and updates alike.
    const Helper inserts[] = {SqlInsert, SqlInsertRefresh, SqlExec};
    const Helper modifies[] = {SqlModify, SqlModifyRefresh, SqlExec};
    for (const QString& text : texts) {
        for (Helper insert : inserts) {
            QString err;
            ASSERT_TRUE(insert(ds.get(),
                               Sql("INSERT INTO t_values (txt, bin, amount) VALUES (?, ?, ?)",
                                   {text, allBytesButNul(), Money::fromString("-1234.5678")}),
                               err))
                << err.toStdString();
            // Read straight after the insert, before another statement runs. The id also goes into
            // the select, since earlier rounds of this loop left rows with the same text.
            const int id = session->GetLastInsertId(ds.get());
            ASSERT_GT(id, 0);
            ASSERT_TRUE(SqlSelect(
                ds.get(), Sql("select txt, bin, amount from t_values where txt = ? and id = ?", {text, id}),
                err))
                << err.toStdString();
            EXPECT_EQ(ds->str(QStringLiteral("txt")), text);
            EXPECT_EQ(ds->value(QStringLiteral("bin")).toByteArray(), allBytesButNul());
            // The amount uses all four decimals of DECIMAL(15,4), so a detour through a rounded
            // number would show.
            EXPECT_EQ(ds->money(QStringLiteral("amount")), Money::fromString("-1234.5678"));
        }
        for (Helper modify : modifies) {
            QString err;
            // CONCAT with an empty text gives the same text back, so the next helper in the loop
            // still finds its rows. The 3 is one row from each of the three inserts.
            ASSERT_TRUE(modify(
                ds.get(), Sql("UPDATE t_values SET txt = CONCAT(?, '') WHERE txt = ?", {text, text}), err));
            EXPECT_EQ(ds->connection()->lastRowsAffected(), 3); // found rows, also when the value stays
        }
        QString err;
        ASSERT_TRUE(SqlDelete(ds.get(), Sql("DELETE FROM t_values WHERE txt = ?", {text}), err));
        // The next text has to start with an empty table, or the count of 3 above would no longer
        // hold.
        EXPECT_EQ(count("t_values"), 0);
    }
    EXPECT_EQ(count("t_parent"), 2); // nothing broke out of its quotes
}

TEST_F(SqlHelpersTest, ForeignKeyFailuresGiveTheirMessageKeyAndALogLine) {
    // Starts with an old text to show that a failing helper replaces what the caller passed in.
    QString err = QStringLiteral("stale");
    // Deleting a parent still in use gives another key than pointing a child at a parent that does
    // not exist, which the next two calls do with 99 and 98.
    EXPECT_FALSE(SqlDelete(ds.get(), Sql("DELETE FROM t_parent WHERE id = ?", {1}), err));
    EXPECT_EQ(err, QStringLiteral("<foreign>"));
    EXPECT_FALSE(SqlInsert(ds.get(), Sql("INSERT INTO t_child VALUES (?, ?)", {11, 99}), err));
    EXPECT_EQ(err, QStringLiteral("<foreign_e>"));
    EXPECT_FALSE(SqlModify(ds.get(), Sql("UPDATE t_child SET parent = ? WHERE id = ?", {98, 10}), err));
    EXPECT_EQ(err, QStringLiteral("<foreign_e>"));
    // Another error keeps the database's text; SqlExec never translates.
    EXPECT_FALSE(SqlExec(ds.get(), Sql("DELETE FROM t_parent WHERE id = ?", {1}), err));
    EXPECT_TRUE(err.contains(QLatin1String("foreign key constraint fails")));
    EXPECT_FALSE(SqlInsert(ds.get(), Sql("INSERT INTO t_parent VALUES (?)", {1}), err));
    EXPECT_TRUE(err.contains(QLatin1String("Duplicate entry"))) << err.toStdString();

    // An error line holds the kind of statement and then the statement with its values filled in
    // for the question marks. SqlExec is logged as "manipulate" and SqlSelect as "query". The \r\n
    // in the expected text proves that nothing follows the statement.
    const QString dbErr = logs.readDbErrorLog();
    EXPECT_TRUE(dbErr.contains(QLatin1String("tester ; delete;DELETE FROM t_parent WHERE id = 1\r\n")));
    EXPECT_TRUE(dbErr.contains(QLatin1String(" ; insert;INSERT INTO t_child VALUES (11, 99)\r\n")));
    EXPECT_TRUE(dbErr.contains(QLatin1String(" ; modify;UPDATE t_child SET parent = 98 WHERE id = 10\r\n")));
    EXPECT_TRUE(dbErr.contains(QLatin1String(" ; manipulate;DELETE FROM t_parent WHERE id = 1\r\n")));
    // dbErr is a copy taken before this select, so the log has to be read again below.
    EXPECT_FALSE(SqlSelect(ds.get(), Sql("select nosuchcolumn from t_parent"), err));
    EXPECT_TRUE(
        logs.readDbErrorLog().contains(QLatin1String(" ; query;select nosuchcolumn from t_parent\r\n")));
    EXPECT_EQ(count("t_child"), 1);
}

TEST_F(SqlHelpersTest, TheLogShowsValuesAndNeverPasswords) {
    QString err;
    EXPECT_FALSE(
        SqlSelect(ds.get(), Sql("select id from t_parent where id = ?", {7}), err)); // no row, not logged
    EXPECT_TRUE(err.isEmpty());
    EXPECT_TRUE(SqlSelect(ds.get(), Sql("SELECT id FROM t_parent WHERE id = ?", {2}), err));
    EXPECT_TRUE(
        SqlInsert(ds.get(), Sql("INSERT INTO t_values (txt) VALUES (?)", {QStringLiteral("it's")}), err));
    // A text holding one backslash is stored, and logged, with one backslash.
    EXPECT_TRUE(SqlInsert(
        ds.get(), Sql("INSERT INTO t_values (txt) VALUES (?)", {QStringLiteral("C:\\kep\\a.jpg")}), err));
    // LAST_INSERT_ID() is kept by the server for each connection, so this select must follow the
    // insert on the same connection.
    ASSERT_TRUE(SqlSelect(ds.get(), Sql("select txt from t_values where id = LAST_INSERT_ID()"), err));
    EXPECT_EQ(ds->str(QStringLiteral("txt")), QStringLiteral("C:\\kep\\a.jpg"));
    // A value wrapped in Secret is masked wherever it stands, here in a plain column where nothing
    // in the statement hints at a password. The next statement has its password in the SQL text
    // itself and is masked by the PASSWORD( ) around it.
    EXPECT_TRUE(SqlModify(
        ds.get(),
        Sql("UPDATE t_values SET txt = ? WHERE txt = ?", {Secret("hunter2"), QStringLiteral("it's")}), err));
    EXPECT_TRUE(SqlExec(ds.get(), Sql("UPDATE t_values SET txt = 'x' WHERE txt = PASSWORD('hunter3')"), err));
    const QString log = logs.readLog();
    EXPECT_FALSE(log.contains(QLatin1String("where id = 7")));
    EXPECT_TRUE(log.contains(QLatin1String("tester ; SQL;SELECT id FROM t_parent WHERE id = 2\r\n")));
    // The logged text doubles a quote, so it's becomes 'it''s', but leaves a backslash single. A
    // log line is meant for reading and need not run again as it stands.
    EXPECT_TRUE(log.contains(QLatin1String("SQL;INSERT INTO t_values (txt) VALUES ('it''s')\r\n")));
    EXPECT_TRUE(log.contains(QLatin1String("SQL;INSERT INTO t_values (txt) VALUES ('C:\\kep\\a.jpg')\r\n")));
    EXPECT_TRUE(log.contains(QLatin1String("SQL;UPDATE t_values SET txt = '***' WHERE txt = 'it''s'\r\n")));
    EXPECT_TRUE(log.contains(QLatin1String("PASSWORD('***')")));
    EXPECT_FALSE(log.contains(QLatin1String("hunter2")));
    EXPECT_FALSE(log.contains(QLatin1String("hunter3")));

    // A quote inside the password, doubled or after a backslash, must not end the mask early:
    // 'se''cret' becomes '***' as a whole. User names stay readable, and keywords match in either
    // case.
    struct Case {
        const char *text, *masked;
    } cases[] = {
        {"CREATE USER 'anna'@'%' IDENTIFIED BY 'se''cret'", "CREATE USER 'anna'@'%' IDENTIFIED BY '***'"},
        {"SET PASSWORD FOR 'anna'@'%' = PASSWORD('x\\'y')", "SET PASSWORD FOR 'anna'@'%' = PASSWORD('***')"},
        {"set password = 'abc'", "set password = '***'"},
        {"ALTER USER anna IDENTIFIED VIA mysql_native_password USING PASSWORD('p')",
         "ALTER USER anna IDENTIFIED VIA mysql_native_password USING PASSWORD('***')"},
        {"update kv_quicklogin set ql_pwd='abc' where ql_login='anna'",
         "update kv_quicklogin set ql_pwd='***' where ql_login='anna'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskPasswords(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
    // For a statement marked secret as a whole, nothing but the mask is rendered, not even its
    // verb.
    EXPECT_EQ(Sql::secretText(QStringLiteral("GRANT ALL ON x.* TO 'a' IDENTIFIED BY 'p'")).rendered(),
              QStringLiteral("***"));
}

TEST_F(SqlHelpersTest, AReadOnlyDatabaseRunsReadsAndSkipsEveryWrite) {
    QString err;
    ASSERT_TRUE(
        SqlInsert(ds.get(), Sql("INSERT INTO t_values (txt) VALUES (?)", {QStringLiteral("before")}), err));
    ASSERT_GT(session->GetLastInsertId(ds.get()), 0);
    // Marks the end of the log before the switch, so the later check counts only new lines. Its
    // count of 2 also means that the lower-case selects run through SqlSelect leave no line, even
    // where they find a row.
    const QString logBefore = logs.readLog();

    session->DB->setReadOnly(true);
    EXPECT_TRUE(
        SqlInsert(ds.get(), Sql("INSERT INTO t_values (txt) VALUES (?)", {QStringLiteral("ro")}), err));
    // The skipped insert has no id: the earlier insert's id must not be taken for it, also after other
    // statements ran, inside a unit or not.
    EXPECT_EQ(session->GetLastInsertId(ds.get()), 0);
    EXPECT_TRUE(SqlSelect(ds.get(), Sql("select txt from t_values"), err));
    // A skipped write answers true, so callers go on as if it had run; only the missing id shows
    // the difference.
    EXPECT_TRUE(SqlModify(ds.get(), Sql("UPDATE t_values SET txt = 'x'"), err));
    EXPECT_EQ(session->GetLastInsertId(ds.get()), 0);
    // The unit as a whole also reports success although its insert was skipped.
    ASSERT_TRUE(RunInTransaction(
        *session->DB,
        [&](Transaction&) {
            EXPECT_TRUE(SqlInsert(ds.get(), Sql("INSERT INTO t_values (txt) VALUES ('in a unit')"), err));
            EXPECT_TRUE(SqlSelect(ds.get(), Sql("select id from t_parent"), err));
            EXPECT_EQ(session->GetLastInsertId(ds.get()), 0);
            return true;
        },
        err));
    EXPECT_TRUE(SqlModify(ds.get(), Sql("UPDATE t_values SET txt = 'changed'"), err));
    EXPECT_TRUE(SqlDelete(ds.get(), Sql("DELETE FROM t_parent WHERE id = 2"), err));
    // Blanks around the statement must not hide its verb. SqlRun answers false for a skipped
    // truncate or replace but true for the skipped insert below, and shows no message for any of
    // them.
    session->SqlText = Sql("  truncate table t_values  ");
    EXPECT_FALSE(session->SqlRun(ds.get())); // not a read: skipped, so no row
    session->SqlText = Sql(" replace into t_parent values (5)");
    EXPECT_FALSE(session->SqlRun(ds.get()));
    session->SqlText = Sql("insert into t_parent values (6)");
    EXPECT_TRUE(session->SqlRun(ds.get()));
    EXPECT_TRUE(shown.isEmpty());
    // Reads still run.
    EXPECT_TRUE(SqlSelect(ds.get(), Sql("select txt from t_values"), err));
    EXPECT_EQ(ds->str(QStringLiteral("txt")), QStringLiteral("before"));
    session->SqlText = Sql("SHOW TABLES");
    EXPECT_TRUE(session->SqlRun(ds.get()));
    // A read may start with blanks and a bracket; taken for a write, it would be skipped and give
    // no row.
    session->SqlText = Sql("  (select 1 as one)");
    EXPECT_TRUE(session->SqlRun(ds.get()));

    session->DB->setReadOnly(false);
    // The one row is "before". Parents 1 and 2 are both still there and 5 and 6 are not, so no
    // write got through.
    EXPECT_EQ(count("t_values"), 1);
    EXPECT_EQ(count("t_parent"), 2);
    // Nothing skipped was logged.
    EXPECT_EQ(logs.readLog().mid(logBefore.size()).count(QLatin1String("SQL;")), 2); // SHOW TABLES, (select
    // The next insert that runs has its id again.
    ASSERT_TRUE(
        SqlInsert(ds.get(), Sql("INSERT INTO t_values (txt) VALUES (?)", {QStringLiteral("after")}), err));
    const int id = session->GetLastInsertId(ds.get());
    ASSERT_GT(id, 0);
    // Looking for the id and the text together proves that the id belongs to this insert and not
    // to an earlier one.
    EXPECT_TRUE(
        SqlSelect(ds.get(), Sql("select id from t_values where id = ? and txt = 'after'", {id}), err));
}

TEST_F(SqlHelpersTest, SqlRunRoutesStatementsAndShowsFailures) {
    // SqlRun trims SqlText in place, so the session afterwards holds the statement without its
    // outer blanks.
    session->SqlText = Sql("  update t_parent set id = id where id = ?  ", {42});
    EXPECT_TRUE(session->SqlRun(ds.get())); // no row matched: still a success
    EXPECT_EQ(session->SqlText.text(), QStringLiteral("update t_parent set id = id where id = ?"));
    session->SqlText = Sql("select id from t_parent where id = ?", {42});
    EXPECT_FALSE(session->SqlRun(ds.get()));
    EXPECT_TRUE(shown.isEmpty()); // an empty select shows nothing
    // count(*) gives one row even when nothing matches, so this succeeds with n = 0, unlike the
    // select before it.
    session->SqlText = Sql("select count(*) as n from t_parent where id = ?", {42});
    EXPECT_TRUE(session->SqlRun(ds.get()));
    EXPECT_EQ(ds->toInt(QStringLiteral("n")), 0);

    session->SqlText = Sql("INSERT INTO t_parent VALUES (?)", {1});
    EXPECT_FALSE(session->SqlRun(ds.get()));
    // Must be an ASSERT, since shown[0] is read next.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QLatin1String("3:Duplicate entry")));
    EXPECT_FALSE(session->LastError.isEmpty());
    // The next statement empties the error text, also when it finds nothing.
    session->SqlText = Sql("select id from t_parent where id = 77");
    EXPECT_FALSE(session->SqlRun(ds.get()));
    EXPECT_TRUE(session->LastError.isEmpty());
    EXPECT_EQ(shown.size(), 1);
    // ... and also when it runs nothing at all.
    session->LastError = QStringLiteral("old");
    EXPECT_FALSE(SqlExec(nullptr, Sql("delete from t_parent"), session->LastError));
    EXPECT_TRUE(session->LastError.isEmpty());

    // The condition is an Sql with its own bound values, and the result is text even for an INT
    // column.
    EXPECT_EQ(session->LookupValue(QStringLiteral("id"), QStringLiteral("t_child"), Sql("parent = ?", {1})),
              QStringLiteral("10"));
    // Selects several columns and returns the one named last: child 10 has parent 1.
    EXPECT_EQ(session->LookupField(QStringLiteral("id, parent"), QStringLiteral("t_child"),
                                   Sql("id = ?", {10}), QStringLiteral("parent")),
              QStringLiteral("1"));
    ASSERT_TRUE(SqlInsert(ds.get(), Sql("INSERT INTO t_values (txt) VALUES ('a')"), session->LastError));
    EXPECT_EQ(session->LookupValue(QStringLiteral("txt"), QStringLiteral("t_values"),
                                   Sql("txt = ?", {QStringLiteral("a")})),
              QStringLiteral("a"));
    // The whole text is compared as one value, so its quotes add no condition and no row matches.
    // QString treats null and empty as equal, so this does not tell which of the two comes back.
    EXPECT_EQ(session->LookupValue(QStringLiteral("txt"), QStringLiteral("t_values"),
                                   Sql("txt = ?", {QStringLiteral("x' or '1'='1")})),
              QString());

    ASSERT_TRUE(SqlSelect(ds.get(), Sql("select id from t_parent order by id"), session->LastError));
    EXPECT_GE(Core().lastQuerySeconds, 0.0);
    // Moves the DataSet to the row with id 2. The search for 3 below finds nothing and must leave
    // the current row where it was.
    session->LocateInt(ds.get(), QStringLiteral("id"), 2);
    EXPECT_EQ(ds->toInt(QStringLiteral("id")), 2);
    session->LocateInt(ds.get(), QStringLiteral("id"), 3);
    EXPECT_EQ(ds->toInt(QStringLiteral("id")), 2);
}

TEST_F(SqlHelpersTest, AKilledConnectionIsRestoredSilently) {
    QString err;
    // The server gives each connection its own number, so a changed number proves a reconnect.
    ASSERT_TRUE(SqlSelect(ds.get(), Sql("select connection_id() as id"), err));
    const qlonglong oldId = ds->toLongLong(QStringLiteral("id"));
    QSignalSpy lost(session->DB, &DbConnection::connectionLost);
    QSignalSpy restored(session->DB, &DbConnection::connectionRestored);
    // The kill comes from a second connection, so the session learns of it only through its own
    // next statement.
    auto admin = kvtest::OpenRoot();
    ASSERT_TRUE(admin->run(Sql(QStringLiteral("KILL %1").arg(oldId)), nullptr, &err)) << err.toStdString();

    ASSERT_TRUE(SqlSelect(ds.get(), Sql("select connection_id() as id"), err)) << err.toStdString();
    EXPECT_NE(ds->toLongLong(QStringLiteral("id")), oldId);
    EXPECT_EQ(restored.count(), 1);
    EXPECT_EQ(lost.count(), 0);

    // A write after a kill runs once, not twice.
    ASSERT_TRUE(SqlSelect(ds.get(), Sql("select connection_id() as id"), err));
    ASSERT_TRUE(
        admin->run(Sql(QStringLiteral("KILL %1").arg(ds->toLongLong(QStringLiteral("id")))), nullptr, &err));
    // The insert may succeed or fail here. What counts is that its answer agrees with the table:
    // one row after true, none after false. The count runs on the admin connection, which was not
    // killed.
    const bool ok = SqlInsert(ds.get(), Sql("INSERT INTO t_values (txt) VALUES ('after kill')"), err);
    DataSet check(admin.get());
    ASSERT_TRUE(check.open(Sql("SELECT COUNT(*) AS n FROM t_values WHERE txt = 'after kill'")));
    EXPECT_EQ(check.toInt(QStringLiteral("n")), ok ? 1 : 0);

    // A server that cannot be reached is reported.
    DbConnection nowhere;
    // A copy of the working parameters with only the socket changed, so nothing else can cause the
    // failure.
    DbParams p = kvtest::TestDb::get().params();
    p.socket = QStringLiteral("/nonexistent/socket");
    EXPECT_FALSE(nowhere.open(p, &err));
    EXPECT_FALSE(err.isEmpty());
    DataSet dead(&nowhere);
    EXPECT_FALSE(SqlSelect(&dead, Sql("select 1"), err));
    // No answer is not "no row".
    EXPECT_TRUE(err.startsWith(QLatin1String("Not connected to the database"))) << err.toStdString();
    session->SqlText = Sql("select 1");
    EXPECT_FALSE(session->SqlRun(&dead));
    // Comparing the whole list also proves that the two kills above showed no message.
    EXPECT_EQ(shown, QStringList{QStringLiteral("3:") + session->LastError});
}

TEST(DbParams, EntriesSplitAtTheLastColon) {
    struct Case {
        const char* entry;
        const char *host, *socket, *database;
        int port;
    } cases[] = {
        {"db1:kelvorat", "db1", "", "kelvorat", 3306},
        {"10.0.0.5:3307:kv", "10.0.0.5", "", "kv", 3307},
        {"[::1]:3310:kv", "::1", "", "kv", 3310},
        {"/run/mysqld/mysqld.sock:kv", "localhost", "/run/mysqld/mysqld.sock", "kv", 3306},
        {":kv", "localhost", "", "kv", 3306},
        {"onlyhost", "onlyhost", "", "", 3306},
    };
    for (const Case& c : cases) {
        DbParams p = DbParams::fromEntry(QString::fromUtf8(c.entry));
        EXPECT_EQ(p.host, QString::fromUtf8(c.host)) << c.entry;
        EXPECT_EQ(p.socket, QString::fromUtf8(c.socket)) << c.entry;
        EXPECT_EQ(p.database, QString::fromUtf8(c.database)) << c.entry;
        EXPECT_EQ(p.port, c.port) << c.entry;
        // entry() may write an entry differently from the given text, so the check is that its own
        // output parses back to the same output.
        EXPECT_EQ(DbParams::fromEntry(p.entry()).entry(), p.entry());
    }
}
