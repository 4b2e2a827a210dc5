#pragma once

// The pass screen: its upper half the sale form (template, client or group, occasions, days, validity,
// the price with its discounts, the trainer), its lower half the list of passes; the sale by the
// payment frame's keys, the change (F2), the storno (F8), the walk along the storno chain (F10, F11)
// and the invoice of the selected passes (F3). The operations themselves are PassSale's (passsale.h);
// this frame holds the form, shows the outcome and the current pass.

#include "frame.h"
#include "passsale.h"

#include <QDate>
#include <QString>
#include <memory>

class DataSet;
class DbGrid;
class PickField;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The current pass: one row of kw_berletek_full, zeroed as a whole when the read finds no row.
struct S_pass {
    int b_id = 0;
    int b_minta = 0;
    QString bm_name;
    int b_user = 0;
    QString name;
    int b_csoport = 0;
    QString ucs_csoport;
    int b_alkalmak = 0;
    int b_napok = 0;
    QString b_tol;
    QString b_ig;
    int b_arkat = 0;
    QString ak_nev;
    int b_akt_alk = 0;
    int b_edzoid = 0;
    int b_elozmeny = 0;
    int b_kovetkezmeny = 0;
    int b_penztar = 0;
    int b_penztetel = 0;
    double b_kedv = 0, b_kedvo = 0, b_vkedv = 0, b_vkedvo = 0, b_akar = 0, b_visszaforgat = 0, b_brutto = 0;
};

class TFR_berletkezeles : public TFrameBase {
    Q_OBJECT
public:
    TFR_berletkezeles();
    ~TFR_berletkezeles() override;

    DataSet* berletQ;
    DataSet* edzoQ;     // the trainers: clients of the staff categories 5, 6 and 7
    DataSet* pickQ;     // a group's members, or a client's groups, for the pickers
    DataSet* templateQ; // the templates that may be sold, for the template picker
    DbGrid* dbg_berletek;
    QLineEdit *e_br_penztar, *e_br_penztar_name, *e_berlet_uid, *e_berlet_uname, *e_berlet_ucsop,
        *e_berlet_ucsopname, *e_berlet_bmid, *e_berlet_bmname, *e_berlet_napok, *e_berlet_alkalmak,
        *e_berl_real_alk, *e_berlet_akid, *e_berlet_akname, *e_berlet_akar, *e_berlet_kev, *e_berlet_kevo,
        *e_berlet_vkev, *e_berlet_vkevo, *kv_berlet_ar, *kv_berlet_ar_kerekitett, *e_berlet_vissza,
        *e_ugyf_egyen, *e_ucsop_egyen, *e_edzo_id, *e_edzo_nev, *e_berlet_id;
    QDateEdit *dtp_berlet_tol, *dtp_berlet_ig;
    QCheckBox *cb_justerv, *cb_ervtelen, *cb_limit;
    QLabel *l_berl_recnum, *l_berl_delay, *l_kerekitett, *l_edzo;
    QPushButton* bb_berlet_lgk;
    // To the client, group, balance and group balance screens for the form's client or group.
    QPushButton *sb_berlet_user, *sb_berlet_ucsop, *sb_ugyf_egyen, *sb_ucsop_egyen;
    // The list filtered to the form's client (group filter cleared), or to its group.
    QPushButton *sb_usrfilter, *sb_ucsopfilter;
    QTimer* berlet_read_timer;

    // The current pass (ReadPass).
    S_pass CurrentPass;
    // The pass to locate at the next list refresh (0: none).
    int PassToLocate = 0;
    // The client and group filters of the list (0: none).
    int ClientFilter = 0, GroupFilter = 0;

    // ---- The sale form --------------------------------------------------------------------------
    void NewSale();
    void ClearSaleFields();
    void sb_berlet_userClick();
    void sb_berlet_ucsopClick();
    void sb_ugyf_egyenClick();
    void sb_ucsop_egyenClick();
    void TemplateChosen();
    void SumGroupDiscounts();
    // The bar-code reader's text: the template that carries it; an unknown code chooses nothing.
    Q_INVOKABLE void BarcodeRead(const QString& code);
    // Sells the form's pass in the payment mode (the payment frame's keys).
    void SellPass(int mode);
    // What the form holds, as the sale takes it.
    PassSaleForm SaleForm() const;
    bool HasClientOrGroup() const;

    // ---- The list and the loaded pass -----------------------------------------------------------
    void RefreshList();
    void ReadPass(int passId);
    void ShowSelectedPass();
    // Reads the pass into CurrentPass and shows it in the form as the loaded pass (nothing when there
    // is no such pass).
    void ShowPass(int passId);
    void ModifyPass();
    void StornoPass();
    void ShowPredecessor();
    void ShowSuccessor();
    // F3: the selected passes on a new invoice.
    void InvoiceSelected();
    // Shows the screen for an owner, the pass to locate and the states of the three view boxes.
    void OpenFor(int clientId, int groupId, int passId, bool justValid, bool invalid, bool limit);
    bool GetPassNetAndVat(int passId, float* vatRate, double* net);

    PassSale& Sale();

protected:
    void FrameShown() override;

private:
    void clientChanged();
    void groupChanged();
    void registerChanged();
    void daysChanged();
    void toChanged();
    void priceChanged();
    void trainerChanged();
    void showInfos(const PassOutcome& out);
    void afterSale(const PassOutcome& out, int mode);
    void returnAfterSale();
    // The form's client's and group's balances read again.
    void showBalances();
    int loadedPassId() const;
    void setRecNum();
    void openTrainerList();

    std::unique_ptr<PassSale> m_sale;
    PickField *m_group, *m_template, *m_trainer;
    bool m_handlers = true; // the change handlers run
    int m_clientId = 0, m_groupId = 0, m_vatId = 0;
    bool m_groupPayable = false;
    int m_rules = 0;
    Money m_categoryPrice, m_price, m_rebate, m_kev, m_kevo, m_vkev, m_vkevo;
    int m_shownLeft = 0;           // the occasions left as the loaded pass showed them
    bool m_openedForOwner = false; // OpenFor named an owner: the next showing keeps him
};

class TFR_berletkezelesbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_berletkezelesbutt();

    QPushButton *sb_berlet_m1, *sb_berlet_m2, *sb_berlet_m3, *sb_berlet_m4, *sb_berlet_m5, *sb_berlet_m6,
        *sb_berlet_m7, *sb_berlet_m8, *sb_berlet_m9, *sb_berlet_m10, *sb_berlet_m11, *sb_berlet_m12;

    // F8: the question, then the storno of the loaded pass.
    void sb_berlet_m8Click();
};

extern TFR_berletkezeles* FR_berletkezeles;
extern TFR_berletkezelesbutt* FR_berletkezelesbutt;
