#pragma once

// The product groups screen (F11 of the products and stores screens): the group list cikkcsQ, which is
// also the group pick list of the other screens (they filter it while they show it: the buffet and the
// stock screens "ccs_bufe=1", the pass templates "ccs_berletminta=1"), the form of the current group
// with its icon, and its button frame.

#include "frame.h"
#include "productgroups.h"
#include "registerscreen.h"

#include <QString>
#include <memory>

class DataSet;
class DbGrid;
class QCheckBox;
class QLineEdit;
class QPushButton;

class TFR_termekcsop : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_termekcsop();
    ~TFR_termekcsop() override;

    DataSet* cikkcsQ; // the register's query: every group of every club by name
    DbGrid* dbg_tcsop;
    QLineEdit *e_tcsid, *e_tcsname, *e_ccs_gomb, *e_tcsikon, *e_tcsikondir;
    QCheckBox *cb_ccsbufe, *cb_ccsbm;
    QPushButton* BB_csIkonList;
    // Set while the icon picker is open: the next showing of a row is skipped.
    bool SkipShow = false;
    QString RefTable;

    // Opens the list (at login).
    void RefreshList();
    void ShowGroup();
    void NewGroup();
    bool ValidateGroup();
    void SaveGroup();
    // F5: the shown group saved at once as a new one.
    void CopyGroup();
    bool IsReferenced(int groupId);
    void DeleteGroup();
    void OpenIconPicker();

    ProductGroupService& Service();

protected:
    void FrameShown() override;

private:
    ProductGroupForm formValues() const;
    void showIcon();
    std::unique_ptr<ProductGroupService> m_service;
};

class TFR_termekcsopbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_termekcsopbutt();

    QGroupBox* gb_tcsopmuv;
    QPushButton *sb_tcsop_muv2, *sb_tcsop_muv4, *sb_tcsop_muv5, *sb_tcsop_muv8, *sb_tcsop_muv10,
        *sb_tcsop_muv11;
};

extern TFR_termekcsop* FR_termekcsop;
extern TFR_termekcsopbutt* FR_termekcsopbutt;
