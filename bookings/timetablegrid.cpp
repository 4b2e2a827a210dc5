/*
 * Keeps the week in two tables that have to change together: the slot records, at index row - 1,
 * and the cell texts, which have one row more for the header. Only the row where a class starts
 * holds its data; for the further rows of a block the code walks up the column and compares the
 * distance with the span. Build sizes both tables, so it comes before loading or placing.
 * ClassesToWrite and RemovedIds then work out from the slots what a save has to do.
 */
#include "timetablegrid.h"

#include "wincolor.h"

#include <QSet>
#include <algorithm>

namespace {
// The grid's fixed cells: the button face with the button text, as the system colours give them.
constexpr quint32 FixedColor = 0x8000000Fu;
constexpr quint32 FixedTextColor = 0x80000012u;
} // namespace

namespace {
// Leaves span, start and end to the caller: Load takes them as stored, PlaceClass works them out
// from the grid.
void takeLook(TimetableSlot& s, const ClassTypeLook& type) {
    s.classTypeId = type.id;
    s.classTypeName = type.name;
    s.background = type.background;
    s.textColor = type.textColor;
    s.duration = type.duration;
    s.fontSize = type.fontSize;
    s.bold = type.bold;
    s.italic = type.italic;
}
} // namespace

int TimetableContext::rowCount() const {
    // Also keeps the line below from dividing by zero. 15 hours in rows of 40 minutes give 900 /
    // 40 = 22 rows; the last 20 minutes get none.
    if (division <= 0 || hoursOpen <= 0)
        return 0;
    return hoursOpen * 60 / division;
}

bool TimetableGrid::Build(const TimetableContext& context) {
    m_context = context;
    m_rows = context.rowCount();
    m_slots.assign(size_t(m_rows), S_orarend());
    // Row 0 exists even when the context gives no rows, and its texts come from m_header, so
    // titles set before Build survive it.
    m_text.assign(size_t(m_rows + 1), QStringList(8, QString()));
    for (int c = 0; c < 8 && c < m_header.size(); ++c)
        m_text[0][c] = m_header.at(c);
    for (int r = 1; r <= m_rows; ++r)
        m_text[size_t(r)][0] = RowTime(r).label();
    m_notShown.clear();
    m_loaded.clear();
    return m_rows > 0;
}

void TimetableGrid::SetHeaderTexts(const QStringList& eight) {
    m_header = eight;
    if (m_text.empty())
        m_text.assign(1, QStringList(8, QString()));
    for (int c = 0; c < 8; ++c)
        m_text[0][c] = m_header.value(c);
}

QString TimetableGrid::CellText(int row, int column) const {
    if (row < 0 || row >= int(m_text.size()) || column < 0 || column > 7)
        return QString();
    return m_text[size_t(row)][column];
}

void TimetableGrid::setText(int row, int column, const QString& text) {
    if (row >= 1 && row <= m_rows && column >= 0 && column <= 7)
        m_text[size_t(row)][column] = text;
}

DayTime TimetableGrid::RowTime(int row) const {
    return ::RowTime(m_context.openHour, m_context.openMinute, m_context.division, row - 1);
}

// Only an exact match counts: with 30-minute rows from 08:00, "0830" gives row 2 and "0845" gives
// 0.
int TimetableGrid::RowOfStart(const QString& hhmm) const {
    for (int r = 1; r <= m_rows; ++r)
        if (RowTime(r).hhmm() == hhmm)
            return r;
    return 0;
}

// Needs rows 1 to n and columns 1 to 7: row 0 wraps to a huge index, and at() throws
// std::out_of_range.
const TimetableSlot& TimetableGrid::Slot(int row, int column) const {
    return m_slots.at(size_t(row - 1)).day.at(size_t(column - 1));
}

TimetableSlot& TimetableGrid::Slot(int row, int column) {
    return m_slots.at(size_t(row - 1)).day.at(size_t(column - 1));
}

void TimetableGrid::Clear() {
    for (S_orarend& s : m_slots)
        s = S_orarend();
    for (int r = 1; r <= m_rows; ++r)
        for (int c = 1; c <= 7; ++c)
            m_text[size_t(r)][c].clear();
    m_notShown.clear();
    m_loaded.clear();
}

void TimetableGrid::fillBlockTexts(int row, int column) {
    const TimetableSlot& s = Slot(row, column);
    setText(row, column, s.instructorName);
    for (int r = row + 1; r < row + s.span && r <= m_rows; ++r)
        setText(r, column, s.classTypeName);
}

bool TimetableGrid::Load(const TimetableEntry& e, Use use) {
    // Noted before any refusal, so that LoadedIds also names the classes that are not shown.
    if (use == Use::Editor)
        m_loaded.append(e.id);
    const int column = e.weekday + 1;
    const int row = e.weekday >= 0 && e.weekday <= 6 ? RowOfStart(e.start) : 0;
    // The order of the tests matters: Slot would throw for row 0. Rows below are not looked at,
    // which is why earlier starts have to be loaded first.
    if (row == 0 || e.type.id == 0 || Slot(row, column).startsClass() || CoveringStart(row, column) != 0) {
        m_notShown.append(e);
        return false;
    }
    TimetableSlot& s = Slot(row, column);
    s = TimetableSlot();
    (use == Use::Editor ? s.entryId : s.bookingEntryId) = e.id;
    s.instructorId = e.instructorId;
    s.instructorName = e.instructorName;
    takeLook(s, e.type);
    s.span = e.span;
    s.start = e.start;
    s.end = e.end;
    s.capacity = e.capacity;
    s.freePlaces = e.freePlaces;
    fillBlockTexts(row, column);
    return true;
}

int TimetableGrid::SpanOf(int duration) const {
    return m_context.division > 0 ? duration / m_context.division : 0;
}

bool TimetableGrid::CanPlace(int row, int column, int span) const {
    if (!inside(row, column) || span < 0)
        return false;
    // The block must end within the grid (header row included in the count).
    if (m_rows + 1 < row + span)
        return false;
    // No class may start in its rows, nor in the cell itself when it covers none.
    for (int r = row; r < row + std::max(span, 1) && r <= m_rows; ++r)
        if (Slot(r, column).startsClass())
            return false;
    // No block from above may reach the cell.
    for (int r = row, distance = 1; r >= 1; --r, ++distance) {
        // The distance counts the start row itself: a class at row 4 with span 3 reaches row 6
        // (distance 3), while row 7 (distance 4) is free.
        const TimetableSlot& s = Slot(r, column);
        if (s.startsClass() && s.span >= distance)
            return false;
    }
    return true;
}

bool TimetableGrid::PlaceClass(int row, int column, const ClassTypeLook& type, int capacity) {
    const int span = SpanOf(type.duration);
    if (type.id == 0 || !CanPlace(row, column, span))
        return false;
    TimetableSlot& s = Slot(row, column);
    // Clears the entry ids and the instructor, so the class counts as new and ChoiceModeOnSelect
    // asks for an instructor next.
    s = TimetableSlot();
    takeLook(s, type);
    s.capacity = capacity;
    s.freePlaces = capacity;
    const DayTime start = RowTime(row);
    s.start = start.hhmm();
    // The end follows the minutes, not the rows: 50 minutes from 08:00 end at "0850" even though
    // the span is one 30-minute row.
    s.end = AddMinutes(start.hour, start.minute, type.duration).hhmm();
    s.span = span;
    fillBlockTexts(row, column);
    return true;
}

bool TimetableGrid::SetInstructor(int row, int column, int id, const QString& name) {
    if (!inside(row, column) || !Slot(row, column).startsClass())
        return false;
    TimetableSlot& s = Slot(row, column);
    s.instructorId = id;
    s.instructorName = name;
    setText(row, column, name);
    return true;
}

TimetableGrid::Removal TimetableGrid::RemoveClass(int row, int column) {
    if (!inside(row, column) || !Slot(row, column).startsClass())
        return Removal::Nothing;
    TimetableSlot& s = Slot(row, column);
    if (s.freePlaces != s.capacity)
        return Removal::HasBookings;
    // Runs before the slot is reset, because s is a reference and its span would then be 0. The
    // minimum of 1 clears the text of a class that covers no full row.
    for (int r = row; r < row + std::max(s.span, 1) && r <= m_rows; ++r)
        setText(r, column, QString());
    s = TimetableSlot();
    return Removal::Removed;
}

int TimetableGrid::ChoiceModeOnSelect(int row, int column, int mode) const {
    if (!inside(row, column))
        return mode;
    const TimetableSlot& s = Slot(row, column);
    if (s.classTypeId == 0 && s.instructorId == 0)
        return 0;
    if (s.classTypeId != 0 && s.instructorId == 0)
        return 1;
    return mode;
}

int TimetableGrid::CoveringStart(int row, int column) const {
    if (!inside(row, column))
        return 0;
    for (int r = row, distance = 1; r >= 1; --r, ++distance) {
        const TimetableSlot& s = Slot(r, column);
        // A class with span 0 yields 0 even for its own cell, since the distance starts at 1; the
        // separate startsClass() tests in Load and CanPlace catch that case.
        if (s.startsClass())
            return s.span >= distance ? r : 0;
    }
    return 0;
}

int TimetableGrid::InstructedClassCovering(int row, int column) const {
    if (!inside(row, column))
        return 0;
    for (int r = row; r >= 1; --r) {
        const TimetableSlot& s = Slot(r, column);
        // Classes without an instructor are passed over here, unlike in CoveringStart. A class at
        // row 3 with span 2 answers for rows 3 and 4 (4 - 3 < 2), not for row 5.
        if (s.instructorId != 0)
            return row - r < s.span ? r : 0;
    }
    return 0;
}

TimetableGrid::CellLook TimetableGrid::Look(int row, int column) const {
    CellLook look;
    if (row == 0 || column == 0) {
        look.fixed = true;
        look.background = WinColor(FixedColor).color();
        look.text = WinColor(FixedTextColor).color();
        look.pointSize = 0;
        return look;
    }
    look.background = Qt::white;
    look.text = Qt::black;
    look.pointSize = 0;
    const int start = CoveringStart(row, column);
    if (start == 0)
        return look;
    const TimetableSlot& s = Slot(start, column);
    look.inClass = true;
    look.background = WinColor(s.background).color();
    look.text = WinColor(s.textColor).color();
    look.pointSize = s.fontSize - 2;
    look.bold = s.bold;
    look.italic = s.italic;
    return look;
}

QList<TimetableGrid::Cell> TimetableGrid::ClassesToWrite() const {
    QList<Cell> cells;
    for (int c = 1; c <= 7; ++c) {
        // Kept per column and moved only by a written class: after one at row 2 with span 3,
        // starts at rows 3 and 4 are left out and one at row 5 is written.
        int lastStart = 0, lastSpan = 0;
        for (int r = 1; r <= m_rows; ++r) {
            const TimetableSlot& s = Slot(r, c);
            if (s.classTypeId == 0 || s.instructorId == 0)
                continue;
            if (lastStart != 0 && r > lastStart && r < lastStart + lastSpan)
                continue;
            cells.append({r, c});
            lastStart = r;
            lastSpan = s.span;
        }
    }
    return cells;
}

QList<int> TimetableGrid::RemovedIds() const {
    // With ids 5, 6 and 7 loaded, 5 still written and 6 not shown, only 7 is removed. Classes
    // placed since loading add 0 to the set, which has no effect.
    QSet<int> kept;
    for (const TimetableEntry& e : m_notShown)
        kept.insert(e.id);
    for (const Cell& c : ClassesToWrite())
        kept.insert(Slot(c.row, c.column).entryId);
    QList<int> removed;
    for (int id : m_loaded)
        if (id != 0 && !kept.contains(id))
            removed.append(id);
    return removed;
}
