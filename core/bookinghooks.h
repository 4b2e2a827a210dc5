#pragma once

// What the entry road, the main timer's sweep and the take-back of an entry ask of the bookings:
// whether a client has a pending booking today, booking a class for a client at his entry, printing a
// booking's slip, setting a pending booking that fell due to not attended and removing the bookings
// made on an entry. The bookings set these hooks when they are built into the program; until then (or
// with a hook left empty) the answers are "no pending booking", "no booking made", "nothing printed",
// "nothing swept" and "nothing to remove".
//
// The bookings are the one writer of booking states and of the free places of classes: a place comes
// back to its class only from a booking that leaves the states 0 to 2, once, whoever acts first.

#include <QString>
#include <functional>

class DbConnection;
struct DeskInfo;

// The answer to a class booked at an entry.
struct EntryClassBooking {
    int bookingId = 0; // the new booking; 0 when none was made
    bool full = false; // the class had no free place left: nothing was written
    QString error;     // the database's text when the booking's unit failed
};

struct BookingHooks {
    // A booking of today's date in a room of individual bookings (terem_orarendben 0) or of group
    // classes (1) whose state is neither 1 nor 3; false on a database error.
    std::function<bool(DbConnection& db, int clientId)> hasPendingRoomBookingToday;
    std::function<bool(DbConnection& db, int clientId)> hasPendingClassBookingToday;
    // The same two tests as one SQL value, for a read of the client's row to take in (<client>: his id
    // in that read): bit 1 a pending room booking, bit 2 a pending class booking.
    std::function<QString(const QString& client)> pendingTodaySql;
    // Books the class (ho_id) for the client as valid on the pass, linked to the entry, taking one of
    // its free places. Runs inside the caller's unit when the caller holds one.
    std::function<EntryClassBooking(DbConnection& db, const DeskInfo& desk, int classId, int clientId,
                                    int passId, int entryId)>
        bookClassFromEntry;
    // Prints the booking's slip on the receipt printer (nothing when the setting says no printer).
    std::function<void(int bookingId)> printBookingSlip;
    // Sets the booking to not attended when it is still pending, giving its class's place back; inside
    // the caller's unit. *changed tells whether this call changed it (another workstation may have
    // been first). False, with the database's text, when the unit must not commit.
    std::function<bool(DbConnection& db, int bookingId, bool* changed, QString* error)> markNoShow;
    // Deletes every booking made on the entry, each one still holding a place giving it back to its
    // class; inside the caller's unit. False, with the database's text, when the unit must not commit.
    std::function<bool(DbConnection& db, int entryId, QString* error)> releaseEntryBookings;
};

BookingHooks& EntryBookingHooks();

bool HasPendingRoomBookingToday(DbConnection& db, int clientId);
bool HasPendingClassBookingToday(DbConnection& db, int clientId);
// Empty while the bookings give no such value.
QString PendingBookingsTodaySql(const QString& client);
EntryClassBooking BookClassFromEntry(DbConnection& db, const DeskInfo& desk, int classId, int clientId,
                                     int passId, int entryId);
void PrintBookingSlip(int bookingId);
bool MarkNoShow(DbConnection& db, int bookingId, bool* changed, QString* error);
bool ReleaseEntryBookings(DbConnection& db, int entryId, QString* error);
