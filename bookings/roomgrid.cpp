/*
 * Keeps a room's day as a table of cells and turns stored bookings into cells and cells back into
 * blocks. Build lays out the times, Place fills in stored bookings, Book and Free edit single
 * cells, and Blocks reads the result for saving. A ClientId of 0 marks a free cell. BlockRows,
 * repeated in every cell of a block, is what separates two adjacent bookings of one client, so
 * each edit has to keep it right. Build must come first, as the row count is taken from the cells.
 */
#include "roomgrid.h"

#include "isoweek.h"
#include "roomservice.h"

#include <algorithm>

namespace {
// Bookings store the position in this list, not the colour itself, so reordering the entries would
// recolour existing bookings.
const QColor Palette[10] = {QColor(166, 202, 240), QColor(0, 185, 185), QColor(0, 255, 0),
                            QColor(255, 255, 0),   QColor(0, 255, 255), QColor(192, 192, 192),
                            QColor(0, 128, 0),     QColor(128, 128, 0), QColor(192, 220, 192),
                            QColor(255, 232, 170)};
// Cell returns a reference, so positions outside the grid need an object that outlives the call.
const S_foglalas FreeCell;
} // namespace

// The open hours are copied from the room's own field, not computed from the opening and closing
// hours.
RoomGridLayout RoomGridLayout::Of(const RoomRecord& room) {
    RoomGridLayout l;
    l.roomId = room.id;
    l.roomName = room.name;
    l.subRooms = room.capacity;
    l.slotMinutes = room.division;
    l.hoursOpen = room.ido;
    l.openHour = room.openHour;
    l.openMinute = room.openMinute;
    l.closeHour = room.closeHour;
    l.closeMinute = room.closeMinute;
    return l;
}

bool RoomGridLayout::IsComplete() const {
    return subRooms > 0 && slotMinutes > 0 && hoursOpen > 0 && openHour != 0 && closeHour != 0;
}

// Ten hours at a division of 45 give 600 / 45 = 13 rows; the 15 minutes left over fall to the last
// row, which Build ends at closing. The test for completeness also prevents a division by zero.
int RoomGridLayout::TimeRows() const {
    return IsComplete() ? hoursOpen * 60 / slotMinutes : 0;
}

QColor BlockColour(int index) {
    return Palette[BlockColourIndex(index)];
}

int BlockColourIndex(int stored) {
    return stored >= 0 && stored <= 9 ? stored : 0;
}

int NextColourIndex(int index) {
    return index >= 9 ? 0 : index + 1;
}

// Names must stay out of this: the locking read that SaveDay compares with leaves them empty, so
// every save would look like a conflict. Rows and colour are not compared either.
bool RoomBooking::sameAs(const RoomBooking& o) const {
    return id == o.id && clientId == o.clientId && subRoom == o.subRoom && from == o.from && to == o.to &&
           state == o.state;
}

void RoomGrid::Build(const RoomGridLayout& layout) {
    m_layout = layout;
    m_cells.clear();
    m_rowTitles.clear();
    const int s = layout.TimeRows();
    // An incomplete room keeps its layout but gets no cells, so TimeRows is 0 and Place finds no
    // row to start from.
    if (!layout.IsComplete())
        return;
    const int n = layout.subRooms;
    // Row 0 for the titles, S data rows and the free row after them.
    m_cells.resize(s + 2);
    for (S_foglalas_sor& row : m_cells)
        row.resize(n + 1);
    const DayTime opening{layout.openHour, layout.openMinute};
    m_cells[0][0].TimeTo = opening.hhmm();
    for (int k = 1; k <= s; ++k) {
        // Each row's start is written as the end of the row before it too. Opening at 08:00 with a
        // division of 30, row 2 starts at 0830 and row 1 ends there, so Place can match either end
        // as text.
        const DayTime t = RowTime(layout.openHour, layout.openMinute, layout.slotMinutes, k - 1);
        m_rowTitles << t.label();
        m_cells[k - 1][0].TimeTo = t.hhmm();
        m_cells[k][0].TimeFrom = t.hhmm();
    }
    // Written after the loop, since the loop sets no end for row S.
    m_cells[s][0].TimeTo = DayTime{layout.closeHour, layout.closeMinute}.hhmm();
}

const S_foglalas& RoomGrid::Cell(int column, int row) const {
    if (row < 0 || row >= m_cells.size() || column < 0 || column >= m_cells[row].size())
        return FreeCell;
    return m_cells[row][column];
}

QString RoomGrid::RowTitle(int row) const {
    return row >= 1 && row <= m_rowTitles.size() ? m_rowTitles[row - 1] : QString();
}

QString RoomGrid::ColumnTitle(int column) const {
    return column >= 1 && column < GridCols() ? m_layout.roomName + QString::number(column) : QString();
}

QString RoomGrid::CellText(int column, int row) const {
    const S_foglalas& c = Cell(column, row);
    return c.ClientId != 0 ? QStringLiteral("%1 (%2)").arg(c.ClientName).arg(c.BlockRows) : QString();
}

QColor RoomGrid::CellColour(int column, int row) const {
    const S_foglalas& c = Cell(column, row);
    return c.ClientId != 0 ? c.Colour : QColor(Qt::white);
}

// Only the client is reset; names, colours and times stay behind in the cell, so readers must test
// ClientId first. Column 0 is skipped because it holds the row times.
void RoomGrid::ClearBookings() {
    for (S_foglalas_sor& row : m_cells)
        for (qsizetype c = 1; c < row.size(); ++c)
            row[c].ClientId = 0;
}

bool RoomGrid::Place(const RoomBooking& b) {
    const int s = TimeRows();
    if (b.subRoom < 1 || b.subRoom >= GridCols() || b.from.isEmpty())
        return false;
    // 0 stands for "not found", which works because data rows start at 1.
    int first = 0, last = 0;
    for (int r = 1; r <= s && first == 0; ++r)
        if (m_cells[r][0].TimeFrom == b.from)
            first = r;
    for (int r = 0; r <= s && last == 0; ++r)
        if (m_cells[r][0].TimeTo == b.to)
            last = r;
    // With 20 rows, a start in row 19 leaves room for 2 rows (19 + 2 = 21) but not for 3. The
    // stored row count serves only this test; the cells filled follow from the times.
    if (first == 0 || first + b.rows > s + 1 || last < first)
        return false;
    // All cells are tested before the first is written, so a refused booking leaves no partial
    // block.
    for (int r = first; r <= last; ++r)
        if (m_cells[r][b.subRoom].ClientId != 0)
            return false;
    const int colour = BlockColourIndex(b.colour);
    for (int r = first; r <= last; ++r) {
        S_foglalas& c = m_cells[r][b.subRoom];
        c.ClientId = b.clientId;
        c.ClientName = b.clientName;
        c.Colour = BlockColour(colour);
        c.ColourNo = qint16(colour);
        c.TimeFrom = m_cells[r][0].TimeFrom;
        c.TimeTo = m_cells[r][0].TimeTo;
        c.BlockRows = last - first + 1;
        c.State = b.state;
    }
    return true;
}

// Counts the neighbours in one direction, without the starting cell. It compares clients and not
// blocks, so it runs on through adjacent blocks of the same client.
int RoomGrid::runOf(int column, int row, int clientId, int step) const {
    int n = 0;
    for (int r = row + step; r >= 1 && r <= TimeRows() && m_cells[r][column].ClientId == clientId; r += step)
        ++n;
    return n;
}

void RoomGrid::setBlockRows(int column, int firstRow, int rows) {
    for (int r = firstRow; r < firstRow + rows; ++r)
        m_cells[r][column].BlockRows = rows;
}

RoomGrid::Change RoomGrid::Book(int column, int row, int clientId, const QString& clientName,
                                int colourIndex) {
    Change ch;
    if (column < 1 || column >= GridCols() || row < 1 || row >= GridRows() || clientId == 0)
        return ch;
    S_foglalas& c = m_cells[row][column];
    if (c.ClientId == clientId)
        return ch;
    const QColor colour = BlockColour(colourIndex);
    c.ClientId = clientId;
    c.ClientName = clientName;
    c.TimeFrom = m_cells[row][0].TimeFrom;
    c.TimeTo = m_cells[row][0].TimeTo;
    c.Colour = colour;
    c.ColourNo = qint16(BlockColourIndex(colourIndex));
    c.BlockRows = 1;
    c.State = 0;
    // Joined with the client's cells directly above and below, one block in the colour.
    const int up = runOf(column, row, clientId, -1), down = runOf(column, row, clientId, 1);
    ch.changed = true;
    ch.firstRow = row - up;
    ch.lastRow = row + down;
    // The colour's number goes with it, so that the block is saved in the colour it is shown in.
    for (int r = ch.firstRow; r <= ch.lastRow; ++r) {
        m_cells[r][column].BlockRows = up + down + 1;
        m_cells[r][column].Colour = colour;
        m_cells[r][column].ColourNo = c.ColourNo;
    }
    return ch;
}

RoomGrid::Change RoomGrid::Free(int column, int row) {
    Change ch;
    if (column < 1 || column >= GridCols() || row < 1 || row >= GridRows())
        return ch;
    S_foglalas& c = m_cells[row][column];
    // Kept before the cell is reset, because the runs above and below are searched by this client.
    const int client = c.ClientId;
    if (client == 0)
        return ch;
    c = S_foglalas();
    c.Colour = QColor(Qt::white);
    // What stays of the block above and below: a block each.
    const int up = runOf(column, row, client, -1), down = runOf(column, row, client, 1);
    // Freeing row 6 of a block over 4 to 7 leaves a block of 2 and one of 1. With the old count of
    // 4 still in row 4, Blocks would stretch that booking over the freed cell.
    if (up > 0)
        setBlockRows(column, row - up, up);
    if (down > 0)
        setBlockRows(column, row + 1, down);
    ch.changed = true;
    return ch;
}

QList<GridBlock> RoomGrid::Blocks() const {
    QList<GridBlock> blocks;
    const int s = TimeRows();
    for (int column = 1; column < GridCols(); ++column) {
        int end = 0; // the last row of the block found last
        for (int row = 1; row <= s; ++row) {
            const S_foglalas& c = m_cells[row][column];
            // Rows up to end are already covered. Two bookings of one client in rows 3-4 and 5-6
            // have 2 rows each, so row 5 starts a second block instead of extending the first.
            if (c.ClientId == 0 || row <= end)
                continue;
            const int rows = std::max(1, c.BlockRows);
            end = std::min(s, row + rows - 1);
            GridBlock b;
            b.clientId = c.ClientId;
            b.subRoom = column;
            b.from = c.TimeFrom;
            // The end comes from the time column of the block's last row, as the first cell knows
            // only the end of its own row.
            b.to = m_cells[end][0].TimeTo;
            b.rows = rows;
            b.colour = c.ColourNo;
            b.state = c.State;
            blocks << b;
        }
    }
    return blocks;
}
