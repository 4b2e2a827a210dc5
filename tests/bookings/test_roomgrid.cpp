// The cells of the room booking grid as a plain model: its rows and columns built from a room, blocks
// booked and joined, freed and split, stored bookings placed or left off, and the blocks a save
// writes; as tables of cases.

#include "roomgrid.h"

#include <gtest/gtest.h>

namespace {

RoomGridLayout room(int openHour, int openMinute, int closeHour, int closeMinute, int division,
                    int subRooms) {
    RoomGridLayout l;
    l.roomId = 7;
    l.roomName = QStringLiteral("Squash");
    l.subRooms = subRooms;
    l.slotMinutes = division;
    l.hoursOpen = closeHour - openHour;
    l.openHour = openHour;
    l.openMinute = openMinute;
    l.closeHour = closeHour;
    l.closeMinute = closeMinute;
    return l;
}

RoomBooking stored(int id, int client, int subRoom, const char* from, const char* to, int rows,
                   int colour = 0, int state = 0) {
    RoomBooking b;
    b.id = id;
    b.clientId = client;
    b.clientName = QStringLiteral("Ügyfél %1").arg(client);
    b.subRoom = subRoom;
    b.from = QString::fromLatin1(from);
    b.to = QString::fromLatin1(to);
    b.rows = rows;
    b.colour = colour;
    b.state = state;
    return b;
}

// The column's cells from the first row as "client/rows" ("-" for a free cell).
std::string column(const RoomGrid& g, int c) {
    QStringList cells;
    for (int r = 1; r <= g.TimeRows(); ++r)
        cells << (g.IsBooked(c, r)
                      ? QStringLiteral("%1/%2").arg(g.Cell(c, r).ClientId).arg(g.Cell(c, r).BlockRows)
                      : QStringLiteral("-"));
    return cells.join(QLatin1Char(' ')).toStdString();
}

std::string blocks(const RoomGrid& g) {
    QStringList out;
    for (const GridBlock& b : g.Blocks())
        out << QStringLiteral("%1:%2 %3-%4 %5 c%6 s%7")
                   .arg(b.subRoom)
                   .arg(b.clientId)
                   .arg(b.from, b.to)
                   .arg(b.rows)
                   .arg(b.colour)
                   .arg(b.state);
    return out.join(QStringLiteral(", ")).toStdString();
}

TEST(RoomGridBuild, RowsRunFromTheOpeningByTheDivisionAndTheLastEndsAtTheClosing) {
    struct Case {
        const char* name;
        RoomGridLayout layout;
        int rows, columns;
        const char* firstTitle;
        const char* lastTitle;
        const char* lastFrom;
        const char* lastTo;
    } const cases[] = {
        {"08:00-12:00 by 30, 3 sub-rooms", room(8, 0, 12, 0, 30, 3), 8, 3, "08:00", "11:30", "1130", "1200"},
        {"06:30-22:00 by 15", room(6, 30, 22, 0, 15, 2), 64, 2, "06:30", "22:15", "2215", "2200"},
        {"07:00-21:00 by 60, one court", room(7, 0, 21, 0, 60, 1), 14, 1, "07:00", "20:00", "2000", "2100"},
        {"07:00-09:30 by 45", room(7, 0, 9, 30, 45, 2), 2, 2, "07:00", "07:45", "0745", "0930"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.layout.IsComplete());
        RoomGrid g;
        g.Build(c.layout);
        EXPECT_EQ(g.TimeRows(), c.rows);
        EXPECT_EQ(g.GridRows(), c.rows + 1);
        EXPECT_EQ(g.GridCols(), c.columns + 1);
        EXPECT_EQ(g.RowTitle(1), QString::fromLatin1(c.firstTitle));
        EXPECT_EQ(g.RowTitle(c.rows), QString::fromLatin1(c.lastTitle));
        EXPECT_EQ(g.Cell(0, c.rows).TimeFrom, QString::fromLatin1(c.lastFrom));
        EXPECT_EQ(g.Cell(0, c.rows).TimeTo, QString::fromLatin1(c.lastTo));
        EXPECT_EQ(g.Cell(0, 1).TimeTo, g.Cell(0, 2).TimeFrom);
        EXPECT_EQ(g.ColumnTitle(c.columns), QStringLiteral("Squash%1").arg(c.columns));
        for (int r = 1; r <= c.rows; ++r)
            for (int col = 1; col <= c.columns; ++col)
                ASSERT_FALSE(g.IsBooked(col, r));
    }
}

TEST(RoomGridBuild, ARoomWithoutHoursDivisionOrSubRoomsHasNoGrid) {
    struct Case {
        const char* name;
        RoomGridLayout layout;
    } const cases[] = {
        {"closing before opening", room(20, 0, 8, 0, 30, 2)},
        {"closing in the opening hour", room(8, 0, 8, 45, 15, 2)},
        {"no division", room(8, 0, 12, 0, 0, 2)},
        {"no sub-room", room(8, 0, 12, 0, 30, 0)},
        {"negative sub-rooms", room(8, 0, 12, 0, 30, -2)},
        {"opening in hour 0", room(0, 30, 12, 0, 30, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.layout.IsComplete());
        EXPECT_EQ(c.layout.TimeRows(), 0);
        RoomGrid g;
        g.Build(c.layout);
        EXPECT_TRUE(g.IsEmpty());
        EXPECT_FALSE(g.IsBooked(1, 1));
        EXPECT_TRUE(g.Blocks().isEmpty());
    }
}

TEST(RoomGridPainting, BlocksJoinSplitAndSaveAsTheirBookings) {
    RoomGrid g;
    g.Build(room(8, 0, 12, 0, 30, 3)); // rows 08:00 .. 11:30
    // Five rows of client 5 from 08:30: one block of five, each cell showing its name and the count.
    for (int r = 2; r <= 6; ++r)
        EXPECT_TRUE(g.Book(1, r, 5, QStringLiteral("Kiss Anna"), 2).changed);
    EXPECT_EQ(column(g, 1), std::string("- 5/5 5/5 5/5 5/5 5/5 - -"));
    EXPECT_EQ(g.CellText(1, 4), QStringLiteral("Kiss Anna (5)"));
    EXPECT_EQ(g.CellColour(1, 4), BlockColour(2));
    EXPECT_EQ(g.CellColour(1, 1), QColor(Qt::white));
    EXPECT_EQ(blocks(g), std::string("1:5 0830-1100 5 c2 s0"));
    // Booking the same client's cell again changes nothing.
    EXPECT_FALSE(g.Book(1, 3, 5, QStringLiteral("Kiss Anna"), 4).changed);
    // The middle one freed: two blocks of two, saved as two bookings.
    EXPECT_TRUE(g.Free(1, 4).changed);
    EXPECT_EQ(column(g, 1), std::string("- 5/2 5/2 - 5/2 5/2 - -"));
    EXPECT_EQ(blocks(g), std::string("1:5 0830-0930 2 c2 s0, 1:5 1000-1100 2 c2 s0"));
    EXPECT_FALSE(g.Free(1, 4).changed);
    // The cell below the lower block joins it, the whole block in the new colour.
    const RoomGrid::Change joined = g.Book(1, 7, 5, QStringLiteral("Kiss Anna"), 3);
    EXPECT_TRUE(joined.changed);
    EXPECT_EQ(joined.firstRow, 5);
    EXPECT_EQ(joined.lastRow, 7);
    EXPECT_EQ(g.CellColour(1, 5), BlockColour(3));
    EXPECT_EQ(column(g, 1), std::string("- 5/2 5/2 - 5/3 5/3 5/3 -"));
    // Another client's cell next to it is a block of its own; any client's cell is freed.
    g.Book(1, 8, 6, QStringLiteral("Nagy Béla"), 4);
    EXPECT_EQ(column(g, 1), std::string("- 5/2 5/2 - 5/3 5/3 5/3 6/1"));
    EXPECT_TRUE(g.Free(1, 5).changed);
    EXPECT_EQ(column(g, 1), std::string("- 5/2 5/2 - - 5/2 5/2 6/1"));
    // The top and the bottom row, and the other columns.
    g.Book(3, 1, 9, QStringLiteral("Tóth Éva"), 0);
    EXPECT_EQ(blocks(g), std::string("1:5 0830-0930 2 c2 s0, 1:5 1030-1130 2 c3 s0, 1:6 1130-1200 1 c4 s0, "
                                     "3:9 0800-0830 1 c0 s0"));
    // Nothing outside the data cells, and no booking without a client.
    for (auto [c, r] : {std::pair{0, 1}, {4, 1}, {1, 0}, {1, 9}})
        EXPECT_FALSE(g.Book(c, r, 5, QString(), 0).changed) << c << "," << r;
    EXPECT_FALSE(g.Book(2, 2, 0, QString(), 0).changed);
}

TEST(RoomGridPlacement, StoredBookingsFitTheirRowsOrAreLeftOff) {
    RoomGrid g;
    g.Build(room(8, 0, 12, 0, 15, 2)); // 16 rows 08:00 .. 11:45
    struct Case {
        const char* name;
        RoomBooking booking;
        bool placed;
    } const cases[] = {
        {"08:00-09:00 in court 1", stored(1, 11, 1, "0800", "0900", 4, 3, 1), true},
        {"starting at 08:10", stored(2, 12, 2, "0810", "0910", 4), false},
        {"ending at 09:05", stored(3, 12, 2, "0900", "0905", 1), false},
        {"running past the last row", stored(4, 12, 2, "1130", "1200", 3), false},
        {"the last rows", stored(5, 13, 2, "1130", "1200", 2, 12), true},
        {"a sub-room above the capacity", stored(6, 14, 3, "0800", "0900", 4), false},
        {"sub-room 0", stored(7, 14, 0, "0800", "0900", 4), false},
        {"over a booking placed already", stored(8, 15, 1, "0845", "0915", 2), false},
        {"no start", stored(9, 15, 2, "", "0900", 1), false},
        {"ending before it starts", stored(10, 15, 2, "1000", "0930", 1), false},
        {"right after another", stored(11, 16, 1, "0900", "0930", 2, 9), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.Place(c.booking), c.placed);
    }
    EXPECT_EQ(column(g, 1), std::string("11/4 11/4 11/4 11/4 16/2 16/2 - - - - - - - - - -"));
    EXPECT_EQ(column(g, 2), std::string("- - - - - - - - - - - - - - 13/2 13/2"));
    EXPECT_EQ(g.Cell(1, 1).State, 1);
    EXPECT_EQ(g.CellColour(1, 2), BlockColour(3));
    // A stored colour outside the palette is colour 0.
    EXPECT_EQ(g.Cell(2, 15).ColourNo, 0);
    EXPECT_EQ(g.CellColour(2, 15), BlockColour(0));
    // Placed blocks save as they were stored; a cleared grid has none.
    EXPECT_EQ(blocks(g),
              std::string("1:11 0800-0900 4 c3 s1, 1:16 0900-0930 2 c9 s0, 2:13 1130-1200 2 c0 s0"));
    // Extending a validated booking downwards keeps its state, upwards makes it pending.
    g.Book(1, 7, 16, QStringLiteral("Ügyfél 16"), 1);
    EXPECT_EQ(column(g, 1), std::string("11/4 11/4 11/4 11/4 16/3 16/3 16/3 - - - - - - - - -"));
    g.ClearBookings();
    EXPECT_TRUE(g.Blocks().isEmpty());
}

TEST(RoomGridColours, ThePaletteAndTheNextIndex) {
    const QColor palette[] = {{166, 202, 240}, {0, 185, 185},   {0, 255, 0}, {255, 255, 0},
                              {0, 255, 255},   {192, 192, 192}, {0, 128, 0}, {128, 128, 0},
                              {192, 220, 192}, {255, 232, 170}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(BlockColour(i), palette[i]) << i;
        EXPECT_EQ(NextColourIndex(i), (i + 1) % 10);
    }
    for (int outside : {-1, 10, 255})
        EXPECT_EQ(BlockColour(outside), palette[0]) << outside;
}

} // namespace
