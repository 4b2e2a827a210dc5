// The client groups screen driven as an operator: reached with the client screen's F10, a new group
// and a change saved with F2 (a balance paid in meanwhile is kept), F5 copies without the money, F8
// refuses while the group has members.

#include "screenfixture.h"

#include "dbgrid.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace {

QVariantMap groupRow(int id) {
    auto db = kvtest::OpenRoot();
    DataSet q(db.get());
    QVariantMap m;
    if (q.open(Sql(QStringLiteral("SELECT * FROM kv_ucsoportok WHERE ucs_id = ?"), {id})) && !q.isEmpty())
        for (const QString& f : q.fieldNames())
            m.insert(f, q.value(f));
    return m;
}

TEST_F(ClientScreenTest, GroupScreenSavesCopiesWithoutTheBalanceAndGuardsTheDelete) {
    const int client = addClient(QStringLiteral("Varga"), QStringLiteral("Zsófia"));
    const int category = exec(QStringLiteral("INSERT INTO kv_arkategoriak (ak_nev) VALUES ('Céges')"));
    showClientScreen();
    key(Qt::Key_F10);
    ASSERT_EQ(F_Main->ContentFrame, FR_ugyfelcsop);
    ASSERT_EQ(F_Main->ButtonFrame, FR_ugyfelcsopbutt);
    TFR_ugyfelcsop* s = FR_ugyfelcsop;

    // F4, then F2 without a name: refused.
    key(Qt::Key_F4);
    EXPECT_EQ(s->e_ucsid->text(), QStringLiteral("0"));
    EXPECT_EQ(s->e_ucsop_egy->text(), QStringLiteral("0"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_ucsnev")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_ucsoportok")), "0");

    // A new group: the list moves to it and shows its code.
    type(s->e_ucscsoport, QStringLiteral("Cég Kft. dolgozói"));
    keys(s->m_ucsmegjegyzes, QStringLiteral("havi számla"));
    type(s->e_ucs_maxalk, QStringLiteral("8"));
    type(s->e_ucsop_egy, QStringLiteral("1000"));
    s->e_ucsakid->setText(QString::number(category)); // as the pickers write them
    s->e_ucskontakt_id->setText(QString::number(client));
    QTest::mouseClick(s->cb_ucsalair, Qt::LeftButton, {}, QPoint(6, 10));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("ucs_save")));
    const int id = value(QStringLiteral("SELECT max(ucs_id) FROM kv_ucsoportok")).toInt();
    QVariantMap r = groupRow(id);
    EXPECT_EQ(r.value("ucs_csoport").toString(), QStringLiteral("Cég Kft. dolgozói"));
    EXPECT_EQ(r.value("ucs_megjegyzes").toString(), QStringLiteral("havi számla"));
    EXPECT_EQ(r.value("ucs_arkategoria").toInt(), category);
    EXPECT_EQ(r.value("ucs_belepeslimit").toInt(), 8);
    EXPECT_EQ(r.value("ucs_uid").toInt(), client);
    EXPECT_EQ(r.value("kv_klubid").toInt(), 3);
    EXPECT_EQ(r.value("ucs_egyenleg").toString(), QStringLiteral("1000.0000"));
    EXPECT_EQ(r.value("ucs_alair").toInt(), 1);
    EXPECT_EQ(r.value("ucs_cegkod").toInt(), 0);
    EXPECT_EQ(s->e_ucsid->text(), QString::number(id));
    EXPECT_EQ(s->ucsopQ->str(QStringLiteral("csopkod")), QStringLiteral("B %1").arg(id));
    EXPECT_EQ(s->e_ucskontakt_name->text(), QStringLiteral("Varga Zsófia"));
    EXPECT_EQ(s->e_ucsakname->text(), QStringLiteral("Céges"));

    // A pay-in at the cash desk while the form stands open is kept by the next save; a contact of 0 is
    // none.
    exec(QStringLiteral("UPDATE kv_ucsoportok SET ucs_egyenleg = ucs_egyenleg + 500 WHERE ucs_id = ?"), {id});
    type(s->e_ucscsoport, QStringLiteral("Cég Kft."));
    s->e_ucskontakt_id->setText(QStringLiteral("0"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("ucs_upd")));
    r = groupRow(id);
    EXPECT_EQ(r.value("ucs_csoport").toString(), QStringLiteral("Cég Kft."));
    EXPECT_EQ(r.value("ucs_egyenleg").toString(), QStringLiteral("1500.0000"));
    EXPECT_TRUE(r.value("ucs_uid").isNull());
    EXPECT_EQ(s->e_ucsop_egy->text(), QStringLiteral("1500"));
    EXPECT_TRUE(s->e_ucskontakt_id->text().isEmpty());

    // F5: a second group with the same fields, its balance 0, no members.
    exec(QStringLiteral("INSERT INTO kv_ucsusers (uu_userid, uu_ucsop) VALUES (?, ?)"), {client, id});
    key(Qt::Key_F5);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("ucs_save")));
    const int copy = value(QStringLiteral("SELECT max(ucs_id) FROM kv_ucsoportok")).toInt();
    ASSERT_NE(copy, id);
    const QVariantMap c = groupRow(copy);
    EXPECT_EQ(c.value("ucs_csoport").toString(), QStringLiteral("Cég Kft."));
    EXPECT_EQ(c.value("ucs_belepeslimit").toInt(), 8);
    EXPECT_EQ(c.value("ucs_arkategoria").toInt(), category);
    EXPECT_EQ(c.value("ucs_alair").toInt(), 1);
    EXPECT_EQ(c.value("ucs_egyenleg").toString(), QStringLiteral("0.0000"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_ucsusers WHERE uu_ucsop = ?"), {copy}), "0");
    EXPECT_EQ(groupRow(id).value("ucs_egyenleg").toString(), QStringLiteral("1500.0000"));
    EXPECT_EQ(s->e_ucsid->text(), QString::number(copy));

    // F8 on the group with a member: asked, then refused naming the membership table.
    QStringList asked;
    Dialogs::ScopedHandler operatorAnswers([&](const Dialogs::Request& q) {
        asked << q.text;
        return true;
    });
    F_Main->LocateInt(s->ucsopQ, QStringLiteral("ucs_id"), id);
    ASSERT_EQ(s->e_ucsid->text(), QString::number(id));
    key(Qt::Key_F8);
    EXPECT_EQ(asked, QStringList{text("del_ucsop")});
    EXPECT_TRUE(env->messages().contains(std::make_pair(0, delref("kv_ucsusers"))));
    EXPECT_FALSE(groupRow(id).isEmpty());

    // Without members it goes.
    exec(QStringLiteral("DELETE FROM kv_ucsusers"));
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("ucs_del")));
    EXPECT_TRUE(groupRow(id).isEmpty());
    EXPECT_EQ(s->ucsopQ->recordCount(), 1);
    EXPECT_EQ(s->e_ucsid->text(), QString::number(copy));

    // F10 goes back to the clients.
    key(Qt::Key_F10);
    EXPECT_EQ(F_Main->ContentFrame, FR_users);
}

} // namespace
