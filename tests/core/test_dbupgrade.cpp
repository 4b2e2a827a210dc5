// The database upgrade and the update files of the login: the version rule, the upgrade file, the
// loader text of the language files, and the login's steps on the test database: a failing upgrade
// line, two workstations upgrading at once, the language files, list.zip and the version log.

#include "dataset.h"
#include "dbconnection.h"
#include "dbupgrade.h"
#include "lockrow.h"
#include "login.h"
#include "loginenv.h"
#include "main.h"
#include "testdb.h"
#include "textcodec.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <latch>
#include <thread>

using kvtest::processEvents;

namespace {

using Row = std::pair<int, QString>;

// ---- Versions and files ---------------------------------------------------------------------------

TEST(Upgrade, NewerVersionComparesMajorThenMinorAsWholeNumbers) {
    // newer is the expected return value: the text of the newer version exactly as it was passed
    // in, or "" when neither is newer.
    struct Case {
        const char *a, *b, *newer;
    };
    // The parts are compared as numbers, so 3.10 beats 3.9, and 03.010 does too but comes back as
    // written. A text without a dot is the minor number with major 0: "5" ties with "0.5" and
    // beats "0.4". A part that is no number counts as 0, so 2.x ties with 2.0, and an empty
    // version ties with 0.0.
    const Case cases[] = {
        {"3.10", "3.9", "3.10"}, {"3.9", "3.10", "3.10"}, {"3.9", "3.9", ""},
        {"4.0", "3.99", "4.0"},  {"1.2", "", "1.2"},      {"", "", ""},
        {"5", "0.5", ""},        {"5", "0.4", "5"},       {"0.0", "", ""},
        {"x.7", "0.6", "x.7"},   {"2.x", "2.0", ""},      {"03.010", "3.9", "03.010"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewerVersion(QString::fromLatin1(c.a), QString::fromLatin1(c.b)),
                  QString::fromLatin1(c.newer))
            << c.a << " / " << c.b;
}

TEST(Upgrade, UpgradeFileLinesAreVersionColonStatementWithCommentsBlanksAndLongLines) {
    // 8 + 9000 + 1 = 9009 characters and no colon among them, so the piece cut off by the line
    // limit cannot pass for a statement line.
    const QString longStatement =
        QStringLiteral("select '") + QString(9000, QLatin1Char('x')) + QLatin1Char('\'');
    // Three of the eight lines give statements. The comment is skipped although it has colons in
    // it, and so are the two blank lines, the line without a colon and the "1.3:" with nothing
    // behind it. A line is split at its first colon, so the one in "-- a:b" stays in the
    // statement; spaces around a statement are dropped.
    const UpgradeFile f = ParseUpgradeText(QStringLiteral("# a comment: 9.9:drop table x\r\n"
                                                          "\r\n"
                                                          "   \n"
                                                          "1.2:  create table t (a int)  \n"
                                                          "no colon here\n"
                                                          "1.3:\n"
                                                          "1.3:insert into t values (1) -- a:b\n"
                                                          "1.4:") +
                                           longStatement + QStringLiteral("\n"));
    ASSERT_EQ(f.statements.size(), 3);
    EXPECT_EQ(f.statements[0].version, QStringLiteral("1.2"));
    EXPECT_EQ(f.statements[0].statement, QStringLiteral("create table t (a int)"));
    // Skipped lines are counted too: three stand before this one.
    EXPECT_EQ(f.statements[0].lineNumber, 4);
    EXPECT_EQ(f.statements[1].statement, QStringLiteral("insert into t values (1) -- a:b"));
    // A line of more than 8190 characters is read as two lines: the rest, without a colon, is no
    // statement line.
    EXPECT_EQ(f.statements[2].version, QStringLiteral("1.4"));
    // The limit is for the whole line, so "1.4:" uses 4 of the 8190 characters and 8186 remain for
    // the statement.
    EXPECT_EQ(f.statements[2].statement.size(), 8190 - 4);
    // The last line decides. Here it is the cut-off rest, 9013 - 8190 = 823 characters without a
    // colon.
    EXPECT_FALSE(f.endsWithStatement);
    // The last line counts even without a line end, while a comment after the last statement makes
    // the answer false.
    EXPECT_TRUE(ParseUpgradeText(QStringLiteral("1.2:select 1\r\n1.3:select 2")).endsWithStatement);
    EXPECT_FALSE(ParseUpgradeText(QStringLiteral("1.2:select 1\n# the end\n")).endsWithStatement);
    // A missing file shows in opened, which tells it from a file that merely has no statements.
    EXPECT_FALSE(ReadUpgradeFile(QStringLiteral("/nonexistent/db.sql")).opened);
}

TEST(Upgrade, LoaderTextHasFieldsEscapesAndQuotesAsTheServersFileLoaderWritesThem) {
    struct Case {
        const char* what;
        QString text;
        int columns;
        QList<QVariantList> rows;
        const char* error; // a part of the error text; nullptr when it parses
    };
    // An invalid QVariant is the expected value for a database null, which is not the same result
    // as an empty text.
    const QVariant null;
    // \N and NULL are null only without quotes: "NULL" in quotes is a text, and the separator that
    // ends that line opens a fifth field, empty but not null. Inside quotes a quote is written \"
    // or doubled, so """" is a single quote character. Lines in the errors count from 1; an open
    // quote is reported at the line where its field begins.
    const Case cases[] = {
        {"quoted fields, CR LF",
         QStringLiteral("\"a\";\"b\"\r\n\"c\";\"d\"\r\n"),
         2,
         {{"a", "b"}, {"c", "d"}},
         nullptr},
        {"no line end at the end, a bare LF",
         QStringLiteral("\"a\";\"b\"\n\"c\";\"d\""),
         2,
         {{"a", "b"}, {"c", "d"}},
         nullptr},
        {"escapes",
         QStringLiteral("\"x\\\\y\\nz\\\"q\\t\";\"\"\"\"\r\n"),
         2,
         {{"x\\y\nz\"q\t", "\""}},
         nullptr},
        {"line end and separator inside quotes",
         QStringLiteral("\"a;\r\nb\";c\r\n"),
         2,
         {{"a;\r\nb", "c"}},
         nullptr},
        {"unquoted, NULL and an empty last field",
         QStringLiteral("12;\\N;NULL;\"NULL\";\r\n"),
         5,
         {{"12", null, null, "NULL", ""}},
         nullptr},
        {"empty lines are skipped", QStringLiteral("\r\n\"a\"\r\n\r\n"), 1, {{"a"}}, nullptr},
        {"accents", QStringLiteral("\"HU\";\"Ütés árvíztűrő\"\r\n"), 2, {{"HU", "Ütés árvíztűrő"}}, nullptr},
        {"a quote not closed",
         QStringLiteral("\"a\";\"b\"\r\n\"c\";\"d\r\n"),
         2,
         {},
         "line 2: a quoted field"},
        {"too few fields",
         QStringLiteral("\"a\";\"b\"\r\n\"c\"\r\n"),
         2,
         {},
         "line 2: 1 fields instead of 2"},
        {"too many fields", QStringLiteral("\"a\";\"b\";\"c\"\r\n"), 2, {}, "line 1: 3 fields instead of 2"},
        {"text after a closing quote",
         QStringLiteral("\"a\"x;\"b\"\r\n"),
         2,
         {},
         "text after a closing quote"},
        {"an escape at the end", QStringLiteral("\"a\";b\\"), 2, {}, "an escape character at the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QVariantList> rows;
        QString error;
        const bool ok = ParseLoaderText(c.text, c.columns, &rows, &error);
        EXPECT_EQ(ok, c.error == nullptr) << error.toStdString();
        if (c.error) {
            EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
            EXPECT_TRUE(rows.isEmpty());
            continue;
        }
        // The sizes are asserted and not just expected, because the loops index both lists with
        // the same numbers.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(rows[r].size(), c.rows[r].size());
            for (int f = 0; f < rows[r].size(); ++f) {
                // toString() gives "" for a null and for an empty text alike, so the null state
                // needs a check of its own.
                EXPECT_EQ(rows[r][f].isNull(), c.rows[r][f].isNull()) << r << "/" << f;
                EXPECT_EQ(rows[r][f].toString(), c.rows[r][f].toString()) << r << "/" << f;
            }
        }
    }
}

// ---- At login -------------------------------------------------------------------------------------

class UpgradeLoginTest : public kvtest::LoginTest {
protected:
    // The forms are still in use after the base class has cleaned up, so the version they hold is
    // set back by hand along with the table. If the kv_version rows stayed, the next test would
    // start above 1.1 and its 1.2 lines would be skipped.
    void TearDown() override {
        rootSql(QStringLiteral("DROP TABLE IF EXISTS kv_upg_t, kv_upg_missing, kv_race;"
                               "DELETE FROM kv_version WHERE ver_num <> '1.1';"));
        LoginTest::TearDown();
        F_Main->DbVersion = QStringLiteral("1.1");
        FR_login->l_dbver->setText(F_Main->DbVersion);
        QFile::remove(F_Main->UpdateLogFile);
    }
    QString dbSql() const { return homeFile(QStringLiteral("update/db.sql")); }
    // Ordered by ver_id because version texts sort wrongly: 1.10 would come before 1.2.
    QStringList versions() const {
        return rows(QStringLiteral("select ver_num from kv_version order by ver_id"));
    }
};

TEST_F(UpgradeLoginTest, AFailingLineStopsTheUpgradeAndTheNextLoginGoesOnFromThere) {
    // The database is at 1.1, so the 1.1 line is skipped; it would fail if it ran, as its table is
    // created one line later. The file records each version itself, with an insert into kv_version
    // as that version's last line. The first 1.3 line fails, so the two behind it must not run and
    // 1.3 is not recorded.
    writeFile(dbSql(), "# Kelvorat upgrade\n"
                       "1.1:insert into kv_upg_t values ('the version of the database: never runs')\n"
                       "1.2:create table kv_upg_t (n varchar(60) not null)\n"
                       "1.2:insert into kv_version (ver_num) values ('1.2')\n"
                       "\n"
                       "1.3:insert into kv_upg_missing values ('fails until the table exists')\n"
                       "1.3:insert into kv_upg_t values ('after the failing line')\n"
                       "1.3:insert into kv_version (ver_num) values ('1.3')\n");
    const kvtest::Account& m = accounts->maintainer;
    typeLogin(m);
    ASSERT_TRUE(F_Main->OperatorLoggedIn());
    const auto shown = messages();
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown[0], Row(1, text("db_loginok")));
    // A row of type 3 carries the database's own error text. Its wording is the server's, so only
    // the table name in it is checked.
    EXPECT_EQ(shown[1].first, 3);
    EXPECT_TRUE(shown[1].second.contains(QStringLiteral("kv_upg_missing"))) << shown[1].second.toStdString();
    EXPECT_EQ(shown[2], Row(0, text("err_dbupg")));
    EXPECT_FALSE(shown.contains(Row(1, text("db_fresh"))));
    // The 1.2 lines are not undone by the failure in 1.3; this is what lets the next login go on
    // from there.
    EXPECT_EQ(versions(), (QStringList{QStringLiteral("1.1"), QStringLiteral("1.2")}));
    // Zero rows show that neither the 1.1 line nor the line after the failing one has run.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from kv_upg_t")).toInt(), 0);
    EXPECT_EQ(F_Main->DbVersion, QStringLiteral("1.2"));
    EXPECT_EQ(FR_login->l_dbver->text(), QStringLiteral("1.2"));
    EXPECT_TRUE(QString::fromUtf8(readFile(F_Main->UpdateLogFile))
                    .contains(QStringLiteral(" ; SQLERR;insert into kv_upg_missing values")));
    // The file has to stay, since the next login reads the remaining lines from it.
    EXPECT_TRUE(QFile::exists(dbSql()));

    // Once the missing table is there, the next login runs the rest, once.
    rootSql(QStringLiteral("CREATE TABLE kv_upg_missing (n varchar(60));"));
    // The first pass starts at 1.2 and runs the three 1.3 lines. The second finds 1.3 and has
    // nothing to run, so each table still has one row, yet it shows the same two messages.
    for (int login = 0; login < 2; ++login) {
        env->resetMessageLine();
        typeLogin(m);
        EXPECT_EQ(messages(), (QList<Row>{{1, text("db_loginok")}, {1, text("db_fresh")}}));
        EXPECT_EQ(versions(),
                  (QStringList{QStringLiteral("1.1"), QStringLiteral("1.2"), QStringLiteral("1.3")}));
        EXPECT_EQ(rows(QStringLiteral("select n from kv_upg_t")),
                  QStringList{QStringLiteral("after the failing line")});
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from kv_upg_missing")).toInt(), 1);
        EXPECT_EQ(F_Main->DbVersion, QStringLiteral("1.3"));
    }
}

TEST_F(UpgradeLoginTest, TwoWorkstationsUpgradingAtOnceRunEveryLineOnce) {
    // The sleep holds the first workstation in the upgrade for 0.3 seconds, so that the other
    // arrives meanwhile. kv_race has no key, so an insert run twice would show as a second row.
    writeFile(dbSql(), "1.2:create table kv_race (n int not null)\n"
                       "1.2:do sleep(0.3)\n"
                       "1.2:insert into kv_race values (1)\n"
                       "1.2:insert into kv_version (ver_num) values ('1.2')\n");
    // Two workstations with connections of their own: both read version 1.1, then both upgrade.
    UpgradeResult results[2];
    // Neither thread passes the latch before both have read the version, so both start the upgrade
    // with 1.1. Without it a late thread could read 1.2 and there would be no race to test.
    std::latch ready(2);
    // Each thread opens its own connection, because Qt lets a database connection be used only in
    // the thread that created it. Each also writes its own element of results, which is read after
    // both joins, so no mutex is needed.
    auto workstation = [&](int i) {
        std::unique_ptr<DbConnection> c = kvtest::OpenRoot();
        DataSet ds(c.get());
        QString version;
        QueryDbVersion(&ds, &version, nullptr);
        ready.arrive_and_wait();
        UpgradeOptions options;
        options.updateLogFile = F_Main->UpdateLogFile;
        options.loginName = QStringLiteral("ws%1").arg(i);
        results[i] = RunUpgradeFile(&ds, dbSql(), version, options);
    };
    std::thread first(workstation, 0), second(workstation, 1);
    first.join();
    second.join();
    for (const UpgradeResult& r : results) {
        EXPECT_EQ(r.status, UpgradeResult::Done) << r.error.toStdString();
        EXPECT_EQ(r.version, QStringLiteral("1.2"));
    }
    // One workstation runs all 4 lines and the other 0, although both were called with version
    // 1.1. The version passed in is therefore not enough to decide what to run: the one that comes
    // second has to see what the first has recorded. It still ends as Done at 1.2.
    EXPECT_EQ(results[0].executed + results[1].executed, 4);
    EXPECT_EQ(qMin(results[0].executed, results[1].executed), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from kv_race")).toInt(), 1);
    EXPECT_EQ(versions(), (QStringList{QStringLiteral("1.1"), QStringLiteral("1.2")}));

    // While another workstation holds the upgrade, a login does not wait for ever: it leaves the
    // lines to the next login.
    writeFile(dbSql(), "1.3:insert into kv_version (ver_num) values ('1.3')\n");
    std::unique_ptr<DbConnection> other = kvtest::OpenRoot();
    // The lock is held through a second connection, so to the login it looks like another
    // workstation. other is declared first and so outlives the lock.
    auto lock = std::make_unique<LockRow>(*other, UpgradeLockName(), 60);
    ASSERT_EQ(lock->take(5), LockRow::Result::Taken) << lock->error().toStdString();
    // A short limit keeps the test quick: the login below gives up and shows db_upglock.
    F_Main->UpgradeLockSeconds = 1;
    typeLogin(accounts->maintainer);
    EXPECT_TRUE(messages().contains(Row(0, text("db_upglock"))));
    EXPECT_EQ(versions(), (QStringList{QStringLiteral("1.1"), QStringLiteral("1.2")}));
    // Destroying the LockRow releases the upgrade, and the same file, still in place, runs at the
    // next login.
    lock.reset();
    env->resetMessageLine();
    typeLogin(accounts->maintainer);
    EXPECT_TRUE(messages().contains(Row(1, text("db_fresh"))));
    EXPECT_EQ(versions().last(), QStringLiteral("1.3"));
    EXPECT_EQ(F_Main->DbVersion, QStringLiteral("1.3"));
}

// The kv_lng rows as the server's file loader writes them.
QByteArray componentTextFile(DbConnection& db, const QString& changeComponent, const QString& newCaption) {
    QSqlQuery* q = nullptr;
    // The loop below uses these columns by number: 1 is l_component, 4 is l_lngcode and 7 is
    // l_caption. A failed query gives an empty array.
    if (!db.run(Sql("select l_id, l_component, l_classname, l_parents, l_lngcode, l_text, l_hint, l_caption "
                    "from kv_lng order by l_id"),
                &q))
        return QByteArray();
    QString out;
    while (q->next()) {
        QStringList fields;
        for (int c = 0; c < 8; ++c) {
            QVariant v = q->value(c);
            if (c == 7 && q->value(1).toString() == changeComponent &&
                q->value(4).toString() == QLatin1String("HU"))
                v = newCaption;
            // Without quotes \N is read back as null, while an empty text is written as "" and
            // stays a text.
            if (v.isNull()) {
                fields << QStringLiteral("\\N");
                continue;
            }
            QString s = v.toString();
            // Backslashes must be doubled first, as the next two steps add backslashes of their
            // own. a"b becomes a\"b; in the other order it would become a\\"b, where the quote
            // ends the field.
            s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            s.replace(QLatin1Char('"'), QStringLiteral("\\\""));
            s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            fields << QLatin1Char('"') + s + QLatin1Char('"');
        }
        out += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

TEST_F(UpgradeLoginTest, LanguageFilesReloadTheTextsInOneTransactionAndABadFileChangesNothing) {
    const QString messagesFile = homeFile(QStringLiteral("update/kv_lng_text.csv"));
    const QString componentsFile = homeFile(QStringLiteral("update/kv_lng.csv"));
    const QString freshText =
        QStringLiteral("select lt_text from kv_lng_text where lt_lngcode = 'HU' and lt_code = 'db_fresh'");
    // Used twice: to see that a bad file changed nothing, and to put the row back at the end.
    const QString before = scalar(freshText).toString();
    const int components = scalar(QStringLiteral("select count(*) from kv_lng")).toInt();
    struct Case {
        const char* what;
        QString file;
        QByteArray content;
        QList<Row> shown; // after db_loginok; a row of type 3 matches any database text
    };
    // Both message files begin with a good row that changes db_fresh, so a load that kept the rows
    // before the bad one would be noticed. The \N passes the parser and is refused only by the
    // table, which puts the rollback to the test. The third file is one blank line: it parses, but
    // leaves no rows to replace the table with.
    const Case bad[] = {
        {"a quote not closed",
         messagesFile,
         "\"HU\";\"db_fresh\";\"changed\"\r\n\"HU\";\"t_bad\";\"open\r\n",
         {{0, text("err_lngcsv") + QStringLiteral("kv_lng_text.csv, line 2: a quoted field is not closed")}}},
        {"a row the table refuses",
         messagesFile,
         "\"HU\";\"db_fresh\";\"changed\"\r\n\"HU\";\"t_null\";\\N\r\n",
         {{3, QString()}, {0, text("err_dbupg")}}},
        {"component texts without rows",
         componentsFile,
         "\r\n",
         {{0, text("err_lngcsv") + QStringLiteral("kv_lng.csv, no rows")}}},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        writeFile(c.file, c.content);
        env->resetMessageLine();
        typeLogin(accounts->reception);
        // A bad language file does not keep the operator out.
        ASSERT_TRUE(F_Main->OperatorLoggedIn());
        const auto shown = messages().mid(1);
        ASSERT_EQ(shown.size(), c.shown.size());
        for (int i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].first, c.shown[i].first);
            if (!c.shown[i].second.isEmpty()) {
                EXPECT_EQ(shown[i].second, c.shown[i].second);
            }
        }
        EXPECT_TRUE(QFile::exists(c.file));
        EXPECT_EQ(scalar(freshText).toString(), before);
        // In LIKE a bare underscore matches any character; with the backslash it matches only
        // itself, so just the codes that begin with t_ are counted.
        EXPECT_EQ(
            scalar(QStringLiteral("select count(*) from kv_lng_text where lt_code like 't\\_%'")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from kv_lng")).toInt(), components);
        // A refused file stays in the folder, so it is removed here; otherwise the login of the
        // next case would read it again.
        QFile::remove(c.file);
    }

    // Good files: the message texts merged from a file in code page 1250, the component texts
    // replaced; both files consumed, the new texts in use at once.
    const QString fresh = QStringLiteral("Friss az adatbázis \\ C:\\mappa\nmásodik sor");
    writeFile(messagesFile, EncodeCp1250(QStringLiteral("\"HU\";\"db_fresh\";\"Friss az adatbázis \\\\ "
                                                        "C:\\\\mappa\\nmásodik sor\"\r\n"
                                                        "\"EN\";\"t_new\";\"Say \"\"hi\"\"\"\r\n")));
    // This file is UTF-8 while the message file is in code page 1250, so one login has to read
    // both encodings.
    writeFile(componentsFile,
              componentTextFile(*root, QStringLiteral("l_prgver_cim"), QStringLiteral("Programváltozat:")));
    env->resetMessageLine();
    typeLogin(accounts->reception);
    const auto shown = messages();
    EXPECT_TRUE(shown.contains(Row(1, text("db_lngre"))));
    EXPECT_TRUE(shown.contains(Row(1, text("db_lngtre"))));
    EXPECT_FALSE(QFile::exists(messagesFile));
    EXPECT_FALSE(QFile::exists(componentsFile));
    EXPECT_EQ(scalar(freshText).toString(), fresh);
    EXPECT_EQ(F_Main->GetLngText(QStringLiteral("db_fresh")), fresh);
    EXPECT_EQ(scalar(QStringLiteral("select lt_text from kv_lng_text where lt_code = 't_new'")).toString(),
              QStringLiteral("Say \"hi\""));
    // The file holds every row the table had. Replacing them keeps the count; adding them to the
    // old rows would raise it.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from kv_lng")).toInt(), components);
    EXPECT_EQ(FR_login->findChild<QLabel*>(QStringLiteral("l_prgver_cim"))->text(),
              QStringLiteral("Programváltozat:"));
    // The master list of the controls came with the file: the login enabled the modules from it.
    for (QPushButton* b : F_Main->ModuleButtons())
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // The seed's texts again.
    QFile seed(kvtest::SourceDir() + QStringLiteral("/db/seed/02_core_lng_code.sql"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    // arg() applies to the last literal alone, so a %1 in the seed's text would not be touched.
    rootSql(QString::fromUtf8(seed.readAll()) +
            QStringLiteral(
                "DELETE FROM kv_lng_text WHERE lt_code = 't_new';"
                "UPDATE kv_lng_text SET lt_text = '%1' WHERE lt_lngcode = 'HU' AND lt_code = 'db_fresh';")
                .arg(before));
    // The tables are restored by now, but the controls and the loaded messages still have the
    // texts of the files until these two calls read them again.
    F_Main->ApplyComponentTexts(QStringLiteral("HU"));
    F_Main->LoadMessageTexts(QStringLiteral("HU"));
}

TEST_F(UpgradeLoginTest, ListZipIsSwappedInOnlyWhenItUnpacksAndTheVersionLogIsInstalled) {
    const QString list = QDir::cleanPath(F_Main->ListDir);
    const QString zip = homeFile(QStringLiteral("update/list.zip"));
    // old.lst is not in the zip, so its absence later proves that the folder is replaced as a
    // whole and not merged.
    writeFile(list + QStringLiteral("/old.lst"), "old");
    writeFile(homeFile(QStringLiteral("update/version.log")), "1.2: new version log\n");
    QDir().mkpath(homeFile(QStringLiteral("update")));
    // With -c the first argument after the program text is sys.argv[1], here the path of the zip.
    // zipfile creates no folders, so the update folder must exist by now.
    ASSERT_EQ(QProcess::execute(QStringLiteral("python3"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("import sys, zipfile\n"
                                                "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                                "z.writestr('HU/napi.lst', 'select 1')\n"
                                                "z.writestr('EN/daily.lst', 'select 2')\n"
                                                "z.close()\n"),
                                 zip}),
              0);
    typeLogin(accounts->reception);
    EXPECT_TRUE(messages().contains(Row(1, text("db_listre"))));
    EXPECT_EQ(readFile(list + QStringLiteral("/HU/napi.lst")), QByteArray("select 1"));
    EXPECT_EQ(readFile(list + QStringLiteral("/EN/daily.lst")), QByteArray("select 2"));
    EXPECT_FALSE(QFile::exists(list + QStringLiteral("/old.lst")));
    EXPECT_FALSE(QFile::exists(zip));
    EXPECT_TRUE(QString::fromUtf8(readFile(F_Main->UpdateLogFile)).contains(QStringLiteral(" ; list;")));
    EXPECT_EQ(readFile(F_Main->VersionLogFile), QByteArray("1.2: new version log\n"));
    EXPECT_FALSE(QFile::exists(homeFile(QStringLiteral("update/version.log"))));

    // A zip that does not unpack leaves the definitions and itself where they were.
    writeFile(zip, "this is not a zip file");
    env->resetMessageLine();
    typeLogin(accounts->reception);
    EXPECT_TRUE(messages().contains(Row(0, text("err_listzip"))));
    EXPECT_FALSE(messages().contains(Row(1, text("db_listre"))));
    EXPECT_EQ(readFile(list + QStringLiteral("/HU/napi.lst")), QByteArray("select 1"));
    EXPECT_TRUE(QFile::exists(zip));
    // Finds folders named list. with an ending that an unpacking left beside the program; the
    // pattern needs the dot, so a folder named just list is not matched.
    const QStringList leftovers =
        QDir(F_Main->ExeDir).entryList({QStringLiteral("list.*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
    QDir(list).removeRecursively();
    QFile::remove(F_Main->VersionLogFile);
}

} // namespace
