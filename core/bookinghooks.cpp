/*
 * Passes calls about bookings on to whichever functions have been set in one shared set of hooks.
 * Each wrapper looks its hook up at call time, so a hook set or emptied later takes effect at the
 * next call.
 */
#include "bookinghooks.h"

BookingHooks& EntryBookingHooks() {
    // Built at the first call, so code that sets hooks during static initialisation finds it
    // ready.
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

QString PendingBookingsTodaySql(const QString& client) {
    const auto& h = EntryBookingHooks().pendingTodaySql;
    return h ? h(client) : QString();
}

EntryClassBooking BookClassFromEntry(DbConnection& db, const DeskInfo& desk, int classId, int clientId,
                                     int passId, int entryId) {
    const auto& h = EntryBookingHooks().bookClassFromEntry;
    return h ? h(db, desk, classId, clientId, passId, entryId) : EntryClassBooking();
}

void PrintBookingSlip(int bookingId) {
    const auto& h = EntryBookingHooks().printBookingSlip;
    if (h)
        h(bookingId);
}

bool MarkNoShow(DbConnection& db, int bookingId, bool* changed, QString* error) {
    // Cleared before the hook is looked up: with no hook the caller still reads false.
    if (changed)
        *changed = false;
    const auto& h = EntryBookingHooks().markNoShow;
    // False would tell the caller that its unit must not commit.
    return h ? h(db, bookingId, changed, error) : true;
}

bool ReleaseEntryBookings(DbConnection& db, int entryId, QString* error) {
    const auto& h = EntryBookingHooks().releaseEntryBookings;
    return h ? h(db, entryId, error) : true;
}
