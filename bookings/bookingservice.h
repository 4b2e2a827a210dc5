#pragma once

// The bookings (kv_foglalas) and the free places of the classes they hold: the one writer of booking
// states and of ho_szabad. Plain operations on a desk's connection, without widgets; the booking list
// (foglalaslista.h), the group booking (csopfoglal.h), the reception's entry road, the main timer's
// sweep and the take-back of an entry (through core/bookinghooks.h) and the room bookings all come
// here.
//
// States: 0 pending, 1 valid, 2 temporarily valid, 3 not attended (set only by MarkNoShow). A booking
// in state 0 to 2 holds one place of its class (f_orarendid) and its time in its room; state 3 holds
// neither. A place is taken only while the class has one (ho_szabad > 0) and comes back only from a
// booking that leaves the states 0 to 2, so a class's free places are always its capacity less its
// bookings in states 0 to 2, never below 0 nor above the capacity.
//
// Every writer is one unit of work that locks before it reads what decides it, always in one order:
// the room's row (RoomService::LockRoom: a write, so that desks on different cluster nodes are ordered
// too), then the class's row, then the booking (its state read again under the lock). Whatever acts
// first on a booking wins; the others act on what it left. Messages and slips follow the commit: the
// callers show the result's message key.

#include "deskinfo.h"
#include "statementrunner.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

enum BookingState { BookingPending = 0, BookingValid = 1, BookingTemporary = 2, BookingNotAttended = 3 };

// Whether two times of a day ("HHMM") meet as the overlap test of the bookings counts it: one starts or
// ends strictly inside the other, or covers it (an equal time included); times that only touch do not.
bool TimesMeet(const QString& from, const QString& to, const QString& otherFrom, const QString& otherTo);

// The outcome of a writer.
struct BookingResult {
    bool ok = false;     // the booking was made or acted on, and the unit committed
    int bookingId = 0;   // the booking made (a class booking) or acted on
    int freePlaces = -1; // the class's free places as the unit found or left them; -1 when unknown
    // After a commit the information to show ("csf_sav", "erv_ok", "erv_ide", "fogl_del"); otherwise the
    // refusal (an error, type 0: "ipover", "noszabad", "csf_uerr", "ora_chg"), or "" when there was
    // nothing to do (the booking is gone) or the unit failed (error).
    QString messageKey;
    QString error; // the database's text when the unit failed
};

// The booking list's filters (TFR_foglalaslista).
struct BookingListFilter {
    int clientId = 0; // 0: every client
    int roomId = 0;   // 0: every room
    bool byDate = false;
    QDate from, to;              // both included, when byDate
    bool groupRooms = true;      // rooms of group classes
    bool individualRooms = true; // individually booked rooms; both or neither: every room
    bool pendingOnly = false;
};

// What the booking slip shows.
struct BookingSlip {
    QString classType;
    QString instructor;
    QString date;  // "YYYY.MM.DD"
    QString start; // "HH:MM"
    QString room;
    QString serial; // the booker's serial number in the class
    QString clientId;
    QString clientName;
};

// Runs <work> as one unit of work on the runner's connection (joining the caller's unit when one is
// open), each run again after a lost connection starting without the last run's error; false, with
// the runner's error, when it did not commit.
bool RunBookingUnit(StatementRunner& db, const std::function<bool()>& work);

class BookingService {
public:
    BookingService(DbConnection& connection, const DeskInfo& desk);

    const QString& error() const { return m_db.error(); }

    // ---- Writers ---------------------------------------------------------------------------------------

    // Books the client into the class (ho_id) as pending: one of its free places is taken, the booking
    // gets the class's day (of its timetable's ISO week and week-year), week, weekday, times, rows,
    // class type, instructor, room and the booker's serial number (capacity less free places plus one,
    // from the locked row). "csf_uerr" without a client, "ipover" when the class has no free place,
    // "ora_chg" when the class is gone (its week was saved again); "csf_sav" after the commit.
    BookingResult BookClass(int classId, int clientId);
    // The same as valid, at an entry: the pass (f_berlet) and the entry (f_belepesid) are kept.
    // "noszabad" when the class has no free place; no key and no booking when the class is gone.
    BookingResult BookClassFromEntry(int classId, int clientId, int passId, int entryId);
    // Sets the booking valid (1) or temporarily valid (2): "erv_ok" / "erv_ide". A booking not attended
    // wins its place back first: its class's free place, or its room's time in its sub-room
    // (IsRoomSlotFree); "noszabad" and nothing changed when there is none. Another state is refused
    // without a word.
    BookingResult Validate(int bookingId, int state);
    // Deletes the booking ("fogl_del"); one in state 0 to 2 gives its class's place back.
    BookingResult Delete(int bookingId);
    // Sets a pending booking to not attended, giving its class's place back; *changed tells whether
    // this call changed it (nothing happens to a booking in another state, or gone). False with error()
    // when the unit failed.
    bool MarkNoShow(int bookingId, bool* changed = nullptr);
    // Deletes every booking made on the entry (f_belepesid); each one in state 0 to 2 gives its class's
    // place back. False with error() when the unit failed.
    bool ReleaseEntryBookings(int entryId);

    // ---- Readers ---------------------------------------------------------------------------------------

    // Whether no booking other than a not attended one holds the sub-room of the room on the day
    // ("YYYYMMDD") at a time that meets from..to ("HHMM"): one that starts or ends strictly inside it,
    // or covers it (an equal time included); times that only touch do not meet. False also when the
    // count failed (error()). Inside a caller's unit it first orders the unit on the room (LockRoom)
    // and counts with a locking read, so a caller that then books the time holds it: call it after
    // the class's and before any booking's lock of the unit, as the lock order asks.
    bool IsRoomSlotFree(int roomId, const QString& dateYmd, const QString& from, const QString& to,
                        int subRoom);
    // The same test for many days at once, in one statement: the days among <datesYmd> on which the
    // sub-room is not free at from..to, in the order of the days (none when every one is free). Inside
    // a caller's unit it orders the unit on the room and reads with a locking read, as IsRoomSlotFree
    // does. Empty, with error(), when the read failed.
    QStringList TakenDays(int roomId, const QStringList& datesYmd, const QString& from, const QString& to,
                          int subRoom);
    // Whether the class has a free place now; false also when it does not exist or the read failed.
    bool ClassHasFreePlace(int classId);
    // The bookings of the room on the day in every state and every sub-room that meet from..to (as the
    // overlap test meets them); -1 when the count failed (error()).
    int CountSlotBookings(int roomId, const QString& dateYmd, const QString& from, const QString& to);
    // Whether the client has a booking dated today (the database's day) in a room of group classes,
    // respectively an individually booked room, that is pending or temporarily valid. False also when
    // the count failed (error()).
    bool HasPendingClassBookingToday(int clientId);
    bool HasPendingRoomBookingToday(int clientId);
    // A pending booking of today in a room of individual bookings (<roomKind> 0) or of group classes
    // (1), as one SQL value (1 or 0) for the client's id <client> of a read.
    static QString PendingTodaySql(const QString& client, int roomKind);

    // Rebuilds the free slots of this workstation (kv_szabadidok rows keyed by DeskInfo::workstation;
    // other workstations' rows stay) for one room today, in one unit: the workstation's earlier slots
    // go, then one slot every <slotMinutes> from the opening for the hours open (one slot at the
    // opening when the length is 0), those starting in an earlier hour than the present one skipped,
    // each with the room's places and the bookings that meet it (CountSlotBookings). A failed count
    // ends the build with the database's text, and nothing is changed.
    bool BuildFreeSlots(int roomId, int places, int openHour, int openMinute, int hoursOpen, int slotMinutes);

    // The timetable (or_id) of the room's week of the ISO week-year, of any club; 0 when there is none,
    // when the read failed (error()), or when the week, the room or the year is 0.
    int FindTimetable(int week, int roomId, int year);

    // The booking's slip; false when there is no such booking (error() holds the text of a failed read).
    bool ReadSlip(int bookingId, BookingSlip* slip);

    // ---- Lists -----------------------------------------------------------------------------------------

    // The booking list (foglistQ): the booking's columns with the client's name (name), the room's name
    // and kind, the weekday's name by the kind of the room (nap; <weekdays> are the names of Monday to
    // Sunday), the day as "YYYY.MM.DD" (datum) and the times as "HH:MM" (tol, ig); newest first. Days
    // are compared as stored text.
    static Sql ListSql(const BookingListFilter& filter, const QStringList& weekdays);
    // The bookers of a class (foglalokQ): the bookings in states 0 to 2 of the room on the day that
    // start at <startHHMM>, with f_id, f_user, name, tol and ig, by f_id.
    static Sql BookersSql(int roomId, const QDate& day, const QString& startHHMM);

private:
    struct Locked;
    // Runs the work as one unit of work (joining the caller's when one is open); false, with error(),
    // when it did not commit.
    bool unit(const std::function<bool()>& work);
    bool lockRoom(int roomId);
    bool lockClass(int classId, Locked* booking);
    bool lockBooking(int bookingId, Locked* booking);
    bool giveBackPlace(int classId);
    bool takePlace(int classId);
    int countMeeting(int roomId, const QString& dateYmd, const QString& from, const QString& to,
                     const QString& condition, const QVariantList& values, bool locking);
    bool hasPendingToday(int clientId, int roomKind);
    BookingResult bookClass(int classId, int clientId, int state, int passId, int entryId,
                            const char* fullKey, const char* goneKey, const char* bookedKey);
    // Runs a unit on a booking under its locks.
    BookingResult onBooking(int bookingId, const std::function<bool(Locked&, BookingResult&)>& work);

    StatementRunner m_db;
    DeskInfo m_desk;
};
