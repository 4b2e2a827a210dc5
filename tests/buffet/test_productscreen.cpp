// The products screen driven as an operator: a new product saved with F2, the bar-code edit's keys,
// prices (F3, F6), further bar codes (F12) and store restrictions (F9), the delete that makes a
// referenced product inactive, the inactive products screen, and the icon picker that keeps what was
// typed.

#include "screenfixture.h"

#include "dbgrid.h"
#include "quicklocate.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

namespace {

TEST_F(BuffetScreenTest, ANewProductGetsItsCodeAndTheFormShowsTheStoredRow) {
    const int group = addGroup(QStringLiteral("Italok"));
    const int tea = addProduct(QStringLiteral("Tea"), group, QStringLiteral("111"));
    show(FR_termekek, FR_termekekbutt);
    TFR_termekek* s = FR_termekek;
    ASSERT_EQ(F_Main->ContentFrame, s);
    EXPECT_EQ(s->e_cikk_id->text(), QString::number(tea));
    EXPECT_EQ(s->e_cikk_katname->text(), QStringLiteral("Büfé termék, leltározandó"));
    EXPECT_EQ(s->e_cikk_csname->text(), QStringLiteral("Italok"));
    EXPECT_EQ(s->l_ck_vonalkodreal->text(), QStringLiteral("*111*"));
    EXPECT_EQ(s->e_cikk_ikondir->text(), iconDir);

    // F4 empties the form; F2 without a name is refused.
    key(Qt::Key_F4);
    EXPECT_EQ(s->e_cikk_id->text(), QStringLiteral("0"));
    EXPECT_EQ(s->e_cikk_kat->text(), QStringLiteral("0"));
    EXPECT_EQ(s->e_cikkmin->text(), QStringLiteral("0"));
    EXPECT_TRUE(s->e_cikk_name->text().isEmpty());
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_cikkname")));

    // A name in small letters, the category refused until chosen; the capital shows at once.
    type(s->e_cikk_name, QStringLiteral("kóla"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_ckkatid")));
    EXPECT_EQ(s->e_cikk_name->text(), QStringLiteral("Kóla"));

    // The group through its pick field: typing opens the pop-up over the group list, Enter takes it.
    s->e_cikk_kat->setText(QStringLiteral("2"));
    s->e_cikk_afa->setText(QStringLiteral("1"));
    s->e_cikk_csname->setFocus();
    keys(s->e_cikk_csname, QStringLiteral("I"));
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(s->e_cikk_csid->text(), QString::number(group));
    EXPECT_EQ(s->e_cikk_csname->text(), QStringLiteral("Italok"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_cgomb")));
    type(s->e_c_gomb, QStringLiteral("Kóla"));
    type(s->e_cikkmin, QStringLiteral("2,5"));
    s->cb_stand->setChecked(true);
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("termek_sav")));
    const int id = value(QStringLiteral("SELECT max(c_id) FROM kv_cikk")).toInt();
    const QVariantMap r = row(QStringLiteral("SELECT * FROM kv_cikk WHERE c_id = ?"), {id});
    EXPECT_EQ(r.value("c_name").toString(), QStringLiteral("Kóla"));
    EXPECT_EQ(r.value("c_vonalkod").toString(), QStringLiteral("000000%1").arg(id));
    EXPECT_EQ(r.value("c_min").toString(), QStringLiteral("2.5000"));
    EXPECT_EQ(r.value("c_stand").toInt(), 1);
    EXPECT_EQ(r.value("kv_klubid").toInt(), 3);
    EXPECT_EQ(s->e_cikk_id->text(), QString::number(id));
    EXPECT_EQ(s->e_cikk_vonalkod->text(), QStringLiteral("000000%1").arg(id));
    EXPECT_EQ(s->cikkQ->toInt(QStringLiteral("c_id")), id);
    EXPECT_EQ(s->l_term_recnum->text(), QStringLiteral("2"));

    // F5 and F2 store the shown product again as a new one; its code is its own.
    key(Qt::Key_F5);
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("termek_sav")));
    const int copy = value(QStringLiteral("SELECT max(c_id) FROM kv_cikk")).toInt();
    EXPECT_NE(copy, id);
    EXPECT_EQ(value(QStringLiteral("SELECT c_vonalkod FROM kv_cikk WHERE c_id = ?"), {copy}),
              QStringLiteral("000000%1").arg(copy));

    // A change of the code is kept by the update.
    s->e_cikk_vonalkod->setText(QStringLiteral("5999"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("termek_upd")));
    EXPECT_EQ(value(QStringLiteral("SELECT c_vonalkod FROM kv_cikk WHERE c_id = ?"), {copy}),
              QStringLiteral("5999"));
}

TEST_F(BuffetScreenTest, TheBarcodeEditTakesDigitsAndSmallLettersAsCapitals) {
    const int group = addGroup(QStringLiteral("Italok"));
    const int p = addProduct(QStringLiteral("Tea"), group, QStringLiteral("12"));
    exec(QStringLiteral("INSERT INTO kv_cikk_vonalkod (cv_cikk_id, cv_vonalkod) VALUES (?, 'EXTRA1')"), {p});
    show(FR_termekek, FR_termekekbutt);
    QLineEdit* e = FR_termekek->e_cikk_vonalkod;
    e->setFocus();
    e->end(false);
    struct Case {
        Qt::Key key;
        const char* text;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    } cases[] = {
        {Qt::Key_A, "a", Qt::NoModifier, "12A"},      {Qt::Key_B, "B", Qt::ShiftModifier, "12A"},
        {Qt::Key_7, "7", Qt::NoModifier, "12A7"},     {Qt::Key_Minus, "-", Qt::NoModifier, "12A7"},
        {Qt::Key_Space, " ", Qt::NoModifier, "12A7"}, {Qt::Key_Backspace, "\b", Qt::NoModifier, "12A"},
        {Qt::Key_Z, "z", Qt::NoModifier, "12AZ"},     {Qt::Key_Aacute, "á", Qt::NoModifier, "12AZ"},
        {Qt::Key_Left, "", Qt::NoModifier, "12AZ"},   {Qt::Key_Delete, "\x7f", Qt::NoModifier, "12A"},
    };
    for (const Case& c : cases) {
        QTest::sendKeyEvent(QTest::Click, e, c.key, QString::fromUtf8(c.text), c.modifiers);
        EXPECT_EQ(e->text(), QString::fromLatin1(c.expected)) << c.text;
    }
    EXPECT_EQ(FR_termekek->l_ck_vonalkodreal->text(), QStringLiteral("*12A*"));

    // Keypad "+" lists the product's further codes; the one chosen comes into the edit.
    QTest::keyClick(e, Qt::Key_Plus, Qt::KeypadModifier);
    kvtest::processEvents();
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_EQ(FR_QuickLocate->QuickDataSet(), FR_termekek->voncodeQ);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(e->text(), QStringLiteral("EXTRA1"));

    // The bar-code reader's code goes into the edit.
    FR_termekek->BarcodeRead(QStringLiteral("5990001"));
    EXPECT_EQ(e->text(), QStringLiteral("5990001"));
}

TEST_F(BuffetScreenTest, PricesFurtherCodesAndStoreRestrictionsByTheirKeys) {
    const int group = addGroup(QStringLiteral("Italok"));
    const int cola = addProduct(QStringLiteral("Kóla"), group, QStringLiteral("5991"));
    const int tea = addProduct(QStringLiteral("Tea"), group, QStringLiteral("5992"));
    const int normal = exec(QStringLiteral("INSERT INTO kv_arkategoriak (ak_nev) VALUES ('Normál')"));
    const int student = exec(QStringLiteral("INSERT INTO kv_arkategoriak (ak_nev) VALUES ('Diák')"));
    const int bar = addStore(QStringLiteral("Pult"));
    show(FR_termekek, FR_termekekbutt);
    TFR_termekek* s = FR_termekek;
    pick(s->dbg_cikk, QStringLiteral("c_id"), cola);
    ASSERT_EQ(s->e_cikk_id->text(), QString::number(cola));

    // F3 with no category or no price: refused as type 3.
    key(Qt::Key_F3);
    EXPECT_EQ(lastMessage(), std::make_pair(3, text("e_ckakakid")));
    s->e_cikk_akid->setText(QString::number(normal));
    key(Qt::Key_F3);
    EXPECT_EQ(lastMessage(), std::make_pair(3, text("e_ckakar")));
    // A price added twice replaces the first; another category is a row of its own.
    type(s->e_cikk_ar, QStringLiteral("300"));
    key(Qt::Key_F3);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("addck_ar")));
    type(s->e_cikk_ar, QStringLiteral("350,5"));
    key(Qt::Key_F3);
    s->e_cikk_akid->setText(QString::number(student));
    type(s->e_cikk_ar, QStringLiteral("200"));
    key(Qt::Key_F3);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_cikkarak WHERE car_cikk = ?"), {cola}), "2");
    EXPECT_EQ(value(QStringLiteral("SELECT car_brutto FROM kv_cikkarak WHERE car_cikk = ? AND car_arkat = ?"),
                    {cola, normal}),
              "350.5000");
    EXPECT_EQ(s->ckakQ->recordCount(), 2);
    EXPECT_EQ(s->e_cikk_akname->text(), QStringLiteral("Diák"));
    EXPECT_EQ(s->e_cikk_ar->text(), QStringLiteral("200"));
    key(Qt::Key_F6);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("delck_ar")));
    EXPECT_EQ(s->ckakQ->recordCount(), 1);
    pick(s->dbg_cikk, QStringLiteral("c_id"), tea);
    EXPECT_EQ(s->ckakQ->recordCount(), 0); // the prices follow the product

    // F12: the tea's code typed on the cola becomes a further code of the cola; F12 on the tea with
    // that code takes it off the cola, and the tea's form shows its own code again.
    pick(s->dbg_cikk, QStringLiteral("c_id"), cola);
    s->e_cikk_vonalkod->setText(QStringLiteral("777"));
    key(Qt::Key_F12);
    EXPECT_EQ(
        value(QStringLiteral("SELECT cv_cikk_id FROM kv_cikk_vonalkod WHERE cv_vonalkod = '777'")).toInt(),
        cola);
    EXPECT_EQ(s->voncodeQ->recordCount(), 1);
    pick(s->dbg_cikk, QStringLiteral("c_id"), tea);
    EXPECT_EQ(s->voncodeQ->recordCount(), 0);
    s->e_cikk_vonalkod->setText(QStringLiteral("777"));
    key(Qt::Key_F12);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_cikk_vonalkod")), "0");
    EXPECT_EQ(s->e_cikk_vonalkod->text(), QStringLiteral("5992"));

    // F9 toggles the restriction of the product in the id edit: after F4 (id 0) nothing is stored,
    // even though the list still stands on the tea.
    s->e_cikk_rid->setText(QString::number(bar));
    s->e_cikk_rname->setText(QStringLiteral("Pult"));
    key(Qt::Key_F4);
    s->e_cikk_rid->setText(QString::number(bar));
    key(Qt::Key_F9);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_cikk_mozg_rakt")), "0");
    pick(s->dbg_cikk, QStringLiteral("c_id"), tea);
    s->e_cikk_rid->setText(QString::number(bar));
    s->cb_term_mozg->setChecked(true);
    s->cb_term_bev->setChecked(false);
    key(Qt::Key_F9);
    EXPECT_EQ(value(QStringLiteral("SELECT concat(cr_cikkid, '|', cr_raktarid, '|', cr_mozg, '|', cr_bevet) "
                                   "FROM kv_cikk_mozg_rakt")),
              QStringLiteral("%1|%2|1|2").arg(tea).arg(bar));
    ASSERT_EQ(s->raktQ->recordCount(), 1);
    EXPECT_EQ(s->raktQ->str(QStringLiteral("rakt_name")), QStringLiteral("Pult"));
    // Pressed again it goes, whatever the boxes show.
    s->cb_term_bev->setChecked(true);
    key(Qt::Key_F9);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_cikk_mozg_rakt")), "0");
    EXPECT_EQ(s->raktQ->recordCount(), 0);
    // With no store in the edit F9 only reloads the list.
    s->e_cikk_rid->clear();
    key(Qt::Key_F9);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_cikk_mozg_rakt")), "0");
}

TEST_F(BuffetScreenTest, AReferencedProductBecomesInactiveAndComesBackFromTheInactiveList) {
    const int group = addGroup(QStringLiteral("Italok"));
    const int cola = addProduct(QStringLiteral("Kóla"), group);
    const int tea = addProduct(QStringLiteral("Tea"), group);
    exec(QStringLiteral("INSERT INTO kv_cikkarak (car_cikk, car_arkat, car_brutto) VALUES (?, 1, 300)"),
         {cola});
    show(FR_termekek, FR_termekekbutt);
    TFR_termekek* s = FR_termekek;
    QStringList asked;
    bool answer = true;
    Dialogs::ScopedHandler operatorAnswers([&](const Dialogs::Request& q) {
        asked << q.text;
        return answer;
    });

    // Referenced by its price: "delref" with the table, then "dc_ref"; No leaves it as it is.
    pick(s->dbg_cikk, QStringLiteral("c_id"), cola);
    answer = false;
    key(Qt::Key_F8);
    EXPECT_EQ(asked, QStringList{text("del_cikk")});
    answer = true;
    asked.clear();
    key(Qt::Key_F8);
    EXPECT_EQ(asked, (QStringList{text("del_cikk"), text("dc_ref")}));
    EXPECT_TRUE(env->messages().contains(std::make_pair(0, delref("kv_cikkarak"))));
    EXPECT_EQ(s->RefTable, QStringLiteral("kv_cikkarak"));
    EXPECT_EQ(value(QStringLiteral("SELECT c_inaktiv FROM kv_cikk WHERE c_id = ?"), {cola}), "1");
    EXPECT_EQ(s->cikkQ->find(QStringLiteral("c_id"), cola), -1);

    // A product without references goes.
    pick(s->dbg_cikk, QStringLiteral("c_id"), tea);
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("termek_del")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_cikk WHERE c_id = ?"), {tea}), "0");

    // F10: the inactive products with their prices; F1 brings the cola back, F2 returns.
    key(Qt::Key_F10);
    ASSERT_EQ(F_Main->ContentFrame, FR_InaktivTermekek);
    TFR_InaktivTermekek* in = FR_InaktivTermekek;
    ASSERT_EQ(in->inaktivcikkQ->recordCount(), 1);
    EXPECT_EQ(in->inaktivcikkQ->toInt(QStringLiteral("c_id")), cola);
    EXPECT_EQ(in->ckarakQ->recordCount(), 1);
    key(Qt::Key_F1);
    EXPECT_EQ(in->inaktivcikkQ->recordCount(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT c_inaktiv FROM kv_cikk WHERE c_id = ?"), {cola}), "0");
    key(Qt::Key_F2);
    ASSERT_EQ(F_Main->ContentFrame, FR_termekek);
    EXPECT_NE(s->cikkQ->find(QStringLiteral("c_id"), cola), -1);
}

TEST_F(BuffetScreenTest, TheIconPickerSkipsDotNamesFillsRowsOf17AndKeepsUnsavedEdits) {
    for (int i = 1; i <= 18; ++i)
        addIcon(QStringLiteral("italok/i%1.bmp").arg(i, 2, 10, QLatin1Char('0')));
    addIcon(QStringLiteral("italok/.rejtett.bmp"));
    addIcon(QStringLiteral("etelek/szendvics.bmp"), Qt::green);
    addIcon(QStringLiteral(".git/x.bmp"));
    addIcon(QStringLiteral("noicon.bmp"), Qt::gray);
    exec(QStringLiteral(
        "INSERT INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES ('HU', 'italok', 'Italok')"));
    const int group = addGroup(QStringLiteral("Italok"));
    const int cola = addProduct(QStringLiteral("Kóla"), group);
    const int tea = addProduct(QStringLiteral("Tea"), group);
    show(FR_termekek, FR_termekekbutt);
    TFR_termekek* s = FR_termekek;
    pick(s->dbg_cikk, QStringLiteral("c_id"), tea);
    // No icon: the folder's noicon.bmp.
    EXPECT_EQ(s->BB_IkonList->property("iconFile").toString(), iconDir + QStringLiteral("noicon.bmp"));

    type(s->e_cikk_name, QStringLiteral("Zöld tea"));
    QTest::mouseClick(s->BB_IkonList, Qt::LeftButton);
    kvtest::processEvents();
    ASSERT_EQ(F_Main->ContentFrame, FR_IconList);
    TFR_IconList* p = FR_IconList;
    ASSERT_EQ(p->TC_IconList->count(), 2);
    EXPECT_EQ(p->TC_IconList->tabText(0), QString()); // no text for "etelek"
    EXPECT_EQ(p->TC_IconList->tabText(1), QStringLiteral("Italok"));
    ASSERT_EQ(p->IconNames.size(), 19);
    EXPECT_EQ(p->IconNames.first(), QStringLiteral("etelek\\szendvics.bmp"));
    EXPECT_FALSE(p->IconNames.join(QLatin1Char(' ')).contains(QLatin1Char('.') + QStringLiteral("rejtett")));
    const int seventeenth = p->IconNames.indexOf(QStringLiteral("italok\\i17.bmp"));
    const int eighteenth = p->IconNames.indexOf(QStringLiteral("italok\\i18.bmp"));
    EXPECT_EQ(p->IconButton(seventeenth)->geometry(), QRect(16 * 38, 0, 38, 38));
    EXPECT_EQ(p->IconButton(eighteenth)->geometry(), QRect(0, 38, 38, 38));

    // F9: back without a choice, the typed name kept.
    key(Qt::Key_F9);
    ASSERT_EQ(F_Main->ContentFrame, FR_termekek);
    EXPECT_EQ(s->e_cikk_name->text(), QStringLiteral("Zöld tea"));
    EXPECT_TRUE(s->e_cikk_ikon->text().isEmpty());

    // A pick: its name into the icon edit and its picture on the button; the name still as typed.
    QTest::mouseClick(s->BB_IkonList, Qt::LeftButton);
    kvtest::processEvents();
    ASSERT_EQ(F_Main->ContentFrame, FR_IconList);
    p->TC_IconList->setCurrentIndex(1);
    QTest::mouseClick(p->IconButton(eighteenth), Qt::LeftButton);
    kvtest::processEvents();
    ASSERT_EQ(F_Main->ContentFrame, FR_termekek);
    EXPECT_EQ(s->e_cikk_ikon->text(), QStringLiteral("italok\\i18.bmp"));
    EXPECT_EQ(s->e_cikk_name->text(), QStringLiteral("Zöld tea"));
    EXPECT_EQ(s->BB_IkonList->property("iconFile").toString(), iconDir + QStringLiteral("italok/i18.bmp"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("termek_upd")));
    EXPECT_EQ(value(QStringLiteral("SELECT concat(c_name, '|', c_icon) FROM kv_cikk WHERE c_id = ?"), {tea}),
              QStringLiteral("Zöld tea|italok\\i18.bmp"));

    // Unsaved edits go with the next scroll of the list.
    QTest::mouseClick(s->BB_IkonList, Qt::LeftButton);
    kvtest::processEvents();
    QTest::mouseClick(p->IconButton(0), Qt::LeftButton);
    kvtest::processEvents();
    type(s->e_cikk_name, QStringLiteral("Más"));
    pick(s->dbg_cikk, QStringLiteral("c_id"), cola);
    pick(s->dbg_cikk, QStringLiteral("c_id"), tea);
    EXPECT_EQ(s->e_cikk_name->text(), QStringLiteral("Zöld tea"));
    EXPECT_EQ(s->e_cikk_ikon->text(), QStringLiteral("italok\\i18.bmp"));
}

} // namespace
