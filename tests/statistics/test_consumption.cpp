// The consumption ranking: what counts (passes not cancelled, sales neither reversed nor reversals, the
// period's days from the first to the last), both orders with ties by name, a client chosen by the
// look-up (also one who bought passes only), the reception desk's F8 opening it on the desk's client, a
// failed statement emptying the list, and two desks building their tables at once.

#include "azonugyfelek.h"
#include "consumption.h"
#include "dbgrid.h"
#include "fogyasztas.h"
#include "forms.h"
#include "screenfixture.h"

#include <QDateEdit>
#include <QRadioButton>

namespace {

class ConsumptionTest : public DailyStatScreenTest {
protected:
    void SetUp() override {
        DailyStatScreenTest::SetUp();
        s = FR_fogyasztas;
        s->rb_bufe->setChecked(true);
        s->e_fogy_uid->setText(QStringLiteral("0"));
        s->e_fogy_uname->clear();
        using S = StatRows;
        const QDate today(2024, 3, 20);
        abel = S::addClient(QStringLiteral("Ábel"), ClubA);
        bela = S::addClient(QStringLiteral("Béla"), ClubA);
        bori = S::addClient(QStringLiteral("Bori"), ClubA);
        vera = S::addClient(QStringLiteral("Vera"), ClubA);
        const int tamas = S::addClient(QStringLiteral("Tamás"), ClubA);
        const int viktor = S::addClient(QStringLiteral("Viktor"), ClubA);
        teri = S::addClient(QStringLiteral("Teréz"), ClubA);
        S::addPass(abel, At(today, 8), 20000);
        S::addPass(bela, At(today, 23, 59), 20000);
        S::addPass(vera, At(today, 0), 20000);
        S::addPass(tamas, At(today, 9), 50000, 2); // cancelled
        const int product = S::addProduct(QStringLiteral("Kávé"), 100);
        auto sale = [&](int client, const QDateTime& when, qint64 gross, int state = 0) {
            const int head = S::addSale(ClubA, when, client, state);
            S::addLine(head, ClubA, product, 1, gross, when, client);
        };
        sale(bori, At(today, 12), 3000);
        sale(vera, At(today, 13), 1000);
        sale(vera, At(today, 14), 2000);
        sale(viktor, At(today, 15), 7000, 1);  // reversed
        sale(viktor, At(today, 16), -7000, 2); // its reversal
        sale(teri, At(today.addDays(-1), 23, 59), 4000);
        // The client list and its letter bar as the login reads them.
        FR_users->BuildLetterBar();
        FR_users->OpenLists();
    }
    void show() {
        F_Main->ShowFrames(FR_fogyasztas, FR_fogyasztas_butt);
        kvtest::processEvents();
        ASSERT_EQ(F_Main->ContentFrame, FR_fogyasztas);
    }
    // The list as "name passes/buffet" rows, the amounts whole.
    std::string listed() const {
        QStringList rows;
        DataSet* q = s->fogyQ;
        for (int r = 0; q->isOpen() && r < q->recordCount(); ++r) {
            auto amount = [&](const char* f) {
                const QVariant v = q->valueAt(r, QString::fromLatin1(f));
                return v.isNull() ? QStringLiteral("-") : Money::fromVariant(v).toString(0);
            };
            rows << QStringLiteral("%1 %2/%3")
                        .arg(q->valueAt(r, QStringLiteral("nev")).toString().section(QLatin1Char(' '), 0, 0),
                             amount("br_penz"), amount("bu_penz"));
        }
        return rows.join(QStringLiteral(", ")).toStdString();
    }
    TFR_fogyasztas* s = nullptr;
    int abel = 0, bela = 0, bori = 0, vera = 0, teri = 0;
};

TEST_F(ConsumptionTest, TheRankingByBuffetOrPassesOfTheDaysClients) {
    show();
    // Today from and to: the day's clients, by buffet, then passes, then name; nothing cancelled,
    // reversed or a reversal.
    EXPECT_EQ(s->dtp_fogy_tol->date(), QDate(2024, 3, 20));
    EXPECT_EQ(s->dtp_fogy_ig->date(), QDate(2024, 3, 20));
    EXPECT_EQ(listed(), "Vera 20000/3000, Bori -/3000, Ábel 20000/-, Béla 20000/-");
    // By passes: the same amounts in the other order.
    click(s->rb_berlet);
    EXPECT_EQ(listed(), "Vera 20000/3000, Ábel 20000/-, Béla 20000/-, Bori -/3000");
    // The day before joins when the period starts there.
    s->dtp_fogy_tol->setDate(QDate(2024, 3, 19));
    EXPECT_EQ(listed(), "Vera 20000/3000, Ábel 20000/-, Béla 20000/-, Teréz -/4000, Bori -/3000");
    // A client who bought passes only, chosen by the look-up, is listed with no buffet amount.
    s->e_fogy_uname->setFocus();
    QTest::keyClick(s->e_fogy_uname, Qt::Key_B);
    kvtest::processEvents();
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    F_Main->LocateInt(FR_users->usrQ, QStringLiteral("u_id"), bela);
    FR_QuickLocate->CloseWith(13);
    kvtest::processEvents();
    EXPECT_EQ(s->e_fogy_uid->text(), QString::number(bela));
    EXPECT_EQ(s->e_fogy_uname->text(), QStringLiteral("Béla Teszt"));
    EXPECT_EQ(listed(), "Béla 20000/-");
    // Delete in the look-up: every client again.
    clearPick(s->e_fogy_uname);
    EXPECT_EQ(s->e_fogy_uid->text(), QStringLiteral("0"));
    EXPECT_EQ(listed(), "Vera 20000/3000, Ábel 20000/-, Béla 20000/-, Teréz -/4000, Bori -/3000");
    // Shown again: the dates back to today, the client and the order kept.
    click(s->rb_bufe);
    F_Main->ShowFrames(FR_login, FR_loginbutt);
    show();
    EXPECT_EQ(s->dtp_fogy_tol->date(), QDate(2024, 3, 20));
    EXPECT_TRUE(s->rb_bufe->isChecked());
    EXPECT_EQ(listed(), "Vera 20000/3000, Bori -/3000, Ábel 20000/-, Béla 20000/-");
    // F9: the reception desk.
    key(Qt::Key_F9);
    EXPECT_EQ(F_Main->ContentFrame, FR_azon_ugyfelek);
}

TEST_F(ConsumptionTest, AFailedStatementEmptiesTheListAndSaysSo) {
    show();
    ASSERT_FALSE(listed().empty());
    StatRows::exec(QStringLiteral("RENAME TABLE kv_berletek TO kv_berletek_away"));
    env->resetMessageLine();
    s->dtp_fogy_tol->setDate(QDate(2024, 3, 19));
    StatRows::exec(QStringLiteral("RENAME TABLE kv_berletek_away TO kv_berletek"));
    // Not the previous period's rows, nor the buffet's alone: nothing, and the database's reason.
    EXPECT_EQ(listed(), "");
    EXPECT_EQ(s->dbg_fogy->model()->rowCount(), 0);
    EXPECT_TRUE(sawMessage(3, QStringLiteral("kv_berletek")));
    // The next change lists again.
    s->dtp_fogy_ig->setDate(QDate(2024, 3, 21));
    EXPECT_FALSE(listed().empty());
}

TEST_F(ConsumptionTest, TheDesksF8OpensTheRankingOnItsClient) {
    F_Main->CurrentClientId = bela;
    F_Main->ShowFrames(FR_azon_ugyfelek, nullptr);
    kvtest::processEvents();
    key(Qt::Key_F8);
    ASSERT_EQ(F_Main->ContentFrame, FR_fogyasztas);
    EXPECT_EQ(F_Main->ButtonFrame, FR_fogyasztas_butt);
    EXPECT_EQ(s->e_fogy_uid->text(), QString::number(bela));
    EXPECT_EQ(s->e_fogy_uname->text(), QStringLiteral("Béla Teszt"));
    EXPECT_EQ(listed(), "Béla 20000/-");
    F_Main->CurrentClientId = 0;
}

// Each desk's tables are its connection's own: two desks ranking different days at once each list
// their own day.
TEST_F(ConsumptionTest, TwoDesksRankTheirOwnPeriodsAtOnce) {
    auto first = kvtest::OpenRoot(), second = kvtest::OpenRoot();
    DataSet a(first.get()), b(second.get());
    QString err;
    ASSERT_TRUE(ConsumptionRanking::Rebuild(&a, QDate(2024, 3, 19), QDate(2024, 3, 19), &err))
        << err.toStdString();
    ASSERT_TRUE(ConsumptionRanking::Rebuild(&b, QDate(2024, 3, 20), QDate(2024, 3, 20), &err))
        << err.toStdString();
    DataSet listA(first.get()), listB(second.get());
    ASSERT_TRUE(listA.open(ConsumptionRanking::ListSql(0, true, QStringLiteral("HU")), &err))
        << err.toStdString();
    ASSERT_TRUE(listB.open(ConsumptionRanking::ListSql(0, true, QStringLiteral("HU")), &err))
        << err.toStdString();
    ASSERT_EQ(listA.recordCount(), 1);
    EXPECT_EQ(listA.valueAt(0, QStringLiteral("u_id")).toInt(), teri);
    EXPECT_EQ(listB.recordCount(), 4);
    EXPECT_EQ(listB.find(QStringLiteral("u_id"), teri), -1);
}

} // namespace
