// The payment methods and the invoice types, reached from the invoice editor (F5, F12) and driven by
// keys: their checks and delete guards in order, the names of built-in rows in the language, and the
// lookups of an unknown id.

#include "screenfixture.h"

#include "szlamuv.h"

#include "dbgrid.h"

#include <QGroupBox>

namespace {

using InvoiceRegisterTest = InvoiceScreenTest;

// Takes one new payment method through its whole life on the screen: F4 starts it, F2 inserts and
// later updates it, F8 deletes it once nothing refers to it.
TEST_F(InvoiceRegisterTest, PaymentMethodsAreCheckedGuardedAndNamedInTheLanguage) {
    TFR_fizmod* s = FR_fizmod;
    showEditor();
    key(Qt::Key_F5);
    ASSERT_EQ(F_Main->ContentFrame, s);
    ASSERT_EQ(F_Main->ButtonFrame, FR_fizmod_butt);
    ASSERT_TRUE(s->fizmodQ->locate(QStringLiteral("fiz_id"), 1));
    EXPECT_EQ(s->fizmodQ->str(QStringLiteral("fiz_mod")), QStringLiteral("Készpénz"));
    // Names are put into the language while the list loads, so a change of LanguageCode is
    // followed by a reload, both here and on the way back to Hungarian.
    F_Main->LanguageCode = QStringLiteral("EN");
    ASSERT_TRUE(s->LoadPaymentModes());
    ASSERT_TRUE(s->fizmodQ->locate(QStringLiteral("fiz_id"), 6));
    EXPECT_EQ(s->fizmodQ->str(QStringLiteral("fiz_mod")), QStringLiteral("Bank card"));
    F_Main->LanguageCode = QStringLiteral("HU");
    ASSERT_TRUE(s->LoadPaymentModes());

    // The name first, then the days; days that are no number are stored as 0.
    key(Qt::Key_F4);
    EXPECT_EQ(QApplication::focusWidget(), s->e_fm_name);
    // F2 stops at the first fault and reports that one alone. The days are checked for being
    // empty, not for being a number, so "x" passes later on.
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("fm_namee")));
    type(s->e_fm_name, QStringLiteral("Atutalas"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("fm_nape")));
    type(s->e_fm_napok, QStringLiteral("x"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("fm_insok")));
    // After the insert the screen shows the new id. The next F2 therefore updates this row, with
    // fm_updok in place of fm_insok.
    const int id = s->e_fm_id->text().toInt();
    ASSERT_NE(id, 0);
    // CONCAT_WS leaves out NULL columns, so three parts in the result also show that the days were
    // stored as a real 0.
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT_WS('/', fiz_mod, fiz_hatido, fiz_fix) FROM kv_fiz_mod WHERE "
                             "fiz_id = ?"),
              {id}),
        QStringLiteral("Atutalas/0/0"));
    type(s->e_fm_napok, QStringLiteral("15"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("fm_updok")));
    EXPECT_EQ(s->GetPaymentDays(id), 15);

    // Unknown ids.
    QString name = QStringLiteral("x");
    // The outputs start with values that are plainly wrong, so the checks prove that an unknown id
    // clears them and does not just leave them untouched.
    int days = 9;
    s->GetPaymentMode(999999, name, days);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(days, 0);
    EXPECT_EQ(s->GetPaymentDays(0), 0);

    // The guard counts the invoices first, then the invoice types that name the method as default.
    const int type =
        exec(QStringLiteral("INSERT INTO kv_szla_tipus (tipus_nev, tipus_fizmod, tipus_sorszamoszto) "
                            "VALUES ('Előleg', ?, 3)"),
             {id});
    const int invoice =
        exec(QStringLiteral("INSERT INTO kv_szla_fej (szla_tipus_id, szla_fiz_mod) VALUES (1, ?)"), {id});
    struct Step {
        std::function<void()> before;
        QString message;
    };
    // Both references exist at the start and each step removes one more, so the message moves from
    // the invoice table to the type table and then to the successful delete.
    const Step steps[] = {
        {[] {}, QStringLiteral("%1 (kv_szla_fej)").arg(text("delref"))},
        {[&] { exec(QStringLiteral("DELETE FROM kv_szla_fej WHERE szla_id = ?"), {invoice}); },
         QStringLiteral("%1 (kv_szla_tipus)").arg(text("delref"))},
        {[&] { exec(QStringLiteral("DELETE FROM kv_szla_tipus WHERE tipus_id = ?"), {type}); },
         text("fm_del")},
    };
    for (const Step& step : steps) {
        step.before();
        ASSERT_TRUE(s->fizmodQ->locate(QStringLiteral("fiz_id"), id));
        asked.clear();
        key(Qt::Key_F8);
        // The question is asked before the guard looks for references, so it appears even when the
        // delete is then refused.
        EXPECT_EQ(asked, QStringList{text("del_fm")});
        EXPECT_EQ(lastMessage().second, step.message);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_fiz_mod WHERE fiz_id = ?"), {id}),
              QStringLiteral("0"));

    // F5 back to the invoice editor.
    key(Qt::Key_F5);
    EXPECT_EQ(F_Main->ContentFrame, FR_szla);
}

// The same path for an invoice type, whose default payment method also appears by its translated
// name in the list.
TEST_F(InvoiceRegisterTest, InvoiceTypesAreCheckedInOrderGuardedAndNamedInTheLanguage) {
    TFR_szlatip* s = FR_szlatip;
    showEditor();
    key(Qt::Key_F12);
    ASSERT_EQ(F_Main->ContentFrame, s);
    ASSERT_EQ(F_Main->ButtonFrame, FR_szlatip_butt);
    ASSERT_TRUE(s->tipusQ->locate(QStringLiteral("tipus_id"), 2));
    EXPECT_EQ(s->tipusQ->str(QStringLiteral("tipus_nev")), text("szlt_ep"));
    EXPECT_EQ(s->tipusQ->str(QStringLiteral("fiz_mod")), text("fizm_epkartya"));

    key(Qt::Key_F4);
    EXPECT_EQ(QApplication::focusWidget(), s->e_szlatip_name);
    // The bad number is typed before the other fields are filled. That it is reported third, and
    // not at once, proves the order of the checks: name, payment method, number.
    type(s->e_szlatip_sorszam, QStringLiteral("abc"));
    struct Step {
        std::function<void()> change;
        const char* key;
        int type;
    };
    // The steps build on each other: each corrects the fault reported before, so F2 gets one check
    // further until the insert succeeds.
    const Step steps[] = {
        {[] {}, "fte_name", 0},
        {[&] { type(s->e_szlatip_name, QStringLiteral("Eloleg")); }, "fte_fm", 0},
        {[&] { pick(s->e_szlat_fmname, QStringLiteral("K")); }, "fte_sor", 0}, // "abc" is no number
        {[&] { type(s->e_szlatip_sorszam, QStringLiteral("1")); }, "ft_insok", 1},
    };
    for (const Step& step : steps) {
        step.change();
        key(Qt::Key_F2);
        EXPECT_EQ(lastMessage(), std::make_pair(step.type, text(step.key)));
    }
    const int id = s->e_szlatip_id->text().toInt();
    ASSERT_NE(id, 0);
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT_WS('/', tipus_nev, tipus_fizmod, tipus_sorszamoszto, tipus_fix) "
                             "FROM kv_szla_tipus WHERE tipus_id = ?"),
              {id}),
        QStringLiteral("Eloleg/1/1/0"));
    EXPECT_EQ(s->e_szlat_fmname->text(), text("fizm_kp"));

    // The lookups of the editor, and of an unknown type.
    int series = -1, mode = -1, days = -1;
    QString modeName;
    s->GetTypeSettings(id, series, mode, modeName, days);
    EXPECT_EQ(std::make_tuple(series, mode, modeName, days), std::make_tuple(1, 1, text("fizm_kp"), 0));
    s->GetTypeSettings(999999, series, mode, modeName, days);
    EXPECT_EQ(std::make_tuple(series, mode, modeName, days), std::make_tuple(0, 0, QString(), 0));
    QString name = QStringLiteral("x");
    s->GetTypeName(0, name);
    EXPECT_EQ(name, QString());
    // Fills the name again between the two unknown ids, so that the last check sees it being
    // cleared.
    s->GetTypeName(2, name);
    EXPECT_EQ(name, text("szlt_ep"));
    s->GetTypeName(999999, name);
    EXPECT_EQ(name, QString());

    // A built-in type saved here keeps the name it shows, no longer translated.
    ASSERT_TRUE(s->tipusQ->locate(QStringLiteral("tipus_id"), 1));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("ft_updok")));
    EXPECT_EQ(value(QStringLiteral(
                  "SELECT CONCAT_WS('/', tipus_nev, tipus_fix) FROM kv_szla_tipus WHERE tipus_id = 1")),
              text("szlt_normal") + QStringLiteral("/0"));

    // The guard: a type with an invoice stays.
    const int invoice =
        exec(QStringLiteral("INSERT INTO kv_szla_fej (szla_tipus_id, szla_fiz_mod) VALUES (?, 1)"), {id});
    // The first round is refused because of the invoice, which is deleted at the end of that
    // round; the second round then succeeds. The repeated DELETE after it finds no row and does
    // nothing.
    for (const QString& message :
         {QStringLiteral("%1 (kv_szla_fej)").arg(text("delref")), text("szti_del")}) {
        ASSERT_TRUE(s->tipusQ->locate(QStringLiteral("tipus_id"), id));
        asked.clear();
        key(Qt::Key_F8);
        EXPECT_EQ(asked, QStringList{text("del_tip")});
        EXPECT_EQ(lastMessage().second, message);
        exec(QStringLiteral("DELETE FROM kv_szla_fej WHERE szla_id = ?"), {invoice});
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_szla_tipus WHERE tipus_id = ?"), {id}),
              QStringLiteral("0"));

    key(Qt::Key_F12);
    EXPECT_EQ(F_Main->ContentFrame, FR_szla);
}

TEST_F(InvoiceRegisterTest, TheInvoicingScreensShowTheirTextsInEnglish) {
    // Loads the English texts into the database before they are applied to the controls.
    for (const char* seed : {"09_invoicing_lng_en.sql", "09_invoicing_list_lng_en.sql"}) {
        QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/") + QLatin1String(seed));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
    }
    F_Main->ApplyComponentTexts(QStringLiteral("EN"));
    const std::pair<QWidget*, QString> shown[] = {
        {FR_szla_butt->sb_szla_1, QStringLiteral("F1 - Save invoice")},
        {FR_szla->gb_vevo, QStringLiteral("[ Buyer ]")},
        {FR_fizmod_butt->sb_fm_5, QStringLiteral("F5 - Invoicing")},
        {FR_szlatip->gb_szlatip, QStringLiteral("[ Invoice type ]")},
        {FR_szla_butt->sb_szla_3, QStringLiteral("F3 - Certified copy")},
        {FR_szlamuv->gb_szla_kelte, QStringLiteral("[ Date of issue ]")},
        {FR_szlamuv_butt->sb_szlamuv_8, QStringLiteral("F8 - Reverse invoice")},
    };
    for (const auto& [control, caption] : shown) {
        QString text;
        GetControlCaption(control, text);
        EXPECT_EQ(text, caption) << control->objectName().toStdString();
    }
    // Column headings belong to the grid's model and not to a control caption, so they are read
    // separately. Index 7 is the eighth column.
    EXPECT_EQ(FR_szla->dbg_szla_tetel->model()->headerData(7, Qt::Horizontal).toString(),
              QStringLiteral("Gross"));
    EXPECT_EQ(FR_szlamuv->dbg_szla->model()->headerData(7, Qt::Horizontal).toString(),
              QStringLiteral("Gross total"));
    // Switching back proves that the change works both ways, and leaves the shared screens in
    // Hungarian.
    F_Main->ApplyComponentTexts(QStringLiteral("HU"));
    QString text;
    GetControlCaption(FR_szla_butt->sb_szla_1, text);
    EXPECT_EQ(text, QStringLiteral("F1 - Számla mentés"));
}

} // namespace
