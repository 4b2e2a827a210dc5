#pragma once

// The health funds (kv_ep): the funds an invoice can be made out to, one list for every club (epQ,
// opened at login; the invoice editor's fund picker runs over it and fills the buyer from GetFund).
// Its button frame saves (F2), starts a new fund (F4), opens the invoice editor (F6) and deletes
// (F8, after a question and the guard on the invoices that name the fund).

#include "registerscreen.h"

#include <QString>

class DataSet;
class DbGrid;
class KvPanel;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The tables that refer to a fund, in the order its delete guard counts them.
extern const QList<RefColumn> FundRefTables;

class TFR_egeszsegpenztar : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_egeszsegpenztar();
    ~TFR_egeszsegpenztar() override;

    KvPanel* p_ep;
    DataSet* epQ; // the register's query: ep_id, ep_nev, ep_cim, ep_szamlaszam of every fund
    DbGrid* dbg_ep;
    QGroupBox* gb_ep;
    QLineEdit *e_ep_id, *e_ep_name, *e_ep_cim, *e_ep_szlsz;

    // Opens the list (at login and whenever the screen is shown); true when it has a fund.
    bool LoadFunds();
    // A fund's name, address and bank account: from the list's current row when it is that fund,
    // else from the database; three empty texts when there is no such fund.
    void GetFund(int fundId, QString& name, QString& address, QString& account);
    void ShowFund();
    void NewFund();
    // Checks the name ("er_epnev"), then the address ("er_epcim"), then inserts or updates.
    void SaveFund();
    // Deletes the fund after its guard ("delref" with kv_szla_fej when an invoice names it).
    void DeleteFund(int fundId);

protected:
    void FrameShown() override;
};

class TFR_egeszsegpenztar_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_egeszsegpenztar_butt();

    QGroupBox* gb_epmuv;
    QPushButton *sb_ep_1, *sb_ep_2, *sb_ep_3, *sb_ep_4, *sb_ep_5, *sb_ep_6, *sb_ep_7, *sb_ep_8, *sb_ep_9,
        *sb_ep_10, *sb_ep_11, *sb_ep_12;
};

extern TFR_egeszsegpenztar* FR_egeszsegpenztar;
extern TFR_egeszsegpenztar_butt* FR_egeszsegpenztar_butt;
