#pragma once

// The device types screen: the kinds of device that a controller channel switches, each with its
// waiting time, operating time (minutes) and alarm code, which go into the channel's start command.
// Its list btipQ (a child data set of the frame with that name) is loaded at login and is the
// device-type picker of the controller settings and products screens.

#include "controllerservice.h"
#include "registerscreen.h"

#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFR_berendtip : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_berendtip();
    ~TFR_berendtip() override;

    KvPanel* p_berendtip_cim;
    QGroupBox* gb_berendtip;
    DataSet* btipQ; // the register's query
    DbGrid* dbg_berendtyp;
    QLineEdit *e_berendtip_id, *e_berendtip_name, *e_berendtip_var, *e_bt_riaszt, *e_uzem;

    // Every device type; called at login.
    bool LoadDeviceTypes();
    // The current row in the edits.
    void ShowDeviceType();
    // Empty edits; the focus goes to the name while the screen is shown.
    void NewDeviceType();
    bool SaveDeviceType();
    void DeleteDeviceType(int typeId);

    ControllerService& Service();

protected:
    void FrameShown() override;

private:
    std::unique_ptr<ControllerService> m_service;
};

class TFR_berendtip_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_berendtip_butt();

    QPushButton *sb_betip2, *sb_betip4, *sb_betip8, *sb_betip10;

    void sb_betip8Click(QObject* sender);
};

extern TFR_berendtip* FR_berendtip;
extern TFR_berendtip_butt* FR_berendtip_butt;
