#pragma once

// The cash desk's screens driven as an operator drives them: the main form on the test database, an
// operator logged in at a workstation of club 1 with register 1, the lists loaded as the login loads
// them, keys sent to the window and every question answered through the dialogs seam.

#include "cashbook.h"
#include "dataset.h"
#include "dbrow.h"
#include "dialogs.h"
#include "klubok.h"
#include "login.h"
#include "main.h"
#include "mainformenv.h"
#include "penztar.h"
#include "penztarak.h"
#include "pzaras.h"
#include "testdb.h"
#include "users.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QVariant>

class CashScreenTest : public kvtest::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        static bool seeded = false;
        if (!seeded) {
            // The core's fixture loads only the core's texts again: the cash desk's texts too.
            for (const char* name : {"04_cashdesk_cashbook.sql", "04_cashdesk_amounts.sql"}) {
                QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/") + QString::fromLatin1(name));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            }
            seeded = true;
        }
        kvtest::MainFormEnv::sql(QStringLiteral(
            "DELETE FROM kv_ptetel; DELETE FROM kv_pzaras; DELETE FROM kv_penztarak; DELETE FROM kv_bufe;"
            "DELETE FROM kv_ucsusers; DELETE FROM kv_ucsoportok; DELETE FROM kv_users; DELETE FROM kv_klubid;"
            "INSERT INTO kv_klubid (ki_id, ki_name) VALUES (1, 'Központ'), (2, 'Fiók');"
            "INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES (1, 'Recepció', 1), (2, 'Büfé', 1),"
            " (3, 'Fiók pénztár', 2);"
            "INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) VALUES (NOW(), 1, 1, 1),"
            " (NOW(), 1, 2, 1), (NOW(), 0, 2, 1);"));
        client =
            exec(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev) VALUES ('Kiss', 'Anna')"));
        client2 =
            exec(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev) VALUES ('Nagy', 'Béla')"));
        env->loginAsOperator();
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        F_Main->ClubId = 1;
        F_Main->RegisterId = 1;
        F_Main->RegisterName = QStringLiteral("Recepció");
        F_Main->EnableModuleButtons(); // as the login does
        F_Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(F_Main));
        // What the login loads for these screens.
        FR_penztarak->OpenRegisters();
        FR_klubok->LoadClubs();
        FR_users->OpenLists();
        desk = CurrentDesk();
        // The cash register screen's filters as a new run of the program has them.
        TFR_penztar* s = FR_penztar;
        s->e_penztar_uid->clear();
        s->e_penztar_uname->clear();
        s->e_penztar_klubid->clear();
        s->e_penztar_klubname->clear();
        s->cb_pl_interval->setChecked(true);
        s->dtp_pl_start->setDate(QDate::currentDate());
        s->dtp_pl_stop->setDate(QDate::currentDate());
        s->ClientFilter = 0;
    }
    void TearDown() override {
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        kvtest::processEvents();
        FR_penztar->ptQ->close();
        FR_penztarak->penztarakQ->close();
        FR_klubok->klubQ->close();
        FR_users->usrQ->close();
        FR_users->uuQ->close();
        F_Main->DisableModuleButtons();
        env->logout();
    }

    void showCashScreen() {
        key(Qt::Key_F6, Qt::ShiftModifier);
        env->resetMessageLine();
    }

    // Books on a connection of its own, as another screen of this desk would.
    int bookAs(const std::function<int(CashBook&)>& booking) {
        auto db = kvtest::OpenRoot();
        CashBook book(*db, desk);
        const int id = booking(book);
        EXPECT_NE(id, 0) << book.lastError().toStdString() << book.lastMessageKey().toStdString();
        return id;
    }

    static int exec(const QString& sql, const QVariantList& values = {}) {
        auto db = kvtest::OpenRoot();
        QString err;
        EXPECT_TRUE(db->run(Sql(sql, values), nullptr, &err)) << err.toStdString();
        DataSet q(db.get());
        q.open(Sql(QStringLiteral("SELECT LAST_INSERT_ID() AS id")));
        return q.toInt(QStringLiteral("id"));
    }
    static QVariantMap row(const QString& sql, const QVariantList& values = {}) { return DbRow(sql, values); }
    static QString value(const QString& sql, const QVariantList& values = {}) {
        const QVariantMap m = row(sql, values);
        return m.isEmpty() ? QString() : m.first().toString();
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyRelease(F_Main, k, mods);
        kvtest::processEvents();
    }
    static void type(QWidget* edit, const QString& text) {
        if (auto e = qobject_cast<QLineEdit*>(edit))
            e->clear();
        edit->setFocus();
        QTest::keyClicks(edit, text);
        kvtest::processEvents();
    }
    QString text(const char* key) const { return F_Main->GetLngText(QString::fromLatin1(key)); }
    std::pair<int, QString> lastMessage() const {
        const auto m = env->messages();
        return m.isEmpty() ? std::make_pair(-1, QString()) : m.last();
    }
    // Every question is answered with <answer>; the questions asked are kept.
    struct Answers {
        explicit Answers(bool answer)
            : handler([this, answer](const Dialogs::Request& r) {
                  asked << r.text;
                  return answer;
              }) {}
        QStringList asked;
        Dialogs::ScopedHandler handler;
    };

    DeskInfo desk;
    int client = 0, client2 = 0;
};
