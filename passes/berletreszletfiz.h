#pragma once

// The instalment screen (F5 of the pass screen): the clients with instalment passes, the chosen
// client's instalment passes and the chosen pass's instalments; F1 pays an instalment, F12 goes back
// to the pass screen. It also registers the main timer's monthly switch-off of the instalment passes,
// which runs on the workstation named in RB_MUNKAALLOMAS while RB_AKTIV is yes.

#include "frame.h"

class DataSet;
class DbGrid;
class QLineEdit;
class QPushButton;

class TFR_BerletReszletfiz : public TFrameBase {
    Q_OBJECT
public:
    TFR_BerletReszletfiz();
    ~TFR_BerletReszletfiz() override;

    DataSet *usersQ, *berletekQ, *reszletekQ;
    DbGrid *dbg_users, *dbg_berletek, *dbg_reszletek;
    QLineEdit* e_rf_osszeg;

    void LoadClients();
    void LoadPasses();
    void LoadInstalments();
    // F1: an instalment of the amount edit on the chosen pass.
    void PayInstalment();
    // The monthly switch-off (the main timer's step on the instalment workstation).
    void CheckInstalmentDay();

protected:
    void FrameShown() override;
};

class TFR_BerletReszletfiz_Butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_BerletReszletfiz_Butt();

    QPushButton *sb_rf1, *sb_rf12;
};

// The main timer's step: on the even ticks from 2 on, on the workstation named in RB_MUNKAALLOMAS while
// RB_AKTIV is yes.
bool InstalmentCheckDue(int tickCount, const QString& instalmentWorkstation, const QString& workstation,
                        bool active);

extern TFR_BerletReszletfiz* FR_BerletReszletfiz;
extern TFR_BerletReszletfiz_Butt* FR_BerletReszletfiz_Butt;
