#pragma once

// The screen of transfers between stores (module button Shift+F11): the transfers, the lines of the
// current one, and the line editor (source, target, product, quantity). The first line creates a
// transfer, later ones join it while it is pending; F2 closes it and moves the stock, F4 starts a new
// one, F7 prints it, F8 deletes a line and F9 (or Enter in the quantity) adds one. The work is the
// TransferService's.

#include "frame.h"
#include "transferservice.h"

#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class PickField;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFR_termekmozgas : public TFrameBase {
    Q_OBJECT
public:
    TFR_termekmozgas();
    ~TFR_termekmozgas() override;

    DataSet *rmheadQ, *rmtetelQ;

    KvPanel* p_tm_cim;
    QGroupBox *gb_tm_head, *gb_tm_tetel, *gb_tm_uj;
    DbGrid *dbg_tm_head, *dbg_tm_tetel;
    QLineEdit *e_tm_rakt, *e_tm_raktname, *e_tm_raktto, *e_tm_rakttoname, *e_tm_cid, *e_tm_cname, *e_tm_menny;

    // The transfer the screen works on: 0 until the first line creates one.
    int CurrentTransferId = 0;

    // ---- Operations of other screens -------------------------------------------------------------
    void OpenTransfers();
    void OpenTransferItems();
    // A code of the bar-code reader while this screen is shown: the product whose own code it is.
    Q_INVOKABLE void BarcodeRead(const QString& code);

    // ---- The keys -----------------------------------------------------------------------------------
    void AddTransferItem();
    void DeleteTransferItem();
    void CloseTransfer();
    void NewTransfer();
    void PrintTransfer();

    TransferService& Service();

protected:
    void FrameShown() override;

private:
    void followList();
    std::unique_ptr<TransferService> m_service;
    PickField *m_from, *m_to, *m_product;
};

class TFR_termekmozgas_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_termekmozgas_butt();

    QGroupBox* gb_tmozg_muv;
    QPushButton *sb_tmozg_2, *sb_tmozg_4, *sb_tmozg_7, *sb_tmozg_8, *sb_tmozg_9;
};

extern TFR_termekmozgas* FR_termekmozgas;
extern TFR_termekmozgas_butt* FR_termekmozgas_butt;
