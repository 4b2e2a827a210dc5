// The e-mail screen and the loyalty points screen driven as an operator: the client screen's
// web-identifier button fills the composer, "Küldés" sends through a mail server on loopback and
// reports, the password reaches no log; the loyalty groups saved with F1/F2 and a period awarded
// by the award button.

#include "screenfixture.h"

#include "dbgrid.h"
#include "email.h"
#include "fakesmtpserver.h"
#include "forms.h"
#include "pontkiosztas.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class MailScreenTest : public ClientScreenTest {
protected:
    void SetUp() override {
        ClientScreenTest::SetUp();
        kvtest::MainFormEnv::sql(QStringLiteral(
            "DELETE FROM kv_kibe_lepesek; DELETE FROM kv_pontcsoportok;"
            "INSERT INTO kv_klubid (ki_id, ki_name, ki_email) VALUES (3, 'Teszt klub', 'info@klub3.example') "
            "ON DUPLICATE KEY UPDATE ki_email = 'info@klub3.example';"));
        m_saved = FR_email->Server();
    }
    void TearDown() override {
        EXPECT_TRUE(QTest::qWaitFor([] { return !FR_email->IsSending(); }, 40000));
        FR_email->TotalTimeoutMs = MailServer().totalTimeoutMs;
        F_Main->SmtpHost = m_saved.host;
        F_Main->SmtpPort = m_saved.port;
        F_Main->SmtpUser = m_saved.user;
        F_Main->SmtpPassword = m_saved.password;
        F_Main->SmtpSsl = m_saved.ssl;
        ClientScreenTest::TearDown();
    }
    void useServer(const kvtest::FakeSmtpServer& s, const QString& user, const QString& password) {
        F_Main->SmtpHost = QStringLiteral("127.0.0.1");
        F_Main->SmtpPort = s.port();
        F_Main->SmtpUser = user;
        F_Main->SmtpPassword = password;
        F_Main->SmtpSsl = false;
    }
    void compose(const QString& from, const QString& to, const QString& subject, const QString& text) {
        FR_email->e_mail_from->setText(from);
        FR_email->e_mail_to->setText(to);
        FR_email->e_mail_sub->setText(subject);
        FR_email->e_mail_msg->setPlainText(text);
    }
    // "Küldés", and the wait until the sending has ended.
    void send() {
        QTest::mouseClick(FR_email->b_mail_send, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return !FR_email->IsSending(); }, 40000));
        kvtest::processEvents();
    }
    // Every file under the program's home folder (the logs among them) that holds the text.
    QStringList filesHolding(const QString& text) const {
        QStringList out;
        QDirIterator it(env->home(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8()))
                out << f.fileName();
        }
        return out;
    }
    MailServer m_saved;
};

TEST_F(MailScreenTest, TheWebIdentifierButtonFillsTheComposerFromTheClubAndTheClient) {
    const int without = addClient(QStringLiteral("Fehér"), QStringLiteral("Bálint"));
    const int id = addClient(QStringLiteral("Fekete"), QStringLiteral("Anna"));
    exec(QStringLiteral(
             "UPDATE kv_users SET u_email = 'anna@example.hu', u_md5_azon = MD5('x') WHERE u_id = ?"),
         {id});
    exec(QStringLiteral("UPDATE kv_users SET u_email = 'balint@example.hu' WHERE u_id = ?"), {without});
    showClientScreen();
    ASSERT_TRUE(formShows(without));
    // Without a web identifier the button does nothing.
    QTest::mouseClick(FR_users->sb_sendmd5, Qt::LeftButton);
    EXPECT_EQ(F_Main->ContentFrame, FR_users);

    FR_users->usrQ->locate(QStringLiteral("u_id"), id);
    ASSERT_TRUE(formShows(id));
    QTest::mouseClick(FR_users->sb_sendmd5, Qt::LeftButton);
    kvtest::processEvents();
    ASSERT_EQ(F_Main->ContentFrame, FR_email);
    EXPECT_EQ(F_Main->ButtonFrame, FR_email_butt);
    EXPECT_EQ(FR_email->e_mail_from->text(), QStringLiteral("info@klub3.example"));
    EXPECT_EQ(FR_email->e_mail_to->text(), QStringLiteral("anna@example.hu"));
    EXPECT_EQ(FR_email->e_mail_sub->text(), QStringLiteral("Web-azonosító"));
    EXPECT_EQ(FR_email->e_mail_msg->toPlainText(),
              QStringLiteral("Web-azonosító: 9dd4e461268c8034f5c8564e155c67a6"));
    // The button frame's twelve buttons only empty the function keys.
    for (const FKeySlot& slot : F_Main->FKeySlots)
        EXPECT_FALSE(slot.active);

    // A club without a row leaves the sender as it was.
    F_Main->ClubId = 99;
    FR_email->PrepareMail(QStringLiteral("Tárgy"), QStringLiteral("b@example.hu"), QStringLiteral("Szöveg"));
    EXPECT_EQ(FR_email->e_mail_from->text(), QStringLiteral("info@klub3.example"));
    EXPECT_EQ(FR_email->e_mail_to->text(), QStringLiteral("b@example.hu"));
}

TEST_F(MailScreenTest, SendingReportsItsOutcomeKeepsTheFieldsAndNoLogHoldsThePassword) {
    const QString password = QStringLiteral("Titkos-Jelszó-7319");
    kvtest::FakeSmtpOptions o;
    o.user = QStringLiteral("recepcio");
    o.password = password;
    kvtest::FakeSmtpServer server(o);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    useServer(server, o.user, password);
    F_Main->ShowFrames(FR_email, FR_email_butt);
    kvtest::processEvents();

    // An empty field: nothing connects, nothing is said.
    compose(QStringLiteral("info@klub3.example"), QStringLiteral("anna@example.hu"), QString(),
            QStringLiteral("Szöveg"));
    send();
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(env->messages().isEmpty());

    compose(QStringLiteral("info@klub3.example"), QStringLiteral("anna@example.hu"),
            QStringLiteral("Nyitvatartás"), QStringLiteral("Ünnepnapokon 8-tól 14 óráig."));
    send();
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("sentmail")));
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages().first().value("auth_password").toString(), password);
    EXPECT_EQ(server.messages().first().value("body").toString(),
              QStringLiteral("Ünnepnapokon 8-tól 14 óráig.\r\n"));

    // A server that refuses the login: "errmail", nothing delivered, the fields stay for another try.
    o.refuseAuth = true;
    kvtest::FakeSmtpServer refusing(o);
    ASSERT_TRUE(refusing.isRunning()) << refusing.error().toStdString();
    useServer(refusing, o.user, password);
    send();
    EXPECT_EQ(lastMessage().first, 0);
    EXPECT_TRUE(lastMessage().second.startsWith(text("errmail")));
    EXPECT_TRUE(refusing.messages().isEmpty());
    EXPECT_EQ(FR_email->e_mail_sub->text(), QStringLiteral("Nyitvatartás"));
    EXPECT_EQ(FR_email->e_mail_to->text(), QStringLiteral("anna@example.hu"));

    // A recipient that would add another: refused before connecting.
    FR_email->e_mail_to->setText(QStringLiteral("anna@example.hu>\r\nRCPT TO:<spy@example.hu"));
    const int before = refusing.connections();
    send();
    EXPECT_EQ(lastMessage().first, 0);
    EXPECT_EQ(refusing.connections(), before);

    EXPECT_FALSE(env->readLog().isEmpty());
    EXPECT_EQ(filesHolding(password), QStringList());
}

TEST_F(MailScreenTest, TheScreenAnswersWhileASilentServerHoldsTheSendingAndTellsHowItEnded) {
    kvtest::FakeSmtpOptions o;
    o.silentAtQuit = true; // takes the message, never answers QUIT
    kvtest::FakeSmtpServer server(o);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    useServer(server, QString(), QString());
    FR_email->TotalTimeoutMs = 1500;
    F_Main->ShowFrames(FR_email, FR_email_butt);
    kvtest::processEvents();
    compose(QStringLiteral("info@klub3.example"), QStringLiteral("anna@example.hu"), QStringLiteral("Zárva"),
            QStringLiteral("Holnap zárva tartunk."));
    env->resetMessageLine();

    QElapsedTimer t;
    t.start();
    QTest::mouseClick(FR_email->b_mail_send, Qt::LeftButton);
    EXPECT_LT(t.elapsed(), 500); // the click returns at once
    EXPECT_TRUE(FR_email->IsSending());
    EXPECT_FALSE(FR_email->b_mail_send->isEnabled());
    // Meanwhile the screen takes what the operator types, and a second click sends nothing more.
    FR_email->e_mail_sub->setFocus();
    keys(FR_email->e_mail_sub, QStringLiteral("!"));
    EXPECT_EQ(FR_email->e_mail_sub->text(), QStringLiteral("Zárva!"));
    FR_email->SendMail();
    EXPECT_TRUE(env->messages().isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([] { return !FR_email->IsSending(); }, 10000));
    EXPECT_LT(t.elapsed(), 1500 + 800);
    kvtest::processEvents();
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("sentmail")));
    EXPECT_TRUE(FR_email->b_mail_send->isEnabled());
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages().first().value("subject").toString(), QStringLiteral("Zárva"));
}

TEST_F(MailScreenTest, LoyaltyGroupsAreSavedAsTypedAndThePeriodIsAwardedByItsButton) {
    const int seven = addClient(QStringLiteral("Ács"), QStringLiteral("Hetes"));
    const int idle = addClient(QStringLiteral("Bárány"), QStringLiteral("Lusta"));
    exec(QStringLiteral("UPDATE kv_users SET u_kedv_pont = 7 WHERE u_id = ?"), {seven});
    exec(QStringLiteral("UPDATE kv_users SET u_kedv_pont = 20 WHERE u_id = ?"), {idle});
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral(
                 "INSERT INTO kv_kibe_lepesek (kb_user, kb_irany, kb_datum) VALUES (?, 0, '20240305')"),
             {seven});
    F_Main->ShowFrames(FR_PontKiosztas, FR_PontKiosztas_Butt);
    kvtest::processEvents();
    TFR_PontKiosztas* p = FR_PontKiosztas;

    // F1, F2: a new group as typed; a range that overlaps another is kept.
    struct Group {
        const char *from, *to, *name;
    };
    for (const Group& g : {Group{"0", "9", "Bronz"}, Group{"5", "15", "Ezüst"}, Group{"30", "x", "Arany"}}) {
        key(Qt::Key_F1);
        EXPECT_EQ(p->e_pont_id->text(), QStringLiteral("0"));
        type(p->e_pont_tol, QString::fromLatin1(g.from));
        type(p->e_pont_ig, QString::fromLatin1(g.to));
        type(p->e_pont_megnevezes, QString::fromUtf8(g.name));
        key(Qt::Key_F2);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(pcs_tol, '-', pcs_ig, ' ', pcs_megnevezes) "
                                   "ORDER BY pcs_id SEPARATOR ', ') FROM kv_pontcsoportok")),
              QStringLiteral("0-9 Bronz, 5-15 Ezüst, 30-0 Arany"));
    const int gold =
        value(QStringLiteral("SELECT pcs_id FROM kv_pontcsoportok WHERE pcs_megnevezes = 'Arany'")).toInt();
    EXPECT_EQ(p->e_pont_id->text(), QString::number(gold));
    // The list: the client in two ranges twice, the other once without a group.
    QStringList rows;
    for (int i = 0; i < p->pontokQ->recordCount(); ++i)
        rows << p->pontokQ->valueAt(i, QStringLiteral("ugyfel")).toString() + QLatin1Char('|') +
                    p->pontokQ->valueAt(i, QStringLiteral("pcs_megnevezes")).toString();
    EXPECT_EQ(rows, (QStringList{"Ács Hetes|Bronz", "Ács Hetes|Ezüst", "Bárány Lusta|"}));
    // Another id updates that row.
    type(p->e_pont_ig, QStringLiteral("1000"));
    key(Qt::Key_F2);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_pontcsoportok")), "3");
    EXPECT_EQ(value(QStringLiteral("SELECT pcs_ig FROM kv_pontcsoportok WHERE pcs_id = ?"), {gold}), "1000");

    // The rule: at least 1 a week over 7 days, "Csökkentés". F3 is not a key of the award.
    p->dt_tol->setDate(QDate(2024, 3, 8));
    p->dt_ig->setDate(QDate(2024, 3, 1));
    type(p->e_pont_min, QStringLiteral("2"));
    type(p->e_pont_kihagy, QString());
    QTest::mouseClick(p->cb_pont_csokkent, Qt::LeftButton, {}, QPoint(6, 10));
    key(Qt::Key_F3);
    EXPECT_EQ(value(QStringLiteral("SELECT u_kedv_pont FROM kv_users WHERE u_id = ?"), {seven}), "7");
    QTest::mouseClick(FR_PontKiosztas_Butt->sb_pontkiosztas_3, Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("SELECT u_kedv_pont FROM kv_users WHERE u_id = ?"), {seven}), "8");
    EXPECT_EQ(value(QStringLiteral("SELECT u_kedv_pont FROM kv_users WHERE u_id = ?"), {idle}), "19");
    EXPECT_EQ(p->pontokQ->valueAt(0, QStringLiteral("u_kedv_pont")).toInt(), 8);

    // The groups are one of the lists a login loads.
    p->csoportokQ->close();
    const ListLoader load =
        FindListLoader(QStringLiteral("FR_PontKiosztas"), QStringLiteral("LoadPointGroups"));
    ASSERT_TRUE(bool(load));
    load();
    EXPECT_EQ(p->csoportokQ->recordCount(), 3);
}

} // namespace
