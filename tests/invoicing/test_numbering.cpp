// Invoice numbers: per series and club, without a duplicate or a gap under two desks, rolled-back saves
// and lost connections; one pass invoiced at two desks at once ends on one invoice.

#include "fixture.h"

#include "killhelper.h"
#include "transaction.h"

#include <QSemaphore>
#include <QThread>
#include <thread>

namespace {

class NumberingTest : public InvoiceTest {
protected:
    // The numbers of the invoices of a series in a club, in order.
    QList<int> numbers(int series, int club) {
        DataSet q(db.get());
        // The series comes from the number register and the number from the header, joined on both
        // id and number. An invoice whose two records disagree drops out and shows as a gap, while
        // a number given twice appears twice, so comparing with 1 to n detects either error.
        EXPECT_TRUE(
            q.open(Sql(QStringLiteral("SELECT f.szla_szam FROM kv_szla_fej f JOIN kv_szla_szam s ON "
                                      "s.szla_sz_szla_id = f.szla_id AND s.szla_sz_szam = f.szla_szam WHERE "
                                      "s.szla_sz_sorszamtip = ? AND s.kv_klubid = ? ORDER BY f.szla_szam"),
                       {series, club})));
        QList<int> n;
        for (int r = 0; r < q.recordCount(); ++r)
            n << q.valueAt(r, 0).toInt();
        return n;
    }
    // The expected list for a sequence without gaps; for n = 0 it is empty.
    static QList<int> oneTo(int n) {
        QList<int> l;
        for (int i = 1; i <= n; ++i)
            l << i;
        return l;
    }
};

// A sequence belongs to a pair of series and club, and a type merely points to its series. The
// saves are mixed on purpose, so that a counter kept per type, or shared by clubs, would give a
// wrong number within the first few.
TEST_F(NumberingTest, NumbersRunPerSeriesAndClubAndTypesOfOneSeriesShareThem) {
    const int shared = insert(QStringLiteral("INSERT INTO kv_szla_tipus (tipus_nev, tipus_fizmod, "
                                             "tipus_sorszamoszto) VALUES ('Előleg', 1, 1)"));
    InvoiceService club1(*db, desk);
    InvoiceService club2(*db, deskOf(QStringLiteral("anna"), QStringLiteral("pult1"), 2));
    // With no number given yet in this series and club, the preview is 1.
    EXPECT_EQ(club1.NextCounter(1), 1);
    struct Save {
        InvoiceService* desk;
        int type;
        int number;
    };
    // In club 1, series 1 is used by type 1 and the shared type in turn and gives 1, 2, 3 and 4,
    // while type 2 counts its own 1 and 2 in between. Club 2 starts at 1 again in both series.
    const Save saves[] = {{&club1, 1, 1},      {&club1, shared, 2}, {&club1, 2, 1},
                          {&club2, shared, 1}, {&club1, 1, 3},      {&club2, 1, 2},
                          {&club2, 2, 1},      {&club1, 2, 2},      {&club1, shared, 4}};
    for (const Save& s : saves) {
        // Each save gets a new pass, because one that is already on an invoice would be refused on
        // staging.
        const SaveResult r = saveOne(*s.desk, addPass(), 0, header(s.type, 1));
        ASSERT_TRUE(r.ok) << r.error.toStdString() << r.messageKey.toStdString();
        EXPECT_EQ(r.number, s.number) << "type " << s.type << " club " << s.desk->desk().clubId;
    }
    EXPECT_EQ(numbers(1, 1), oneTo(4));
    EXPECT_EQ(numbers(2, 1), oneTo(2));
    EXPECT_EQ(numbers(1, 2), oneTo(2));
    EXPECT_EQ(numbers(2, 2), oneTo(1));
    // The preview is the next number; it is not taken.
    EXPECT_EQ(club1.NextCounter(1), 5);
    EXPECT_EQ(club1.NextCounter(1), 5);
    // A series that has no numbers yet previews 1 and not an error.
    EXPECT_EQ(club2.NextCounter(7), 1);
}

TEST_F(NumberingTest, ASeriesWithoutACounterGoesOnFromTheGreatestNumberGiven) {
    // Numbers given before the counter existed (or with its row lost).
    exec(Sql(QStringLiteral("INSERT INTO kv_szla_szam (szla_sz_szam, szla_sz_sorszamtip, kv_klubid) VALUES "
                            "(40, 1, 1), (41, 1, 1), (77, 1, 2), (90, 2, 1)")));
    InvoiceService svc(*db, desk);
    // Only 40 and 41 belong to series 1 in club 1, so the next is 42. Ignoring the club would give
    // 78, and ignoring the series would give 91.
    EXPECT_EQ(svc.NextCounter(1), 42);
    const SaveResult r = saveOne(svc, addPass(), addSaleLine());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.number, 42);
    // The save has also created the missing counter row, set to the number it gave, so later saves
    // can go on from it.
    EXPECT_EQ(count(QStringLiteral("SELECT szs_utolso FROM kv_szla_sorozat WHERE szs_sorszamtip = 1 AND "
                                   "kv_klubid = 1")),
              42);

    // A number is given only inside a unit.
    EXPECT_EQ(svc.AllocateInvoiceNumber(1, r.invoiceId), 0);
    EXPECT_FALSE(svc.lastError().isEmpty());
}

// Two threads act as two desks that compete for the counter of the same series and club.
// Rolled-back saves are mixed in because a number taken and not returned would leave a gap, and
// one returned after the other desk has moved on would be given twice.
TEST_F(NumberingTest, TwoDesksSavingAtOnceWithEverySeventhRolledBackLeaveNoDuplicateAndNoGap) {
    constexpr int perDesk = 500;
    // The items of both desks, written before they start.
    QList<int> passes[2], lines[2];
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < perDesk; ++i) {
            passes[d] << addPass();
            lines[d] << addSaleLine();
        }
    // The counter row is there before the threads start, so both compete for one existing row from
    // their first save.
    InvoiceService(*db, desk).EnsureCounter(1);
    // Each thread writes just its own element of these arrays, so no lock is needed; they are read
    // after the join.
    int saved[2] = {0, 0};
    QString failures[2];
    auto run = [&](int d) {
        // Each thread opens its own connection, since Qt allows a database connection to be used
        // only in the thread that created it.
        auto conn = kvtest::OpenRoot();
        InvoiceService svc(*conn, deskOf(d ? QStringLiteral("bela") : QStringLiteral("anna"),
                                         QStringLiteral("pult%1").arg(d + 1), 1));
        for (int i = 0; i < perDesk; ++i) {
            const StageResult a = svc.AddPassLine(passes[d][i], 1);
            const StageResult b = a.ok ? svc.AddBuffetLine(lines[d][i], 1, 1) : a;
            if (!b.ok) {
                failures[d] = QStringLiteral("staging %1: ").arg(i) + b.error + b.messageKey;
                return;
            }
            if (i % 7 == 6) {
                // A save that fails after taking its number rolls the number back with it.
                QString error;
                int taken = 0;
                // Returning false makes the unit roll back, here after a header has been inserted
                // and a number taken for it. LAST_INSERT_ID is kept per connection, so the other
                // desk's inserts cannot disturb it.
                svc.RunNumberedUnit(
                    [&](Transaction&) {
                        DbConnection& c = svc.connection();
                        if (!c.run(Sql(QStringLiteral("INSERT INTO kv_szla_fej (szla_tipus_id, szla_fiz_mod, "
                                                      "kv_klubid) VALUES (1, 1, 1)"))))
                            return false;
                        QSqlQuery* q = nullptr;
                        c.run(Sql(QStringLiteral("SELECT LAST_INSERT_ID()")), &q);
                        taken = q && q->next() ? svc.AllocateInvoiceNumber(1, q->value(0).toInt()) : 0;
                        return false;
                    },
                    error);
                // Without this check a unit that failed before reaching the counter would pass as
                // a rollback and prove nothing about returned numbers.
                if (taken == 0) {
                    failures[d] = QStringLiteral("no number taken before the rollback: ") + svc.lastError();
                    return;
                }
                // The rolled-back round leaves its two lines staged. If they stayed, the next save
                // would take them along, and there would be more invoiced passes than invoices.
                svc.ClearStaged();
                continue;
            }
            const SaveResult r = svc.SaveInvoice(0, header());
            if (!r.ok) {
                failures[d] = r.error + r.messageKey;
                return;
            }
            ++saved[d];
        }
    };
    std::thread other(run, 1);
    run(0);
    other.join();
    ASSERT_TRUE(failures[0].isEmpty() && failures[1].isEmpty())
        << failures[0].toStdString() << " / " << failures[1].toStdString();
    const int total = saved[0] + saved[1];
    // Of 500 rounds per desk, 500 / 7 = 71 are rolled back (i = 6, 13, up to 496), which leaves
    // 429 saves each and 858 in all.
    EXPECT_EQ(total, 2 * (perDesk - perDesk / 7));
    EXPECT_EQ(numbers(1, 1), oneTo(total));
    // The register is counted without a filter, so a row left behind by a rolled-back save would
    // show here even though the joined list of numbers would miss it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_szla_szam")), total);
    EXPECT_EQ(count(QStringLiteral("SELECT szs_utolso FROM kv_szla_sorozat WHERE szs_sorszamtip = 1 AND "
                                   "kv_klubid = 1")),
              total);
    // Every item is on exactly one invoice.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_berletek WHERE b_szamla <> 0")), total);
}

TEST_F(NumberingTest, ASaveCutAtAnyStatementGivesTheWholeInvoiceWithTheNextNumberOrNothing) {
    const int pass = addPass(), line = addSaleLine();
    InvoiceService svc(*db, desk);
    svc.EnsureCounter(1);
    // Starting from 6 makes the expected number 7, which tells a counter that goes on properly
    // from one that starts anew at 1.
    exec(Sql(QStringLiteral(
        "UPDATE kv_szla_sorozat SET szs_utolso = 6 WHERE szs_sorszamtip = 1 AND kv_klubid = 1")));
    // The three callbacks prepare the data, run the save, and check what it left. They are called
    // for one cut after another, so the preparation must undo whatever the run before it wrote,
    // including a counter already raised to 7.
    kvtest::ForEachKillPoint(
        *db,
        [&] {
            emptyInvoices();
            // Preparation goes through a connection of its own, apart from the one whose save is
            // being cut.
            auto root = kvtest::OpenRoot();
            ASSERT_TRUE(root->run(Sql(QStringLiteral(
                "UPDATE kv_szla_sorozat SET szs_utolso = 6 WHERE szs_sorszamtip = 1 AND kv_klubid = 1"))));
            InvoiceService stager(*root, desk);
            ASSERT_TRUE(stager.AddPassLine(pass, 1).ok);
            ASSERT_TRUE(stager.AddBuffetLine(line, product, 1).ok);
        },
        [&](QString& error) {
            const SaveResult r = svc.SaveInvoice(0, header());
            error = r.error + r.messageKey;
            return r.ok;
        },
        [&](const kvtest::KillRun& run) {
            const int invoices = count(QStringLiteral("SELECT count(*) FROM kv_szla_fej"));
            const int counter = count(QStringLiteral("SELECT szs_utolso FROM kv_szla_sorozat WHERE "
                                                     "szs_sorszamtip = 1 AND kv_klubid = 1"));
            // The reported result decides which state is allowed. Success demands the complete
            // invoice and failure demands the exact starting state; anything in between means that
            // part of the save ran outside its transaction.
            if (run.ok) {
                ASSERT_EQ(invoices, 1) << run.describe().toStdString();
                const int id = count(QStringLiteral("SELECT szla_id FROM kv_szla_fej"));
                EXPECT_EQ(count(QStringLiteral("SELECT szla_szam FROM kv_szla_fej")), 7)
                    << run.describe().toStdString();
                EXPECT_EQ(counter, 7) << run.describe().toStdString();
                EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_szla_szam WHERE szla_sz_szam = 7 AND "
                                               "szla_sz_szla_id = ?"),
                                {id}),
                          1);
                EXPECT_EQ(
                    count(QStringLiteral("SELECT count(*) FROM kv_szla_tetelek WHERE a_tetel_fej_id = ?"),
                          {id}),
                    2);
                // The three marks, on the pass, the buffet line and its sale, are added up in one
                // query. If all hold this invoice's id the sum is 3 * id; a mark still at 0 makes
                // it smaller.
                EXPECT_EQ(
                    count(QStringLiteral("SELECT (SELECT b_szamla FROM kv_berletek WHERE b_id = ?) + (SELECT "
                                         "b_szamla FROM kv_bufe WHERE b_id = ?) + (SELECT bh_szamla FROM "
                                         "kv_bufehead WHERE bh_id = ?)"),
                          {pass, line, headOf(line)}),
                    3 * id);
            } else {
                EXPECT_EQ(invoices, 0) << run.describe().toStdString();
                EXPECT_EQ(counter, 6) << run.describe().toStdString();
                EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_szla_szam")), 0);
                // After a failure both lines are still staged under their old numbers, so the user
                // can save again without entering them anew.
                EXPECT_EQ(staged(desk), QStringLiteral("1:%1,2:%2").arg(pass).arg(line));
                EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_berletek WHERE b_szamla <> 0")), 0);
            }
        });
}

TEST_F(NumberingTest, OnePassSavedAtTwoDesksAtOnceEndsOnOneInvoiceAndTheOtherKeepsItsLines) {
    const int pass = addPass();
    const DeskInfo second = deskOf(QStringLiteral("bela"), QStringLiteral("pult2"), 1);
    InvoiceService here(*db, desk);
    ASSERT_TRUE(here.AddPassLine(pass, 1).ok);
    {
        // The second desk may stage the same pass because it is not invoiced yet. The block closes
        // this connection before the two saves start.
        auto conn = kvtest::OpenRoot();
        ASSERT_TRUE(InvoiceService(*conn, second).AddPassLine(pass, 1).ok);
    }
    here.EnsureCounter(1);
    // The first desk holds its lock on the pass until the second desk's save waits for it.
    const auto [first, secondResult] =
        atTwoDesks(second, [&](InvoiceService& svc) { return svc.SaveInvoice(0, header()); });
    ASSERT_TRUE(first.ok) << first.error.toStdString() << first.messageKey.toStdString();
    // The losing save passes its early steps and is refused once it sees the mark set by the
    // winner. It names the pass in refusedItem, so a caller can tell which line to remove.
    EXPECT_FALSE(secondResult.ok);
    EXPECT_EQ(secondResult.messageKey, QStringLiteral("szla_ber"));
    EXPECT_EQ(secondResult.refusedItem, pass);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_szla_fej")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT b_szamla FROM kv_berletek WHERE b_id = ?"), {pass}),
              first.invoiceId);
    // The refusal leaves the second desk's staged line in place, and the number sequence holds
    // just the winner's 1.
    EXPECT_EQ(staged(second), QStringLiteral("1:%1").arg(pass));
    EXPECT_EQ(numbers(1, 1), oneTo(1));
}

} // namespace
