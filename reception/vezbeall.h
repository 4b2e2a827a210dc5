#pragma once

// The controller settings screen: the network controllers (address, port, channel count), the device
// type of each controller channel and the controller's proxy reader channels; its button frame saves
// (F2), starts a new controller (F4), adds and removes channels (F5, F6) and proxy readers (F11, F12),
// deletes a controller (F8) and shows the device types (F10). The controller list (vezQ) is loaded at
// login; the rooms screen's controller picker reads it too.

#include "controllerservice.h"
#include "registerscreen.h"

#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFR_vezbeall : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_vezbeall();
    ~TFR_vezbeall() override;

    KvPanel* p_vezbeall_cim;
    QGroupBox *gb_vezbe, *gb_vezchn, *gb_proxy;
    DataSet* vezQ; // the register's query
    DataSet* vezcQ;
    DataSet* proxyQ;
    DbGrid *dbg_vezbe, *dbg_vezchn, *dbg_proxy;
    QLineEdit *e_vezbe_id, *e_vezbe_ip, *e_vezbe_port, *e_vezbe_chn;
    QLineEdit *e_chnnum, *e_berendtip_id, *e_berendtip_name;
    QLineEdit *e_prxchn, *e_prxberend, *e_prxberend_name;

    // Every controller; called at login. The select's result.
    bool LoadControllers();
    // The channels and proxy readers of the controller.
    void LoadChannels(int controllerId);
    void ShowController();
    void ShowChannel();
    void NewController();
    bool SaveController();
    void DeleteController(int controllerId);
    void SaveChannel();
    void RemoveChannel();
    void SaveProxy();
    void RemoveProxy();

    ControllerService& Service();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void vezQAfterScroll();
    void proxyQAfterScroll();
    bool pickDeviceType(QLineEdit* name, QLineEdit* id, QKeyEvent* key);
    int controllerId() const;
    std::unique_ptr<ControllerService> m_service;
};

class TFR_vezbeall_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_vezbeall_butt();

    QPushButton *sb_vezbeall2, *sb_vezbeall4, *sb_vezbeall5, *sb_vezbeall6, *sb_vezbeall8, *sb_vezbeall10,
        *sb_vezbeall11, *sb_vezbeall12;

    void sb_vezbeall8Click(QObject* sender);
};

extern TFR_vezbeall* FR_vezbeall;
extern TFR_vezbeall_butt* FR_vezbeall_butt;
