// The client screen driven as an operator: the form read from the list, a new client and a change
// saved with F2, deletion with its guard, the letter bar, the balance rule of the save, group
// membership with F3, and the small handlers of the form.

#include "screenfixture.h"

#include "barcodelabel.h"
#include "clientutil.h"
#include "dbgrid.h"
#include "forms.h"
#include "quicklocate.h"
#include "reporttesting.h"
#include "urlrecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

namespace {

// Clicks the list row of a client, as the operator picks him.
void pickRow(int clientId) {
    DbGrid* g = FR_users->dbg_users;
    const int r = FR_users->usrQ->find(QStringLiteral("u_id"), clientId);
    ASSERT_GE(r, 0) << clientId;
    const QModelIndex idx = g->model()->index(r, 1);
    g->scrollTo(idx);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(idx).center());
    kvtest::processEvents();
}

QStringList listedSurnames() {
    QStringList names;
    DataSet* q = FR_users->usrQ;
    for (int r = 0; r < q->recordCount(); ++r)
        names << q->valueAt(r, QStringLiteral("u_vezeteknev")).toString();
    return names;
}

TEST_F(ClientScreenTest, FormReadsTheListsClientAndF4F2InsertAndUpdateEveryColumn) {
    const int media = exec(QStringLiteral("INSERT INTO kv_media (md_media) VALUES ('Internet')"));
    const int category = exec(QStringLiteral("INSERT INTO kv_arkategoriak (ak_nev) VALUES ('Diák')"));
    const int anna = exec(
        QStringLiteral(
            "INSERT INTO kv_users (u_kategoria, u_arkategoria, u_vonalkod, u_tgsid, u_nevelotag, "
            "u_vezeteknev,"
            " u_keresztnev, u_szuletett, u_massag, u_suly, u_orszag, u_varos, u_irsz, u_ut, u_hsz, u_tel,"
            " u_email, u_foglalhat, u_nyilatkozat, u_megjegyzes, u_egyenleg, u_nem, u_sorszam, u_tagkod,"
            " u_media, u_md5_azon) VALUES (1, ?, '00000077', 'K77', 'dr.', 'Kovács', 'Anna', '19800229', 168,"
            " 60, 'Magyarország', 'Budapest', '1117', 'Fő utca', '3', '+36 1 111', 'anna@example.hu', 1, 0,"
            " 'Reggel jár', -250.5, 1, 12, 'T-12', ?, 'abc')"),
        {category, media});
    showClientScreen();

    // The list shows her and the read timer puts her on the form.
    ASSERT_TRUE(formShows(anna));
    EXPECT_EQ(FR_users->e_uvonalkod->text(), QStringLiteral("00000077"));
    EXPECT_EQ(FR_users->l_vonalkod->text(), QStringLiteral("*00000077*"));
    EXPECT_EQ(FR_users->e_utgsid->text(), QStringLiteral("K77"));
    EXPECT_EQ(FR_users->e_unevelotag->text(), QStringLiteral("dr."));
    EXPECT_EQ(FR_users->e_uvezeteknev->text(), QStringLiteral("Kovács"));
    EXPECT_EQ(FR_users->e_usr_katid->text(), QStringLiteral("1"));
    EXPECT_EQ(FR_users->e_ukchrc->text(), QStringLiteral("U"));
    EXPECT_EQ(FR_users->e_usr_katname->text(), QStringLiteral("Ügyfél"));
    EXPECT_EQ(FR_users->e_ugyf_arkatid->text(), QString::number(category));
    EXPECT_EQ(FR_users->e_ugyf_arkatname->text(), QStringLiteral("Diák"));
    // The stored birth date in the short date form, in the edit as in the hidden one.
    EXPECT_EQ(FR_users->e_uszl_edit->text(), QStringLiteral("1980. 02. 29."));
    EXPECT_EQ(FR_users->e_uszul->text(), FormatDateLocale(QStringLiteral("19800229")));
    EXPECT_EQ(FR_users->e_magassag->text(), QStringLiteral("168"));
    EXPECT_EQ(FR_users->e_irsz->text(), QStringLiteral("1117"));
    EXPECT_EQ(FR_users->e_email->text(), QStringLiteral("anna@example.hu"));
    EXPECT_TRUE(FR_users->cb_foglalhat->isChecked());
    EXPECT_FALSE(FR_users->cb_nyilatkozat->isChecked());
    EXPECT_TRUE(FR_users->rb_no->isChecked());
    EXPECT_FALSE(FR_users->rb_ferfi->isChecked());
    EXPECT_EQ(FR_users->e_uegyenleg->text(), QStringLiteral("-250,5"));
    EXPECT_EQ(FR_users->e_ucs_sorszam->text(), QStringLiteral("12"));
    EXPECT_EQ(FR_users->e_tagkod->text(), QStringLiteral("T-12"));
    EXPECT_EQ(FR_users->e_users_media->text(), QStringLiteral("Internet"));
    EXPECT_EQ(FR_users->m_megjegyzes->toPlainText(), QStringLiteral("Reggel jár"));
    EXPECT_EQ(FR_users->e_md5->text(), QStringLiteral("abc"));
    // The current-client record that the other screens read.
    const S_client& c = CurrentClientRecord();
    EXPECT_EQ(c.u_id, anna);
    EXPECT_EQ(c.name, QStringLiteral("Kovács Anna"));
    EXPECT_EQ(c.cim, QStringLiteral("1117 Fő utca 3"));
    EXPECT_EQ(c.ak_nev, QStringLiteral("Diák"));
    EXPECT_EQ(c.u_egyenleg, Money::fromString(QStringLiteral("-250.5")));

    // F4: an empty form for a new client.
    key(Qt::Key_F4);
    EXPECT_EQ(FR_users->e_uid->text(), QStringLiteral("0"));
    EXPECT_TRUE(FR_users->e_uvezeteknev->text().isEmpty());
    EXPECT_EQ(FR_users->e_usr_katid->text(), QStringLiteral("1"));
    EXPECT_EQ(FR_users->e_usr_katname->text(), QStringLiteral("Ügyfél"));
    EXPECT_EQ(FR_users->e_ukchrc->text(), QStringLiteral("U"));
    EXPECT_EQ(FR_users->e_uegyenleg->text(), QStringLiteral("0"));
    EXPECT_TRUE(FR_users->rb_ferfi->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), FR_users->e_uvezeteknev);

    // Without a given name nothing is saved.
    type(FR_users->e_uvezeteknev, QStringLiteral("szabó"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_nev")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_users")), QStringLiteral("1"));

    type(FR_users->e_ukeresztnev, QStringLiteral("Gergely "));
    type(FR_users->e_unevelotag, QStringLiteral("ifj."));
    type(FR_users->e_utgsid, QStringLiteral("K900"));
    type(FR_users->e_uvonalkod, QStringLiteral("999")); // a new client gets a generated code
    type(FR_users->e_ucs_sorszam, QStringLiteral("42"));
    type(FR_users->e_uszl_edit, QStringLiteral("19850315"));
    EXPECT_FALSE(FR_users->e_ueletkor->text().isEmpty());
    type(FR_users->e_magassag, QStringLiteral("181"));
    type(FR_users->e_suly, QStringLiteral("80"));
    const QList<std::pair<QLineEdit*, QString>> texts = {{FR_users->e_orszag, "Magyarország"},
                                                         {FR_users->e_varos, "Érd"},
                                                         {FR_users->e_irsz, "2030"},
                                                         {FR_users->e_ut, "Budai út"},
                                                         {FR_users->e_hsz, "5/a"},
                                                         {FR_users->e_tel, "+36 23 555"},
                                                         {FR_users->e_fax, "+36 23 556"},
                                                         {FR_users->e_mobil, "+36 30 555"},
                                                         {FR_users->e_email, "g@example.hu"},
                                                         {FR_users->e_web, "www.example.hu"},
                                                         {FR_users->e_munkatel, "+36 1 777"},
                                                         {FR_users->e_munkahely, "Gyár Kft."},
                                                         {FR_users->e_munkacim, "Ipar utca 1"},
                                                         {FR_users->e_adoszam, "1234-5"},
                                                         {FR_users->e_tagkod, "T-42"},
                                                         {FR_users->e_rendszam, "CEG1"},
                                                         {FR_users->e_szamlaszam, "1177-0000"},
                                                         {FR_users->e_uegyenleg, "1500,5"}};
    for (const auto& [edit, t] : texts)
        type(edit, t);
    FR_users->e_ugyf_arkatid->setText(QString::number(category)); // as the pickers write them
    FR_users->e_users_mediaid->setText(QString::number(media));
    keys(FR_users->m_megjegyzes, QStringLiteral("  új tag  "));
    QTest::mouseClick(FR_users->cb_nyilatkozat, Qt::LeftButton, {}, QPoint(6, 10));
    QTest::mouseClick(FR_users->rb_no, Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_FALSE(FR_users->rb_ferfi->isChecked());
    key(Qt::Key_F2);

    ASSERT_EQ(lastMessage(), std::make_pair(1, text("user_insok")));
    const int id = value(QStringLiteral("SELECT max(u_id) FROM kv_users")).toInt();
    ASSERT_GT(id, anna);
    QVariantMap r = row(QStringLiteral("SELECT *, MD5(CONCAT(u_id, 'Szabó', 'Gergely')) AS md5 FROM kv_users "
                                       "WHERE u_id = ?"),
                        {id});
    const QVariantMap expected = {
        {"u_kategoria", 1},
        {"u_arkategoria", category},
        {"u_vonalkod", NewClientBarcode(id)},
        {"u_finger", QVariant()},
        {"u_tgsid", "K900"},
        {"u_nevelotag", "ifj."},
        {"u_vezeteknev", "Szabó"},
        {"u_keresztnev", "Gergely"},
        {"u_szuletett", "19850315"},
        {"u_massag", 181},
        {"u_suly", 80},
        {"u_orszag", "Magyarország"},
        {"u_varos", "Érd"},
        {"u_irsz", "2030"},
        {"u_ut", "Budai út"},
        {"u_hsz", "5/a"},
        {"u_tel", "+36 23 555"},
        {"u_fax", "+36 23 556"},
        {"u_mobil", "+36 30 555"},
        {"u_email", "g@example.hu"},
        {"u_web", "www.example.hu"},
        {"u_munkatel", "+36 1 777"},
        {"u_munkahely", "Gyár Kft."},
        {"u_munkacim", "Ipar utca 1"},
        {"u_adoszam", "1234-5"},
        {"u_rendszam", "CEG1"},
        {"u_foglalhat", 1},
        {"u_fenykep", ""},
        {"u_nyilatkozat", 1},
        {"u_megjegyzes", "új tag"},
        {"u_egyenleg", "1500.5000"},
        {"u_nem", 1},
        {"u_sorszam", 42},
        {"kv_klubid", 3},
        {"u_tagkod", "T-42"},
        {"u_media", media},
        {"u_szamlaszam", "1177-0000"},
        {"u_md5_azon", r.value("md5")},
        {"u_inaktiv", 0},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (it.value().isNull())
            EXPECT_TRUE(r.value(it.key()).isNull()) << it.key().toStdString();
        else
            EXPECT_EQ(r.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    }
    // The form and the list stand on him.
    EXPECT_EQ(FR_users->e_uid->text(), QString::number(id));
    EXPECT_EQ(FR_users->e_uvonalkod->text(), NewClientBarcode(id));
    EXPECT_EQ(FR_users->e_uvezeteknev->text(), QStringLiteral("Szabó"));
    EXPECT_EQ(FR_users->usrQ->toInt(QStringLiteral("u_id")), id);

    // A change with a new photo: updated in place, the photo file written and named in the row; the
    // web identifier stays what it was.
    type(FR_users->e_ukeresztnev, QStringLiteral("Gergő"));
    type(FR_users->e_utgsid, QStringLiteral("K901"));
    type(FR_users->e_uvonalkod, QStringLiteral("b77"));
    type(FR_users->e_magassag, QStringLiteral("175.5")); // not a whole number: 0
    type(FR_users->e_uszl_edit, QString());
    QImage photo(320, 240, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    FR_users->i_arckep->setPixmap(QPixmap::fromImage(photo)); // what the photo screen hands over
    FR_users->i_arckep->setProperty("tag", 1);
    QTest::mouseClick(FR_users->cb_foglalhat, Qt::LeftButton, {}, QPoint(6, 10));
    QTest::mouseClick(FR_users->rb_ferfi, Qt::LeftButton, {}, QPoint(6, 10));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("user_updok")));
    r = row(QStringLiteral("SELECT * FROM kv_users WHERE u_id = ?"), {id});
    EXPECT_EQ(r.value("u_keresztnev").toString(), QStringLiteral("Gergő"));
    EXPECT_EQ(r.value("u_tgsid").toString(), QStringLiteral("K901"));
    EXPECT_EQ(r.value("u_vonalkod").toString(), QStringLiteral("B77"));
    EXPECT_EQ(r.value("u_massag").toInt(), 0);
    EXPECT_EQ(r.value("u_szuletett").toString(), QString());
    EXPECT_EQ(r.value("u_foglalhat").toInt(), 0);
    EXPECT_EQ(r.value("u_nem").toInt(), 0);
    EXPECT_EQ(r.value("u_md5_azon").toString(), expected.value("u_md5_azon").toString());
    EXPECT_EQ(r.value("u_egyenleg").toString(), QStringLiteral("1500.5000"));
    const QString photoFile = QDir(F_Main->PictureDir).filePath(QString::number(id) + QStringLiteral(".jpg"));
    EXPECT_EQ(r.value("u_fenykep").toString(), photoFile);
    EXPECT_EQ(QImage(photoFile).size(), QSize(320, 240));
    EXPECT_EQ(FR_users->i_arckep->property("tag").toInt(), 0); // the form shows the stored photo now
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_users")), QStringLiteral("2"));
}

TEST_F(ClientScreenTest, DeleteRefusedByAReferenceNamesTheTableAndDeactivatesOnYes) {
    const int held = addClient(QStringLiteral("Kosaras"), QStringLiteral("Béla"));
    const int free = addClient(QStringLiteral("Kovács"), QStringLiteral("Ilona"));
    exec(QStringLiteral("INSERT INTO kv_bufe_temp (bt_userid) VALUES (?)"), {held});
    showClientScreen();
    QStringList asked;
    QList<bool> answers;
    Dialogs::ScopedHandler operatorAnswers([&](const Dialogs::Request& r) {
        asked << r.text;
        return answers.isEmpty() ? false : answers.takeFirst();
    });

    pickRow(held);
    ASSERT_TRUE(formShows(held));
    // No to the first question: nothing happens.
    key(Qt::Key_F8);
    EXPECT_EQ(asked, QStringList{text("del_user")});
    EXPECT_FALSE(env->messages().contains(std::make_pair(0, delref("kv_bufe_temp"))));

    // Yes, but an open cart line refers to him: the table is named, and No to "du_ref" keeps him.
    asked.clear();
    answers = {true, false};
    key(Qt::Key_F8);
    EXPECT_EQ(asked, (QStringList{text("del_user"), text("du_ref")}));
    EXPECT_TRUE(env->messages().contains(std::make_pair(0, delref("kv_bufe_temp"))));
    EXPECT_EQ(FR_users->RefTable, QStringLiteral("kv_bufe_temp"));
    EXPECT_EQ(value(QStringLiteral("SELECT u_inaktiv FROM kv_users WHERE u_id = ?"), {held}), "0");

    // Yes to both: he becomes inactive and leaves the list.
    answers = {true, true};
    key(Qt::Key_F8);
    EXPECT_EQ(value(QStringLiteral("SELECT u_inaktiv FROM kv_users WHERE u_id = ?"), {held}), "1");
    EXPECT_LT(FR_users->usrQ->find(QStringLiteral("u_id"), held), 0);
    EXPECT_GE(FR_users->usrQ->find(QStringLiteral("u_id"), free), 0);

    // A client nothing refers to is deleted.
    pickRow(free);
    ASSERT_TRUE(formShows(free));
    env->resetMessageLine();
    answers = {true};
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("user_delok")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_users WHERE u_id = ?"), {free}), "0");
    EXPECT_EQ(FR_users->usrQ->recordCount(), 0);
}

TEST_F(ClientScreenTest, LetterBarFoldsAccentedInitialsAndItsButtonsFilterTheList) {
    for (const char* s : {"Ödön", "Őri", "Olasz", "Ülés", "Űrös", "Ugor", "Kiss"})
        addClient(QString::fromUtf8(s), QStringLiteral("Teszt"));
    showClientScreen();

    // One button per folded initial after "*": no Ö, Ő, Ü or Ű of their own.
    QStringList captions;
    for (const S_betuk& b : FR_users->Betuk)
        captions << b.button->text();
    EXPECT_EQ(captions, (QStringList{"*", "K", "O", "U"}));
    // (673 - 4) / 4 pixels each, side by side from 2.
    EXPECT_EQ(FR_users->Betuk[3].button->geometry(), QRect(503, 2, 167, 18));
    // Three initials: the list opens on the first.
    EXPECT_EQ(listedSurnames(), QStringList{"Kiss"});

    QTest::mouseClick(FR_users->Betuk[2].button, Qt::LeftButton);
    EXPECT_EQ(listedSurnames(), (QStringList{"Olasz", "Ödön", "Őri"}));
    EXPECT_EQ(FR_users->l_user_recnum->text(), QStringLiteral("3"));
    QTest::mouseClick(FR_users->Betuk[3].button, Qt::LeftButton);
    EXPECT_EQ(listedSurnames(), (QStringList{"Ugor", "Ülés", "Űrös"}));
    QTest::mouseClick(FR_users->Betuk[0].button, Qt::LeftButton);
    EXPECT_EQ(FR_users->usrQ->recordCount(), 7);

    // Another screen's client-name edit passes the key of "Ő" (219): the list holds the O initials.
    FR_users->FilterByInitial(219, false);
    EXPECT_EQ(listedSurnames(), (QStringList{"Olasz", "Ödön", "Őri"}));
}

TEST_F(ClientScreenTest, SaveKeepsABalanceChangedElsewhereAndAppliesOnlyWhatWasTyped) {
    const int id = addClient(QStringLiteral("Molnár"), QStringLiteral("Kata"), QStringLiteral("100"));
    showClientScreen();
    ASSERT_TRUE(formShows(id));
    ASSERT_EQ(FR_users->e_uegyenleg->text(), QStringLiteral("100"));

    // A pay-in at the desk while the form stands open; the operator changes only the city.
    exec(QStringLiteral("UPDATE kv_users SET u_egyenleg = u_egyenleg + 50 WHERE u_id = ?"), {id});
    type(FR_users->e_varos, QStringLiteral("Pécs"));
    key(Qt::Key_F2);
    EXPECT_EQ(value(QStringLiteral("SELECT u_egyenleg FROM kv_users WHERE u_id = ?"), {id}),
              QStringLiteral("150.0000"));
    EXPECT_EQ(value(QStringLiteral("SELECT u_varos FROM kv_users WHERE u_id = ?"), {id}),
              QStringLiteral("Pécs"));
    EXPECT_EQ(FR_users->e_uegyenleg->text(), QStringLiteral("150"));

    // The operator corrects the shown 150 to 170 while another sale books 30: both count.
    type(FR_users->e_uegyenleg, QStringLiteral("170"));
    exec(QStringLiteral("UPDATE kv_users SET u_egyenleg = u_egyenleg + 30 WHERE u_id = ?"), {id});
    key(Qt::Key_F2);
    EXPECT_EQ(value(QStringLiteral("SELECT u_egyenleg FROM kv_users WHERE u_id = ?"), {id}),
              QStringLiteral("200.0000"));
    // A second F2 at once changes nothing more.
    key(Qt::Key_F2);
    EXPECT_EQ(value(QStringLiteral("SELECT u_egyenleg FROM kv_users WHERE u_id = ?"), {id}),
              QStringLiteral("200.0000"));
}

TEST_F(ClientScreenTest, F3PutsTheClientIntoThePickedGroupAndTakesHimOut) {
    const int id = addClient(QStringLiteral("Papp"), QStringLiteral("Anna"));
    const int group =
        exec(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport) VALUES ('Reggeli torna')"));
    exec(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport) VALUES ('Esti jóga')"));
    showClientScreen();
    ASSERT_TRUE(formShows(id));

    // Without a group: refused.
    key(Qt::Key_F3);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_ucspm")));

    // The group picker: typing pops the quick-locate over the group list, Enter takes the row.
    FR_users->e_uucsname->setFocus();
    keys(FR_users->e_uucsname, QStringLiteral("R"));
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    keys(QApplication::focusWidget(), QStringLiteral("egg"));
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kvtest::processEvents();
    ASSERT_EQ(FR_users->e_uucsid->text(), QString::number(group));
    EXPECT_EQ(FR_users->e_uucsname->text(), QStringLiteral("Reggeli torna"));

    key(Qt::Key_F3);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_ucsusers WHERE uu_userid = ? AND uu_ucsop = ? "
                                   "AND kv_klubid = 3"),
                    {id, group}),
              "1");
    ASSERT_EQ(FR_users->uuQ->recordCount(), 1); // the client's groups below the form
    EXPECT_EQ(FR_users->uuQ->str(QStringLiteral("ucs_csoport")), QStringLiteral("Reggeli torna"));

    key(Qt::Key_F3);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_ucsusers")), "0");
    EXPECT_EQ(FR_users->uuQ->recordCount(), 0);
}

TEST_F(ClientScreenTest, BarcodeKeysMailLinkGridTypingAndClientOperations) {
    const int id = addClient(QStringLiteral("Nagy"), QStringLiteral("Éva"));
    const int other = addClient(QStringLiteral("Nagy"), QStringLiteral("Ödön"));
    exec(
        QStringLiteral("UPDATE kv_users SET u_vonalkod = 'AB12', u_email = 'eva?subject=x&body=y@example.hu' "
                       "WHERE u_id IN (?, ?)"),
        {id, other});
    showClientScreen();
    ASSERT_TRUE(formShows(id));

    // The bar code takes digits and capitals only; small letters become capitals.
    type(FR_users->e_uvonalkod, QStringLiteral("ab-1 2.c"));
    EXPECT_EQ(FR_users->e_uvonalkod->text(), QStringLiteral("AB12C"));
    EXPECT_EQ(FR_users->l_vonalkod->text(), QStringLiteral("*AB12C*"));

    // The release button takes the shown code from every other client.
    type(FR_users->e_uvonalkod, QStringLiteral("AB12"));
    QTest::mouseClick(FR_users->sb_bcvalid, Qt::LeftButton);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("bc_valid")));
    EXPECT_EQ(value(QStringLiteral("SELECT u_vonalkod FROM kv_users WHERE u_id = ?"), {other}), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT u_vonalkod FROM kv_users WHERE u_id = ?"), {id}), "AB12");

    // The mail link carries the address as the address only.
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
    QTest::mouseClick(FR_users->sb_email, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(recorder.urls[0].path(), QStringLiteral("eva?subject=x&body=y@example.hu"));
    EXPECT_FALSE(recorder.urls[0].hasQuery());

    // Typing into the list pops the quick-locate over it.
    FR_users->dbg_users->setFocus();
    QTest::keyClick(FR_users->dbg_users, Qt::Key_N, Qt::NoModifier);
    kvtest::processEvents();
    EXPECT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_EQ(FR_QuickLocate->QuickDataSet(), FR_users->usrQ);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    kvtest::processEvents();

    // The debts button opens the debt screen for the form's client, as not opened from the desk.
    auto debts = qobject_cast<TFrameBase*>(FindForm(QStringLiteral("FR_tartozasok")));
    ASSERT_NE(debts, nullptr);
    debts->FromReception = true;
    // It stays on the workstation's register while that is open (else the opening screen comes).
    exec(QStringLiteral(
        "INSERT IGNORE INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES (91, 'Recepció', 1)"));
    exec(QStringLiteral(
        "INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) VALUES (NOW(), 1, 91, 1)"));
    const int workstationRegister = F_Main->RegisterId;
    F_Main->RegisterId = 91;
    QTest::mouseClick(FR_users->sb_tart, Qt::LeftButton);
    kvtest::processEvents();
    F_Main->RegisterId = workstationRegister;
    EXPECT_EQ(F_Main->ContentFrame, debts);
    EXPECT_EQ(F_Main->ButtonFrame, FindForm(QStringLiteral("FR_tartozasokbutt")));
    EXPECT_FALSE(debts->FromReception);
    auto debtClient = debts->findChild<QLineEdit*>(QStringLiteral("e_tartozas_uid"));
    ASSERT_NE(debtClient, nullptr);
    EXPECT_EQ(debtClient->text(), QString::number(id));
    F_Main->ShowFrames(FR_users, FR_usersbutt);
    kvtest::processEvents();

    // F5: the list's client goes to the reception desk.
    pickRow(other);
    key(Qt::Key_F5);
    EXPECT_EQ(F_Main->CurrentClientId, other);
    EXPECT_EQ(F_Main->ContentFrame, FindForm(QStringLiteral("FR_azon_ugyfelek")));
}

TEST_F(ClientScreenTest, OnAReadOnlyDatabaseOrWithoutTheServerTheScreensSaySoAndKeepWhatWasTyped) {
    const int id = addClient(QStringLiteral("Kovács"), QStringLiteral("Béla"), QStringLiteral("250"));
    exec(QStringLiteral("UPDATE kv_users SET u_vonalkod = 'KB1' WHERE u_id = ?"), {id});
    showClientScreen();
    ASSERT_TRUE(formShows(id));

    // A read-only database stores nothing: F2 says so for a changed client, a new one and a new group.
    F_Main->DB->setReadOnly(true);
    type(FR_users->e_varos, QStringLiteral("Győr"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("db_rosave")));
    EXPECT_EQ(FR_users->e_varos->text(), QStringLiteral("Győr"));
    EXPECT_EQ(value(QStringLiteral("SELECT u_varos FROM kv_users WHERE u_id = ?"), {id}), QString());
    key(Qt::Key_F4);
    type(FR_users->e_uvezeteknev, QStringLiteral("Új"));
    type(FR_users->e_ukeresztnev, QStringLiteral("Ügyfél"));
    type(FR_users->e_uegyenleg, QStringLiteral("500"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("db_rosave")));
    EXPECT_EQ(FR_users->e_uid->text(), QStringLiteral("0"));
    EXPECT_EQ(FR_users->e_uvezeteknev->text(), QStringLiteral("Új"));
    EXPECT_EQ(FR_users->e_uegyenleg->text(), QStringLiteral("500"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_users")), QStringLiteral("1"));
    key(Qt::Key_F10);
    ASSERT_EQ(F_Main->ContentFrame, FR_ugyfelcsop);
    key(Qt::Key_F4);
    type(FR_ugyfelcsop->e_ucscsoport, QStringLiteral("Futók"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("db_rosave")));
    EXPECT_EQ(FR_ugyfelcsop->e_ucscsoport->text(), QStringLiteral("Futók"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_ucsoportok")), QStringLiteral("0"));
    F_Main->DB->setReadOnly(false);

    // The server gone (the connection closed after the loss): the lookups, the balance, the client's
    // record and the lists that the login loads show the database's message, never "nobody".
    F_Main->DB->close();
    const std::pair<const char*, std::function<void()>> reads[] = {
        {"FindByBarcode", [] { EXPECT_EQ(FR_users->FindByBarcode(QStringLiteral("KB1")), 0); }},
        {"FindByCard", [] { FR_users->FindByCard(QStringLiteral("K1")); }},
        {"GetBalance", [id] { FR_users->GetBalance(id); }},
        {"ReadClient", [id] { FR_users->ReadClient(id); }},
        {"OpenLists", [] { FR_users->OpenLists(); }},
        {"group OpenList", [] { FR_ugyfelcsop->OpenList(); }},
    };
    for (const auto& [what, read] : reads) {
        env->resetMessageLine();
        read();
        const auto shown = env->messages();
        ASSERT_FALSE(shown.isEmpty()) << what;
        for (const auto& m : shown) {
            EXPECT_EQ(m.first, 3) << what;
            EXPECT_TRUE(m.second.startsWith(QLatin1String("Not connected to the database"))) << what;
        }
    }
}

TEST_F(ClientScreenTest, ListMovedByOtherScreensLeavesTheCurrentClientAloneUntilTheScreenIsShown) {
    const int a = addClient(QStringLiteral("Antal"), QStringLiteral("Ede"));
    const int b = addClient(QStringLiteral("Bakos"), QStringLiteral("Ferenc"));
    showClientScreen();
    ASSERT_TRUE(formShows(a));

    // The reception desk reads its client; a buffet sale then books a balance and another screen's
    // pop-up moves the shared list to another client.
    key(Qt::Key_F5);
    FR_users->ReadClient(b);
    FR_users->AddToBalance(b, Money::fromInt(-300));
    FR_users->LocateClient(a);
    QTest::qWait(800);
    EXPECT_EQ(CurrentClientRecord().u_id, b);
    EXPECT_EQ(value(QStringLiteral("SELECT u_egyenleg FROM kv_users WHERE u_id = ?"), {b}),
              QStringLiteral("-300.0000"));

    // Shown again, the form follows the list.
    FR_users->LocateClient(b);
    F_Main->ShowFrames(FR_users, FR_usersbutt);
    kvtest::processEvents();
    EXPECT_TRUE(formShows(b));
}

// Every listed client has the initial of the bar's current letter ('*': any).
bool listHoldsCurrentLetter() {
    const QChar letter = FR_users->List().currentLetter();
    DataSet* q = FR_users->usrQ;
    for (int r = 0; r < q->recordCount(); ++r) {
        const QString surname = q->valueAt(r, QStringLiteral("u_vezeteknev")).toString();
        if (letter != QLatin1Char('*') && (surname.isEmpty() || FoldInitial(surname.at(0)) != letter))
            return false;
    }
    return true;
}

TEST_F(ClientScreenTest, ListHoldsTheBarsLetterAfterAnUpdateAndADelete) {
    const int antal = addClient(QStringLiteral("Antal"), QStringLiteral("Ede"));
    const int bodor = addClient(QStringLiteral("Bodor"), QStringLiteral("Ida"));
    const int kiss = addClient(QStringLiteral("Kiss"), QStringLiteral("Ottó"));
    const int kovacs = addClient(QStringLiteral("Kovács"), QStringLiteral("Éva"));
    // Ordered by the display name: "Kis Ádám Béla" before "Kis Zoltán" (by surname first it would
    // come after).
    const int kisZ = addClient(QStringLiteral("Kis"), QStringLiteral("Zoltán"));
    const int kisA = addClient(QStringLiteral("Kis Ádám"), QStringLiteral("Béla"));
    showClientScreen();
    QTest::mouseClick(FR_users->Betuk[3].button, Qt::LeftButton); // "K"
    ASSERT_EQ(FR_users->List().currentLetter(), QLatin1Char('K'));
    QList<int> ids;
    for (int r = 0; r < FR_users->usrQ->recordCount(); ++r)
        ids << FR_users->usrQ->valueAt(r, QStringLiteral("u_id")).toInt();
    EXPECT_EQ(ids, (QList<int>{kisA, kisZ, kiss, kovacs}));

    // Kiss becomes Nagy: the bar gets "N", and the list and the bar both stand on it with him current.
    pickRow(kiss);
    ASSERT_TRUE(formShows(kiss));
    type(FR_users->e_uvezeteknev, QStringLiteral("Nagy"));
    key(Qt::Key_F2);
    EXPECT_EQ(FR_users->List().currentLetter(), QLatin1Char('N'));
    EXPECT_TRUE(listHoldsCurrentLetter());
    EXPECT_EQ(listedSurnames(), QStringList{QStringLiteral("Nagy")});
    EXPECT_EQ(FR_users->usrQ->toInt(QStringLiteral("u_id")), kiss);
    // The lookups of other screens work on the list as the bar shows it.
    FR_users->LocateClient(kovacs);
    EXPECT_EQ(FR_users->usrQ->toInt(QStringLiteral("u_id")), kovacs);
    EXPECT_TRUE(listHoldsCurrentLetter());
    FR_users->FilterByInitial('K', false); // the current letter again: nothing to read
    EXPECT_EQ(FR_users->usrQ->toInt(QStringLiteral("u_id")), kovacs);

    // Nagy is deleted: "N" leaves the bar, which opens on its first letter, and the list with it.
    F_Main->ShowFrames(FR_users, FR_usersbutt);
    FR_users->LocateClient(kiss);
    ASSERT_TRUE(formShows(kiss));
    Dialogs::ScopedHandler yes([](const Dialogs::Request&) { return true; });
    key(Qt::Key_F8);
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_users WHERE u_id = ?"), {kiss}), "0");
    QStringList captions;
    for (const S_betuk& b : FR_users->Betuk)
        captions << b.button->text();
    EXPECT_EQ(captions, (QStringList{"*", "A", "B", "K"}));
    EXPECT_EQ(FR_users->List().currentLetter(), QLatin1Char('A'));
    EXPECT_TRUE(listHoldsCurrentLetter());
    EXPECT_EQ(listedSurnames(), QStringList{QStringLiteral("Antal")});
    FR_users->LocateClient(bodor);
    EXPECT_EQ(FR_users->usrQ->toInt(QStringLiteral("u_id")), bodor);
    EXPECT_TRUE(listHoldsCurrentLetter());
    Q_UNUSED(antal);
}

TEST_F(ClientScreenTest, AFailedLetterQueryLeavesAnEmptyBarAndShowsTheDatabaseText) {
    addClient(QStringLiteral("Antal"), QStringLiteral("Ede"));
    showClientScreen();
    ASSERT_FALSE(FR_users->Betuk.isEmpty());
    exec(QStringLiteral("RENAME TABLE kv_users TO kv_users_away"));
    env->resetMessageLine();
    FR_users->OpenLists(); // as the login runs it
    exec(QStringLiteral("RENAME TABLE kv_users_away TO kv_users"));
    EXPECT_TRUE(FR_users->Betuk.isEmpty());
    const auto shown = env->messages();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first().first, 3);
    EXPECT_TRUE(shown.first().second.contains(QLatin1String("kv_users")))
        << shown.first().second.toStdString();
}

TEST_F(ClientScreenTest, ACapitalTypedWithShiftIsTheFirstLetterOfTheSearch) {
    const int molnar = addClient(QStringLiteral("Molnár"), QStringLiteral("Kata"));
    addClient(QStringLiteral("Mészáros"), QStringLiteral("Ede"));
    addClient(QStringLiteral("Oláh"), QStringLiteral("Béla"));
    const int esti = exec(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport) VALUES ('Esti torna')"));
    exec(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport) VALUES ('Stinger')"));
    showClientScreen();
    FR_ugyfelcsop->OpenList();

    // Shift+M, "ol" in the list: Molnár, not Oláh.
    FR_users->dbg_users->setFocus();
    QTest::sendKeyEvent(QTest::Click, FR_users->dbg_users, Qt::Key_M, QStringLiteral("M"), Qt::ShiftModifier);
    kvtest::processEvents();
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_EQ(FR_QuickLocate->E_QuickLocate->text(), QStringLiteral("M"));
    keys(QApplication::focusWidget(), QStringLiteral("ol"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(FR_users->usrQ->toInt(QStringLiteral("u_id")), molnar);

    // Shift+E, "sti" in the group box: "Esti torna", not "Stinger".
    FR_users->e_uucsname->setFocus();
    QTest::sendKeyEvent(QTest::Click, FR_users->e_uucsname, Qt::Key_E, QStringLiteral("E"),
                        Qt::ShiftModifier);
    kvtest::processEvents();
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    keys(QApplication::focusWidget(), QStringLiteral("sti"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(FR_users->e_uucsname->text(), QStringLiteral("Esti torna"));
    EXPECT_EQ(FR_users->e_uucsid->text(), QString::number(esti));
}

TEST_F(ClientScreenTest, ALanguageSwitchAndBackChangesTheLabelsAndNeverTheData) {
    const int anna = addClient(QStringLiteral("Kovács"), QStringLiteral("Anna"));
    exec(QStringLiteral("UPDATE kv_users SET u_vonalkod = '00000077', u_megjegyzes = 'Reggel jár', "
                        "u_ut = 'Nagyon hosszú nevű utca a város szélén', u_szuletett = '19900517' "
                        "WHERE u_id = ?"),
         {anna});
    showClientScreen();
    ASSERT_TRUE(formShows(anna));
    const QString login = F_Main->l_felhasznalo->text();
    ASSERT_FALSE(login.isEmpty());
    // Texts filled from the database show from their start; the birth date in the short form.
    EXPECT_EQ(FR_users->e_ut->cursorPosition(), 0);
    EXPECT_EQ(FR_users->e_uszl_edit->text(), QStringLiteral("1990. 05. 17."));

    struct Shown {
        QString surnameLabel, saveButton, messages;
    };
    auto shown = [] {
        return Shown{F_Main->findChild<QLabel*>(QStringLiteral("lc_vezeteknev"))->text(),
                     FR_usersbutt->sb_save->text(), F_Main->gb_uzenetek->title()};
    };
    auto dataKept = [&] {
        EXPECT_EQ(F_Main->l_felhasznalo->text(), login);
        EXPECT_EQ(FR_users->l_vonalkod->text(), QStringLiteral("*00000077*"));
        EXPECT_EQ(FR_users->m_megjegyzes->toPlainText(), QStringLiteral("Reggel jár"));
        EXPECT_EQ(FR_users->l_user_recnum->text(), QStringLiteral("1"));
        EXPECT_EQ(FR_users->e_uid->text(), QString::number(anna));
    };
    const int en = F_Main->cb_lng->findText(QStringLiteral("English"));
    const int hu = F_Main->cb_lng->findText(QStringLiteral("Magyar"));
    ASSERT_GE(en, 0);
    ASSERT_GE(hu, 0);
    F_Main->cb_lng->setCurrentIndex(en);
    EXPECT_EQ(shown().surnameLabel, QStringLiteral("Surname :"));
    EXPECT_EQ(shown().saveButton, QStringLiteral("F2 - Save"));
    EXPECT_EQ(shown().messages, QStringLiteral("[ Messages ]"));
    dataKept();
    F_Main->cb_lng->setCurrentIndex(hu);
    EXPECT_EQ(shown().surnameLabel, QStringLiteral("Vezetéknév :"));
    EXPECT_EQ(shown().saveButton, QStringLiteral("F2 - Mentés"));
    dataKept();

    // The bar code is drawn as a Code 39 symbol that a reader reads back.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("barcode.png"));
    // Four pixels a module, as a scanner sees a printed code: the label's own pixels, enlarged.
    const QImage image = FR_users->l_vonalkod->grab().toImage();
    ASSERT_TRUE(
        image.scaled(image.width() * 4, image.height() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(png));
    QString error;
    const QList<rpt::testing::FoundBarcode> found = rpt::testing::imageBarcodes(png, &error);
    ASSERT_EQ(found.size(), 1) << error.toStdString();
    EXPECT_EQ(found[0].type, QStringLiteral("CODE-39"));
    EXPECT_EQ(found[0].data, QStringLiteral("00000077"));
}

TEST_F(ClientScreenTest, ABirthDateIsTypedWithItsSeparatorsAndAnythingElseIsRefused) {
    const int id = addClient(QStringLiteral("Szabó"), QStringLiteral("Eszter"));
    showClientScreen();
    ASSERT_TRUE(formShows(id));
    type(FR_users->e_uszl_edit, QStringLiteral("1990.05.17."));
    EXPECT_EQ(FR_users->e_uszul->text(), QStringLiteral("1990. 05. 17."));
    key(Qt::Key_F2);
    EXPECT_EQ(value(QStringLiteral("SELECT u_szuletett FROM kv_users WHERE u_id = ?"), {id}), "19900517");

    type(FR_users->e_uszl_edit, QStringLiteral("abcdefgh"));
    EXPECT_TRUE(FR_users->e_uszul->text().isEmpty());
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_szuldat")));
    EXPECT_EQ(value(QStringLiteral("SELECT u_szuletett FROM kv_users WHERE u_id = ?"), {id}), "19900517");
}

} // namespace

