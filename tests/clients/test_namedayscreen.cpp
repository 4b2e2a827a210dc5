// The name-day register driven as an operator: F4 and F2 insert and update, the two refusals, F8 with
// its question, the list loaded at login, and the status the reception desk asks for.

#include "screenfixture.h"

#include "clock.h"
#include "dbgrid.h"
#include "nevnapok.h"
#include "quicklocate.h"

namespace {

class NameDayScreenTest : public ClientScreenTest {
protected:
    void SetUp() override {
        ClientScreenTest::SetUp();
        exec(QStringLiteral("DELETE FROM kv_nevnapok"));
        FR_nevnapok->nevnapQ->close();
    }
    void TearDown() override {
        Clock::release();
        FR_nevnapok->nevnapQ->close();
        ClientScreenTest::TearDown();
    }
    void showScreen() {
        F_Main->ShowFrames(FR_nevnapok, FR_nevnapok_butt);
        kvtest::processEvents();
        env->resetMessageLine();
    }
    int count() { return value(QStringLiteral("SELECT count(*) FROM kv_nevnapok")).toInt(); }
};

TEST_F(NameDayScreenTest, F4AndF2SaveANameAsTypedAndTheRefusalsSaveNothing) {
    exec(QStringLiteral("INSERT INTO kv_nevnapok (nn_nev, nn_date) VALUES ('Anna', '07-26*,12-09')"));
    // The login loads the list.
    const ListLoader load = FindListLoader(QStringLiteral("FR_nevnapok"), QStringLiteral("LoadNameDays"));
    ASSERT_TRUE(load);
    load();
    EXPECT_EQ(FR_nevnapok->nevnapQ->recordCount(), 1);
    showScreen();
    TFR_nevnapok* s = FR_nevnapok;
    EXPECT_EQ(s->e_nevnap_nev->text(), QStringLiteral("Anna"));

    key(Qt::Key_F4);
    EXPECT_TRUE(s->e_nev_id->text().isEmpty());
    EXPECT_TRUE(s->e_nevnap_nev->text().isEmpty());
    EXPECT_TRUE(s->e_nevnap_datum->text().isEmpty());
    EXPECT_TRUE(s->e_nevnap_nev->hasFocus());
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("er_nnnev")));
    type(s->e_nevnap_nev, QStringLiteral("O'Brien"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("er_nndat")));
    EXPECT_EQ(count(), 1);

    // Any date list is saved as typed.
    type(s->e_nevnap_datum, QStringLiteral("3-8*,x"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("nn_sav")));
    const int id =
        value(QStringLiteral("SELECT nn_nevnap FROM kv_nevnapok WHERE nn_nev = ?"), {"O'Brien"}).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT nn_date FROM kv_nevnapok WHERE nn_nevnap = ?"), {id}),
              QStringLiteral("3-8*,x"));
    EXPECT_EQ(s->e_nev_id->text(), QString::number(id));
    EXPECT_EQ(s->nevnapQ->toInt(QStringLiteral("nn_nevnap")), id);

    type(s->e_nevnap_datum, QStringLiteral("03-08*"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("nn_upd")));
    EXPECT_EQ(value(QStringLiteral("SELECT nn_date FROM kv_nevnapok WHERE nn_nevnap = ?"), {id}),
              QStringLiteral("03-08*"));
    EXPECT_EQ(count(), 2);

    // The reception's question, on the eighth of March, for the name with its quote.
    Clock::setFixed(QDateTime(QDate(2025, 3, 8), QTime(9, 0)));
    EXPECT_EQ(s->NameDayStatus(QStringLiteral("O'Brien")), 1);
    EXPECT_EQ(s->NameDayStatus(QStringLiteral("Anna")), 2);

    // Typing in the grid looks a name up; the arrows move the grid.
    s->dbg_nevnap->setFocus();
    QTest::keyClick(s->dbg_nevnap, Qt::Key_Down);
    EXPECT_FALSE(FR_QuickLocate->isVisible());
    QTest::keyClick(s->dbg_nevnap, Qt::Key_O, Qt::NoModifier, 0);
    kvtest::processEvents();
    EXPECT_TRUE(FR_QuickLocate->isVisible());
    FR_QuickLocate->CloseWith(27);
    kvtest::processEvents();
}

TEST_F(NameDayScreenTest, F8DeletesOnlyAnEntryOfTheIdEditAndOnlyOnYes) {
    exec(QStringLiteral(
        "INSERT INTO kv_nevnapok (nn_nev, nn_date) VALUES ('Anna', '07-26*'), ('Béla', '01-19')"));
    showScreen();
    TFR_nevnapok* s = FR_nevnapok;
    QStringList asked;
    QList<bool> answers;
    Dialogs::ScopedHandler operatorAnswers([&](const Dialogs::Request& r) {
        asked << r.text;
        return answers.isEmpty() ? false : answers.takeFirst();
    });

    key(Qt::Key_F4); // the id edit is empty: nothing is asked, nothing deleted
    key(Qt::Key_F8);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(count(), 2);

    F_Main->LocateStr(s->nevnapQ, QStringLiteral("nn_nev"), QStringLiteral("Béla"));
    ASSERT_EQ(s->e_nevnap_nev->text(), QStringLiteral("Béla"));
    answers = {false};
    key(Qt::Key_F8);
    EXPECT_EQ(asked, QStringList{text("del_nevn")});
    EXPECT_EQ(count(), 2);

    answers = {true};
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("nn_del")));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(s->nevnapQ->recordCount(), 1);
    EXPECT_EQ(s->e_nevnap_nev->text(), QStringLiteral("Anna")); // the row now current
}

} // namespace
