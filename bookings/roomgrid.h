#pragma once

// The cells of the room booking grid: an individually booked room's sub-rooms are its columns, the
// rows of its time division between opening and closing its rows, and each cell holds the client who
// books it. Consecutive cells of one client in a column are a block, one booking. A plain class without
// widgets or database: the screen (orafoglalas.h) paints it and the room bookings (roombookings.h)
// fill it from the day's bookings and save its blocks.
//
// Cells are addressed as the grid shows them: column 1..N (the sub-rooms; 0 is the time column), row
// 1..S (the time rows; 0 is the title row). The model keeps S + 2 rows: row S + 1 always stays free
// and ends every downward scan.

#include <QColor>
#include <QList>
#include <QString>
#include <QVector>

struct RoomRecord;

// What the grid is built from: the room's sub-rooms, time division and opening, as the room list gives
// them.
struct RoomGridLayout {
    int roomId = 0;
    QString roomName;
    int subRooms = 0;    // N, the room's places
    int slotMinutes = 0; // D, the time division
    int hoursOpen = 0;   // H, the closing hour less the opening hour
    int openHour = 0, openMinute = 0, closeHour = 0, closeMinute = 0;

    static RoomGridLayout Of(const RoomRecord& room);
    // Whether a grid can be built for the room: sub-rooms, whole hours open and time division above 0,
    // and an opening and closing hour other than 0. A closing hour before the opening hour gives hours
    // open below 0, so such a room has no grid.
    bool IsComplete() const;
    // S: the time rows (whole hours open in minutes over the division); 0 for an incomplete room.
    int TimeRows() const;
};

// One cell.
struct S_foglalas {
    int ClientId = 0;    // 0: free
    QString ClientName;  // surname and given name
    QString TimeFrom;    // HHMM, the start of the cell's row
    QString TimeTo;      // HHMM, its end
    int BlockRows = 0;   // the rows of the block the cell belongs to
    QColor Colour;       // the block's colour
    qint16 ColourNo = 0; // the block's colour index 0..9 (f_color)
    int State = 0;       // the block's booking state; 0 for new blocks
};
// One grid row: element 0 is the time column (its TimeFrom and TimeTo only), 1..N the sub-rooms.
using S_foglalas_sor = QVector<S_foglalas>;

// The ten block colours; an index outside 0..9 (a stored colour out of range) gives colour 0.
QColor BlockColour(int index);
// The colour index of a stored colour: itself when 0..9, else 0.
int BlockColourIndex(int stored);
// The index after <index> (after 9 comes 0).
int NextColourIndex(int index);

// A booking of the room's day as stored.
struct RoomBooking {
    int id = 0;
    int clientId = 0;
    QString clientName;
    int subRoom = 0;
    QString from, to; // HHMM
    int rows = 0;     // f_sorok
    int colour = 0;   // f_color as stored
    int state = 0;    // f_ok
    QString date;     // f_date, YYYYMMDD

    // The same booking unchanged: id, client, sub-room, times and state.
    bool sameAs(const RoomBooking& other) const;
};

// A block of the grid as the save writes it: one booking.
struct GridBlock {
    int clientId = 0;
    int subRoom = 0;
    QString from, to; // HHMM of its first row's start and its last row's end
    int rows = 0;
    int colour = 0;
    int state = 0;
};

class RoomGrid {
public:
    // Builds the grid for the room: N + 1 columns, S + 1 grid rows, every cell free. The times of the
    // rows run from the opening by the division; the last row ends at the closing time, however long
    // it is.
    void Build(const RoomGridLayout& layout);
    const RoomGridLayout& Layout() const { return m_layout; }
    bool IsEmpty() const { return m_cells.isEmpty(); }

    int TimeRows() const { return m_cells.isEmpty() ? 0 : int(m_cells.size()) - 2; } // S
    int GridRows() const { return TimeRows() + 1; }
    int GridCols() const { return m_layout.subRooms + 1; }

    // The cell of a column and row (0..N, 0..S + 1); a free cell outside.
    const S_foglalas& Cell(int column, int row) const;
    bool IsBooked(int column, int row) const { return Cell(column, row).ClientId != 0; }
    // What the grid shows: a row's start "HH:MM" (rows 1..S), a column's title (the room's name and
    // the column's number, no blank), a booked cell's "name (rows)".
    QString RowTitle(int row) const;
    QString ColumnTitle(int column) const;
    QString CellText(int column, int row) const;
    // A booked cell's colour, white for a free one.
    QColor CellColour(int column, int row) const;

    // Frees every cell.
    void ClearBookings();
    // Places a stored booking in its sub-room's column from the row that starts at its start to the row
    // that ends at its end. False, placing nothing, when it does not fit: no row starts at its start or
    // ends at its end, it runs past the last row, its sub-room has no column, or a cell of it is held
    // already by another booking.
    bool Place(const RoomBooking& booking);

    // What painting a cell changed: the block it now belongs to (booking) or nothing.
    struct Change {
        bool changed = false;
        int firstRow = 0, lastRow = 0; // the block after booking a cell
    };
    // Books a free cell for the client: it joins the cells of the same client directly above and below
    // into one block, every cell of which takes the colour (and its number); their states stay. Nothing when
    // the cell already holds the client or lies outside the data cells.
    Change Book(int column, int row, int clientId, const QString& clientName, int colourIndex);
    // Frees a cell of any client: the cells of his block above and below it become blocks of their own
    // (their colours and states as they were). Nothing when the cell is free.
    Change Free(int column, int row);

    // The blocks as the save writes them, column by column from the top: a booked cell that does not
    // lie inside the block found last starts a block of its BlockRows, written with the client, state
    // and colour of its first cell.
    QList<GridBlock> Blocks() const;

private:
    int runOf(int column, int row, int clientId, int step) const;
    void setBlockRows(int column, int firstRow, int rows);

    RoomGridLayout m_layout;
    QVector<S_foglalas_sor> m_cells; // S + 2 rows of N + 1 cells
    QStringList m_rowTitles;         // "HH:MM" of rows 1..S
};
