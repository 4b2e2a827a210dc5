#pragma once

// The goods receipt screen (module button Shift+F9): the list of receipts with a day filter and the
// lines of the current one; the line editor (type, register, store, product, quantity, purchase price)
// over the login's pending receipt; commit in cash (F2), without payment (F3) or by transfer (F4); the
// storno (F8) and the walk between a receipt and its reversal (F10, F11). The work is the
// ReceiptService's; the cash register screen reaches receipts through the document registry
// (LocateReceipt, sb_be_8Click).

#include "frame.h"
#include "money.h"
#include "receiptservice.h"

#include <QString>
#include <memory>

class DataSet;
class DayFilter;
class DbGrid;
class KvPanel;
class PickField;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFR_bevtelezes : public TFrameBase {
    Q_OBJECT
public:
    TFR_bevtelezes();
    ~TFR_bevtelezes() override;

    DataSet *betempQ, *betypQ, *bevetfejQ, *bevetQ;

    KvPanel* p_bevet_cim;
    QGroupBox *gb_be_lista, *gb_be_uj;
    QCheckBox* cb_be_interval;
    QDateEdit *dtp_be_start, *dtp_be_stop;
    DbGrid *dbg_bevetfej, *dbg_bevet, *dbg_bevet_temp;
    QLineEdit *e_be_login, *e_be_date, *e_be_summa;
    QLineEdit *e_be_cimid, *e_be_cimname, *e_be_penz, *e_be_penz_name, *e_bevet_rakt, *e_bevet_raktname;
    QLineEdit *e_bevet_cid, *e_bevet_cname, *e_bevet_menny, *e_bevet_bear, *e_bevet_ossz, *e_vegosszesen;

    // The screen's state.
    int DefaultStoreId = 0;
    QString DefaultStoreName;
    int ChosenRegisterId = 0;
    Money PendingTotal;

    // ---- Operations of other screens -------------------------------------------------------------
    // The pending lines of the login and the receipt types (at login).
    void OpenReceiptDraft();
    // The receipt list with its filter and the lines of its current head (at login).
    void LoadReceiptList();
    // Puts the list on the receipt: its day into the date filter when the filter is on, then the row
    // (the list read again when it does not hold the receipt yet). True when the list stands on it.
    bool LocateReceipt(int receiptId);
    // A code of the bar-code reader while this screen is shown: the product that carries it.
    Q_INVOKABLE void BarcodeRead(const QString& code);

    // ---- The keys -----------------------------------------------------------------------------------
    void AddReceiptItem();
    void DeleteReceiptItem();
    void CommitReceipt(ReceiptPayment payment);
    void StornoReceipt();
    void PrintReceipt();
    void GoToPredecessor();
    void GoToSuccessor();

    // The current head's lines and fields (after every move of the list).
    void ShowReceipt();
    void RecomputePendingTotal();
    ReceiptService& Service();

protected:
    void FrameShown() override;

private:
    void reloadList();
    void recomputeLineTotal();
    void registerChanged();
    void typeChanged();
    void productChanged();

    std::unique_ptr<ReceiptService> m_service;
    DayFilter* m_days = nullptr;
    PickField *m_type, *m_register, *m_store, *m_product;
    bool m_presetting = false; // the screen sets its fields: no reactions
};

class TFR_bevetelezes_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_bevetelezes_butt();

    QGroupBox* gb_be_muv;
    QPushButton *sb_be_1, *sb_be_2, *sb_be_3, *sb_be_4, *sb_be_5, *sb_be_6, *sb_be_7, *sb_be_8, *sb_be_10,
        *sb_be_11;

    // F8: asks "str_bevet" and reverses the current receipt; the cash register screen calls it too.
    void sb_be_8Click(QObject* sender);
};

extern TFR_bevtelezes* FR_bevtelezes;
extern TFR_bevetelezes_butt* FR_bevetelezes_butt;
