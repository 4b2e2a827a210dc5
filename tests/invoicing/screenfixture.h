#pragma once

// The invoicing screens driven as an operator drives them: the main form on the test database, an
// operator logged in at workstation "pult1" of club 1 with register 1 open, the lists that the login
// loads, keys sent to the window, and every question answered in turn through the dialogs seam (a
// message box is pressed away and kept).

#include "azonugyfelek.h"
#include "berletkezeles.h"
#include "bufelista.h"
#include "cashbook.h"
#include "cashlist.h"
#include "clock.h"
#include "dataset.h"
#include "dialogs.h"
#include "egeszsegpenztar.h"
#include "fizmod.h"
#include "forms.h"
#include "klubok.h"
#include "login.h"
#include "main.h"
#include "mainformenv.h"
#include "msgbox.h"
#include "penztar.h"
#include "penztarak.h"
#include "quicklocate.h"
#include "szla.h"
#include "szlatip.h"
#include "testdb.h"
#include "users.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

class InvoiceScreenTest : public kvtest::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // The invoices and the built-in payment methods and types as the database brings them.
        kvtest::MainFormEnv::sql(QStringLiteral(
            "DELETE FROM kv_szla_tetelek; DELETE FROM kv_szla_szam; DELETE FROM kv_szla_sorozat; "
            "DELETE FROM kv_szla_fej; DELETE FROM kv_szla_tipus; DELETE FROM kv_fiz_mod; DELETE FROM "
            "kv_penz_info; "
            "DELETE FROM kv_ptetel; DELETE FROM kv_pzaras; DELETE FROM kv_penztarak; DELETE FROM kv_bufe; "
            "DELETE FROM kv_bufehead; DELETE FROM kv_berletek; DELETE FROM kv_berletmintak; DELETE FROM "
            "kv_ep; "
            "DELETE FROM kv_users; DELETE FROM kv_klubid; DELETE FROM kv_afa;"
            "INSERT INTO kv_klubid (ki_id, ki_name, ki_cegnev, ki_cim, ki_adoszam, ki_szamlaszam) VALUES "
            "(1, 'Központ', 'Lendület Sport Kft.', 'Budapest, Fő utca 1.', '12345678-2-41', '11700000-1'), "
            "(2, 'Fiók', 'Lendület Fiók Kft.', 'Győr, Híd utca 2.', '87654321-2-08', '11700000-2');"
            "INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES (1, 'Recepció', 1);"
            "INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login) VALUES "
            "(NOW(), 1, 1, 1, 'anna');"));
        // The core's fixture loads only the core's texts again: the texts of these screens too.
        for (const char* seed :
             {"03_clients.sql", "04_cashdesk_cashbook.sql", "04_cashdesk_balances.sql", "05_passes_sale.sql",
              "06_reception_desk.sql", "07_buffet_sale.sql", "09_invoicing.sql", "09_invoicing_print.sql"}) {
            QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/") + QLatin1String(seed));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
        }
        vat = exec(QStringLiteral("INSERT INTO kv_afa (afa_percent, afa_text) VALUES (0.27, '27%')"));
        passTemplate = exec(
            QStringLiteral("INSERT INTO kv_berletmintak (bm_name, bm_afa) VALUES ('Havi bérlet', ?)"), {vat});
        client = exec(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_tagkod) VALUES "
                                     "('Kiss', 'Anna', 'EP-17')"));
        fund = exec(
            QStringLiteral("INSERT INTO kv_ep (ep_nev, ep_cim, ep_szamlaszam) VALUES ('Vitalitás Pénztár', "
                           "'Pécs, Rákóczi út 3.', '10400000-5')"));
        env->loginAsOperator();
        saved = *static_cast<WorkstationSettings*>(F_Main);
        F_Main->LanguageCode = QStringLiteral("HU");
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        F_Main->ClubId = 1;
        F_Main->RegisterId = 1;
        F_Main->RegisterName = QStringLiteral("Recepció");
        F_Main->WorkstationName = QStringLiteral("pult1");
        F_Main->EnableModuleButtons(); // as the login does
        F_Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(F_Main));
        // What the login loads for these screens.
        FR_penztarak->OpenRegisters();
        FR_klubok->LoadClubs();
        FR_users->OpenLists();
        FR_egeszsegpenztar->LoadFunds();
        FR_fizmod->LoadPaymentModes();
        FR_szlatip->LoadInvoiceTypes();
        FR_szla->ClearInvoice(true);
        handler = std::make_unique<Dialogs::ScopedHandler>([this](const Dialogs::Request& r) {
            for (int presses = 0; r.dialog == f_msg && f_msg->isVisible() && presses < 10; ++presses) {
                boxes << f_msg->m_msg->toPlainText();
                f_msg->bb_ok->click();
            }
            if (r.kind == Dialogs::Kind::Question)
                asked << r.text;
            return answers.isEmpty() ? true : answers.takeFirst();
        });
    }
    void TearDown() override {
        handler.reset();
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        kvtest::processEvents();
        *static_cast<WorkstationSettings*>(F_Main) = saved;
        for (DataSet* q : {FR_penztar->ptQ, FR_penztarak->penztarakQ, FR_klubok->klubQ, FR_users->usrQ,
                           FR_users->uuQ, FR_fizmod->fizmodQ, FR_szlatip->tipusQ, FR_egeszsegpenztar->epQ})
            q->close();
        F_Main->CurrentClientId = 0;
        F_Main->DisableModuleButtons();
        env->logout();
    }

    static int exec(const QString& sql, const QVariantList& values = {}) {
        auto db = kvtest::OpenRoot();
        QString err;
        EXPECT_TRUE(db->run(Sql(sql, values), nullptr, &err)) << err.toStdString();
        DataSet q(db.get());
        q.open(Sql(QStringLiteral("SELECT LAST_INSERT_ID() AS id")));
        return q.toInt(QStringLiteral("id"));
    }
    static QString value(const QString& sql, const QVariantList& values = {}) {
        auto db = kvtest::OpenRoot();
        DataSet q(db.get());
        QString err;
        EXPECT_TRUE(q.open(Sql(sql, values), &err)) << err.toStdString();
        return q.isEmpty() ? QString() : q.value(0).toString();
    }

    int addPass(int owner = 0) {
        return exec(
            QStringLiteral("INSERT INTO kv_berletek (b_minta, b_user, b_netto, b_brutto, b_afa, b_eladas, "
                           "b_tol, b_ig, kv_klubid) VALUES (?, ?, 10000, 12700, ?, NOW(), '20000101', "
                           "'20991231', 1)"),
            {passTemplate, owner ? owner : client, vat});
    }
    // A sale of the client with lines of the quantities: the sale's id (its lines' ids in *lines).
    int addSale(const QList<int>& quantities, QList<int>* lines = nullptr) {
        const int head =
            exec(QStringLiteral("INSERT INTO kv_bufehead (bh_user, bh_date, bh_summa, bh_kp, kv_klubid) "
                                "VALUES (?, NOW(), 500, 1, 1)"),
                 {client});
        for (int q : quantities) {
            const int line =
                exec(QStringLiteral("INSERT INTO kv_bufe (b_head, b_userid, b_cikk, b_enetto, b_afa, "
                                    "b_menny, kv_klubid) VALUES (?, ?, 0, 100, ?, ?, 1)"),
                     {head, client, vat, q});
            if (lines)
                *lines << line;
        }
        return head;
    }
    // The staged lines of this desk: "type:item" by line number.
    static QString staged() {
        return value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(a_tetel_tipus, ':', a_tetel_kod) ORDER BY "
                                    "a_tetel_sorszam) FROM kv_szla_tetelek WHERE a_tetel_fej_id = 0 AND "
                                    "a_tetel_workstation = 'pult1' AND kv_klubid = 1"));
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyRelease(F_Main, k, mods);
        kvtest::processEvents();
    }
    static void type(QLineEdit* edit, const QString& text) {
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, text);
        kvtest::processEvents();
    }
    // A key in a picker's name edit opens the pop-up over its list with that letter; the rest of the text
    // is typed into the pop-up and Enter takes the row it found.
    static void pick(QLineEdit* nameEdit, const QString& typed) {
        nameEdit->setFocus();
        const QChar first = typed.at(0);
        QTest::sendKeyEvent(QTest::Click, nameEdit, Qt::Key(first.toUpper().unicode()), QString(first),
                            Qt::NoModifier);
        kvtest::processEvents();
        ASSERT_TRUE(FR_QuickLocate->isVisible()) << nameEdit->objectName().toStdString();
        if (typed.size() > 1)
            QTest::keyClicks(FR_QuickLocate->E_QuickLocate, typed.mid(1));
        kvtest::processEvents();
        QTest::keyClick(FR_QuickLocate->E_QuickLocate, Qt::Key_Return);
        kvtest::processEvents();
    }
    void showEditor() {
        F_Main->ShowFrames(FR_szla, FR_szla_butt);
        kvtest::processEvents();
        env->resetMessageLine();
    }
    QString text(const char* key) const { return F_Main->GetLngText(QString::fromLatin1(key)); }
    std::pair<int, QString> lastMessage() const {
        const auto m = env->messages();
        return m.isEmpty() ? std::make_pair(-1, QString()) : m.last();
    }

    WorkstationSettings saved;
    int vat = 0, passTemplate = 0, client = 0, fund = 0;
    QList<bool> answers; // the answers to the next questions, in turn (Yes when none is left)
    QStringList asked;
    QStringList boxes;
    std::unique_ptr<Dialogs::ScopedHandler> handler;
};
