// The desk's entry and its follow-ups: the signature, the follow-up by pass type, the class choice
// with the allowed lateness, the individual ticket's price and the re-choice of a class.

#include "bookinghooks.h"
#include "entryfixture.h"

#include <QScopeGuard>

namespace {

// Runs the desk's entry against a real database: tests plant clients, passes and timetable rows,
// open a connection at a chosen moment with deskAt, and then check both the returned outcome and
// the rows left behind. A request is normally filled from the client's usable passes as a fresh
// Load lists them. After EnterClient the same EntryDesk object remembers the entry and its pass,
// and the trainer's ticket and the class booking draw on that memory, so these steps must run on
// one object and in that order. The reason for a refusal is read from key() or error() right after
// the call.
class EnterClientTest : public EntryTest {
protected:
    // Performs a whole Load on each call, so the pass reflects the database at that moment. The
    // result is a copy, because the load dies with the function. A pass that is not listed records
    // a failure but does not stop the test; the caller then goes on with an empty UsablePass.
    UsablePass selected(EntryDesk& d, int clientId, int passId) {
        const DeskLoad load = d.Load(clientId);
        for (const UsablePass& p : load.passes)
            if (p.passId == passId)
                return p;
        ADD_FAILURE() << "pass " << passId << " not usable";
        return {};
    }
};

TEST_F(EnterClientTest, ARequiredSignatureMissingStopsTheEntryAndAGivenOneIsStoredUnderIt) {
    auto db = deskAt("2024-03-04 10:00:00");
    const int anna = client();
    const int pass = addPass({.owner = anna, .templateId = addTemplate(), .left = 3});
    EntryDesk d(*db, desk);
    EnterRequest r;
    r.clientId = anna;
    r.pass = selected(d, anna, pass);
    r.signatureRequired = true;
    // The missing signature is noticed before anything is written, so the step table stays empty
    // and the pass keeps its 3 occasions for the next attempt.
    EXPECT_EQ(d.EnterClient(r).entryId, 0);
    EXPECT_EQ(d.key(), "emss");
    EXPECT_EQ(count("kv_kibe_lepesek"), 0);

    r.hasSignature = true;
    // The callback receives the id of the entry just made, which lets the signature row point to
    // it. It writes through the same connection as the entry, so a failure can undo both together.
    r.saveSignature = [&](int entryId, QString* error) {
        return db->run(Sql("INSERT INTO kv_alairasok (ala_belepid) VALUES (?)", {entryId}), nullptr, error);
    };
    const EnterOutcome out = d.EnterClient(r);
    ASSERT_NE(out.entryId, 0) << d.key().toStdString() << d.error().toStdString();
    EXPECT_EQ(value("SELECT ala_belepid FROM kv_alairasok").toInt(), out.entryId);
    // The refused attempt took nothing and the successful one took a single occasion: 3 - 1 = 2.
    EXPECT_EQ(leftOn(pass), 2);

    // A signature that cannot be stored undoes the entry.
    ASSERT_EQ(d.ExitClient(anna), EntryDesk::ExitOutcome::Done);
    // Returning false reports the failure, and the text put into error has to arrive unchanged in
    // d.error(). The client was let out just before, since a client still inside would be refused
    // for that reason and the callback would prove nothing.
    r.saveSignature = [](int, QString* error) {
        *error = QStringLiteral("no room for the picture");
        return false;
    };
    EXPECT_EQ(d.EnterClient(r).entryId, 0);
    EXPECT_EQ(d.error(), "no room for the picture");
    // Rows with kb_irany 0 are entries and those with 1 are exits. The one entry counted here is
    // the earlier successful visit, and the 2 occasions show that the undone attempt gave its
    // occasion back.
    EXPECT_EQ(count("kv_kibe_lepesek", "kb_irany = 0"), 1);
    EXPECT_EQ(leftOn(pass), 2);
}

// A pending booking that suits the pass type wins over the automatic choices, and ShowClient is
// what remains when nothing applies. For example, a group class pass with both a pending class and
// autoGroup gets the booking list, and the class choice only once the pending flag is off.
TEST_F(EnterClientTest, TheFollowUpGoesByThePassTypeThePendingBookingsAndTheSettings) {
    auto db = deskAt("2024-03-04 10:00:00");
    struct Case {
        int type;
        // A pending flag counts only with its own kind of pass: the room pass with just a pending
        // class ends at ShowClient, and type 0 does so with all four flags set.
        bool pendingClass, pendingRoom, autoGroup, autoTrainer;
        FollowUp followUp;
        // Expected bookingListClasses: true when the booking list is to show classes. It stays
        // false for the list opened by a room booking and for the other follow-ups.
        bool classes;
    } const cases[] = {
        {GroupClassPass, true, false, true, false, FollowUp::BookingList, true},
        {IndividualRoomPass, false, true, true, true, FollowUp::BookingList, false},
        {IndividualRoomPass, true, false, true, true, FollowUp::ShowClient, false},
        {GroupClassPass, false, false, true, false, FollowUp::ChooseClass, false},
        {GroupClassPass, false, false, false, false, FollowUp::ShowClient, false},
        {PersonalTrainerPass, false, false, false, true, FollowUp::ChooseTrainer, false},
        {TrainerPass, false, false, false, true, FollowUp::ChooseTrainer, false},
        {TrainerPass, false, false, true, false, FollowUp::ShowClient, false},
        {0, true, true, true, true, FollowUp::ShowClient, false},
    };
    const int anna = client();
    EntryDesk d(*db, desk);
    for (const Case& c : cases) {
        // Who is inside follows from the step rows, so deleting them puts Anna outside again.
        // Without this the second case would be refused as a double entry. The passes of earlier
        // cases stay, which is why each case picks its own by id.
        exec("DELETE FROM kv_kibe_lepesek");
        const int pass = addPass({.owner = anna, .templateId = addTemplate({.type = c.type})});
        EnterRequest r;
        r.clientId = anna;
        r.pass = selected(d, anna, pass);
        r.pendingClassBooking = c.pendingClass;
        r.pendingRoomBooking = c.pendingRoom;
        r.autoGroupBooking = c.autoGroup;
        r.autoPersonalTraining = c.autoTrainer;
        const EnterOutcome out = d.EnterClient(r);
        ASSERT_NE(out.entryId, 0) << d.key().toStdString();
        EXPECT_EQ(out.followUp, c.followUp) << c.type;
        EXPECT_EQ(out.bookingListClasses, c.classes) << c.type;
    }
}

// The answer has three values here: 1 for Anna, whose date carries a star, 0 for Béla, whose date
// has none, and 2 when the check was not requested.
TEST_F(EnterClientTest, TheNameDayIsAskedFirstEvenWhenTheEntryIsRefused) {
    auto db = deskAt("2024-03-08 10:00:00");
    // Empties the table first, so the two rows inserted next are the only name days the check can
    // find.
    exec("DELETE FROM kv_nevnapok");
    exec("INSERT INTO kv_nevnapok (nn_nev, nn_date) VALUES ('Anna', '03-08*'), ('Béla', '03-08')");
    const int anna = client(), bela = client("Nagy", "Béla");
    const int t = addTemplate();
    const int pa = addPass({.owner = anna, .templateId = t}),
              pb = addPass({.owner = bela, .templateId = t, .left = 0});
    EntryDesk d(*db, desk);
    EnterRequest r;
    r.clientId = anna;
    r.pass = selected(d, anna, pa);
    r.givenName = "Anna";
    r.checkNameDay = true;
    EXPECT_EQ(d.EnterClient(r).nameDay, 1);
    r.clientId = bela;
    // Only the id is exchanged; the other fields still describe Anna's pass. The helper selected()
    // cannot be used for Béla, because a pass with 0 occasions left is not listed and would be
    // recorded as a failure.
    r.pass.passId = pb;
    r.givenName = "Béla";
    const EnterOutcome refused = d.EnterClient(r);
    // A refused entry still carries a real answer. Had the refusal come before the question, the
    // field would hold 2, as it does below with the check switched off.
    EXPECT_EQ(refused.nameDay, 0);
    EXPECT_EQ(refused.entryId, 0);
    r.checkNameDay = false;
    EXPECT_EQ(d.EnterClient(r).nameDay, 2);
}

TEST_F(EnterClientTest, TheTrainersTicketIsPricedOnTheFirstUseOfThePassOnly) {
    auto db = deskAt("2024-03-04 10:00:00");
    // The trainer's third argument, 7, is the uk_id that TrainerFilter asks for; the last check of
    // this test confirms that the person is found in kw_dolgozok under it.
    const int anna = client(), trainer = client("Edző", "Ede", 7);
    const int pass = addPass({.owner = anna,
                              .templateId = addTemplate({.type = PersonalTrainerPass}),
                              .left = 10,
                              .to = "20240331",
                              .gross = "24990"});
    EntryDesk d(*db, desk);
    for (int visit = 0; visit < 2; ++visit) {
        EnterRequest r;
        r.clientId = anna;
        // Selected anew on each visit, because the first visit lowers the occasions left from 10
        // to 9 and the request should carry the current row.
        r.pass = selected(d, anna, pass);
        r.autoPersonalTraining = true;
        const EnterOutcome out = d.EnterClient(r);
        ASSERT_EQ(out.followUp, FollowUp::ChooseTrainer);
        EXPECT_EQ(EntryDesk::TrainerFilter(PersonalTrainerPass), "uk_id=7");
        // Only the client and the trainer are passed in. The pass and the entry id on the ticket
        // come from what the desk kept of the EnterClient call above, so the ticket has to be
        // written before another entry replaces it.
        const int ticket = d.WriteIndividualTicket(anna, trainer);
        ASSERT_NE(ticket, 0) << d.error().toStdString();
        // The ticket shows the pass as it stood before this visit: 10 left and 0 used at 24990.00
        // on the first, then 9 left and 1 used at 0.00 on the second. CONCAT_WS skips NULL values,
        // so a column left NULL shortens the text and fails the comparison.
        EXPECT_EQ(value("SELECT CONCAT_WS('|', eblk_user, eblk_edzo, eblk_berlet, eblk_osszalk, eblk_aktalk, "
                        "eblk_belepesek, eblk_ervenyes, eblk_ar, eblk_belepesid, eblk_date, eblk_time) "
                        "FROM kv_egyeni_blokk WHERE eblk_id = ?",
                        {ticket}),
                  QStringLiteral("%1|%2|%3|10|%4|%5|2024.03.31|%6|%7|2024-03-04|10:00:00")
                      .arg(anna)
                      .arg(trainer)
                      .arg(pass)
                      .arg(10 - visit)
                      .arg(visit)
                      .arg(visit == 0 ? "24990.00" : "0.00")
                      .arg(out.entryId));
        ASSERT_EQ(d.ExitClient(anna), EntryDesk::ExitOutcome::Done);
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM kw_dolgozok WHERE u_id = ? AND uk_id = 7", {trainer}), "1");
}

TEST_F(EnterClientTest, TodaysClassesAreOfferedUntilTheirStartPlusTheAllowedLateness) {
    const int room =
        exec("INSERT INTO kv_termek (terem_name, terem_orarendben, kv_klubid) VALUES ('Nagyterem', 1, 1)");
    // This room belongs to club 2 and is used by the second timetable of the same week, so only
    // the club can keep its class out of the list.
    const int otherClub =
        exec("INSERT INTO kv_termek (terem_name, terem_orarendben, kv_klubid) VALUES ('Kint', 1, 2)");
    // 2024-03-06 is the Wednesday (weekday 2) of ISO week 10.
    const int tt = exec(
        "INSERT INTO kv_orarendek (or_year, or_week, or_terem, kv_klubid) VALUES (2024, 10, ?, 1)", {room});
    const int tt2 =
        exec("INSERT INTO kv_orarendek (or_year, or_week, or_terem) VALUES (2024, 10, ?)", {otherClub});
    const int ot = exec("INSERT INTO kv_oratipus (ot_name) VALUES ('Jóga')");
    const int ten =
        exec("INSERT INTO kv_hetiorarend (ho_orarendid, ho_nap, ho_idopont_tol, ho_idopont_ig, ho_oratipus, "
             "ho_ferohely, ho_szabad) VALUES (?, 2, '1000', '1100', ?, 12, 5)",
             {tt, ot});
    // The noon class has no free place and no class type, and it must be listed all the same; its
    // missing type reads as an empty name further down.
    const int noon =
        exec("INSERT INTO kv_hetiorarend (ho_orarendid, ho_nap, ho_idopont_tol, ho_idopont_ig, ho_szabad) "
             "VALUES (?, 2, '1200', '1300', 0)",
             {tt});
    // Two classes that must not appear: one on Thursday (day 3) in the right timetable, and one on
    // the right Wednesday in the other club's timetable.
    exec("INSERT INTO kv_hetiorarend (ho_orarendid, ho_nap, ho_idopont_tol, ho_idopont_ig) VALUES (?, 3, "
         "'1000', "
         "'1100'), (?, 2, '1000', '1100')",
         {tt, tt2});
    struct Case {
        const char* moment;
        QList<int> classes;
    } const cases[] = {
        {"2024-03-06 09:00:00", {ten, noon}},
        {"2024-03-06 10:14:59", {ten, noon}},
        {"2024-03-06 10:15:00", {noon}},
        {"2024-03-06 12:30:00", {}},
    };
    // With 15 minutes allowed, the ten o'clock class is offered at 10:14:59 and gone at 10:15:00,
    // so the limit itself is already too late. At 12:30 the noon class has passed 12:15 as well,
    // and the list is empty.
    for (const Case& c : cases) {
        auto db = deskAt(c.moment);
        EntryDesk d(*db, desk);
        DataSet q;
        const int n = d.OpenTodaysClasses(q, 15);
        QList<int> ids;
        for (q.first(); !q.eof(); q.next())
            ids << q.toInt("ho_id");
        EXPECT_EQ(ids, c.classes) << c.moment;
        EXPECT_EQ(n, c.classes.size());
        // An empty list is reported through the key, while a list with rows leaves the key empty.
        EXPECT_EQ(d.key(), c.classes.isEmpty() ? "noortw" : "") << c.moment;
        if (!c.classes.isEmpty()) {
            q.first();
            EXPECT_EQ(q.str("tol") + q.str("ot_name"), ids.first() == ten ? "10:00Jóga" : "12:00");
        }
    }
}

// A day's classes are those of its ISO week and week-year: 29 December 2025 is the Monday of week 1 of
// 2026, 1 January 2027 the Friday of week 53 of 2026; the week of that number in the day's calendar year
// is another week.
TEST_F(EnterClientTest, TheClassesOfADayAtTheTurnOfTheYearAreThoseOfItsIsoWeek) {
    const int room =
        exec("INSERT INTO kv_termek (terem_name, terem_orarendben, kv_klubid) VALUES ('Nagyterem', 1, 1)");
    struct Case {
        const char* moment;
        int calendarYear, isoYear, week, weekday;
    } const cases[] = {{"2025-12-29 08:00:00", 2025, 2026, 1, 0}, {"2027-01-01 08:00:00", 2027, 2026, 53, 4}};
    for (const Case& c : cases) {
        QList<int> classes;
        // The ISO year goes first, so classes.first() is the class expected below. The second
        // class has the same week number and weekday under the calendar year and would be picked
        // by a query using the plain year.
        for (int year : {c.isoYear, c.calendarYear}) {
            const int tt =
                exec("INSERT INTO kv_orarendek (or_year, or_week, or_terem, kv_klubid) VALUES (?, ?, ?, 1)",
                     {year, c.week, room});
            classes << exec("INSERT INTO kv_hetiorarend (ho_orarendid, ho_nap, ho_idopont_tol, ho_idopont_ig, "
                            "ho_ferohely, ho_szabad) VALUES (?, ?, '1000', '1100', 10, 10)",
                            {tt, c.weekday});
        }
        auto db = deskAt(c.moment);
        EntryDesk d(*db, desk);
        DataSet q;
        EXPECT_EQ(d.OpenTodaysClasses(q, 15), 1) << c.moment;
        // Read without a call to first(): the set already stands on its first row after opening.
        // The rows of the first case remain during the second, but their week number 1 cannot be
        // mistaken for 53.
        EXPECT_EQ(q.toInt("ho_id"), classes.first()) << c.moment;
    }
}

TEST_F(EnterClientTest, AChosenClassIsBookedOnceOnTheEntryThroughTheBookingsHook) {
    auto db = deskAt("2024-03-06 09:00:00");
    const int anna = client();
    const int pass = addPass({.owner = anna, .templateId = addTemplate({.type = GroupClassPass})});
    QList<QList<int>> booked;
    QList<int> printed;
    const int fullClass = 9;
    // The hooks are shared beyond this test, and the lambdas set below refer to its local
    // variables. The saved copy is put back by the scope guard even when an ASSERT leaves the test
    // early, so no later call reaches dead variables.
    const BookingHooks before = EntryBookingHooks();
    EntryBookingHooks().bookClassFromEntry = [&](DbConnection&, const DeskInfo&, int cls, int who, int p,
                                                 int e) {
        booked << QList<int>{cls, who, p, e};
        EntryClassBooking answer;
        answer.full = cls == fullClass;
        answer.bookingId = answer.full ? 0 : 77;
        return answer;
    };
    EntryBookingHooks().printBookingSlip = [&](int id) { printed << id; };
    const auto unset = qScopeGuard([before] { EntryBookingHooks() = before; });
    EntryDesk d(*db, desk);
    // Nothing pending before an entry.
    EXPECT_EQ(d.BookChosenClass(5, 3, anna), EntryDesk::ClassBooking::Nothing);
    EnterRequest r;
    r.clientId = anna;
    r.pass = selected(d, anna, pass);
    r.autoGroupBooking = true;
    const EnterOutcome out = d.EnterClient(r);
    ASSERT_EQ(out.followUp, FollowUp::ChooseClass);
    // Listed without a free place, below none, or found full when booked: the pass stays for another
    // class.
    for (const auto& [cls, listed] : {std::pair{5, 0}, std::pair{5, -2}, std::pair{fullClass, 3}}) {
        EXPECT_EQ(d.BookChosenClass(cls, listed, anna), EntryDesk::ClassBooking::NoFreePlace) << cls << listed;
        EXPECT_EQ(d.key(), "noszabad");
    }
    // Three refusals but a single call of the hook: with 0 or -2 listed places the desk refuses by
    // itself, and only class 9, listed with 3, is found full by the booking.
    EXPECT_EQ(booked, (QList<QList<int>>{{fullClass, anna, pass, out.entryId}}));
    booked.clear();
    EXPECT_EQ(d.BookChosenClass(6, 2, anna), EntryDesk::ClassBooking::Booked);
    EXPECT_EQ(booked, (QList<QList<int>>{{6, anna, pass, out.entryId}}));
    // The id 77 returned by the booking hook is handed on to the slip printer. A list of exactly
    // one id also shows that none of the refused attempts printed.
    EXPECT_EQ(printed, QList<int>{77});
    // One entry books one class.
    EXPECT_EQ(d.BookChosenClass(7, 2, anna), EntryDesk::ClassBooking::Nothing);
    EXPECT_EQ(booked.size(), 1);
}

TEST_F(EnterClientTest, TheRechoiceOfAClassGoesToTheClientsOwnCurrentEntry) {
    auto db = deskAt("2024-03-06 09:00:00");
    const int anna = client(), bela = client("Nagy", "Béla");
    const int classPass = addPass({.owner = anna, .templateId = addTemplate({.type = GroupClassPass})});
    const int plainPass = addPass({.owner = bela, .templateId = addTemplate()});
    EntryDesk d(*db, desk);
    EXPECT_EQ(d.RechooseClass(0), EntryDesk::Rechoice::NoClient);
    EXPECT_EQ(d.key(), "uf_aum");
    // Anna is not inside yet, and having no current entry gives the same answer as an entry on
    // another kind of pass.
    EXPECT_EQ(d.RechooseClass(anna), EntryDesk::Rechoice::NotGroupClass);
    EXPECT_EQ(d.key(), "bp_cscsop");

    // These entries are written past the desk object, which therefore remembers nothing of them.
    // RechooseClass has to find the client's entry in the database and then fill the memo that
    // BookChosenClass works from.
    EntryRecords rec(*db, desk);
    const int annaEntry = rec.RecordEntry(anna, classPass, 1);
    ASSERT_NE(rec.RecordEntry(bela, plainPass, 1), 0); // the desk's last entry is Béla's
    EXPECT_EQ(d.RechooseClass(bela), EntryDesk::Rechoice::NotGroupClass);
    ASSERT_EQ(d.RechooseClass(anna), EntryDesk::Rechoice::ChooseClass);
    EXPECT_EQ(d.memo().entryId, annaEntry);
    EXPECT_EQ(d.memo().pendingClassPass, classPass);
    // A booking made on the pass since his entry stops a second one; one from before does not.
    exec("INSERT INTO kv_foglalas (f_user, f_berlet, f_aktdate) VALUES (?, ?, '2024-03-06 08:59:59')",
         {anna, classPass});
    EXPECT_EQ(d.RechooseClass(anna), EntryDesk::Rechoice::ChooseClass);
    // The entry was made at 09:00:00. The earlier booking at 08:59:59 left the choice open; this
    // one on the same pass, two seconds later, closes it.
    exec("INSERT INTO kv_foglalas (f_user, f_berlet, f_aktdate) VALUES (?, ?, '2024-03-06 09:00:01')",
         {anna, classPass});
    EXPECT_EQ(d.RechooseClass(anna), EntryDesk::Rechoice::BookedSince);
    EXPECT_EQ(d.key(), "bp_fogar");
}

} // namespace
