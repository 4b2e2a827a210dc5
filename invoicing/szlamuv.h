#pragma once

// The invoice list: the saved invoices of every club with their gross totals, filtered by issue date
// (a range, or every date with the date box unticked), invoice type, payment method and number (the
// numbers that contain the typed digits), storno invoices on red and reversed ones on yellow. From the
// list an invoice is loaded into the editor (F3), copied (F5) or reversed by a storno invoice (F8);
// F11 shows the editor. Storno and copy are InvoiceService::CopyInvoice: one unit each.

#include "frame.h"

#include <QString>

class DataSet;
class DbGrid;
class QCheckBox;
class QDateEdit;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFR_szlamuv : public TFrameBase {
    Q_OBJECT
public:
    TFR_szlamuv();
    ~TFR_szlamuv() override;

    QGroupBox* gb_szla_kelte;
    QDateEdit *dt_kelt_tol, *dt_kelt_ig;
    QPushButton* sb_kelt_fresh;
    QCheckBox* cb_date_filter;
    QGroupBox* gb_szla_szures;
    QLineEdit *e_szlam_tipid, *e_szlam_tipname, *e_szlam_fmid, *e_szlam_fmname, *e_szlsz_filter;
    QLabel *l_szla_recnum, *l_szla_delay;
    DbGrid* dbg_szla;
    DataSet* szlaQ;

    // Reads the list again with the filters; the row count and the select's time go to the labels.
    void LoadInvoices();
    // Storno (sign -1) or copy (sign 1) of an invoice: on success the message, the list read again and
    // the new invoice in the editor; a refusal or a failure is said and changes nothing.
    void CopyInvoice(int invoiceId, int sign);
    // The invoice of the list's current row; 0 when the list is closed or empty.
    int CurrentInvoiceId() const;

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_showing = false;
};

class TFR_szlamuv_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_szlamuv_butt();

    QPushButton *sb_szlamuv_3, *sb_szlamuv_5, *sb_szlamuv_6, *sb_szlamuv_7, *sb_szlamuv_8, *sb_szlamuv_11;
};

extern TFR_szlamuv* FR_szlamuv;
extern TFR_szlamuv_butt* FR_szlamuv_butt;
