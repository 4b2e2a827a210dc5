#pragma once

// The booking list (TFR_foglalaslista with TFR_foglist_butt): every booking filtered by room, client,
// days, kind of room and pending state, coloured by its state, where the operator sets a booking valid
// (F2) or temporarily valid (F3), prints its slip again (F7) and deletes it (F8). After an entry the
// reception desk opens it on the client's pending bookings of today.
//
// The frame is also what the other screens and the core reach the bookings through: the reception's
// pending tests, the class booking at entry and its slip, the sweep of the main timer and the take-back
// of an entry (core/bookinghooks.h, set while the frame exists), the overlap test, the free places of a
// class and the free slots of a day. The work itself is BookingService's.

#include "bookingservice.h"
#include "frame.h"

class DataSet;
class DbGrid;
class KvPanel;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFR_foglalaslista : public TFrameBase {
    Q_OBJECT
public:
    TFR_foglalaslista();
    ~TFR_foglalaslista() override;

    KvPanel* p_foglist_cim;
    QGroupBox* gb_foglszuro;
    QLineEdit *e_fogl_teremid, *e_fogl_terem, *e_fogl_uid, *e_fogl_uname;
    QDateEdit *dt_fog_tol, *dt_fog_ig;
    QCheckBox *cb_fog_dtszur, *cb_csopterem, *cb_egyeni, *cb_fuggo;
    DbGrid* dbg_foglist;
    DataSet* foglistQ;

    // (Re)opens the list with the filters; a database error is shown and the list keeps its rows.
    void LoadBookingList();
    // The filters as the controls hold them.
    BookingListFilter Filter() const;
    // The group booking's F1: no client, no room, both days today, no date filter, both kinds of room,
    // not only the pending ones (showing the list then sets its days and date filter as it does).
    void ResetFilters();

    // The operations of the keys on a booking: each shows its outcome and reads the list again.
    void ValidateBooking(int bookingId);
    void ValidateBookingTemporarily(int bookingId);
    void DeleteBooking(int bookingId);
    // Prints the booking's slip at once on the receipt printer (BLOKK): nothing when the setting is
    // below 0 or the booking is gone; a printer that is not there, or a job refused, is named on the
    // message line.
    void PrintBookingSlip(int bookingId);
    // The booking of the list's current row; 0 when the list is closed or empty.
    int CurrentBookingId() const;

    // What other screens ask through the frame (BookingService on the workstation's connection; a
    // database error is shown as a type-3 message).
    bool ClassHasFreePlace(int classId);
    bool IsRoomSlotFree(int roomId, const QString& dateYmd, const QString& from, const QString& to,
                        int subRoom);
    int CountSlotBookings(int roomId, const QString& dateYmd, const QString& from, const QString& to);
    bool HasPendingClassBookingToday(int clientId);
    bool HasPendingRoomBookingToday(int clientId);
    bool BuildFreeSlots(int roomId, int places, int openHour, int openMinute, int hoursOpen, int slotMinutes);

    // The booking page of the day ("YYYYMMDD") for the room, or with 0 for every individually booked
    // room, written into the home folder and uploaded to the FTP server of the settings (bookingpage.h);
    // the main timer's export and F12. Rooms left out and files not written are named on the message
    // line; a failed connection and each failed file show a box.
    void ExportBookingTablesFtp(const QString& dateYmd, int roomId);

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const BookingResult& result);
    bool m_loading = false;
};

class TFR_foglist_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_foglist_butt();
    QPushButton *sb_fl_1, *sb_fl_2, *sb_fl_3, *sb_fl_7, *sb_fl_8, *sb_fl_9, *sb_fl_10, *sb_fl_12;
};

// Sets the hooks through which the core and the reception reach the bookings (core/bookinghooks.h,
// and the main timer's booking page): the booking list does when it is created, and the list's
// destructor takes them away.
void InstallBookingHooks();

extern TFR_foglalaslista* FR_foglalaslista;
extern TFR_foglist_butt* FR_foglist_butt;
