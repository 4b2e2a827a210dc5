// The reception desk driven by its keys as a receptionist drives it: F1 decides on what holds at the
// moment it is pressed, F2 hands the desk's own client to the lending screen, the entry slip after a
// trainer's ticket, the accelerators of the desk's buttons and the search edits that each route
// empties.

#include "alairas.h"
#include "deskfixture.h"
#include "lendables.h"
#include "login.h"
#include "oltozokulcs.h"
#include "printeblokk.h"
#include "reporttesting.h"

#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// Every test follows one path: rows are written to the database, the desk loads a client through
// showDesk or ShowClient, a key is sent, and the result is read back from the tables, the message
// line or the recorded boxes. The helpers here act on the global forms, so a test must have loaded
// its client before it presses a key.
class DeskKeysTest : public DeskTest {
protected:
    // A locker key of the club lent to the client through the lending service.
    static void lendKey(int product, const QString& serial, int client) {
        // The service lends only what is in stock here, so each call adds its own row for the
        // serial; a second call for the same serial needs the old row deleted first.
        exec(QStringLiteral(
                 "INSERT INTO kv_kiadhato (ka_cid, ka_gyariszam, ka_nem, kv_klubid) VALUES (?, ?, 2, 1)"),
             {product, serial});
        auto db = kvtest::OpenRoot();
        DeskInfo d;
        d.clubId = 1;
        ASSERT_EQ(LendingService(*db).IssueItem(d, product, client, serial), LendingService::Outcome::Done);
    }
    // The client inside on a pass of his own.
    void inside(int client) {
        // The date comes from Clock, so a test that needs another day has to call clocksAt before
        // this.
        row(client, 0, Clock::today().toString(QStringLiteral("yyyyMMdd")), QStringLiteral("080000"),
            passFor(client));
    }
    // Both clocks of the desk (the program's and its connection's server clock) at the moment.
    static void clocksAt(const QString& moment) {
        // Both clocks have to move together: Clock answers the program, while SET timestamp
        // changes what NOW() gives on this one connection. Moving only one would let the program
        // and its queries disagree about the day or the peak.
        Clock::setFixed(QDateTime::fromString(moment, QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        QString err;
        ASSERT_TRUE(F_Main->DB->run(Sql("SET timestamp = UNIX_TIMESTAMP(?)", {moment}), nullptr, &err))
            << err.toStdString();
    }
    // Counts rows of direction 0, the entries; exits are stored with direction 1 in the same
    // table.
    static int entries(int client) {
        return count(QStringLiteral("kv_kibe_lepesek"), QStringLiteral("kb_user = ? AND kb_irany = 0"),
                     {client});
    }
    // Alt with a letter, as a receptionist presses it on the desk's window (its button clicks after its
    // pressed look).
    static void alt(Qt::Key k) {
        QTest::keyClick(F_Main, k, Qt::AltModifier);
        // Qt's animated click fires from a timer after the key press, so the event loop has to run
        // for a while; a check made straight after the key would see the desk before the click.
        QTest::qWait(200);
        kvtest::processEvents();
    }
    // Draws a stroke on the signature form and saves it with Enter.
    static void sign() {
        // The mouse handlers are called directly with a stroke from (10, 10) to (60, 40), so the
        // test doesn't depend on where the form stands on the screen; only the Enter goes through
        // Qt's event handling.
        f_alairas->pb_alairasMouseDown(QPoint(10, 10));
        f_alairas->pb_alairasMouseMove(QPoint(60, 40));
        f_alairas->pb_alairasMouseUp(QPoint(60, 40));
        QTest::keyClick(f_alairas, Qt::Key_Return);
        kvtest::processEvents();
    }
    // Gives the id of the client who holds the item, as text. With no lending row the inner SELECT
    // yields NULL and IFNULL turns it into "0", so "0" means nobody holds it.
    static QString holder(int product, const QString& serial) {
        return value(
            QStringLiteral("SELECT IFNULL((SELECT kit_uid FROM kv_kiadott_termekek WHERE kit_cikk = ? "
                           "AND kit_gyariszam = ?), 0)"),
            {product, serial});
    }
};

// ---- F2: the lending screen on the desk's client ---------------------------------------------------------

TEST_F(DeskKeysTest, F2OpensTheLendingScreenOnTheDesksClientAndF6TakesBackHisKey) {
    // The same club as in lendKey, whose stock rows and lending both carry club 1.
    F_Main->ClubId = 1;
    // With the stock emptied, the keys 5 and 12 added below are the only ones to lend.
    exec(QStringLiteral("DELETE FROM kv_kiadott_log; DELETE FROM kv_kiadhato"));
    exec(QStringLiteral("INSERT INTO kv_cikk (c_id, c_name, c_kategoria) VALUES (70, 'Öltözőkulcs', 3)"));
    const int first = addClient(QStringLiteral("Első"), QStringLiteral("Ernő"));
    const int second = addClient(QStringLiteral("Második"), QStringLiteral("Márta"));
    inside(first);
    inside(second);
    // The first member's key comes first in the list by locker number.
    lendKey(70, QStringLiteral("5"), first);
    lendKey(70, QStringLiteral("12"), second);
    // The lendings were written by the service on a connection of its own, past this form, so its
    // list is read again before the routes start.
    FR_oltozokulcs->RefreshList();
    struct Route {
        const char* name;
        std::function<void()> identify;
    };
    // Both routes have to end on the second client, who holds key 12, while key 5 of the first
    // client leads the list. A screen that just took the first row would show the wrong member and
    // fail below.
    const Route routes[] = {
        {"typed id", [&] { enter(desk->e_azonuid, QString::number(second)); }},
        {"his locker key",
         [&] {
             // The 1 is typed in the desk's own edit and the 2 in the pop-up's edit; together they
             // spell serial 12, the second client's key.
             desk->e_azon_kulcs->setFocus();
             QTest::keyClick(desk->e_azon_kulcs, Qt::Key_1);
             QTest::keyClicks(FR_QuickLocate->E_QuickLocate, QStringLiteral("2"));
             pickInPopup();
         }},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        showDesk();
        r.identify();
        // Stops here if the route found somebody else, since F2 hands over whoever the desk holds.
        ASSERT_EQ(F_Main->CurrentClientId, second);
        key(Qt::Key_F2);
        ASSERT_EQ(F_Main->ContentFrame, FR_oltozokulcs);
        EXPECT_EQ(FR_oltozokulcs->e_kint_uid->text(), QString::number(second));
        EXPECT_EQ(FR_oltozokulcs->e_kint_uname->text(), QStringLiteral("Második Márta"));
        EXPECT_EQ(FR_oltozokulcs->e_kint_serial->text(), QStringLiteral("12"));
        // One record although two keys are lent: the other member's key must stay out of the list
        // that F6 works on.
        EXPECT_EQ(FR_oltozokulcs->kintQ->recordCount(), 1);
        // F6 takes back his key, never the other member's, and his last key leads back to the desk.
        key(Qt::Key_F6);
        // "0" is holder's answer for a key that nobody has, so key 12 is back while key 5 stays
        // with its member.
        EXPECT_EQ(holder(70, QStringLiteral("12")), QStringLiteral("0"));
        EXPECT_EQ(holder(70, QStringLiteral("5")), QString::number(first));
        EXPECT_EQ(F_Main->ContentFrame, desk);
        // The key lent to him again for the next route.
        exec(QStringLiteral("DELETE FROM kv_kiadhato WHERE ka_gyariszam = '12'"));
        // lendKey inserts a stock row itself, which is why the row of key 12 was deleted just
        // before; otherwise the stock would hold it twice.
        lendKey(70, QStringLiteral("12"), second);
        FR_oltozokulcs->RefreshList();
    }
}

// ---- F1: what holds at the moment of the key ------------------------------------------------------------

TEST_F(DeskKeysTest, F1DecidesOnThePeakAndTheGroupsRequirementsAsTheyStandWhenPressed) {
    // A Monday with a peak period from 18:00.
    clocksAt(QStringLiteral("2024-03-04 17:59:00"));
    // Days count from 0 for Monday and times are written as hhmm, so this peak runs from 18:00 to
    // 19:00 on Mondays: 17:59 lies before it and 18:01 inside.
    exec(QStringLiteral(
        "INSERT INTO kv_csucsidok (csucs_day, csucs_tol, csucs_ig) VALUES (0, '1800', '1900')"));
    Template offPeak;
    offPeak.offPeak = true;
    const int late = client(QStringLiteral("Késő"), QStringLiteral("Kata"));
    addPass({.owner = late, .templateId = addTemplate(offPeak)});
    // Set before showDesk, which loads this client while the clock still says 17:59.
    F_Main->CurrentClientId = late;
    showDesk();
    // The entry button is live at 17:59, so the refusal below comes from F1 itself and not from a
    // button that was off from the start.
    ASSERT_TRUE(desk->sb_azonmuv[1]->isEnabled());
    // Loaded at 17:59, F1 at 18:01: the peak has begun.
    clocksAt(QStringLiteral("2024-03-04 18:01:00"));
    // The client is not loaded again after the clock moved, so a decision kept from 17:59 would
    // let her in.
    key(Qt::Key_F1);
    // A box is recorded as its title, a bar and its text; comparing the whole list also proves
    // that no second box came.
    EXPECT_EQ(boxes, QStringList{text("info") + QLatin1Char('|') + text("csakcsucs")});
    EXPECT_EQ(entries(late), 0);

    // A company code saved with Alt+M counts at the next F1.
    const int company = group(0, false, true);
    // The last flag of group asks for a company code and the one before it for a signature; the
    // strict group further down sets both.
    const int worker = client(QStringLiteral("Dolgozó"), QStringLiteral("Dénes"));
    member(worker, company);
    passFor(worker);
    desk->ShowClient(worker);
    key(Qt::Key_F1);
    // The pair holds the kind of the message and its text; kind 0 is the error kind.
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("cegkod")));
    EXPECT_EQ(entries(worker), 0);
    type(desk->e_aocegeskod, QStringLiteral("CEG42"));
    alt(Qt::Key_M);
    // Makes sure the code has reached the database before F1 is pressed, so that a failed save is
    // not mistaken for a wrong decision at the door.
    ASSERT_EQ(value(QStringLiteral("SELECT u_rendszam FROM kv_users WHERE u_id = ?"), {worker}),
              QStringLiteral("CEG42"));
    // ShowClient is not called between the save and this key, so the entry counts only if F1 takes
    // the new code into account.
    key(Qt::Key_F1);
    EXPECT_EQ(entries(worker), 1);

    // A group that asks for both: with his company code given, the signature form comes and signing
    // lets him in with his signature.
    const int strict = group(0, true, true);
    const int signer = client(QStringLiteral("Aláíró"), QStringLiteral("Ági"));
    // With the code stored before the client is loaded, the signature is the only requirement left
    // open.
    exec(QStringLiteral("UPDATE kv_users SET u_rendszam = 'CEG7' WHERE u_id = ?"), {signer});
    member(signer, strict);
    passFor(signer);
    desk->ShowClient(signer);
    key(Qt::Key_F1);
    // The key press has returned with the form still open: the entry waits for the signature, and
    // sign completes it.
    ASSERT_TRUE(f_alairas->isVisible());
    sign();
    EXPECT_EQ(entries(signer), 1);
    // Joining on the entry's id proves that the signature belongs to this entry and is not merely
    // stored for the client.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM kv_alairasok JOIN kv_kibe_lepesek ON ala_belepid = "
                                   "kb_id WHERE kb_user = ?"),
                    {signer}),
              QStringLiteral("1"));
}

TEST_F(DeskKeysTest, F1SaysEachRefusalAsAnErrorWithItsText) {
    clocksAt(QStringLiteral("2024-03-04 10:00:00"));
    struct Case {
        const char* name;
        std::function<void(int client)> arrange;
        const char* key;
    };
    // The key of a case does three jobs: it is the code of the expected text, the given name of
    // the case's client, and for "kb_ro" the switch to read-only mode.
    const Case cases[] = {
        {"a pass valid from tomorrow",
         [](int c) {
             addPass({.owner = c, .templateId = addTemplate(), .from = QStringLiteral("20240305")});
         },
         "er_megn"},
        {"an instalment pass switched off",
         [](int c) {
             Template t;
             t.instalment = true;
             addPass({.owner = c, .templateId = addTemplate(t), .active = 0});
         },
         "e_reszlki"},
        {"a company code missing",
         [](int c) {
             member(c, group(0, false, true));
             passFor(c);
         },
         "cegkod"},
        {"a read-only database (a replica) under the desk", [](int c) { passFor(c); }, "kb_ro"},
    };
    showDesk();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so the entry count starts from 0 and no pass or group is
        // carried over from the case before.
        const int id = client(QStringLiteral("Elutasított"), QString::fromLatin1(c.key));
        c.arrange(id);
        desk->ShowClient(id);
        // Cleared after loading, so that a message left by ShowClient or by the previous case
        // cannot pass for the answer to F1.
        env->resetMessageLine();
        // Switched on only after the client is loaded, so F1 alone meets the read-only database.
        // The wrapping in QLatin1String compares the characters; two bare char pointers would
        // compare addresses.
        F_Main->DB->setReadOnly(QLatin1String(c.key) == QLatin1String("kb_ro"));
        key(Qt::Key_F1);
        F_Main->DB->setReadOnly(false);
        EXPECT_EQ(lastMessage(), std::make_pair(0, text(c.key)));
        EXPECT_NE(text(c.key), QString::fromLatin1(c.key)); // a text of its own
        EXPECT_EQ(entries(id), 0);
        // The English text is looked up in the table itself, so a code without an English row
        // fails here.
        EXPECT_FALSE(
            value(QStringLiteral("SELECT lt_text FROM kv_lng_text WHERE lt_lngcode = 'EN' AND lt_code = ?"),
                  {QString::fromLatin1(c.key)})
                .isEmpty());
    }
}

TEST_F(DeskKeysTest, TheClassChoiceAfterAnEntryShowsItsBoxItsColumnsAndItsError) {
    // 2024-03-06 is the Wednesday (weekday 2) of ISO week 10.
    clocksAt(QStringLiteral("2024-03-06 09:00:00"));
    F_Main->ClubId = 1;
    // With this on, an entry goes on to the class choice by itself, without a further key.
    F_Main->AutoGroupBooking = true;
    Template classes;
    classes.type = GroupClassPass;
    const int id = client(QStringLiteral("Órás"), QStringLiteral("Olga"));
    addPass({.owner = id, .templateId = addTemplate(classes)});
    showDesk();
    desk->ShowClient(id);
    key(Qt::Key_F1);
    // The entry stands even though there is no class to choose.
    ASSERT_EQ(entries(id), 1);
    // No class can be joined today: the box says so.
    EXPECT_EQ(boxes, QStringList{text("info") + QLatin1Char('|') + text("noortw")});
    EXPECT_EQ(f_msg->width(), 400);
    EXPECT_EQ(f_msg->m_msg->font().pointSize(), 19);

    // exec returns the id of the new row, which the timetable and then its classes refer to.
    const int room = exec(QStringLiteral(
        "INSERT INTO kv_termek (terem_name, terem_orarendben, kv_klubid) VALUES ('Terem', 1, 1)"));
    const int tt =
        exec(QStringLiteral(
                 "INSERT INTO kv_orarendek (or_year, or_week, or_terem, kv_klubid) VALUES (2024, 10, ?, 1)"),
             {room});
    // Both classes lie on weekday 2 and start after the desk's 09:00, so both can be offered. The
    // 10:00 class has 0 of 10 places free and the 11:00 class has 3, so picking the first row
    // picks a full class.
    exec(QStringLiteral(
             "INSERT INTO kv_hetiorarend (ho_orarendid, ho_nap, ho_idopont_tol, ho_idopont_ig, "
             "ho_ferohely, ho_szabad) VALUES (?, 2, '1000', '1100', 10, 0), (?, 2, '1100', '1200', 10, 3)"),
         {tt, tt});
    // The class chosen again for him inside: the pop-up's columns, and a full class refused.
    alt(Qt::Key_B);
    // If a box came instead of the pop-up, its text is printed with the failure.
    ASSERT_TRUE(FR_QuickLocate->isVisible()) << boxes.join(' ').toStdString();
    QStringList columns;
    // Each column becomes one string such as "ho_id 40 hidden", so a single comparison covers
    // names, order, widths and visibility.
    for (const QL_fileds& f : FR_QuickLocate->QuickFields)
        columns << QStringLiteral("%1 %2%3").arg(f.field).arg(f.width).arg(f.visible ? "" : " hidden");
    EXPECT_EQ(columns, (QStringList{"ho_id 40 hidden", "tol 40", "ig 40", "ot_name 90", "ho_szabad 40",
                                    "name 90", "terem_name 90"}));
    pickInPopup();
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("noszabad")));
}

TEST_F(DeskKeysTest, TheQuickFormsRefusalsAreErrors) {
    clocksAt(QStringLiteral("2024-03-04 10:00:00"));
    const int id = client(QStringLiteral("Gyors"), QStringLiteral("Gábor"));
    struct Case {
        const char* name;
        std::function<void()> fill;
        const char* key;
    };
    // The desk's date is 2024-03-04, so a birth date of 2022-01-01 makes the client two years old.
    const Case cases[] = {
        {"no given name", [&] { desk->e_aok_ukeresztnev->clear(); }, "err_nev"},
        {"born two years ago", [&] { type(desk->e_aok_uszul, QStringLiteral("20220101")); }, "err_eletko"},
    };
    showDesk();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading the client again restores the edits; without it the given name cleared by the
        // first case would still be missing in the second.
        desk->ShowClient(id);
        c.fill();
        env->resetMessageLine();
        alt(Qt::Key_M);
        EXPECT_EQ(lastMessage(), std::make_pair(0, text(c.key)));
    }
    // Proves that neither refused save wrote anything: the name is intact and the birth date is
    // still empty. IFNULL is needed because CONCAT gives NULL as soon as one part is NULL.
    EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(u_keresztnev, '|', IFNULL(u_szuletett, '')) FROM kv_users "
                                   "WHERE u_id = ?"),
                    {id}),
              QStringLiteral("Gábor|"));
}

TEST_F(DeskKeysTest, AFailedReadOfTheClientsPassesShowsTheDatabasesText) {
    const int id = client(QStringLiteral("Olvasatlan"), QStringLiteral("Oszkár"));
    passFor(id);
    // With the table under another name, the read of the passes fails in the database itself.
    exec(QStringLiteral("RENAME TABLE kv_berletmintak TO kv_berletmintak_away"));
    // The guard renames the table back however the test ends, a failed assertion included, so
    // later tests find it in place.
    auto back =
        qScopeGuard([] { exec(QStringLiteral("RENAME TABLE kv_berletmintak_away TO kv_berletmintak")); });
    env->resetMessageLine();
    desk->ShowClient(id);
    const auto m = lastMessage();
    // Kind 3, unlike the kind 0 of the desk's own refusals, goes with a text that comes from the
    // database.
    EXPECT_EQ(m.first, 3);
    EXPECT_TRUE(m.second.contains(QStringLiteral("kv_berletmintak"))) << m.second.toStdString();
    // The client does have a pass, but as it could not be read the entry button has to stay off.
    EXPECT_FALSE(desk->sb_azonmuv[1]->isEnabled());
}

// ---- The entry slip after a trainer's ticket ----------------------------------------------------------

TEST_F(DeskKeysTest, TheTrainersTicketPrintsTheEntrySlipOnTheReceiptPrinter) {
    clocksAt(QStringLiteral("2024-03-04 10:00:00"));
    F_Main->AutoPersonalTraining = true;
    const int trainer = client(QStringLiteral("Edző"), QStringLiteral("Ede"), 7);
    const int id = client(QStringLiteral("Edzett"), QStringLiteral("Emma"));
    Template t;
    t.type = PersonalTrainerPass;
    const int pass = addPass({.owner = id, .templateId = addTemplate(t), .to = QStringLiteral("20240331")});
    desk->OpenClientLists();
    showDesk();
    QTemporaryDir dir;
    QStringList printedOn;
    QString failure;
    // Takes the place of the printer: it notes the printer setting it was given, then either
    // refuses the job with a text in *error or writes the slip to a PDF. The setting is appended
    // first, so the first job is already number 1 and goes to slip1.pdf.
    F_print_eblokk->ReceiptOutput = [&](const rpt::Report& slip, const QString& setting, QString* error) {
        printedOn << setting;
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
        return slip.printToPdf(dir.filePath(QStringLiteral("slip%1.pdf").arg(printedOn.size())), error);
    };
    // The hook holds references to locals of this test, so it must be removed before they are
    // gone. The guard is declared after them and is therefore destroyed first.
    auto unset = qScopeGuard([] { F_print_eblokk->ReceiptOutput = nullptr; });
    struct Case {
        const char* name;
        int printer;
        bool pairedSetting;
        bool answer;
        const char* failure;
        bool paired; // the slip carries the paired mark
    };
    // Printers count from 0, so 2 is the third, and -1 means none. The slip is marked as paired
    // only when there is a printer, the pair setting is on and the answer is yes.
    const Case cases[] = {
        {"no receipt printer", -1, true, true, "", false},
        {"the first printer, no pairs", 0, false, true, "", false},
        {"pairs, answered yes", 0, true, true, "", true},
        {"pairs, answered no", 0, true, false, "", false},
        {"the third printer", 2, false, false, "", false},
        {"the job refused", 0, false, false, "queue stopped", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        F_Main->WriteInt(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK"), c.printer);
        F_Main->PairedSlip = c.pairedSetting;
        failure = QString::fromLatin1(c.failure);
        // One answer is laid ready even for cases that ask nothing; the questions recorded below
        // tell whether it was needed.
        answers = {c.answer};
        questions.clear();
        const int jobs = printedOn.size();
        // Read before F1, because the ticket row and the slip are both expected to carry the
        // number left at this point.
        const int left = leftOn(pass);
        desk->ShowClient(id);
        env->resetMessageLine();
        key(Qt::Key_F1);
        ASSERT_TRUE(FR_QuickLocate->isVisible());
        pickInPopup();
        // The ticket is stored whether or not a slip comes out. Exactly one row may match, so the
        // number left has to differ from case to case; a pass that stayed at the same number would
        // give two rows in the second case.
        ASSERT_EQ(count(QStringLiteral("kv_egyeni_blokk"),
                        QStringLiteral("eblk_user = ? AND eblk_aktalk = ?"), {id, left}),
                  1);
        // Without a printer the question about pairs must not come up, even with the setting on.
        const bool asked = c.printer >= 0 && c.pairedSetting;
        EXPECT_EQ(questions, asked ? QStringList{text("parosblokk")} : QStringList());
        if (c.printer < 0) {
            EXPECT_EQ(printedOn.size(), jobs);
        } else {
            ASSERT_EQ(printedOn.size(), jobs + 1);
            EXPECT_EQ(printedOn.last(), QString::number(c.printer));
            if (failure.isEmpty()) {
                const QString pdf = dir.filePath(QStringLiteral("slip%1.pdf").arg(printedOn.size()));
                // simplified() turns line breaks and runs of spaces into single spaces, so a part
                // is found even where the PDF text wraps or is spaced out.
                const QString slip = rpt::testing::pdfText(pdf).simplified();
                for (const QString& part : {QStringLiteral("Havi bérlet"), QStringLiteral("Edző Ede"),
                                            TodayStr(), QString::number(id), QStringLiteral("Edzett Emma"),
                                            text("eblkm1") + QLatin1Char(' ') + text("eblkm2"),
                                            text("eblkha") + QStringLiteral(" %1 / 2024.03.31").arg(left)})
                    EXPECT_TRUE(slip.contains(part)) << part.toStdString() << " in " << slip.toStdString();
                EXPECT_EQ(slip.contains(text("strparos")), c.paired) << slip.toStdString();
                EXPECT_EQ(rpt::testing::pdfInfo(pdf).pages, 1);
            } else {
                // The printer's own reason follows the desk's text after a space.
                EXPECT_EQ(lastMessage(),
                          std::make_pair(0, text("eblk_prnerr") + QStringLiteral(" queue stopped")));
            }
        }
        key(Qt::Key_F7); // out again, for the next case
        // As many exits as entries means the client is outside again; otherwise the next F1 would
        // meet a client who is still inside.
        ASSERT_EQ(entries(id), count(QStringLiteral("kv_kibe_lepesek"),
                                     QStringLiteral("kb_user = ? AND kb_irany = 1"), {id}));
    }
    (void)trainer;
}

// ---- Accelerators
// ------------------------------------------------------------------------------------------

TEST_F(DeskKeysTest, AltWithAButtonsLetterRunsItOnceAlsoAfterABox) {
    // A client's note that starts with this marker comes up as a box when the client is shown; the
    // first client has such a note and the second has none.
    F_Main->PopupMarker = QStringLiteral("!!");
    const int noted = addClient(QStringLiteral("Megjegyzett"), QStringLiteral("Márk"),
                                {{QStringLiteral("u_megjegyzes"), QStringLiteral("!! Bérlete lejár")}});
    const int plain = addClient(QStringLiteral("Sima"), QStringLiteral("Sára"));
    QHash<QString, int> runs;
    for (const char* frame : {"FR_bufelista", "FR_orafoglalas"}) {
        // The counting receiver replaces the frame's own, and the call returns the one it
        // replaced. frame is captured by value because it changes with each turn of the loop,
        // while runs is shared by reference.
        const DeskReceiver before =
            RegisterDeskReceiver(QString::fromLatin1(frame),
                                 [&runs, frame](const DeskHandOver&) { ++runs[QString::fromLatin1(frame)]; });
        // Only the first receiver saved for a frame is kept; saving again would overwrite it with
        // one that a test had put in.
        if (!replaced.contains(QString::fromLatin1(frame)))
            replaced.insert(QString::fromLatin1(frame), before);
    }
    struct Case {
        const char* name;
        int client;
        Qt::Key key;
        const char* frame;
    };
    const Case cases[] = {
        {"sales list, the window active", plain, Qt::Key_I, "FR_bufelista"},
        {"sales list after the client's note", noted, Qt::Key_I, "FR_bufelista"},
        {"room booking after the client's note", noted, Qt::Key_G, "FR_orafoglalas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        boxes.clear();
        // The second and third cases show the same client; forgetting who was shown last makes the
        // note's box come up again in the third.
        desk->LastClientShown = 0;
        F_Main->CurrentClientId = c.client;
        showDesk();
        EXPECT_EQ(boxes.size(), c.client == noted ? 1 : 0);
        alt(c.key);
        EXPECT_EQ(F_Main->ContentFrame, FindForm(QString::fromLatin1(c.frame)));
        // Exactly 1: an accelerator that was lost after the box would give 0, and one that fired
        // twice would give 2.
        EXPECT_EQ(runs.value(QString::fromLatin1(c.frame)), 1);
    }
}

// ---- The search edits
// ---------------------------------------------------------------------------------------

TEST_F(DeskKeysTest, EveryRouteEmptiesTheCategoryAndGroupWithTheirFilter) {
    // The stored bar code has ten digits, while the bar code route below types only 42.
    const int anna = addClient(QStringLiteral("Kovács"), QStringLiteral("Anna"),
                               {{QStringLiteral("u_vonalkod"), QStringLiteral("0000000042")}});
    const int company = addGroup(QStringLiteral("Cég Kft."));
    FR_users->OpenLists();
    FindListLoader(QStringLiteral("FR_ugyfelcsop"), QStringLiteral("OpenList"))();
    // A staff category and a group chosen, as their pop-ups leave them.
    auto choose = [&] {
        // The group is set after the category, so the name list ends up on the group's clients, as
        // the last check of this lambda expects.
        desk->e_az_katname->setText(QStringLiteral("Oktató"));
        desk->e_az_katid->setText(QStringLiteral("5"));
        desk->e_sucsopname->setText(QStringLiteral("Cég Kft."));
        desk->e_sucsopid->setText(QString::number(company));
        // Confirms that filling the edits really set the filters; otherwise the routes would be
        // tested with nothing to empty. ASSERT_EQ returns without a value, so this lambda must not
        // return anything.
        ASSERT_EQ(desk->CategoryCode, QStringLiteral("O"));
        ASSERT_EQ(desk->NameList, desk->ao_ucsopugyf);
    };
    struct Route {
        const char* name;
        std::function<void()> act;
    };
    // Some routes end without a client, such as the id 999999 or the card NOCARD: the edits must
    // be emptied there too, not only when somebody is found.
    const Route routes[] = {
        {"typed id", [&] { enter(desk->e_azonuid, QString::number(anna)); }},
        {"unknown id clears the desk", [&] { enter(desk->e_azonuid, QStringLiteral("999999")); }},
        {"bar code", [&] { enter(desk->e_azon_vonalkod, QStringLiteral("42")); }},
        {"card reader", [&] { desk->CardRead(QStringLiteral("NOCARD")); }},
        {"code search", [&] { enter(desk->e_kodkereso, QString::number(anna)); }},
        {"an unknown quick group number",
         [&] {
             // A known group is entered first so that GroupId is set to it; only then does the
             // unknown number show that a failed search resets it to 0.
             type(desk->e_qs_kategoria, QStringLiteral("b"));
             enter(desk->e_qs_ucsop, QString::number(company));
             ASSERT_EQ(desk->GroupId, company);
             enter(desk->e_qs_ucsop, QStringLiteral("999999"));
         }},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        showDesk();
        choose();
        r.act();
        for (QLineEdit* e :
             {desk->e_az_katname, desk->e_az_katid, desk->e_az_katchr, desk->e_sucsopname, desk->e_sucsopid})
            EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
        // Empty edits are not enough: the ids behind them and the name list have to return to
        // their state without a filter as well, or the next name search would still be narrowed.
        EXPECT_EQ(desk->GroupId, 0);
        EXPECT_EQ(desk->CategoryId, 0);
        EXPECT_EQ(desk->NameList, FR_users->usrQ);
    }
    // The quick category leaves the name list to the category chooser.
    showDesk();
    type(desk->e_qs_kategoria, QStringLiteral("a"));
    EXPECT_EQ(desk->NameList, FR_users->usrQ);
}

} // namespace
