#pragma once

// The weekly timetable grid as a model, without widgets and without the database: one column per
// weekday (Monday to Sunday, grid columns 1 to 7), one row per time step of a room's opening hours
// (grid rows 1 to n; row 0 holds the header texts, column 0 the times of the rows), and one slot record
// (S_orarend) per time row that tells, for each weekday, which class starts in that row. A class is a
// block of rows in one column: it starts in the row of its start time and covers as many rows as its
// class type's duration needs (its span, which may be 0 for a class shorter than one row).
//
// The timetable editor places, removes and saves classes on it; the group booking shows it read-only
// and books into its classes; the exports write its cell texts. The painted view is
// TimetableGridView (timetablegridview.h); the database side is TimetableWeek (timetableweek.h).

#include "isoweek.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// What the timetables list hands to the grid editor: the timetable, its week and its room.
struct TimetableContext {
    int timetableId = 0;
    IsoWeek week;
    int roomId = 0;
    QString roomName;
    int capacity = 0;         // the room's places: capacity and free places of a new class
    QString opening, closing; // "HH:MM"
    int division = 0;         // minutes of one row
    int hoursOpen = 0;        // closing hour minus opening hour (minutes not counted)
    int openHour = 0, openMinute = 0, closeHour = 0, closeMinute = 0;
    QString header, footer;

    // The number of time rows: hours open times 60 divided by the division (whole rows); 0 when the
    // division is not above 0 or the closing hour is not after the opening hour.
    int rowCount() const;
};

// One weekday's part of a slot record: the class that starts in this row in this weekday's column
// (class type 0: none).
struct TimetableSlot {
    int entryId = 0; // ho_id as the editor loaded it; 0 for a class placed since; its new id after a save
    int bookingEntryId = 0; // ho_id as the group booking loaded it
    int instructorId = 0;   // 0: none chosen yet
    QString instructorName;
    int classTypeId = 0;
    QString classTypeName;
    quint32 background = 0xFFFFFF; // Windows colour values (wincolor.h)
    int duration = 0;              // minutes
    quint32 textColor = 0;
    int fontSize = 10;
    bool bold = false;
    bool italic = false;
    int span = 0;       // rows the block covers
    QString start, end; // "HHMM"
    int capacity = 0;
    int freePlaces = 0;

    bool startsClass() const { return classTypeId != 0; }
};

// The slot record of one time row: element d for weekday d (0 Monday .. 6 Sunday).
struct S_orarend {
    std::array<TimetableSlot, 7> day;
};

// A class type as the placement takes it from the class types list.
struct ClassTypeLook {
    int id = 0;
    QString name;
    quint32 background = 0xFFFFFF;
    quint32 textColor = 0;
    int duration = 0;
    int fontSize = 10;
    bool bold = false;
    bool italic = false;
};

// A stored class (a row of kv_hetiorarend with its class type's look and its instructor's name).
struct TimetableEntry {
    int id = 0;
    int weekday = 0; // 0 Monday .. 6 Sunday
    QString start, end;
    int instructorId = 0;
    QString instructorName;
    ClassTypeLook type;
    int span = 0;
    int capacity = 0;
    int freePlaces = 0;
};

class TimetableGrid {
public:
    // Which entry id a load fills: the editor's or the group booking's.
    enum class Use { Editor, Booking };

    // Builds the rows of the context, every slot empty and every class cell cleared, the time column
    // labelled. False, leaving a grid without rows, when the context gives no rows.
    bool Build(const TimetableContext& context);
    const TimetableContext& context() const { return m_context; }
    bool isEmpty() const { return m_rows == 0; }
    // The time rows n (the grid's rows are 0 .. n).
    int rowCount() const { return m_rows; }

    // Row 0's texts: the time column's title and the seven weekdays' names.
    void SetHeaderTexts(const QStringList& eight);
    // The text of a cell: row 0 the header, column 0 the rows' times "HH:MM", the classes' cells the
    // instructor's name in a block's first row and the class type's name in its further rows.
    QString CellText(int row, int column) const;
    // The time at which row 1 .. n begins.
    DayTime RowTime(int row) const;
    // The first row whose time ("HHMM") is the text; 0 when none is.
    int RowOfStart(const QString& hhmm) const;

    // The slot of a class cell (rows 1 .. n, columns 1 .. 7).
    const TimetableSlot& Slot(int row, int column) const;
    TimetableSlot& Slot(int row, int column);
    const std::vector<S_orarend>& Slots() const { return m_slots; }

    // ---- Loading ----------------------------------------------------------------------------------
    // Empties every slot and class cell and forgets what was loaded.
    void Clear();
    // Places a stored class in its weekday's column at the first row whose time is its start: the slot
    // takes it, the block's first row shows the instructor's name and its further rows the class
    // type's name. False when it cannot be shown: it has no class type, no row begins at its start, a
    // class starts in that row already, or the row lies inside a block above. Such a class is kept in
    // NotShown (the editor names it, and a save leaves it as it is). Load in the order of weekday, start and
    // id.
    bool Load(const TimetableEntry& entry, Use use = Use::Editor);
    const QList<TimetableEntry>& NotShown() const { return m_notShown; }
    // Every stored class that the editor loaded, shown or not (their ids): what a save expects to find.
    const QList<int>& LoadedIds() const { return m_loaded; }
    void SetLoadedIds(const QList<int>& ids) { m_loaded = ids; }

    // ---- Placing and removing (the editor) ---------------------------------------------------------
    // Rows a class of that many minutes covers: duration divided by the division, whole rows.
    int SpanOf(int duration) const;
    // Whether a block of <span> rows may start at the cell: it ends within the grid, no class starts in
    // its rows (nor in the cell itself), and no block from above reaches the cell.
    bool CanPlace(int row, int column, int span) const;
    // Places a class of the type at the cell with the room's capacity as its capacity and free places;
    // its end is its start plus the duration. False, changing nothing, when the block does not fit.
    bool PlaceClass(int row, int column, const ClassTypeLook& type, int capacity);
    // The instructor of the class that starts at the cell; false when no class starts there.
    bool SetInstructor(int row, int column, int id, const QString& name);
    enum class Removal {
        Nothing,    // no class starts at the cell
        Removed,    // the block is gone from the grid
        HasBookings // its free places differ from its capacity: it stays
    };
    Removal RemoveClass(int row, int column);

    // The editor's choice of picker for the next key after the operator moved to a cell: 0 (a class
    // type) where no class type and no instructor are set, 1 (an instructor) for a class type without an
    // instructor; otherwise <mode> stays as it was.
    int ChoiceModeOnSelect(int row, int column, int mode) const;

    // ---- Reading the classes ------------------------------------------------------------------------
    // The row in which the class starts that covers the cell, 0 for a free cell: walking up from the
    // cell, the first row in which a class starts decides (its span must reach the cell).
    int CoveringStart(int row, int column) const;
    // The class that covers the cell for a booking: walking up to the nearest row whose slot has an
    // instructor, that row's class when the cell lies within its span; 0 otherwise.
    int InstructedClassCovering(int row, int column) const;

    // How a cell is drawn.
    struct CellLook {
        bool fixed = false;   // the header row or the time column
        bool inClass = false; // a cell of a class's block
        QColor background;
        QColor text;
        int pointSize = 8; // the class type's size less 2 points (class cells)
        bool bold = false;
        bool italic = false;
    };
    CellLook Look(int row, int column) const;

    // The cells of the classes a save writes, in its order: Monday to Sunday, each top to bottom. A
    // slot without both a class type and an instructor is left out, and so is a slot that starts
    // inside the block last written in its column.
    struct Cell {
        int row = 0;
        int column = 0;
    };
    QList<Cell> ClassesToWrite() const;
    // The loaded classes that a save removes: shown when loaded (not NotShown) and no longer written.
    QList<int> RemovedIds() const;

private:
    bool inside(int row, int column) const { return row >= 1 && row <= m_rows && column >= 1 && column <= 7; }
    void setText(int row, int column, const QString& text);
    void fillBlockTexts(int row, int column);

    TimetableContext m_context;
    int m_rows = 0;
    std::vector<S_orarend> m_slots;  // index row - 1
    std::vector<QStringList> m_text; // rows 0 .. n, 8 texts each
    QStringList m_header;
    QList<TimetableEntry> m_notShown;
    QList<int> m_loaded;
};
