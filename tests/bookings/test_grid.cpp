// The pure pieces of the timetables: ISO weeks and weekdays, row times, Windows colours, the class
// types' display column and the timetable grid's rules (rows, placement, removal, covering, the save's
// order), as tables of cases.

#include "classtypeservice.h"
#include "isoweek.h"
#include "timetablegrid.h"
#include "wincolor.h"

#include <gtest/gtest.h>

namespace {

// Checks the calculations behind the timetables with tables of inputs and expected results,
// without a database or a window. The first tests cover week numbers, weekday numberings, times,
// colours and the class types' stored look. The later ones build a TimetableGrid from a room's
// opening hours, put classes on it by hand or from stored entries, and ask what each cell shows,
// covers or allows. Within the grid tests the steps build on one another, because classes placed
// earlier stay and decide what fits later.
TimetableContext room(int openHour, int openMinute, int closeHour, int division, int capacity = 20) {
    TimetableContext c;
    c.timetableId = 1;
    c.roomId = 1;
    c.capacity = capacity;
    c.openHour = openHour;
    c.openMinute = openMinute;
    c.closeHour = closeHour;
    // Whole hours only, without the opening minute: 06:30 to 22:00 counts as 16 hours, and so
    // gives 32 half-hour rows.
    c.hoursOpen = closeHour - openHour;
    c.division = division;
    return c;
}

ClassTypeLook type(int id, int duration, const char* name = "Jóga") {
    ClassTypeLook t;
    t.id = id;
    // The names contain accented letters, which Latin-1 decoding of the UTF-8 source text would
    // garble.
    t.name = QString::fromUtf8(name);
    t.duration = duration;
    // Windows colours keep red in the lowest byte, so this is red 0xA6, green 0xCA and blue 0xF0,
    // which is 166, 202, 240 in the checks below.
    t.background = 0xF0CAA6;
    // The set top bit marks a system colour, and the rest is its index, 0x12 or 18, which is drawn
    // black.
    t.textColor = 0x80000012;
    t.fontSize = 12;
    t.bold = true;
    return t;
}

TEST(IsoWeeks, DaysWeeksAndYearsGoByTheIsoWeekYear) {
    struct Case {
        QDate day;
        // The week's year can differ from the calendar year in both directions: 29 December 2025
        // is in week 1 of 2026, and 1 January 2027 is in week 53 of 2026.
        int year, week;
    } const cases[] = {
        {{2025, 12, 29}, 2026, 1}, {{2026, 1, 1}, 2026, 1},  {{2026, 12, 28}, 2026, 53},
        {{2027, 1, 1}, 2026, 53},  {{2027, 1, 4}, 2027, 1},  {{2021, 1, 3}, 2020, 53},
        {{2024, 12, 30}, 2025, 1}, {{2026, 3, 2}, 2026, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        const IsoWeek w = IsoWeekOf(c.day);
        EXPECT_EQ(w.year, c.year);
        EXPECT_EQ(w.week, c.week);
        // Qt counts Sunday as 7, so Sunday 3 January 2021 goes back six days to Monday 28 December
        // 2020.
        EXPECT_EQ(MondayOf(w), c.day.addDays(1 - c.day.dayOfWeek()));
        // Year and week form one number, such as 202601, and the year in it is the ISO year, not
        // that of the day.
        EXPECT_EQ(w.yearWeek(), c.year * 100 + c.week);
    }
    for (auto [year, weeks] : {std::pair{2020, 53}, {2021, 52}, {2025, 52}, {2026, 53}, {2027, 52}})
        EXPECT_EQ(IsoWeeksInYear(year), weeks) << year;
    // 2025 has only 52 weeks, so its week 53 gives an invalid date and does not run on into 2026.
    // Week 0 is refused in the same way.
    EXPECT_FALSE(MondayOf(2025, 53).isValid());
    EXPECT_FALSE(MondayOf(2026, 0).isValid());
    EXPECT_EQ(MondayOf(2026, 53), QDate(2026, 12, 28));
    // The day index starts at 0 for Monday, so 6 is the Sunday that ends the week beginning on 2
    // March.
    EXPECT_EQ(DayOfWeek({2026, 10}, 6), QDate(2026, 3, 8));

    // The week after the last week of a year is week 1 of the next, whether 52 or 53.
    struct Next {
        IsoWeek from, to;
    } const next[] = {
        {{2026, 52}, {2026, 53}}, {{2026, 53}, {2027, 1}}, {{2025, 52}, {2026, 1}}, {{2025, 10}, {2025, 11}}};
    for (const Next& n : next)
        EXPECT_EQ(NextIsoWeek(n.from), n.to) << n.from.year << "/" << n.from.week;
}

TEST(IsoWeeks, TypedWeeksRunFromOneToTheYearsLastWeek) {
    // A number above the year's last week is lowered to it and reported as changed. Text that is
    // no number, or no text at all, gives week 1 without that report. Zero and negative numbers
    // are refused.
    struct Case {
        const char* typed;
        int year;
        bool ok;
        int week;
        bool changed;
    } const cases[] = {
        {"53", 2026, true, 53, false}, {"53", 2025, true, 52, true},  {"60", 2026, true, 53, true},
        {"1", 2025, true, 1, false},   {"x", 2026, true, 1, false},   {"", 2026, true, 1, false},
        {"0", 2026, false, 0, false},  {"-3", 2026, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const TypedWeek t = ReadTypedWeek(QString::fromLatin1(c.typed), c.year);
        EXPECT_EQ(t.ok, c.ok);
        // After a refusal the week and the changed mark are not checked, so the zeros in those
        // rows only fill the table.
        if (c.ok) {
            EXPECT_EQ(t.week, c.week);
            EXPECT_EQ(t.changed, c.changed);
        }
    }
}

TEST(IsoWeeks, BothWeekdayNumberingsAndTimesOfDay) {
    struct Day {
        QDate day;
        // Timetables count from Monday as 0 to Sunday as 6, room bookings from Sunday as 0 to
        // Saturday as 6. Sunday 8 March is therefore 6 in one and 0 in the other, the point where
        // a plain plus one would go wrong.
        int timetable, roomBooking;
    } const days[] = {{{2026, 3, 2}, 0, 1}, {{2026, 3, 7}, 5, 6}, {{2026, 3, 8}, 6, 0}};
    for (const Day& d : days) {
        EXPECT_EQ(TimetableWeekday(d.day), d.timetable);
        EXPECT_EQ(RoomBookingWeekday(d.day), d.roomBooking);
        EXPECT_EQ(TimetableToRoomBookingWeekday(d.timetable), d.roomBooking);
        EXPECT_EQ(RoomBookingToTimetableWeekday(d.roomBooking), d.timetable);
    }
    struct Add {
        // Times wrap at midnight without carrying a day: 23:30 plus 60 minutes gives 0030.
        int hour, minute, minutes;
        const char* hhmm;
    } const adds[] = {{23, 30, 60, "0030"}, {10, 45, 45, "1130"}, {6, 0, 90, "0730"}, {8, 50, 130, "1100"}};
    for (const Add& a : adds)
        EXPECT_EQ(AddMinutes(a.hour, a.minute, a.minutes).hhmm(), QString::fromLatin1(a.hhmm));
    DayTime t;
    // Seconds after the minutes are accepted and dropped, so 063000 reads as 06:30.
    EXPECT_TRUE(ParseHHMM(QStringLiteral("063000"), &t));
    EXPECT_EQ(t.label(), QStringLiteral("06:30"));
    EXPECT_EQ(HHMMToLabel(QStringLiteral("0930")), QStringLiteral("09:30"));
    // A time not written as hours and minutes in four digits gives an empty label, not a partly
    // read one.
    EXPECT_EQ(HHMMToLabel(QStringLiteral("9:3")), QString());
    // Passing no output pointer is allowed when only the validity matters. Here both the hour 24
    // and the minute 60 are out of range.
    EXPECT_FALSE(ParseHHMM(QStringLiteral("2460"), nullptr));
    EXPECT_EQ(LabelToHHMM(QStringLiteral("09:30")), QStringLiteral("0930"));
}

TEST(WinColors, PlainAndSystemColoursAsDrawnAndWritten) {
    struct Case {
        // Plain values have their bytes in blue, green, red order, so 0x000000FF is written
        // #FF0000. Values with the top bit set are looked up by index, and an index without a
        // known colour, such as 0xFF, comes out black.
        quint32 value;
        const char* html;
    } const cases[] = {
        {15780518u, "#A6CAF0"},   {0x000000FFu, "#FF0000"}, {0x00FF0000u, "#0000FF"},
        {0x80000012u, "#000000"}, {0x8000000Fu, "#F0F0F0"}, {0x80000005u, "#FFFFFF"},
        {0x800000FFu, "#000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinColor(c.value).html(), QString::fromLatin1(c.html)) << c.value;
    EXPECT_TRUE(WinColor(0x80000012u).isSystem());
    EXPECT_EQ(WinColor(0x80000012u).systemIndex(), 18);
    EXPECT_EQ(WinColor::fromColor(QColor(166, 202, 240)).value(), 15780518u);
    EXPECT_EQ(WinColor::ExtendedColors().at(1).value, ClassTypeDefaultColor);
}

TEST(ClassTypes, TheDisplayColumnKeepsItsDefaultsForMissingValues) {
    struct Case {
        // The fields are colour, text colour, size, bold and italic. Each one falls back to its
        // own default when missing or unreadable, so "255;" keeps its colour and takes the other
        // four defaults. A written 0 counts as a value: the first case has text colour 0, not the
        // default.
        const char* tdemo;
        quint32 color, textColor;
        int size;
        bool bold, italic;
    } const cases[] = {
        {"255;0;14;1;1;", 255, 0, 14, true, true},
        {"15780518;2147483666;10;0;1;", 15780518, 0x80000012, 10, false, true},
        {"255;", 255, 0x80000012, 10, false, false},
        {"x;y;z;", 15780518, 0x80000012, 10, false, false},
        {"", 15780518, 0x80000012, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tdemo);
        const ClassTypeDemo d = ClassTypeService::ParseDemo(QString::fromLatin1(c.tdemo));
        EXPECT_EQ(d.color, c.color);
        EXPECT_EQ(d.textColor, c.textColor);
        EXPECT_EQ(d.size, c.size);
        EXPECT_EQ(d.bold, c.bold);
        EXPECT_EQ(d.italic, c.italic);
    }
}

TEST(TimetableGridRows, RowsCountWholeHoursAndCarryTheirMinutes) {
    struct Case {
        const char* name;
        // The row count is the whole hours between opening and closing, times 60, divided by the
        // division. The opening minute only shifts the labels, so 07:45 to 23:00 by 15 gives 16 *
        // 4 = 64 rows and the last one starts at 23:30, after closing.
        int openHour, openMinute, closeHour, division;
        int rows;
        const char* first;
        const char* last;
    } const cases[] = {
        {"06:00-21:30 by 30", 6, 0, 21, 30, 30, "06:00", "20:30"},
        {"06:30-22:00 by 30", 6, 30, 22, 30, 32, "06:30", "22:00"},
        {"07:45-23:00 by 15", 7, 45, 23, 15, 64, "07:45", "23:30"},
        {"08:00-20:00 by 45", 8, 0, 20, 45, 16, "08:00", "19:15"},
        {"22:30 for two hours by 30", 22, 30, 24, 30, 4, "22:30", "00:00"},
        {"no division", 6, 0, 22, 0, 0, "", ""},
        {"closing before opening", 20, 0, 8, 30, 0, "", ""},
        {"closing in the opening hour", 8, 0, 8, 15, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimetableGrid g;
        g.SetHeaderTexts({"Idő", "H", "K", "Sze", "Cs", "P", "Szo", "V"});
        // Build reports failure when no row results, be it from a zero division or from a closing
        // hour not later than the opening hour.
        EXPECT_EQ(g.Build(room(c.openHour, c.openMinute, c.closeHour, c.division)), c.rows > 0);
        EXPECT_EQ(g.rowCount(), c.rows);
        EXPECT_EQ(g.isEmpty(), c.rows == 0);
        EXPECT_EQ(g.CellText(1, 0), QString::fromLatin1(c.first));
        // Without rows, row 0 would be the heading row, so there is no last label to compare.
        if (c.rows > 0) {
            EXPECT_EQ(g.CellText(c.rows, 0), QString::fromLatin1(c.last));
        }
        // The headings are there even when the grid has no rows.
        EXPECT_EQ(g.CellText(0, 0), QStringLiteral("Idő"));
        EXPECT_EQ(g.CellText(0, 7), QStringLiteral("V"));
    }
}

TEST(TimetableGridPlacement, BlocksFitTheGridAndNeverOverlap) {
    TimetableGrid g;
    ASSERT_TRUE(g.Build(room(6, 0, 21, 30))); // 30 rows, 06:00 .. 20:30
    // A 90-minute class on Monday at 08:00 (row 5): rows 5 to 7.
    ASSERT_TRUE(g.PlaceClass(5, 1, type(1, 90), 20));
    // The cases run in order on one grid, and each class that fits stays. The blocks at rows 2, 8
    // and 15 are therefore present in the later cases and in the checks after the loop.
    struct Case {
        const char* name;
        int row, column, duration;
        bool placed;
    } const cases[] = {
        {"ending directly above the block", 2, 1, 90, true},
        {"reaching into the block from above", 3, 1, 90, false},
        {"starting inside the block", 6, 1, 30, false},
        {"starting where it starts", 5, 1, 30, false},
        {"directly below the block", 8, 1, 45, true},
        {"the last rows exactly", 28, 2, 90, true},
        {"past the last row", 29, 3, 90, false},
        {"shorter than a row, in a free cell", 15, 4, 20, true},
        {"shorter than a row, where a class starts", 5, 1, 20, false},
        {"shorter than a row, inside a block", 7, 1, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows needed are the duration divided by the division, rounded down. Ninety minutes
        // from row 3 would need rows 3 to 5 and hit the block at 5, and from row 29 would need row
        // 31 of 30. A 20-minute class needs none, yet its own cell must still be free.
        EXPECT_EQ(g.PlaceClass(c.row, c.column, type(2, c.duration, "Spinning"), 20), c.placed);
    }

    // What a placed block holds and shows: the first row waits for its instructor.
    const TimetableSlot& s = g.Slot(5, 1);
    EXPECT_EQ(s.span, 3);
    // Row 5 begins four half hours after 06:00, and the end is the start plus the 90 minutes of
    // the type.
    EXPECT_EQ(s.start, QStringLiteral("0800"));
    EXPECT_EQ(s.end, QStringLiteral("0930"));
    EXPECT_EQ(s.capacity, 20);
    // A newly placed class has all its places free.
    EXPECT_EQ(s.freePlaces, 20);
    EXPECT_EQ(g.CellText(5, 1), QString());
    EXPECT_EQ(g.CellText(6, 1), QStringLiteral("Jóga"));
    EXPECT_EQ(g.CellText(7, 1), QStringLiteral("Jóga"));
    EXPECT_EQ(g.CellText(8, 1), QString()); // the 45-minute block below shows no name in its one row
    EXPECT_EQ(g.Slot(8, 1).span, 1);
    // The end follows the real duration even though the span is rounded down: row 8 starts at
    // 09:30, and 45 minutes later is 10:15, in the middle of row 9.
    EXPECT_EQ(g.Slot(8, 1).end, QStringLiteral("1015"));
    EXPECT_TRUE(g.SetInstructor(5, 1, 42, QStringLiteral("Kiss Anna")));
    EXPECT_EQ(g.CellText(5, 1), QStringLiteral("Kiss Anna"));
    // An instructor can be set only on the row where a class starts, so row 6 inside the block
    // refuses.
    EXPECT_FALSE(g.SetInstructor(6, 1, 42, QStringLiteral("Kiss Anna")));

    // A class shorter than a row spans nothing: coloured in no cell.
    EXPECT_EQ(g.Slot(15, 4).span, 0);
    // With a span of 0 the class is stored in its cell but covers no row, so the cell is drawn as
    // free.
    EXPECT_FALSE(g.Look(15, 4).inClass);
    for (int row : {5, 6, 7}) {
        const TimetableGrid::CellLook look = g.Look(row, 1);
        EXPECT_TRUE(look.inClass) << row;
        EXPECT_EQ(look.background, QColor(166, 202, 240));
        EXPECT_EQ(look.text, QColor(Qt::black));
        // The type was given size 12, so the drawn size is not simply the type's own.
        EXPECT_EQ(look.pointSize, 10);
        EXPECT_TRUE(look.bold);
    }
    EXPECT_FALSE(g.Look(10, 1).inClass);
    EXPECT_EQ(g.Look(10, 1).background, QColor(Qt::white));
    EXPECT_TRUE(g.Look(0, 3).fixed);
    EXPECT_TRUE(g.Look(3, 0).fixed);

    // A class at 23:30 that lasts an hour ends at 00:30.
    TimetableGrid late;
    // A closing hour of 24 is allowed, and rows go on from 22:30 to 00:00.
    ASSERT_TRUE(late.Build(room(22, 30, 24, 30)));
    ASSERT_TRUE(late.PlaceClass(3, 1, type(1, 60), 10));
    EXPECT_EQ(late.Slot(3, 1).start, QStringLiteral("2330"));
    EXPECT_EQ(late.Slot(3, 1).end, QStringLiteral("0030"));
}

TEST(TimetableGridPlacement, RemovalCoveringAndTheSavesOrder) {
    TimetableGrid g;
    ASSERT_TRUE(g.Build(room(8, 0, 12, 30))); // 8 rows
    TimetableEntry booked;
    booked.id = 501;
    // The column is the stored weekday plus one, since column 0 holds the times. With opening at
    // 08:00, the start 0900 falls on row 3, and the span of 2 covers rows 3 and 4.
    booked.weekday = 2; // Wednesday: column 3
    booked.start = QStringLiteral("0900");
    booked.end = QStringLiteral("1000");
    booked.type.id = 7;
    booked.type.name = QStringLiteral("Pilates");
    booked.instructorId = 42;
    booked.instructorName = QStringLiteral("Kiss Anna");
    booked.span = 2;
    booked.capacity = 12;
    // One place fewer than the capacity means one booking, and that is what makes the removal
    // below refuse this class.
    booked.freePlaces = 11;
    ASSERT_TRUE(g.Load(booked));
    // The copy keeps its span of 2 and its end of 1000 while starting at 08:00. The grid goes by
    // the span, covering rows 1 and 2 only, as the covering checks show with row 3 left free.
    TimetableEntry free = booked;
    free.id = 502;
    free.weekday = 0;
    free.start = QStringLiteral("0800");
    free.freePlaces = 12;
    ASSERT_TRUE(g.Load(free));
    // Off the grid, on a start of a class, and inside a block: loaded but not shown.
    TimetableEntry offGrid = free, twice = booked, inside = booked;
    offGrid.id = 503;
    // 08:15 lies between the rows of 08:00 and 08:30, so no row has this start.
    offGrid.start = QStringLiteral("0815");
    twice.id = 504;
    inside.id = 505;
    inside.start = QStringLiteral("0930");
    EXPECT_FALSE(g.Load(offGrid));
    EXPECT_FALSE(g.Load(twice));
    EXPECT_FALSE(g.Load(inside));
    EXPECT_EQ(g.NotShown().size(), 3);
    // An entry that could not be shown still counts as loaded, so its id is not lost to the
    // caller.
    EXPECT_EQ(g.LoadedIds(), (QList<int>{501, 502, 503, 504, 505}));
    EXPECT_EQ(g.CellText(3, 3), QStringLiteral("Kiss Anna"));
    EXPECT_EQ(g.CellText(4, 3), QStringLiteral("Pilates"));

    // Covering: the drawing's rule and the booking's rule (nearest instructor above).
    struct Cover {
        // The result is the row where the covering class starts, or 0 when no class covers the
        // cell. Row 0 is the heading row, so it cannot be mistaken for a start.
        int row, column, drawn, booked;
    } const covers[] = {{3, 3, 3, 3}, {4, 3, 3, 3}, {5, 3, 0, 0}, {2, 3, 0, 0},
                        {1, 1, 1, 1}, {2, 1, 1, 1}, {3, 1, 0, 0}};
    for (const Cover& c : covers) {
        EXPECT_EQ(g.CoveringStart(c.row, c.column), c.drawn) << c.row << "," << c.column;
        EXPECT_EQ(g.InstructedClassCovering(c.row, c.column), c.booked) << c.row << "," << c.column;
    }

    // A class without an instructor is not written; the order is by weekday, then time.
    ASSERT_TRUE(g.PlaceClass(5, 1, type(3, 30), 12));
    ASSERT_TRUE(g.PlaceClass(7, 1, type(3, 30), 12));
    ASSERT_TRUE(g.SetInstructor(7, 1, 43, QStringLiteral("Nagy Béla")));
    const QList<TimetableGrid::Cell> cells = g.ClassesToWrite();
    ASSERT_EQ(cells.size(), 3);
    // The column is compared before the row: Monday's class in row 7 comes before Wednesday's in
    // row 3. The class at row 5 has no instructor and is left out.
    EXPECT_EQ(std::make_pair(cells[0].row, cells[0].column), std::make_pair(1, 1));
    EXPECT_EQ(std::make_pair(cells[1].row, cells[1].column), std::make_pair(7, 1));
    EXPECT_EQ(std::make_pair(cells[2].row, cells[2].column), std::make_pair(3, 3));

    // The picker the next key opens after a move: a class type on a free cell, an instructor for a
    // class without one, as it was on a class with its instructor.
    struct Choice {
        // Mode 0 picks a class type and 1 an instructor. A lower row of a block counts like a free
        // cell, so (4, 3) goes back to 0. Where a class already has its instructor, as at (7, 1),
        // either mode is kept.
        int row, column, mode, after;
    } const choices[] = {{6, 2, 1, 0}, {4, 3, 1, 0}, {5, 1, 0, 1}, {7, 1, 0, 0}, {7, 1, 1, 1}, {3, 3, 1, 1}};
    for (const Choice& c : choices)
        EXPECT_EQ(g.ChoiceModeOnSelect(c.row, c.column, c.mode), c.after)
            << c.row << "," << c.column << " " << c.mode;

    // Removal: refused for a booked class, nothing on a free cell or inside a block.
    EXPECT_EQ(g.RemoveClass(3, 3), TimetableGrid::Removal::HasBookings);
    EXPECT_EQ(g.RemoveClass(6, 2), TimetableGrid::Removal::Nothing);
    EXPECT_EQ(g.RemoveClass(2, 1), TimetableGrid::Removal::Nothing);
    // Refused and empty removals leave no trace, so a class still on the grid is not listed as
    // removed.
    EXPECT_EQ(g.RemovedIds(), QList<int>());
    // Removing from the start row clears the whole block, which is why rows 1 and 2 are both empty
    // afterwards.
    EXPECT_EQ(g.RemoveClass(1, 1), TimetableGrid::Removal::Removed);
    EXPECT_EQ(g.CellText(1, 1), QString());
    EXPECT_EQ(g.CellText(2, 1), QString());
    EXPECT_FALSE(g.Slot(1, 1).startsClass());
    // The stored id outlives the cleared cells, so the removed class can still be identified by
    // it.
    EXPECT_EQ(g.RemovedIds(), QList<int>{502});
}

} // namespace
