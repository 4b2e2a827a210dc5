// The pass sale by every payment mode and owner, each sale then reversed; the checks before a sale; the
// price rounding; the change of a pass; the net amount and VAT an invoice reads.

#include "salefixture.h"

#include <QDate>

namespace {

// The loop turns this into two ids and passes 0 for the side left out, so Both hands SellPass a
// real client and a real group at once.
enum Owner { ClientOwner, GroupOwner, Both };

// One sale: its inputs first, then what the database must show afterwards. The mode goes to
// SellPass as it stands and must come back in b_fizmod, so these are the stored numbers.
struct SaleCase {
    const char* name;
    int mode;
    Owner owner;
    // Several items are parted by a blank and a missing owner is written "-". An empty string
    // means the sale books no cash item, as the three balance rows expect.
    const char* items; // the cash items of the sale ("type:amount:client:group"), C and G for the owners
    int clientDelta;   // the client's balance after the sale less before
    int groupDelta;
    int instalmentRows; // kv_reszlet_fiz rows
};

// Puts the real ids into a pattern: with client 12, "1:10000:C:-" becomes "1:10000:12:-". Every
// capital C and G is replaced, so a pattern can use these letters for nothing else.
QString expand(const char* pattern, int client, int group) {
    return QString::fromLatin1(pattern)
        .replace(QLatin1Char('C'), QString::number(client))
        .replace(QLatin1Char('G'), QString::number(group));
}

} // namespace

// Each row is a round trip: note the state, sell, check the pass and its items, reverse, check
// that the state is back. The rows share one database without a clean-up between them, so a row
// leans on the storno of the row before it, above all for the sold count of 7.
TEST_F(PassSaleTest, EveryModeAndOwnerBooksItsItemsBalancesAndRebateAndItsStornoPutsEverythingBack) {
    const SaleCase cases[] = {
        {"balance, client", 0, ClientOwner, "", -10000 + 500, 0, 0},
        {"balance, group", 0, GroupOwner, "", 0, -10000, 0},
        {"balance, client and group: the group pays, the client gets the rebate", 0, Both, "", 500, -10000,
         0},
        {"cash, client", 1, ClientOwner, "1:10000:C:-", 500, 0, 0},
        {"cash, group", 1, GroupOwner, "1:10000:-:G", 0, 0, 0},
        {"card, client", 2, ClientOwner, "9:10000:C:-", 500, 0, 0},
        {"health fund, group", 3, GroupOwner, "10:10000:-:G", 0, 0, 0},
        {"voucher, client", 4, ClientOwner, "18:10000:C:-", 500, 0, 0},
        {"transfer, group", 5, GroupOwner, "17:10000:-:G", 0, 0, 0},
        {"mixed, client", 6, ClientOwner, "1:6000:C:- 9:4000:C:-", 500, 0, 0},
        {"mixed, group", 6, GroupOwner, "1:6000:-:G 9:4000:-:G", 0, 0, 0},
        {"holiday cheque, client", 7, ClientOwner, "25:10000:C:-", 500, 0, 0},
        {"instalments, client", 8, ClientOwner, "9:4000:C:-", 500, 0, 1},
        {"instalments, group", 8, GroupOwner, "9:4000:-:G", 0, 0, 1},
    };
    // Starting from 7 rather than 0 tells a count that was lowered by one from a count that was
    // merely reset. The limit of 100 is far enough away not to stop a sale.
    exec(Sql(QStringLiteral("UPDATE kv_berletmintak SET bm_ossz_db = 100, bm_akt_db = 7 WHERE bm_id = ?"),
             {tmpl}));
    for (const SaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Money client0 = clientBalance(), group0 = groupBalance();
        // One text such as "1=10000" holds the sums per item type in register 1. Types that sum to
        // zero are dropped, so a sale and its counter-row (10000 and -10000) leave no trace and
        // the text can be compared as a whole. IFNULL gives an empty text where no type is left.
        const QString sums0 = text(
            QStringLiteral("SELECT IFNULL(GROUP_CONCAT(CONCAT(pt_type, '=', s) ORDER BY pt_type), '') FROM "
                           "(SELECT pt_type, SUM(pt_cash) s FROM kv_ptetel WHERE pt_penztar = 1 GROUP BY "
                           "pt_type HAVING s <> 0) x"));
        const int c1 = c.owner == GroupOwner ? 0 : client;
        const int g1 = c.owner == ClientOwner ? 0 : group;
        // The same two parts go to every mode, though only the mixed rows expect 6000 and 4000 as
        // separate items. The cash and card rows expect one item of 10000, which shows that the
        // parts do not count there.
        const PassOutcome sold =
            sale->SellPass(form(c1, g1), c.mode, PassRounding(),
                           {{CashType::PassCash, Q("6000")}, {CashType::PassCard, Q("4000")}});
        // A fatal failure leaves the whole test, not just this row, because the checks below and
        // the later rows build on a sale that succeeded.
        ASSERT_TRUE(sold.ok) << sold.messageKey.toStdString() << sold.error.toStdString();
        const int pass = sold.passId;
        EXPECT_EQ(items(pass), expand(c.items, c1, g1));
        EXPECT_EQ(clientBalance() - client0, Money::fromInt(c.clientDelta));
        EXPECT_EQ(groupBalance() - group0, Money::fromInt(c.groupDelta));
        const QVariantMap p = row(QStringLiteral("SELECT * FROM kv_berletek WHERE b_id = ?"), {pass});
        EXPECT_EQ(p.value("b_user").toInt(), c1);
        EXPECT_EQ(p.value("b_csoport").toInt(), g1);
        EXPECT_EQ(Money::fromVariant(p.value("b_brutto")), Q("10000"));
        // Net is gross without 27 percent VAT: 10000 / 1.27 = 7874.0157 at four decimals.
        EXPECT_EQ(Money::fromVariant(p.value("b_netto")), Q("7874.0157"));
        // The reduction and the booked price add up to 12000, the price before reduction. The
        // rounding test keeps the same sum with 10005 and 1995.
        EXPECT_EQ(Money::fromVariant(p.value("b_kedvezmeny")), Q("2000"));
        EXPECT_EQ(p.value("b_fizmod").toInt(), c.mode);
        EXPECT_EQ(p.value("b_akt_alk").toInt(), 10);
        EXPECT_EQ(p.value("b_tol").toString(), QDate::currentDate().toString("yyyyMMdd"));
        EXPECT_EQ(p.value("b_aktiv").toInt(), 1);
        // Of the modes tried, instalments (8) alone give the pass an instalment date.
        EXPECT_EQ(p.value("b_reszlet_date").toInt() != 0, c.mode == 8);
        // The pass holds one item id, so a mixed sale with two items leaves the last one here, and
        // a sale without items leaves 0.
        EXPECT_EQ(p.value("b_penztetel").toInt(), sold.itemIds.isEmpty() ? 0 : sold.itemIds.last());
        // The instalment row ties the pass, the client and the first cash item together. For a
        // group sale c1 is 0, so rf_userid is expected as 0. With no items value(0) yields 0
        // instead of failing, and those rows expect no match.
        EXPECT_EQ(count(QStringLiteral(
                            "SELECT count(*) FROM kv_reszlet_fiz WHERE rf_berletid = ? AND rf_userid = ? "
                            "AND rf_ptetelid = ?"),
                        {pass, c1, sold.itemIds.value(0)}),
                  c.instalmentRows);
        EXPECT_EQ(count(QStringLiteral("SELECT bm_akt_db FROM kv_berletmintak WHERE bm_id = ?"), {tmpl}), 8);

        // The second argument is the register of the screen, the third limits the storno to passes
        // of the own club; false lifts that limit.
        const PassOutcome st = sale->StornoPass(pass, 1, false);
        ASSERT_TRUE(st.ok) << st.messageKey.toStdString() << st.error.toStdString();
        // After a storno passId is the id of the new copy, not of the pass that was reversed.
        const int copy = st.passId;
        // Balances and the sold count as before; the register's sums per type as before, but for the
        // instalment, which the storno keeps.
        EXPECT_EQ(clientBalance(), client0);
        EXPECT_EQ(groupBalance(), group0);
        EXPECT_EQ(count(QStringLiteral("SELECT bm_akt_db FROM kv_berletmintak WHERE bm_id = ?"), {tmpl}), 7);
        QString sums = text(
            QStringLiteral("SELECT IFNULL(GROUP_CONCAT(CONCAT(pt_type, '=', s) ORDER BY pt_type), '') FROM "
                           "(SELECT pt_type, SUM(pt_cash) s FROM kv_ptetel WHERE pt_penztar = 1 GROUP BY "
                           "pt_type HAVING s <> 0) x"));
        // The money of an instalment stays in the register after the storno, so the sums of mode 8
        // are 4000 higher in type 9 and are not compared.
        if (c.mode != 8) {
            EXPECT_EQ(sums, sums0);
        }
        // The instalment row outlives the storno too: the expected count is the same as right
        // after the sale.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_reszlet_fiz WHERE rf_berletid = ?"), {pass}),
                  c.instalmentRows);
        // The chain both ways, and every sale item linked to its counter-row of the copy.
        const QVariantMap old = row(QStringLiteral("SELECT * FROM kv_berletek WHERE b_id = ?"), {pass});
        const QVariantMap cp = row(QStringLiteral("SELECT * FROM kv_berletek WHERE b_id = ?"), {copy});
        // States: 2 is the cancelled pass, 1 the copy that cancels it. b_kovetkezmeny leads
        // forward to the copy, b_elozmeny back to the pass; both are needed to walk the chain from
        // either end.
        EXPECT_EQ(old.value("b_allapot").toInt(), 2);
        EXPECT_EQ(old.value("b_kovetkezmeny").toInt(), copy);
        EXPECT_EQ(cp.value("b_allapot").toInt(), 1);
        EXPECT_EQ(cp.value("b_elozmeny").toInt(), pass);
        EXPECT_EQ(Money::fromVariant(cp.value("b_brutto")), Q("-10000"));
        // The copy carries the rebate negated in every row, also for a pure group sale, where no
        // balance moved by 500.
        EXPECT_EQ(Money::fromVariant(cp.value("b_visszaforgat")), Q("-500"));
        EXPECT_EQ(cp.value("b_penztetel").toInt(), st.itemIds.isEmpty() ? 0 : st.itemIds.last());
        // How many items must have a counter-row: none for balance sales, two for mixed ones, one
        // for the other modes. An instalment is set to 0 although it booked an item, because the
        // storno keeps it.
        const int reversible = c.mode == 8 ? 0 : int(sold.itemIds.size());
        // A pair is counted when all conditions hold at once: links in both directions, the flags
        // on both rows, the same type, the opposite amount, and the copy as the document of the
        // counter-row. One wrong column makes the count fall short.
        EXPECT_EQ(
            count(QStringLiteral(
                      "SELECT count(*) FROM kv_ptetel s JOIN kv_ptetel r ON r.pt_id = s.pt_kovetkezmeny "
                      "AND r.pt_elozmeny = s.pt_id AND r.pt_storno = 1 AND s.pt_stornozott = 1 "
                      "AND r.pt_cash = -s.pt_cash AND r.pt_type = s.pt_type AND r.pt_okid = ? "
                      "WHERE s.pt_okid = ?"),
                  {copy, pass}),
            reversible);
        EXPECT_EQ(int(st.itemIds.size()), reversible);

        // Reversed once: neither the pass nor its copy is reversed again.
        EXPECT_EQ(sale->StornoPass(pass, 1, false).messageKey, QStringLiteral("eb_allapot"));
        // The copy is refused by its own state 1, just as the pass is by its state 2; otherwise a
        // storno could be reversed into a new sale.
        EXPECT_EQ(sale->StornoPass(copy, 1, false).messageKey, QStringLiteral("eb_allapot"));
    }
}

// Each row takes a valid form, spoils it and names the message expected. Several rows break two or
// more rules at once: the key that comes back shows which check runs first, so moving a check in
// SellPass changes the result here.
TEST_F(PassSaleTest, EachCheckRefusesInItsOrderAndWritesNothing) {
    const int noInstalments = addTemplate(QStringLiteral("Alkalmi"));
    const int inactive = addTemplate(QStringLiteral("Régi"));
    exec(Sql(QStringLiteral("UPDATE kv_berletmintak SET bm_aktiv = 0 WHERE bm_id = ?"), {inactive}));
    // Three of three sold: a count equal to the limit is already sold out.
    const int soldOut = addTemplate(QStringLiteral("Nyári"));
    exec(Sql(QStringLiteral("UPDATE kv_berletmintak SET bm_ossz_db = 3, bm_akt_db = 3 WHERE bm_id = ?"),
             {soldOut}));
    const int noGroupBalance = addTemplate(QStringLiteral("Egyéni"));
    // Both balances are set 1000 below the price of 10000, which the two short-balance rows need.
    // The other rows fail for their own reasons, and the sum must still be 9000 at the end.
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_egyenleg = 9000 WHERE u_id = ?"), {client}));
    exec(Sql(QStringLiteral("UPDATE kv_ucsoportok SET ucs_egyenleg = 9000 WHERE ucs_id = ?"), {group}));

    // The change is a std::function because some rows capture ids made above, such as the group or
    // the inactive template.
    struct Case {
        const char* name;
        int mode;
        std::function<void(PassSaleForm&)> change;
        const char* key;
    };
    const Case cases[] = {
        {"instalments of an unknown template", 8, [](PassSaleForm& f) { f.templateId = 0; }, "eb_cbid"},
        {"no register", 1,
         [](PassSaleForm& f) {
             f.registerId = 0;
             f.days = 0;
         },
         "e_nopz"},
        {"no days and no occasions", 1,
         [](PassSaleForm& f) {
             // Days or occasions may be zero alone, but not both. The missing owner is a second
             // error that must stay unreported, so this check comes before the owner check.
             f.days = 0;
             f.occasions = 0;
             f.clientId = 0;
         },
         "eb_napalk"},
        {"no owner", 1,
         [](PassSaleForm& f) {
             f.clientId = 0;
             // A loaded pass would give eb_mark; the missing owner is reported first.
             f.loadedPassId = 5;
         },
         "eb_uiducs"},
        {"a pass loaded", 1,
         [](PassSaleForm& f) {
             f.loadedPassId = 5;
             // Here eb_mark wins over the missing template, which alone gives bm_kot in the next
             // row.
             f.templateId = 0;
         },
         "eb_mark"},
        {"no template", 1, [](PassSaleForm& f) { f.templateId = 0; }, "bm_kot"},
        {"client and group by cash", 1,
         [&](PassSaleForm& f) {
             // Both owners together are refused for cash, while the balance mode takes them, as
             // the group row near the end of the table does. The unreadable price "x" shows that
             // the owners are checked before the price.
             f.groupId = group;
             f.typedPrice = "x";
         },
         "eb_uanducs"},
        {"a typed price that is no whole number", 1, [](PassSaleForm& f) { f.typedPrice = "9999.5"; },
         "eb_rosszar"},
        {"a negative typed price", 1, [](PassSaleForm& f) { f.typedPrice = "-1"; }, "eb_rosszar"},
        {"the screen's price field emptied", 1,
         [](PassSaleForm& f) {
             f.typedPrice = " ";
             // With priceRequired a blank price is an error. Without it an empty price means that
             // the price of the form is taken, as the rounding test does.
             f.priceRequired = true;
             // Register 2 is closed, which alone gives e_pznn. Getting eb_rosszar shows that the
             // price is checked before the register.
             f.registerId = 2;
         },
         "eb_rosszar"},
        {"a price beyond its column", 1,
         [](PassSaleForm& f) {
             f.typedPrice = "1000000000000";
             f.registerId = 2;
         },
         "ossz_tulnagy"},
        {"mixed parts that do not make up the price", 6, [](PassSaleForm&) {}, "vf_nemegyezik"},
        {"closed register", 1, [](PassSaleForm& f) { f.registerId = 2; }, "e_pznn"},
        {"inactive template by its bar code", 1, [&](PassSaleForm& f) { f.templateId = inactive; },
         "eb_bminakt"},
        {"sold-out template from a stale list", 1, [&](PassSaleForm& f) { f.templateId = soldOut; },
         "eb_bmfogy"},
        {"client's balance short", 0, [](PassSaleForm&) {}, "ue_limit"},
        {"group balance not allowed", 0,
         [&](PassSaleForm& f) {
             // A template must allow payment from a group's balance. Without that the sale is
             // refused with ucse_pno although this group's 9000 would also be too little.
             f.clientId = 0;
             f.groupId = group;
             f.templateId = noGroupBalance;
         },
         "ucse_pno"},
        {"group's balance short", 0, [&](PassSaleForm& f) { f.groupId = group; }, "ucs_limit"},
        {"an instalment above the price", 8, [](PassSaleForm& f) { f.price = Q("3000"); }, "eb_reszletar"},
    };
    exec(Sql(QStringLiteral("UPDATE kv_arkategoriak SET ak_negmax = 0")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form for each row, so that one row's damage does not reach the next.
        PassSaleForm f = form(client, 0);
        c.change(f);
        // No parts are passed here. That is what fails the mixed row: 0 does not make up 10000.
        const PassOutcome out = sale->SellPass(f, c.mode, PassRounding());
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.messageKey, QString::fromLatin1(c.key)) << out.error.toStdString();
        // Both tables are counted after each row, so a refusal that comes after something was
        // written is caught at the row that caused it.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_berletek")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_ptetel")), 0);
    }
    EXPECT_EQ(clientBalance(), Q("9000"));
    EXPECT_EQ(groupBalance(), Q("9000"));

    // Instalments on a template without them: nothing, silently.
    PassSaleForm f = form(client, 0);
    f.templateId = noInstalments;
    const PassOutcome out = sale->SellPass(f, 8, PassRounding());
    // The caller gets silent instead of a message key and so has nothing to show; it must test
    // this flag apart from ok.
    EXPECT_TRUE(out.silent);
    EXPECT_TRUE(out.messageKey.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_berletek")), 0);
}

// Works on PassSalePrice directly, then sells once to prove that SellPass books the same figure.
// The rows show that roundTotal rounds cash, that roundEvery extends it to card but does nothing
// alone, and that a balance sale stays unrounded with both set.
TEST_F(PassSaleTest, TheTypedPriceAndTheRoundingToFiveDecideWhatIsBooked) {
    // An empty typed price leaves the form's price of 10002 in force. changed reports a typed
    // price that differs from it: 10008 sets it, 10002 typed again does not, and rounding 10002 to
    // 10000 does not either. A typed 0 is accepted as a price.
    struct Case {
        bool roundTotal, roundEvery;
        int mode;
        const char* typed;
        const char* booked;
        bool changed;
    };
    const Case cases[] = {
        {false, false, 1, "", "10002", false},    {true, false, 1, "", "10000", false},
        {true, false, 2, "", "10002", false},     {true, true, 2, "", "10000", false},
        {true, true, 0, "", "10002", false},      {false, true, 1, "", "10002", false},
        {true, false, 1, "10008", "10010", true}, {false, false, 4, "10002", "10002", false},
        {false, false, 4, "0", "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.roundTotal << c.roundEvery << " mode " << c.mode << " " << c.typed);
        PassSaleForm f = form(client, 0);
        f.price = Q("10002");
        f.typedPrice = QString::fromLatin1(c.typed);
        Money price;
        bool changed = false;
        ASSERT_TRUE(PassSalePrice(f, c.mode, {c.roundTotal, c.roundEvery}, &price, &changed));
        EXPECT_EQ(price, Q(c.booked));
        EXPECT_EQ(changed, c.changed);
    }
    // What the sale books is that price.
    PassSaleForm f = form(client, 0);
    // Rounding goes to the nearest five, not down: 10003 becomes 10005 here, while 10002 became
    // 10000 above.
    f.price = Q("10003");
    const PassOutcome out = sale->SellPass(f, 1, {true, false});
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(items(out.passId), QStringLiteral("1:10005:%1:-").arg(client));
    EXPECT_EQ(money(QStringLiteral("SELECT b_brutto FROM kv_berletek WHERE b_id = ?"), {out.passId}),
              Q("10005"));
    // The reduction follows the rounded price, 12000 - 10005 = 1995, and not the 10003 of the
    // form.
    EXPECT_EQ(money(QStringLiteral("SELECT b_kedvezmeny FROM kv_berletek WHERE b_id = ?"), {out.passId}),
              Q("1995"));
}

// Prepares one pass of another club and one cancelled pass, closes the register they were sold in,
// and then checks which refusal wins. At the end a second register is opened to show where the
// counter-row goes.
TEST_F(PassSaleTest, StornoRefusalsAndAnotherClubsPassAndAClosedRegister) {
    const PassOutcome sold = sale->SellPass(form(client, 0), 1, PassRounding());
    ASSERT_TRUE(sold.ok);
    // The pass is moved to another club behind the back of the sale; from here on only the third
    // argument of StornoPass decides whether it may be cancelled.
    exec(Sql(QStringLiteral("UPDATE kv_berletek SET kv_klubid = 9 WHERE b_id = ?"), {sold.passId}));
    EXPECT_EQ(sale->StornoPass(0, 1, false).messageKey, QStringLiteral("eb_cbid"));
    EXPECT_EQ(sale->StornoPass(sold.passId + 100, 1, false).messageKey, QStringLiteral("eb_cbid"));
    EXPECT_EQ(sale->StornoPass(sold.passId, 1, true).messageKey, QStringLiteral("stornown"));
    const PassOutcome other = sale->SellPass(form(client, 0), 1, PassRounding());
    ASSERT_TRUE(other.ok);
    ASSERT_TRUE(sale->StornoPass(other.passId, 1, false).ok);
    // Its register closed and the screen's closed too: nowhere to book the counter-row; the pass's own
    // refusals come first all the same.
    exec(Sql(QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login) "
                            "VALUES (NOW(), 0, 1, 2, 'anna')")));
    // Both row counts in one text, such as "3/3", so a single comparison after the loop shows that
    // no refusal added a pass or an item.
    const QString before = text(QStringLiteral("SELECT concat((SELECT count(*) FROM kv_berletek), '/',"
                                               " (SELECT count(*) FROM kv_ptetel))"));
    struct Case {
        const char* name;
        int pass;
        bool ownClubOnly;
        const char* key;
    };
    // Club, then state, then register: the first two rows would also fail on the closed registers
    // but must report the pass's own reason. The third has no such reason and gets the register
    // message.
    const Case cases[] = {{"another club's pass", sold.passId, true, "stornown"},
                          {"a cancelled pass", other.passId, false, "eb_allapot"},
                          {"a pass that may be cancelled", sold.passId, false, "e_pznn"}};
    for (const Case& c : cases)
        EXPECT_EQ(sale->StornoPass(c.pass, 2, c.ownClubOnly).messageKey, QString::fromLatin1(c.key))
            << c.name;
    EXPECT_EQ(text(QStringLiteral("SELECT concat((SELECT count(*) FROM kv_berletek), '/',"
                                  " (SELECT count(*) FROM kv_ptetel))")),
              before);
    // The screen's register open: the counter-row goes there.
    exec(Sql(QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login) "
                            "VALUES (NOW(), 1, 2, 2, 'anna')")));
    // The pass was sold in register 1, which is still closed, so the storno falls back on register
    // 2 of the screen. The call also cancels a pass of another club, since the limit is lifted.
    const PassOutcome st = sale->StornoPass(sold.passId, 2, false);
    ASSERT_TRUE(st.ok) << st.messageKey.toStdString();
    EXPECT_EQ(
        count(QStringLiteral("SELECT pt_penztar FROM kv_ptetel WHERE pt_id = ?"), {st.itemIds.value(0)}), 2);
}

// The form sends the occasions it showed and the ones typed, and ModifyPass applies the difference
// to what the database holds by then.
TEST_F(PassSaleTest, ChangeAppliesTheOccasionsTypedLessShownAndGivesNetAndVat) {
    const PassOutcome sold = sale->SellPass(form(client, 0), 1, PassRounding());
    ASSERT_TRUE(sold.ok);
    // The desk books an entry while the form shows 10 occasions left.
    exec(Sql(QStringLiteral("UPDATE kv_berletek SET b_akt_alk = b_akt_alk - 1 WHERE b_id = ?"),
             {sold.passId}));
    const QDate from(2026, 3, 1);
    // Shown 10, typed 12: the difference of 2 is added to the 9 now stored and gives 11. Writing
    // the typed 12 would lose the entry booked meanwhile.
    PassOutcome out = sale->ModifyPass(sold.passId, 12, 0, from, from.addDays(10), 10, 12);
    ASSERT_TRUE(out.ok);
    QVariantMap p = row(QStringLiteral("SELECT * FROM kv_berletek WHERE b_id = ?"), {sold.passId});
    EXPECT_EQ(p.value("b_akt_alk").toInt(), 11);
    EXPECT_EQ(p.value("b_alkalmak").toInt(), 12);
    EXPECT_EQ(p.value("b_napok").toInt(), 0);
    EXPECT_EQ(p.value("b_tol").toString(), QStringLiteral("20260301"));
    EXPECT_EQ(p.value("b_ig").toString(), QStringLiteral("20260311"));
    EXPECT_EQ(p.value("b_mod").toInt(), 1);
    // Unchanged occasions left are not written back.
    exec(Sql(QStringLiteral("UPDATE kv_berletek SET b_akt_alk = 4 WHERE b_id = ?"), {sold.passId}));
    // Shown and typed are both 11 while the database holds 4. The difference is 0, so 4 stays.
    ASSERT_TRUE(sale->ModifyPass(sold.passId, 12, 5, from, from.addDays(5), 11, 11).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT b_akt_alk FROM kv_berletek WHERE b_id = ?"), {sold.passId}), 4);
    // A change may not leave a pass without both days and occasions, the same rule and key as at
    // the sale. Zero days with 12 occasions passed above.
    EXPECT_EQ(sale->ModifyPass(sold.passId, 0, 0, from, from, 1, 1).messageKey, QStringLiteral("eb_napalk"));
    EXPECT_EQ(sale->ModifyPass(0, 3, 0, from, from, 1, 1).messageKey, QStringLiteral("eb_nobid"));

    // Values that no result can have, so the checks prove that both outputs were written.
    float vat = -1;
    double net = -1;
    EXPECT_TRUE(sale->GetPassNetAndVat(sold.passId, &vat, &net));
    EXPECT_FLOAT_EQ(vat, 0.27f);
    EXPECT_NEAR(net, 7874.0157, 1e-6);
    // For an unknown pass the call returns false and still sets both outputs to 0, so a caller
    // does not go on with figures of an earlier pass.
    EXPECT_FALSE(sale->GetPassNetAndVat(sold.passId + 1, &vat, &net));
    EXPECT_EQ(vat, 0.f);
    EXPECT_EQ(net, 0.);
}
