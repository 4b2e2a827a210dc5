// The cash registers screen reached from the settings (Ctrl+F3, F7): saving, renaming and the delete
// guard that names the table holding the register's openings or cash items.

#include "screenfixture.h"

#include "beallitasok.h"
#include "dbgrid.h"

namespace {

TEST_F(CashScreenTest, RegistersAreSavedRenamedAndDeletedOnlyWhenNothingRefersToThem) {
    key(Qt::Key_F3, Qt::ControlModifier);
    ASSERT_EQ(F_Main->ButtonFrame, FR_beallitasokbutt);
    key(Qt::Key_F7);
    ASSERT_EQ(F_Main->ContentFrame, FR_penztarak);
    ASSERT_EQ(F_Main->ButtonFrame, FR_penztarak_butt);
    TFR_penztarak* s = FR_penztarak;
    // Every club's registers, loaded at login.
    EXPECT_EQ(s->penztarakQ->recordCount(), 3);

    // F8 with no register in the edit asks, then does nothing.
    key(Qt::Key_F4);
    EXPECT_TRUE(s->e_penztar->text().isEmpty());
    {
        Answers yes(true);
        key(Qt::Key_F8);
        EXPECT_EQ(yes.asked, QStringList{text("del_pzq")});
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_penztarak")), "3");

    // A name is required; a new register belongs to the workstation's club.
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("pz_non")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_penztarak")), "3");
    F_Main->ClubId = 2;
    type(s->e_penztar_name, QStringLiteral("Terasz 'B'"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("pz_sav")));
    const int id = value(QStringLiteral("SELECT max(pz_id) FROM kv_penztarak")).toInt();
    EXPECT_EQ(row(QStringLiteral("SELECT pz_name, kv_klubid FROM kv_penztarak WHERE pz_id = ?"), {id}),
              (QVariantMap{{"pz_name", "Terasz 'B'"}, {"kv_klubid", 2}}));
    EXPECT_EQ(s->e_penztar->text(), QString::number(id));
    EXPECT_EQ(s->penztarakQ->recordCount(), 4);
    type(s->e_penztar_name, QStringLiteral("Terasz"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("pz_upd")));
    EXPECT_EQ(value(QStringLiteral("SELECT pz_name FROM kv_penztarak WHERE pz_id = ?"), {id}), "Terasz");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_penztarak")), "4");

    // The guard counts openings first, then cash items.
    const QString delref = text("delref");
    Answers yes(true);
    auto deleteRegister = [&](int registerId) {
        F_Main->LocateInt(s->penztarakQ, QStringLiteral("pz_id"), registerId);
        ASSERT_EQ(s->e_penztar->text(), QString::number(registerId));
        env->resetMessageLine();
        key(Qt::Key_F8);
    };
    deleteRegister(1); // open, with no items
    EXPECT_EQ(lastMessage(), std::make_pair(0, delref + QStringLiteral(" (kv_pzaras)")));
    EXPECT_EQ(s->BlockingTable, QStringLiteral("kv_pzaras"));
    // Cash items without an opening, as an older database may hold them.
    kvtest::MainFormEnv::sql(
        QStringLiteral("SET FOREIGN_KEY_CHECKS = 0; INSERT INTO kv_ptetel (pt_penztar, "
                       "pt_nyitasid, pt_cash) VALUES (%1, 0, 5); SET FOREIGN_KEY_CHECKS = 1;")
            .arg(id));
    deleteRegister(id); // only cash items left
    EXPECT_EQ(lastMessage(), std::make_pair(0, delref + QStringLiteral(" (kv_ptetel)")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_penztarak WHERE pz_id = ?"), {id}), "1");

    deleteRegister(3); // a register that nothing refers to
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("pz_del")));
    EXPECT_TRUE(row(QStringLiteral("SELECT * FROM kv_penztarak WHERE pz_id = 3")).isEmpty());
    EXPECT_EQ(s->penztarakQ->recordCount(), 3);
}

} // namespace
