#include "balances.h"
#include "clock.h"
#include "corecontext.h"
#include "dataset.h"
#include "dbconnection.h"
#include "demo.h"
#include "instructorstats.h"
#include "lbcipher.h"
#include "stockservice.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The demo club as scripts/run builds it: the demo's SQL files, then every step of the demo builder,
// each of which must succeed on what the earlier ones left.
TEST(Demo, EveryStepBooksOnTheDemoClub) {
    kvtest::TestDb& db = kvtest::TestDb::get();
    QString out;
    ASSERT_TRUE(db.runScript(kvtest::SqlFilesOf(kvtest::SourceDir() + QStringLiteral("/db/demo")), &out))
        << out.toStdString();
    auto root = kvtest::OpenRoot();
    QTemporaryDir home;
    DemoContext context{*root, {}, home.path() + QLatin1Char('/'), kvtest::SourceDir()};
    context.desk.login = QStringLiteral("anna");
    context.desk.clubId = 1;
    context.desk.registerId = 1;
    context.desk.storeId = 1;
    context.desk.workstation = QStringLiteral("RECEPCIO1");
    // The operators and the pre-login account as scripts/run names them, but for this process alone:
    // accounts belong to the whole server. They go when the test ends, however it ends.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    context.preLoginUser = QStringLiteral("kvdpre") + pid;
    context.preLoginPassword = QStringLiteral("pre'") + pid;
    context.cipherPassPhrase = QStringLiteral("demo pass phrase");
    context.operators = {
        {QStringLiteral("kvdanna") + pid, QStringLiteral("Anna-") + pid, false, QStringLiteral("OP-ANNA")},
        {QStringLiteral("kvdbela") + pid, QStringLiteral("Béla-") + pid, true, QStringLiteral("OP-BELA")}};
    const auto dropAccounts = qScopeGuard([&] {
        QString script;
        for (const QString& user :
             {context.preLoginUser, context.operators[0].login, context.operators[1].login})
            script += QStringLiteral("DROP USER IF EXISTS '%1'@'localhost';").arg(user);
        db.runScript(script, nullptr, QStringLiteral("mysql"));
    });
    QString error;
    ASSERT_TRUE(RunDemoSteps(context, error)) << error.toStdString();

    // Each operator logs in with his own account and finds his quick login, its password enciphered
    // under the installation's pass phrase; the pre-login account reads the quick logins.
    TLbRijndael cipher;
    cipher.GenerateKey(context.cipherPassPhrase);
    for (const DemoOperator& op : std::as_const(context.operators)) {
        auto own = kvtest::Open(op.login, op.password, &error);
        ASSERT_TRUE(own) << error.toStdString();
        DataSet q(own.get());
        ASSERT_TRUE(
            q.open(Sql(QStringLiteral("select ql_pwd, ql_vonalkod, ql_jogosultsagmod from kv_quicklogin "
                                      "where ql_name = ?"),
                       {op.login})));
        EXPECT_EQ(cipher.DecryptString(q.str(QStringLiteral("ql_pwd"))), op.password);
        EXPECT_EQ(q.str(QStringLiteral("ql_vonalkod")), op.barcode);
        EXPECT_EQ(q.toInt(QStringLiteral("ql_jogosultsagmod")), op.rightsFlag ? 1 : 0);
    }
    auto pre = kvtest::Open(context.preLoginUser, context.preLoginPassword, &error);
    ASSERT_TRUE(pre) << error.toStdString();
    DataSet logins(pre.get());
    ASSERT_TRUE(logins.open(Sql(QStringLiteral("select count(*) as n from kv_quicklogin"))));
    EXPECT_EQ(logins.toInt(QStringLiteral("n")), 2);

    // The buffet's opening stock is what its goods receipt moved: a recalculation of both stores
    // keeps every row.
    const Sql stockRows(
        QStringLiteral("SELECT rm_rakt, rm_cikk, rm_menny FROM kv_raktmenny ORDER BY rm_rakt, rm_cikk"));
    DataSet before(root.get());
    ASSERT_TRUE(before.open(stockRows));
    EXPECT_GT(before.recordCount(), 0);
    StockService stock(*root);
    for (int store : {1, 2})
        EXPECT_TRUE(stock.RecalculateStock(store).ok) << store;
    DataSet after(root.get());
    ASSERT_TRUE(after.open(stockRows));
    ASSERT_EQ(after.recordCount(), before.recordCount());
    for (int r = 0; r < before.recordCount(); ++r)
        EXPECT_EQ(after.valueAt(r, 2).toString(), before.valueAt(r, 2).toString())
            << before.valueAt(r, 0).toInt() << "/" << before.valueAt(r, 1).toInt();

    // The balances the demo moved are what their lists add up to: a client in credit, one in debt,
    // and a group.
    for (int clientId : {11, 7}) {
        DataSet lists[5];
        DebtSums sums;
        QString err;
        for (DataSet& l : lists)
            l.setConnection(root.get());
        ASSERT_TRUE(
            DebtLists::Load(clientId, &lists[0], &lists[1], &lists[2], &lists[3], &lists[4], &sums, &err))
            << err.toStdString();
        DataSet balance(root.get());
        ASSERT_TRUE(
            balance.open(Sql(QStringLiteral("select u_egyenleg from kv_users where u_id = ?"), {clientId})));
        EXPECT_EQ(sums.computed(), balance.money(QStringLiteral("u_egyenleg"))) << clientId;
        EXPECT_EQ(sums.computed().isNegative(), clientId == 7) << clientId;
    }
    DataSet payIns(root.get()), passes(root.get()), group(root.get());
    ASSERT_TRUE(payIns.open(GroupBalanceLists::PayInsSql(4)));
    ASSERT_TRUE(passes.open(GroupBalanceLists::PassesSql(4)));
    ASSERT_TRUE(group.open(Sql(QStringLiteral("select ucs_egyenleg from kv_ucsoportok where ucs_id = 4"))));
    EXPECT_EQ(GroupBalanceLists::Sum(&payIns, &passes).computed(),
              group.money(QStringLiteral("ucs_egyenleg")));
    EXPECT_FALSE(payIns.isEmpty());

    // The invoices: the ordinary and the advance invoice share series 1, the health fund's has series 2;
    // each item is marked with its invoice.
    DataSet invoices(root.get());
    ASSERT_TRUE(invoices.open(Sql(QStringLiteral(
        "select concat(f.szla_tipus_id, ':', s.szla_sz_sorszamtip, '/', f.szla_szam, ' ', "
        "(select count(*) from kv_szla_tetelek t left join kv_berletek b on t.a_tetel_tipus = 1 and "
        "b.b_id = t.a_tetel_kod left join kv_bufe l on t.a_tetel_tipus = 2 and l.b_id = t.a_tetel_kod where "
        "t.a_tetel_fej_id = f.szla_id and ifnull(b.b_szamla, l.b_szamla) = f.szla_id)) from kv_szla_fej f "
        "join "
        "kv_szla_szam s on s.szla_sz_szla_id = f.szla_id order by f.szla_id"))));
    QStringList got;
    for (int r = 0; r < invoices.recordCount(); ++r)
        got << invoices.valueAt(r, 0).toString();
    // Then the health fund's invoice reversed (its pass freed) and copied (the copy takes the pass).
    ASSERT_EQ(got.size(), 5);
    EXPECT_EQ(got[0], QStringLiteral("1:1/1 1"));
    EXPECT_EQ(got[1], QStringLiteral("2:2/1 0"));
    EXPECT_TRUE(got[2].startsWith(QStringLiteral("3:1/2 "))) << got[2].toStdString();
    EXPECT_NE(got[2], QStringLiteral("3:1/2 0"));
    EXPECT_EQ(got[3], QStringLiteral("2:2/2 0"));
    EXPECT_EQ(got[4], QStringLiteral("2:2/3 1"));
    DataSet states(root.get());
    ASSERT_TRUE(states.open(Sql(QStringLiteral(
        "select group_concat(concat(szla_allapot, '/', szla_print, '/', szla_ossz_print) order by szla_id) "
        "from kv_szla_fej"))));
    EXPECT_EQ(states.value(0).toString(), QStringLiteral("0/2/1,2/0/0,0/0/0,1/0/0,0/0/0"));
    // The first invoice's two copies, printed to PDF files in the home folder.
    for (int copy : {1, 2})
        EXPECT_GT(QFileInfo(home.filePath(QStringLiteral("szamla-1-%1.pdf").arg(copy))).size(), 1000) << copy;

    // The bookings stand in every state, and every class's free places are its capacity less its
    // bookings that hold a place.
    DataSet bookings(root.get());
    ASSERT_TRUE(bookings.open(Sql(QStringLiteral(
        "select (select count(distinct f_ok) from kv_foglalas) as states, (select count(*) from "
        "kv_hetiorarend h"
        " where ho_ferohely - ho_szabad <> (select count(*) from kv_foglalas where f_orarendid = h.ho_id"
        " and f_ok in (0, 1, 2))) as wrong"))));
    EXPECT_EQ(bookings.toInt(QStringLiteral("states")), 4);
    EXPECT_EQ(bookings.toInt(QStringLiteral("wrong")), 0);
    // The tennis pass's owner holds her weekly tennis hour, pending, for eight weeks from tomorrow.
    ASSERT_TRUE(bookings.open(Sql(QStringLiteral(
        "select (select count(*) from kv_berletek where b_user = 9 and b_minta = 10) as passes,"
        " (select concat(count(*), ' ', min(f_date), ' ', max(f_date), ' ', min(f_tol), ' ', max(f_ok))"
        " from kv_foglalas join kv_termek on terem_id = f_terem where f_user = 9"
        " and terem_name = 'Teniszpálya') as weekly"))));
    EXPECT_EQ(bookings.toInt(QStringLiteral("passes")), 1);
    const QDate tomorrow = QDate::currentDate().addDays(1);
    EXPECT_EQ(bookings.str(QStringLiteral("weekly")),
              QStringLiteral("8 %1 %2 1800 0")
                  .arg(tomorrow.toString(QStringLiteral("yyyyMMdd")),
                       tomorrow.addDays(49).toString(QStringLiteral("yyyyMMdd"))));

    // The instructors' pay: Erős Tamás by a normal fee, Fitt Kinga and Lendület Zoltán by bands; this
    // week's statistics find the instructors of the classes booked valid, each with his pay.
    DataSet fees(root.get());
    ASSERT_TRUE(fees.open(Sql(QStringLiteral(
        "select group_concat(concat(edj_userid, ':', edj_normaldij, ':', (select count(*) from kv_dijszabas"
        " where dj_edid = edj_id)) order by edj_userid) from kv_edzodij"))));
    EXPECT_EQ(fees.value(0).toString(), QStringLiteral("40:6000:0,41:0:3,42:0:2"));
    const QDate monday = Clock::today().addDays(1 - Clock::today().dayOfWeek());
    const QString from = monday.toString(QStringLiteral("yyyyMMdd")),
                  to = monday.addDays(6).toString(QStringLiteral("yyyyMMdd"));
    DataSet summary(root.get());
    ASSERT_TRUE(summary.open(InstructorStatistics::SummarySql(from, to)));
    ASSERT_FALSE(summary.isEmpty());
    for (summary.first(); !summary.eof(); summary.next()) {
        const int instructor = summary.toInt(QStringLiteral("u_id"));
        EXPECT_TRUE(instructor == 41 || instructor == 42) << instructor;
        InstructorStatistics s(*root);
        InstructorPay pay;
        ASSERT_TRUE(s.ReadPay(instructor, from, to, &pay)) << s.error().toStdString();
        EXPECT_TRUE(pay.feeFound);
        EXPECT_GT(pay.total, 0) << instructor;
    }
}

// Each table and view has one definition: a second CREATE TABLE IF NOT EXISTS of the same name (two
// pieces of work that each needed the table) would be skipped by the server without a word, and its
// columns would be missing; a second CREATE OR REPLACE VIEW silently takes the columns of the first away.
TEST(Schema, EveryTableAndViewIsDefinedOnce) {
    const QString all = kvtest::SqlFilesOf(kvtest::SourceDir() + QStringLiteral("/db/schema"));
    static const QRegularExpression create(
        QStringLiteral(R"(CREATE\s+(?:OR\s+REPLACE\s+)?(?:TABLE|VIEW)\s+(?:IF\s+NOT\s+EXISTS\s+)?`?(\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, int> seen;
    for (auto it = create.globalMatch(all); it.hasNext();)
        ++seen[it.next().captured(1).toLower()];
    EXPECT_GT(seen.size(), 10);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}
