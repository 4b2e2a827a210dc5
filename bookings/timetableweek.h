#pragma once

// The classes of one timetable week (kv_hetiorarend rows of one kv_orarendek row) in and out of a
// TimetableGrid: the load, and the save that writes every class of the grid anew and carries the
// bookings of each kept class over to its new row.

#include "statementrunner.h"
#include "timetablegrid.h"

#include <QString>

class TimetableWeek {
public:
    explicit TimetableWeek(DbConnection& connection);

    const QString& error() const { return m_db.error(); }

    // Every class of the timetable with its class type's name and look and its instructor's name
    // (surname, a blank and given name, "" for what is missing), by weekday, start and id.
    static Sql LoadSql(int timetableId);
    // Empties the grid and loads the classes of its context's timetable into it (NotShown keeps those
    // that have no place on it). False when the read failed (error()); the grid stays empty then.
    bool Load(TimetableGrid& grid, TimetableGrid::Use use = TimetableGrid::Use::Editor);

    struct SaveResult {
        bool ok = false;
        QString messageKey; // "ora_sav", or the refusal: "fg_ned", "ora_chg", "oradel"
        QString error;      // the database's text when the unit failed
        int written = 0;    // classes written
    };
    // Writes the grid's classes as one unit. The timetable's row is written first (its or_rev raised),
    // which orders two desks saving one week; then its classes are locked. The save is refused with
    // "ora_chg" (the editor loads the week again) when the timetable is gone or its classes are not
    // those the grid loaded, and with "oradel" when a class removed on the grid has bookings now. Then
    // every class of the grid is inserted anew (Monday to Sunday, top to bottom; a class without an
    // instructor is not written), a kept class with the capacity and free places of its locked row,
    // the bookings of a kept class relinked to its new row, and the old rows of the classes that were
    // shown deleted; classes that had no place on the grid stay as they are. After the commit the
    // grid's slots hold the new ids and the stored capacities and free places. A grid without rows
    // saves nothing ("fg_ned").
    SaveResult Save(TimetableGrid& grid, int clubId);

private:
    StatementRunner m_db;
};
