#pragma once

// The loyalty points screen: the active clients with their points and loyalty groups, the register of
// the loyalty groups (csoportokQ, which the discount rules pick from), and the award of a period by
// its rule. F1 new group, F2 save group; the award runs from its button only.

#include "frame.h"
#include "loyalty.h"
#include "registerscreen.h"

#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFR_PontKiosztas : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_PontKiosztas();
    ~TFR_PontKiosztas() override;

    KvPanel* p_pont_cim;
    DbGrid* dbg_userlist;
    DataSet* pontokQ; // the clients with their points
    DbGrid* dbg_pont_csoportok;
    DataSet* csoportokQ; // the loyalty groups (the register's query)
    QLineEdit *e_pont_id, *e_pont_tol, *e_pont_ig, *e_pont_megnevezes;
    QGroupBox* gb_szabalyok;
    QDateEdit *dt_tol, *dt_ig;
    QLineEdit *e_pont_min, *e_pont_kihagy;
    QCheckBox* cb_pont_csokkent;

    void LoadClientList();
    // The loyalty groups into csoportokQ (also at login).
    void LoadPointGroups();
    void NewPointGroup();
    // Updates the group of e_pont_id or inserts a new one (id 0), as typed; then the client list again.
    void SavePointGroup();
    // The award of the rule's period; then the client list again.
    void AwardPoints();

    LoyaltyService& Service();

protected:
    // The client list, then the groups.
    void FrameShown() override;

private:
    std::unique_ptr<LoyaltyService> m_service;
};

class TFR_PontKiosztas_Butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_PontKiosztas_Butt();

    QPushButton *sb_pontkiosztas_1, *sb_pontkiosztas_2, *sb_pontkiosztas_3;
};

extern TFR_PontKiosztas* FR_PontKiosztas;
extern TFR_PontKiosztas_Butt* FR_PontKiosztas_Butt;
