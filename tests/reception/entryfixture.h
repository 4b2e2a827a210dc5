#pragma once

// The entry road's fixture: clients, groups, pass templates and passes written as plain rows, the
// desk's connection with the server's clock fixed where a test says so, and a second desk in a thread.

#include "clock.h"
#include "entrydesk.h"
#include "entryrecords.h"
#include "fixture.h"

#include <QThread>
#include <functional>
#include <latch>

// A pass template of the fixture and a pass on it.
struct Template {
    int type = 0;
    QString from = QStringLiteral("0000"), to = QStringLiteral("0000");
    bool offPeak = false;
    bool instalment = false;
};
struct Pass {
    int owner = 0;
    int group = 0;
    int templateId = 0;
    int total = 10;
    int left = 10;
    int days = 30;
    QString from = QStringLiteral("20000101");
    QString to = QStringLiteral("20991231");
    int state = 0;
    int active = 1;
    QString gross = QStringLiteral("12000");
    int used = 0;
};

class EntryTest : public ReceptionTest {
protected:
    void SetUp() override {
        ReceptionTest::SetUp();
        static bool seeded = false;
        if (!seeded) {
            QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/06_reception_entry.sql"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            F_Main->LoadMessageTexts(F_Main->LanguageCode);
            seeded = true;
        }
        exec("DELETE FROM kv_kibe_lepesek; DELETE FROM kv_kibe_storno; DELETE FROM kv_bentlevok; "
             "DELETE FROM kv_user_berlet; DELETE FROM kv_egyeni_blokk; DELETE FROM kv_csucsidok; "
             "DELETE FROM kv_penz_info; DELETE FROM kv_berletek; DELETE FROM kv_berletmintak; "
             "DELETE FROM kv_ucsusers; DELETE FROM kv_alairasok; DELETE FROM kv_orarendek; "
             "DELETE FROM kv_oratipus");
        exec("UPDATE kv_ucsoportok SET ucs_uid = NULL");
        exec("DELETE FROM kv_ucsoportok");
        desk.login = QStringLiteral("recept");
        desk.clubId = 1;
    }
    void TearDown() override {
        Clock::release();
        // The memberships and groups refer to clients, which the next test's set-up deletes.
        exec("DELETE FROM kv_ucsusers");
        exec("UPDATE kv_ucsoportok SET ucs_uid = NULL");
        exec("DELETE FROM kv_ucsoportok");
        ReceptionTest::TearDown();
    }

    // The desk's connection; with <moment> ("YYYY-MM-DD hh:mm:ss") its server clock stands there, also
    // after a reconnect, and the program's clock with it.
    static std::unique_ptr<DbConnection> deskAt(const QString& moment = QString()) {
        auto db = kvtest::OpenRoot();
        if (!moment.isEmpty()) {
            db->setSessionStatements({QStringLiteral("SET timestamp = UNIX_TIMESTAMP('%1')").arg(moment)});
            Clock::setFixed(QDateTime::fromString(moment, QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        }
        return db;
    }

    static int client(const QString& surname = QStringLiteral("Kiss"),
                      const QString& given = QStringLiteral("Anna"), int category = 1) {
        return exec("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_kategoria) VALUES (?, ?, ?)",
                    {surname, given, category});
    }
    static int group(int limit = 0, bool signature = false, bool companyCode = false) {
        return exec("INSERT INTO kv_ucsoportok (ucs_csoport, ucs_belepeslimit, ucs_alair, ucs_cegkod) "
                    "VALUES ('Csoport', ?, ?, ?)",
                    {limit, signature ? 1 : 0, companyCode ? 1 : 0});
    }
    static void member(int clientId, int groupId) {
        exec("INSERT INTO kv_ucsusers (uu_userid, uu_ucsop) VALUES (?, ?)", {clientId, groupId});
    }
    static int addTemplate(const Template& t = Template()) {
        return exec("INSERT INTO kv_berletmintak (bm_name, bm_csoportos, bm_tol, bm_ig, bm_csucsidon_kivul, "
                    "bm_reszlet, bm_alkalmak, bm_napok) VALUES ('Havi bérlet', ?, ?, ?, ?, ?, 10, 30)",
                    {t.type, t.from, t.to, t.offPeak ? 1 : 0, t.instalment ? 1 : 0});
    }
    static int addPass(const Pass& p) {
        return exec(
            "INSERT INTO kv_berletek (b_minta, b_user, b_csoport, b_alkalmak, b_akt_alk, b_napok, b_tol, "
            "b_ig, b_allapot, b_aktiv, b_brutto, b_osszbelep) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {p.templateId, p.owner, p.group, p.total, p.left, p.days, p.from, p.to, p.state, p.active,
             p.gross, p.used});
    }
    // An entry or exit row at a given day and time, written as the desk would (the triggers follow).
    static int row(int clientId, int direction, const QString& day, const QString& time, int passId = 0,
                   int taken = 1) {
        return exec(
            "INSERT INTO kv_kibe_lepesek (kb_irany, kb_datum, kb_idopont, kb_user, kb_berlet, kb_dec_alk, "
            "kv_klubid) VALUES (?, ?, ?, ?, ?, ?, 1)",
            {direction, day, time, clientId, passId, direction == 0 ? QVariant(taken) : QVariant()});
    }
    static int leftOn(int passId) {
        return value("SELECT b_akt_alk FROM kv_berletek WHERE b_id = ?", {passId}).toInt();
    }
    static QString inside(int clientId) {
        return value("SELECT CONCAT(bent_berlet, '|', bent_kbid) FROM kv_bentlevok WHERE bent_uid = ?",
                     {clientId});
    }

    // Runs <first> on a desk's connection in this thread and <second> on another desk's connection in
    // a thread of its own, both let go at the same moment; returns when both are done.
    static void atOnce(const std::function<void(DbConnection&)>& first,
                       const std::function<void(DbConnection&)>& second) {
        std::latch start(2);
        QThread* t = QThread::create([&] {
            auto db = kvtest::OpenRoot();
            start.arrive_and_wait();
            second(*db);
        });
        t->start();
        auto db = kvtest::OpenRoot();
        start.arrive_and_wait();
        first(*db);
        t->wait();
        delete t;
    }
    // What an entry answered.
    struct Tried {
        int id = 0;
        QString key;
    };
    std::function<void(DbConnection&)> enter(int clientId, int passId, Tried* out) const {
        return [this, clientId, passId, out](DbConnection& db) {
            EntryRecords r(db, desk);
            out->id = r.RecordEntry(clientId, passId, 1);
            out->key = r.key();
        };
    }

    DeskInfo desk;
};
