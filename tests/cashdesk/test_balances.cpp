// Client and group balances at the cash desk: pay-ins and pay-outs booked by mode with their checks in
// order, mixed pay-ins, the payout check under the client's lock against a second desk, a register
// closed by another desk, reversals once and only once, group pay-ins, the lists of what moved a
// balance, and every unit cut at each kill point.

#include "cashfixture.h"

#include "balances.h"
#include "killhelper.h"

#include <QSemaphore>
#include <QThread>
#include <array>

namespace {

// Runs the balance payments against the test database and checks two things: the outcome each call
// returns, and the item rows and balances then stored. The fixture builds its payment object on
// the base's connection and desk, while the read-back helpers open a connection of their own. For
// contention, operations run in threads with their own connections: a holder locks the client's
// row, the server's process list shows when the others are waiting, and only then is the lock
// released. The last test hands setup and operation pairs to the kill-point runner and compares
// one state string before and after.
class BalanceTest : public CashBookTest {
protected:
    // The base goes first because it opens the connection, empties the cash tables and fills in
    // the desk, all of which the payment object below is built from.
    void SetUp() override {
        CashBookTest::SetUp();
        // The base does not empty these three tables. The debt list test inserts heads, sales and
        // a pass template under fixed ids, so rows left behind by an earlier test would mix into
        // its lists and sums.
        for (const char* t :
             {"DELETE FROM kv_bufe", "DELETE FROM kv_bufehead", "DELETE FROM kv_berletmintak"})
            exec(QString::fromLatin1(t));
        pay = std::make_unique<BalancePayments>(*conn, desk);
    }

    // Sets the stored balance directly and books no item, so after this call the balance and the
    // sum of the client's items need not agree. Tests that use it check the two separately.
    void setBalance(int clientId, const char* amount) {
        exec(QStringLiteral("UPDATE kv_users SET u_egyenleg = ? WHERE u_id = ?"), {M(amount), clientId});
    }
    // Read through DbRow on a fresh connection, so it shows what another session sees and not what
    // the booking connection still holds in an open transaction.
    static Money balanceOf(int clientId) {
        return Money::fromVariant(
            row(QStringLiteral("SELECT u_egyenleg FROM kv_users WHERE u_id = ?"), {clientId})
                .value("u_egyenleg"));
    }
    static Money groupBalanceOf(int groupId) {
        return Money::fromVariant(
            row(QStringLiteral("SELECT ucs_egyenleg FROM kv_ucsoportok WHERE ucs_id = ?"), {groupId})
                .value("ucs_egyenleg"));
    }
    // The client's items as "type:amount" in booking order.
    static QString itemsOf(int clientId) {
        // Adding 0e0 turns the decimal into a floating point number, which drops trailing zeros: a
        // stored 1000.00 reads as 1000 and -499.99 stays as it is. Without any item group_concat
        // gives NULL, which becomes an empty string. Reversed items and their counter-rows are
        // listed too.
        return row(QStringLiteral(
                       "SELECT group_concat(concat(pt_type, ':', pt_cash + 0e0) ORDER BY pt_id) AS s "
                       "FROM kv_ptetel WHERE pt_uid = ?"),
                   {clientId})
            .value("s")
            .toString();
    }

    // Runs the operation at two desks at once (the desk's number, 0 or 1, given to it): a third session
    // holds the client's row until both are under way, so that they meet at the lock.
    std::array<BalanceOutcome, 2>
    atTwoDesksAtOnce(const std::function<BalanceOutcome(BalancePayments&, int desk)>& op);

    // Built on the base's connection. As a member of the derived class it is destroyed before that
    // connection is.
    std::unique_ptr<BalancePayments> pay;
};

// Runs work on a connection of its own in a thread of its own.
QThread* onDesk(std::function<void(DbConnection&)> work) {
    // The thread is returned unstarted: the caller starts it, waits for it and deletes it. The
    // connection is opened inside the thread and goes out of scope when the work returns. The work
    // is copied into the thread, but whatever it captures by reference must outlive the wait.
    return QThread::create([work] {
        auto c = kvtest::OpenRoot();
        work(*c);
    });
}

// Holds the rows a select locks, in a unit of a desk of its own, until release().
class RowHolder {
public:
    // Returns only once the select has run in the other thread, so a caller can start its
    // competitors straight away and be sure that they come second.
    RowHolder(const QString& sql, const QVariantList& values) {
        m_thread = onDesk([this, sql, values](DbConnection& c) {
            QString err;
            RunInTransaction(
                c,
                [&](Transaction&) {
                    const bool ok = c.run(Sql(sql, values), nullptr, &err);
                    // Signalled whether or not the select succeeded, since the constructor would
                    // otherwise wait forever after a failed statement. The acquire that follows
                    // keeps the transaction open, and with it the row locks, until release() is
                    // called.
                    m_locked.release();
                    m_go.acquire();
                    return ok;
                },
                err);
        });
        m_thread->start();
        m_locked.acquire();
    }
    // The thread uses this object's semaphores and a running QThread must not be deleted, so the
    // destructor first lets it finish. This also frees the lock when a test leaves its scope
    // early.
    ~RowHolder() {
        release();
        delete m_thread;
    }
    // Returns after the thread has ended, so the transaction is over and the locks are gone by
    // then. The flag makes a second call do nothing, which the destructor relies on after an
    // explicit release. The flag is unguarded: call this from the owning thread only.
    void release() {
        if (m_released)
            return;
        m_released = true;
        m_go.release();
        m_thread->wait();
    }

private:
    QThread* m_thread = nullptr;
    // The first semaphore tells the constructor that the select is done, the second tells the
    // thread to end its transaction. Both start at 0, so each side blocks until the other has
    // signalled.
    QSemaphore m_locked, m_go;
    bool m_released = false;
};

// Waits until <n> other sessions of the test database are in the middle of a statement: in these
// tests, waiting for a lock another session holds.
bool waitForLockWaits(int n) {
    // Polls up to 200 times with 25 ms between, so it gives up after about 5 seconds plus the time
    // of the queries, and a missing lock wait fails the test instead of hanging it.
    for (int i = 0; i < 200; ++i) {
        // An idle session has no statement text, so neither the fixture's connection nor a holder
        // sitting on its semaphore is counted. The polling session leaves itself out by its
        // connection id.
        const int waiting = DbRow(QStringLiteral("SELECT count(*) AS c FROM information_schema.processlist "
                                                 "WHERE db = DATABASE() AND id <> CONNECTION_ID() "
                                                 "AND info IS NOT NULL"))
                                .value("c")
                                .toInt();
        if (waiting >= n)
            return true;
        QThread::msleep(25);
    }
    return false;
}

std::array<BalanceOutcome, 2>
BalanceTest::atTwoDesksAtOnce(const std::function<BalanceOutcome(BalancePayments&, int desk)>& op) {
    // Taken before either desk starts. Without it the first desk could finish before the second
    // began, and the test would pass without the two ever competing.
    RowHolder holder(QStringLiteral("SELECT u_id FROM kv_users WHERE u_id = ? FOR UPDATE"), {client});
    // Each thread writes its own element, and the array is read only after both threads have been
    // waited for, so it needs no lock.
    std::array<BalanceOutcome, 2> results;
    QThread* desks[2];
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop changes it while the threads run. The
        // rest is captured by reference, which holds because both threads are joined before this
        // function returns.
        desks[i] = onDesk([&, i](DbConnection& c) {
            BalancePayments p(c, desk);
            results[size_t(i)] = op(p, i);
        });
        desks[i]->start();
    }
    // An expectation and not an assertion: the function returns a value, and even after a timeout
    // the holder must be released and both threads joined.
    EXPECT_TRUE(waitForLockWaits(2));
    // Must come before the waits below: the desks are blocked on the row held here, so waiting for
    // them first would never end.
    holder.release();
    for (QThread* d : desks) {
        d->wait();
        delete d;
    }
    return results;
}

// ---- Payments -------------------------------------------------------------------------------------------

TEST_F(BalanceTest, EachModeBooksItsTypeAndAPayoutIsType5InAnyMode) {
    struct Case {
        int mode;
        int type;
    };
    // Mode numbers and item types do not run in parallel: mode 1 books type 13 and mode 2 books
    // type 12. The table therefore names each pair instead of deriving one from the other.
    const Case cases[] = {{0, 4}, {1, 13}, {2, 12}, {3, 22}, {4, 21}, {7, 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each mode starts without items and with a balance of 250, because the item list is
        // compared as a whole. The balance then goes 250 + 1000 = 1250, and 1250 - 300 = 950.
        exec(QStringLiteral("DELETE FROM kv_ptetel"));
        setBalance(client, "250");
        const BalanceOutcome in = pay->PayBalance(client, 1, M("1000"), c.mode);
        ASSERT_TRUE(in.ok) << in.messageKey.toStdString() << in.error.toStdString();
        ASSERT_EQ(in.itemIds.size(), 1);
        const QVariantMap r = item(in.itemIds[0]);
        EXPECT_EQ(r.value("pt_type").toInt(), c.type);
        EXPECT_EQ(Money::fromVariant(r.value("pt_cash")), M("1000"));
        EXPECT_EQ(r.value("pt_irany").toInt(), 1);
        EXPECT_EQ(r.value("pt_uid").toInt(), client);
        EXPECT_TRUE(r.value("pt_ucsop").isNull());
        EXPECT_EQ(r.value("pt_mire").toString(), QStringLiteral("-"));
        EXPECT_EQ(r.value("pt_okid").toInt(), 0);
        EXPECT_EQ(r.value("pt_penztar").toInt(), 1);
        EXPECT_EQ(r.value("pt_login").toString(), QStringLiteral("anna"));
        // The outcome reports the balance as it stood before the payment, not the new one.
        EXPECT_EQ(in.balanceBefore, M("250"));
        EXPECT_EQ(balanceOf(client), M("1250"));

        // -300 in the same mode: a pay-out of type 5, direction 0.
        const BalanceOutcome out = pay->PayBalance(client, 1, M("-300"), c.mode);
        ASSERT_TRUE(out.ok) << out.messageKey.toStdString() << out.error.toStdString();
        EXPECT_EQ(itemsOf(client), QStringLiteral("%1:1000,5:-300").arg(c.type));
        EXPECT_EQ(item(out.itemIds.value(0)).value("pt_irany").toInt(), 0);
        EXPECT_EQ(balanceOf(client), M("950"));
    }
    // There is no mode 5: nothing is booked.
    const BalanceOutcome none = pay->PayBalance(client2, 1, M("100"), 5);
    // Tried on the second client, who has no items and no balance so far, so that a booking would
    // show up in either check.
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(count("pt_uid = ?", {client2}), 0);
    EXPECT_EQ(balanceOf(client2), Money());
}

TEST_F(BalanceTest, AMixedPayInBooksOneItemPerPartInTheFixedOrder) {
    // The dialog's parts come in its own order; the items go cash, card, voucher, transfer, health
    // fund, holiday cheque, and parts of 0 book nothing.
    const MixedParts all = {{27, M("100")}, {4, M("200")},  {13, M("300")},
                            {22, M("400")}, {12, M("500")}, {21, M("600")}};
    // The parts add up to the amount: 100 + 200 + 300 + 400 + 500 + 600 = 2100. The third payment
    // of this test shows what happens when they do not.
    BalanceOutcome r = pay->PayBalance(client, 1, M("2100"), BalancePaymentMode::Mixed, all);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(itemsOf(client), QStringLiteral("4:200,12:500,22:400,21:600,13:300,27:100"));
    EXPECT_EQ(balanceOf(client), M("2100"));

    r = pay->PayBalance(
        client2, 1, M("1000"), BalancePaymentMode::Mixed,
        {{27, Money()}, {4, M("400")}, {13, Money()}, {22, Money()}, {12, M("600")}, {21, Money()}});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(itemsOf(client2), QStringLiteral("4:400,12:600"));
    EXPECT_EQ(r.balanceBefore + M("1000"), balanceOf(client2));

    // Parts that do not make up the amount book nothing and leave the balance alone.
    r = pay->PayBalance(client2, 1, M("1000.5"), BalancePaymentMode::Mixed, {{4, M("400")}, {12, M("600")}});
    // The parts make 1000 against an amount of 1000.5. Half a unit is enough for a refusal, so the
    // sum is compared with its fraction, unlike the pay-out check, which looks at the whole part.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messageKey, QStringLiteral("vf_nemegyezik"));
    EXPECT_EQ(itemsOf(client2), QStringLiteral("4:400,12:600"));
    EXPECT_EQ(balanceOf(client2), M("1000"));
}

TEST_F(BalanceTest, TheChecksComeInOrderAndARefusalBooksNothing) {
    // The two balances sit on either side of the whole part rule. A pay-out of 500 is more than
    // 499.99 and is refused. A pay-out of 499.99 counts as 499, which is not more than 499.5, and
    // is paid.
    setBalance(client, "499.99");
    setBalance(client2, "499.5");
    struct Case {
        const char* name;
        int client;
        int reg;
        const char* amount;
        const char* key;
    };
    // A client of -1 stands for the fixture's client, whose id is known only at run time, while 0
    // means that none is chosen. To prove the order, several rows break more than one rule: the
    // first lacks register, client and amount, and must still name the register.
    const Case cases[] = {
        {"no register before anything", 0, 0, "0", "e_nopz"},
        {"no client before the amount", 0, 1, "0", "ue_nousr"},
        {"an amount of 0", -1, 1, "0", "ue_noossz"},
        {"an amount beyond its column", -1, 1, "1000000000000", "ossz_tulnagy"},
        {"a pay-out beyond its column", -1, 1, "-1000000000000", "ossz_tulnagy"},
        {"a pay-out whose whole part is more than the balance", -1, 1, "-500", "ue_kifiz"},
        {"a closed register", -1, 2, "100", "e_pznn"},
        {"a register never opened", -1, 3, "100", "e_pznn"},
        {"the pay-out check before a closed register", -1, 2, "-900", "ue_kifiz"},
        {"an unknown client", 999999, 1, "100", "ue_nousr"},
    };
    // The cases share one state without a reset between them. Since the item count and the balance
    // are checked after each, a refusal that booked something fails at its own row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int who = c.client < 0 ? client : c.client;
        const BalanceOutcome r = pay->PayBalance(who, c.reg, M(c.amount), BalancePaymentMode::Cash);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messageKey, QString::fromLatin1(c.key)) << r.error.toStdString();
        EXPECT_EQ(count(), 0);
        EXPECT_EQ(balanceOf(client), M("499.99"));
        // The screen's check before the dialog says the same where it can tell.
        if (QLatin1String(c.key) != QLatin1String("e_pznn") && who != 999999) {
            // The register's state and an unknown client are left out of this comparison. The
            // pay-out of 900 at the closed register is included, because the balance check decides
            // it before the register is looked at.
            EXPECT_EQ(pay->PaymentRefusal(who, c.reg, M(c.amount)), QString::fromLatin1(c.key));
        }
    }
    // The whole part is compared: -499.99 against 499.5 is paid, leaving -0.49.
    EXPECT_TRUE(pay->PaymentRefusal(client2, 1, M("-499.99")).isEmpty());
    const BalanceOutcome r = pay->PayBalance(client2, 1, M("-499.99"), BalancePaymentMode::Voucher);
    ASSERT_TRUE(r.ok) << r.messageKey.toStdString();
    EXPECT_EQ(itemsOf(client2), QStringLiteral("5:-499.99"));
    EXPECT_EQ(balanceOf(client2), M("-0.49"));
}

// The pay-out checked under the client's lock: the whole credit may go, one unit more may not.
TEST_F(BalanceTest, APayoutOfTheWholeCreditIsPaidAndOneUnitMoreIsRefused) {
    struct Case {
        const char* balance;
        const char* payout;
        bool paid;
    };
    // In the last case the balance of 0.5 does not cover a whole unit: the pay-out's whole part of
    // 1 is more than 0.5. Items pile up over the cases, which does no harm here since only the
    // balance is compared, and that is set anew each time.
    const Case cases[] = {{"1000", "-1000", true}, {"1000", "-1001", false}, {"0.5", "-1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.balance << " " << c.payout);
        setBalance(client, c.balance);
        const BalanceOutcome r = pay->PayBalance(client, 1, M(c.payout), BalancePaymentMode::Cash);
        EXPECT_EQ(r.ok, c.paid) << r.messageKey.toStdString() << r.error.toStdString();
        EXPECT_EQ(r.messageKey, c.paid ? QString() : QStringLiteral("ue_kifiz"));
        EXPECT_EQ(balanceOf(client), c.paid ? M(c.balance) + M(c.payout) : M(c.balance));
    }
}

TEST_F(BalanceTest, TheDebtIsProposedAsAWholeAmountRoundedTo5OnRequest) {
    struct Case {
        const char* balance;
        bool round;
        const char* proposal;
    };
    // The fraction is dropped, not rounded: 1234.56 gives 1234. On request the result goes to the
    // nearest 5, so 1234.56 gives 1235 and 1231.99 gives 1230. A debt below one unit still
    // proposes 0, while no debt or a credit proposes an empty text.
    const Case cases[] = {{"-1234.56", false, "1234"},
                          {"-1234.56", true, "1235"},
                          {"-1231.99", true, "1230"},
                          {"-0.5", false, "0"},
                          {"0", true, ""},
                          {"12.3", false, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(ProposedPayIn(M(c.balance), c.round), QString::fromLatin1(c.proposal)) << c.balance;
}

TEST_F(BalanceTest, APaymentWaitsForAClosingOfItsRegisterAndIsThenRefused) {
    setBalance(client, "100");
    // Another desk closes register 1 and holds its row while doing so.
    QSemaphore locked, go;
    // Plays the closing desk by hand: lock the register, signal, wait, then insert the closing row
    // in the same transaction. The row becomes visible to others only when the lock goes, so a
    // payment that waited for the lock finds the register closed.
    QThread* closer = onDesk([&](DbConnection& c) {
        QString err;
        RunInTransaction(
            c,
            [&](Transaction&) {
                CashBook closing(c, DeskInfo{});
                if (closing.LockRegister(1, CashBook::Lock::Exclusive) == 0)
                    return false;
                locked.release();
                go.acquire();
                return c.run(Sql("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) "
                                 "VALUES (NOW(), 0, 1, 1)"),
                             nullptr, &err);
            },
            err);
    });
    closer->start();
    locked.acquire();
    // Written by the payer's thread and read only after that thread has been waited for.
    BalanceOutcome paid;
    QThread* payer = onDesk([&](DbConnection& c) {
        BalancePayments p(c, desk);
        paid = p.PayBalance(client, 1, M("5000"), BalancePaymentMode::Cash);
    });
    payer->start();
    // Only the payer can be counted here: the closer waits on a semaphore in this process, and its
    // session is idle on the server.
    EXPECT_TRUE(waitForLockWaits(1));
    // Shows that the payment is blocked, not already refused or booked, while the closing is still
    // open.
    EXPECT_FALSE(payer->isFinished());
    go.release();
    closer->wait();
    payer->wait();
    delete closer;
    delete payer;
    EXPECT_FALSE(paid.ok);
    EXPECT_EQ(paid.messageKey, QStringLiteral("e_pznn"));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(balanceOf(client), M("100"));
}

// On one register, or on two, where nothing but the client's row keeps the pay-outs apart.
TEST_F(BalanceTest, TwoDesksPayingOutTheSameCreditPayItOnce) {
    // The base fixture leaves register 2 closed after a shift. Without this opening, the second
    // desk would be refused for its register and not for the balance.
    openRegister(2);
    for (int secondRegister : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << "registers 1 and " << secondRegister);
        exec(QStringLiteral("DELETE FROM kv_ptetel"));
        setBalance(client, "1000");
        // Both desks ask for 800 out of 1000. The one that gets the row second must see the
        // remaining 200 and be refused; had both judged by the first balance, the client would end
        // at -600.
        const std::array<BalanceOutcome, 2> results = atTwoDesksAtOnce([&](BalancePayments& p, int d) {
            return p.PayBalance(client, d == 0 ? 1 : secondRegister, M("-800"), BalancePaymentMode::Cash);
        });
        const int paid = int(results[0].ok) + int(results[1].ok);
        EXPECT_EQ(paid, 1);
        const BalanceOutcome& refused = results[0].ok ? results[1] : results[0];
        EXPECT_EQ(refused.messageKey, QStringLiteral("ue_kifiz"));
        EXPECT_EQ(itemsOf(client), QStringLiteral("5:-800"));
        EXPECT_EQ(balanceOf(client), M("200"));
    }
}

// ---- Reversals ------------------------------------------------------------------------------------------

TEST_F(BalanceTest, AReversalCopiesTheItemWithItsTypeLinksItAndRestoresTheBalanceOnce) {
    // The balance runs through the whole test: 1000 - 300 + 700 = 1400, then 1700 once the pay-out
    // is reversed, then 1000 once the pay-in is reversed too.
    setBalance(client, "1000");
    const BalanceOutcome out = pay->PayBalance(client, 1, M("-300"), BalancePaymentMode::Voucher);
    const BalanceOutcome in = pay->PayBalance(client, 1, M("700"), BalancePaymentMode::Card);
    ASSERT_TRUE(out.ok && in.ok);
    ASSERT_EQ(balanceOf(client), M("1400"));

    const BalanceOutcome r = pay->StornoBalanceEntry(out.itemIds[0], 1);
    ASSERT_TRUE(r.ok) << r.messageKey.toStdString() << r.error.toStdString();
    const QVariantMap counter = item(r.itemIds[0]);
    // The counter-row keeps type 5 although money now comes in: only the sign and the direction
    // turn round. The two rows point at each other, the copy through pt_elozmeny and the original
    // through pt_kovetkezmeny.
    EXPECT_EQ(counter.value("pt_type").toInt(), 5);
    EXPECT_EQ(Money::fromVariant(counter.value("pt_cash")), M("300"));
    EXPECT_EQ(counter.value("pt_irany").toInt(), 1);
    EXPECT_EQ(counter.value("pt_storno").toInt(), 1);
    EXPECT_EQ(counter.value("pt_elozmeny").toInt(), out.itemIds[0]);
    EXPECT_EQ(counter.value("pt_uid").toInt(), client);
    EXPECT_EQ(counter.value("pt_penztar").toInt(), 1);
    const QVariantMap reversed = item(out.itemIds[0]);
    EXPECT_EQ(reversed.value("pt_stornozott").toInt(), 1);
    EXPECT_EQ(reversed.value("pt_kovetkezmeny").toInt(), r.itemIds[0]);
    EXPECT_EQ(balanceOf(client), M("1700"));

    // The card pay-in, its register closed meanwhile: the counter-row goes to the screen's register;
    // with that closed too, nowhere.
    closeRegister(1);
    // The second argument is the screen's register, used when the item's own register is closed.
    // Register 2 is still closed from the fixture at this point, so the item stays unreversed and
    // can be reversed after the opening below.
    EXPECT_EQ(pay->StornoBalanceEntry(in.itemIds[0], 2).messageKey, QStringLiteral("e_pznn"));
    EXPECT_EQ(balanceOf(client), M("1700"));
    openRegister(2);
    const BalanceOutcome moved = pay->StornoBalanceEntry(in.itemIds[0], 2);
    ASSERT_TRUE(moved.ok) << moved.messageKey.toStdString();
    EXPECT_EQ(item(moved.itemIds[0]).value("pt_penztar").toInt(), 2);
    EXPECT_EQ(item(moved.itemIds[0]).value("pt_type").toInt(), 12);
    EXPECT_EQ(item(moved.itemIds[0]).value("pt_irany").toInt(), 0);
    EXPECT_EQ(balanceOf(client), M("1000"));

    // Never twice, and never a reversal or an item that is not a balance item.
    for (int id : {out.itemIds[0], r.itemIds[0]}) {
        // The first id is an item already reversed, the second is a counter-row. Both get the same
        // refusal.
        const BalanceOutcome again = pay->StornoBalanceEntry(id, 2);
        EXPECT_FALSE(again.ok);
        EXPECT_EQ(again.messageKey, QStringLiteral("er_pzs"));
    }
    // A manual entry may name a client and still not be a balance item: it leaves the balance at
    // 1000 and cannot be reversed here. Only the refusal is checked, not its message.
    const int manual = book->AddManualCash(2, client, M("50"), QStringLiteral("x"), 0);
    EXPECT_FALSE(pay->StornoBalanceEntry(manual, 2).ok);
    EXPECT_EQ(count("pt_storno = 1"), 2);
    EXPECT_EQ(balanceOf(client), M("1000"));
}

TEST_F(BalanceTest, TwoDesksReversingOneItemAtOnceBookOneCounterRow) {
    const BalanceOutcome in = pay->PayBalance(client, 1, M("900"), BalancePaymentMode::Cash);
    ASSERT_TRUE(in.ok);
    const std::array<BalanceOutcome, 2> results =
        atTwoDesksAtOnce([&](BalancePayments& p, int) { return p.StornoBalanceEntry(in.itemIds[0], 1); });
    // Both desks are let past the client's row one after the other, so the later one must notice
    // the reversal just made. The balance goes from 0 to 900 and back to 0; a second counter-row
    // would leave it at -900.
    EXPECT_EQ(int(results[0].ok) + int(results[1].ok), 1);
    EXPECT_EQ((results[0].ok ? results[1] : results[0]).messageKey, QStringLiteral("er_pzs"));
    EXPECT_EQ(count("pt_storno = 1"), 1);
    EXPECT_EQ(balanceOf(client), Money());
}

// ---- Group balances ------------------------------------------------------------------------------------

TEST_F(BalanceTest, AGroupPayInBooksItsKindsTypeForTheGroup) {
    struct Case {
        int kind;
        int type;
        const char* amount;
    };
    // The first amount is negative and still books type 14, unlike a client's pay-out, which
    // changes to type 5. It also takes the group's balance below 0, which is not refused.
    const Case cases[] = {
        {0, 14, "-5000"}, {1, 15, "1000"}, {2, 16, "2000"}, {3, 24, "20000"}, {4, 23, "300.5"}};
    // Carried across the cases, since the group's balance is not reset: -5000, -4000, -2000, 18000
    // and at last 18300.5.
    Money expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const BalanceOutcome r = pay->PayGroupBalance(group, 1, M(c.amount), c.kind);
        ASSERT_TRUE(r.ok) << r.messageKey.toStdString() << r.error.toStdString();
        expected += M(c.amount);
        const QVariantMap i = item(r.itemIds.value(0));
        EXPECT_EQ(i.value("pt_type").toInt(), c.type);
        EXPECT_EQ(i.value("pt_ucsop").toInt(), group);
        EXPECT_TRUE(i.value("pt_uid").isNull());
        EXPECT_EQ(i.value("pt_irany").toInt(), M(c.amount).isNegative() ? 0 : 1);
        EXPECT_EQ(i.value("pt_mire").toString(), QStringLiteral("-"));
        EXPECT_EQ(groupBalanceOf(group), expected);
    }
    // Refusals book nothing.
    const struct {
        // Here -1 stands for the fixture's group and 0 for none chosen. An unknown group gets the
        // same message as a missing one.
        int group;
        int reg;
        const char* amount;
        const char* key;
    } refusals[] = {{0, 1, "100", "ucse_ucsi"},
                    {-1, 1, "0", "ucse_ossz"},
                    {-1, 2, "100", "e_pznn"},
                    {-1, 0, "100", "e_nopz"},
                    {999999, 1, "100", "ucse_ucsi"}};
    for (const auto& c : refusals) {
        const BalanceOutcome r = pay->PayGroupBalance(c.group < 0 ? group : c.group, c.reg, M(c.amount), 0);
        EXPECT_EQ(r.messageKey, QString::fromLatin1(c.key));
    }
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(groupBalanceOf(group), expected);

    // The group's lists: the pay-ins newest first, and their sums beside the passes bought on the balance.
    exec(QStringLiteral(
             "INSERT INTO kv_berletek (b_csoport, b_user, b_brutto, b_fizmod, b_allapot, b_eladas) "
             "VALUES (?, ?, 12000, 0, 1, NOW()), (?, 0, 3000, 0, 0, NOW()), (?, 0, 999, 1, 0, NOW())"),
         {group, client, group, group});
    // Of the three passes inserted, the one of 999 has a different b_fizmod and stays out of the
    // list. The other two make 12000 + 3000 = 15000, including the one in state 1, whereas a
    // client's pass sum takes state 0 only.
    DataSet payIns(conn.get()), passes(conn.get());
    ASSERT_TRUE(payIns.open(GroupBalanceLists::PayInsSql(group)));
    ASSERT_TRUE(passes.open(GroupBalanceLists::PassesSql(group)));
    EXPECT_EQ(payIns.recordCount(), 5);
    // Reads the record the list stands on after opening, which is the newest pay-in.
    EXPECT_EQ(payIns.money(QStringLiteral("pt_cash")), M("300.5"));
    EXPECT_EQ(passes.recordCount(), 2);
    const GroupBalanceSums sums = GroupBalanceLists::Sum(&payIns, &passes);
    EXPECT_EQ(sums.payIns, expected);
    EXPECT_EQ(sums.passes, M("15000"));
    EXPECT_EQ(sums.computed(), expected - M("15000"));
    // One pass belongs to a client and the other to no one, so the client's row is looked up by id
    // instead of relying on the order of the list.
    const int own = passes.find(QStringLiteral("u_id"), client);
    ASSERT_GE(own, 0);
    EXPECT_EQ(passes.valueAt(own, QStringLiteral("name")).toString(), QStringLiteral("Kiss Anna"));
}

// ---- What moved a client's balance ---------------------------------------------------------------------

TEST_F(BalanceTest, TheDebtListsHoldWhatMovedTheBalanceAndTheirSums) {
    // One set of lists is loaded twice, first empty and then filled, so the second load must
    // replace both the rows and the sums of the first.
    DataSet penz(conn.get()), bufv(conn.get()), buf(conn.get()), berlv(conn.get()), berl(conn.get());
    DebtSums sums;
    QString err;
    // Nothing moved yet: five empty lists and every sum 0.
    ASSERT_TRUE(DebtLists::Load(client, &penz, &bufv, &buf, &berlv, &berl, &sums, &err)) << err.toStdString();
    for (const DataSet* l : {&penz, &bufv, &buf, &berlv, &berl})
        EXPECT_TRUE(l->isOpen() && l->isEmpty());
    EXPECT_EQ(sums.computed(), Money());

    // Balance items: a pay-in, a pay-out, a reversed pay-in with its counter-row, a manual entry and
    // another client's pay-in.
    ASSERT_TRUE(pay->PayBalance(client, 1, M("1000"), BalancePaymentMode::Cash).ok);
    ASSERT_TRUE(pay->PayBalance(client, 1, M("-200"), BalancePaymentMode::Cash).ok);
    const BalanceOutcome reversed = pay->PayBalance(client, 1, M("500"), BalancePaymentMode::Card);
    ASSERT_TRUE(pay->StornoBalanceEntry(reversed.itemIds[0], 1).ok);
    ASSERT_NE(book->AddManualCash(1, client, M("77"), QStringLiteral("x"), 0), 0);
    ASSERT_TRUE(pay->PayBalance(client2, 1, M("400"), BalancePaymentMode::Cash).ok);
    // Buffet sales: on the balance (a normal one and a reversed one with its counter head), in cash.
    exec(QStringLiteral("INSERT INTO kv_bufehead (bh_id, bh_user, bh_date, bh_kp, bh_storno, bh_stornozott, "
                        "bh_login) VALUES "
                        "(11, ?, '2026-03-01 10:15:00', 0, 0, 0, 'anna'), (12, ?, '2026-03-02 11:00:00', 1, "
                        "0, 0, 'bela'),"
                        "(13, ?, '2026-03-03 12:00:00', 0, 0, 1, 'anna'), (14, ?, '2026-03-04 12:00:00', 0, "
                        "1, 0, 'anna')"),
         {client, client, client, client});
    // Head 11 holds 300 + 200 for the client, and its 5000 belongs to the other client, so the
    // user of each sale counts and not just the head. Head 12 was paid in cash: its 400 is no
    // debt, but its b_visszaforgat of 40 still counts. Heads 13 and 14 are a reversed pair and
    // drop out.
    exec(QStringLiteral(
             "INSERT INTO kv_bufe (b_head, b_userid, b_brutto, b_visszaforgat) VALUES "
             "(11, ?, 300, 20), (11, ?, 200, 10), (12, ?, 400, 40), (13, ?, 999, 99), (14, ?, -999, -99),"
             "(11, ?, 5000, 500)"),
         {client, client, client, client, client, client2});
    // Passes: on the balance in states 0, 1 and 2, one paid in cash, another client's.
    exec(QStringLiteral("INSERT INTO kv_berletmintak (bm_id, bm_name) VALUES (1, 'Havi bérlet')"));
    // Pass 24 was not bought on the balance, so it is missing from the passes, yet its
    // b_visszaforgat of 100 counts. It has no template either and must still be listed, with an
    // empty name. Passes 22 and 23 are listed but stay out of the sum because of their states.
    exec(QStringLiteral("INSERT INTO kv_berletek (b_id, b_minta, b_user, b_brutto, b_visszaforgat, b_fizmod, "
                        "b_allapot, b_eladas, "
                        "b_login) VALUES (21, 1, ?, 6000, 600, 0, 0, '2026-02-01 09:00:00', 'anna'),"
                        "(22, 1, ?, 3000, 300, 0, 1, '2026-02-02 09:00:00', 'anna'),"
                        "(23, 1, ?, 2000, 0, 0, 2, '2026-02-03 09:00:00', 'anna'),"
                        "(24, 0, ?, 5000, 100, 1, 0, '2026-02-04 09:00:00', 'bela'),"
                        "(25, 1, ?, 7000, 700, 0, 0, '2026-02-05 09:00:00', 'anna')"),
         {client, client, client, client, client2});

    ASSERT_TRUE(DebtLists::Load(client, &penz, &bufv, &buf, &berlv, &berl, &sums, &err)) << err.toStdString();
    // Joins one amount column in list order without decimals, so a single comparison checks the
    // rows, their order and their values. The amounts compared this way are whole.
    auto column = [](const DataSet& l, const char* field) {
        QStringList v;
        for (int r = 0; r < l.recordCount(); ++r)
            v << Money::fromVariant(l.valueAt(r, QLatin1String(field))).toString(0);
        return v.join(QLatin1Char(','));
    };
    auto ids = [](const DataSet& l, const char* field) {
        QStringList v;
        for (int r = 0; r < l.recordCount(); ++r)
            v << l.valueAt(r, QLatin1String(field)).toString();
        return v.join(QLatin1Char(','));
    };
    // The reversed 500 and its counter-row are both left out, as are the manual 77 and the other
    // client's 400.
    EXPECT_EQ(column(penz, "o"), QStringLiteral("-200,1000")); // newest first
    EXPECT_EQ(ids(bufv, "bh_id"), QStringLiteral("12,11"));
    EXPECT_EQ(column(bufv, "o"), QStringLiteral("40,30"));
    EXPECT_EQ(ids(buf, "bh_id"), QStringLiteral("11"));
    EXPECT_EQ(column(buf, "o"), QStringLiteral("500"));
    // The date and the time are joined without a separator, which is why the expected text runs
    // them together.
    EXPECT_EQ(ids(buf, "datum") + ids(buf, "ido"), QStringLiteral("2026.03.0110:15"));
    EXPECT_EQ(ids(berlv, "b_id"), QStringLiteral("24,21"));
    EXPECT_EQ(ids(berlv, "bm_name"), QStringLiteral(",Havi bérlet"));
    EXPECT_EQ(ids(berl, "b_id"), QStringLiteral("23,22,21"));
    EXPECT_EQ(ids(berl, "b_allapot"), QStringLiteral("2,1,0"));
    EXPECT_EQ(sums.penz, M("800"));
    EXPECT_EQ(sums.bufv, M("70"));
    EXPECT_EQ(sums.buf, M("500"));
    EXPECT_EQ(sums.berlv, M("700"));
    EXPECT_EQ(sums.berl, M("6000")); // the passes in state 0 only
    // What was paid in or credited, less what was bought: 800 + 70 + 700 - 500 - 6000 = -4930. The
    // sales and passes were inserted directly, so this is not the client's stored balance.
    EXPECT_EQ(sums.computed(), M("-4930"));
}

// ---- Units of work ---------------------------------------------------------------------------------------

struct UnitCase {
    // One unit of work for the kill-point test. The setup must be repeatable and must itself
    // produce the state in "before"; the operation returns whether it succeeded and fills the
    // error text used in failure messages.
    const char* name;
    std::function<void()> setup;
    std::function<bool(QString& error)> operation;
    QString before;
    QString after;
};

TEST_F(BalanceTest, EveryPaymentAndReversalIsWhollyThereOrAbsentAtEveryKillPoint) {
    // Shared between the setup and the operation of the reversal case. The setup empties the items
    // and books a new pay-in, so the id has to be taken again each time and not fixed when the
    // table of cases is built.
    int payIn = 0;
    auto reset = [&](const char* balance) {
        exec(QStringLiteral("DELETE FROM kv_ptetel"));
        setBalance(client, balance);
        exec(QStringLiteral("UPDATE kv_ucsoportok SET ucs_egyenleg = 0"));
    };
    // Packs the state into one text: client balance, group balance, number of items, their sum,
    // number of reversed marks. The aggregates return a row even when the item table is empty, and
    // ifnull turns their NULL into 0, giving for example 100|0|0|0|0.
    auto state = [&] {
        return row(QStringLiteral(
                       "SELECT concat((SELECT u_egyenleg + 0e0 FROM kv_users WHERE u_id = ?), '|', "
                       "(SELECT ucs_egyenleg + 0e0 FROM kv_ucsoportok WHERE ucs_id = ?), '|', count(*), '|', "
                       "ifnull(sum(pt_cash) + 0e0, 0), '|', ifnull(sum(pt_stornozott), 0)) AS s FROM "
                       "kv_ptetel"),
                   {client, group})
            .value("s")
            .toString();
    };
    // Joins the message key and the database error, so a failure message shows the reason
    // whichever of the two was filled.
    auto report = [](const BalanceOutcome& r, QString& error) {
        error = r.messageKey + r.error;
        return r.ok;
    };
    const UnitCase cases[] = {
        {"a mixed pay-in", [&] { reset("100"); },
         [&](QString& error) {
             return report(pay->PayBalance(client, 1, M("1000"), BalancePaymentMode::Mixed,
                                           {{4, M("400")}, {12, M("600")}}),
                           error);
         },
         QStringLiteral("100|0|0|0|0"), QStringLiteral("1100|0|2|1000|0")},
        {"a pay-out", [&] { reset("500"); },
         [&](QString& error) { return report(pay->PayBalance(client, 1, M("-450"), 0), error); },
         QStringLiteral("500|0|0|0|0"), QStringLiteral("50|0|1|-450|0")},
        {"a reversal of a pay-in",
         [&] {
             // The pay-in to be reversed is booked in the setup, so it belongs to the state
             // before: 700|0|1|700|0. The reversal adds a second item that cancels the sum and
             // marks the first, giving 0|0|2|0|1.
             reset("0");
             payIn = pay->PayBalance(client, 1, M("700"), BalancePaymentMode::Transfer).itemIds.value(0);
             ASSERT_NE(payIn, 0);
         },
         [&](QString& error) { return report(pay->StornoBalanceEntry(payIn, 1), error); },
         QStringLiteral("700|0|1|700|0"), QStringLiteral("0|0|2|0|1")},
        {"a group pay-in", [&] { reset("0"); },
         [&](QString& error) { return report(pay->PayGroupBalance(group, 1, M("20000"), 3), error); },
         QStringLiteral("0|0|0|0|0"), QStringLiteral("0|20000|1|20000|0")},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<kvtest::KillRun> runs =
            kvtest::ForEachKillPoint(*conn, c.setup, c.operation, [&](const kvtest::KillRun& run) {
                const std::string where = run.describe().toStdString() + " " + run.error.toStdString();
                // The reported result decides which state must be found. A half-done unit, such as
                // an item without its balance change, matches neither text, and a unit reported as
                // failed must have left nothing behind.
                EXPECT_EQ(state(), run.ok ? c.after : c.before) << where;
                // With the server there, every cut is recovered by running the unit again.
                EXPECT_TRUE(run.ok) << where;
            });
        // A lower limit on the runs, so that the case cannot pass merely because hardly any cut
        // was tried.
        EXPECT_GE(runs.size(), 6);
    }
}

} // namespace
