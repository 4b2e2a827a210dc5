#pragma once

// The payment methods of invoices (kv_fiz_mod): a name and the days from the fulfilment date to the
// due date. The list fizmodQ (opened at login, names of built-in methods in the current language) is
// also the source of the payment-method pickers of the invoice editor, the invoice types and the
// invoice list. Its button frame saves (F2), starts a new method (F4), shows the invoice editor (F5)
// and deletes (F8, after a question and the guard on the invoices and invoice types that name it).

#include "registerscreen.h"

#include <QString>

class DataSet;
class DbGrid;
class KvPanel;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

// The tables that refer to a payment method, in the order its delete guard counts them.
extern const QList<RefColumn> PaymentModeRefTables;

class TFR_fizmod : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_fizmod();
    ~TFR_fizmod() override;

    KvPanel* p_fizmod;
    DataSet* fizmodQ; // fiz_id, fiz_mod (translated for a built-in method), fiz_hatido
    DbGrid* dbg_fizmod;
    QGroupBox* gb_fizmod;
    QLineEdit *e_fm_id, *e_fm_name, *e_fm_napok;

    // Opens the list in the current language; false when it could not be read.
    bool LoadPaymentModes();
    // The days of a method: from the list's current row when it is that method, else from the
    // database; 0 for an unknown method or a failed read.
    int GetPaymentDays(int paymentModeId);
    // Its name as the list shows it and its days; an empty name and 0 for an unknown method.
    void GetPaymentMode(int paymentModeId, QString& name, int& days);
    // The payment-method picker of an edit pair: a key in the name edit quick-locates over fizmodQ
    // (fiz_id 40, fiz_mod 80, fiz_hatido 40) and puts the method's name and id into the edits. True when
    // the key was handled.
    static bool QuickLocatePaymentMode(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key);
    void ShowPaymentMode();
    void NewPaymentMode();
    // Checks the name ("fm_namee"), then the days ("fm_nape"), then inserts or updates.
    void SavePaymentMode();
    // Deletes the list's current method after its guard ("delref" with the first table that names it).
    void DeletePaymentMode();
    // True (with the table) when an invoice or an invoice type names the method, or a count failed.
    bool PaymentModeInUse(int paymentModeId, QString& table);
};

class TFR_fizmod_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_fizmod_butt();

    QPushButton *sb_fm_2, *sb_fm_4, *sb_fm_5, *sb_fm_8;
};

extern TFR_fizmod* FR_fizmod;
extern TFR_fizmod_butt* FR_fizmod_butt;
