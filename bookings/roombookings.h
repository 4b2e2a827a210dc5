#pragma once

// The bookings of an individually booked room by time: a day of the room read into the room booking
// grid (roomgrid.h) and its blocks saved back, and a booking repeated every given number of days.
// Plain operations on a desk's connection, without widgets; the room booking grid (orafoglalas.h), the
// demo and the benchmark call them.
//
// Each writer is one unit of work whose first statement orders it on the room (RoomService::LockRoom,
// the room row written, so that desks on different cluster nodes are ordered too); everything that
// decides it is read after that, with locking reads. A day's save replaces only the bookings that the
// grid showed and only while the day is as it was loaded; a repetition is stored whole or not at all.

#include "deskinfo.h"
#include "roomgrid.h"
#include "statementrunner.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

// A day of a room as loaded: every booking of the room on that day, those the grid shows and those it
// leaves off (cancelled ones, and those whose times or sub-room have no place on the grid).
struct RoomDay {
    int roomId = 0;
    QDate date;
    bool loaded = false;
    QList<RoomBooking> shown;
    QList<RoomBooking> leftOff;
    int colourIndex = 0; // the largest colour index among the bookings shown (0 on an empty day)

    // The bookings left off that the grid could not place (not the cancelled ones): each is reported.
    QList<RoomBooking> misfits() const;
};

// The outcome of a save.
struct RoomSaveResult {
    bool ok = false; // stored, and the unit committed
    // After the commit the information to show ("sav_fogl", "ism_sav"); otherwise the refusal (an
    // error: "fog_nte", "fog_valt", "e_usedfog", "fog_tsz", "efg_alk", ...), or "" when the unit failed.
    QString messageKey;
    QString detail; // "e_usedfog": the time of the booking in the way ("HH:MM-HH:MM")
    QDate taken;    // "ism_err": the first occurrence that is not free
    QString error;  // the database's text when the unit failed
    RoomDay day;    // a day's save: the day as stored now, to compare the next save with
};

// A booking repeated every <interval> days, <count> times, from the first date.
struct RecurringBooking {
    RoomGridLayout room;
    QDate firstDate;
    QTime from, to; // hours and minutes
    int subRoom = 0;
    int interval = 0;
    int count = 0;
    int clientId = 0;
    int colour = 0; // the grid's colour index

    // The days of the occurrences, the first date first (none for a count below 1).
    QList<QDate> Dates() const;
    // The grid rows it covers: its length over the division.
    int Rows() const;
};

class RoomBookings {
public:
    RoomBookings(DbConnection& connection, const DeskInfo& desk);

    const QString& error() const { return m_db.error(); }

    // Reads every booking of the grid's room on the day and places it on the grid (freed first):
    // those not cancelled that fit are shown, the others left off. A day not loaded (loaded false) has its
    // database text in error(), and the grid is free.
    RoomDay LoadDay(RoomGrid& grid, const QDate& date);
    // The same for consecutive days from <first>, one grid (built for one room) a day, in one read:
    // a week of a room costs about as much as a day.
    QList<RoomDay> LoadDays(QList<RoomGrid>& grids, const QDate& first);

    // Saves the grid's blocks as the day's bookings shown: in one unit under the room's lock, the day's
    // bookings are compared with the day as loaded (ids, clients, sub-rooms, times, states); when any
    // differs (or the day was not loaded), "fog_valt" and nothing written. Otherwise the bookings shown are
    // replaced by the blocks (new ids, written now, with the ISO week of the day and its weekday counted from
    // Sunday), and the bookings left off stay; a block that meets one of them in its sub-room while it holds
    // its time (states 0 to 2) refuses the save with "e_usedfog" and that booking's time. "sav_fogl" after
    // the commit, with the day as stored.
    RoomSaveResult SaveDay(const RoomDay& loaded, const QList<GridBlock>& blocks);

    // The first refusal of a repetition before its days are looked at, in the order the operator is
    // told: "fog_nte" (no room), "fog_tsz" (a sub-room the room has not), "efg_alk" (a count below 1),
    // "efg_ism" (interval 0), "ism_tierr" (ends before it starts), "ti_nyzerr" (outside the opening),
    // "ti_idte" (a length that is no multiple of the division); "" when it may go on.
    static QString Validate(const RecurringBooking& booking);
    // Validates, then looks at every occurrence in one read: "ism_err" with the first whose time in
    // the sub-room is not free, else "ism_ok" (ok).
    RoomSaveResult CheckRecurring(const RecurringBooking& booking);
    // Validates ("fog_nusr" without a client), then in one unit under the room's lock looks at every
    // occurrence again and stores them all as pending bookings ("ism_sav"), or none ("ism_err" with the
    // first occurrence not free).
    RoomSaveResult SaveRecurring(const RecurringBooking& booking);

private:
    void finish(RoomSaveResult& result, bool committed, const char* storedKey);
    // The room's bookings from one day to another, by day, sub-room and time; with their clients' names
    // unless locked.
    bool readDays(int roomId, const QDate& firstDay, const QDate& lastDay, bool locking,
                  QList<RoomBooking>* rows);
    bool insertBookings(const QList<QVariantList>& rows);
    QList<QDate> takenDays(const RecurringBooking& booking, const QList<QDate>& days);

    StatementRunner m_db;
    DeskInfo m_desk;
};
