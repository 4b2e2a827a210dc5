#include "bookinghooks.h"

BookingHooks& EntryBookingHooks() {
    static BookingHooks hooks;
    return hooks;
}

bool HasPendingRoomBookingToday(DbConnection& db, int clientId) {
    const auto& h = EntryBookingHooks().hasPendingRoomBookingToday;
    return h ? h(db, clientId) : false;
}

bool HasPendingClassBookingToday(DbConnection& db, int clientId) {
    const auto& h = EntryBookingHooks().hasPendingClassBookingToday;
    return h ? h(db, clientId) : false;
}

int BookClassFromEntry(DbConnection& db, const DeskInfo& desk, int classId, int clientId, int passId,
                       int entryId) {
    const auto& h = EntryBookingHooks().bookClassFromEntry;
    return h ? h(db, desk, classId, clientId, passId, entryId) : 0;
}

void PrintBookingSlip(int bookingId) {
    const auto& h = EntryBookingHooks().printBookingSlip;
    if (h)
        h(bookingId);
}
