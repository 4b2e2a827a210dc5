#pragma once

// The booking mode chooser (TFR_FoglalasValaszt with TFR_FoglalasValaszt_butt), the entry screen of
// bookings: it holds one client and sends the operator with him to the group booking (F1), the room
// booking grid (F2), his pending bookings of today to validate (F3) or the booking list of every client
// (F4); the four large buttons do the same. Beside that it lists the free slots of today in a room
// picked here, built for this workstation alone, with full slots on grey.
//
// The reception desk hands a client over through the client edits (e_fogmod_uname, then e_fogmod_uid).

#include "frame.h"

class DataSet;
class DbGrid;
class KvPanel;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

class TFR_FoglalasValaszt : public TFrameBase {
    Q_OBJECT
public:
    TFR_FoglalasValaszt();
    ~TFR_FoglalasValaszt() override;

    KvPanel* p_fogmod_cim;
    QLineEdit *e_fogmod_uid, *e_fogmod_uname;
    QPushButton *sb_fvfogmod_1, *sb_fvfogmod_2, *sb_fvfogmod_3, *sb_fvfogmod_4;
    QGroupBox* gb_szabad;
    QLineEdit *e_fv_teremid, *e_fv_teremname, *e_szf_tol, *e_szf_ig;
    DbGrid* dbg_szabad;
    DataSet* szabadQ; // this workstation's free slots

    // Opens the free-slot list (at login): true when it opened and has rows; a database error is shown.
    bool LoadFreeSlots();

    // The four ways on with the client as the edits hold him.
    void GoGroupBooking();
    void GoRoomBooking();
    void GoBookingValidation();
    void GoBookingList();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void e_fv_teremidChange();
    void e_szf_tfilterChange();
};

class TFR_FoglalasValaszt_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_FoglalasValaszt_butt();
    QPushButton *sb_fogmod_1, *sb_fogmod_2, *sb_fogmod_3, *sb_fogmod_4, *sb_fogmod_5, *sb_fogmod_6,
        *sb_fogmod_7, *sb_fogmod_8, *sb_fogmod_9, *sb_fogmod_10, *sb_fogmod_11, *sb_fogmod_12;
};

extern TFR_FoglalasValaszt* FR_FoglalasValaszt;
extern TFR_FoglalasValaszt_butt* FR_FoglalasValaszt_butt;
