// The client register's units of work with the desk's connection cut at every point (all or nothing,
// reported as it happened), with a second desk booking at the same time, and on a server configured
// without strict mode.

#include "fixture.h"

#include "clientgroups.h"
#include "killhelper.h"
#include "privateserver.h"

#include <QThread>
#include <atomic>
#include <functional>

namespace {

// One operation: the fixture it starts from, the operation, and what the database holds before and
// after it, as text.
struct UnitCase {
    const char* name;
    // Runs before the operation at each kill point, so it has to bring the rows back to the before
    // state whatever the previous run left behind.
    std::function<void()> setup;
    std::function<bool(QString& error)> operation;
    std::function<QString()> state;
    // Compared as text with what state returns, so the decimals must match the column's form:
    // 125.5 is expected as "125.5000".
    QString before;
    QString after;
};

} // namespace

TEST_F(ClientsTest, EveryBalanceAndMembershipUnitBooksWhollyOnceAtEveryKillPoint) {
    const int client = addClient(QStringLiteral("Fodor"), QStringLiteral("Réka"));
    const int group = addGroup(QStringLiteral("Úszók"));
    ClientGroupService groups(*conn);
    auto balance = [&] { return balanceOf(client).toString(); };

    ClientForm form;
    form.vezeteknev = QStringLiteral("Kilián");
    form.keresztnev = QStringLiteral("Ödön");
    form.katid = QStringLiteral("1");
    form.egyenleg = QStringLiteral("1500");
    // One string for count, balance and bar code. CONCAT yields NULL if one argument is NULL, and
    // max and min are NULL over no rows, hence the ifnull: no client reads "0|-|-". The last field
    // is 1 only if the bar code is not empty.
    const QString newClient = QStringLiteral(
        "select concat(count(*), '|', ifnull(max(u_egyenleg), '-'), '|', ifnull(min(u_vonalkod <> ''), '-')) "
        "from kv_users where u_vezeteknev = 'Kilián'");

    const UnitCase cases[] = {
        {"AddToBalance",
         [&] { exec(Sql(QStringLiteral("UPDATE kv_users SET u_egyenleg = 100 WHERE u_id = ?"), {client})); },
         [&](QString& error) {
             // 100 + 25.5 gives 125.5000; a unit run again after its first COMMIT had gone through
             // would show 151.0000.
             const bool ok = svc->AddToBalance(client, M("25.5"));
             error = svc->lastError();
             return ok;
         },
         balance, QStringLiteral("100.0000"), QStringLiteral("125.5000")},
        {"a new client with his opening balance and bar code",
         [&] { exec(Sql(QStringLiteral("DELETE FROM kv_users WHERE u_vezeteknev = 'Kilián'"))); },
         [&](QString& error) {
             const ClientSaveResult r = svc->SaveClient(form, ClientSaveOptions());
             error = r.error;
             return r.ok;
         },
         [&] { return value(newClient).toString(); }, QStringLiteral("0|-|-"),
         QStringLiteral("1|1500.0000|1")},
        {"ToggleGroup",
         [&] { exec(Sql(QStringLiteral("DELETE FROM kv_ucsusers WHERE uu_userid = ?"), {client})); },
         [&](QString& error) {
             // A toggle is not repeatable: a second run on top of a committed first one would take
             // the membership away again, and both the outcome and the count of 1 would be wrong.
             const bool ok = svc->ToggleGroup(client, group, 1) == ClientService::ToggleOutcome::Added;
             error = svc->lastError();
             return ok;
         },
         [&] {
             return value(QStringLiteral(
                              "SELECT count(*) FROM kv_ucsusers WHERE uu_userid = ? AND uu_ucsop = ?"),
                          {client, group})
                 .toString();
         },
         QStringLiteral("0"), QStringLiteral("1")},
        {"AddToGroupBalance",
         [&] {
             exec(Sql(QStringLiteral("UPDATE kv_ucsoportok SET ucs_egyenleg = 0 WHERE ucs_id = ?"), {group}));
         },
         [&](QString& error) {
             const bool ok = groups.AddToGroupBalance(group, M("-40"));
             // The group service keeps its own last error, so it is read from groups and not from
             // svc.
             error = groups.lastError();
             return ok;
         },
         [&] {
             return value(QStringLiteral("SELECT ucs_egyenleg FROM kv_ucsoportok WHERE ucs_id = ?"), {group})
                 .toString();
         },
         QStringLiteral("0.0000"), QStringLiteral("-40.0000")},
        {"DeleteClient (guard, balance test and delete under the row's lock)",
         [&] {
             // A run that was rolled back leaves the client in place, so he is removed before
             // being inserted again under the fixed id that the operation and the state query use.
             exec(Sql(QStringLiteral("DELETE FROM kv_users WHERE u_vezeteknev = 'Törlendő'")));
             exec(Sql(QStringLiteral("INSERT INTO kv_users (u_id, u_vezeteknev, u_keresztnev) "
                                     "VALUES (990001, 'Törlendő', 'Teréz')")));
         },
         [&](QString& error) {
             const ClientService::DeleteResult r = svc->DeleteClient(990001);
             error = svc->lastError();
             // When only the answer to COMMIT was lost, the row is already gone, and the call must
             // still report Deleted rather than a client not found.
             return r.outcome == ClientService::DeleteOutcome::Deleted;
         },
         [&] {
             return value(QStringLiteral("SELECT count(*) FROM kv_users WHERE u_id = 990001")).toString();
         },
         QStringLiteral("1"), QStringLiteral("0")},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<kvtest::KillRun> runs =
            kvtest::ForEachKillPoint(*conn, c.setup, c.operation, [&](const kvtest::KillRun& run) {
                const std::string where = run.describe().toStdString();
                // What is stored is what was reported; and with the server there, every cut is
                // recovered by running the unit again.
                EXPECT_EQ(c.state(), run.ok ? c.after : c.before) << where;
                // Without this, a unit that failed cleanly at every cut would pass, since before
                // would match each time.
                EXPECT_TRUE(run.ok) << where;
            });
        // At least: START TRANSACTION, a write, the token, COMMIT, and the COMMIT's lost answer.
        EXPECT_GE(runs.size(), 6);
    }
}

TEST_F(ClientsTest, ABalanceBookedByTwoDesksAtOnceLosesNothingWhileOneDeskIsCutAgainAndAgain) {
    const int client = addClient(QStringLiteral("Szűcs"));
    std::atomic<bool> done{false};
    std::atomic<int> secondBooked{0};
    std::atomic<int> secondFailed{0};
    QThread* second = QThread::create([&] {
        // The second desk has its own connection and service, created in its thread; the threads
        // share only the atomics and the client's id.
        auto c = kvtest::OpenRoot();
        ClientService own(*c);
        while (!done.load()) {
            if (own.AddToBalance(client, M("1")))
                ++secondBooked;
            else
                ++secondFailed;
        }
    });
    second->start();
    int firstBooked = 0;
    kvtest::ForEachKillPoint(
        *conn, [] {},
        [&](QString& error) {
            const bool ok = svc->AddToBalance(client, M("1000"));
            error = svc->lastError();
            return ok;
        },
        [&](const kvtest::KillRun& run) {
            EXPECT_TRUE(run.ok) << run.describe().toStdString();
            firstBooked += run.ok ? 1 : 0;
        });
    // The flag must be set before the wait, or the loop never ends, and the thread must have
    // finished before it is deleted.
    done = true;
    second->wait();
    delete second;
    EXPECT_EQ(secondFailed.load(), 0);
    EXPECT_GT(secondBooked.load(), 0);
    // With 7 bookings here and 30 on the second desk the balance must be 7030. An update
    // overwritten by the other desk makes it smaller, a unit booked twice makes it larger.
    EXPECT_EQ(balanceOf(client), M("1000") * firstBooked + M("1") * secondBooked.load());
}

TEST(ClientsOnALooseServer, AnOverLongNameAndABalanceOutOfRangeAreRefusedWithTheServersText) {
    // Without strict mode the server itself would shorten a long text or clip a number to the
    // column's range and give only a warning.
    kvtest::PrivateServer server(QStringLiteral("loose"), {QStringLiteral("--sql-mode=")});
    QString err;
    ASSERT_TRUE(server.start(&err)) << err.toStdString();
    ASSERT_TRUE(server.createDatabase(QStringLiteral("kvt_loose"), &err)) << err.toStdString();
    DbConnection c;
    ASSERT_TRUE(c.open(server.params(QStringLiteral("kvt_loose")), &err)) << err.toStdString();
    ClientService svc(c);
    auto count = [&] {
        DataSet q(&c);
        // The sum over no rows is NULL, so ifnull makes it zero; the text shows a stray row as
        // well as a changed balance.
        EXPECT_TRUE(q.open(Sql("select count(*) as n, ifnull(sum(u_egyenleg), 0) as s from kv_users")));
        return q.str(QStringLiteral("n")) + QLatin1Char('|') + q.str(QStringLiteral("s"));
    };

    ClientForm form;
    form.vezeteknev = QString(2000, QLatin1Char('n'));
    form.keresztnev = QStringLiteral("Anna");
    form.katid = QStringLiteral("1");
    ClientSaveResult r = svc.SaveClient(form, ClientSaveOptions());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QLatin1String("Data too long"))) << r.error.toStdString();
    EXPECT_EQ(count(), QStringLiteral("0|0.0000"));

    // The first name and category stay from the refused attempt; only the surname and the opening
    // balance change.
    form.vezeteknev = QStringLiteral("Nagy");
    form.egyenleg = QStringLiteral("100");
    r = svc.SaveClient(form, ClientSaveOptions());
    // Has to stop the test on failure, as the next call needs the new client's id.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(svc.AddToBalance(r.id, M("99999999999")));
    EXPECT_TRUE(svc.lastError().contains(QLatin1String("Out of range"))) << svc.lastError().toStdString();
    // The balance is still the opening 100, neither raised nor clipped to the column's largest
    // value.
    EXPECT_EQ(count(), QStringLiteral("1|100.0000"));
}
