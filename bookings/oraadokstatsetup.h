#pragma once

// The fee setup of the instructors (TFR_OraadokStatSetup with TFR_OraadokStatSetup_Butt), reached by F1
// of the instructor statistics: every instructor's normal fee, and the fee bands of the one picked. F1
// saves his normal fee, F2 starts a new band, F3 saves the band being edited (a band that meets another
// of his is refused), F4 deletes it without asking, F12 goes back to the statistics. The writes are
// FeeBands' (feebands.h).

#include "feebands.h"
#include "frame.h"

#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class PickField;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFR_OraadokStatSetup : public TFrameBase {
    Q_OBJECT
public:
    TFR_OraadokStatSetup();

    KvPanel* p_tss_cim;
    QGroupBox *gb_tss_dijszabas, *gb_tss_kategoria;
    QLineEdit *e_tss_name, *e_tss_id, *e_tss_normal;
    QLineEdit *e_tss_letszam_tol, *e_tss_letszam_ig, *e_tss_osszeg, *e_kat_id;
    DbGrid *dbg_normal, *dbg_user_dij;
    DataSet *normalQ, *reszletesQ, *usersQ;

    void LoadNormalFees();
    void LoadFeeBands();
    void SaveNormalFee();
    void NewFeeBand();
    void SaveFeeBand();
    void DeleteFeeBand();

protected:
    void FrameShown() override;

private:
    void normalQAfterScroll();
    void reszletesQAfterScroll();
    void e_tss_idChange();
    FeeBands& service();

    PickField* m_instructor = nullptr;
    std::unique_ptr<FeeBands> m_service;
};

class TFR_OraadokStatSetup_Butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_OraadokStatSetup_Butt();
    QPushButton *sb_tss_1, *sb_tss_2, *sb_tss_3, *sb_tss_4, *sb_tss_12;
};

extern TFR_OraadokStatSetup* FR_OraadokStatSetup;
extern TFR_OraadokStatSetup_Butt* FR_OraadokStatSetup_Butt;
