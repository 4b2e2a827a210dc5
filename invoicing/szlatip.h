#pragma once

// The invoice types (kv_szla_tipus): each gives its invoices a default payment method and a numbering
// series; numbers run per series and club, so several types may share a series. The list tipusQ
// (opened at login, names of built-in types in the current language) is also the source of the type
// pickers of the invoice editor and the invoice list. Its button frame saves (F2), starts a new type
// (F4), deletes (F8, after a question and the guard on the invoices of the type) and shows the invoice
// editor (F12).

#include "registerscreen.h"

#include <QString>

class DataSet;
class DbGrid;
class KvPanel;
class QEvent;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

// The tables that refer to an invoice type, in the order its delete guard counts them.
extern const QList<RefColumn> InvoiceTypeRefTables;

class TFR_szlatip : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_szlatip();
    ~TFR_szlatip() override;

    KvPanel* p_szlatip;
    DataSet* tipusQ; // tipus_id, tipus_nev (translated), tipus_fizmod, tipus_sorszamoszto, fiz_mod
    DbGrid* dbg_szlatip;
    QGroupBox* gb_szlatip;
    QLineEdit *e_szlatip_id, *e_szlatip_name, *e_szlat_fmid, *e_szlat_fmname, *e_szlatip_sorszam;

    // Opens the list in the current language; false when it could not be read.
    bool LoadInvoiceTypes();
    // The series and the default payment method of a type (from the list's current row when it is that
    // type, else from the database), and the method's name and days; zeros and an empty name for an
    // unknown type.
    void GetTypeSettings(int typeId, int& series, int& paymentModeId, QString& paymentModeName, int& days);
    // The type's name as the list shows it; empty for 0, an unknown type or before the main form is
    // ready.
    void GetTypeName(int typeId, QString& name);
    // The invoice-type picker of an edit pair: a key in the name edit quick-locates over tipusQ
    // (tipus_id 40, tipus_nev 150) and puts the type's name and id into the edits. True when the key was
    // handled.
    static bool QuickLocateType(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key);
    void ShowInvoiceType();
    void NewInvoiceType();
    // Checks the name ("fte_name"), the payment method ("fte_fm") and the series ("fte_sor"), then
    // inserts or updates; every save writes the type as one of this register (tipus_fix 0).
    void SaveInvoiceType();
    // Deletes the list's current type after its guard ("delref" with kv_szla_fej).
    void DeleteInvoiceType();
    bool InvoiceTypeInUse(int typeId, QString& table);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TFR_szlatip_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_szlatip_butt();

    QPushButton *sb_szt_2, *sb_szt_4, *sb_szt_8, *sb_szt_12;
};

extern TFR_szlatip* FR_szlatip;
extern TFR_szlatip_butt* FR_szlatip_butt;
