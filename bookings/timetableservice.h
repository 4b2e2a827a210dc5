#pragma once

// The timetables (kv_orarendek): one week of one room with a header, a footer and a template flag; the
// list that the timetables screen keeps, its save, the copy of a week with its classes into another
// week, and the delete of a week without bookings. Each write is one unit of work. Plain operations
// on a connection, without widgets; the classes of a week are TimetableWeek's (timetableweek.h).

#include "isoweek.h"
#include "statementrunner.h"

#include <QDate>
#include <QString>

class DataSet;
struct TimetableContext;

// The timetable form as typed.
struct TimetableForm {
    int id = 0;   // 0 inserts a new timetable
    QDate date;   // the date picker: its ISO week-year is the timetable's year
    QString week; // the week edit
    QString room; // the room id edit
    QString header;
    QString footer;
    bool templateFlag = false;
};

// The outcome of a timetable operation: ok with the information's key, or a refusal's key, or the
// database's text when nothing was stored.
struct TimetableResult {
    bool ok = false;
    int id = 0; // the saved timetable, the copy
    QString messageKey;
    QString error;
};

class TimetableService {
public:
    explicit TimetableService(DbConnection& connection);

    // The list (orQ): every timetable of every club with its room's columns and the derived ido, nyit,
    // zar, nyit_ora, nyit_perc, zar_ora, zar_perc, header and footer (their first 200 characters), the
    // latest week first.
    static Sql ListSql();
    // The grid editor's context of a list row, as saved.
    static TimetableContext ContextOf(const DataSet& list);

    // Checks "or_year", "or_week" (no week of the year), "or_terem" in this order, then updates the
    // timetable ("or_upd") or inserts it with the workstation's club ("or_sav").
    TimetableResult Save(const TimetableForm& form, int clubId);
    // Copies the timetable with its classes into the destination week (its year 1970 and its week 1
    // when they are no numbers; a week above the year's last becomes the last, one below 1 is refused
    // with WeekBelowOneKey) as one unit: the room's row is locked (RoomService::LockRoom) before the
    // count, so two desks copying into one week take turns. Refused with "or_choose" without a
    // timetable, with "oraiddel" onto its own week or into a week in which its room already has a
    // timetable of its club. The copy gets the workstation's club and no template flag; every class
    // is copied with its free places equal to its capacity, without bookings ("or_copy").
    TimetableResult Copy(int sourceId, const QString& destinationYear, const QString& destinationWeek,
                         int clubId);
    // Deletes the timetable with its classes as one unit, the classes locked before they are counted:
    // refused with "oradelt" while a class has bookings (its free places differ from its capacity);
    // "or_deled".
    TimetableResult Delete(int id);

private:
    StatementRunner m_db;
};
