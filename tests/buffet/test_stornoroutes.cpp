// F8 of the cash register screen on an item whose document another screen owns (a pass, a buffet sale,
// a goods receipt), driven by keys as an operator does: the owner's storno runs on the item's own
// document or on none, and only while the owner's storno button is enabled by the operator's rights.

#include "goodsscreenfixture.h"

#include "berletkezeles.h"
#include "bufelista.h"
#include "buffetservice.h"
#include "passsale.h"
#include "penztar.h"

#include <QItemSelectionModel>

namespace {

// Checks, against the database, what F8 on the cash register screen does to documents booked a
// moment earlier. The helpers buffetSale, passSale and receipt book through the services and
// return the id of the cash item they made. stornoFromCashScreen picks that id in the list,
// presses F8 and hands back the questions asked, and reversed and moneyAndStock then read the
// outcome from the tables. A document must therefore be booked, and its button denied if the case
// wants that, before F8 is pressed.
class StornoRouteTest : public GoodsScreenTest {
protected:
    void SetUp() override {
        GoodsScreenTest::SetUp();
        // The seed scripts run once per process. The flag is set only after both files ran, so a
        // failed open, which leaves SetUp at the ASSERT, is tried again by the next test.
        static bool seeded = false;
        if (!seeded) {
            for (const char* name : {"05_passes_sale.sql", "07_buffet_sale.sql"}) {
                QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/") + QString::fromLatin1(name));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            }
            seeded = true;
        }
        // The privilege rows go too: those written by denyButton would otherwise still stand for
        // the login in the next test.
        kvtest::MainFormEnv::sql(QStringLiteral("DELETE FROM kv_bufehead; DELETE FROM kv_berletek;"
                                                "DELETE FROM kv_berletmintak; DELETE FROM kv_visual_priv;"));
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        // The first test empties kv_raktmenny before it sells, so a sale must be allowed to take
        // the stock below zero.
        F_Main->ProductBelowZero = true;
        FR_berletkezeles->FromReception = false;
        anna = addClient(QStringLiteral("Kiss"), QStringLiteral("Anna"), QStringLiteral("0"));
        bela = addClient(QStringLiteral("Nagy"), QStringLiteral("Béla"), QStringLiteral("0"));
        pass = exec(QStringLiteral("INSERT INTO kv_berletmintak (bm_name, bm_alkalmak, bm_napok, bm_afa)"
                                   " VALUES ('Havi', 10, 30, 1)"));
    }
    void TearDown() override {
        // A test that stops at an ASSERT never reaches its own EnableAllComponents, so buttons
        // disabled by denyButton are released here as well.
        F_Main->EnableAllComponents();
        for (DataSet* q : {FR_bufelista->blQ, FR_bufelista->bltQ, FR_penztar->ptQ})
            q->close();
        GoodsScreenTest::TearDown();
    }

    // A cash sale of one cola to the client; its cash item.
    int buffetSale(int clientId) {
        // AddItem and Sell must name the same client, because Sell is given no lines and sells
        // what was put in before. One cola at 300 with both prices equal.
        BuffetService svc(*F_Main->DB);
        CartLineInput l;
        l.clientId = clientId;
        l.productId = cola;
        l.storeId = buffet;
        l.vatId = 1;
        l.quantity = Money::fromInt(1);
        l.sums.categoryPrice = l.sums.price = Money::fromInt(300);
        EXPECT_TRUE(svc.AddItem(CurrentDesk(), l, true).ok);
        SaleRequest q;
        q.clientId = clientId;
        q.registerId = 1;
        q.mode = BuffetMode::Cash;
        const SaleResult r = svc.Sell(CurrentDesk(), q);
        EXPECT_TRUE(r.ok) << r.messageKey.toStdString() << r.error.toStdString();
        return r.parts.value(0).cashItemId;
    }
    int passSale(int clientId) {
        PassSale sale(*F_Main->DB, CurrentDesk());
        PassSaleForm f;
        f.registerId = 1;
        f.clientId = clientId;
        f.templateId = pass;
        f.occasions = 10;
        f.price = Money::fromInt(9000);
        const PassOutcome o = sale.SellPass(f, PassPaymentMode::Cash, PassRounding());
        EXPECT_TRUE(o.ok) << o.messageKey.toStdString() << o.error.toStdString();
        // value(0) on an empty list gives 0 instead of failing, which the caller's ASSERT_NE
        // catches.
        return o.itemIds.value(0);
    }
    int receipt() {
        // Commit gets no lines either: it books the pending one, 2 colas at 100, paid in cash.
        ReceiptService svc(*F_Main->DB);
        EXPECT_TRUE(
            svc.AddPendingLine(CurrentDesk(), buffet, cola, Money::fromInt(2), Money::fromInt(100)).ok);
        const GoodsResult r = svc.Commit(CurrentDesk(), 1, 1, PaidInCash);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.cashItemId;
    }

    // The cash register screen by its module key, the item picked in its list, then F8 answered Yes.
    QStringList stornoFromCashScreen(int itemId) {
        QTest::keyClick(F_Main, Qt::Key_F6, Qt::ShiftModifier);
        kvtest::processEvents();
        EXPECT_EQ(F_Main->ContentFrame, FR_penztar);
        pick(FR_penztar->dbg_ptetel, QStringLiteral("pt_id"), itemId);
        EXPECT_EQ(FR_penztar->ptQ->toInt(QStringLiteral("pt_id")), itemId);
        // Cleared just before the key, so that lastMessage() afterwards can only come from this
        // storno.
        env->resetMessageLine();
        // Has to exist before F8 is pressed, since the questions come up while the key is handled.
        // It answers them and collects their texts.
        Operator yes(this);
        QTest::keyClick(F_Main, Qt::Key_F8);
        kvtest::processEvents();
        return yes.questions;
    }
    // Money and stock as one text.
    static QString moneyAndStock() {
        // The ifnull calls matter because concat_ws skips NULL: without them an empty table would
        // drop its part. The fixed order of the stock rows makes two texts comparable. The row
        // count also shows an added item whose cash is 0.
        return value(
                   QStringLiteral("SELECT concat_ws(' | ', (SELECT count(*) FROM kv_ptetel),"
                                  " (SELECT ifnull(sum(pt_cash), 0) FROM kv_ptetel),"
                                  " (SELECT ifnull(group_concat(concat(rm_rakt, ':', rm_cikk, '=', rm_menny)"
                                  " ORDER BY rm_rakt, rm_cikk), '-') FROM kv_raktmenny))"));
    }
    static bool reversed(int itemId) {
        return value(QStringLiteral("SELECT pt_stornozott FROM kv_ptetel WHERE pt_id = ?"), {itemId})
                   .toInt() == 1;
    }
    // The operator's rights disable the button (a row of kv_visual_priv for the login).
    void denyButton(QWidget* button) {
        // The row takes its component and parents from the button itself, so it names exactly this
        // widget. It takes effect only through ApplyVisualPrivileges. The ASSERT leaves this
        // helper alone, not the calling test.
        const TF_Main::LanguageRow r = TF_Main::LanguageRowOf(button);
        exec(QStringLiteral(
                 "INSERT INTO kv_visual_priv (vp_loginname, vp_component, vp_parents) VALUES (?, ?, ?)"),
             {F_Main->LoginName, r.component, r.parents});
        F_Main->ApplyVisualPrivileges(F_Main->LoginName);
        ASSERT_FALSE(button->isEnabled());
    }

    int anna = 0, bela = 0, pass = 0;
};

// Two clients buy, and F8 is pressed on Béla's item. With the filter on Anna the sales list holds
// one row, hers, so a storno that took the list's current row would reverse the wrong sale.
TEST_F(StornoRouteTest, F8OnABuffetItemReversesThatItemsOwnSaleOrRefusesWhenTheListCannotShowIt) {
    struct Case {
        const char* name;
        bool filterOnAnna; // the sales list's buyer filter stands on Anna
        bool belasReversed;
    };
    const Case cases[] = {{"the list filtered to another buyer", true, false},
                          {"the list without a buyer filter", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without sales: the first one's two would otherwise make four in the
        // second, where 2 are expected. Sale lines and stock rows go together, or the consistency
        // check would fail.
        kvtest::MainFormEnv::sql(
            QStringLiteral("DELETE FROM kv_bufe; DELETE FROM kv_bufehead; DELETE FROM kv_raktmenny;"));
        showModule(F_Main->sb_sF6);
        const int annasItem = buffetSale(anna);
        const int belasItem = buffetSale(bela);
        FR_bufelista->OpenList();
        FR_bufelista->e_bl_vasarloname->setText(c.filterOnAnna ? QStringLiteral("Kiss Anna") : QString());
        FR_bufelista->e_bl_vasarloid->setText(c.filterOnAnna ? QString::number(anna) : QString());
        ASSERT_EQ(FR_bufelista->blQ->recordCount(), c.filterOnAnna ? 1 : 2);
        const QStringList asked = stornoFromCashScreen(belasItem);
        EXPECT_FALSE(reversed(annasItem)) << "another client's sale is never reversed";
        EXPECT_EQ(reversed(belasItem), c.belasReversed);
        // Two questions mean the cash screen asked and then the owner's storno did. One means the
        // owner refused before asking.
        EXPECT_EQ(asked.size(), c.belasReversed ? 2 : 1) << asked.join(QLatin1Char('|')).toStdString();
        if (!c.belasReversed) {
            EXPECT_EQ(lastMessage(), std::make_pair(0, text("ebu_nincs")));
        }
        ExpectStockConsistent();
    }
}

TEST_F(StornoRouteTest, EveryStornoRouteRunsOnlyWhileItsOwnButtonIsEnabled) {
    struct Case {
        const char* name;
        // Functions rather than values, so each run books a fresh document and the button is
        // looked up only when it is needed.
        std::function<int()> book;        // the document and its cash item
        std::function<QWidget*()> button; // the owner's storno button
    };
    const Case routes[] = {
        {"a pass", [&] { return passSale(anna); }, [] { return FR_berletkezelesbutt->sb_berlet_m8; }},
        {"a buffet sale", [&] { return buffetSale(anna); }, [] { return FR_bufelista_butt->sb_bufl_8; }},
        {"a goods receipt", [&] { return receipt(); }, [] { return FR_bevetelezes_butt->sb_be_8; }},
    };
    for (const Case& c : routes) {
        for (bool enabled : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (enabled ? ", button enabled" : ", button disabled"));
            showModule(F_Main->sb_sF6);
            const int item = c.book();
            ASSERT_NE(item, 0);
            if (!enabled)
                denyButton(c.button());
            // Taken after the booking, so the comparison below covers only what F8 did.
            const QString before = moneyAndStock();
            const QStringList asked = stornoFromCashScreen(item);
            EXPECT_EQ(reversed(item), enabled) << lastMessage().second.toStdString();
            // Disabled: the cash screen's own question only, and nothing of money or stock moved.
            EXPECT_EQ(asked.size(), enabled ? 2 : 1) << asked.join(QLatin1Char('|')).toStdString();
            if (!enabled) {
                EXPECT_EQ(moneyAndStock(), before);
            }
            // Frees the button for the next route. The privilege row stays, so a later denyButton
            // may disable this button again, but by then its route has had both runs.
            F_Main->EnableAllComponents();
            ExpectStockConsistent();
        }
    }
}

} // namespace
