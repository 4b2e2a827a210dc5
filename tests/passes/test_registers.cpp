// The registers of the pricing: price categories (validation, the one default, the guard over eight
// tables), discount rules (what a save stores, copies that add up) and pass templates (validation, bar
// codes, one price per category, the guard). Saves that two desks may run at once are run so: a third
// connection holds the table while both desks start, then lets them go together.

#include "fixture.h"

#include "discountrules.h"
#include "killhelper.h"
#include "passtemplates.h"
#include "pricecategories.h"
#include "priceservice.h"
#include "transaction.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// Runs the two desks' work side by side while a third connection holds every row of the table
// locked, so that neither desk gets ahead before both wait on it.
void TwoDesksAtOnce(const char* table, const std::function<void(DbConnection&, int desk)>& work) {
    // The lock needs a connection of its own, because a transaction doesn't block statements of
    // the connection it runs on.
    auto holder = kvtest::OpenRoot();
    QString err;
    ASSERT_TRUE(holder->run(Sql(QStringLiteral("START TRANSACTION")), nullptr, &err)) << err.toStdString();
    // The table name is put into the text because SQL can't bind an identifier as a parameter.
    ASSERT_TRUE(holder->run(
        Sql(QStringLiteral("SELECT * FROM %1 FOR UPDATE").arg(QString::fromLatin1(table))), nullptr, &err))
        << err.toStdString();
    std::thread desks[2];
    for (int d = 0; d < 2; ++d)
        desks[d] = std::thread([&work, d] {
            // Each desk opens its connection inside its own thread. On a shared one the two saves
            // would belong to one session and couldn't compete for the rows.
            auto db = kvtest::OpenRoot();
            work(*db, d);
        });
    // The pause gives both desks time to connect and run into the lock; the COMMIT then releases
    // them together.
    QThread::msleep(400);
    ASSERT_TRUE(holder->run(Sql(QStringLiteral("COMMIT")), nullptr, &err)) << err.toStdString();
    // The threads hold the work by reference, and the work captures the caller's variables, so
    // both must have ended before this function returns.
    for (std::thread& t : desks)
        t.join();
}

// The limits of 0 and the priority of 1 pass the validation, so a test that uses this form varies
// only the id, the name and the default flag.
PriceCategoryForm category(int id, const char* name, bool isDefault = false) {
    return PriceCategoryForm{id,
                             QString::fromUtf8(name),
                             isDefault,
                             QStringLiteral("0"),
                             QStringLiteral("0"),
                             QStringLiteral("1")};
}

// ---- Price categories ------------------------------------------------------------------------------

TEST_F(PricingTest, CategorySaveValidatesRoundsItsLimitsAndKeepsOneDefault) {
    PriceCategoryService svc(*conn);
    // The last column is the expected message key; an empty one means the form is accepted. The
    // priority must be a whole number other than 0, so 0, x and 1.5 are refused while -2 passes.
    // Both limits must be numbers, and an empty limit is none.
    struct Case {
        const char *name, *negmax, *negtart, *priority, *key;
    } refusals[] = {{"", "0", "0", "1", "err_akname"},     {"Diák", "0", "0", "0", "err_akpri"},
                    {"Diák", "0", "0", "x", "err_akpri"},  {"Diák", "0", "0", "1.5", "err_akpri"},
                    {"Diák", "sok", "0", "1", "ak_szame"}, {"Diák", "0", "", "1", "ak_szame"},
                    {"Diák", "0", "0", "-2", ""}};
    for (const Case& c : refusals) {
        const PriceCategoryForm f{0,
                                  QString::fromUtf8(c.name),
                                  false,
                                  QString::fromLatin1(c.negmax),
                                  QString::fromLatin1(c.negtart),
                                  QString::fromLatin1(c.priority)};
        EXPECT_EQ(PriceCategoryService::ValidateCategory(f), QString::fromLatin1(c.key)) << c.priority;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_arkategoriak")), 0);

    // This default belongs to club 7 while the save below is for another club, which shows that
    // there is one default across all clubs and not one for each.
    const int other =
        insert(QStringLiteral("INSERT INTO kv_arkategoriak (ak_nev, ak_priority, ak_default, kv_klubid)"
                              " VALUES ('Régi klub', 1, 1, 7)"));
    // The limits are stored as whole numbers, with a comma or a point accepted as the decimal
    // sign: 1234,5 becomes 1235 and 99.4 becomes 99. The half goes up here, unlike in
    // SumDiscounts, where 904.5 becomes 904.
    PriceCategoryForm f{0,
                        QStringLiteral("Diák"),
                        true,
                        QStringLiteral("1234,5"),
                        QStringLiteral("99.4"),
                        QStringLiteral("5")};
    const RegisterSaveResult r = svc.SaveCategory(f, desk.clubId);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.messageKey, QStringLiteral("ins_ak"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT concat(ak_nev, '|', ak_default, '|', ak_priority, '|', ak_negmax, '|',"
                             " ak_negtart, '|', kv_klubid) FROM kv_arkategoriak WHERE ak_id = ?"),
              {r.id})
            .toString(),
        QStringLiteral("Diák|1|5|1235.0000|99.0000|2"));
    // The other club's default lost its flag.
    EXPECT_EQ(count(QStringLiteral("SELECT ak_default FROM kv_arkategoriak WHERE ak_id = ?"), {other}), 0);

    // An update changes no club; unchecking the only default leaves none.
    f.id = r.id;
    f.isDefault = false;
    // Club 9 is passed in only to show that an update ignores it; the row must still say 2 below.
    const RegisterSaveResult u = svc.SaveCategory(f, 9);
    EXPECT_EQ(u.messageKey, QStringLiteral("upd_ak"));
    // The count is over all clubs. The earlier save took the flag from the row of club 7, and
    // nothing gives it back when the new default is unchecked.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_arkategoriak WHERE ak_default = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT kv_klubid FROM kv_arkategoriak WHERE ak_id = ?"), {r.id}), 2);
}

TEST_F(PricingTest, TwoDesksCheckingTheDefaultBoxAtOnceLeaveOneDefault) {
    // The existing default gives the holder a row to lock and both desks the same flag to clear.
    addCategory(QStringLiteral("Normál"), 1, true);
    // Both threads count into this variable, so it has to be atomic.
    std::atomic<int> saved{0};
    TwoDesksAtOnce("kv_arkategoriak", [&](DbConnection& db, int d) {
        PriceCategoryService svc(db);
        if (svc.SaveCategory(category(0, d ? "Diák" : "Nyugdíjas", true), 2).ok)
            ++saved;
    });
    // Both saves must succeed. One desk waits for the other instead of failing, so no operator has
    // to repeat the save.
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_arkategoriak")), 3);
    // Three rows are left and one flag: the desk that comes second clears the flag the first one
    // has just set.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_arkategoriak WHERE ak_default = 1")), 1);
}

TEST_F(PricingTest, ADefaultSaveCutAtAnyPointMovesTheFlagWhollyOrNotAtAll) {
    const int normal = addCategory(QStringLiteral("Normál"), 1, true);
    const int student = addCategory(QStringLiteral("Diák"), 5);
    PriceCategoryService svc(*conn);
    // The rows are joined in id order, so the whole state fits into one string, such as
    // Normál:1,Diák:0, and a half-done save shows up as a mixture.
    const QString state = QStringLiteral(
        "SELECT group_concat(concat(ak_nev, ':', ak_default) ORDER BY ak_id) FROM kv_arkategoriak");
    const QList<kvtest::KillRun> runs = kvtest::ForEachKillPoint(
        *conn,
        [&] {
            // Every run must start from the same state, whatever the run before it left behind.
            // One UPDATE puts back both flags and both names.
            exec(Sql(QStringLiteral("UPDATE kv_arkategoriak SET ak_default = (ak_id = ?), ak_nev ="
                                    " IF(ak_id = ?, 'Normál', 'Diák')"),
                     {normal, normal}));
        },
        [&](QString& error) {
            // The save changes the name along with the flag, so the check can see whether the
            // clearing of the old default and the update of the new one went together.
            const RegisterSaveResult r = svc.SaveCategory(category(student, "Diákok", true), 2);
            error = r.error;
            return r.ok;
        },
        [&](const kvtest::KillRun& run) {
            // The rows must match what the caller was told: a save that reports success has moved
            // everything, one that reports failure nothing. That also covers a COMMIT whose answer
            // got lost.
            EXPECT_EQ(value(state).toString(),
                      run.ok ? QStringLiteral("Normál:0,Diákok:1") : QStringLiteral("Normál:1,Diák:0"))
                << run.describe().toStdString();
        });
    // START TRANSACTION, the clearing, the update, the token, COMMIT and its lost answer.
    EXPECT_GE(runs.size(), 6);
}

TEST_F(PricingTest, CategoryGuardNamesItsTablesInOrder) {
    PriceCategoryService svc(*conn);
    const int c = addCategory(QStringLiteral("Diák"));
    // The order of this list is the expected order of the guard. A table added to the guard needs
    // a row here at the same place.
    const struct {
        const char* table;
        const char* insert;
    } refs[] = {
        {"kv_ucsoportok", "INSERT INTO kv_ucsoportok (ucs_csoport, ucs_arkategoria) VALUES ('Úszók', ?)"},
        {"kv_users", "INSERT INTO kv_users (u_vezeteknev, u_arkategoria) VALUES ('Kiss', ?)"},
        {"kv_globalkedv", "INSERT INTO kv_globalkedv (gk_szazalek, gk_arkat) VALUES (10, ?)"},
        {"kv_bm_arkat",
         "INSERT INTO kv_bm_arkat (bma_berletminta, bma_arkat, bma_brutto) VALUES (1, ?, 100)"},
        {"kv_berletek", "INSERT INTO kv_berletek (b_arkat) VALUES (?)"},
        {"kv_cikkarak", "INSERT INTO kv_cikkarak (car_cikk, car_arkat, car_brutto) VALUES (1, ?, 100)"},
        {"kv_bufe", "INSERT INTO kv_bufe (b_arkat) VALUES (?)"},
        {"kv_bufe_temp", "INSERT INTO kv_bufe_temp (bt_arkat) VALUES (?)"},
    };
    // All eight references exist before the first delete, so the table named in each answer shows
    // the order of the guard and not just which table has rows.
    for (const auto& r : refs)
        exec(Sql(QString::fromUtf8(r.insert), {c}));
    // Each delete is refused by the first table that still refers to the category.
    for (const auto& r : refs) {
        const DeleteResult d = svc.DeleteCategory(c);
        EXPECT_EQ(d.outcome, DeleteOutcome::Referenced) << r.table;
        EXPECT_EQ(d.refTable, QString::fromLatin1(r.table));
        // Emptying the named table uncovers the next one: once kv_ucsoportok is empty, the
        // following delete must name kv_users.
        exec(Sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(r.table))));
    }
    const DeleteResult d = svc.DeleteCategory(c);
    EXPECT_EQ(d.outcome, DeleteOutcome::Deleted);
    EXPECT_EQ(d.messageKey, QStringLiteral("del_ak"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_arkategoriak")), 0);
}

// ---- Discount rules --------------------------------------------------------------------------------

TEST_F(PricingTest, RuleSaveStoresTheFormAndCopiesAddUp) {
    DiscountRuleService svc(*conn);
    DiscountRuleForm f;
    f.start = QDate(2024, 5, 1);
    f.stop = QDate(2024, 5, 31);
    // A rule needs a percentage or an amount other than 0. Text that is no number counts as 0, so
    // sok beside 0,0 is refused just like two empty fields.
    for (auto [percent, amount] : {std::pair{"", ""}, {"0", "0"}, {"sok", "0,0"}, {"", "x"}}) {
        f.percent = QString::fromLatin1(percent);
        f.amount = QString::fromLatin1(amount);
        const RegisterSaveResult r = svc.SaveRule(f, desk);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messageKey, QStringLiteral("err_gkedv")) << percent << "/" << amount;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_globalkedv")), 0);

    // A percentage that is no number counts as 0 beside a (negative) amount; ids that are no numbers
    // mean any; the amount is kept to four decimals.
    f.percent = QStringLiteral("tíz");
    // The comma is read as the decimal sign, and the fifth decimal is rounded away: -150,55555 is
    // stored as -150.5556.
    f.amount = QStringLiteral("-150,55555");
    f.client = QStringLiteral("abc");
    f.clientGroup = QStringLiteral("7");
    f.category = QStringLiteral("3");
    f.productGroup = QStringLiteral("4");
    f.productCategory = QStringLiteral("2");
    f.pointsGroup = QStringLiteral("5");
    f.interval = true;
    f.rebate = true;
    const RegisterSaveResult r = svc.SaveRule(f, desk);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.messageKey, QStringLiteral("kedv_sav"));
    // concat_ws leaves NULL values out, so a column that was never stored would shorten the string
    // and fail the comparison. The product category stands before the product group here, hence 2
    // and then 4 in the expected text.
    const QString stored = QStringLiteral(
        "SELECT concat_ws('|', gk_szazalek, gk_osszeg, gk_visszaforgat, gk_interval, gk_start, gk_stop, "
        "gk_user,"
        " gk_ucsop, gk_arkat, gk_cikkat, gk_cikkcsop, gk_pontcsop, gk_login, kv_klubid) FROM kv_globalkedv"
        " WHERE gk_id = ?");
    EXPECT_EQ(value(stored, {r.id}).toString(),
              QStringLiteral("0.0000|-150.5556|1|1|2024-05-01|2024-05-31|0|7|3|2|4|5|anna|2"));

    // The update rounds alike, takes the operator and keeps the club.
    f.id = r.id;
    f.percent = QStringLiteral("12.345678");
    // Switching the interval off only clears its flag; both dates stay in the row.
    f.interval = false;
    // The second desk differs in login and club. The row must take over bela but keep club 2, as
    // the club is set only by the insert.
    DeskInfo other = desk;
    other.login = QStringLiteral("bela");
    other.clubId = 5;
    const RegisterSaveResult u = svc.SaveRule(f, other);
    EXPECT_EQ(u.messageKey, QStringLiteral("kedv_upd"));
    EXPECT_EQ(value(stored, {r.id}).toString(),
              QStringLiteral("12.3457|-150.5556|1|0|2024-05-01|2024-05-31|0|7|3|2|4|5|bela|2"));

    // A rule and its copy (F5, then F2) both apply to a matching sale and add up.
    const int normal = addCategory(QStringLiteral("Normál"), 1, true);
    // Product group 4 is what ties this template to the two rules below. The rule saved above is
    // still in the table, but it asks for client group 7 and so doesn't reach this sale.
    const int pass = addTemplate(QStringLiteral("Havi"), 4);
    setPassPrice(pass, normal, "1000");
    DiscountRuleForm tenPercent;
    // The interval isn't switched on, so this single day in the past doesn't keep the rules from
    // applying.
    tenPercent.start = tenPercent.stop = QDate(2024, 5, 1);
    tenPercent.percent = QStringLiteral("10");
    tenPercent.productGroup = QStringLiteral("4");
    const RegisterSaveResult first = svc.SaveRule(tenPercent, desk);
    // The form is passed unchanged. Its id is still 0, so the second save inserts a new row
    // instead of updating the first.
    const RegisterSaveResult copy = svc.SaveRule(tenPercent, desk); // the copy keeps id 0
    ASSERT_TRUE(first.ok && copy.ok);
    EXPECT_NE(first.id, copy.id);
    PriceService prices(*conn);
    const PriceOutcome p = prices.GetPassPrice(addClient(QStringLiteral("Kiss")), 0, pass, 0);
    ASSERT_EQ(p.rules.size(), 2);
    // The two rules add up to 20 percent and give 800; applying them one after the other would
    // give 810.
    EXPECT_EQ(SumDiscounts(p.price, p.rules).price, Q("800"));

    EXPECT_EQ(svc.DeleteRule(first.id).messageKey, QStringLiteral("kedv_del"));
    // An id of 0 names no stored rule, and the delete reports failure instead of quiet success.
    EXPECT_FALSE(svc.DeleteRule(0).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_globalkedv WHERE gk_id = ?"), {first.id}), 0);
}

// ---- Pass templates ----------------------------------------------------------------------------------

PassTemplateForm templateForm(const char* name) {
    // A form that passes the validation as it is, so each test breaks or fills in just the field
    // it is about. It has no bar code, which makes the save assign one.
    PassTemplateForm f;
    f.name = QString::fromUtf8(name);
    f.occasions = QStringLiteral("10");
    f.days = QStringLiteral("30");
    f.type = QStringLiteral("1");
    f.vat = QStringLiteral("1");
    f.productGroup = QStringLiteral("4");
    // The 59 seconds are there to be dropped: the time is stored as 0630.
    f.from = QTime(6, 30, 59);
    f.to = QTime(21, 0);
    return f;
}

TEST_F(PricingTest, TemplateSaveValidatesInOrderAndStoresTheForm) {
    // Each change is made to a fresh valid form, and the key is the first complaint expected. An
    // empty key means the form is accepted.
    struct Case {
        std::function<void(PassTemplateForm&)> change;
        const char* key;
    } cases[] = {
        {[](PassTemplateForm& f) { f.name.clear(); }, "e_nobmnam"},
        {[](PassTemplateForm& f) { f.productGroup = QStringLiteral("x"); }, "e_bmccsop"},
        {[](PassTemplateForm& f) {
             // A template needs days or occasions, not both. With 0 days and no occasions it is
             // refused, while the last case clears only the days and passes on its 10 occasions.
             f.days = QStringLiteral("0");
             f.occasions.clear();
         },
         "e_nobman"},
        {[](PassTemplateForm& f) { f.vat.clear(); }, "e_nobmafa"},
        {[](PassTemplateForm& f) { f.type = QStringLiteral("0"); }, "e_nobmt"},
        {[](PassTemplateForm& f) {
             // Two fields are wrong at once, and the VAT must be reported before the type.
             f.vat.clear();
             f.type.clear();
         },
         "e_nobmafa"},
        {[](PassTemplateForm& f) { f.days.clear(); }, ""},
    };
    for (const Case& c : cases) {
        PassTemplateForm f = templateForm("Havi");
        c.change(f);
        EXPECT_EQ(PassTemplateService::ValidateTemplate(f), QString::fromLatin1(c.key));
    }

    PassTemplateService svc(*conn);
    PassTemplateForm f = templateForm("Havi");
    f.service = QStringLiteral("11");
    f.offPeak = f.groupBalance = f.instalment = true;
    f.total = QStringLiteral("20");
    f.instalmentPrice = QStringLiteral("15000");
    const PassTemplateSaveResult r = svc.SaveTemplate(f, desk.clubId);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.messageKey, QStringLiteral("bm_save"));
    const QString stored =
        QStringLiteral("SELECT concat_ws('|', bm_name, bm_alkalmak, bm_napok, bm_csoportos, bm_afa, "
                       "bm_vonalkod, bm_cikkcsop,"
                       " bm_aktiv, kv_klubid, bm_vezerlo_szolg, bm_tol, bm_ig, bm_csucsidon_kivul, "
                       "bm_ucsop_egyenleg, bm_ossz_db,"
                       " bm_akt_db, bm_reszlet, bm_reszlet_ar) FROM kv_berletmintak WHERE bm_id = ?");
    // The table was empty, so the generated bar code is 00000001, eight digits with leading zeros.
    // A new template starts with a sold count of 0, the zero before the instalment flag.
    EXPECT_EQ(value(stored, {r.id}).toString(),
              QStringLiteral("Havi|10|30|1|1|00000001|4|1|2|11|0630|2100|1|1|20|0|1|15000"));

    // The answers of the other screens.
    EXPECT_EQ(svc.GetVat(r.id), 1);
    EXPECT_TRUE(svc.PayableFromGroupBalance(r.id));
    EXPECT_EQ(svc.GetOccasions(r.id), 10);
    EXPECT_EQ(svc.GetDays(r.id), 30);
    // An id without a row gives 0 and no error, so callers can't tell a missing template from one
    // with 0 days.
    EXPECT_EQ(svc.GetDays(r.id + 1), 0);
    EXPECT_FALSE(svc.PayableFromGroupBalance(0));

    // The update keeps the club and the sold count.
    exec(Sql(QStringLiteral("UPDATE kv_berletmintak SET bm_akt_db = 3 WHERE bm_id = ?"), {r.id}));
    f.id = r.id;
    // The stored code is sent back with the form, as a screen that loaded the template would do.
    f.barcode = r.barcode;
    f.active = false;
    const PassTemplateSaveResult u = svc.SaveTemplate(f, 9);
    EXPECT_EQ(u.messageKey, QStringLiteral("bm_upd"));
    EXPECT_EQ(value(stored, {r.id}).toString(),
              QStringLiteral("Havi|10|30|1|1|00000001|4|0|2|11|0630|2100|1|1|20|3|1|15000"));
}

TEST_F(PricingTest, TemplateBarCodesFollowTheHighestNumberAndNeverRepeat) {
    addTemplate(QStringLiteral("A"), 4, QStringLiteral("00000041"));
    // Codes are compared as numbers, not as text. As text 9 would sort above 00000041, and the
    // next code would be 10 instead of 42.
    addTemplate(QStringLiteral("B"), 4, QStringLiteral("9"));
    // A code with letters takes no part in finding the highest number, whatever digits it ends in.
    addTemplate(QStringLiteral("C"), 4, QStringLiteral("ABC999"));
    PassTemplateService svc(*conn);
    PassTemplateSaveResult r = svc.SaveTemplate(templateForm("D"), 2);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.barcode, QStringLiteral("00000042"));
    EXPECT_EQ(svc.SaveTemplate(templateForm("E"), 2).barcode, QStringLiteral("00000043"));

    // A typed code that another template carries is refused; its own is kept.
    PassTemplateForm typed = templateForm("F");
    typed.barcode = QStringLiteral("9");
    const PassTemplateSaveResult dup = svc.SaveTemplate(typed, 2);
    EXPECT_FALSE(dup.ok);
    EXPECT_EQ(dup.messageKey, QStringLiteral("bm_vkdup"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_berletmintak WHERE bm_name = 'F'")), 0);
    // The duplicate check must leave out the template being saved, or no template could be saved
    // again with its own code.
    PassTemplateForm own = templateForm("D2");
    own.id = r.id;
    own.barcode = r.barcode;
    EXPECT_TRUE(svc.SaveTemplate(own, 2).ok);
    // X1 is free and is accepted. As it is no number, the sequence still stands at 43 and the two
    // desks below go on with 44 and 45.
    typed.barcode = QStringLiteral("X1");
    EXPECT_TRUE(svc.SaveTemplate(typed, 2).ok);

    // Two desks saving new templates at once get two codes.
    std::atomic<int> saved{0};
    // Each desk writes to its own list, so the threads share none; they are read only after both
    // have ended.
    QStringList codes[2];
    TwoDesksAtOnce("kv_berletmintak", [&](DbConnection& db, int d) {
        PassTemplateService desk(db);
        const PassTemplateSaveResult s = desk.SaveTemplate(templateForm(d ? "G" : "H"), 2);
        if (s.ok)
            ++saved;
        codes[d] << s.barcode;
    });
    EXPECT_EQ(saved, 2);
    QStringList both = codes[0] + codes[1];
    // Which desk gets the lower code is left to chance, so the codes are sorted before they are
    // compared.
    both.sort();
    EXPECT_EQ(both, (QStringList{QStringLiteral("00000044"), QStringLiteral("00000045")}));
}

TEST_F(PricingTest, TemplatePricesOneRowPerCategory) {
    PassTemplateService svc(*conn);
    const int t = addTemplate(QStringLiteral("Havi"));
    const int normal = addCategory(QStringLiteral("Normál"));
    // The template is checked first, then the category, then the price. A price has to be a number
    // other than 0, so an empty field is refused like a word.
    struct Case {
        int templateId, categoryId;
        const char *price, *key;
    } refusals[] = {{0, normal, "100", "er_nobm"},
                    {t, 0, "100", "e_bmnoak"},
                    {t, normal, "0", "e_bmakar"},
                    {t, normal, "száz", "e_bmakar"},
                    {t, normal, "", "e_bmakar"}};
    for (const Case& c : refusals) {
        const PriceResult r = svc.SetPrice(c.templateId, c.categoryId, QString::fromUtf8(c.price));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messageKey, QString::fromLatin1(c.key)) << c.price;
    }
    EXPECT_EQ(svc.SetPrice(t, normal, QStringLiteral("9900,123456")).messageKey, QStringLiteral("bmar_add"));
    EXPECT_TRUE(svc.SetPrice(t, normal, QStringLiteral("9990")).ok);
    // group_concat lists every row, so a second row for the same category would show as two
    // prices. The one price left is the later 9990, which replaced the first.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(bma_brutto) FROM kv_bm_arkat")).toString(),
              QStringLiteral("9990.0000"));

    // Two desks setting one price at once: one row, with one of the two prices.
    std::atomic<int> saved{0};
    // The row set above is what the holder locks. Both desks then set a price for the same
    // template and category, where an insert by each would leave two rows.
    TwoDesksAtOnce("kv_bm_arkat", [&](DbConnection& db, int d) {
        PassTemplateService desk(db);
        if (desk.SetPrice(t, normal, d ? QStringLiteral("111") : QStringLiteral("222")).ok)
            ++saved;
    });
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bm_arkat")), 1);
    const QString price = value(QStringLiteral("SELECT bma_brutto FROM kv_bm_arkat")).toString();
    // Either desk may come last, so both prices are right; what matters is that the row holds one
    // of them whole.
    EXPECT_TRUE(price == QStringLiteral("111.0000") || price == QStringLiteral("222.0000"))
        << price.toStdString();

    EXPECT_EQ(svc.DeletePrice(t, 0).messageKey, QStringLiteral("e_bmnoak"));
    // A missing template and a missing category get different messages, the same two that SetPrice
    // uses.
    EXPECT_EQ(svc.DeletePrice(0, normal).messageKey, QStringLiteral("er_nobm"));
    EXPECT_EQ(svc.DeletePrice(t, normal).messageKey, QStringLiteral("bmar_del"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bm_arkat")), 0);
}

TEST_F(PricingTest, ATemplateIsHeldByItsPassesThenByItsPrices) {
    PassTemplateService svc(*conn);
    const int t = addTemplate(QStringLiteral("Havi"));
    setPassPrice(t, addCategory(QStringLiteral("Normál")), "1000");
    // The template now has a pass and a price at once, so the first refusal shows which of the two
    // tables is asked first.
    exec(Sql(QStringLiteral("INSERT INTO kv_berletek (b_minta) VALUES (?)"), {t}));
    DeleteResult d = svc.DeleteTemplate(t);
    EXPECT_EQ(d.outcome, DeleteOutcome::Referenced);
    EXPECT_EQ(d.refTable, QStringLiteral("kv_berletek"));
    exec(Sql(QStringLiteral("DELETE FROM kv_berletek")));
    d = svc.DeleteTemplate(t);
    // With the passes gone the prices alone still hold the template. The delete doesn't take them
    // along; they have to be removed first.
    EXPECT_EQ(d.refTable, QStringLiteral("kv_bm_arkat"));
    exec(Sql(QStringLiteral("DELETE FROM kv_bm_arkat")));
    d = svc.DeleteTemplate(t);
    EXPECT_EQ(d.outcome, DeleteOutcome::Deleted);
    EXPECT_EQ(d.messageKey, QStringLiteral("bm_del"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_berletmintak")), 0);
}

} // namespace

namespace {

TEST_F(PricingTest, OnAReadOnlyDatabaseNoPricingWriteReportsSuccess) {
    const int normal = addCategory(QStringLiteral("Normál"), 1, true);
    const int t = addTemplate(QStringLiteral("Havi"));
    setPassPrice(t, normal, "1000");
    const int rule = addRule(QStringLiteral("gk_szazalek"), {10});
    // The state takes in the names and flags of the categories, the template names, the prices and
    // the percentages, so a write to any of the four tables would show in the comparison at the
    // end.
    auto state = [] {
        return value(QStringLiteral(
                         "SELECT concat_ws('|', (SELECT group_concat(concat(ak_nev, ak_default)) FROM"
                         " kv_arkategoriak), (SELECT group_concat(bm_name) FROM kv_berletmintak),"
                         " (SELECT group_concat(bma_brutto) FROM kv_bm_arkat),"
                         " (SELECT group_concat(gk_szazalek) FROM kv_globalkedv))"))
            .toString();
    };
    const QString before = state();
    // The switch comes after the setup, which has to write its rows first.
    conn->setReadOnly(true);
    PriceCategoryService categories(*conn);
    DiscountRuleService rules(*conn);
    PassTemplateService templates(*conn);
    EXPECT_EQ(categories.SaveCategory(category(0, "Diák", true), 2).messageKey, QStringLiteral("db_rosave"));
    EXPECT_FALSE(categories.SaveCategory(category(normal, "Más", true), 2).ok);
    // The category still has a price row, so a guard that got to answer would say Referenced. Here
    // the outcome must be Failed. The same holds for the template deleted below.
    EXPECT_EQ(categories.DeleteCategory(normal).outcome, DeleteOutcome::Failed);
    DiscountRuleForm f;
    // A valid percentage is needed, or the form would be refused with err_gkedv before the
    // read-only state came into play.
    f.percent = QStringLiteral("5");
    EXPECT_EQ(rules.SaveRule(f, desk).messageKey, QStringLiteral("db_rosave"));
    EXPECT_FALSE(rules.DeleteRule(rule).ok);
    EXPECT_EQ(templates.SaveTemplate(templateForm("Új"), 2).messageKey, QStringLiteral("db_rosave"));
    EXPECT_EQ(templates.SetPrice(t, normal, QStringLiteral("2000")).messageKey, QStringLiteral("db_rosave"));
    EXPECT_EQ(templates.DeletePrice(t, normal).messageKey, QStringLiteral("db_rosave"));
    EXPECT_EQ(templates.DeleteTemplate(t).outcome, DeleteOutcome::Failed);
    conn->setReadOnly(false);
    EXPECT_EQ(state(), before);
}

} // namespace
