// The product and product group services: the helpers other screens read, the save with its generated
// bar code as one unit, the delete guards, prices, further bar codes and store restrictions.

#include "fixture.h"
#include "killhelper.h"

#include "productgroups.h"
#include "productservice.h"
#include "stockservice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Runs the product, product group and stock services against a live database and checks each
// answer twice: in the returned struct or outcome, and in the rows read back with plain SQL.
// Background rows come from the fixture's helpers or raw SQL, so they bypass the rules under test.
// Refusals are compared by message key, and the services work on the fixture's one connection,
// which is why the read-only flag set on it reaches all of them. The form builder fills only the
// five fields that a save can be refused for; id and the rest keep their defaults until a test
// sets them.
ProductForm form(const QString& name, int category, int group, int vat, const QString& button) {
    ProductForm f;
    f.name = name;
    f.kategoria = QString::number(category);
    f.csid = QString::number(group);
    f.afa = QString::number(vat);
    f.button = button;
    return f;
}

// A missing row counts as an answer here, not as a failure: the lookups give 0, an empty name or
// zero money, and lastError stays empty.
TEST_F(BuffetTest, HelpersAnswerForAProductAndTheirNeutralValueWithoutOne) {
    const int vat25 =
        insert(QStringLiteral("INSERT INTO kv_afa (afa_percent, afa_text) VALUES (0.25, '25%')"));
    const int group = addGroup(QStringLiteral("Italok"));
    const int p = addProduct(QStringLiteral("Kóla"), group, 2, vat25);
    // Minutes and last purchase price are not among the values given to addProduct, so they are
    // written straight into the row.
    exec(Sql(QStringLiteral("UPDATE kv_cikk SET c_percek = 15, c_utolsobeker = 123.4567 WHERE c_id = ?"),
             {p}));
    ProductService svc(*conn);

    // The rate is stored as a fraction, so the net is the gross divided by one plus the rate: 1250
    // / 1.25 = 1000.
    EXPECT_DOUBLE_EQ(svc.NetFromGross(1250, vat25), 1000);
    // A VAT id without a row leaves the gross as it is, the same as a rate of 0.
    EXPECT_DOUBLE_EQ(svc.NetFromGross(1250, 999), 1250);
    EXPECT_EQ(svc.GetVatId(p), vat25);
    EXPECT_EQ(svc.GetMinutes(p), 15);
    EXPECT_EQ(svc.GetProductName(p), QStringLiteral("Kóla"));
    EXPECT_EQ(svc.GetLastPurchasePrice(p), Q("123.4567"));
    ASSERT_TRUE(svc.SetLastPurchasePrice(p, Q("99.5")));
    EXPECT_EQ(svc.GetLastPurchasePrice(p), Q("99.5"));

    // An id well above the one just handed out, so no product can have it.
    const int none = p + 1000;
    EXPECT_EQ(svc.GetVatId(none), 0);
    EXPECT_EQ(svc.GetMinutes(none), 0);
    EXPECT_EQ(svc.GetProductName(none), QString());
    EXPECT_EQ(svc.GetLastPurchasePrice(none), Money());
    // Checked after all the misses: an error left by any of them would make an absent product look
    // like a failed query.
    EXPECT_TRUE(svc.lastError().isEmpty());
}

TEST_F(BuffetTest, SaveValidatesInOrderAndGivesANewProductItsCodeFromTheId) {
    const int group = addGroup(QStringLiteral("Italok"));
    ProductService svc(*conn);
    // Each row spoils one field and keeps the other four valid, so the returned key can only come
    // from that field.
    struct Case {
        ProductForm f;
        const char* key;
    } refusals[] = {
        {form(QString(), 2, group, 1, QStringLiteral("K")), "e_cikkname"},
        {form(QStringLiteral("kóla"), 0, group, 1, QStringLiteral("K")), "e_ckkatid"},
        {form(QStringLiteral("kóla"), 2, 0, 1, QStringLiteral("K")), "e_ckcikkcs"},
        {form(QStringLiteral("kóla"), 2, group, 0, QStringLiteral("K")), "e_ckafaid"},
        {form(QStringLiteral("kóla"), 2, group, 1, QString()), "e_cgomb"},
    };
    for (const Case& c : refusals) {
        const ProductSaveResult r = svc.SaveProduct(c.f, 2);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messageKey, QString::fromLatin1(c.key));
        // The corrected name comes back even with a refusal: "kóla" returns as "Kóla". The first
        // case has no name to correct and is left out.
        if (!c.f.name.isEmpty()) {
            EXPECT_EQ(r.name, QStringLiteral("Kóla")) << c.key;
        }
    }
    // None of the five refusals may have reached the insert.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_cikk")), 0);

    // Ids from 5 and from 1234 (a cluster node may give the next of its own): six zeros and the id, never
    // padded or cut. A name of one blank passes.
    int first = 0;
    for (int from : {5, 1234}) {
        // Moves the next id without filling the table. The starts have to rise, because InnoDB
        // does not go back below the highest id already stored.
        exec(QStringLiteral("ALTER TABLE kv_cikk AUTO_INCREMENT = %1").arg(from));
        ProductForm f = form(from == 5 ? QStringLiteral("ásványvíz") : QStringLiteral(" "), 2, group, 1,
                             QStringLiteral("Víz"));
        // Amounts are typed text: the decimal comma is accepted, so "1,5" is stored as 1.5000, and
        // text that is no number becomes 0.0000 instead of refusing the save.
        f.min = QStringLiteral("1,5");
        f.max = QStringLiteral("nem szám");
        f.vtsz = QStringLiteral("2202");
        f.stand = true;
        const ProductSaveResult r = svc.SaveProduct(f, 2);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // The id is only bounded, not fixed, because a server may hand out ids in steps larger
        // than 1.
        EXPECT_GE(r.id, from);
        EXPECT_LT(r.id, from + 10);
        EXPECT_EQ(value(QStringLiteral("SELECT max(c_id) FROM kv_cikk")).toInt(), r.id);
        EXPECT_EQ(r.messageKey, QStringLiteral("termek_sav"));
        // The zeros are a fixed prefix, not padding to a width: id 5 gives 0000005 and id 1234
        // gives 0000001234, so the length varies.
        EXPECT_EQ(r.barcode, QStringLiteral("000000%1").arg(r.id));
        EXPECT_EQ(value(QStringLiteral("SELECT c_vonalkod FROM kv_cikk WHERE c_id = ?"), {r.id}).toString(),
                  r.barcode);
        // Keeps the id of the first product, which the column checks and the update below go on
        // using.
        if (first == 0)
            first = r.id;
    }
    // Capitalising has to work beyond ASCII: the first letter "á" becomes "Á".
    EXPECT_EQ(value(QStringLiteral("SELECT c_name FROM kv_cikk WHERE c_id = ?"), {first}).toString(),
              QStringLiteral("Ásványvíz"));
    // One string compares six columns at once. In MySQL concat gives NULL as soon as one part is
    // NULL, so a match also proves that none of them was left NULL. The 2 is the club passed to
    // SaveProduct.
    EXPECT_EQ(value(QStringLiteral(
                        "SELECT concat(c_min, '|', c_max, '|', c_vtsz, '|', c_stand, '|', kv_klubid, '|',"
                        " c_inaktiv) FROM kv_cikk WHERE c_id = ?"),
                    {first})
                  .toString(),
              QStringLiteral("1.5000|0.0000|2202|1|2|0"));

    // An update keeps the typed code.
    ProductForm f = form(QStringLiteral("Ásványvíz szénsavas"), 2, group, 1, QStringLiteral("Víz"));
    // An id other than 0 turns the same call into an update of that row.
    f.id = first;
    f.vonalkod = QStringLiteral("5999");
    // Club 7 is passed on purpose: the row read back below still has 2, so an update does not move
    // a product to the caller's club.
    const ProductSaveResult u = svc.SaveProduct(f, 7);
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.messageKey, QStringLiteral("termek_upd"));
    EXPECT_EQ(value(QStringLiteral(
                        "SELECT concat(c_name, '|', c_vonalkod, '|', kv_klubid) FROM kv_cikk WHERE c_id = ?"),
                    {first})
                  .toString(),
              QStringLiteral("Ásványvíz szénsavas|5999|2"));
}

// The code of a new product is written by a second statement: when it fails, or the connection dies
// in it, nothing of the product stays.
TEST_F(BuffetTest, ANewProductAndItsCodeAreStoredTogetherOrNotAtAll) {
    const int group = addGroup(QStringLiteral("Italok"));
    ProductService svc(*conn);
    // Fires only on an update that writes a code beginning with six zeros. The insert therefore
    // goes through and the failure falls exactly between the two statements.
    exec(QStringLiteral("CREATE TRIGGER kv_test_refuse_code BEFORE UPDATE ON kv_cikk FOR EACH ROW BEGIN"
                        " IF NEW.c_vonalkod LIKE '000000%' THEN SIGNAL SQLSTATE '45000'"
                        " SET MESSAGE_TEXT = 'code refused'; END IF; END"));
    ProductSaveResult r = svc.SaveProduct(form(QStringLiteral("Kóla"), 2, group, 1, QStringLiteral("K")), 2);
    // Has to go before the kill runs below, as their saves write codes of the same form and would
    // all be refused.
    exec(QStringLiteral("DROP TRIGGER kv_test_refuse_code"));
    EXPECT_FALSE(r.ok);
    // The server's own message must reach the caller, not just a general failure.
    EXPECT_TRUE(r.error.contains(QStringLiteral("code refused"))) << r.error.toStdString();
    EXPECT_NE(r.messageKey, QStringLiteral("termek_sav"));
    // The insert had already succeeded when the code was refused, so an empty table shows that it
    // was rolled back.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_cikk")), 0);

    // The connection cut at every point of the save: the product is stored once with its code, or not
    // at all, as reported; with the server there, every cut is recovered by running the unit again.
    const QList<kvtest::KillRun> runs = kvtest::ForEachKillPoint(
        *conn, [&] { exec(QStringLiteral("DELETE FROM kv_cikk")); },
        [&](QString& error) {
            // The result goes into the outer r, so that the checking callback can read the id of
            // the save that has just run.
            r = svc.SaveProduct(form(QStringLiteral("Tea"), 2, group, 1, QStringLiteral("T")), 2);
            error = r.error;
            return r.ok;
        },
        [&](const kvtest::KillRun& run) {
            const std::string where = run.describe().toStdString();
            EXPECT_TRUE(run.ok) << where;
            // Also tested when the recovery failed: a save reported as failed must have left no
            // row, one reported as done exactly one, never two from the repeated unit.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_cikk")), run.ok ? 1 : 0) << where;
            if (run.ok) {
                // A rolled-back insert still uses up its auto-increment value, so a repeated save
                // may end with a higher id. The code must belong to the id finally reported, not
                // to that of the first attempt.
                EXPECT_EQ(
                    value(QStringLiteral("SELECT c_vonalkod FROM kv_cikk WHERE c_id = ?"), {r.id}).toString(),
                    NewProductBarcode(r.id))
                    << where;
            }
        });
    // START TRANSACTION, the insert, the insert id, the code, the token, COMMIT and its lost answer.
    EXPECT_GE(runs.size(), 8);
}

// The guard counts one table after the other; any row refers. A referenced product is made inactive
// instead and leaves the product list.
TEST_F(BuffetTest, ProductGuardNamesEachReferringTableAndInactiveProductsLeaveTheList) {
    const int group = addGroup(QStringLiteral("Italok"));
    const int p = addProduct(QStringLiteral("Kóla"), group);
    ProductService svc(*conn);
    // Kept in the same order as ProductRefTables, since the loop compares them index by index. A
    // table added there needs its insert here at the same place. The stock row has quantity 0,
    // which still counts as a reference.
    const QList<std::pair<const char*, const char*>> inserts = {
        {"kv_bufe", "INSERT INTO kv_bufe (b_cikk) VALUES (?)"},
        {"kv_bufe_temp", "INSERT INTO kv_bufe_temp (bt_cikk) VALUES (?)"},
        {"kv_raktmenny", "INSERT INTO kv_raktmenny (rm_rakt, rm_cikk, rm_menny) VALUES (1, ?, 0)"},
        {"kv_cikkarak", "INSERT INTO kv_cikkarak (car_cikk, car_arkat, car_brutto) VALUES (?, 1, 300)"},
        {"kv_standelteres", "INSERT INTO kv_standelteres (ste_id, ste_cikkid) VALUES (1, ?)"},
        {"kv_bevetelezes", "INSERT INTO kv_bevetelezes (be_cikk) VALUES (?)"},
        {"kv_bevet_temp", "INSERT INTO kv_bevet_temp (bet_cikk) VALUES (?)"},
        {"kv_kiadott_termekek", "INSERT INTO kv_kiadott_termekek (kit_cikk) VALUES (?)"},
        {"kv_kiadhato", "INSERT INTO kv_kiadhato (ka_cid) VALUES (?)"},
        {"kv_tm_tetel", "INSERT INTO kv_tm_tetel (tmt_cikkid) VALUES (?)"},
    };
    // Stops the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(inserts.size(), ProductRefTables.size());
    for (int i = 0; i < inserts.size(); ++i) {
        const QString table = QString::fromLatin1(inserts[i].first);
        EXPECT_EQ(ProductRefTables[i].table, table);
        exec(Sql(QString::fromLatin1(inserts[i].second), {p}));
        QString ref;
        EXPECT_TRUE(svc.IsReferenced(p, &ref));
        EXPECT_EQ(ref, table);
        const DeleteResult d = svc.DeleteProduct(p);
        EXPECT_EQ(d.outcome, DeleteOutcome::Referenced) << table.toStdString();
        EXPECT_EQ(d.refTable, table);
        // Emptied before the next round, so that only one table refers at a time; otherwise the
        // guard would go on naming the earlier one.
        exec(QStringLiteral("DELETE FROM %1").arg(table));
    }
    // Starts with a value so that the empty string afterwards proves that IsReferenced clears it
    // when nothing refers.
    QString ref = QStringLiteral("x");
    EXPECT_FALSE(svc.IsReferenced(p, &ref));
    EXPECT_TRUE(ref.isEmpty());

    // Referenced by a price: made inactive, off cikkQ, on the inactive list; reactivated, back.
    exec(Sql(QStringLiteral("INSERT INTO kv_cikkarak (car_cikk, car_arkat, car_brutto) VALUES (?, 1, 300)"),
             {p}));
    // The delete only reports the reference and changes nothing; making the product inactive is a
    // separate call left to the caller.
    ASSERT_EQ(svc.DeleteProduct(p).outcome, DeleteOutcome::Referenced);
    ASSERT_TRUE(svc.DeactivateProduct(p));
    DataSet list(conn.get());
    ASSERT_TRUE(list.open(ProductService::ProductListSql(QStringLiteral("HU"))));
    // find gives the row's position or -1, so -1 means that the product is not in the list.
    EXPECT_EQ(list.find(QStringLiteral("c_id"), p), -1);
    ASSERT_TRUE(list.open(ProductService::InactiveListSql(QStringLiteral("HU"))));
    EXPECT_NE(list.find(QStringLiteral("c_id"), p), -1);
    ASSERT_TRUE(svc.ReactivateProduct(p));
    // Opened in English this time, which is why the category name expected below is the English
    // one.
    ASSERT_TRUE(list.open(ProductService::ProductListSql(QStringLiteral("EN"))));
    ASSERT_GE(list.find(QStringLiteral("c_id"), p), 0);
    // find only tells the position; locate makes it the current row, from which str reads.
    list.locate(QStringLiteral("c_id"), p);
    EXPECT_EQ(list.str(QStringLiteral("ck_name")), QStringLiteral("Buffet product, counted at stocktaking"));
    EXPECT_EQ(list.str(QStringLiteral("ccs_name")), QStringLiteral("Italok"));
    EXPECT_EQ(list.str(QStringLiteral("afa_text")), QStringLiteral("27%"));

    // Without references it goes, with its further codes and store restrictions.
    exec(QStringLiteral("DELETE FROM kv_cikkarak"));
    // Further codes and store restrictions are not among the tables the guard counts, so they do
    // not hold the product and have to be removed along with it.
    ASSERT_EQ(svc.ToggleBarcode(p, QStringLiteral("599")), ToggleOutcome::Added);
    ASSERT_EQ(svc.ToggleStoreRestriction(p, 3, false, true), ToggleOutcome::Added);
    const DeleteResult d = svc.DeleteProduct(p);
    EXPECT_EQ(d.outcome, DeleteOutcome::Deleted);
    EXPECT_EQ(d.messageKey, QStringLiteral("termek_del"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_cikk")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_cikk_vonalkod")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_cikk_mozg_rakt")), 0);
}

TEST_F(BuffetTest, PricesOneRowPerCategoryFurtherCodesAndStoreRestrictionsToggle) {
    const int group = addGroup(QStringLiteral("Italok"));
    const int cola = addProduct(QStringLiteral("Kóla"), group);
    const int tea = addProduct(QStringLiteral("Tea"), group);
    ProductService svc(*conn);

    // Each row has one fault: no product, no category, a price of 0. Only zero is refused as a
    // price, as the -10 further down shows.
    struct PriceCase {
        int product, category;
        const char* price;
        const char* key;
    } refusals[] = {{0, 1, "300", "e_ckakcid"}, {cola, 0, "300", "e_ckakakid"}, {cola, 1, "0", "e_ckakar"}};
    for (const PriceCase& c : refusals) {
        const PriceResult r = svc.AddPrice(c.product, c.category, Q(c.price));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messageKey, QString::fromLatin1(c.key));
    }
    ASSERT_TRUE(svc.AddPrice(cola, 1, Q("300")).ok);
    // The same product and category again overwrites the price: 300 becomes 350.5 and there is
    // still one row, so callers need not delete first.
    const PriceResult again = svc.AddPrice(cola, 1, Q("350.5"));
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.messageKey, QStringLiteral("addck_ar"));
    ASSERT_TRUE(svc.AddPrice(cola, 2, Q("-10")).ok); // negative prices are taken
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_cikkarak WHERE car_cikk = ? AND car_arkat = 1"),
                    {cola}),
              1);
    EXPECT_EQ(Money::fromVariant(value(
                  QStringLiteral("SELECT car_brutto FROM kv_cikkarak WHERE car_cikk = ? AND car_arkat = 1"),
                  {cola})),
              Q("350.5"));
    EXPECT_EQ(svc.DeletePrice(cola, 0).messageKey, QStringLiteral("e_ckakakid"));
    // Takes away the -10 of category 2 only; the one row left is the 350.5 of category 1.
    EXPECT_EQ(svc.DeletePrice(cola, 2).messageKey, QStringLiteral("delck_ar"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_cikkarak")), 1);

    // Further codes: a code of another product is taken off it; a further code wins over an own code;
    // an inactive product is found by neither.
    exec(Sql(QStringLiteral("UPDATE kv_cikk SET c_vonalkod = '5991' WHERE c_id = ?"), {cola}));
    EXPECT_EQ(svc.FindProductByBarcode(QStringLiteral("5991")), cola);
    // The code is already the own code of the first product, which does not stop it from becoming
    // a further code of another. From here on the lookup gives the second product.
    EXPECT_EQ(svc.ToggleBarcode(tea, QStringLiteral("5991")), ToggleOutcome::Added);
    EXPECT_EQ(svc.FindProductByBarcode(QStringLiteral("5991")), tea);
    // Pressed for one product while the other holds the code: it is taken off the holder and not
    // given to the presser, hence Removed and an empty table. The lookup then falls back to the
    // own code.
    EXPECT_EQ(svc.ToggleBarcode(cola, QStringLiteral("5991")), ToggleOutcome::Removed);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_cikk_vonalkod")), 0);
    EXPECT_EQ(svc.FindProductByBarcode(QStringLiteral("5991")), cola);
    EXPECT_EQ(svc.ToggleBarcode(tea, QStringLiteral("777")), ToggleOutcome::Added);
    // The further code's row stays in place; it is the inactive flag alone that makes the lookup
    // below answer 0.
    exec(Sql(QStringLiteral("UPDATE kv_cikk SET c_inaktiv = 1 WHERE c_id = ?"), {tea}));
    EXPECT_EQ(svc.FindProductByBarcode(QStringLiteral("777")), 0);
    EXPECT_EQ(svc.FindProductByBarcode(QString()), 0);
    // Without a product or a code there is nothing to switch, which is reported apart from Failed.
    EXPECT_EQ(svc.ToggleBarcode(0, QStringLiteral("1")), ToggleOutcome::Nothing);
    EXPECT_EQ(svc.ToggleBarcode(cola, QString()), ToggleOutcome::Nothing);

    // Store restrictions: the first press adds with the boxes' flags, the second removes whatever
    // the boxes show.
    EXPECT_EQ(svc.GetStoreRestriction(cola, 4).bevet, 1);
    EXPECT_EQ(svc.ToggleStoreRestriction(cola, 4, true, false), ToggleOutcome::Added);
    EXPECT_EQ(svc.GetStoreRestriction(cola, 4).mozg, 1);
    EXPECT_EQ(svc.GetStoreRestriction(cola, 4).bevet, 2);
    EXPECT_EQ(svc.ToggleStoreRestriction(cola, 4, false, false), ToggleOutcome::Removed);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_cikk_mozg_rakt")), 0);
    EXPECT_EQ(svc.ToggleStoreRestriction(cola, 0, true, true), ToggleOutcome::Nothing);
    EXPECT_EQ(svc.ToggleStoreRestriction(0, 4, true, true), ToggleOutcome::Nothing);
}

TEST_F(BuffetTest, GroupNeedsNameCaptionAndAnExistingIconAndIsHeldByProductsThenTemplates) {
    // The save looks for the icon on disk, so a real folder with a real file is needed; it is
    // deleted when this object goes out of scope.
    QTemporaryDir icons;
    const QString dir = icons.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("italok")));
    QFile f(dir + QStringLiteral("italok/kola.bmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two bytes are enough, as the save checks that the file is there and does not need a readable
    // picture.
    f.write("BM");
    f.close();
    ProductGroupService svc(*conn);
    // The icon is given with a backslash although the file was created with a slash. The save has
    // to find it even where a backslash is no separator, and it stores the text as given.
    ProductGroupForm g{
        0, QStringLiteral("Italok"), QStringLiteral("Ital"), QStringLiteral("italok\\kola.bmp"), true, false};
    // The last three rows fail on the icon in different ways: none given, a file that is not
    // there, and a name that exists but is a folder.
    struct Case {
        const char* name;
        const char* button;
        const char* icon;
        const char* key;
    } refusals[] = {{"", "Ital", "italok\\kola.bmp", "err_tcsnam"},
                    {"Italok", "", "italok\\kola.bmp", "er_csgomb"},
                    {"Italok", "Ital", "", "err_ikonf"},
                    {"Italok", "Ital", "italok\\nincs.bmp", "err_ikonf"},
                    {"Italok", "Ital", "italok", "err_ikonf"}};
    for (const Case& c : refusals) {
        ProductGroupForm bad{
            0,    QString::fromUtf8(c.name), QString::fromUtf8(c.button), QString::fromUtf8(c.icon), true,
            false};
        EXPECT_EQ(svc.SaveGroup(bad, dir, 2).messageKey, QString::fromLatin1(c.key)) << c.icon;
    }
    const ProductGroupSaveResult r = svc.SaveGroup(g, dir, 2);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.messageKey, QStringLiteral("tcsop_save"));
    // The two flags of the form arrive as 1 and 0, and the closing 2 is the club passed to
    // SaveGroup.
    EXPECT_EQ(
        value(QStringLiteral("SELECT concat(ccs_name, '|', ccs_button, '|', ccs_ikon, '|', ccs_bufe, '|',"
                             " ccs_berletminta, '|', kv_klubid) FROM kv_cikkcsop WHERE ccs_id = ?"),
              {r.id})
            .toString(),
        QStringLiteral("Italok|Ital|italok\\kola.bmp|1|0|2"));

    const int p = addProduct(QStringLiteral("Kóla"), r.id);
    // Product and template refer to the group at the same time, so the first refusal shows which
    // is looked at first: kv_cikk is named, and kv_berletmintak only once the product is gone.
    exec(Sql(QStringLiteral("INSERT INTO kv_berletmintak (bm_cikkcsop) VALUES (?)"), {r.id}));
    // This row stays through all three attempts: it is never named as a reference, and the last
    // delete succeeds with it still there.
    exec(Sql(QStringLiteral("INSERT INTO kv_globalkedv (gk_user) VALUES (0)")));
    DeleteResult d = svc.DeleteGroup(r.id);
    EXPECT_EQ(d.outcome, DeleteOutcome::Referenced);
    EXPECT_EQ(d.refTable, QStringLiteral("kv_cikk"));
    exec(Sql(QStringLiteral("DELETE FROM kv_cikk WHERE c_id = ?"), {p}));
    d = svc.DeleteGroup(r.id);
    EXPECT_EQ(d.refTable, QStringLiteral("kv_berletmintak"));
    exec(QStringLiteral("DELETE FROM kv_berletmintak"));
    d = svc.DeleteGroup(r.id);
    EXPECT_EQ(d.outcome, DeleteOutcome::Deleted);
    EXPECT_EQ(d.messageKey, QStringLiteral("tcsop_del"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_cikkcsop")), 0);
    exec(QStringLiteral("DELETE FROM kv_globalkedv"));
}

// A database marked read-only would take every write and keep none: each operation says so and
// reports no success.
TEST_F(BuffetTest, OnAReadOnlyDatabaseEveryWriteIsRefusedAndNothingReportsSuccess) {
    // These rows have to exist before the flag is set, and they give the deletes and updates below
    // something real to act on.
    const int group = addGroup(QStringLiteral("Italok"));
    const int p = addProduct(QStringLiteral("Kóla"), group);
    const int store = addStore(QStringLiteral("Pult"));
    // Row counts alone would miss a product made inactive, so the sum of the flags is included.
    // That sum is NULL over an empty table and would make the whole string NULL; the product added
    // above prevents it.
    auto state = [] {
        return value(QStringLiteral(
                         "SELECT concat((SELECT count(*) FROM kv_cikk), '|',"
                         " (SELECT count(*) FROM kv_cikkarak), '|', (SELECT count(*) FROM kv_cikk_vonalkod),"
                         " '|', (SELECT count(*) FROM kv_cikk_mozg_rakt), '|',"
                         " (SELECT count(*) FROM kv_raktarak), '|', (SELECT count(*) FROM kv_cikkcsop), '|',"
                         " (SELECT sum(c_inaktiv) FROM kv_cikk))"))
            .toString();
    };
    const QString before = state();
    conn->setReadOnly(true);
    ProductService products(*conn);
    ProductGroupService groups(*conn);
    StockService stock(*conn);
    ProductForm f = form(QStringLiteral("Tea"), 2, group, 1, QStringLiteral("T"));
    EXPECT_EQ(products.SaveProduct(f, 2).messageKey, QStringLiteral("db_rosave"));
    // The same form is sent again as an update, so both ways through the save are covered.
    f.id = p;
    EXPECT_FALSE(products.SaveProduct(f, 2).ok);
    EXPECT_EQ(products.AddPrice(p, 1, Q("300")).messageKey, QStringLiteral("db_rosave"));
    // No price is stored for this product, yet the answer is the read-only message: the refusal
    // does not depend on finding a row.
    EXPECT_EQ(products.DeletePrice(p, 1).messageKey, QStringLiteral("db_rosave"));
    // The toggles return only an outcome, so Failed has to stay distinct from Nothing, which
    // stands for a missing product, store or code.
    EXPECT_EQ(products.ToggleBarcode(p, QStringLiteral("599")), ToggleOutcome::Failed);
    EXPECT_EQ(products.ToggleStoreRestriction(p, store, true, true), ToggleOutcome::Failed);
    EXPECT_FALSE(products.DeactivateProduct(p));
    EXPECT_EQ(products.DeleteProduct(p).outcome, DeleteOutcome::Failed);
    EXPECT_EQ(stock.SaveStore(0, QStringLiteral("Raktár"), 2).messageKey, QStringLiteral("db_rosave"));
    EXPECT_EQ(stock.DeleteStore(store).outcome, DeleteOutcome::Failed);
    EXPECT_FALSE(stock.RecalculateStock(store).ok);
    // The group still has a product, so the reference guard alone would answer Referenced. Failed
    // shows that the read-only state takes precedence.
    EXPECT_EQ(groups.DeleteGroup(group).outcome, DeleteOutcome::Failed);
    conn->setReadOnly(false);
    // Compares what is really stored, since a refusal in the results alone would not prove that no
    // statement got through.
    EXPECT_EQ(state(), before);
}

} // namespace
