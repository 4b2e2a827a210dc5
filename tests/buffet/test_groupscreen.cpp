// The product groups screen driven as an operator: reached with F11 of the products screen, saved with
// F2 only with a name, a caption and an existing icon, copied at once with F5, guarded on F8 by its
// products, then its pass templates; the icon picker keeps what was typed.

#include "screenfixture.h"

#include "dbgrid.h"

#include <QCheckBox>
#include <QTabWidget>

namespace {

TEST_F(BuffetScreenTest, GroupScreenSavesCopiesAndGuardsTheDelete) {
    addIcon(QStringLiteral("italok/kola.bmp"));
    addIcon(QStringLiteral("etelek/szendvics.bmp"), Qt::green);
    show(FR_termekek, FR_termekekbutt);
    key(Qt::Key_F11);
    ASSERT_EQ(F_Main->ContentFrame, FR_termekcsop);
    ASSERT_EQ(F_Main->ButtonFrame, FR_termekcsopbutt);
    TFR_termekcsop* s = FR_termekcsop;
    EXPECT_EQ(s->e_tcsikondir->text(), iconDir);

    key(Qt::Key_F4);
    EXPECT_EQ(s->e_tcsid->text(), QStringLiteral("0"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_tcsnam")));
    type(s->e_tcsname, QStringLiteral("Italok"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("er_csgomb")));
    type(s->e_ccs_gomb, QStringLiteral("Ital"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_ikonf"))); // an empty icon name is no file
    s->e_tcsikon->setText(QStringLiteral("italok\\nincs.bmp"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_ikonf")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_cikkcsop")), "0");

    // The icon through the picker: the typed name and caption stay.
    QTest::mouseClick(s->BB_csIkonList, Qt::LeftButton);
    kvtest::processEvents();
    ASSERT_EQ(F_Main->ContentFrame, FR_IconList);
    const int kola = FR_IconList->IconNames.indexOf(QStringLiteral("italok\\kola.bmp"));
    ASSERT_GE(kola, 0);
    QTest::mouseClick(FR_IconList->IconButton(kola), Qt::LeftButton);
    kvtest::processEvents();
    ASSERT_EQ(F_Main->ContentFrame, FR_termekcsop);
    EXPECT_EQ(s->e_tcsname->text(), QStringLiteral("Italok"));
    EXPECT_EQ(s->e_ccs_gomb->text(), QStringLiteral("Ital"));
    EXPECT_EQ(s->e_tcsikon->text(), QStringLiteral("italok\\kola.bmp"));
    EXPECT_EQ(s->BB_csIkonList->property("iconFile").toString(), iconDir + QStringLiteral("italok/kola.bmp"));
    s->cb_ccsbufe->setChecked(true);
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("tcsop_save")));
    const int id = value(QStringLiteral("SELECT max(ccs_id) FROM kv_cikkcsop")).toInt();
    EXPECT_EQ(
        value(QStringLiteral("SELECT concat(ccs_name, '|', ccs_button, '|', ccs_ikon, '|', ccs_bufe, '|',"
                             " ccs_berletminta, '|', kv_klubid) FROM kv_cikkcsop WHERE ccs_id = ?"),
              {id}),
        QStringLiteral("Italok|Ital|italok\\kola.bmp|1|0|3"));
    EXPECT_EQ(s->e_tcsid->text(), QString::number(id));

    // F5 saves the shown group at once as a new one.
    s->cb_ccsbm->setChecked(true);
    key(Qt::Key_F5);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("tcsop_save")));
    const int copy = value(QStringLiteral("SELECT max(ccs_id) FROM kv_cikkcsop")).toInt();
    ASSERT_NE(copy, id);
    EXPECT_EQ(
        value(QStringLiteral("SELECT concat(ccs_name, '|', ccs_ikon, '|', ccs_bufe, '|', ccs_berletminta)"
                             " FROM kv_cikkcsop WHERE ccs_id = ?"),
              {copy}),
        QStringLiteral("Italok|italok\\kola.bmp|1|1"));
    EXPECT_EQ(s->cikkcsQ->recordCount(), 2);

    // F8: held by a product, then by a pass template; a discount rule does not hold it.
    QStringList asked;
    Dialogs::ScopedHandler operatorAnswers([&](const Dialogs::Request& q) {
        asked << q.text;
        return true;
    });
    const int product = addProduct(QStringLiteral("Kóla"), id);
    exec(QStringLiteral("INSERT INTO kv_berletmintak (bm_cikkcsop) VALUES (?)"), {id});
    pick(s->dbg_tcsop, QStringLiteral("ccs_id"), id);
    ASSERT_EQ(s->e_tcsid->text(), QString::number(id));
    key(Qt::Key_F8);
    EXPECT_EQ(asked, QStringList{text("del_tcsop")});
    EXPECT_EQ(lastMessage(), std::make_pair(0, delref("kv_cikk")));
    exec(QStringLiteral("DELETE FROM kv_cikk WHERE c_id = ?"), {product});
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(0, delref("kv_berletmintak")));
    exec(QStringLiteral("DELETE FROM kv_berletmintak"));
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("tcsop_del")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_cikkcsop WHERE ccs_id = ?"), {id}), "0");
    EXPECT_EQ(s->cikkcsQ->recordCount(), 1);

    // F10 goes to the products.
    key(Qt::Key_F10);
    EXPECT_EQ(F_Main->ContentFrame, FR_termekek);
}

} // namespace
