#pragma once

// What the reception's entry road asks of the bookings: whether a client has a pending booking today,
// booking a class for a client at his entry, and printing a booking's slip. The bookings set these
// hooks when they are built into the program; until then (or with a hook left empty) the answers are
// "no pending booking", "no booking made" and "nothing printed".

#include <functional>

class DbConnection;
struct DeskInfo;

struct BookingHooks {
    // A booking of today's date in a room of individual bookings (terem_orarendben 0) or of group
    // classes (1) whose state is neither 1 nor 3; false on a database error.
    std::function<bool(DbConnection& db, int clientId)> hasPendingRoomBookingToday;
    std::function<bool(DbConnection& db, int clientId)> hasPendingClassBookingToday;
    // Books the class (ho_id) of today for the client on the pass, linked to the entry; the new
    // booking's id, 0 when none was made (the hook has said why). Runs inside the caller's unit when
    // the caller holds one.
    std::function<int(DbConnection& db, const DeskInfo& desk, int classId, int clientId, int passId,
                      int entryId)>
        bookClassFromEntry;
    // Prints the booking's slip on the receipt printer (nothing when the setting says no printer).
    std::function<void(int bookingId)> printBookingSlip;
};

BookingHooks& EntryBookingHooks();

bool HasPendingRoomBookingToday(DbConnection& db, int clientId);
bool HasPendingClassBookingToday(DbConnection& db, int clientId);
int BookClassFromEntry(DbConnection& db, const DeskInfo& desk, int classId, int clientId, int passId,
                       int entryId);
void PrintBookingSlip(int bookingId);
