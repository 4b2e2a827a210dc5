// The price lookups against rows of the test database: a client's pass, a sale to a group, a
// product, the loyalty group, and the rule list they leave for the picker. The server's day is fixed
// on the desk's connection, so the date-bound rules meet their edges.

#include "fixture.h"

#include "priceservice.h"

namespace {

// Builds one set of clients, groups, prices and rules for all the tests. Most rules carry a single
// condition, so a rule id in a result shows exactly which condition was matched.
class PriceServiceTest : public PricingTest {
protected:
    void SetUp() override {
        PricingTest::SetUp();
        // MySQL keeps this value per session, so NOW() and the current date are fixed on this
        // connection only. Tests that move the day must do so on the same connection.
        exec(Sql(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2024-05-10 12:00:00')")));
        // The number is the priority that decides between the categories of several groups; the
        // flag marks the default category.
        normal = addCategory(QStringLiteral("Normál"), 1, true);
        student = addCategory(QStringLiteral("Diák"), 5);
        senior = addCategory(QStringLiteral("Nyugdíjas"), 9);
        staff = addCategory(QStringLiteral("Dolgozói"), 3);
        swimmers = addClientGroup(QStringLiteral("Úszók"), student);
        seniors = addClientGroup(QStringLiteral("Szenior"), senior);
        // Has no category, so it takes part in group rules but must not influence the price.
        yoga = addClientGroup(QStringLiteral("Jóga"));
        exec(Sql(QStringLiteral(
            "INSERT INTO kv_pontcsoportok (pcs_tol, pcs_ig, pcs_megnevezes) VALUES (0, 9, 'Új')")));
        faithful = insert(QStringLiteral(
            "INSERT INTO kv_pontcsoportok (pcs_tol, pcs_ig, pcs_megnevezes) VALUES (10, 29, 'Hű')"));
        // Ann has a category of her own and is also in a group with another one, which shows which
        // of the two comes first.
        ann = addClient(QStringLiteral("Kiss"), staff);
        join(ann, swimmers);
        // Bea has no category of her own, so hers must come from her groups. Her 15 points fall in
        // the band from 10 to 29.
        bea = addClient(QStringLiteral("Nagy"), 0, 15);
        join(bea, swimmers);
        join(bea, seniors);
        join(bea, yoga);
        passGroup = insert(QStringLiteral("INSERT INTO kv_cikkcsop (ccs_name) VALUES ('Bérletek')"));
        month = addTemplate(QStringLiteral("Havi"), passGroup);
        // Staff is left out on purpose: Ann's lookup needs a category that exists but has no price
        // for this template.
        for (auto [c, p] : {std::pair{normal, "10000"}, {student, "8000"}, {senior, "7000"}})
            setPassPrice(month, c, p);
        drinks = insert(QStringLiteral("INSERT INTO kv_cikkcsop (ccs_name) VALUES ('Italok')"));
        cola =
            insert(QStringLiteral("INSERT INTO kv_cikk (c_name, c_csid, c_kategoria) VALUES ('Kóla', ?, 2)"),
                   {drinks});
        exec(Sql(
            QStringLiteral(
                "INSERT INTO kv_cikkarak (car_cikk, car_arkat, car_brutto) VALUES (?, ?, 400), (?, ?, 350)"),
            {cola, normal, cola, senior}));

        const QString c =
            QStringLiteral("gk_szazalek, gk_interval, gk_start, gk_stop, gk_user, gk_ucsop, gk_arkat,"
                           " gk_cikkat, gk_cikkcsop, gk_pontcsop");
        // The values must stay in the order of the column list above. A null date becomes an empty
        // QVariant, and the percentage is 1 throughout, since these tests look at which rules
        // apply and not at the amount.
        auto add = [&](int interval, const char* start, const char* stop, int user, int group, int category,
                       int productCategory, int productGroup, int points) {
            return addRule(c, {1, interval, start ? QVariant(QString::fromLatin1(start)) : QVariant(),
                               stop ? QVariant(QString::fromLatin1(stop)) : QVariant(), user, group, category,
                               productCategory, productGroup, points});
        };
        // With interval 0 the dates are ignored: this rule covers January 2020 and is still
        // expected in every list of May 2024.
        any = add(0, "2020-01-01", "2020-01-31", 0, 0, 0, 0, 0, 0);
        // The last day is inclusive, so this rule applies on 10 May and is gone on 11 May, when
        // the next one begins.
        endsToday = add(1, "2024-05-01", "2024-05-10", 0, 0, 0, 0, 0, 0);
        startsTomorrow = add(1, "2024-05-11", "2024-06-10", 0, 0, 0, 0, 0, 0);
        // Bound to an interval but without dates: it is expected in none of the lists.
        noDates = add(1, nullptr, nullptr, 0, 0, 0, 0, 0, 0);
        ofStaff = add(0, nullptr, nullptr, 0, 0, staff, 0, 0, 0);
        ofNormal = add(0, nullptr, nullptr, 0, 0, normal, 0, 0, 0);
        ofSenior = add(0, nullptr, nullptr, 0, 0, senior, 0, 0, 0);
        ofBea = add(0, nullptr, nullptr, bea, 0, 0, 0, 0, 0);
        ofSwimmers = add(0, nullptr, nullptr, 0, swimmers, 0, 0, 0, 0);
        // The sum of three positive ids is larger than each of them, so it matches none of Bea's
        // groups. The product group rule below uses the same trick.
        ofOtherGroup = add(0, nullptr, nullptr, 0, swimmers + seniors + yoga, 0, 0, 0, 0);
        ofDrinkCategory = add(0, nullptr, nullptr, 0, 0, 0, 2, 0, 0);
        ofPassGroup = add(0, nullptr, nullptr, 0, 0, 0, 0, passGroup, 0);
        ofOtherProductGroup = add(0, nullptr, nullptr, 0, 0, 0, 0, passGroup + drinks, 0);
        ofFaithful = add(0, nullptr, nullptr, 0, 0, 0, 0, 0, faithful);
    }

    // Keeps the order of the rules, so the comparisons in the tests check the sequence as well as
    // the selection.
    static QList<int> ids(const QList<DiscountRule>& rules) {
        QList<int> out;
        for (const DiscountRule& r : rules)
            out << r.id;
        return out;
    }
    static QList<int> listIds(const DataSet& list) {
        QList<int> out;
        for (int r = 0; r < list.recordCount(); ++r)
            out << list.valueAt(r, QStringLiteral("gk_id")).toInt();
        return out;
    }

    int normal, student, senior, staff, swimmers, seniors, yoga, faithful, ann, bea, passGroup, month, drinks,
        cola;
    int any, endsToday, startsTomorrow, noDates, ofStaff, ofNormal, ofSenior, ofBea, ofSwimmers, ofOtherGroup,
        ofDrinkCategory, ofPassGroup, ofOtherProductGroup, ofFaithful;
};

TEST_F(PriceServiceTest, AClientsPassAGroupSaleAndAProduct) {
    PriceService svc(*conn);
    DataSet list(conn.get());
    // The list has to be attached before the lookup, which fills it with the same rules it returns
    // in the outcome.
    svc.setRuleList(&list);

    // Bea: the senior group's category (priority 9 over 5, the group without one aside), her
    // loyalty group from her points.
    bool found = false;
    const int points = svc.PointsGroupOf(bea, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(points, faithful);
    PriceOutcome p = svc.GetPassPrice(bea, 0, month, points);
    EXPECT_TRUE(svc.lastError().isEmpty()) << svc.lastError().toStdString();
    EXPECT_EQ(p.category, senior);
    EXPECT_EQ(p.price, Q("7000"));
    // The category rule follows the one category that set the price, but the group rule matches
    // any group she is in: swimmers counts although the seniors decided the category.
    const QList<int> beas{any, endsToday, ofSenior, ofBea, ofSwimmers, ofPassGroup, ofFaithful};
    EXPECT_EQ(ids(p.rules), beas);
    EXPECT_EQ(listIds(list), beas);
    list.locate(QStringLiteral("gk_id"), ofBea);
    EXPECT_EQ(list.str(QStringLiteral("name")), QStringLiteral("Nagy Anna"));
    list.locate(QStringLiteral("gk_id"), ofSwimmers);
    EXPECT_EQ(list.str(QStringLiteral("ucs_csoport")), QStringLiteral("Úszók"));

    // Ann: her own category has no price, so the default prices her and her category's rule goes.
    p = svc.GetPassPrice(ann, 0, month, svc.PointsGroupOf(ann));
    EXPECT_EQ(p.category, normal);
    EXPECT_EQ(p.price, Q("10000"));
    EXPECT_EQ(ids(p.rules), (QList<int>{any, endsToday, ofNormal, ofSwimmers, ofPassGroup}));

    // A sale to the swimmers: their category; no client's and no loyalty rule.
    p = svc.GetPassPrice(0, swimmers, month, 0);
    EXPECT_EQ(p.category, student);
    EXPECT_EQ(p.price, Q("8000"));
    EXPECT_EQ(ids(p.rules), (QList<int>{any, endsToday, ofSwimmers, ofPassGroup}));

    // A product: its category's rule applies, the pass group's does not.
    p = svc.GetArticlePrice(bea, cola, points);
    EXPECT_EQ(p.category, senior);
    EXPECT_EQ(p.price, Q("350"));
    EXPECT_EQ(ids(p.rules),
              (QList<int>{any, endsToday, ofSenior, ofBea, ofSwimmers, ofDrinkCategory, ofFaithful}));
    // Without a client: the default category and only the rules for anyone.
    p = svc.GetArticlePrice(0, cola, 0);
    EXPECT_EQ(p.category, normal);
    EXPECT_EQ(p.price, Q("400"));
    EXPECT_EQ(ids(p.rules), (QList<int>{any, endsToday, ofNormal, ofDrinkCategory}));

    // The next day the rule that ended yesterday is gone.
    exec(Sql(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2024-05-11 00:00:01')")));
    p = svc.GetArticlePrice(0, cola, 0);
    EXPECT_EQ(ids(p.rules), (QList<int>{any, startsTomorrow, ofNormal, ofDrinkCategory}));
}

TEST_F(PriceServiceTest, EveryLookupReplacesTheListAndTemplateZeroLeavesIt) {
    PriceService svc(*conn);
    DataSet list(conn.get());
    svc.setRuleList(&list);
    svc.GetPassPrice(bea, 0, month, faithful);
    const int all = list.recordCount();
    ASSERT_EQ(all, 7);
    // Stands for an operator hiding one rule in the picker. RulesOf follows the filter, so a
    // hidden rule is left out: 7 becomes 6.
    list.setFilter(QStringLiteral("gk_id<>%1").arg(ofBea));
    list.setFiltered(true);
    ASSERT_EQ(list.recordCount(), all - 1);
    EXPECT_EQ(PriceService::RulesOf(list).size(), all - 1);

    // Template 0: nothing is looked up and the list stays as the operator left it.
    const PriceOutcome none = svc.GetPassPrice(bea, 0, 0, faithful);
    EXPECT_FALSE(none.priced);
    EXPECT_EQ(none.category, 0);
    EXPECT_EQ(list.recordCount(), all - 1);
    // The next lookup shows every rule again.
    svc.GetPassPrice(bea, 0, month, faithful);
    EXPECT_EQ(list.recordCount(), all);
    // Either way of lifting the filter is accepted: switched off, or left on with an empty text.
    EXPECT_FALSE(list.filtered() && !list.filter().isEmpty());
}

TEST_F(PriceServiceTest, TheLoyaltyGroupOfAClient) {
    PriceService svc(*conn);
    bool found = false;
    // 500 points lie outside both bands, 0 to 9 and 10 to 29. The client is known, so the group is
    // 0 while found stays true.
    const int outside = addClient(QStringLiteral("Tóth"), 0, 500);
    EXPECT_EQ(svc.PointsGroupOf(outside, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(svc.PointsGroupOf(0, &found), 0);
    EXPECT_TRUE(found);
    // The sum of three ids belongs to no client. The group is 0 here too, so only found tells an
    // unknown client from one without a loyalty group.
    EXPECT_EQ(svc.PointsGroupOf(ann + bea + outside, &found), 0);
    EXPECT_FALSE(found) << "an unknown client is no client without points";
}

TEST_F(PriceServiceTest, NoDefaultCategoryGivesZeroAndAFailedReadIsReported) {
    exec(Sql(QStringLiteral("UPDATE kv_arkategoriak SET ak_default = 0")));
    PriceService svc(*conn);
    // No category of her own and no group, so only the default could supply one, and that has just
    // been removed. The result is a zero price without an error.
    const int nobody = addClient(QStringLiteral("Tóth"));
    const PriceOutcome p = svc.GetPassPrice(nobody, 0, month, 0);
    EXPECT_EQ(p.category, 0);
    EXPECT_TRUE(p.price.isZero());
    EXPECT_TRUE(svc.lastError().isEmpty());

    // A rule table that cannot be read: the price still comes, the list is closed, the error kept.
    DataSet list(conn.get());
    svc.setRuleList(&list);
    // Renaming makes the read of the rules fail while the price tables stay readable. The name is
    // restored before the expectations, so a failed check cannot leave the database without the
    // table.
    exec(Sql(QStringLiteral("RENAME TABLE kv_globalkedv TO kv_globalkedv_away")));
    const PriceOutcome q = svc.GetPassPrice(bea, 0, month, 0);
    exec(Sql(QStringLiteral("RENAME TABLE kv_globalkedv_away TO kv_globalkedv")));
    EXPECT_EQ(q.category, senior);
    EXPECT_EQ(q.price, Q("7000"));
    EXPECT_TRUE(q.rules.isEmpty());
    // Closed instead of empty, so a failed read cannot be taken for a lookup that found no rules.
    EXPECT_FALSE(list.isOpen());
    EXPECT_FALSE(svc.lastError().isEmpty());
}

} // namespace
