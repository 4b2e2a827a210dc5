/*
 * Runs the real SQL scripts against MySQL and checks what the tables do by themselves, then what
 * the client classes make of the demo data. The first test writes a row with only a surname and
 * reads back the defaults and the derived initial. The second builds a separate database from
 * schema, seed and demo scripts, in that order, and compares the letter bar's filtered counts with
 * a direct count.
 */
#include "clientgroups.h"
#include "clientlist.h"
#include "fixture.h"

#include <QDir>
#include <QFile>

TEST_F(ClientsTest, ANewRowTakesItsDefaultsAndKeepsItsInitialFolded) {
    // Fixes the session's clock, so the default registration date is a known day rather than
    // today.
    exec(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2023-11-05 08:30:00')"));
    exec(Sql(QStringLiteral("INSERT INTO kv_users (u_vezeteknev) VALUES (?)"), {QStringLiteral("ördög")}));
    const int id = lastId();
    auto col = [&](const char* c) { return column(id, QString::fromLatin1(c)); };
    EXPECT_EQ(col("u_reg_date"), QStringLiteral("2023-11-05"));
    EXPECT_EQ(col("u_elso"), QStringLiteral("O"));
    EXPECT_EQ(col("u_inaktiv"), QStringLiteral("0"));
    EXPECT_EQ(col("u_kategoria"), QStringLiteral("1"));
    EXPECT_EQ(balanceOf(id), Money());
    EXPECT_EQ(col("u_kedv_pont"), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT u_finger IS NULL FROM kv_users WHERE u_id = ?"), {id}).toInt(), 1);

    struct Case {
        const char* surname;
        const char* initial;
    };
    // One row is updated again and again, so the initial has to follow updates as well as the
    // insert. The last case must clear the C left by Csonka.
    for (Case c :
         {Case{"Űrhajós", "U"}, Case{"úr", "U"}, Case{"Ürge", "U"}, Case{"Őz", "O"}, Case{"Óvári", "O"},
          Case{"Ábel", "A"}, Case{"éder", "E"}, Case{"Ízes", "I"}, Case{"Csonka", "C"}, Case{"", ""}}) {
        exec(Sql(QStringLiteral("UPDATE kv_users SET u_vezeteknev = ? WHERE u_id = ?"),
                 {QString::fromUtf8(c.surname), id}));
        EXPECT_EQ(col("u_elso"), QString::fromUtf8(c.initial)) << c.surname;
    }
}

// The demo club's clients load onto the schema, and each active one is reached through a letter.
TEST(ClientsDemo, DemoClientsLoadAndEveryInitialIsOnTheBar) {
    kvtest::TestDb& db = kvtest::TestDb::get();
    const QString name = db.name() + QStringLiteral("_demo");
    QString out;
    // Runs in the mysql database because the demo one does not exist yet. The leading DROP clears
    // what an aborted run left behind.
    ASSERT_TRUE(db.runScript(QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`;").arg(name),
                             &out, QStringLiteral("mysql")))
        << out.toStdString();
    QString script;
    for (const char* folder : {"/db/schema", "/db/seed"}) {
        QDir dir(kvtest::SourceDir() + QString::fromLatin1(folder));
        for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The added newline keeps a file's unfinished last line from running into the next
            // file.
            script += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
        }
    }
    QFile demo(kvtest::SourceDir() + QStringLiteral("/db/demo/03_clients.sql"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    script += QString::fromUtf8(demo.readAll());
    const bool loaded = db.runScript(script, &out, name);
    // EXPECT, not ASSERT: after a failed load the DROP at the end must still run.
    EXPECT_TRUE(loaded) << out.toStdString();

    if (loaded) {
        auto c = std::make_unique<DbConnection>();
        QString err;
        DbParams p = db.params();
        p.database = name;
        ASSERT_TRUE(c->open(p, &err)) << err.toStdString();
        ClientList list(*c);
        ASSERT_TRUE(list.BuildLetterBar());
        int reached = 0;
        for (QChar letter : list.letters()) {
            if (letter == QLatin1Char('*'))
                continue;
            ASSERT_TRUE(list.FilterByLetter(letter, true));
            reached += list.recordCount();
        }
        DataSet q(c.get());
        ASSERT_TRUE(q.open(Sql(
            QStringLiteral("SELECT COUNT(*) AS n, SUM(u_inaktiv) AS gone, "
                           "SUM(u_vezeteknev LIKE 'Ö%' OR u_vezeteknev LIKE 'Ő%' COLLATE utf8mb4_bin) AS o, "
                           "SUM(u_vezeteknev LIKE 'Ü%' OR u_vezeteknev LIKE 'Ű%' COLLATE utf8mb4_bin) AS u "
                           "FROM kv_users"))));
        EXPECT_GE(q.toInt(QStringLiteral("n")), 30);
        // A client whose initial is missing from the bar would make the sum too small, one listed
        // under two letters too large.
        EXPECT_EQ(reached, q.toInt(QStringLiteral("n")) - q.toInt(QStringLiteral("gone")));
        EXPECT_GE(q.toInt(QStringLiteral("o")), 2);
        EXPECT_GE(q.toInt(QStringLiteral("u")), 2);

        ClientService svc(*c);
        EXPECT_EQ(svc.FindByBarcode(QStringLiteral("19")), 19);
        EXPECT_EQ(svc.FindByCard(QStringLiteral("K1020")), 20);
        ClientGroupService groups(*c);
        EXPECT_EQ(groups.GroupMembers(2).size(), 5);
        EXPECT_EQ(groups.GetGroupBalance(2), M("150000"));
    }
    // The connection went out of scope with the block above, so it no longer uses the database
    // being dropped.
    db.runScript(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(name), nullptr, QStringLiteral("mysql"));
}
