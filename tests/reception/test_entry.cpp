// The entry road on the database: usable passes, the desk's load, the peak test, entry and exit
// records with the people inside, the take-back, two desks at once and lost connections.

#include "entryfixture.h"
#include "killhelper.h"

#include <set>

namespace {

// Checks the reading and writing sides of the desk by comparing whole results: sets of pass ids,
// rows joined into one text, and row counts. EntryDesk lists the usable passes, loads the client's
// state and lets him out, while EntryRecords writes entries and takes them back. Who is inside
// follows from the step rows, so tests can plant past visits directly or put a client outside by
// deleting rows. Further tests run two operations at once on separate connections, or repeat one
// operation with the connection cut at successive points. Pass ids are compared as sets, so the
// order of the list does not matter.
std::set<int> PassIds(const std::vector<UsablePass>& rows) {
    std::set<int> ids;
    for (const UsablePass& p : rows)
        ids.insert(p.passId);
    return ids;
}

// The returned pointer leads into the vector of the given load and is valid only as long as that
// load lives. It is null when the pass is not listed, so callers check it before use.
const UsablePass* Find(const DeskLoad& d, int passId) {
    for (const UsablePass& p : d.passes)
        if (p.passId == passId)
            return &p;
    return nullptr;
}

// Fourteen passes are planted and eight of them are usable. Each of the others fails on one point:
// its owner, its group, its dates, its occasions or its state.
TEST_F(EntryTest, UsablePassesAreHisOwnHisGroupsCommonAndHisOwnGroupPassesStillValid) {
    auto db = deskAt("2024-03-04 10:00:00");
    const int anna = client(), bela = client("Nagy", "Béla");
    const int g3 = group(), g5 = group(), g9 = group();
    member(anna, g3);
    member(anna, g5);
    member(bela, g3);
    const int t = addTemplate();
    const int own = addPass({.owner = anna, .templateId = t});
    addPass({.owner = bela, .group = g3, .templateId = t}); // another member's pass of his group
    // A group pass without an owner is common to the members, unlike the one above it, which
    // belongs to another member and stays his.
    const int common3 = addPass({.group = g3, .templateId = t});
    const int common5 = addPass({.group = g5, .templateId = t});
    const int ownInGroup = addPass({.owner = anna, .group = g3, .templateId = t});
    addPass({.group = g9, .templateId = t});                     // not his group
    addPass({.owner = bela, .templateId = t});                   // another client's
    addPass({.owner = anna, .templateId = t, .to = "20240303"}); // ran out yesterday
    // The last day still counts: the pass ends on 4 March, the very day of the test, whereas the
    // one that ended on 3 March is out.
    const int lastDay = addPass({.owner = anna, .templateId = t, .to = "20240304"});
    // With 0 days the end date has no effect, so this pass is usable although the date lies in
    // 2020.
    const int noDays = addPass({.owner = anna, .templateId = t, .days = 0, .to = "20200101"});
    addPass({.owner = anna, .templateId = t, .left = 0}); // used up
    // A total of 0 means no occasion limit. Its 0 left is therefore no sign of a used-up pass, as
    // it is for the pass two lines above.
    const int unlimited = addPass({.owner = anna, .templateId = t, .total = 0, .left = 0});
    addPass({.owner = anna, .templateId = t, .state = 2}); // cancelled
    // A pass that starts tomorrow is listed too; the start date does not keep it out of the list.
    const int later = addPass({.owner = anna, .templateId = t, .from = "20240305"});

    EntryDesk d(*db, desk);
    std::vector<UsablePass> rows;
    EXPECT_EQ(d.BuildUsablePasses(anna, &rows), 8) << d.error().toStdString();
    EXPECT_EQ(PassIds(rows),
              (std::set<int>{own, common3, common5, ownInGroup, lastDay, noDays, unlimited, later}));
    // The rows stand in the shared table for him alone; a rebuild replaces them.
    EXPECT_EQ(count("kv_user_berlet", "ub_belepo = ?", {anna}), 8);
    exec("UPDATE kv_berletek SET b_allapot = 2 WHERE b_id = ?", {own});
    // Eight less the cancelled pass makes 7. The stored rows must also number 7, not 15, which
    // shows that the rebuild removes the old ones.
    EXPECT_EQ(d.BuildUsablePasses(anna), 7);
    EXPECT_EQ(count("kv_user_berlet", "ub_belepo = ?", {anna}), 7);
}

// A load rewrites the client's listed passes only when they no longer are his usable ones; an unchanged
// list is read and nothing is written. Each change is made between two loads through either road (the
// desk's load and the plain rebuild), and the second load must leave the rows a fresh build would.
TEST_F(EntryTest, TheListedPassesAreRewrittenOnlyWhenTheyChanged) {
    struct Change {
        const char* name;
        // Gets Anna, her own limited pass and the group. It runs between the two loads and changes
        // the tables directly, so the desk is not told of the change.
        std::function<void(int client, int pass, int group)> apply;
        // Whether the second load has to write. An occasion taken does not require it, because the
        // occasions left are not among the stored values compared here and the load still shows
        // the current number.
        bool rewrites;
    };
    const std::vector<Change> changes = {
        {"nothing", [](int, int, int) {}, false},
        {"an occasion taken (left 10 to 9)",
         [](int, int pass, int) { exec("UPDATE kv_berletek SET b_akt_alk = 9 WHERE b_id = ?", {pass}); },
         false},
        {"a rewrite by another client's load", [](int, int, int) {}, false},
        {"a new pass",
         [](int client, int pass, int) {
             exec("INSERT INTO kv_berletek (b_minta, b_user, b_alkalmak, b_akt_alk, b_napok, b_tol, b_ig) "
                  "SELECT b_minta, ?, 10, 10, 30, '20000101', '20991231' FROM kv_berletek WHERE b_id = ?",
                  {client, pass});
         },
         true},
        {"used up",
         [](int, int pass, int) { exec("UPDATE kv_berletek SET b_akt_alk = 0 WHERE b_id = ?", {pass}); },
         true},
        {"expired",
         [](int, int pass, int) { exec("UPDATE kv_berletek SET b_ig = '20240303' WHERE b_id = ?", {pass}); },
         true},
        {"cancelled",
         [](int, int pass, int) { exec("UPDATE kv_berletek SET b_allapot = 2 WHERE b_id = ?", {pass}); },
         true},
        {"left the group",
         [](int client, int, int group) {
             exec("DELETE FROM kv_ucsusers WHERE uu_userid = ? AND uu_ucsop = ?", {client, group});
         },
         true},
        {"occasions changed",
         [](int, int pass, int) { exec("UPDATE kv_berletek SET b_alkalmak = 12 WHERE b_id = ?", {pass}); },
         true},
        {"the seller's login in another case",
         [](int, int pass, int) { exec("UPDATE kv_berletek SET b_login = 'RECEPT' WHERE b_id = ?", {pass}); },
         true},
        {"a listed row lost",
         [](int, int pass, int) { exec("DELETE FROM kv_user_berlet WHERE ub_berletid = ?", {pass}); }, true},
        {"a row of another club's desk",
         [](int, int pass, int) {
             exec("UPDATE kv_user_berlet SET kv_klubid = 2 WHERE ub_berletid = ?", {pass});
         },
         true},
    };
    auto db = deskAt("2024-03-04 10:00:00");
    for (const bool viaLoad : {true, false}) {
        for (const Change& c : changes) {
            const std::string where = std::string(c.name) + (viaLoad ? " (load)" : " (rebuild)");
            // Every change runs from a clean list, once by each road. The clients of earlier runs
            // stay behind, but new ones are made each time, so the old ones do not disturb the
            // result.
            exec("DELETE FROM kv_user_berlet; DELETE FROM kv_berletek; DELETE FROM kv_ucsusers");
            const int anna = client(), bela = client("Nagy", "Béla");
            const int g = group();
            member(anna, g);
            member(bela, g);
            const int t = addTemplate();
            const int own = addPass({.owner = anna, .templateId = t});
            // Gives the pass a login in lower case, so that the later change to 'RECEPT' differs
            // in case alone. A comparison that ignores case would miss it and leave the old text
            // in the list.
            exec("UPDATE kv_berletek SET b_login = 'recept'");
            addPass({.owner = anna, .templateId = t, .total = 0, .left = 0});
            addPass({.group = g, .templateId = t});
            EntryDesk d(*db, desk);
            // One load by the road under test, giving back the passes shown. Both branches also
            // check for an error, since a failed load that wrote nothing could otherwise pass as
            // an unchanged list.
            auto load = [&] {
                if (viaLoad) {
                    const DeskLoad l = d.Load(anna);
                    EXPECT_TRUE(l.ok) << where << l.error.toStdString();
                    return l.passes;
                }
                std::vector<UsablePass> rows;
                d.BuildUsablePasses(anna, &rows);
                EXPECT_TRUE(d.error().isEmpty()) << where << d.error().toStdString();
                return rows;
            };
            // This first load stores the list that the change then makes stale or leaves valid.
            // Its three passes are the limited one, the one without a limit and the group's common
            // one.
            ASSERT_EQ(load().size(), 3u) << where;
            // This change needs a database connection, which apply does not receive, so it is made
            // here and its entry in the table does nothing. Béla's rebuild lists the shared group
            // pass for him and must leave Anna's rows as they are.
            if (std::string(c.name) == "a rewrite by another client's load")
                EntryDesk(*db, desk).BuildUsablePasses(bela);
            c.apply(anna, own, g);

            // Used here as a recorder: armed with an empty kill point, it lets the load run
            // through and notes the points passed.
            kvtest::KillSwitch watch(*db);
            watch.arm({});
            const std::vector<UsablePass> shown = load();
            watch.disarm();
            int writes = 0;
            // Only the points before a statement are counted, so that a statement is counted once.
            // Whatever does not begin with "select" counts as a write, which includes the
            // statements that open and close a transaction.
            for (const kvtest::KillPoint& p : watch.passed())
                if (p.at == kvtest::KillAt::BeforeStatement &&
                    !p.statement.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
                    ++writes;
            if (c.rewrites)
                EXPECT_GE(writes, 2) << where; // the delete and the insert, in their unit
            else
                EXPECT_EQ(writes, 0) << where;

            // What a fresh build lists, shown and stored alike.
            const QString stored = value(
                "SELECT GROUP_CONCAT(CONCAT_WS('|', ub_berletid, ub_alkalmak, ub_ig, ub_login, kv_klubid) "
                "ORDER BY ub_berletid) FROM kv_user_berlet WHERE ub_belepo = ?",
                {anna});
            // Anna's rows are deleted first and a new EntryDesk does the work, so this build can
            // rely neither on the stored list nor on anything remembered. The stored rows were
            // read before this, as the build replaces them.
            const std::vector<UsablePass> fresh = [&] {
                exec("DELETE FROM kv_user_berlet WHERE ub_belepo = ?", {anna});
                std::vector<UsablePass> rows;
                EntryDesk(*db, desk).BuildUsablePasses(anna, &rows);
                return rows;
            }();
            EXPECT_EQ(stored, value("SELECT GROUP_CONCAT(CONCAT_WS('|', ub_berletid, ub_alkalmak, ub_ig, "
                                    "ub_login, kv_klubid) ORDER BY ub_berletid) FROM kv_user_berlet "
                                    "WHERE ub_belepo = ?",
                                    {anna}))
                << where;
            EXPECT_EQ(PassIds(shown), PassIds(fresh)) << where;
            for (const UsablePass& p : shown) {
                // The stored list does not settle the occasions left, so they are compared with
                // the pass itself: after the occasion taken, both must say 9. Where the change
                // removed the pass from the list, there is nothing to compare.
                if (p.passId == own) {
                    EXPECT_EQ(p.left, leftOn(own)) << where;
                }
            }
        }
    }
}

TEST_F(EntryTest, TheLoadCarriesTheGroupLimitOfTheGroupsPassOnlyAndTheClientsState) {
    auto db = deskAt("2024-03-20 10:00:00");
    const int anna = client(), bela = client("Nagy", "Béla");
    // The group has a monthly limit of 8 and asks for a signature; the load must bring both to the
    // desk.
    const int g = group(8, true);
    member(anna, g);
    member(bela, g);
    const int t = addTemplate();
    const int groupPass = addPass({.group = g, .templateId = t, .total = 100, .left = 100});
    const int personal = addPass({.owner = anna, .templateId = t});
    // 8 occasions of this month on the group's pass (5 + 3), one of last month that does not count.
    row(anna, 0, "20240302", "080000", groupPass, 5);
    // Every planted entry is closed by an exit, so the client counts as outside in the load below.
    row(anna, 1, "20240302", "090000");
    row(anna, 0, "20240310", "080000", groupPass, 3);
    row(anna, 1, "20240310", "090000");
    // These 4 occasions of 28 February would raise the month's use from 8 to 12 if they were
    // counted.
    row(anna, 0, "20240228", "080000", groupPass, 4);
    row(anna, 1, "20240228", "090000");
    exec("UPDATE kv_users SET u_egyenleg = -500 WHERE u_id = ?", {anna});

    EntryDesk d(*db, desk);
    const DeskLoad load = d.Load(anna);
    ASSERT_TRUE(load.ok) << load.error.toStdString();
    ASSERT_EQ(load.passes.size(), 2u);
    const UsablePass* gp = Find(load, groupPass);
    const UsablePass* pp = Find(load, personal);
    ASSERT_TRUE(gp && pp);
    EXPECT_EQ(gp->groupLimit, 8);
    EXPECT_EQ(gp->groupUsed, 8);
    // With 8 used of 8 the limit is reached and the group's pass is blocked. The personal pass of
    // the same client stays open, because the limit belongs to the group's pass and not to the
    // person.
    EXPECT_FALSE(EntryRule(gp, load.client, Clock::now(), load.peakNow).f1Enabled());
    EXPECT_TRUE(EntryRule(pp, load.client, Clock::now(), load.peakNow).f1Enabled());
    EXPECT_TRUE(load.client.signatureRequired);
    EXPECT_FALSE(load.client.inside);
    EXPECT_TRUE(load.exit.balance.isNegative());
    EXPECT_FALSE(ExitRule(load.exit).allowed);
    // One fewer occasion used this month: the group's pass lets him in again.
    exec("UPDATE kv_kibe_lepesek SET kb_dec_alk = 2 WHERE kb_datum = '20240310' AND kb_irany = 0");
    // Now 5 + 2 = 7 occasions, one below the limit. The temporary load lives until the end of the
    // whole expression, so the pointer from Find is still valid when the rule reads it.
    EXPECT_TRUE(EntryRule(Find(d.Load(anna), groupPass), load.client, Clock::now(), false).f1Enabled());
}

// The end is inclusive to the minute: with a period until 19:00, the moment 19:00:59 is still peak
// and 19:01:00 is not.
TEST_F(EntryTest, ThePeakTestRunsOnTheServersClockWithBothEndsInside) {
    // Days count from Monday as 0 to Sunday as 6, and times are written as hours and minutes
    // without a colon. The third period ends before it starts and is not taken to run over
    // midnight.
    exec("INSERT INTO kv_csucsidok (csucs_day, csucs_tol, csucs_ig) VALUES (0, '1800', '1900'), (6, '1700', "
         "'2000'), "
         "(2, '1900', '1800')");
    struct Case {
        const char* moment;
        bool peak;
    } const cases[] = {
        {"2024-03-04 18:00:00", true}, // Monday
        {"2024-03-04 19:00:59", true},  {"2024-03-04 19:01:00", false},
        {"2024-03-04 17:59:00", false}, {"2024-03-10 17:00:00", true}, // Sunday: DAYOFWEEK 1 is day 6
        {"2024-03-10 20:00:00", true},  {"2024-03-10 20:01:00", false},
        {"2024-03-09 18:00:00", false}, // Saturday
        {"2024-03-06 18:30:00", false}, // a period from 19:00 to 18:00 never runs
    };
    for (const Case& c : cases) {
        auto db = deskAt(c.moment);
        // The workstation's clock says otherwise: the server's decides.
        Clock::setFixed(QDateTime(QDate(2024, 3, 4), QTime(18, 30)));
        EntryDesk d(*db, desk);
        // Starts as true so that the check below proves the call has cleared it. Without the flag
        // a failed query could not be told from a time that is not peak.
        bool failed = true;
        EXPECT_EQ(d.IsPeakTime(&failed), c.peak) << c.moment;
        EXPECT_FALSE(failed);
    }
}

// The refusals come first and must leave the step table empty, so the single entry checked
// afterwards starts from untouched passes.
TEST_F(EntryTest, AnEntryTakesItsOccasionsOnceAndPutsTheClientInside) {
    auto db = deskAt("2024-03-04 10:00:00");
    const int anna = client();
    const int t = addTemplate();
    const int one = addPass({.owner = anna, .templateId = t, .left = 1});
    const int unlimited = addPass({.owner = anna, .templateId = t, .total = 0, .left = 0, .used = 6});
    const int two = addPass({.owner = anna, .templateId = t, .left = 2});
    EntryRecords r(*db, desk);

    // Three occasions are asked of a pass with 2 left. The entry is refused as a whole and does
    // not take the two that are there.
    EXPECT_EQ(r.RecordEntry(anna, two, 3), 0);
    EXPECT_EQ(r.key(), "e_negalk");
    EXPECT_EQ(r.RecordEntry(0, two, 1), 0);
    EXPECT_EQ(r.key(), "eno_bekiu");
    EXPECT_EQ(r.RecordEntry(anna, 0, 1), 0);
    EXPECT_EQ(r.key(), "e_bekibid");
    EXPECT_EQ(count("kv_kibe_lepesek"), 0);

    const int entry = r.RecordEntry(anna, one, 1);
    ASSERT_NE(entry, 0) << r.key().toStdString() << r.error().toStdString();
    // The row keeps the state of the pass after the entry: 0 of 10 left, with 1 occasion taken.
    // The date and the time are those of the connection's moment.
    EXPECT_EQ(
        value("SELECT CONCAT_WS('|', kb_irany, kb_datum, kb_idopont, kb_berlet, kb_berl_alk, kb_berl_ossz, "
              "kb_dec_alk, kv_klubid, kb_login) FROM kv_kibe_lepesek WHERE kb_id = ?",
              {entry}),
        QStringLiteral("0|20240304|100000|%1|0|10|1|1|recept").arg(one));
    EXPECT_EQ(leftOn(one), 0);
    // The people inside are given as the pass and the entry id, so this also ties the client to
    // the row just written.
    EXPECT_EQ(inside(anna), QStringLiteral("%1|%2").arg(one).arg(entry));
    EXPECT_EQ(value("SELECT u_lastlogin FROM kv_users WHERE u_id = ?", {anna}), "2024-03-04 10:00:00");
    EntryDesk d(*db, desk);
    EXPECT_EQ(PassIds(d.Load(anna).passes), (std::set<int>{unlimited, two})); // the used-up pass dropped out
    // Inside: a second entry is refused.
    EXPECT_EQ(r.RecordEntry(anna, two, 1), 0);
    EXPECT_EQ(r.key(), "am_inclub");

    // Out and in again on the pass without an occasion limit.
    ASSERT_EQ(d.ExitClient(anna), EntryDesk::ExitOutcome::Done) << d.error().toStdString();
    EXPECT_EQ(inside(anna), "");
    const int second = r.RecordEntry(anna, unlimited, 2);
    ASSERT_NE(second, 0);
    EXPECT_EQ(
        value("SELECT CONCAT(kb_berl_alk, '|', kb_berl_ossz) FROM kv_kibe_lepesek WHERE kb_id = ?", {second}),
        "0|0");
    // Without a limit the occasions left stay at 0, and only the count of entries grows. It grows
    // by the occasions taken and not by one: 6 + 2 = 8.
    EXPECT_EQ(
        value("SELECT CONCAT(b_akt_alk, '|', b_osszbelep) FROM kv_berletek WHERE b_id = ?", {unlimited}),
        "0|8");
}

// The exit is tried before the entry, during the visit and again after it. Only the middle one may
// write a row.
TEST_F(EntryTest, AnExitNeedsTheClientInsideAndTakesTheMoneyRowsOfTheVisit) {
    auto db = deskAt("2024-03-04 10:00:00");
    const int anna = client(), bela = client("Nagy", "Béla");
    const int pass = addPass({.owner = anna, .templateId = addTemplate()});
    EntryDesk d(*db, desk);
    EXPECT_EQ(d.ExitClient(anna), EntryDesk::ExitOutcome::NotInside);
    EXPECT_EQ(d.key(), "am_ninclub");
    EXPECT_EQ(count("kv_kibe_lepesek"), 0);

    ASSERT_NE(EntryRecords(*db, desk).RecordEntry(anna, pass, 1), 0);
    // Cash items booked for him while he is inside become money rows of his visit; Béla's do not.
    exec("INSERT INTO kv_penztarak (pz_id, pz_name) VALUES (90, 'P') ON DUPLICATE KEY UPDATE pz_name = 'P'");
    // The cash items below refer to register 90 and its opening 91. The duplicate clause lets both
    // inserts succeed when these ids already exist.
    exec("INSERT INTO kv_pzaras (pz_id, pz_penztar) VALUES (91, 90) ON DUPLICATE KEY UPDATE pz_penztar = 90");
    for (int who : {anna, anna, bela})
        exec("INSERT INTO kv_ptetel (pt_uid, pt_cash, pt_type, pt_okid, pt_penztar, pt_nyitasid) "
             "VALUES (?, 1500, 2, 7, 90, 91)",
             {who});
    const DeskLoad load = d.Load(anna);
    // Two items of 1500 for Anna make 3000; counting Béla's item too would give 4500.
    EXPECT_EQ(load.visitSum, Money::fromInt(3000));
    EXPECT_TRUE(load.client.inside);
    EXPECT_TRUE(ExitRule(load.exit).allowed);
    EXPECT_EQ(value("SELECT COUNT(*) FROM kw_penzmozgas WHERE pi_uid = ? AND ptyp_name <> ''", {anna}), "2");

    ASSERT_EQ(d.ExitClient(anna), EntryDesk::ExitOutcome::Done);
    // The exit clears the money rows of the visit together with writing its own row, so the next
    // visit starts without them.
    EXPECT_EQ(count("kv_penz_info", "pi_uid = ?", {anna}), 0);
    // An exit row carries pass 0; the pass used stands on the entry row alone.
    EXPECT_EQ(count("kv_kibe_lepesek", "kb_irany = 1 AND kb_user = ? AND kb_berlet = 0", {anna}), 1);
    EXPECT_EQ(inside(anna), "");
    EXPECT_EQ(d.ExitClient(anna), EntryDesk::ExitOutcome::NotInside);
}

TEST_F(EntryTest, TwoDesksEnteringOneClientOnOnePassWriteOneRowAndTakeOneOccasion) {
    const int anna = client();
    const int pass = addPass({.owner = anna, .templateId = addTemplate(), .left = 5});
    // The race is repeated because one run may happen not to overlap. The pass is not refilled
    // between rounds, so the occasions left fall from 4 after the first to 0 after the fifth.
    for (int round = 0; round < 5; ++round) {
        // Puts Anna outside again for the next round; otherwise both desks would be refused and
        // neither could win.
        exec("DELETE FROM kv_kibe_lepesek WHERE kb_user = ?", {anna});
        Tried first, second;
        atOnce(enter(anna, pass, &first), enter(anna, pass, &second));
        EXPECT_EQ((first.id != 0) + (second.id != 0), 1) << round;
        // Either desk may win, so the reason is taken from the one that lost. It must be that the
        // client is already inside, since the pass still had an occasion for both.
        EXPECT_EQ(first.id != 0 ? second.key : first.key, "am_inclub");
        EXPECT_EQ(count("kv_kibe_lepesek", "kb_user = ?", {anna}), 1);
        EXPECT_EQ(leftOn(pass), 4 - round);
    }
}

TEST_F(EntryTest, TwoMembersOnAGroupPassWithOneOccasionLeftOneEntersTheOtherIsRefused) {
    const int anna = client(), bela = client("Nagy", "Béla");
    const int g = group();
    member(anna, g);
    member(bela, g);
    const int pass = addPass({.group = g, .templateId = addTemplate(), .left = 1});
    Tried first, second;
    atOnce(enter(anna, pass, &first), enter(bela, pass, &second));
    EXPECT_EQ((first.id != 0) + (second.id != 0), 1);
    // The two are different people, so being inside does not stop the second. The last occasion
    // does, and its check must hold against an entry made at the same moment on another
    // connection.
    EXPECT_EQ(first.id != 0 ? second.key : first.key, "e_negalk");
    EXPECT_EQ(count("kv_kibe_lepesek"), 1);
    EXPECT_EQ(leftOn(pass), 0);
    EXPECT_EQ(value("SELECT b_osszbelep FROM kv_berletek WHERE b_id = ?", {pass}), "1");
}

TEST_F(EntryTest, EveryEntryUnitIsDoneWhollyOnceAtEveryKillPoint) {
    auto db = deskAt("2024-03-04 10:00:00");
    const int anna = client(), bela = client("Nagy", "Béla");
    const int pass = addPass({.owner = anna, .templateId = addTemplate(), .left = 5});
    EntryRecords records(*db, desk);
    EntryDesk d(*db, desk);
    int lastEntry = 0;
    DeskLoad loaded;
    // Sums up the database in seven figures, in this order: step rows, occasions left, people
    // inside, signatures, money rows, take-back records and listed passes. The before and after
    // texts of the cases are written in the same order.
    const auto state = [&] {
        return value(
            "SELECT CONCAT((SELECT COUNT(*) FROM kv_kibe_lepesek), '|', (SELECT b_akt_alk FROM kv_berletek "
            "WHERE b_id = ?), '|', (SELECT COUNT(*) FROM kv_bentlevok), '|', (SELECT COUNT(*) FROM "
            "kv_alairasok), '|', (SELECT COUNT(*) FROM kv_penz_info), '|', (SELECT COUNT(*) FROM "
            "kv_kibe_storno), '|', (SELECT COUNT(*) FROM kv_user_berlet))",
            {pass});
    };
    const auto reset = [&] {
        exec("DELETE FROM kv_kibe_lepesek; DELETE FROM kv_bentlevok; DELETE FROM kv_alairasok; "
             "DELETE FROM kv_penz_info; DELETE FROM kv_kibe_storno; DELETE FROM kv_user_berlet");
        // Touches all rows, which is enough because this test has a single pass. Its counts must
        // be restored too, or each run would begin one occasion lower than the last.
        exec("UPDATE kv_berletek SET b_akt_alk = 5, b_osszbelep = 0");
    };
    // Plants a finished visit directly. Planted rows do not change the pass, so its counts are set
    // by hand to what one entry would have left: 4 remaining and 1 used.
    const auto enterAndLeave = [&] {
        reset();
        const int e = row(anna, 0, "20240304", "080000", pass, 1);
        row(anna, 1, "20240304", "090000");
        exec("UPDATE kv_berletek SET b_akt_alk = 4, b_osszbelep = 1");
        return e;
    };
    struct UnitCase {
        const char* name;
        // Runs before each attempt, because the preceding one may have changed the tables or been
        // cut off midway.
        std::function<void()> setup;
        std::function<bool(QString&)> operation;
        QString before, after;
    };
    // A case reads like this: the first begins at 0|5|0|0|0|0|0 and ends at 1|4|1|1|0|0|0, that
    // is, one step row, one occasion fewer, one person inside and one signature. Any other mixture
    // would be half an entry.
    const UnitCase cases[] = {
        {"an entry with its signature", reset,
         [&](QString& error) {
             lastEntry = records.RecordEntry(anna, pass, 1, [&](int id, QString* err) {
                 return db->run(Sql("INSERT INTO kv_alairasok (ala_belepid) VALUES (?)", {id}), nullptr, err);
             });
             error = records.error() + records.key();
             return lastEntry != 0;
         },
         "0|5|0|0|0|0|0", "1|4|1|1|0|0|0"},
        {"an exit with the money rows of the visit",
         [&] {
             reset();
             // Planted without lowering the pass, which is why this case shows 5 occasions both
             // before and after the exit.
             row(anna, 0, "20240304", "080000", pass, 1);
             // One money row each for Anna and Béla. Only hers may go with her exit, so the figure
             // falls from 2 to 1 and not to 0.
             exec("INSERT INTO kv_penz_info (pi_uid, pi_cash) VALUES (?, 100), (?, 100)", {anna, bela});
         },
         [&](QString& error) {
             const bool ok = d.ExitClient(anna) == EntryDesk::ExitOutcome::Done;
             error = d.error();
             return ok;
         },
         "1|5|1|0|2|0|0", "2|5|0|0|1|0|0"},
        {"a take-back", [&] { lastEntry = enterAndLeave(); },
         [&](QString& error) {
             const bool ok = records.DeleteEntry(lastEntry) == EntryRecords::TakeBack::Done;
             error = records.error() + records.key();
             return ok;
         },
         "2|4|0|0|0|0|0", "0|5|0|0|0|1|0"},
        {"F1's entry writing the list its load kept for later, with the checks of the moment",
         [&] {
             reset();
             // With the second argument true the load does not store the list: the before text
             // still counts 0 listed passes. The entry writes it, and the after text counts 1.
             loaded = d.Load(anna, true);
         },
         [&](QString& error) {
             EnterRequest r;
             r.clientId = anna;
             r.pass = loaded.passes.at(0);
             // Enters with the client state of the earlier load and the rules applied at the given
             // time, unlike EnterClient, which is not given either.
             lastEntry = d.CheckAndEnter(r, loaded.client, Clock::now()).entryId;
             error = d.error() + d.key();
             return lastEntry != 0;
         },
         "0|5|0|0|0|0|0", "1|4|1|0|0|0|1"},
        {"the usable passes", reset,
         [&](QString& error) {
             const int n = d.BuildUsablePasses(anna);
             error = d.error();
             return n == 1;
         },
         "0|5|0|0|0|0|0", "0|5|0|0|0|0|1"},
    };
    for (const UnitCase& c : cases) {
        const auto runs =
            kvtest::ForEachKillPoint(*db, c.setup, c.operation, [&](const kvtest::KillRun& run) {
                const std::string where = std::string(c.name) + ": " + run.describe().toStdString();
                // A run reported as failed must have left the database as it was, and one reported
                // as done must show the full result. The two may never be mixed, wherever the
                // connection was cut.
                EXPECT_EQ(state(), run.ok ? c.after : c.before) << where;
                // A cut before the COMMIT is run again by the unit; after it, the token tells the truth.
                EXPECT_TRUE(run.ok) << where;
            });
        // Guards against an empty success: if hardly any points were found, the checks inside the
        // callback would scarcely have run.
        EXPECT_GE(runs.size(), 5) << c.name;
    }
}

TEST_F(EntryTest, ATakeBackRemovesTheEntryWithTheExitThatClosedItAndGivesTheOccasionsBack) {
    auto db = deskAt("2024-03-05 12:00:00");
    const int anna = client(), bela = client("Nagy", "Béla");
    const int t = addTemplate({.type = GroupClassPass});
    // Six left and 4 used are the starting figures for the sums below. The planted visits do not
    // alter them.
    const int pass = addPass({.owner = anna, .templateId = t, .left = 6, .used = 4});
    const int free = addPass({.owner = bela, .templateId = t, .total = 0, .left = 0, .used = 3});
    EntryRecords r(*db, desk);

    // Across midnight: in at 23:30, out at 00:10 the next day.
    const int night = row(anna, 0, "20240303", "233000", pass, 2);
    // This exit carries the next day's date, so an entry and its exit cannot be paired by date.
    // The two visits on 4 March show the opposite trap, with two exits on one date.
    const int nightExit = row(anna, 1, "20240304", "001000");
    // Two visits a day: 08:00-09:00 and 18:00-19:00.
    const int morning = row(anna, 0, "20240304", "080000", pass, 1);
    const int morningExit = row(anna, 1, "20240304", "090000");
    const int evening = row(anna, 0, "20240304", "180000", pass, 1);
    const int eveningExit = row(anna, 1, "20240304", "190000");
    // Still inside on a third visit.
    const int now = row(anna, 0, "20240305", "110000", pass, 1);
    // Bookings made on the morning entry: state 1 gives its class a place back, state 3 does not.
    const int c1 = exec("INSERT INTO kv_hetiorarend (ho_ferohely, ho_szabad) VALUES (10, 3)");
    // Both classes start with 3 free places, so whatever difference appears later comes from the
    // state of the booking alone.
    const int c2 = exec("INSERT INTO kv_hetiorarend (ho_ferohely, ho_szabad) VALUES (10, 3)");
    // Three bookings: on the morning entry one in state 1 and one in state 3, and on the evening
    // entry one in state 1. The evening one shares its class with the morning's, so a place given
    // back for it as well would show.
    exec(
        "INSERT INTO kv_foglalas (f_user, f_orarendid, f_ok, f_belepesid) VALUES (?, ?, 1, ?), (?, ?, 3, ?), "
        "(?, ?, 1, ?)",
        {anna, c1, morning, anna, c2, morning, anna, c1, evening});
    exec("INSERT INTO kv_egyeni_blokk (eblk_user, eblk_belepesid) VALUES (?, ?), (?, ?)",
         {anna, morning, anna, evening});

    // The take-back works from the entry and removes its exit along with it; the exit row by
    // itself is refused.
    EXPECT_EQ(r.DeleteEntry(nightExit), EntryRecords::TakeBack::ExitRow);
    EXPECT_EQ(r.key(), "kbs_nb");
    // An entry without an exit cannot be taken back while the client is still inside.
    EXPECT_EQ(r.DeleteEntry(now), EntryRecords::TakeBack::NotLeft);
    EXPECT_EQ(r.key(), "kbs_mk");

    ASSERT_EQ(r.DeleteEntry(night), EntryRecords::TakeBack::Done) << r.error().toStdString();
    EXPECT_EQ(count("kv_kibe_lepesek", "kb_id IN (?, ?)", {night, nightExit}), 0);
    // The night visit had taken 2 occasions: 6 + 2 = 8 left and 4 - 2 = 2 used.
    EXPECT_EQ(value("SELECT CONCAT(b_akt_alk, '|', b_osszbelep) FROM kv_berletek WHERE b_id = ?", {pass}),
              "8|2");

    ASSERT_EQ(r.DeleteEntry(morning), EntryRecords::TakeBack::Done);
    EXPECT_EQ(count("kv_kibe_lepesek", "kb_id IN (?, ?)", {morning, morningExit}), 0);
    EXPECT_EQ(count("kv_kibe_lepesek", "kb_id IN (?, ?)", {evening, eveningExit}), 2);
    // The first class rises from 3 to 4 through the state 1 booking of the morning. The second
    // stays at 3, although its booking is deleted as well.
    EXPECT_EQ(value("SELECT GROUP_CONCAT(ho_szabad ORDER BY ho_id) FROM kv_hetiorarend WHERE ho_id IN (?, ?)",
                    {c1, c2}),
              "4,3");
    EXPECT_EQ(count("kv_foglalas", "f_belepesid = ?", {morning}), 0);
    EXPECT_EQ(count("kv_foglalas", "f_belepesid = ?", {evening}), 1);
    EXPECT_EQ(count("kv_egyeni_blokk", "eblk_belepesid = ?", {morning}), 0);
    EXPECT_EQ(count("kv_egyeni_blokk", "eblk_belepesid = ?", {evening}), 1);
    // Reads the newest take-back record. It holds the desk's login and club, the moment of the
    // take-back and not that of the visit, and the client, pass and direction of the removed
    // entry.
    EXPECT_EQ(value("SELECT CONCAT_WS('|', ks_login, kv_klubid, ks_datum, ks_userid, ks_berletid, ks_irany) "
                    "FROM kv_kibe_storno ORDER BY ks_id DESC LIMIT 1"),
              QStringLiteral("recept|1|2024-03-05 12:00:00|%1|%2|0").arg(anna).arg(pass));
    // He is still inside on his current visit, and his last entry time is that visit's.
    EXPECT_EQ(inside(anna), QStringLiteral("%1|%2").arg(pass).arg(now));
    // The row is gone after the first take-back, so a repeated call finds nothing and cannot give
    // the occasion back twice.
    EXPECT_EQ(r.DeleteEntry(morning), EntryRecords::TakeBack::NotFound);
    EXPECT_EQ(r.key(), "kbs_nincs");

    // Taking back the latest stay of a client who left: the people inside follow his remaining rows.
    exec("DELETE FROM kv_kibe_lepesek WHERE kb_id = ?", {now});
    EXPECT_EQ(inside(anna), "");
    // The current visit was removed by a plain DELETE and not through EntryRecords, yet the last
    // entry time has moved back to the evening visit, the latest entry still present.
    EXPECT_EQ(value("SELECT u_lastlogin FROM kv_users WHERE u_id = ?", {anna}), "2024-03-04 18:00:00");
    // A pass without an occasion limit gets no occasions back, only its count of entries.
    const int b = row(bela, 0, "20240305", "100000", free, 1);
    row(bela, 1, "20240305", "103000");
    ASSERT_EQ(r.DeleteEntry(b), EntryRecords::TakeBack::Done);
    // The count of entries falls from 3 to 2. The occasions left stay at 0, because on a pass
    // without a limit there is nothing to return.
    EXPECT_EQ(value("SELECT CONCAT(b_akt_alk, '|', b_osszbelep) FROM kv_berletek WHERE b_id = ?", {free}),
              "0|2");
}

TEST_F(EntryTest, TwoDesksTakingBackOneEntryAtOnceTakeItBackOnce) {
    const int anna = client();
    const int pass = addPass({.owner = anna, .templateId = addTemplate(), .left = 4});
    const int entry = row(anna, 0, "20240304", "080000", pass, 1);
    row(anna, 1, "20240304", "090000");
    EntryRecords::TakeBack first{}, second{};
    atOnce([&](DbConnection& db) { first = EntryRecords(db, desk).DeleteEntry(entry); },
           [&](DbConnection& db) { second = EntryRecords(db, desk).DeleteEntry(entry); });
    // Either desk may come first, so the outcomes are compared as a set. Two successes would
    // collapse into one element and fail the comparison.
    const std::set<int> outcomes{int(first), int(second)};
    EXPECT_EQ(outcomes,
              (std::set<int>{int(EntryRecords::TakeBack::Done), int(EntryRecords::TakeBack::NotFound)}));
    // The 4 left become 5; 6 would mean that both desks had returned the occasion. The single
    // take-back record below confirms the same.
    EXPECT_EQ(leftOn(pass), 5);
    EXPECT_EQ(count("kv_kibe_storno"), 1);
    EXPECT_EQ(count("kv_kibe_lepesek"), 0);
}

} // namespace
