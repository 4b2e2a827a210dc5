// The filter values of a statistic as bound values: where a placeholder stands decides how it is bound,
// and a value can never become SQL text or a part of a name.

#include "dataset.h"
#include "statsql.h"
#include "testdb.h"

#include <gtest/gtest.h>

namespace {

// Each field has a value of its own, so a placeholder bound from the wrong field shows up as a
// mismatch. The login holds a quote and a backslash, the characters that would end or escape a
// literal if the name were pasted into the SQL text.
StatFilterValues someValues() {
    StatFilterValues v;
    v.penztar = 2;
    v.arkat = 4;
    v.ucsop = 5;
    v.rakt = 6;
    v.klub = 3;
    v.cikk = 7;
    v.tanar = 8;
    // One-digit months and days check the zero padding: this date has to arrive as 20240105, not
    // 202415.
    v.tol = QDate(2024, 1, 5);
    v.ig = QDate(2024, 2, 29);
    v.onedt = QDate(2023, 12, 31);
    v.login = QStringLiteral("o'brien\\");
    return v;
}

// One row of the table below. With refused set, Fill must return false and report exactly that
// placeholder, and sql and values are not looked at; with refused null, both must match what Fill
// delivers.
struct FillCase {
    const char* name;
    const char* text;
    const char* sql;     // the statement as it runs
    QVariantList values; // what is bound, in order
    const char* refused = nullptr;
};

} // namespace

TEST(StatSql, PlaceholdersBecomeBoundValuesAccordingToWhereTheyStand) {
    // Must stay equal to the login in someValues(), since the expected values are built from it.
    const QString login = QStringLiteral("o'brien\\");
    // The place decides the type as well as the text: a bare !!klub binds the number 3, while
    // '!!klub' binds the text "3". A literal with more around the placeholder is cut into pieces,
    // so '%!!login%' becomes CONCAT('%', ?, '%') with the login as the single bound value.
    const QList<FillCase> cases = {
        {"bare ids",
         "select * from t where pt_penztar = !!penztar and kv_klubid = !!klub",
         "select * from t where pt_penztar = ? and kv_klubid = ?",
         {qlonglong(2), qlonglong(3)}},
        {"every id in order",
         "!!arkat,!!ucsop,!!rakt,!!cikk,!!tanar",
         "?,?,?,?,?",
         {qlonglong(4), qlonglong(5), qlonglong(6), qlonglong(7), qlonglong(8)}},
        {"bare dates as numbers",
         "where kb_datum >= !!tol and kb_datum <= !!ig or d = !!onedt",
         "where kb_datum >= ? and kb_datum <= ? or d = ?",
         {qlonglong(20240105), qlonglong(20240229), qlonglong(20231231)}},
        {"bare login as a text", "where pt_login = !!login", "where pt_login = ?", {login}},
        {"quoted login alone", "where pt_login = '!!login'", "where pt_login = ?", {login}},
        {"quoted id alone as a text", "where c = '!!klub'", "where c = ?", {QStringLiteral("3")}},
        {"literal with pieces",
         "where n like '%!!login%' and d = 'X!!tol-!!ig'",
         "where n like CONCAT('%', ?, '%') and d = CONCAT('X', ?, '-', ?)",
         {login, QStringLiteral("20240105"), QStringLiteral("20240229")}},
        {"double quotes", "select \"!!klub db\"", "select CONCAT(?, \" db\")", {QStringLiteral("3")}},
        {"escapes and doubled quotes stay in the pieces",
         R"(select 'it\'s ''!!login''')",
         R"(select CONCAT('it\'s ''', ?, ''''))",
         {login}},
        {"line comment", "select 1 -- !!klub\n, !!rakt", "select 1 -- !!klub\n, ?", {qlonglong(6)}},
        {"hash comment", "select 1 # !!klub", "select 1 # !!klub", {}},
        {"block comment", "select /* !!klub; */ 1", "select /* !!klub; */ 1", {}},
        {"executable comment is code",
         "select /*!100000 !!klub */ 1",
         "select /*!100000 ? */ 1",
         {qlonglong(3)}},
        {"two hyphens without a blank are a minus", "select 5--!!klub", "select 5--?", {qlonglong(3)}},
        {"unknown names stay", "select '!!foo', !!bar", "select '!!foo', !!bar", {}},
        {"glued after a word", "select * from kv_x!!klub", nullptr, {}, "!!klub"},
        {"glued before a word", "select * from t where a = !!klubx", nullptr, {}, "!!klub"},
        {"glued to a name", "select t.!!tol from t", nullptr, {}, "!!tol"},
        {"in a backtick name", "select * from `kv_!!rakt`", nullptr, {}, "!!rakt"},
        {"behind a charset introducer", "select _utf8mb4'!!login'", nullptr, {}, "!!login"},
    };
    const StatFilterValues v = someValues();
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sql out;
        QString refused;
        const bool ok = StatSql::Fill(QString::fromUtf8(c.text), v, &out, &refused);
        if (c.refused) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(refused, QString::fromLatin1(c.refused));
            continue;
        }
        ASSERT_TRUE(ok) << refused.toStdString();
        EXPECT_EQ(out.text(), QString::fromUtf8(c.sql));
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(out.values().size(), c.values.size());
        for (int i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(out.values()[i], c.values[i]) << i;
            // QVariant compares a number and a numeric text as equal, so 3 and "3" would pass the
            // check above; only the type tells a bare id from a quoted one.
            EXPECT_EQ(out.values()[i].metaType(), c.values[i].metaType()) << i;
        }
    }
}

TEST(StatSql, ScriptsSplitAtSemicolonsOutsideLiteralsNamesAndComments) {
    // Statements come back trimmed and without their semicolon, and blank ones are dropped, so ";;
    // " at the end adds nothing. A comment inside a statement is kept, but a trailing piece that
    // is only a comment gives no statement.
    const struct {
        const char* text;
        QStringList statements;
    } cases[] = {
        {"a; b;", {"a", "b"}},
        {"insert into t values ('x;y'); select \"p;q\"", {"insert into t values ('x;y')", "select \"p;q\""}},
        {"select `n;m` from t", {"select `n;m` from t"}},
        {"select 1 -- one; two\n; select 2", {"select 1 -- one; two", "select 2"}},
        {"select 1; -- the end", {"select 1"}},
        {"select 1 /* a; b */ + 1 ;; ", {"select 1 /* a; b */ + 1"}},
        {"  ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatSql::Split(QString::fromUtf8(c.text)), c.statements) << c.text;
}

// On the server: a login's name matches exactly its own rows, whatever it holds, and a date bound as a
// number compares with the eight-digit day texts as a bare number did.
TEST(StatSql, BoundValuesMatchExactlyTheirOwnRowsOnTheServer) {
    auto db = kvtest::OpenRoot();
    QString err;
    // A temporary table is visible only to the connection that made it, so all queries of this
    // test have to go through this db.
    ASSERT_TRUE(
        db->run(Sql("CREATE TEMPORARY TABLE stat_logins (login VARCHAR(40), day CHAR(8))"), nullptr, &err))
        << err.toStdString();
    // After C++ and SQL unescaping the first login is o'brien with one backslash. The row without
    // the backslash is a near miss that an escaping error would find instead.
    ASSERT_TRUE(
        db->run(Sql("INSERT INTO stat_logins VALUES ('o''brien\\\\', '20240104'), ('!!klub', '20240105'), "
                    "('o''brien', '20240106'), ('3', '20240107'), ('x', '20240108')"),
                nullptr, &err))
        << err.toStdString();
    // The three ways a login gets bound: a whole quoted literal, a bare placeholder, and a piece
    // of a literal joined by CONCAT.
    const QString statements[] = {
        QStringLiteral("select login from stat_logins where login = '!!login' order by login"),
        QStringLiteral("select login from stat_logins where login = !!login order by login"),
        QStringLiteral("select login from stat_logins where login like '%!!login' order by login"),
    };
    // The value !!klub looks like a placeholder itself. Were bound values scanned again, it would
    // turn into 3, the klub of someValues(), and find the row '3'; the count would still be 1, so
    // only the comparison of the login below would notice.
    for (const QString& login :
         {QStringLiteral("o'brien\\"), QStringLiteral("!!klub"), QStringLiteral("3")}) {
        for (const QString& text : statements) {
            SCOPED_TRACE(login.toStdString() + " / " + text.toStdString());
            StatFilterValues v = someValues();
            v.login = login;
            Sql sql;
            ASSERT_TRUE(StatSql::Fill(text, v, &sql));
            DataSet q(db.get());
            ASSERT_TRUE(q.open(sql, &err)) << err.toStdString();
            ASSERT_EQ(q.recordCount(), 1);
            EXPECT_EQ(q.str(QStringLiteral("login")), login);
        }
    }
    Sql sql;
    // The same date is bound once as the number 20240105 and once as the text "20240105". The
    // lower bound drops 20240104 and the upper one drops 20240106 and later, which leaves one row.
    ASSERT_TRUE(StatSql::Fill(
        QStringLiteral("select count(*) as n from stat_logins where day >= !!tol and day <= '!!tol'"),
        someValues(), &sql));
    DataSet q(db.get());
    ASSERT_TRUE(q.open(sql, &err)) << err.toStdString();
    EXPECT_EQ(q.toInt(QStringLiteral("n")), 1);
}
