#pragma once

// The workstations screen: the computers from which operators may work, each by the name under which
// the database server sees it (the host of the accounts made for it). Saving a workstation lets the
// pre-login account read the pre-login tables at its host, deleting it takes that back; a workstation
// that a login is linked to cannot be deleted. Reached by F6 of the settings' button frame. Saving and
// deleting need the session's rights flag.

#include "registerscreen.h"
#include "workstations.h"

#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFR_munkaallomas : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_munkaallomas();
    ~TFR_munkaallomas() override;

    KvPanel* p_munkaall;
    QGroupBox* gb_munkaall;
    QLabel* l_be_munkaall;
    QLineEdit *e_be_mid, *e_be_mname;
    DataSet* munkaQ; // every workstation by its id; the logins screen's workstation pop-up runs over it
    DbGrid* dbg_munkaall;

    // Opens the list (at login).
    void OpenWorkstations();
    void ShowWorkstation();
    void NewWorkstation();
    void SaveWorkstation();
    void InsertWorkstation();
    void UpdateWorkstation();
    void DeleteWorkstation();
    // The delete guard: true (with "delref" and the table) when a login is linked to the workstation or
    // the links cannot be counted.
    bool WorkstationInUse(int workstationId);

    WorkstationAdmin& Admin();

protected:
    // Nothing: the list is not read again when the screen is shown.
    void FrameShown() override {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tell();
    void moveTo(int id);
    std::unique_ptr<WorkstationAdmin> m_admin;
    DbConnection* m_adminConnection = nullptr;
};

class TFR_munkaallomas_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_munkaallomas_butt();

    QGroupBox* gb_munkaallmuv;
    QPushButton *sb_munkaall_2, *sb_munkaall_4, *sb_munkaall_8;
};

extern TFR_munkaallomas* FR_munkaallomas;
extern TFR_munkaallomas_butt* FR_munkaallomas_butt;
