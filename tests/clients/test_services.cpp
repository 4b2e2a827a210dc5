/*
 * Exercises ClientService on a real database: deletion and deactivation, debt limits, balance
 * changes, lookups, group membership and the release of codes. Most tests create their clients
 * through the fixture, call the service, then read the rows back with plain SQL, so a wrong return
 * value and a wrong write show up separately. Two tests add threads with their own connections to
 * check row locking and relative updates. The last ones need no fixture and cover the free
 * functions for mail links, initials, bar codes, dates and amounts.
 */
#include "clientutil.h"
#include "fixture.h"
#include "transaction.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>

// ---- Delete guard ----------------------------------------------------------------------------------------

TEST_F(ClientsTest, DeleteGuardStopsAtEachReferringTableInTurn) {
    const int client = addClient(QStringLiteral("Kovács"));
    const int group = addGroup(QStringLiteral("Reggeli jóga"));
    // Each pass leaves the client referenced from a single table, so the name reported can only be
    // that of the table under test. A table added to ClientRefTables is covered here without
    // further work, provided a row with just its reference column can be inserted.
    for (const RefColumn& ref : ClientRefTables) {
        const QString table = ref.table;
        SCOPED_TRACE(table.toStdString());
        // A membership row needs a group as well as a client, so it goes through the fixture's
        // helper.
        if (table == QLatin1String("kv_ucsusers"))
            join(client, group);
        else
            exec(Sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, ref.column), {client}));

        // Filled beforehand to prove that the call writes the name itself.
        QString refTable = QStringLiteral("stale");
        EXPECT_TRUE(svc->IsReferenced(client, &refTable));
        EXPECT_EQ(refTable, table);

        const ClientService::DeleteResult r = svc->DeleteClient(client);
        EXPECT_EQ(r.outcome, ClientService::DeleteOutcome::Referenced);
        EXPECT_EQ(r.refTable, table);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM kv_users WHERE u_id = ?"), {client}).toInt(), 1);
        // Without emptying the table, the next pass would stop at this reference again instead of
        // reaching its own.
        exec(QStringLiteral("DELETE FROM %1").arg(table));
    }

    QString refTable = QStringLiteral("stale");
    EXPECT_FALSE(svc->IsReferenced(client, &refTable));
    // With no reference found, the old text must be cleared and not left for the caller to show.
    EXPECT_TRUE(refTable.isEmpty());
    const ClientService::DeleteResult r = svc->DeleteClient(client);
    EXPECT_EQ(r.outcome, ClientService::DeleteOutcome::Deleted);
    EXPECT_EQ(r.messageKey, QStringLiteral("user_delok"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM kv_users WHERE u_id = ?"), {client}).toInt(), 0);
    EXPECT_EQ(FormatDelRef(QStringLiteral("Nem törölhető:"), QStringLiteral("kv_bufe_temp")),
              QStringLiteral("Nem törölhető: (kv_bufe_temp)"));
}

// Any balance other than zero blocks the delete, credit and debt alike. The -0.0001 case catches a
// check that rounds the amount or looks only for positive money.
TEST_F(ClientsTest, MoneyOnAClientKeepsHimFromBeingDeleted) {
    const struct {
        const char* balance;
        ClientService::DeleteOutcome outcome;
    } cases[] = {
        {"250", ClientService::DeleteOutcome::Referenced},
        {"-0.0001", ClientService::DeleteOutcome::Referenced},
        {"0", ClientService::DeleteOutcome::Deleted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        const int client = addClient(QStringLiteral("Fekete"));
        exec(Sql(QStringLiteral("UPDATE kv_users SET u_egyenleg = ? WHERE u_id = ?"),
                 {QString::fromLatin1(c.balance), client}));
        const ClientService::DeleteResult r = svc->DeleteClient(client);
        EXPECT_EQ(r.outcome, c.outcome);
        const bool kept = c.outcome == ClientService::DeleteOutcome::Referenced;
        // The reason for a refusal over money comes in reasonKey while refTable stays empty, which
        // lets a caller tell it from a refusal over a referring table.
        EXPECT_EQ(r.reasonKey, kept ? QStringLiteral("du_egyenleg") : QString());
        EXPECT_TRUE(r.refTable.isEmpty());
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM kv_users WHERE u_id = ?"), {client}).toInt(),
                  kept ? 1 : 0);
    }

    // A pay-in booked at another desk while the delete waits for the client's row: the delete sees
    // the money once the pay-in has committed, and keeps the client.
    const int client = addClient(QStringLiteral("Fehér"));
    // The two semaphores fix the order: booked reports that the pay-in is written but not
    // committed, release lets the desk go on towards its commit.
    QSemaphore booked, release;
    bool committed = false;
    QThread* desk = QThread::create([&] {
        // A connection of its own gives the desk a separate transaction; on the one behind svc
        // there would be no lock to wait for.
        auto c = kvtest::OpenRoot();
        ClientService other(*c);
        QString err;
        committed = RunInTransaction(
            *c,
            [&](Transaction&) {
                // The update locks the client's row until the transaction ends, and that lock is
                // what holds up the delete.
                const bool ok = other.AddToBalance(client, M("100"));
                booked.release();
                release.acquire();
                // Keeps the transaction open for 300 ms after the release, time enough for the
                // main thread to enter DeleteClient and block on the row.
                QThread::msleep(300); // the delete is waiting for the row meanwhile
                return ok;
            },
            err);
    });
    desk->start();
    // The delete must not start before the pay-in is written, or it would find a balance of zero
    // and remove the client.
    booked.acquire();
    release.release();
    const ClientService::DeleteResult r = svc->DeleteClient(client);
    // Waiting for the thread to end comes before reading committed, which is a plain bool, and
    // before deleting the QThread, which must not be running then.
    desk->wait();
    delete desk;
    EXPECT_TRUE(committed);
    EXPECT_EQ(r.outcome, ClientService::DeleteOutcome::Referenced);
    EXPECT_EQ(r.reasonKey, QStringLiteral("du_egyenleg"));
    EXPECT_EQ(balanceOf(client), M("100"));
}

TEST_F(ClientsTest, ACountThatFailsNeverDeletes) {
    const int client = addClient(QStringLiteral("Nagy"));
    // With the table gone under its usual name, the count on kv_bufe fails with a database error.
    exec(QStringLiteral("RENAME TABLE kv_bufe TO kv_bufe_away"));
    QString refTable;
    const bool referenced = svc->IsReferenced(client, &refTable);
    const ClientService::DeleteResult r = svc->DeleteClient(client);
    // The name is restored before any check, so a failing expectation cannot leave the schema
    // altered for later tests.
    exec(QStringLiteral("RENAME TABLE kv_bufe_away TO kv_bufe"));
    // A count that fails is answered as if a reference existed, and the table it failed on is
    // named. Answering false would let a client with unknown references be deleted.
    EXPECT_TRUE(referenced);
    EXPECT_EQ(refTable, QStringLiteral("kv_bufe"));
    // The delete fails with the database's text (nothing is offered for deactivation).
    EXPECT_EQ(r.outcome, ClientService::DeleteOutcome::Failed);
    EXPECT_TRUE(r.error.contains(QLatin1String("kv_bufe"))) << r.error.toStdString();
    // The row itself is counted too, since the outcome alone would not show a delete that went
    // through before the error.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM kv_users WHERE u_id = ?"), {client}).toInt(), 1);
}

TEST_F(ClientsTest, AReferencedClientIsDeactivatedAndLeavesTheLookups) {
    const int client = addClient(QStringLiteral("Szabó"), QStringLiteral("Anna"),
                                 QStringLiteral("0000000777"), QStringLiteral("CARD-1"));
    // One referring row is enough to have the delete refused, which is the case where deactivation
    // is offered.
    exec(Sql(QStringLiteral("INSERT INTO kv_bufe_temp (bt_userid) VALUES (?)"), {client}));
    // Shows that the card works beforehand, so the 0 after deactivation is due to the inactive
    // flag.
    EXPECT_EQ(svc->FindByCard(QStringLiteral("CARD-1")), client);
    ASSERT_EQ(svc->DeleteClient(client).outcome, ClientService::DeleteOutcome::Referenced);

    // The operator answers Yes to "du_ref".
    EXPECT_TRUE(svc->DeactivateClient(client));
    EXPECT_EQ(column(client, QStringLiteral("u_inaktiv")), QStringLiteral("1"));
    EXPECT_EQ(svc->FindByCard(QStringLiteral("CARD-1")), 0);
    // While the client was active, 777 would have matched 0000000777 by its leading zeros.
    EXPECT_EQ(svc->FindByBarcode(QStringLiteral("777")), 0);
    EXPECT_EQ(svc->GetClientName(client), QStringLiteral("Szabó Anna")); // names of inactive clients too
    // Zero is the right count only because this test adds no other client.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM kw_ugyfelek_ossz WHERE u_inaktiv = 0")).toInt(), 0);
}

// ---- Debt tests
// --------------------------------------------------------------------------------------------

TEST_F(ClientsTest, DebtToleranceFollowsTheEffectivePriceCategory) {
    // After the name come the priority, the tolerated debt and the maximum debt.
    const int own = addPriceCategory(QStringLiteral("Saját"), 0, 5000, 8000);
    const int low = addPriceCategory(QStringLiteral("Alacsony"), 1, 1000, 1500);
    const int high = addPriceCategory(QStringLiteral("Magas"), 3, 3000, 3500);
    const int plain = addGroup(QStringLiteral("Kategória nélkül"));
    const int lowGroup = addGroup(QStringLiteral("Egyes"), low);
    const int highGroup = addGroup(QStringLiteral("Hármas"), high);

    const int withOwn = addClient(QStringLiteral("Saját"));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_arkategoria = ? WHERE u_id = ?"), {own, withOwn}));
    // The client's own category has priority 0 and the group's has 3, yet his own must win:
    // priorities are compared among groups only.
    join(withOwn, highGroup);
    const int inGroups = addClient(QStringLiteral("Csoportos"));
    // Three groups: one without a category, which is passed over, and two with priorities 1 and 3,
    // of which 3 wins.
    join(inGroups, plain);
    join(inGroups, lowGroup);
    join(inGroups, highGroup);
    const int nothing = addClient(QStringLiteral("Senki"));
    join(nothing, plain);

    EXPECT_EQ(svc->EffectivePriceCategory(withOwn), own);
    EXPECT_EQ(svc->EffectivePriceCategory(inGroups), high);
    EXPECT_EQ(svc->EffectivePriceCategory(nothing), 0);

    struct Case {
        const char* what;
        int client;
        const char* balance;
        const char* amount;
        bool within;
        bool canDebit;
    };
    // Tolerance looks at the balance as it stands, a debit at the balance it would leave. With
    // limits 5000 and 8000, a balance of -5000 less 3000 gives -8000 and is allowed, less 3000.01
    // it is refused. At -5000.01 the tolerance is already exceeded, but a debit of 2999.99 still
    // ends at exactly -8000 and passes.
    const Case cases[] = {
        {"own category at its tolerance", withOwn, "-5000", "3000", true, true},
        {"own category just past it", withOwn, "-5000.01", "2999.99", false, true},
        {"own category past the maximum", withOwn, "-5000", "3000.01", true, false},
        {"highest group priority", inGroups, "-3000", "500", true, true},
        {"highest group priority just past it", inGroups, "-3000.01", "499.99", false, true},
        {"highest group priority past the maximum", inGroups, "-3000", "500.01", true, false},
        {"no category: zero is the limit", nothing, "0", "0", true, true},
        {"no category: a cent of debt", nothing, "-0.01", "0", false, false},
        {"no category: the balance must cover", nothing, "100", "100.01", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(Sql(QStringLiteral("UPDATE kv_users SET u_egyenleg = ? WHERE u_id = ?"),
                 {QString::fromLatin1(c.balance), c.client}));
        // An arbitrary start value shows that the stored balance is handed back even when the
        // answer is false.
        Money balance = M("12345");
        EXPECT_EQ(svc->WithinDebtTolerance(c.client, &balance), c.within);
        EXPECT_EQ(balance, M(c.balance));
        EXPECT_EQ(svc->CanDebitBalance(c.client, M(c.amount)), c.canDebit);
    }

    // With a default category, a client without his own and without a grouped one takes the default.
    const int def = addPriceCategory(QStringLiteral("Alap"), 0, 2000, 2500, true);
    // The last argument above marks the category as the default. The same client had category 0
    // before, so the default is used only when neither he nor his groups supply one.
    EXPECT_EQ(GetDefaultPriceCategory(*conn), def);
    EXPECT_EQ(svc->EffectivePriceCategory(nothing), def);
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_egyenleg = -2000 WHERE u_id = ?"), {nothing}));
    // The balance pointer is optional.
    EXPECT_TRUE(svc->WithinDebtTolerance(nothing, nullptr));
    // The default's maximum is 2500: -2000 less 500 just reaches it, and one cent more goes past.
    EXPECT_TRUE(svc->CanDebitBalance(nothing, M("500")));
    EXPECT_FALSE(svc->CanDebitBalance(nothing, M("500.01")));

    // Client 0 and an unknown client.
    Money untouched = M("7");
    // Client 0 is turned away without touching the output, so the 7 stays. An unknown id also gets
    // false, but its balance is set to zero.
    EXPECT_FALSE(svc->WithinDebtTolerance(0, &untouched));
    EXPECT_EQ(untouched, M("7"));
    EXPECT_FALSE(svc->WithinDebtTolerance(999999, &untouched));
    EXPECT_EQ(untouched, Money());
    // Even a debit of nothing is refused when the client does not exist.
    EXPECT_FALSE(svc->CanDebitBalance(999999, Money()));
}

// ---- Balance ---------------------------------------------------------------------------------------------

TEST_F(ClientsTest, BalanceChangesAreRelativeAndExact) {
    const int client = addClient(QStringLiteral("Tóth"));
    EXPECT_TRUE(svc->AddToBalance(0, M("100"))); // nobody: nothing to do
    // Three times 0.1 must be exactly 0.3, which binary floating point would miss. The next step
    // checks all four decimals: 0.3 - 1234.5678 = -1234.2678.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(svc->AddToBalance(client, M("0.1")));
    EXPECT_EQ(balanceOf(client), M("0.3"));
    ASSERT_TRUE(svc->AddToBalance(client, M("-1234.5678")));
    EXPECT_EQ(balanceOf(client), M("-1234.2678"));
    EXPECT_EQ(svc->GetBalance(client), M("-1234.2678"));
    // MySQL by default reports only rows whose values changed, so adding zero can look like an
    // update that found no one. It must still succeed, unlike the unknown client below.
    EXPECT_TRUE(svc->AddToBalance(client, Money()));
    EXPECT_EQ(balanceOf(client), M("-1234.2678"));
    EXPECT_FALSE(svc->AddToBalance(999999, M("5"))); // no such client: nothing booked
    EXPECT_EQ(svc->GetBalance(0), Money());

    // A debit checked and taken in one unit of the caller.
    QString err;
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_egyenleg = 100 WHERE u_id = ?"), {client}));
    bool debited = false;
    ASSERT_TRUE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            // The debit runs only if the check agrees, and both share one transaction, so they
            // take effect as a unit: 100 - 60 leaves 40.
            debited = svc->CanDebitBalance(client, M("60")) && svc->AddToBalance(client, M("-60"));
            return true;
        },
        err));
    EXPECT_TRUE(debited);
    EXPECT_EQ(balanceOf(client), M("40"));
}

TEST_F(ClientsTest, TwoConnectionsChangingOneBalanceLoseNothing) {
    const int client = addClient(QStringLiteral("Molnár"));
    constexpr int Rounds = 150;
    // Atomic because both threads count their failures here.
    std::atomic<int> failures{0};
    auto worker = [&](const char* amount) {
        // The amount is captured by value, as the parameter is gone once worker returns. What is
        // captured by reference outlives the threads, because the test waits for both.
        return QThread::create([&, amount] {
            auto c = kvtest::OpenRoot();
            ClientService own(*c);
            for (int i = 0; i < Rounds; ++i)
                if (!own.AddToBalance(client, M(amount)))
                    ++failures;
        });
    };
    QThread* a = worker("1.5");
    QThread* b = worker("-0.25");
    a->start();
    b->start();
    a->wait();
    b->wait();
    delete a;
    delete b;
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(balanceOf(client), M("1.25") * Rounds);
}

// ---- Lookups ---------------------------------------------------------------------------------------------

TEST_F(ClientsTest, BarcodeLookupMatchesOnlyLeadingZeros) {
    const int c42 = addClient(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("0000000042"));
    const int c1042 = addClient(QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("0000001042"));
    const int exact = addClient(QStringLiteral("C"), QStringLiteral("x"), QStringLiteral("ABC7"));
    const int lettered = addClient(QStringLiteral("D"), QStringLiteral("x"), QStringLiteral("00ABC7"));
    const int gone = addClient(QStringLiteral("E"), QStringLiteral("x"), QStringLiteral("0000000099"));
    const int x10 = addClient(QStringLiteral("F"), QStringLiteral("x"), QStringLiteral("X10"));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_inaktiv = 1 WHERE u_id = ?"), {gone}));

    struct Case {
        const char* code;
        int expected;
    };
    // Only zeros may stand between the start of the stored code and the text searched for. So 42
    // finds 0000000042, while 2 does not, as a 4 precedes it, and 10 does not find X10. ABC7 goes
    // to the client holding exactly that, 0ABC7 to the one with 00ABC7. Case counts, and 99
    // belongs to an inactive client.
    const Case cases[] = {
        {"0000000042", c42}, {"42", c42},     {"042", c42}, {"2", 0},     {"1042", c1042},
        {"01042", c1042},    {"ABC7", exact}, {"BC7", 0},   {"abc7", 0},  {"99", 0},
        {"0000000099", 0},   {"", 0},         {"10", 0},    {"X10", x10}, {"0ABC7", lettered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(svc->FindByBarcode(QString::fromLatin1(c.code)), c.expected);
    }
    // The code as stored is preferred to one with leading zeros.
    const int short42 = addClient(QStringLiteral("G"), QStringLiteral("x"), QStringLiteral("42"));
    EXPECT_EQ(svc->FindByBarcode(QStringLiteral("42")), short42);
    // Zeros are supplied on the stored side only: 042 is the end of 0000000042, but it is longer
    // than the stored 42 and cannot match it.
    EXPECT_EQ(svc->FindByBarcode(QStringLiteral("042")), c42);
    EXPECT_TRUE(svc->lastError().isEmpty());
}

// Text lookups must match the whole value, including case, quotes, backslashes and blanks. The two
// clients' cards differ only in case, so a case-insensitive comparison would confuse them.
TEST_F(ClientsTest, CardPhoneMobileAndFingerLookupsCompareTheTextAsGiven) {
    const int a =
        addClient(QStringLiteral("Kiss"), QStringLiteral("Éva"), QString(), QStringLiteral("a'b\\c"));
    exec(Sql(
        QStringLiteral("UPDATE kv_users SET u_tel = '+36 1 234 5678', u_mobil = '06301234567', u_finger = 25 "
                       "WHERE u_id = ?"),
        {a}));
    const int b =
        addClient(QStringLiteral("Kiss"), QStringLiteral("Ádám"), QString(), QStringLiteral("A'B\\C"));

    EXPECT_EQ(svc->FindByCard(QStringLiteral("a'b\\c")), a);
    EXPECT_EQ(svc->FindByCard(QStringLiteral("A'B\\C")), b);
    EXPECT_EQ(svc->FindByCard(QStringLiteral("a'b")), 0);
    // Exactly as given: trailing blanks do not pad to a stored card or bar code.
    EXPECT_EQ(svc->FindByCard(QStringLiteral("a'b\\c ")), 0);
    EXPECT_EQ(svc->FindByCard(QStringLiteral("a'b\\c\t")), 0);
    const int coded = addClient(QStringLiteral("Kiss"), QStringLiteral("Ede"), QStringLiteral("00000099"));
    EXPECT_EQ(svc->FindByBarcode(QStringLiteral("00000099")), coded);
    EXPECT_EQ(svc->FindByBarcode(QStringLiteral("00000099 ")), 0);
    // The search by leading zeros must be as strict about the blank as the exact one.
    EXPECT_EQ(svc->FindByBarcode(QStringLiteral("99 ")), 0);
    // Quotes in the text stay data: this is compared as a card number and matches none.
    EXPECT_EQ(svc->FindByCard(QStringLiteral("' or '1'='1")), 0);
    EXPECT_EQ(svc->FindByCard(QString()), 0); // clients without a card are not found by an empty one
    EXPECT_EQ(svc->FindByPhone(QStringLiteral("+36 1 234 5678")), a);
    EXPECT_EQ(svc->FindByPhone(QStringLiteral(" +36 1 234 5678")), 0);
    EXPECT_EQ(svc->FindByPhone(QString()), 0);
    EXPECT_EQ(svc->FindByMobile(QStringLiteral("06301234567")), a);
    // This number is stored as the client's phone, and the mobile lookup must not search that
    // column.
    EXPECT_EQ(svc->FindByMobile(QStringLiteral("+36 1 234 5678")), 0);
    EXPECT_EQ(svc->FindByFinger(25), a);
    // Zero and negative ids find nobody.
    EXPECT_EQ(svc->FindByFinger(0), 0);
    EXPECT_EQ(svc->FindByFinger(-1), 0);
    EXPECT_EQ(svc->FindByFinger(26), 0);
    // The answer 0 covers a client whose sex was not filled in as well as an unknown id, so it
    // does not prove that the client exists.
    EXPECT_EQ(svc->GetSex(b), 0);
    EXPECT_EQ(svc->GetSex(999999), 0);
}

// The next id is one above the highest held in either table: a client's 25 gives 26, then an
// operator's 40 gives 41. With no id stored, or only a 0, it is 11.
TEST_F(ClientsTest, NextFingerIdCoversClientsAndOperators) {
    EXPECT_EQ(svc->NextFingerId(), 11);
    const int a = addClient(QStringLiteral("Varga"));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_finger = 0 WHERE u_id = ?"), {a}));
    EXPECT_EQ(svc->NextFingerId(), 11);
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_finger = 25 WHERE u_id = ?"), {a}));
    EXPECT_EQ(svc->NextFingerId(), 26);
    exec(Sql(QStringLiteral("INSERT INTO kv_quicklogin (ql_name, ql_fingerid) VALUES ('recepcio', 40)")));
    EXPECT_EQ(svc->NextFingerId(), 41);
}

TEST_F(ClientsTest, NamesMemberCodesAndTheCurrentClient) {
    const int a = addClient(QStringLiteral("Farkas"), QStringLiteral("Péter"));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_tagkod = 'DB-7' WHERE u_id = ?"), {a}));
    EXPECT_EQ(svc->GetClientName(a), QStringLiteral("Farkas Péter"));
    // Client 0 and an unknown id both give an empty name.
    EXPECT_EQ(svc->GetClientName(0), QString());
    EXPECT_EQ(svc->GetClientName(999999), QString());

    S_client current;
    current.u_id = a;
    current.u_tagkod = QStringLiteral("IN-RECORD");
    // A code in the record passed in wins over the stored one, so the stored DB-7 is not returned
    // here.
    EXPECT_EQ(svc->GetMemberCode(a, current), QStringLiteral("IN-RECORD"));
    S_client empty;
    EXPECT_EQ(svc->GetMemberCode(0, empty), QString());
    // With nothing in the record, the code is read from the database.
    EXPECT_EQ(svc->GetMemberCode(a, empty), QStringLiteral("DB-7"));
    EXPECT_EQ(svc->GetMemberCode(999999, empty), QString());
}

// ---- Membership and codes held by others
// -------------------------------------------------------------------

TEST_F(ClientsTest, ToggleGroupAddsAndRemovesOneMembership) {
    const int client = addClient(QStringLiteral("Horváth"));
    const int group = addGroup(QStringLiteral("Úszók"));
    auto members = [&] {
        return value(QStringLiteral("SELECT COUNT(*) FROM kv_ucsusers WHERE uu_userid = ? AND uu_ucsop = ?"),
                     {client, group})
            .toInt();
    };
    // The third argument ends up in kv_klubid of the new row, as read back below.
    EXPECT_EQ(svc->ToggleGroup(client, group, 3), ClientService::ToggleOutcome::Added);
    EXPECT_EQ(members(), 1);
    EXPECT_EQ(
        value(QStringLiteral("SELECT kv_klubid FROM kv_ucsusers WHERE uu_userid = ?"), {client}).toInt(), 3);
    // The identical call now removes the row, so repeating a toggle undoes it.
    EXPECT_EQ(svc->ToggleGroup(client, group, 3), ClientService::ToggleOutcome::Removed);
    EXPECT_EQ(members(), 0);
    EXPECT_EQ(svc->ToggleGroup(client, group, 3), ClientService::ToggleOutcome::Added);
    EXPECT_EQ(members(), 1);
    EXPECT_EQ(svc->ToggleGroup(0, group, 3), ClientService::ToggleOutcome::Invalid);
    EXPECT_EQ(svc->ToggleGroup(client, 0, 3), ClientService::ToggleOutcome::Invalid);

    // A membership is held once: a second row of the pair cannot be written.
    QString err;
    // Written straight through the connection, because ToggleGroup would remove the existing pair
    // instead of trying to insert it twice. The refusal has to come from the table itself.
    EXPECT_FALSE(conn->run(
        Sql(QStringLiteral("INSERT INTO kv_ucsusers (uu_userid, uu_ucsop) VALUES (?, ?)"), {client, group}),
        nullptr, &err));
    EXPECT_EQ(members(), 1);
}

// The first two clients share both codes, so each release must clear a single column on the other
// client and leave the one named as owner alone.
TEST_F(ClientsTest, ReleasingACodeTakesItOnlyFromOtherClients) {
    const int own =
        addClient(QStringLiteral("Balogh"), QStringLiteral("x"), QStringLiteral("555"), QStringLiteral("K9"));
    const int other =
        addClient(QStringLiteral("Papp"), QStringLiteral("x"), QStringLiteral("555"), QStringLiteral("K9"));
    const int third = addClient(QStringLiteral("Lakatos"), QStringLiteral("x"), QStringLiteral("556"),
                                QStringLiteral("K8"));
    EXPECT_TRUE(svc->ReleaseBarcode(own, QStringLiteral("555")));
    EXPECT_EQ(column(own, QStringLiteral("u_vonalkod")), QStringLiteral("555"));
    // Comparing with QString() accepts NULL and empty text alike, so this does not settle which of
    // them is stored.
    EXPECT_EQ(column(other, QStringLiteral("u_vonalkod")), QString());
    EXPECT_EQ(column(other, QStringLiteral("u_tgsid")), QStringLiteral("K9"));
    EXPECT_TRUE(svc->ReleaseCard(own, QStringLiteral("K9")));
    EXPECT_EQ(column(own, QStringLiteral("u_tgsid")), QStringLiteral("K9"));
    EXPECT_EQ(column(other, QStringLiteral("u_tgsid")), QString());
    EXPECT_EQ(column(third, QStringLiteral("u_tgsid")), QStringLiteral("K8"));
    // Without an owner, "everyone but client 0" would mean every holder of the card, so the call
    // is refused and K8 stays.
    EXPECT_FALSE(svc->ReleaseCard(0, QStringLiteral("K8")));
    EXPECT_EQ(column(third, QStringLiteral("u_tgsid")), QStringLiteral("K8"));
}

// ---- Small rules ------------------------------------------------------------------------------------------

TEST(ClientRules, MailLinkEncodesTheAddress) {
    EXPECT_EQ(MailtoUrl(QStringLiteral("kiss.eva@example.hu")).toString(),
              QStringLiteral("mailto:kiss.eva@example.hu"));
    // Inside an address, ? and # must be encoded. Otherwise the text after them would become a
    // query or fragment, and the mail program would take a subject and body from it.
    const QUrl tricky = MailtoUrl(QStringLiteral("a@b.hu?subject=x&body=y#z"));
    EXPECT_EQ(tricky.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(tricky.query().isEmpty());
    EXPECT_TRUE(tricky.fragment().isEmpty());
    EXPECT_EQ(tricky.path(), QStringLiteral("a@b.hu?subject=x&body=y#z"));
    EXPECT_FALSE(QString::fromLatin1(tricky.toEncoded()).contains(QLatin1Char('?')));
    // A blank address gives an invalid URL, not an empty mailto link.
    EXPECT_FALSE(MailtoUrl(QStringLiteral("  ")).isValid());
}

TEST(ClientRules, InitialsKeysBarCodesAndAges) {
    EXPECT_EQ(FoldInitial(QChar(0x0150)), QLatin1Char('O')); // Ő
    EXPECT_EQ(FoldInitial(QChar(0x00F6)), QLatin1Char('O')); // ö
    EXPECT_EQ(FoldInitial(QChar(0x0171)), QLatin1Char('U')); // ű
    EXPECT_EQ(FoldInitial(QChar(0x00DC)), QLatin1Char('U')); // Ü
    EXPECT_EQ(FoldInitial(QLatin1Char('k')), QLatin1Char('K'));
    struct Key {
        int key;
        char letter;
    };
    // Numbers such as 192 are read as key codes before they are thought of as characters: as a
    // character 192 is À, yet the expected letter is O. Letters in either case and accented
    // characters such as 0x0170 give their folded capital.
    for (Key k : {Key{186, 'E'}, Key{187, 'O'}, Key{192, 'O'}, Key{219, 'O'}, Key{191, 'U'}, Key{220, 'U'},
                  Key{221, 'U'}, Key{222, 'A'}, Key{226, 'I'}, Key{'K', 'K'}, Key{'k', 'K'}, Key{0x0170, 'U'},
                  Key{'*', '*'}})
        EXPECT_EQ(InitialOfKey(k.key), QLatin1Char(k.letter)) << k.key;
    // A key without an initial gives a null character, which callers can test for.
    EXPECT_TRUE(InitialOfKey(0).isNull());

    // Six zeros are put in front of the id; it is not padded to a fixed width. Hence 7 gives seven
    // characters and 12345 gives eleven.
    EXPECT_EQ(NewClientBarcode(7), QStringLiteral("0000007"));
    EXPECT_EQ(NewClientBarcode(42), QStringLiteral("00000042"));
    EXPECT_EQ(NewClientBarcode(12345), QStringLiteral("00000012345"));

    const QDate today(2024, 3, 15);
    // The year counts from the birthday itself: born on 15 March 1985 he is 39 on 15 March 2024,
    // born a day later still 38.
    EXPECT_EQ(AgeInYears(QStringLiteral("19850315"), today), 39);
    EXPECT_EQ(AgeInYears(QStringLiteral("19850316"), today), 38);
    EXPECT_EQ(AgeInYears(QStringLiteral("19850415"), today), 38);
    // A missing date, or the literal text (null), gives the age of someone born at the start of
    // 1970: 2024 - 1970 = 54.
    EXPECT_EQ(AgeInYears(QString(), today), 54);
    EXPECT_EQ(AgeInYears(QStringLiteral("(null)"), today), 54);

    // Stored dates may be incomplete, and showing then storing one fills it up: a missing month or
    // day becomes 01. A month out of range is pulled back, so 198513 turns into 19851201.
    EXPECT_EQ(BirthDateStored(BirthDateShown(QStringLiteral("1985"))), QStringLiteral("19850101"));
    EXPECT_EQ(BirthDateStored(BirthDateShown(QStringLiteral("19850315"))), QStringLiteral("19850315"));
    EXPECT_EQ(BirthDateStored(BirthDateShown(QStringLiteral("198513"))), QStringLiteral("19851201"));
    EXPECT_EQ(BirthDateShown(QString()), QString());

    Money m;
    // Accepts a space between thousands and a comma as the decimal sign.
    EXPECT_TRUE(ParseAmount(QStringLiteral("1 234,50"), &m));
    EXPECT_EQ(m, M("1234.5"));
    // A fifth decimal is rounded, not cut off: -12.34567 becomes -12.3457.
    EXPECT_TRUE(ParseAmount(QStringLiteral("-12.34567"), &m));
    EXPECT_EQ(m, M("-12.3457"));
    // One stray letter rejects the whole text instead of yielding 12, and empty text is not taken
    // as zero.
    EXPECT_FALSE(ParseAmount(QStringLiteral("12a"), &m));
    EXPECT_FALSE(ParseAmount(QString(), &m));
}
