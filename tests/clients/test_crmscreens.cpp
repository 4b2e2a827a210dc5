// The CRM screens driven as an operator: the contact list by Ctrl+F7 with its letter bar, the contact
// card reached by F1 or a double click, saved with F2; the questionnaire editor by the list's F2 with
// its chained grids and F1 to F9.

#include "screenfixture.h"

#include "clock.h"
#include "crm.h"
#include "crmcontacts.h"
#include "crmkerdoiv.h"
#include "crmugyfel.h"
#include "dbgrid.h"
#include "forms.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

class CrmScreenTest : public ClientScreenTest {
protected:
    void SetUp() override {
        ClientScreenTest::SetUp();
        kvtest::MainFormEnv::sql(
            QStringLiteral("DELETE FROM kv_crm_kerdes_tipus; DELETE FROM kv_crm_kerdes;"
                           "DELETE FROM kv_crm_kerdoiv_fejlec; DELETE FROM kv_crm_ugyfelek;"));
    }
    void TearDown() override {
        Clock::release();
        F_Main->LanguageCode = QStringLiteral("HU");
        ClientScreenTest::TearDown();
    }
    static int addContact(const QString& surname, const QString& given = QStringLiteral("Teszt"),
                          const QString& phone = QString()) {
        return exec(
            QStringLiteral(
                "INSERT INTO kv_crm_ugyfelek (cu_vezeteknev, cu_keresztnev, cu_tel) VALUES (?, ?, ?)"),
            {surname.isNull() ? QStringLiteral("") : surname, given,
             phone.isNull() ? QStringLiteral("") : phone});
    }
    // Ctrl+F7, as a login that is not in buffet mode leaves the module buttons.
    void showList() {
        F_Main->EnableModuleButtons();
        QTest::keyRelease(F_Main, Qt::Key_F7, Qt::ControlModifier);
        kvtest::processEvents();
    }
    static QStringList captions() {
        QStringList out;
        for (const S_betuk& b : FR_CRM->Betuk)
            out << b.button->text();
        return out;
    }
    static QStringList listed(DataSet* ds, const char* field) {
        QStringList out;
        for (int i = 0; ds->isOpen() && i < ds->recordCount(); ++i)
            out << ds->valueAt(i, QString::fromLatin1(field)).toString();
        return out;
    }
    static void doubleClickCell(DbGrid* grid, int row, const QString& field) {
        int column = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->fieldOf(c) == field)
                column = c;
        ASSERT_GE(column, 0);
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        kvtest::processEvents();
    }
};

TEST_F(CrmScreenTest, CtrlF7ShowsTheListWhoseBarFoldsAccentedInitials) {
    showList();
    ASSERT_EQ(F_Main->ContentFrame, FR_CRM);
    ASSERT_EQ(F_Main->ButtonFrame, FR_CRM_Butt);
    // No contacts: only "*", and an empty list.
    EXPECT_EQ(captions(), QStringList{"*"});
    EXPECT_EQ(FR_CRM->usrQ->recordCount(), 0);

    // Every surname under K: "*" and "K", and the list holds them all.
    addContact(QStringLiteral("Kovács"));
    addContact(QStringLiteral("Kiss"));
    showList();
    EXPECT_EQ(captions(), (QStringList{"*", "K"}));
    EXPECT_EQ(listed(FR_CRM->usrQ, "cu_vezeteknev"), (QStringList{"Kiss", "Kovács"}));

    for (const char* s : {"Ábel", "Ödön", "Olga", "Őri", "Ürge", "Varga"})
        addContact(QString::fromUtf8(s));
    showList();
    EXPECT_EQ(captions(), (QStringList{"*", "A", "K", "O", "U", "V"}));
    EXPECT_EQ(FR_CRM->Betuk[5].button->geometry(), QRect(559, 2, 111, 18));
    // Three or more buttons: the list opens on the first initial.
    EXPECT_EQ(listed(FR_CRM->usrQ, "cu_vezeteknev"), QStringList{"Ábel"});
    QTest::mouseClick(FR_CRM->Betuk[3].button, Qt::LeftButton);
    EXPECT_EQ(listed(FR_CRM->usrQ, "cu_vezeteknev"), (QStringList{"Olga", "Ödön", "Őri"}));
    QTest::mouseClick(FR_CRM->Betuk[4].button, Qt::LeftButton);
    EXPECT_EQ(listed(FR_CRM->usrQ, "cu_vezeteknev"), QStringList{"Ürge"});
    // The key of "Á" on a Hungarian keyboard (222) lists the A initials.
    FR_CRM->FilterByInitial(222, false);
    EXPECT_EQ(listed(FR_CRM->usrQ, "cu_vezeteknev"), QStringList{"Ábel"});

    // A contact without a surname: a button of its own that lists everybody.
    addContact(QString(), QStringLiteral("Névtelen"));
    showList();
    ASSERT_EQ(captions(), (QStringList{"*", "", "A", "K", "O", "U", "V"}));
    QTest::mouseClick(FR_CRM->Betuk[1].button, Qt::LeftButton);
    EXPECT_EQ(FR_CRM->usrQ->recordCount(), 9);
}

TEST_F(CrmScreenTest, TheCardSavesOnceWithItsNumbersAndBirthDateAsReadAndOpensByDoubleClick) {
    Clock::setFixed(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    showList();
    // F1 before any double click: an empty card.
    key(Qt::Key_F1);
    ASSERT_EQ(F_Main->ContentFrame, FR_CRM_Ugyfel);
    ASSERT_EQ(F_Main->ButtonFrame, FR_CRM_UgyfelButt);
    TFR_CRM_Ugyfel* c = FR_CRM_Ugyfel;
    EXPECT_TRUE(c->e_uid->text().isEmpty());
    EXPECT_TRUE(c->e_uvezeteknev->text().isEmpty());
    EXPECT_TRUE(c->rb_ferfi->isChecked());

    key(Qt::Key_F1);
    EXPECT_EQ(c->e_uid->text(), QStringLiteral("0"));
    type(c->e_uvezeteknev, QStringLiteral("Őrfi"));
    type(c->e_ukeresztnev, QStringLiteral("Zsófia"));
    type(c->e_irsz, QStringLiteral("H-1234"));
    type(c->e_szul_datum, QStringLiteral("1985. 03. 08"));
    EXPECT_EQ(c->e_ueletkor->text(), QStringLiteral("38"));
    type(c->e_magassag, QStringLiteral("172"));
    type(c->e_suly, QStringLiteral("60 kg"));
    type(c->e_email, QStringLiteral("zsofia@example.hu"));
    type(c->e_users_media, QStringLiteral("Plakát"));
    type(c->e_tagkod, QStringLiteral("T-77"));
    QTest::mouseClick(c->rb_no, Qt::LeftButton, {}, QPoint(6, 10));
    key(Qt::Key_F2);
    key(Qt::Key_F2); // a second save updates the contact the first one made
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_crm_ugyfelek")), "1");
    const int id = value(QStringLiteral("SELECT cu_id FROM kv_crm_ugyfelek")).toInt();
    EXPECT_EQ(c->e_uid->text(), QString::number(id));
    QVariantMap r = row(QStringLiteral("SELECT * FROM kv_crm_ugyfelek WHERE cu_id = ?"), {id});
    EXPECT_EQ(r.value("cu_vezeteknev").toString(), QStringLiteral("Őrfi"));
    EXPECT_EQ(r.value("cu_irsz").toInt(), 0);
    EXPECT_EQ(r.value("cu_szuletett_datum").toString(), QStringLiteral("19850308"));
    EXPECT_EQ(r.value("cu_massag").toInt(), 172);
    EXPECT_EQ(r.value("cu_suly").toInt(), 0);
    EXPECT_EQ(r.value("cu_nem").toInt(), 1);
    EXPECT_EQ(r.value("cu_media").toString(), QStringLiteral("Plakát"));
    EXPECT_EQ(r.value("cu_rendszam").toString(), QStringLiteral("T-77"));
    EXPECT_EQ(r.value("cu_elso").toString(), QStringLiteral("O"));

    // A birth date holding "null" is stored empty.
    type(c->e_szul_datum, QStringLiteral("null"));
    key(Qt::Key_F2);
    EXPECT_EQ(value(QStringLiteral("SELECT cu_szuletett_datum FROM kv_crm_ugyfelek WHERE cu_id = ?"), {id}),
              QString());
    EXPECT_TRUE(c->e_ueletkor->text().isEmpty());

    // On the list, a double click on another contact's telephone opens his card.
    const int other =
        addContact(QStringLiteral("Oláh"), QStringLiteral("Gábor"), QStringLiteral("+36 1 555 0101"));
    showList();
    QTest::mouseClick(FR_CRM->Betuk[1].button, Qt::LeftButton); // "O": Oláh, Őrfi
    ASSERT_EQ(listed(FR_CRM->usrQ, "cu_id"), (QStringList{QString::number(other), QString::number(id)}));
    doubleClickCell(FR_CRM->dbg_users, 0, QStringLiteral("cu_tel"));
    ASSERT_EQ(F_Main->ContentFrame, FR_CRM_Ugyfel);
    EXPECT_EQ(c->e_uid->text(), QString::number(other));
    EXPECT_EQ(c->e_uvezeteknev->text(), QStringLiteral("Oláh"));
    EXPECT_TRUE(c->rb_ferfi->isChecked());
    showList();
    QTest::mouseClick(FR_CRM->Betuk[1].button, Qt::LeftButton);
    doubleClickCell(FR_CRM->dbg_users, 1, QStringLiteral("cu_keresztnev"));
    EXPECT_EQ(c->e_uid->text(), QString::number(id));
    EXPECT_EQ(c->e_users_media->text(), QStringLiteral("Plakát"));
    EXPECT_EQ(c->e_users_mediaid->text(), QStringLiteral("Plakát"));
    EXPECT_TRUE(c->rb_no->isChecked());

    // The list's F3 is the e-mail composer, F4 the document archive.
    showList();
    key(Qt::Key_F3);
    EXPECT_EQ(F_Main->ContentFrame, FindForm(QStringLiteral("FR_email")));
    showList();
    key(Qt::Key_F4);
    EXPECT_EQ(F_Main->ContentFrame, FindForm(QStringLiteral("FR_Irattar")));
}

TEST_F(CrmScreenTest, OpeningTheEditorShowsTheQuestionsTypeAndF4KeepsIt) {
    const int questionnaire =
        exec(QStringLiteral("INSERT INTO kv_crm_kerdoiv_fejlec (ckf_kerdoiv_neve) VALUES ('Visszajelzés')"));
    const int question =
        exec(QStringLiteral(
                 "INSERT INTO kv_crm_kerdes (ckf_id, ck_kerdes, ck_tipus) VALUES (?, 'Hogy tetszett?', 4)"),
             {questionnaire});
    // Every opening, the first one of the run included, shows the stored type; F4 writes it back as
    // it stands.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        showList();
        key(Qt::Key_F2);
        ASSERT_EQ(F_Main->ContentFrame, FR_CRM_Kerdoiv);
        TFR_CRM_Kerdoiv* k = FR_CRM_Kerdoiv;
        ASSERT_EQ(k->e_crm_kerdesid->text(), QString::number(question));
        EXPECT_EQ(k->c_crm_tipus->currentIndex(), 4);
        EXPECT_EQ(k->c_crm_tipus->currentText(), QStringLiteral("Értékelés 1-5"));
        key(Qt::Key_F4);
        EXPECT_EQ(value(QStringLiteral("SELECT ck_tipus FROM kv_crm_kerdes WHERE ck_id = ?"), {question}),
                  "4");
    }
}

TEST_F(CrmScreenTest, QuestionnairesChainTheirLevelsAndDeleteWithTheirChildrenOrNotAtAll) {
    kvtest::MainFormEnv::sql(QStringLiteral(
        "INSERT INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES ('HU', 'ktip_10', 'Dátum');"));
    showList();
    key(Qt::Key_F2);
    ASSERT_EQ(F_Main->ContentFrame, FR_CRM_Kerdoiv);
    ASSERT_EQ(F_Main->ButtonFrame, FR_CRM_KerdoivButt);
    TFR_CRM_Kerdoiv* k = FR_CRM_Kerdoiv;
    // Item n is the type n: ktip_2 before ktip_10, the numbers between without a text.
    ASSERT_EQ(k->c_crm_tipus->count(), 11);
    EXPECT_EQ(k->c_crm_tipus->itemText(2), QStringLiteral("Szöveges válasz"));
    EXPECT_EQ(k->c_crm_tipus->itemText(7), QString());
    EXPECT_EQ(k->c_crm_tipus->itemText(10), QStringLiteral("Dátum"));
    EXPECT_EQ(k->c_crm_tipus->currentIndex(), 0);

    // A question while no questionnaire is chosen is not saved.
    key(Qt::Key_F3);
    keys(k->mem_crm_kerdes, QStringLiteral("Árva kérdés"));
    key(Qt::Key_F4);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_crm_kerdes")), "0");

    // Two questionnaires; after each save the first one is current.
    for (const char* name : {"Elégedettség", "Edzési szokások"}) {
        key(Qt::Key_F1);
        EXPECT_EQ(k->e_crm_kerdoivid->text(), QStringLiteral("0"));
        type(k->e_crm_kerdoivneve, QString::fromUtf8(name));
        key(Qt::Key_F2);
    }
    const QVariantMap first =
        row(QStringLiteral("SELECT * FROM kv_crm_kerdoiv_fejlec ORDER BY ckf_id LIMIT 1"));
    const int q1 = first.value("ckf_id").toInt();
    const int q2 = value(QStringLiteral("SELECT max(ckf_id) FROM kv_crm_kerdoiv_fejlec")).toInt();
    EXPECT_EQ(first.value("ckf_kerdoiv_neve").toString(), QStringLiteral("Elégedettség"));
    EXPECT_EQ(first.value("ckf_login").toString(), F_Main->LoginName);
    EXPECT_FALSE(first.value("ckf_datum").isNull());
    EXPECT_EQ(k->e_crm_kerdoivid->text(), QString::number(q1));

    // Questions of the first, with their types; the grid shows the text without its leading blanks.
    key(Qt::Key_F3);
    keys(k->mem_crm_kerdes, QStringLiteral("  Mennyire elégedett?"));
    k->c_crm_tipus->setCurrentIndex(4);
    key(Qt::Key_F4);
    key(Qt::Key_F3);
    EXPECT_EQ(k->c_crm_tipus->currentIndex(), 0);
    keys(k->mem_crm_kerdes, QStringLiteral("Mikor kezdett?"));
    k->c_crm_tipus->setCurrentIndex(10);
    key(Qt::Key_F4);
    exec(QStringLiteral(
             "INSERT INTO kv_crm_kerdes (ckf_id, ck_kerdes, ck_tipus) VALUES (?, 'Típus nélkül', 7)"),
         {q1});
    exec(
        QStringLiteral("INSERT INTO kv_crm_kerdes (ckf_id, ck_kerdes, ck_tipus) VALUES (?, 'A másikban', 0)"),
        {q2});
    k->LoadQuestions();
    EXPECT_EQ(listed(k->kerdesQ, "ck_kerdes"),
              (QStringList{"Mennyire elégedett?", "Mikor kezdett?", "Típus nélkül"}));
    EXPECT_EQ(listed(k->kerdesQ, "tipus"), (QStringList{"Értékelés 1-5", "Dátum", ""}));
    EXPECT_EQ(listed(k->kerdesQ, "ck_tipus"), (QStringList{"4", "10", "7"}));
    const int question = k->kerdesQ->valueAt(0, QStringLiteral("ck_id")).toInt();
    EXPECT_EQ(k->e_crm_kerdesid->text(), QString::number(question));
    EXPECT_EQ(k->c_crm_tipus->currentIndex(), 4);

    // Options of the first question.
    for (const char* option : {"Nagyon", "Kicsit"}) {
        key(Qt::Key_F5);
        type(k->e_crm_tipusszoveg, QString::fromUtf8(option));
        key(Qt::Key_F6);
    }
    EXPECT_EQ(listed(k->valaszQ, "ckt_szoveg"), (QStringList{"Nagyon", "Kicsit"}));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_crm_kerdes_tipus WHERE ck_id = ? AND ckf_id = ?"),
                    {question, q1}),
              "2");
    // A question without options empties the options below it.
    k->kerdesQ->moveTo(1);
    EXPECT_TRUE(listed(k->valaszQ, "ckt_szoveg").isEmpty());
    EXPECT_TRUE(k->e_crm_tipusid->text().isEmpty());
    k->kerdesQ->moveTo(0);
    EXPECT_EQ(listed(k->valaszQ, "ckt_szoveg").size(), 2);
    // F9 deletes the current option only.
    key(Qt::Key_F9);
    EXPECT_EQ(listed(k->valaszQ, "ckt_szoveg"), QStringList{"Kicsit"});
    key(Qt::Key_F5);
    type(k->e_crm_tipusszoveg, QStringLiteral("Közepesen"));
    key(Qt::Key_F6);

    // A delete that fails halfway leaves everything; shown as the database's text.
    kvtest::MainFormEnv::sql(QStringLiteral(
        "CREATE TRIGGER kvt_keep_questions BEFORE DELETE ON kv_crm_kerdes FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'question locked';"
        "CREATE TRIGGER kvt_keep_questionnaires BEFORE DELETE ON kv_crm_kerdoiv_fejlec FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'questionnaire locked';"));
    env->resetMessageLine();
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage().first, 3);
    EXPECT_TRUE(lastMessage().second.contains(QStringLiteral("question locked")));
    key(Qt::Key_F7);
    EXPECT_TRUE(lastMessage().second.contains(QStringLiteral("question locked")));
    kvtest::MainFormEnv::sql(QStringLiteral("DROP TRIGGER kvt_keep_questions;"));
    key(Qt::Key_F7);
    EXPECT_TRUE(lastMessage().second.contains(QStringLiteral("questionnaire locked")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_crm_kerdes")), "4");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_crm_kerdes_tipus")), "2");
    kvtest::MainFormEnv::sql(QStringLiteral("DROP TRIGGER kvt_keep_questionnaires;"));

    // F8: the question and its options; the other questions stay.
    key(Qt::Key_F8);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_crm_kerdes WHERE ckf_id = ?"), {q1}), "2");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_crm_kerdes_tipus")), "0");
    EXPECT_EQ(listed(k->kerdesQ, "ck_kerdes"), (QStringList{"Mikor kezdett?", "Típus nélkül"}));
    key(Qt::Key_F5);
    type(k->e_crm_tipusszoveg, QStringLiteral("Tavaly"));
    key(Qt::Key_F6);
    // F7: the questionnaire with its questions and their options; the other questionnaire stays whole.
    key(Qt::Key_F7);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_crm_kerdoiv_fejlec")), "1");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_crm_kerdes WHERE ckf_id = ?"), {q1}), "0");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_crm_kerdes_tipus")), "0");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_crm_kerdes WHERE ckf_id = ?"), {q2}), "1");
    EXPECT_EQ(k->e_crm_kerdoivid->text(), QString::number(q2));
    EXPECT_EQ(listed(k->kerdesQ, "ck_kerdes"), QStringList{"A másikban"});

    // A language without answer types: an empty list, and a question saved with type -1.
    F_Main->LanguageCode = QStringLiteral("DE");
    showList();
    key(Qt::Key_F2);
    EXPECT_EQ(k->c_crm_tipus->count(), 0);
    key(Qt::Key_F3);
    keys(k->mem_crm_kerdes, QStringLiteral("Frage"));
    key(Qt::Key_F4);
    EXPECT_EQ(value(QStringLiteral("SELECT ck_tipus FROM kv_crm_kerdes WHERE ck_kerdes = 'Frage'")), "-1");
    kvtest::MainFormEnv::sql(QStringLiteral("DELETE FROM kv_lng_text WHERE lt_code = 'ktip_10';"));
}

} // namespace
