#pragma once

// The rooms (kv_termek): the register that the rooms screen keeps and the room list of every booking
// screen. A room is a room of group classes (terem_orarendben 1), whose weekly timetables are made and
// whose classes are booked place by place, or an individually booked room, whose sub-rooms are booked
// by time. Plain operations on a connection, without widgets.

#include "deleteguard.h"
#include "registerrows.h"
#include "statementrunner.h"

#include <QString>
#include <QTime>

class DataSet;
struct TimetableContext;

// A room with the columns that the room list derives from it: what a room picker reads of the chosen
// room.
struct RoomRecord {
    int id = 0;
    QString name;
    int capacity = 0; // places of a class, or the sub-rooms of an individually booked room
    QString note;
    bool inTimetable = false; // a room of group classes
    QString opening, closing; // as stored, "HHMMSS"
    int division = 0;         // minutes
    int controllerId = 0;
    QString controllerIp;
    int controllerPort = 0;
    int clubId = 0;
    QString clubName;
    // Derived as the list derives them: "HH:MM" of the opening (nyit) and closing (z), the whole hours
    // open (ido: closing hour minus opening hour, minutes not counted), and the hours and minutes.
    QString nyit, z;
    int ido = 0;
    int openHour = 0, openMinute = 0, closeHour = 0, closeMinute = 0;

    // The room's part of a timetable's context: name, capacity, times, division and hours open.
    void FillContext(TimetableContext& context) const;
};

// The room form as typed.
struct RoomForm {
    int id = 0; // 0 inserts a new room
    QString name;
    QString capacity; // a whole number other than 0
    QString note;
    bool inTimetable = true;
    QTime opening, closing;
    QString division;
    QString controllerId;
    QString clubId;
};

class RoomService {
public:
    explicit RoomService(DbConnection& connection);

    const QString& error() const { return m_db.error(); }

    // The room list (termekQ): every room of every club with its controller's address and port, its
    // club's name and the derived columns (comment, nyit, z, ido, nyit_ora, nyit_perc, zar_ora,
    // zar_perc, klubname).
    static Sql ListSql();
    // A row of the room list as a record.
    static RoomRecord RecordOf(const DataSet& list);
    // The room of the id with the columns of the list; false when there is none (error() holds the
    // database's text when the read failed).
    bool RoomRow(int id, RoomRecord* room);

    // The first refusal of the form: "err_ternam" (no name), then "err_fszam" (capacity 0, or no
    // number); "" when it may be saved. A time division of 0, an opening after the closing and a
    // missing club or controller are accepted.
    static QString Validate(const RoomForm& form);
    // Validates, then inserts the room ("tm_save") or updates it ("tm_upd"). An update carries the
    // room's capacity into its timetable entries in the same unit: the entries of the room in the
    // room's club whose booked places do not exceed the new capacity, of the weeks after the current
    // ISO week, and of the current week on a later weekday than today or later today than now, take the
    // new capacity, and their free places move by the same difference. Past weeks stay as they were.
    RegisterSaveResult Save(const RoomForm& form);

    // What keeps a room: its timetables, its bookings, its free slots.
    static const DeleteGuard& Guard();
    // Deletes the room unless a table refers to it (GuardedDelete: the row locked first).
    DeleteResult Delete(int id);

    // Orders the caller's unit of work with every other unit on the room: raises the room's terem_rev,
    // a write that waits for a unit that wrote the room's row before and holds off every later one
    // until this unit ends (also where desks write to different nodes of a cluster, which certifies
    // writes alone). Call it inside the unit, before the reads that the unit's writes depend on, and
    // read with locking reads afterwards. False when the write failed (error holds why).
    static bool LockRoom(DbConnection& connection, int roomId, QString* error);

private:
    StatementRunner m_db;
};
