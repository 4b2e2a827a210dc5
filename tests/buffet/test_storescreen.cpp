// The stores screen driven as an operator: the store register (F4, F2, F8 with its guard), the filters
// of the stock lists, and the recalculation of a store (F12).

#include "screenfixture.h"
#include "stockcheck.h"

#include "dbgrid.h"
#include "quicklocate.h"
#include "stockservice.h"
#include "transaction.h"

namespace {

TEST_F(BuffetScreenTest, StoreScreenKeepsStoresFiltersTheStockAndRecalculates) {
    const int drinks = addGroup(QStringLiteral("Italok"));
    const int food = addGroup(QStringLiteral("Ételek"));
    const int cola = addProduct(QStringLiteral("Kóla"), drinks);
    const int sandwich = addProduct(QStringLiteral("Szendvics"), food);
    const int bar = addStore(QStringLiteral("Pult"));
    {
        auto db = kvtest::OpenRoot();
        DeskInfo d;
        d.clubId = 1;
        StockService svc(*db);
        QString err;
        ASSERT_TRUE(RunInTransaction(
            *db,
            [&](Transaction&) {
                for (auto [p, q] : {std::pair{cola, "5"}, std::pair{sandwich, "3"}}) {
                    if (!db->run(Sql(
                            QStringLiteral(
                                "INSERT INTO kv_bevetelezes (be_raktar, be_cikk, be_menny) VALUES (?, ?, ?)"),
                            {bar, p, Money::fromString(QString::fromLatin1(q))})) ||
                        !svc.ChangeStock(p, bar, Money::fromString(QString::fromLatin1(q)), d))
                        return false;
                }
                return true;
            },
            err))
            << err.toStdString();
    }
    F_Main->sb_sF7->setEnabled(true);
    loadLists();
    QTest::mouseClick(F_Main->sb_sF7, Qt::LeftButton);
    kvtest::processEvents();
    env->resetMessageLine();
    ASSERT_EQ(F_Main->ContentFrame, FR_raktar);
    TFR_raktar* s = FR_raktar;
    EXPECT_EQ(s->e_raktid->text(), QString::number(bar));
    EXPECT_EQ(s->e_raktname->text(), QStringLiteral("Pult"));
    EXPECT_EQ(s->raktlQ->recordCount(), 2);
    ASSERT_EQ(s->raktsQ->recordCount(), 2);

    // A new store: refused without a name.
    key(Qt::Key_F4);
    EXPECT_EQ(s->e_raktid->text(), QStringLiteral("0"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_raktna")));
    type(s->e_raktname, QStringLiteral("Hátsó raktár"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("rakt_save")));
    const int back = value(QStringLiteral("SELECT max(rakt_id) FROM kv_raktarak")).toInt();
    EXPECT_EQ(s->e_raktid->text(), QString::number(back));
    EXPECT_EQ(value(QStringLiteral("SELECT kv_klubid FROM kv_raktarak WHERE rakt_id = ?"), {back}), "3");

    // F8 on the bar: its stock rows hold it. The new store goes.
    Dialogs::ScopedHandler operatorAnswers([&](const Dialogs::Request&) { return true; });
    pick(s->dbg_rakt, QStringLiteral("rakt_id"), bar);
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(0, delref("kv_raktmenny")));
    pick(s->dbg_rakt, QStringLiteral("rakt_id"), back);
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("rakt_del")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_raktarak")), "1");

    // The group filter of the stock list: only drinks; Delete in its name edit shows all again.
    s->e_rl_csname->setText(QStringLiteral("Italok"));
    s->e_rl_csid->setText(QString::number(drinks));
    ASSERT_EQ(s->raktlQ->recordCount(), 1);
    EXPECT_EQ(s->raktlQ->toInt(QStringLiteral("rm_cikk")), cola);
    s->e_rl_csname->setFocus();
    QTest::keyClick(s->e_rl_csname, Qt::Key_Delete);
    kvtest::processEvents();
    EXPECT_EQ(s->e_rl_csid->text(), QStringLiteral("0"));
    EXPECT_TRUE(s->e_rl_csname->text().isEmpty());
    EXPECT_EQ(s->raktlQ->recordCount(), 2);
    // The total box filters by product.
    s->e_om_cid->setText(QString::number(sandwich));
    ASSERT_EQ(s->raktsQ->recordCount(), 1);
    EXPECT_EQ(s->raktsQ->str(QStringLiteral("m")), QStringLiteral("3.0000"));

    // F12: without a store in the setting box "ra_kot"; with the bar the drifted rows come back to what
    // the receipts moved.
    key(Qt::Key_F12);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("ra_kot")));
    exec(QStringLiteral("UPDATE kv_raktmenny SET rm_menny = 99"));
    s->e_kb_rname->setText(QStringLiteral("Pult"));
    s->e_kb_rid->setText(QString::number(bar));
    key(Qt::Key_F12);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("rb_kesz")));
    ExpectStockConsistent();
    // The setting box filters the stock list to the store; its list shows the new quantities.
    ASSERT_EQ(s->raktlQ->recordCount(), 2);
    s->raktlQ->locate(QStringLiteral("rm_cikk"), cola);
    EXPECT_EQ(s->raktlQ->str(QStringLiteral("rm_menny")), QStringLiteral("5.0000"));
}

} // namespace
