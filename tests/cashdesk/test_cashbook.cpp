// The cash book's writers, its register test and its reversals, on the real database: every row that
// a writer books, a closed register that refuses inside the caller's unit, a closing that another
// connection commits meanwhile, and reversals made twice or by two desks at once.

#include "cashfixture.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>

namespace {

using ClientWriter = int (CashBook::*)(int, int, Money, const QString&, int);

struct WriterCase {
    const char* name;
    ClientWriter writer;
    int type;
    bool group;
};

#define KV_WRITER(name, type, group)                                                                         \
    { #name, &CashBook::name, type, group }
const WriterCase Writers[] = {
    KV_WRITER(AddManualCash, 3, false),
    KV_WRITER(AddBuffetCash, 2, false),
    KV_WRITER(AddBuffetCard, 7, false),
    KV_WRITER(AddBuffetHealthFund, 8, false),
    KV_WRITER(AddBuffetTransfer, 19, false),
    KV_WRITER(AddBuffetVoucher, 20, false),
    KV_WRITER(AddBuffetHolidayCheque, 26, false),
    KV_WRITER(AddReceiptCash, 6, false),
    KV_WRITER(AddReceiptTransfer, 11, false),
    KV_WRITER(AddPassCash, 1, false),
    KV_WRITER(AddPassCard, 9, false),
    KV_WRITER(AddPassHealthFund, 10, false),
    KV_WRITER(AddPassTransfer, 17, false),
    KV_WRITER(AddPassVoucher, 18, false),
    KV_WRITER(AddPassHolidayCheque, 25, false),
    KV_WRITER(AddBalanceCash, 4, false),
    KV_WRITER(AddBalancePayout, 5, false),
    KV_WRITER(AddBalanceCard, 12, false),
    KV_WRITER(AddBalanceHealthFund, 13, false),
    KV_WRITER(AddBalanceTransfer, 21, false),
    KV_WRITER(AddBalanceVoucher, 22, false),
    KV_WRITER(AddBalanceHolidayCheque, 27, false),
    KV_WRITER(AddGroupPassCash, 1, true),
    KV_WRITER(AddGroupPassCard, 9, true),
    KV_WRITER(AddGroupPassHealthFund, 10, true),
    KV_WRITER(AddGroupPassTransfer, 17, true),
    KV_WRITER(AddGroupPassVoucher, 18, true),
    KV_WRITER(AddGroupPassHolidayCheque, 25, true),
    KV_WRITER(AddGroupBalanceCash, 14, true),
    KV_WRITER(AddGroupBalanceCard, 15, true),
    KV_WRITER(AddGroupBalanceHealthFund, 16, true),
    KV_WRITER(AddGroupBalanceTransfer, 23, true),
    KV_WRITER(AddGroupBalanceVoucher, 24, true),
};
#undef KV_WRITER

TEST_F(CashBookTest, EveryWriterBooksItsTypeForItsPartyWithTheExactAmountAndItsDirection) {
    ASSERT_EQ(std::size(Writers), 33u);
    struct Amount {
        const char* text;
        const char* stored;
        int direction;
    };
    const Amount amounts[] = {{"0", "0.0000", 1},
                              {"-0.0001", "-0.0001", 0},
                              {"0.0001", "0.0001", 1},
                              {"-12345678.9876", "-12345678.9876", 0}};
    desk.clubId = 4; // the desk's club, not the register's
    book->setDesk(desk);
    int n = 0;
    for (const WriterCase& w : Writers) {
        for (const Amount& a : amounts) {
            SCOPED_TRACE(std::string(w.name) + " " + a.text);
            const int party = w.group ? group : client;
            const QString text = QStringLiteral("tétel %1 'idéz\\őjel'").arg(++n);
            const int id = (book.get()->*w.writer)(1, party, M(a.text), text, 77);
            ASSERT_NE(id, 0) << book->lastError().toStdString();
            const QVariantMap r = item(id);
            EXPECT_EQ(r.value("pt_type").toInt(), w.type);
            EXPECT_EQ(r.value("pt_cash").toString(), QString::fromLatin1(a.stored));
            EXPECT_EQ(r.value("pt_irany").toInt(), a.direction);
            EXPECT_EQ(r.value("pt_uid").isNull(), w.group);
            EXPECT_EQ(r.value("pt_ucsop").isNull(), !w.group);
            EXPECT_EQ(r.value(w.group ? "pt_ucsop" : "pt_uid").toInt(), party);
            EXPECT_EQ(r.value("pt_login").toString(), QStringLiteral("anna"));
            EXPECT_EQ(r.value("pt_mire").toString(), text);
            EXPECT_EQ(r.value("pt_okid").toInt(), 77);
            EXPECT_EQ(r.value("pt_penztar").toInt(), 1);
            EXPECT_EQ(r.value("kv_klubid").toInt(), 4);
            EXPECT_EQ(r.value("pt_nyitasid").toInt(), opening1);
            EXPECT_EQ(r.value("pt_storno").toInt(), 0);
            EXPECT_EQ(r.value("pt_stornozott").toInt(), 0);
            EXPECT_TRUE(r.value("pt_elozmeny").isNull());
            EXPECT_TRUE(r.value("pt_kovetkezmeny").isNull());
            EXPECT_FALSE(r.value("pt_date").toDateTime().isNull());
        }
    }
    // Party 0 is nobody: both party columns NULL (a goods receipt's items, for one).
    const int nobody = book->AddReceiptCash(1, 0, M("-5000"), QStringLiteral("-"), 12);
    const int noGroup = book->AddGroupBalanceCash(1, 0, M("100"), QStringLiteral("-"), 0);
    for (int id : {nobody, noGroup}) {
        ASSERT_NE(id, 0);
        EXPECT_TRUE(item(id).value("pt_uid").isNull());
        EXPECT_TRUE(item(id).value("pt_ucsop").isNull());
    }
    // A code outside the table books nothing.
    EXPECT_EQ(book->AddEntry(1, client, M("1"), QStringLiteral("x"), 28, 0), 0);
    EXPECT_EQ(book->AddEntry(1, client, M("1"), QStringLiteral("x"), 0, 0), 0);
    EXPECT_EQ(count(), 33 * 4 + 2);
}

// Books on a register inside a unit of the caller that writes a row of its own first (a pass sold).
struct UnitOutcome {
    bool committed;
    int itemId;
    QString key;
};

TEST_F(CashBookTest, AClosedOrUnknownRegisterRefusesAndTheCallersWholeUnitRollsBack) {
    struct Case {
        const char* name;
        int registerId;
        const char* key;
    };
    const Case cases[] = {
        {"closed after a shift", 2, "e_pznn"},
        {"never opened", 3, "e_pznn"},
        {"no such register", 99, "e_pznn"},
        {"no register", 0, "e_nopz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called on its own.
        EXPECT_EQ(book->AddPassCash(c.registerId, client, M("9000"), QStringLiteral("-"), 0), 0);
        EXPECT_EQ(book->lastMessageKey(), QString::fromLatin1(c.key));
        // Inside a caller's unit: the caller's own row goes with it.
        QString err;
        int itemId = -1;
        const bool committed = RunInTransaction(
            *conn,
            [&](Transaction&) {
                QString e;
                if (!conn->run(Sql("INSERT INTO kv_berletek (b_user) VALUES (?)", {client}), nullptr, &e))
                    return false;
                itemId = book->AddPassCard(c.registerId, client, M("9000"), QStringLiteral("-"), 0);
                return itemId != 0;
            },
            err);
        EXPECT_FALSE(committed);
        EXPECT_EQ(itemId, 0);
        EXPECT_EQ(book->lastMessageKey(), QString::fromLatin1(c.key));
        EXPECT_EQ(conn->transactionDepth(), 0);
    }
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(row("SELECT count(*) AS c FROM kv_berletek").value("c").toInt(), 0);

    // A read-only database books nothing and says so.
    conn->setReadOnly(true);
    EXPECT_EQ(book->AddPassCash(1, client, M("9000"), QStringLiteral("-"), 0), 0);
    EXPECT_EQ(book->lastMessageKey(), QStringLiteral("db_rosave"));
    conn->setReadOnly(false);
    EXPECT_EQ(count(), 0);
    // An amount beyond its column is refused by the book, not by the server.
    for (const char* amount : {"100000000000", "-100000000000"}) {
        EXPECT_EQ(book->AddManualCash(1, client, M(amount), QStringLiteral("x"), 0), 0) << amount;
        EXPECT_EQ(book->lastMessageKey(), QStringLiteral("ossz_tulnagy")) << amount;
        EXPECT_TRUE(book->lastError().isEmpty()) << book->lastError().toStdString();
    }
    EXPECT_EQ(count(), 0);

    // An opening after the closing opens it again: the item goes under the new opening.
    const int opening = openRegister(2);
    const int id = book->AddPassCash(2, client, M("9000"), QStringLiteral("-"), 0);
    ASSERT_NE(id, 0);
    EXPECT_EQ(item(id).value("pt_nyitasid").toInt(), opening);
}

TEST_F(CashBookTest, TheRegisterTestSeesAClosingCommittedAfterTheUnitsFirstRead) {
    // The unit has read the register's state already (its snapshot says open); another desk closes the
    // register and commits; the booking must see the closing, not the snapshot.
    QString err;
    QString stateInSnapshot;
    int itemId = -1;
    EXPECT_FALSE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            DataSet q(conn.get());
            q.open(Sql("SELECT pz_nyitas FROM kv_pzaras WHERE pz_penztar = 1 ORDER BY pz_id DESC LIMIT 1"));
            stateInSnapshot = q.str(QStringLiteral("pz_nyitas"));
            auto other = kvtest::OpenRoot();
            QString e;
            EXPECT_TRUE(other->run(Sql("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) "
                                       "VALUES (NOW(), 0, 1, 1)"),
                                   nullptr, &e))
                << e.toStdString();
            q.open(Sql("SELECT pz_nyitas FROM kv_pzaras WHERE pz_penztar = 1 ORDER BY pz_id DESC LIMIT 1"));
            EXPECT_EQ(q.str(QStringLiteral("pz_nyitas")), stateInSnapshot); // the plain read is stale
            itemId = book->AddBuffetCash(1, client, M("450"), QStringLiteral("-"), 0);
            return itemId != 0;
        },
        err));
    EXPECT_EQ(stateInSnapshot, QStringLiteral("1"));
    EXPECT_EQ(itemId, 0);
    EXPECT_EQ(book->lastMessageKey(), QStringLiteral("e_pznn"));
    EXPECT_EQ(count(), 0);
}

// Runs a function on a connection of its own in a thread of its own.
class Desk : public QThread {
public:
    explicit Desk(std::function<void(DbConnection&)> work) : m_work(std::move(work)) {}
    void run() override {
        auto c = kvtest::OpenRoot();
        m_work(*c);
    }

private:
    std::function<void(DbConnection&)> m_work;
};

// The closing of another issue's screen, as it locks: the register's row exclusively, then its row.
bool closeUnderLock(DbConnection& c, int registerId, QSemaphore* locked = nullptr, QSemaphore* go = nullptr) {
    QString err;
    return RunInTransaction(
        c,
        [&](Transaction&) {
            CashBook closer(c, DeskInfo{});
            if (closer.LockRegister(registerId, CashBook::Lock::Exclusive) == 0)
                return false;
            if (locked)
                locked->release();
            if (go)
                go->acquire();
            QString e;
            return c.run(Sql("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) "
                             "VALUES (NOW(), 0, ?, 1)",
                             {registerId}),
                         nullptr, &e);
        },
        err);
}

TEST_F(CashBookTest, ABookingWhileAnotherDeskClosesLandsInTheOpenShiftOrIsRefused) {
    // 1. The booking unit runs first: the closing waits for it, and the item is in the closed shift.
    {
        QString err;
        std::atomic<bool> closed{false};
        QSemaphore started;
        Desk closer([&](DbConnection& c) {
            started.release();
            closed = closeUnderLock(c, 1);
        });
        int id = 0;
        EXPECT_TRUE(RunInTransaction(
            *conn,
            [&](Transaction&) {
                id = book->AddBuffetCash(1, client, M("100"), QStringLiteral("-"), 0);
                closer.start();
                started.acquire();
                QThread::msleep(300); // the closing now waits for the register's row
                EXPECT_FALSE(closed);
                return id != 0;
            },
            err));
        closer.wait();
        EXPECT_TRUE(closed);
        EXPECT_EQ(item(id).value("pt_nyitasid").toInt(), opening1);
        // The closing came after the item: the next booking is refused.
        EXPECT_EQ(book->AddBuffetCash(1, client, M("100"), QStringLiteral("-"), 0), 0);
        EXPECT_EQ(book->lastMessageKey(), QStringLiteral("e_pznn"));
    }
    // 2. The closing holds the register first: the booking waits, then is refused.
    openRegister(1);
    {
        QSemaphore locked, go;
        std::atomic<bool> closed{false};
        Desk closer([&](DbConnection& c) { closed = closeUnderLock(c, 1, &locked, &go); });
        closer.start();
        locked.acquire();
        int id = -1;
        QString key;
        Desk booker([&](DbConnection& c) {
            CashBook other(c, desk);
            id = other.AddBuffetCash(1, client2, M("200"), QStringLiteral("-"), 0);
            key = other.lastMessageKey();
        });
        booker.start();
        QThread::msleep(300);
        EXPECT_FALSE(booker.isFinished()); // waiting for the closing
        go.release();
        closer.wait();
        booker.wait();
        EXPECT_TRUE(closed);
        EXPECT_EQ(id, 0);
        EXPECT_EQ(key, QStringLiteral("e_pznn"));
    }
    EXPECT_EQ(count(), 1);
}

TEST_F(CashBookTest, AManualEntryIsReversedOnItsRegisterTheScreensOrNowhere) {
    // Booked on register 1 while open.
    const int first = book->AddManualCash(1, client, M("5000"), QStringLiteral("kölcsön"), 0);
    const int second = book->AddManualCash(1, client2, M("-2500"), QStringLiteral("posta"), 0);
    const int third = book->AddManualCash(1, client, M("700"), QStringLiteral("jatt"), 0);
    ASSERT_TRUE(first && second && third);

    // 1. Its register still open: the counter-row goes there, whatever the screen shows.
    DeskInfo other = desk;
    other.login = QStringLiteral("bela");
    other.clubId = 2;
    CashBook reverser(*conn, other);
    const int s1 = reverser.StornoManualEntry(first, 3);
    ASSERT_NE(s1, 0) << reverser.lastError().toStdString();
    QVariantMap r = item(s1);
    EXPECT_EQ(r.value("pt_type").toInt(), 5);
    EXPECT_EQ(r.value("pt_cash").toString(), QStringLiteral("-5000.0000"));
    EXPECT_EQ(r.value("pt_irany").toInt(), 0);
    EXPECT_EQ(r.value("pt_uid").toInt(), client);
    EXPECT_EQ(r.value("pt_mire").toString(), QStringLiteral("kölcsön"));
    EXPECT_EQ(r.value("pt_login").toString(), QStringLiteral("bela"));
    EXPECT_EQ(r.value("kv_klubid").toInt(), 2);
    EXPECT_EQ(r.value("pt_penztar").toInt(), 1);
    EXPECT_EQ(r.value("pt_nyitasid").toInt(), opening1);
    EXPECT_EQ(r.value("pt_storno").toInt(), 1);
    EXPECT_EQ(r.value("pt_stornozott").toInt(), 0);
    EXPECT_EQ(r.value("pt_elozmeny").toInt(), first);
    r = item(first);
    EXPECT_EQ(r.value("pt_stornozott").toInt(), 1);
    EXPECT_EQ(r.value("pt_kovetkezmeny").toInt(), s1);
    EXPECT_EQ(r.value("pt_storno").toInt(), 0);

    // Twice, or a reversal reversed: "er_pzs", nothing written.
    EXPECT_EQ(reverser.StornoManualEntry(first, 1), 0);
    EXPECT_EQ(reverser.lastMessageKey(), QStringLiteral("er_pzs"));
    EXPECT_EQ(reverser.ReverseByCopy(s1, 1), 0);
    EXPECT_EQ(reverser.lastMessageKey(), QStringLiteral("er_pzs"));

    // 2. Its register closed since: the counter-row goes on the screen's open register, in that shift.
    closeRegister(1);
    const int opening2 = openRegister(2);
    const int s2 = reverser.StornoManualEntry(second, 2);
    ASSERT_NE(s2, 0) << reverser.lastError().toStdString();
    r = item(s2);
    EXPECT_EQ(r.value("pt_penztar").toInt(), 2);
    EXPECT_EQ(r.value("pt_nyitasid").toInt(), opening2);
    EXPECT_EQ(r.value("pt_cash").toString(), QStringLiteral("2500.0000"));
    EXPECT_EQ(r.value("pt_irany").toInt(), 1);

    // 3. Neither open: refused, nothing written, the entry stays as it was.
    const int before = count();
    EXPECT_EQ(reverser.StornoManualEntry(third, 3), 0);
    EXPECT_EQ(reverser.lastMessageKey(), QStringLiteral("e_pznn"));
    EXPECT_EQ(count(), before);
    EXPECT_EQ(item(third).value("pt_stornozott").toInt(), 0);

    // Only a manual entry is reversed as one.
    const int pass = book->AddPassCash(2, client, M("9000"), QStringLiteral("-"), 5);
    EXPECT_EQ(reverser.StornoManualEntry(pass, 2), 0);
    EXPECT_EQ(item(pass).value("pt_stornozott").toInt(), 0);
}

TEST_F(CashBookTest, TwoDesksReversingOneItemBookOneCounterRow) {
    const int entry = book->AddManualCash(1, client, M("1200"), QStringLiteral("-"), 0);
    ASSERT_NE(entry, 0);
    // Desk A holds the item locked for its reversal while desk B starts the same reversal.
    QString err;
    int b = -1;
    QString bKey;
    Desk deskB([&](DbConnection& c) {
        CashBook other(c, desk);
        b = other.StornoManualEntry(entry, 1);
        bKey = other.lastMessageKey();
    });
    int a = 0;
    EXPECT_TRUE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            CashItem it;
            if (!book->LockForReversal(entry, &it))
                return false;
            deskB.start();
            QThread::msleep(300);
            EXPECT_FALSE(deskB.isFinished());
            a = book->StornoManualEntry(entry, 1);
            return a != 0;
        },
        err))
        << err.toStdString();
    deskB.wait();
    EXPECT_NE(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(bKey, QStringLiteral("er_pzs"));
    EXPECT_EQ(count("pt_elozmeny = ?", {entry}), 1);

    // The database itself refuses a second counter-row of one item.
    QString dup;
    EXPECT_FALSE(
        conn->run(Sql("INSERT INTO kv_ptetel (pt_penztar, pt_nyitasid, pt_elozmeny) VALUES (1, ?, ?)",
                      {opening1, entry}),
                  nullptr, &dup));
    EXPECT_TRUE(dup.contains(QLatin1String("Duplicate"))) << dup.toStdString();
}

TEST_F(CashBookTest, MarkStornoLinksAPairOnceAndRefusesLinkedRows) {
    const int sale = book->AddBuffetCard(1, client, M("1500"), QStringLiteral("-"), 31);
    const int counter = book->AddBuffetCard(1, client, M("-1500"), QStringLiteral("-"), 31);
    const int other = book->AddBuffetCard(1, client, M("-1500"), QStringLiteral("-"), 31);
    EXPECT_FALSE(book->MarkStorno(sale, sale));
    EXPECT_EQ(book->lastMessageKey(), QStringLiteral("er_pzs"));
    EXPECT_FALSE(book->MarkStorno(sale, 999999));
    EXPECT_FALSE(book->lastError().isEmpty());

    ASSERT_TRUE(book->MarkStorno(sale, counter)) << book->lastError().toStdString();
    EXPECT_EQ(item(sale).value("pt_kovetkezmeny").toInt(), counter);
    EXPECT_EQ(item(sale).value("pt_stornozott").toInt(), 1);
    EXPECT_EQ(item(counter).value("pt_elozmeny").toInt(), sale);
    EXPECT_EQ(item(counter).value("pt_storno").toInt(), 1);

    // The reversed item again, the reversal as an item, the reversal as a counter-row: all refused, and
    // the refusal rolls the caller's unit back (the third row booked in it is gone).
    for (auto [reversed, reversing] :
         {std::pair{sale, other}, std::pair{counter, other}, std::pair{other, counter}}) {
        QString err;
        int extra = 0;
        EXPECT_FALSE(RunInTransaction(
            *conn,
            [&](Transaction&) {
                extra = book->AddBuffetCard(1, client, M("1"), QStringLiteral("-"), 0);
                return book->MarkStorno(reversed, reversing);
            },
            err));
        EXPECT_EQ(book->lastMessageKey(), QStringLiteral("er_pzs"));
        EXPECT_TRUE(item(extra).isEmpty());
    }
    EXPECT_EQ(item(other).value("pt_storno").toInt(), 0);
    EXPECT_TRUE(item(other).value("pt_elozmeny").isNull());
}

TEST_F(CashBookTest, ListsAreToldAfterTheCommitAndNeverOfARolledBackUnit) {
    int told = 0;
    const int handle = CashBook::AddBookedListener([&](DbConnection&) { ++told; });
    QString err;
    EXPECT_TRUE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            book->AddManualCash(1, client, M("1"), QStringLiteral("-"), 0);
            EXPECT_EQ(told, 0);
            return true;
        },
        err));
    EXPECT_GE(told, 1);
    const int afterCommit = told;
    EXPECT_FALSE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            book->AddManualCash(1, client, M("1"), QStringLiteral("-"), 0);
            return false;
        },
        err));
    EXPECT_EQ(told, afterCommit);
    CashBook::RemoveBookedListener(handle);
    book->AddManualCash(1, client, M("1"), QStringLiteral("-"), 0);
    EXPECT_EQ(told, afterCommit);
}

} // namespace
