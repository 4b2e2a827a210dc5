// The pass units under a cut connection and with two desks at once: a sale, a storno and an instalment
// are whole or absent at every kill point; two desks selling the last pass of a limited template sell
// one; two stornos of one pass write one copy; two instalments never pass the price; the monthly run's
// decision, and two workstations taking it on the due day.

#include "salefixture.h"

#include "killhelper.h"

#include <QDeadlineTimer>
#include <QThread>
#include <functional>

namespace {

// Two desks at once, with the first desk's unit held where it matters: the operation runs on the
// desk's connection and, when it is about to send the first statement that begins with <at>, the same
// operation starts on a second desk (a connection of its own in another thread); the first goes on
// once the second has ended, or after 1.5 s when the second waits for a lock the first holds.
template <typename Op>
std::pair<PassOutcome, PassOutcome> raced(DbConnection& conn, const DeskInfo& desk, const QString& at, Op op,
                                          const DeskInfo* secondDesk = nullptr) {
    // The thread writes this through a reference. It is read only after the join below, so it
    // needs no lock, and it keeps its default value if the hook never fires.
    PassOutcome second;
    std::atomic<bool> done{false};
    QThread* thread = nullptr;
    // The hook runs in the middle of the first desk's unit, so any row locks that unit has already
    // taken stay held while the second desk tries the same thing.
    conn.setStatementHook([&](DbConnection::HookPoint point, const Sql& sql) {
        // A non-null thread makes the hook one-shot: later statements with the same beginning pass
        // straight through. startsWith is case-sensitive, so callers must give the prefix exactly
        // as the SQL spells it, for example "insert into kv_ptetel" in lower case for an
        // instalment.
        if (thread || point != DbConnection::HookPoint::Statement || !sql.text().startsWith(at))
            return false;
        // The connection and the PassSale are both created inside the thread, so nothing of the
        // first desk's session is shared. What is shared is captured by reference: op, desk,
        // second and done must outlive the thread.
        thread = QThread::create([&] {
            auto c = kvtest::OpenRoot();
            PassSale s(*c, secondDesk ? *secondDesk : desk);
            second = op(s);
            done = true;
        });
        thread->start();
        // A second desk blocked on a lock cannot end until the first one commits, so waiting
        // without a limit here would hang both. The deadline lets the first desk go on, which then
        // releases the second.
        QDeadlineTimer deadline(1500);
        while (!done.load() && !deadline.hasExpired())
            QThread::msleep(5);
        return false;
    });
    PassSale s(conn, desk);
    const PassOutcome first = op(s);
    // The hook holds references to locals of this function, so it has to be removed before
    // returning; a later statement on the same connection would otherwise call into a dead stack
    // frame.
    conn.setStatementHook({});
    // An expectation instead of an assertion, because ASSERT macros cannot be used in a function
    // that returns a value. Without this check a mistyped prefix would let a test run with no race
    // in it.
    EXPECT_NE(thread, nullptr) << "never reached: " << at.toStdString();
    if (thread) {
        // The second desk may still be running if the deadline passed, so the join must come
        // before the delete and before second is copied into the result.
        thread->wait();
        delete thread;
    }
    return {first, second};
}

} // namespace

// Each case is run once undisturbed to learn the state before and after, then again at each kill
// point. The database must then equal one of those two states, and which one is decided by what
// the operation itself reported.
TEST_F(PassSaleTest, SaleStornoAndInstalmentAreWholeOrAbsentAtEveryKillPoint) {
    // The state a unit touches: passes, items, links, balances, the sold count, instalments.
    auto state = [&] {
        // One string stands for the whole state, so a single comparison covers all the tables.
        // IFNULL is needed because SUM over an empty table is NULL, and one NULL would turn the
        // entire CONCAT into NULL. Only counts, sums and balances go in, no ids or times, which
        // differ from run to run and would make equal outcomes look different.
        return text(
            QStringLiteral(
                "SELECT CONCAT((SELECT count(*) FROM kv_berletek), '|', (SELECT IFNULL(SUM(b_allapot), 0) "
                "FROM "
                "kv_berletek), '|', (SELECT count(*) FROM kv_ptetel), '|', (SELECT IFNULL(SUM(pt_cash), 0) "
                "FROM "
                "kv_ptetel), '|', (SELECT IFNULL(SUM(pt_stornozott), 0) FROM kv_ptetel), '|', (SELECT "
                "u_egyenleg "
                "FROM kv_users WHERE u_id = ?), '|', (SELECT ucs_egyenleg FROM kv_ucsoportok WHERE ucs_id = "
                "?), "
                "'|', (SELECT bm_akt_db FROM kv_berletmintak WHERE bm_id = ?), '|', (SELECT count(*) FROM "
                "kv_reszlet_fiz), '|', (SELECT IFNULL(SUM(b_penztetel <> 0), 0) FROM kv_berletek))"),
            {client, group, tmpl});
    };
    // Puts the tables back to one fixed start: no passes, items or instalments, both balances at
    // 50000, and one of five passes of the template sold, so the limit never stops a sale here.
    auto reset = [&] {
        for (const char* t : {"kv_ptetel", "kv_berletek", "kv_reszlet_fiz"})
            exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        exec(Sql(QStringLiteral("UPDATE kv_users SET u_egyenleg = 50000 WHERE u_id = ?"), {client}));
        exec(Sql(QStringLiteral("UPDATE kv_ucsoportok SET ucs_egyenleg = 50000 WHERE ucs_id = ?"), {group}));
        exec(Sql(QStringLiteral("UPDATE kv_berletmintak SET bm_ossz_db = 5, bm_akt_db = 1 WHERE bm_id = ?"),
                 {tmpl}));
    };
    // Shared by the setups and the operations through references. Each setup sells a new pass and
    // stores its id here, so the operation that follows acts on the pass of its own run.
    int pass = 0;
    auto soldBy = [&](int mode, int c, int g) {
        // The mode, client and group are copied, since the returned lambda outlives this call. The
        // pass id and reset are referenced, as they live until the test ends and the id must be
        // seen when it changes.
        return [this, mode, c, g, &pass, &reset] {
            reset();
            const PassOutcome o =
                sale->SellPass(form(c, g), mode, PassRounding(),
                               {{CashType::PassCash, Q("6000")}, {CashType::PassCard, Q("4000")}});
            ASSERT_TRUE(o.ok);
            pass = o.passId;
        };
    };
    // The setup must always lead to the same state, because the state recorded after its first run
    // is what every interrupted run is compared with.
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::function<PassOutcome()> op;
    };
    const Case cases[] = {
        {"a mixed sale to a client", [&] { reset(); },
         [&] {
             // The two payments add up to the price: 6000 + 4000 = 10000.
             return sale->SellPass(form(client, 0), 6, PassRounding(),
                                   {{CashType::PassCash, Q("6000")}, {CashType::PassCard, Q("4000")}});
         }},
        {"a balance sale to a client and a group", [&] { reset(); },
         [&] { return sale->SellPass(form(client, group), 0, PassRounding()); }},
        {"an instalment sale to a group", [&] { reset(); },
         [&] { return sale->SellPass(form(0, group), 8, PassRounding()); }},
        {"the storno of a mixed sale", soldBy(6, client, 0),
         [&] { return sale->StornoPass(pass, 1, false); }},
        {"the storno of a group's balance sale", soldBy(0, 0, group),
         [&] { return sale->StornoPass(pass, 1, false); }},
        {"an instalment", soldBy(8, client, 0), [&] { return sale->PayInstalment(client, pass, Q("3000")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString before, after;
        c.setup();
        before = state();
        // The undisturbed run supplies the reference for success. It has to succeed, or the state
        // after it would describe a failure.
        const PassOutcome first = c.op();
        ASSERT_TRUE(first.ok) << first.messageKey.toStdString() << first.error.toStdString();
        after = state();
        // If the operation changed nothing that state() sees, whole and absent would look the same
        // and the checks below would pass without proving anything.
        ASSERT_NE(before, after);
        const QList<kvtest::KillRun> runs = kvtest::ForEachKillPoint(
            *conn, c.setup,
            [&](QString& error) {
                const PassOutcome o = c.op();
                error = o.messageKey + o.error;
                return o.ok;
            },
            [&](const kvtest::KillRun& run) {
                const std::string where = run.describe().toStdString() + " " + run.error.toStdString();
                // Two separate demands. The first ties the data to the reported outcome: success
                // means the complete after state, failure the untouched before state. The second
                // also requires success, so a run that rolls back neatly but reports failure
                // satisfies the first and still fails the test.
                EXPECT_EQ(state(), run.ok ? after : before) << where;
                EXPECT_TRUE(run.ok) << where;
            });
        // Guards against a loop that hardly ran: with no kill points the callback would never be
        // called and the case would pass empty.
        EXPECT_GE(runs.size(), 8);
    }
}

// On one register, or on two, where nothing but the template's row keeps the sales apart.
TEST_F(PassSaleTest, TwoDesksSellingTheLastPassOfALimitedTemplateSellOne) {
    // Register 2 gets its own row for the second round, in which the second desk works there.
    exec(Sql(QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login) "
                            "VALUES (NOW(), 1, 2, 2, 'anna')")));
    for (int secondRegister : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << "registers 1 and " << secondRegister);
        // Each round starts without passes and items, so the counts of 1 below belong to this
        // round alone.
        for (const char* t : {"DELETE FROM kv_ptetel", "DELETE FROM kv_berletek"})
            exec(Sql(QString::fromLatin1(t)));
        // Two of three are sold, which leaves exactly one pass for two buyers.
        exec(Sql(QStringLiteral("UPDATE kv_berletmintak SET bm_ossz_db = 3, bm_akt_db = 2 WHERE bm_id = ?"),
                 {tmpl}));
        DeskInfo other = desk;
        other.registerId = secondRegister;
        const auto [a, b] = raced(
            *conn, desk, QStringLiteral("INSERT INTO kv_berletek"),
            [&](PassSale& s) {
                // Both desks run this same lambda, so the register is taken from the desk that is
                // executing it; a captured number would put both sales on one register.
                PassSaleForm f = form(client, 0);
                f.registerId = s.desk().registerId;
                return s.SellPass(f, 1, PassRounding());
            },
            &other);
        // Unequal flags mean exactly one success: two sales or two refusals both fail here. Which
        // desk wins is left open, so the next line picks the loser before checking its message.
        EXPECT_NE(a.ok, b.ok);
        EXPECT_EQ((a.ok ? b : a).messageKey, QStringLiteral("eb_bmfogy"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_berletek")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_ptetel")), 1);
        // The counter goes from 2 to 3 once. A lost or doubled update would show here even if the
        // row counts were right.
        EXPECT_EQ(count(QStringLiteral("SELECT bm_akt_db FROM kv_berletmintak WHERE bm_id = ?"), {tmpl}), 3);
    }
}

TEST_F(PassSaleTest, TwoStornosOfOnePassAtOnceWriteOneCopy) {
    const PassOutcome sold = sale->SellPass(form(client, 0), 0, PassRounding());
    ASSERT_TRUE(sold.ok);
    // The race is held where the storno is about to insert its copy into kv_berletek, after
    // whatever the first desk has checked, so the second desk meets a storno that is decided but
    // not yet finished.
    const auto [a, b] = raced(*conn, desk, QStringLiteral("INSERT INTO kv_berletek"),
                              [&](PassSale& s) { return s.StornoPass(sold.passId, 1, false); });
    EXPECT_NE(a.ok, b.ok);
    EXPECT_EQ((a.ok ? b : a).messageKey, QStringLiteral("eb_allapot"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_berletek WHERE b_allapot = 1")), 1);
    // The pass was paid from the balance, so one storno brings it back to 50000. A second refund
    // would push it above that.
    EXPECT_EQ(clientBalance(), Q("50000"));
}

TEST_F(PassSaleTest, InstalmentsStopAtThePricePayOnlyANormalPassAndTwoDesksCannotPassThePrice) {
    const PassOutcome sold = sale->SellPass(form(client, 0), 8, PassRounding());
    ASSERT_TRUE(sold.ok);
    const int pass = sold.passId;
    // Switched off by hand so that the payment below can be seen to switch it on again.
    exec(Sql(QStringLiteral("UPDATE kv_berletek SET b_aktiv = 0 WHERE b_id = ?"), {pass}));
    // The sale itself already counts as the first instalment of 4000, which leaves 6000 of the
    // price of 10000.
    EXPECT_EQ(sale->InstalmentsPaid(pass), Q("4000"));

    struct Case {
        const char* amount;
        const char* key; // "" when paid
    };
    // With 6000 open, 6001 is one over the limit, and zero and negative amounts are refused with
    // the same key. Refusals must leave the sum alone, so only the last case counts: 4000 + 2500 =
    // 6500.
    const Case cases[] = {{"0", "rf_limit"}, {"-100", "rf_limit"}, {"6001", "rf_limit"}, {"2500", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const PassOutcome o = sale->PayInstalment(client, pass, Q(c.amount));
        // An empty key has the terminator as its first character, so the comparison with 0 reads
        // as "should be paid".
        EXPECT_EQ(o.ok, *c.key == 0);
        EXPECT_EQ(o.messageKey, QString::fromLatin1(c.key));
    }
    EXPECT_EQ(sale->InstalmentsPaid(pass), Q("6500"));
    QVariantMap p =
        row(QStringLiteral("SELECT b_aktiv, b_reszlet_date FROM kv_berletek WHERE b_id = ?"), {pass});
    EXPECT_EQ(p.value("b_aktiv").toInt(), 1);
    EXPECT_EQ(p.value("b_reszlet_date").toString(), QDate::currentDate().toString("yyyyMMdd"));
    // The newest item of the pass, joined into one string. The empty part between the two colons
    // also shows that pt_mire is an empty string and not NULL, since a NULL would make the whole
    // CONCAT NULL.
    EXPECT_EQ(
        text(QStringLiteral("SELECT CONCAT(pt_type, ':', ROUND(pt_cash), ':', pt_mire, ':', pt_penztar) FROM "
                            "kv_ptetel WHERE pt_okid = ? ORDER BY pt_id DESC LIMIT 1"),
             {pass}),
        QStringLiteral("9:2500::1"));
    // One row from the sale and one from the 2500; the three refused amounts left none.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_reszlet_fiz WHERE rf_berletid = ?"), {pass}), 2);

    // Two desks paying 2000 each with 3500 left: one pays; then 1000 each with 1500 left, on two
    // registers, where nothing but the pass's row keeps them apart: one pays.
    exec(Sql(QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login) "
                            "VALUES (NOW(), 1, 2, 2, 'anna')")));
    DeskInfo other = desk;
    other.registerId = 2;
    struct Race {
        const DeskInfo* second;
        const char* amount;
        const char* paid;
    };
    // Each amount fits once but not twice. From 6500, one payment of 2000 gives 8500 and a second
    // would give 10500, over 10000. From 8500, one payment of 1000 gives 9500 and a second would
    // again give 10500. The rounds build on each other, so their order matters.
    for (const Race& r : {Race{&desk, "2000", "8500"}, Race{&other, "1000", "9500"}}) {
        SCOPED_TRACE(r.amount);
        const auto [a, b] = raced(
            *conn, desk, QStringLiteral("insert into kv_ptetel"),
            [&](PassSale& s) { return s.PayInstalment(client, pass, Q(r.amount)); }, r.second);
        EXPECT_NE(a.ok, b.ok);
        EXPECT_EQ(sale->InstalmentsPaid(pass), Q(r.paid));
    }

    // A cancelled pass takes no instalment; the storno keeps the instalments.
    ASSERT_TRUE(sale->StornoPass(pass, 1, false).ok);
    // 500 is still open, so 100 would fit under the price: the refusal comes from the state of the
    // pass, not from the limit.
    EXPECT_EQ(sale->PayInstalment(client, pass, Q("100")).messageKey, QStringLiteral("eb_allapot"));
    EXPECT_EQ(sale->InstalmentsPaid(pass), Q("9500"));
    EXPECT_FALSE(sale->PayInstalment(client, 0, Q("100")).ok);
}

// The decision is first checked as a plain function of three values, then the run is carried out
// against the database with the same dates.
TEST_F(PassSaleTest, TheMonthlyRunDecidesByTheRunDayTodayAndTheLastRun) {
    struct Case {
        const char* name;
        QDate today;
        int runDay;
        // The day of the last run as a yyyymmdd number, 0 when there has been none.
        int last;
        bool due;
    };
    // Without an earlier run only the exact day is due, so a new installation does not catch up on
    // a day it never saw. With one, any day from the run day on is due unless this month already
    // has a run: on 13 May with 20260410 it is, on 14 May with 20260513 it is not. Run day 31 is
    // never reached in April, and 1 May is below 31 again, so the next run falls on 31 May.
    const Case cases[] = {
        {"first installation, before the day", {2026, 5, 9}, 10, 0, false},
        {"first installation, on the day", {2026, 5, 10}, 10, 0, true},
        {"first installation, after the day", {2026, 5, 11}, 10, 0, false},
        {"the day, last month's run", {2026, 5, 10}, 10, 20260410, true},
        {"the day, run today already", {2026, 5, 10}, 10, 20260510, false},
        {"a missed day: the first later day of the month", {2026, 5, 13}, 10, 20260410, true},
        {"a missed day: run this month already", {2026, 5, 14}, 10, 20260513, false},
        {"a later day, a run of the year before", {2026, 1, 12}, 10, 20251210, true},
        {"31 in a 30-day month", {2026, 4, 30}, 31, 20260331, false},
        {"31 in the next month's first day", {2026, 5, 1}, 31, 20260331, false},
        {"31 on the 31st", {2026, 5, 31}, 31, 20260331, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassSale::InstalmentRunDue(c.today, c.runDay, c.last), c.due) << c.name;

    // The run: instalment passes switched off, others untouched, the day recorded once.
    const PassOutcome inst = sale->SellPass(form(client, 0), 8, PassRounding());
    const PassOutcome cash = sale->SellPass(form(client, 0), 1, PassRounding());
    ASSERT_TRUE(inst.ok && cash.ok);
    bool ran = false;
    QString error;
    // The return value reports that the check went through, ran whether anything was done. A day
    // that is not due is therefore true with ran false, and writes no row.
    EXPECT_TRUE(sale->CheckInstalmentDay({2026, 5, 9}, 10, &ran, &error));
    EXPECT_FALSE(ran);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_reszlet_datum")), 0);
    EXPECT_TRUE(sale->CheckInstalmentDay({2026, 5, 10}, 10, &ran, &error)) << error.toStdString();
    EXPECT_TRUE(ran);
    EXPECT_EQ(count(QStringLiteral("SELECT b_aktiv FROM kv_berletek WHERE b_id = ?"), {inst.passId}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT b_aktiv FROM kv_berletek WHERE b_id = ?"), {cash.passId}), 1);
    // Paid in between, the same day again: nothing switched off.
    ASSERT_TRUE(sale->PayInstalment(client, inst.passId, Q("1000")).ok);
    EXPECT_TRUE(sale->CheckInstalmentDay({2026, 5, 10}, 10, &ran, &error));
    EXPECT_FALSE(ran);
    EXPECT_EQ(count(QStringLiteral("SELECT b_aktiv FROM kv_berletek WHERE b_id = ?"), {inst.passId}), 1);
    // GROUP_CONCAT would list further rows after a comma, so this one value proves a single
    // record.
    EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(rd_datum) FROM kv_reszlet_datum")),
              QStringLiteral("20260510"));
}

TEST_F(PassSaleTest, TwoWorkstationsTakingTheRunOnTheDueDaySwitchOffOnceAndRecordOneRow) {
    const PassOutcome inst = sale->SellPass(form(client, 0), 8, PassRounding());
    ASSERT_TRUE(inst.ok);
    exec(QStringLiteral("INSERT INTO kv_reszlet_datum (rd_datum) VALUES ('20260410')"));
    // Last month's run recorded (twice over), then a first installation with no run at all.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Rounds 0 and 1 keep the April row, so the run is due because of an earlier one. Round 2
        // empties the table, so no existing row is there to meet on and the first-installation
        // rule applies. May's row from the previous round goes in either case.
        exec(Sql(round < 2 ? QStringLiteral("DELETE FROM kv_reszlet_datum WHERE rd_datum <> '20260410'")
                           : QStringLiteral("DELETE FROM kv_reszlet_datum")));
        // The previous round switched the pass off; without this the last check would hold even if
        // no run took place.
        exec(Sql(QStringLiteral("UPDATE kv_berletek SET b_aktiv = 1")));
        // Atomic because the lambda runs on two threads, once per workstation.
        std::atomic<int> runs{0}, failures{0};
        // The first workstation is held after it has decided to run and before it switches
        // anything off. The outcomes are counted in the two atomics, and the empty PassOutcome
        // only satisfies the return type of raced.
        raced(*conn, desk, QStringLiteral("UPDATE kv_berletek SET b_aktiv = 0"), [&](PassSale& s) {
            bool ran = false;
            if (!s.CheckInstalmentDay({2026, 5, 10}, 10, &ran))
                ++failures;
            runs += ran ? 1 : 0;
            return PassOutcome();
        });
        EXPECT_EQ(runs.load(), 1);
        // The workstation that comes too late must report success with nothing done, not an error.
        EXPECT_EQ(failures.load(), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_reszlet_datum WHERE rd_datum = '20260510'")),
                  1);
        EXPECT_EQ(count(QStringLiteral("SELECT b_aktiv FROM kv_berletek WHERE b_id = ?"), {inst.passId}), 0);
    }
}
