// The price categories and discount rules screens driven as an operator: keys to the window, names
// picked through their pop-ups, questions answered.

#include "screenfixture.h"

#include "clock.h"

#include <QCheckBox>
#include <QDateEdit>

namespace {

// The steps build on each other: the default flag moves from the staged category to the typed one
// and then to its copy, and the later counts rely on all three being there.
TEST_F(PricingScreenTest, PriceCategoriesAreKeptWithOneDefaultAndTheirGuard) {
    // Staged before loadLists, so the screen finds it when its list is loaded.
    const int normal = addCategory(QStringLiteral("Normál"), 1, true);
    // The settings' F4 shows the screen.
    loadLists();
    F_Main->EnableModuleButtons(); // as the login does
    QTest::keyRelease(F_Main, Qt::Key_F3, Qt::ControlModifier);
    kvtest::processEvents();
    // The same key has two meanings: here it opens the screen from the settings, and once the
    // screen is shown it starts a new category.
    key(Qt::Key_F4);
    env->resetMessageLine();
    TFR_arkepzes* s = FR_arkepzes;
    ASSERT_EQ(F_Main->ContentFrame, s);
    ASSERT_EQ(F_Main->ButtonFrame, FR_arkepzes_butt);
    EXPECT_EQ(s->e_arkatid->text(), QString::number(normal));
    EXPECT_TRUE(s->cb_arkatdef->isChecked());
    EXPECT_EQ(s->GetDefaultPriceCategory(), normal);

    // F4 fills the defaults of a new category; F2 without a name is refused.
    key(Qt::Key_F4);
    // Id 0 marks a category not stored yet; F2 then inserts instead of updating.
    EXPECT_EQ(s->e_arkatid->text(), QStringLiteral("0"));
    EXPECT_EQ(s->e_akpri->text(), QStringLiteral("1"));
    EXPECT_EQ(s->e_negegy->text(), QStringLiteral("0"));
    EXPECT_EQ(s->e_maxtart->text(), QStringLiteral("0"));
    EXPECT_FALSE(s->cb_arkatdef->isChecked());
    key(Qt::Key_F2);
    // The first of the pair is 0 for a refusal and 1 for a step that was done.
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_akname")));
    // The name is filled first, because a missing name is reported before a bad priority would be.
    type(s->e_arkatname, QStringLiteral("Diák"));
    type(s->e_akpri, QStringLiteral("0"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_akpri")));
    type(s->e_akpri, QStringLiteral("5"));
    // Typed with a decimal comma and a fraction; after the save the edit shows it rounded to a
    // whole number, 1234,6 as 1235.
    type(s->e_negegy, QStringLiteral("1234,6"));
    s->cb_arkatdef->setChecked(true);
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("ins_ak")));
    const int student = value(QStringLiteral("SELECT max(ak_id) FROM kv_arkategoriak")).toInt();
    EXPECT_EQ(s->e_arkatid->text(), QString::number(student));
    EXPECT_EQ(s->e_negegy->text(), QStringLiteral("1235"));
    // Lists every category with the flag, so it checks both sides: had the old default 1 kept its
    // flag beside the new 2, this would read "1,2" and not "2".
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(ak_id) FROM kv_arkategoriak WHERE ak_default = 1")),
              QString::number(student));
    EXPECT_EQ(value(QStringLiteral("SELECT kv_klubid FROM kv_arkategoriak WHERE ak_id = ?"), {student}), "3");
    EXPECT_EQ(s->GetDefaultPriceCategory(), student);
    // The test does not reload the list; the save itself has to bring the new row in.
    EXPECT_EQ(s->arkatQ->recordCount(), 2);

    // F5 and F2: the shown category again as a new one, which takes the default flag.
    key(Qt::Key_F5);
    EXPECT_EQ(s->e_arkatid->text(), QStringLiteral("0"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("ins_ak")));
    const int copy = value(QStringLiteral("SELECT max(ak_id) FROM kv_arkategoriak")).toInt();
    // Had F2 updated the shown category, the highest id would still be the student's.
    EXPECT_NE(copy, student);
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(ak_id) FROM kv_arkategoriak WHERE ak_default = 1")),
              QString::number(copy));

    // F8: refused while a client uses it (after the question); deleted when nothing does.
    addClient(QStringLiteral("Kiss"), QStringLiteral("Anna"));
    // Has no WHERE, so every client is put on this category.
    exec(QStringLiteral("UPDATE kv_users SET u_arkategoria = ?"), {normal});
    pick(s->dbg_arkat, QStringLiteral("ak_id"), normal);
    // F8 deletes the category shown, so the pick has to have reached the edits before the key is
    // sent.
    ASSERT_EQ(s->e_arkatid->text(), QString::number(normal));
    {
        // The block ends this handler before the one that answers yes is set up.
        Answers no(false);
        key(Qt::Key_F8);
        EXPECT_EQ(no.asked, QStringList{text("del_arkat")});
    }
    // The staged category, the typed one and its copy: a refused question deletes nothing.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_arkategoriak")), "3");
    Answers yes(true);
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(0, delref("kv_users")));
    EXPECT_TRUE(s->IsReferenced(normal));
    // Read after IsReferenced, as it names the table in which the reference was found.
    EXPECT_EQ(s->RefTable, QStringLiteral("kv_users"));
    // The copy holds the default flag at this point; only use by other rows, not the flag, stands
    // in the way of a delete.
    pick(s->dbg_arkat, QStringLiteral("ak_id"), copy);
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("del_ak")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_arkategoriak WHERE ak_id = ?"), {copy}), "0");
    EXPECT_EQ(s->arkatQ->recordCount(), 2);
}

// One rule is taken through refusal, insert, update, copy and delete. The category, client and
// point group are stored before show(), which loads the pick lists the pop-ups search.
TEST_F(PricingScreenTest, DiscountRulesAreKeptWithTheirConditionsPicked) {
    const int student = addCategory(QStringLiteral("Diák"), 5);
    const int client = addClient(QStringLiteral("Kiss"), QStringLiteral("Anna"));
    exec(QStringLiteral(
        "INSERT INTO kv_pontcsoportok (pcs_tol, pcs_ig, pcs_megnevezes) VALUES (10, 29, 'Hű')"));
    show(FR_kedvezmenyek, FR_kedvezmenyekbutt);
    TFR_kedvezmenyek* s = FR_kedvezmenyek;
    ASSERT_EQ(F_Main->ContentFrame, s);
    const QDate today = Clock::today();

    key(Qt::Key_F4);
    EXPECT_EQ(s->e_ik_id->text(), QStringLiteral("0"));
    EXPECT_EQ(s->dtp_ik_start->date(), today);
    EXPECT_FALSE(s->cb_interval->isChecked());
    EXPECT_EQ(s->e_gk_akid->text(), QStringLiteral("0"));
    // The defaults of F4 alone do not make a rule, so saving them is refused.
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_gkedv")));

    // The conditions through their pop-ups; a changed date binds the rule to its days.
    type(s->e_ik_sz, QStringLiteral("10"));
    // One letter is enough, since the pop-up finds the row and Enter takes it; the id edit must
    // follow the name, as the id is what gets stored.
    pickByName(s->e_gkakname, QStringLiteral("D"));
    EXPECT_EQ(s->e_gk_akid->text(), QString::number(student));
    EXPECT_EQ(s->e_gkakname->text(), QStringLiteral("Diák"));
    pickByName(s->e_ik_uname, QStringLiteral("K"));
    EXPECT_EQ(s->e_ik_uid->text(), QString::number(client));
    pickByName(s->e_gk_pcsmegnevezes, QStringLiteral("H"));
    EXPECT_EQ(s->e_gk_pcsmegnevezes->text(), QStringLiteral("Hű"));
    // The date has to differ from the one shown: a date edit sends no change signal for an equal
    // date, and the box would stay unticked.
    s->dtp_ik_stop->setDate(today.addDays(30));
    EXPECT_TRUE(s->cb_interval->isChecked());
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("kedv_sav")));
    const int rule = value(QStringLiteral("SELECT max(gk_id) FROM kv_globalkedv")).toInt();
    EXPECT_EQ(s->e_ik_id->text(), QString::number(rule));
    // Reads the whole table without a WHERE, which works because SetUp emptied it and only one
    // rule was saved. With client 7 and category 4 the text starts "10.0000|1|1|7|4|1". CONCAT_WS
    // leaves out NULLs, so an unset column would shorten the text and fail the comparison.
    EXPECT_EQ(
        value(QStringLiteral("SELECT concat_ws('|', gk_szazalek, gk_interval, gk_stop = CURDATE() + INTERVAL"
                             " 30 DAY, gk_user, gk_arkat, gk_pontcsop > 0, gk_login, kv_klubid)"
                             " FROM kv_globalkedv")),
        QStringLiteral("10.0000|1|1|%1|%2|1|%3|3").arg(client).arg(student).arg(F_Main->LoginName));
    // The rule stores only the client's id; the full name comes from the list as read again after
    // the save.
    EXPECT_EQ(s->ikedvQ->str(QStringLiteral("name")), QStringLiteral("Kiss Anna"));
    EXPECT_EQ(s->e_ik_uname->text(), QStringLiteral("Kiss Anna"));

    // Delete in a name edit takes the condition away; F2 updates.
    s->e_ik_uname->setFocus();
    QTest::keyClick(s->e_ik_uname, Qt::Key_Delete);
    EXPECT_EQ(s->e_ik_uid->text(), QStringLiteral("0"));
    key(Qt::Key_F2);
    // The rule kept its id, so F2 updates it and gives another message than an insert. The removed
    // condition is stored as 0, not NULL.
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("kedv_upd")));
    EXPECT_EQ(value(QStringLiteral("SELECT gk_user FROM kv_globalkedv WHERE gk_id = ?"), {rule}), "0");

    // F5 and F2 make a second rule with the same conditions; F8 deletes the shown one.
    key(Qt::Key_F5);
    // F5 makes the shown rule a new one, so this F2 inserts again. The copy comes from the updated
    // rule and has no client condition.
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("kedv_sav")));
    EXPECT_EQ(
        value(QStringLiteral("SELECT count(*) FROM kv_globalkedv WHERE gk_arkat = ? AND gk_szazalek = 10"),
              {student}),
        "2");
    EXPECT_EQ(s->ikedvQ->recordCount(), 2);
    EXPECT_EQ(s->ikedvQ->toInt(QStringLiteral("gk_id")),
              value(QStringLiteral("SELECT max(gk_id) FROM kv_globalkedv")).toInt())
        << "the newest first, and shown";
    // Shows that the row the list stands on is the copy and not the first rule, so the F8 below
    // deletes the copy.
    EXPECT_GT(s->ikedvQ->toInt(QStringLiteral("gk_id")), rule);
    Answers yes(true);
    key(Qt::Key_F8);
    EXPECT_EQ(yes.asked, QStringList{text("del_kedv")});
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("kedv_del")));
    EXPECT_EQ(s->ikedvQ->recordCount(), 1);
    // With the copy gone, the screen falls back to the first rule without a further key.
    EXPECT_EQ(s->e_ik_id->text(), QString::number(rule));

    // A stored rule without dates shows today in both pickers.
    exec(QStringLiteral("UPDATE kv_globalkedv SET gk_start = NULL, gk_stop = NULL"));
    FR_kedvezmenyek->LoadDiscounts();
    s->ShowRule();
    // The rule's last day was today plus 30 until now, so today here cannot be left over from the
    // earlier display.
    EXPECT_EQ(s->dtp_ik_stop->date(), today);

    // F11 goes to the loyalty points.
    key(Qt::Key_F11);
    EXPECT_EQ(F_Main->ContentFrame, FR_PontKiosztas);
}

} // namespace
