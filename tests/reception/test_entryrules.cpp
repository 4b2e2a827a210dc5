// The entry and exit rules of the desk, the daily window and the pass grid's colours: pure functions,
// driven by tables with the clock fixed in the cases.

#include "entryrules.h"

#include <gtest/gtest.h>

namespace {

// The default day, 4 March 2024, lies inside the dates of Pass(), so a case that gives just an
// hour and a minute cannot fail on validity.
QDateTime At(int h, int m, QDate day = QDate(2024, 3, 4)) {
    return QDateTime(day, QTime(h, m));
}

// The baseline pass is admitted as it stands, and each case then spoils what it needs. Group,
// window, off-peak and instalment fields keep the defaults of UsablePass. The case with an
// instalment switched on sets no active flag and still expects Enter, so it relies on active being
// true by default.
UsablePass Pass() {
    UsablePass p;
    p.passId = 1;
    p.total = 10;
    p.left = 5;
    p.from = QDate(2024, 1, 1);
    p.to = QDate(2024, 12, 31);
    p.days = 30;
    return p;
}

// Each case changes a fresh copy of the pass and the client, then compares the verdict, the
// message key and the F1 state. Two cases break more than one condition at once and so pin the
// order of the reasons: being inside beats a pass not yet started, and an empty company code beats
// a missing signature.
TEST(EntryRule, RefusesWithTheFirstReasonInOrderAndLetsInOtherwise) {
    struct Case {
        const char* name;
        // Takes both objects by reference, so one case can alter the pass, the client or both
        // without touching the shared baselines.
        std::function<void(UsablePass&, ClientState&)> change;
        QDateTime now;
        bool peak;
        EntryVerdict verdict;
        // Empty for Enter and also for SignatureNeeded, so an empty key alone does not mean that
        // the client may go in.
        const char* key;
        // A refusal does not by itself switch F1 off. In this table it is off for Inside, NoPass
        // and GroupLimit, and stays on for the other refusals, such as a pass starting tomorrow or
        // an empty company code.
        bool f1;
    };
    // Filled by position: not inside, one usable pass and three flags off. A member inserted into
    // ClientState before the end would shift these values.
    const ClientState plain{false, 1, false, false, false};
    const Case cases[] = {
        {"a plain pass", [](UsablePass&, ClientState&) {}, At(9, 0), false, EntryVerdict::Enter, "", true},
        {"inside comes before everything",
         [](UsablePass& p, ClientState& c) {
             // The start in 2030 would give NotStarted on its own, so the expected Inside proves
             // which check comes first.
             c.inside = true;
             p.from = QDate(2030, 1, 1);
         },
         At(9, 0), true, EntryVerdict::Inside, "am_inclub", false},
        {"no usable pass", [](UsablePass&, ClientState& c) { c.usablePasses = 0; }, At(9, 0), false,
         EntryVerdict::NoPass, "am_nhasber", false},
        {"group limit 8 of 8 on the group's pass",
         [](UsablePass& p, ClientState&) {
             // The limit is compared with the places already used: 8 used of 8 leaves no room for
             // one more, while the next case, 7 of 8, still admits the eighth.
             p.groupId = 3;
             p.groupLimit = 8;
             p.groupUsed = 8;
         },
         At(9, 0), false, EntryVerdict::GroupLimit, "bbelepcs", false},
        {"group limit 8 with 7 used",
         [](UsablePass& p, ClientState&) {
             p.groupId = 3;
             p.groupLimit = 8;
             p.groupUsed = 7;
         },
         At(9, 0), false, EntryVerdict::Enter, "", true},
        {"valid from tomorrow", [](UsablePass& p, ClientState&) { p.from = QDate(2024, 3, 5); }, At(23, 59),
         false, EntryVerdict::NotStarted, "er_megn", true},
        {"valid from today at midnight", [](UsablePass& p, ClientState&) { p.from = QDate(2024, 3, 4); },
         At(0, 0), false, EntryVerdict::Enter, "", true},
        {"window 0800-1000 at 07:59",
         [](UsablePass& p, ClientState&) {
             // Window times are four digits without a colon. 07:59 is one minute before the start,
             // the nearest refused minute on that side.
             p.windowFrom = "0800";
             p.windowTo = "1000";
         },
         At(7, 59), false, EntryVerdict::OutsideWindow, "bm_ervti", true},
        {"window 0800-1000 at 10:01",
         [](UsablePass& p, ClientState&) {
             // 10:01 is the first refused minute after the end; 10:00 itself still fits, as the
             // table of window edges shows.
             p.windowFrom = "0800";
             p.windowTo = "1000";
         },
         At(10, 1), false, EntryVerdict::OutsideWindow, "bm_ervti", true},
        {"off-peak pass in peak time", [](UsablePass& p, ClientState&) { p.offPeak = true; }, At(18, 0), true,
         EntryVerdict::PeakTime, "csakcsucs", true},
        {"off-peak pass outside peak time", [](UsablePass& p, ClientState&) { p.offPeak = true; }, At(19, 1),
         false, EntryVerdict::Enter, "", true},
        {"an ordinary pass in peak time", [](UsablePass&, ClientState&) {}, At(18, 0), true,
         EntryVerdict::Enter, "", true},
        {"instalment switched off",
         [](UsablePass& p, ClientState&) {
             // Both settings are needed for the refusal: an instalment pass that is active enters,
             // as the next case shows.
             p.instalment = true;
             p.active = false;
         },
         At(9, 0), false, EntryVerdict::InstalmentOff, "e_reszlki", true},
        {"instalment switched on", [](UsablePass& p, ClientState&) { p.instalment = true; }, At(9, 0), false,
         EntryVerdict::Enter, "", true},
        {"company code required and empty",
         [](UsablePass&, ClientState& c) {
             // The code is empty and a signature is due as well. The code is reported first, so
             // the signature is not asked for until the code is there.
             c.companyCodeRequired = true;
             c.companyCodeEmpty = true;
             c.signatureRequired = true;
         },
         At(9, 0), false, EntryVerdict::NoCompanyCode, "cegkod", true},
        {"company code required and given, signature too: the signature is asked",
         [](UsablePass&, ClientState& c) {
             // companyCodeEmpty stays false from the plain client, which is what stands for a code
             // that was given.
             c.companyCodeRequired = true;
             c.signatureRequired = true;
         },
         At(9, 0), false, EntryVerdict::SignatureNeeded, "", true},
        {"company code required and given, no signature",
         [](UsablePass&, ClientState& c) { c.companyCodeRequired = true; }, At(9, 0), false,
         EntryVerdict::Enter, "", true},
        {"signature required", [](UsablePass&, ClientState& c) { c.signatureRequired = true; }, At(9, 0),
         false, EntryVerdict::SignatureNeeded, "", true},
    };
    for (const Case& c : cases) {
        // New copies for each case, since the change writes into them and a leftover would spoil
        // the cases after it.
        UsablePass p = Pass();
        ClientState s = plain;
        c.change(p, s);
        // The time and the peak flag are passed in, so the result does not depend on when the test
        // runs. The pass goes by pointer because having no row selected is a valid input too.
        const EntryRuling r = EntryRule(&p, s, c.now, c.peak);
        EXPECT_EQ(r.verdict, c.verdict) << c.name;
        EXPECT_EQ(r.key, QString::fromLatin1(c.key)) << c.name;
        EXPECT_EQ(r.f1Enabled(), c.f1) << c.name;
    }
    // Without a selected row there is nothing to enter on.
    EXPECT_EQ(EntryRule(nullptr, plain, At(9, 0), false).verdict, EntryVerdict::NoPass);
    // The refused window is said with its times.
    UsablePass w = Pass();
    w.windowFrom = "0800";
    w.windowTo = "1000";
    // The stored 0800 and 1000 come back with colons, and the blanks at both ends belong to the
    // expected text.
    EXPECT_EQ(EntryRule(&w, plain, At(7, 0), false).detail, QStringLiteral(" (08:00 - 10:00) "));
}

// Both ends of the window belong to it, to the minute: 08:00 and 10:00 fit, 07:59 and 10:01 do
// not. A window whose start is later than its end, 2200 to 0200, fits at none of the three times
// tried. 0000 to 0000, a missing end and two empty ends set no limit.
TEST(EntryRule, DailyWindowEdges) {
    struct Case {
        const char* from;
        const char* to;
        int h, m;
        bool fits;
    } const cases[] = {
        {"0800", "1000", 7, 59, false}, {"0800", "1000", 8, 0, true},   {"0800", "1000", 9, 30, true},
        {"0800", "1000", 10, 0, true},  {"0800", "1000", 10, 1, false}, {"0815", "0845", 8, 14, false},
        {"0815", "0845", 8, 30, true},  {"0815", "0845", 8, 46, false}, {"2200", "0200", 23, 0, false},
        {"2200", "0200", 1, 0, false},  {"2200", "0200", 22, 0, false}, {"0000", "0000", 3, 0, true},
        {"0800", "", 3, 0, true},       {"", "", 23, 59, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowFits(c.from, c.to, c.h, c.m), c.fits)
            << c.from << "-" << c.to << " " << c.h << ":" << c.m;
}

// The reasons are collected, not cut off at the first: an open cart and not being inside give two,
// in that order of keys. A reason does not always forbid the exit either, as a debt within the
// tolerance is listed while allowed stays true.
TEST(ExitRule, InsideWithoutDebtItemsOrCartLeaves) {
    struct Case {
        const char* name;
        // By position: inside, balance, debt within tolerance, lent item, open cart. The tolerance
        // arrives as a ready flag, so the rule is not given the 1,000 of the case name.
        ExitState s;
        bool allowed;
        QStringList reasons;
    };
    const Case cases[] = {
        {"inside, owing nothing", {true, Money(), false, false, false}, true, {}},
        {"not inside", {false, Money(), false, false, false}, false, {"am_ninclub"}},
        {"owes 500 within a tolerance of 1,000",
         {true, Money::fromString("-500"), true, false, false},
         true,
         {"aok_tartt"}},
        {"owes beyond the tolerance",
         {true, Money::fromString("-1500"), false, false, false},
         false,
         {"aok_tartt"}},
        {"holds a lent item", {true, Money(), false, true, false}, false, {"am_hasku"}},
        {"open cart and not inside",
         {false, Money(), false, false, true},
         false,
         {"am_ninclub", "am_hasbuf"}},
    };
    for (const Case& c : cases) {
        const ExitRuling r = ExitRule(c.s);
        EXPECT_EQ(r.allowed, c.allowed) << c.name;
        EXPECT_EQ(r.reasons, c.reasons) << c.name;
    }
}

// Grey marks a pass not yet started. Otherwise the worse of the days and the occasions left
// decides: 2 of 10 is red although the pass runs to the end of the year. A total of 0 leaves the
// occasions out, and an invalid end date leaves the days out.
TEST(PassRowColour, ByStartDaysAndOccasionsLeft) {
    // Noon makes the half days visible. From here to the start of 17 March is 15.5 days, counted
    // as 15 and green; to the start of 16 March it is 14.5, counted as 14 and yellow.
    const QDateTime now = At(12, 0, QDate(2024, 3, 1));
    struct Case {
        const char* name;
        QDate from, to;
        int total, left;
        QColor plain, selected;
    } const cases[] = {
        {"not started", QDate(2024, 3, 2), QDate(2024, 4, 30), 10, 10, QColor(0xC0C0C0), QColor(0x808080)},
        {"10 occasions, 4 left, 20 days", QDate(2024, 1, 1), QDate(2024, 3, 21), 10, 4, QColor(0xFFFF00),
         QColor(0xA07800)},
        {"10 occasions, 5 left, 20 days", QDate(2024, 1, 1), QDate(2024, 3, 21), 10, 5, QColor(0x00FF00),
         QColor(0x008000)},
        {"15 whole days left", QDate(2024, 1, 1), QDate(2024, 3, 17), 0, 0, QColor(0x00FF00),
         QColor(0x008000)},
        {"14 and a half days left: 14", QDate(2024, 1, 1), QDate(2024, 3, 16), 0, 0, QColor(0xFFFF00),
         QColor(0xA07800)},
        {"7 days left", QDate(2024, 1, 1), QDate(2024, 3, 8), 10, 10, QColor(0xFF0000), QColor(0xAA0000)},
        {"2 of 10 left", QDate(2024, 1, 1), QDate(2024, 12, 31), 10, 2, QColor(0xFF0000), QColor(0xAA0000)},
        {"no day limit, 3 of 10", QDate(2024, 1, 1), QDate(), 10, 3, QColor(0xFFFF00), QColor(0xA07800)},
    };
    for (const Case& c : cases) {
        UsablePass p;
        p.from = c.from;
        p.to = c.to;
        p.total = c.total;
        p.left = c.left;
        EXPECT_EQ(PassRowColour(p, now, false), c.plain) << c.name;
        // The selected row keeps the meaning of its colour in a darker shade, so both calls must
        // land in the same class.
        EXPECT_EQ(PassRowColour(p, now, true), c.selected) << c.name;
    }
}

} // namespace
