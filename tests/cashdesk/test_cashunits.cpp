// The cash book's units with the desk's connection cut at every point (before each statement, before
// COMMIT, and after COMMIT with its answer lost): a sale booked with its document, a manual entry
// reversed, a document's reversal linked by MarkStorno; all or nothing, reported as it happened; and a
// second desk booking on the same register while the first is cut again and again.

#include "cashfixture.h"

#include "killhelper.h"

#include <QThread>
#include <atomic>

namespace {

// Runs each unit of work through kvtest::ForEachKillPoint and compares what the database holds
// with what the unit reported. A case brings its own setup, the operation to be cut, and a query
// that condenses the tables into one string, to be matched against before or after. The cases
// share the id of the entry under test, which setup stores and the operation and state query then
// read. The last test has no such table: it lets a second thread book on the same register and
// compares the row counts of both desks at the end.
struct UnitCase {
    const char* name;
    std::function<void()> setup;
    std::function<bool(QString& error)> operation;
    std::function<QString()> state;
    QString before;
    QString after;
};

// The query has to name its single column s. It is read through DbRow, which is not handed the
// connection being cut.
QString state(const QString& sql, const QVariantList& values = {}) {
    return DbRow(sql, values).value(QStringLiteral("s")).toString();
}

TEST_F(CashBookTest, EveryBookingAndReversalUnitIsWhollyThereOrAbsentAtEveryKillPoint) {
    int entry = 0;
    // Empties the items before booking, so the state strings can give absolute counts. The ASSERT
    // leaves only this lambda, not the test.
    auto freshEntry = [&](const std::function<int()>& booking) {
        exec(QStringLiteral("DELETE FROM kv_ptetel"));
        entry = booking();
        ASSERT_NE(entry, 0);
    };
    const UnitCase cases[] = {
        {"a pass sold and paid in two parts",
         [&] {
             exec(QStringLiteral("DELETE FROM kv_ptetel"));
             exec(QStringLiteral("DELETE FROM kv_berletek"));
         },
         [&](QString& error) {
             return RunInTransaction(
                 *conn,
                 [&](Transaction&) {
                     // The register is locked before anything is written; a zero ends the unit
                     // with no pass inserted.
                     if (book->LockRegister(1) == 0)
                         return false;
                     QString e;
                     if (!conn->run(Sql("INSERT INTO kv_berletek (b_user) VALUES (?)", {client}), nullptr,
                                    &e))
                         return false;
                     DataSet q(conn.get());
                     // LAST_INSERT_ID belongs to the connection, so other desks cannot disturb it,
                     // but it must be read before the two bookings insert rows of their own.
                     if (!q.open(Sql("SELECT LAST_INSERT_ID() AS id"), &e))
                         return false;
                     const int pass = q.toInt(QStringLiteral("id"));
                     return book->AddPassCash(1, client, M("6000"), QStringLiteral("-"), pass) != 0 &&
                            book->AddPassCard(1, client, M("3000"), QStringLiteral("-"), pass) != 0;
                 },
                 error);
         },
         [] {
             // After success this reads 1|2|9000.0000|1: one pass, two items, 6000 + 3000, and a
             // minimum of 1 only if both items point to that pass. The ifnull calls matter on
             // empty tables, where sum and min are NULL and would turn the whole concat into NULL.
             return state(QStringLiteral(
                 "SELECT concat((SELECT count(*) FROM kv_berletek), '|', count(*), '|', ifnull(sum(pt_cash), "
                 "0), '|', "
                 "ifnull(min(pt_okid = (SELECT max(b_id) FROM kv_berletek)), '-')) AS s FROM kv_ptetel"));
         },
         QStringLiteral("0|0|0|-"), QStringLiteral("1|2|9000.0000|1")},
        {"a manual entry reversed",
         [&] {
             freshEntry([&] { return book->AddManualCash(1, client, M("5000"), QStringLiteral("x"), 0); });
         },
         [&](QString& error) {
             // Called without a surrounding transaction, so the method itself has to keep the
             // counter-entry and the mark on the original together.
             const int id = book->StornoManualEntry(entry, 1);
             error = book->lastMessageKey() + book->lastError();
             return id != 0;
         },
         [&] {
             // A finished reversal gives 2|0.0000|1|1: 5000 and -5000 cancel out, one row is
             // marked reversed, and one row names the entry as its predecessor.
             return state(
                 QStringLiteral("SELECT concat(count(*), '|', sum(pt_cash), '|', sum(pt_stornozott), '|', "
                                "ifnull(sum(pt_elozmeny = ?), 0)) AS s FROM kv_ptetel"),
                 {entry});
         },
         QStringLiteral("1|5000.0000|0|0"), QStringLiteral("2|0.0000|1|1")},
        {"a sale's item reversed by its document's screen",
         [&] {
             freshEntry([&] { return book->AddBuffetCard(1, client, M("1500"), QStringLiteral("-"), 31); });
         },
         [&](QString& error) {
             return RunInTransaction(
                 *conn,
                 [&](Transaction&) {
                     CashItem item;
                     // LockForReversal also fills item, from which the counter-item below takes
                     // its register, client, amount, text and document.
                     if (book->LockRegister(1) == 0 || !book->LockForReversal(entry, &item))
                         return false;
                     const int reg = book->ReversalRegister(item.registerId, 1);
                     const int counter = reg == 0 ? 0
                                                  : book->AddBuffetCard(reg, item.clientId, -item.amount,
                                                                        item.text, item.documentId);
                     // The link can only be made once the counter-item has its id. If it fails,
                     // the unit returns false, so that the counter-item does not stay behind
                     // unlinked.
                     return counter != 0 && book->MarkStorno(entry, counter);
                 },
                 error);
         },
         [&] {
             return state(
                 QStringLiteral("SELECT concat(count(*), '|', sum(pt_cash), '|', sum(pt_stornozott), '|', "
                                "sum(pt_storno), '|', ifnull(sum(pt_elozmeny = ?), 0)) AS s FROM kv_ptetel"),
                 {entry});
         },
         QStringLiteral("1|1500.0000|0|0|0"), QStringLiteral("2|0.0000|1|1|1")},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<kvtest::KillRun> runs =
            kvtest::ForEachKillPoint(*conn, c.setup, c.operation, [&](const kvtest::KillRun& run) {
                const std::string where = run.describe().toStdString() + " " + run.error.toStdString();
                // What is stored is what was reported; with the server there, every cut is recovered by
                // running the unit again.
                EXPECT_EQ(c.state(), run.ok ? c.after : c.before) << where;
                EXPECT_TRUE(run.ok) << where;
            });
        // The checks sit in the callback, so a helper that found no kill points would pass
        // unnoticed without this lower bound.
        EXPECT_GE(runs.size(), 8);
    }
}

TEST_F(CashBookTest, ASecondDeskBooksOnTheRegisterWhileTheFirstIsCutAgainAndAgain) {
    std::atomic<bool> done{false};
    std::atomic<int> secondBooked{0}, secondFailed{0};
    // The second desk opens its own connection inside its thread and books for client2, so its
    // rows can be told apart from the first desk's.
    QThread* second = QThread::create([&] {
        auto c = kvtest::OpenRoot();
        CashBook other(*c, desk);
        while (!done.load()) {
            if (other.AddBuffetCash(1, client2, M("1"), QStringLiteral("-"), 0) != 0)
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
            const bool ok = book->AddManualCash(1, client, M("1000"), QStringLiteral("-"), 0) != 0;
            error = book->lastError();
            return ok;
        },
        [&](const kvtest::KillRun& run) {
            EXPECT_TRUE(run.ok) << run.describe().toStdString();
            firstBooked += run.ok ? 1 : 0;
        });
    // The flag must be set before wait, as the loop has no other end, and the thread must have
    // finished before it is deleted and the variables it captured go away.
    done = true;
    second->wait();
    delete second;
    // The second desk may have to wait for a register lock held by a cut unit, but no booking of
    // its own may fail.
    EXPECT_EQ(secondFailed.load(), 0);
    EXPECT_GT(secondBooked.load(), 0);
    // A unit repeated although its COMMIT had gone through would leave more rows than were
    // reported; a lost one would leave fewer.
    EXPECT_EQ(count("pt_uid = ?", {client}), firstBooked);
    EXPECT_EQ(count("pt_uid = ?", {client2}), secondBooked.load());
}

} // namespace
