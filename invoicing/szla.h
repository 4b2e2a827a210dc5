#pragma once

// The invoice editor: it always holds one invoice, a new one being staged (InvoiceId 0: this operator's
// staged lines) or a saved one. The selling screens open it through InvoiceHooks() (cashdesk/
// cashlist.h) and the reception desk through its hand-over "Invoice": they clear it, preselect the
// type, payment method and client, stage their lines, name the focus and show it with the pair to
// return to. The operator completes the header and the buyer and saves (F1). Saving is
// InvoiceService::SaveInvoice: one unit that numbers the invoice in its series and club.
//
// Keys: F1 save, F2 save and print the first run (two copies; a run counts only when a copy printed,
// and then the editor goes back to the opening screen), F3 a run of certified copies, F4 a new invoice,
// F5 payment methods, F6 health funds, F8 deletes a staged line, F9 the reception desk, F10 back to the
// opening screen, F11 the invoice list, F12 invoice types.

#include "frame.h"
#include "invoiceservice.h"
#include "klubok.h"

#include <QPointer>
#include <QString>

class DataSet;
class DbGrid;
struct DeskHandOver;
class KvPanel;
class QCalendarWidget;
class QDate;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFR_szla : public TFrameBase {
    Q_OBJECT
public:
    TFR_szla();
    ~TFR_szla() override;

    KvPanel* p_szla;
    QGroupBox* gb_szla_fej;
    QLineEdit *e_szla_szam, *e_peldany;
    QLineEdit *e_szla_tipid, *e_szla_tipname;
    QLineEdit *e_szla_fmid, *e_szla_fmname, *e_fiz_napok;
    QLineEdit *e_szla_kelte, *e_szla_kelteok, *e_szla_telj, *e_szla_teljok, *e_szla_fizhat, *e_szla_fizhatok;
    QPushButton *sb_szla_kelte, *sb_szla_telj, *sb_szla_fizhat;
    QPlainTextEdit* m_szla_megj;
    QCalendarWidget* mc;
    QGroupBox* gb_elado;
    QLineEdit *e_elado_nev, *e_elado_cim, *e_elado_adoszam, *e_szamlaszam;
    QGroupBox* gb_vevo;
    QLineEdit *e_ugyfelid, *e_ugyfelname, *e_tagkod, *e_epid, *e_epname, *e_vevo, *e_vevo_cim, *e_vevo_szlsz;
    DbGrid* dbg_szla_tetel;
    DbGrid* dbg_afa;
    QLabel *st_nettosum, *st_afasum, *st_bruttosum;
    DataSet *tetelQ, *afaQ, *sumQ, *fejQ, *sorszamQ;

    // The invoice held: 0 while a new one is staged.
    int InvoiceId = 0;
    // The numbering series of the chosen type (the number preview's).
    int NumberingSeries = 0;
    // The date that the month calendar fills: 0 issue, 1 fulfilment, 2 due.
    int CalendarTarget = 0;
    SellerControls SellerEdits;
    // The pair F10 returns to, set by the opening screen; a null frame leaves that kind as it is.
    QPointer<QWidget> ReturnFrame, ReturnButtonFrame;

    // ---- Staging --------------------------------------------------------------------------------------
    // Starts a new invoice: InvoiceId 0, the header and buyer emptied, the seller of the workstation's
    // club, issue and fulfilment date today, due date today plus 0 days; with the flag this operator's
    // staged lines are deleted. The lines and totals are read again when the editor is shown.
    void ClearInvoice(bool dropPending);
    // Stage a line; an item refused shows its message and stages nothing.
    void AddPassLine(int passId, int quantity);
    void AddBuffetLine(int lineId, int productId, int quantity);
    int NextLineNumber();
    void SetInvoiceType(int typeId);
    void SetPaymentMode(int paymentModeId);
    // Names the client (id, name, member code) without moving the focus.
    void SetCustomer(int clientId);
    // The focus once the editor is shown: the health fund's name, else the buyer's name.
    void FocusAfterShow(bool fundName);

    // ---- The invoice ----------------------------------------------------------------------------------
    // Shows a saved invoice in the editor, with the pair that F10 goes back to.
    void ShowInvoice(int invoiceId, QWidget* returnContent, QWidget* returnButtons);
    void LoadLines(int invoiceId);
    void LoadTotals(int invoiceId);
    void LoadVatGroups(int invoiceId);
    void LoadHeader(int invoiceId);
    // F8: deletes the selected staged line (only while a new invoice is staged).
    void DeleteLine();
    // F1 / F2: saves the invoice (InvoiceService::SaveInvoice); true when it was saved. With printing
    // the first run of two copies follows; it counts (szla_ossz_print) only when a copy printed, and
    // otherwise the message line says why and the invoice stays open to change.
    bool SaveInvoice(bool print);
    // Prints a run of the invoice on the form of SZAMLA_NY_MERET and the receipt printer (run 0: the
    // original, n: the n-th run of certified copies); the copies printed. A missing form kind or printer,
    // a refused job and a missing number word are said on the message line.
    int PrintInvoice(int invoiceId, int copies, int run = 0);
    // F3: a run of two certified copies of a printed invoice ("sze_opsz" for one never printed).
    void ReprintInvoice();
    // The number the next invoice of the series would get here (a preview); 0 when the read fails.
    int NextCounter(int series);
    // The header as the edits hold it (dates as their display edits complete them).
    InvoiceHeader Header() const;

    // A calendar button (tag 0, 1, 2): shows the month calendar beside it, or hides it.
    void sb_szla_kelteClick(QPushButton* button);
    // A date chosen in the calendar (double click): into the target's date edit.
    void mcClick(const QDate& date);

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InvoiceService service() const;
    void showStageResult(const StageResult& r);
    // Change handlers of the header and buyer edits.
    void issueChanged();
    void fulfilmentChanged();
    void daysChanged();
    void dueChanged();
    void typeChanged();
    void paymentModeChanged();
    void clientChanged();
    void fundChanged();
    void setBuyerEditable(bool editable);
    void receiveFromDesk(const DeskHandOver& h);
    // The form and the printer of a print, or false with the reason on the message line.
    struct PrintTarget;
    bool printTarget(PrintTarget* target);
    int printRun(PrintTarget& target, int invoiceId, int copies, int run);

    QPointer<QWidget> m_focusAfterShow;
    bool m_started = false; // ClearInvoice has run once
};

class TFR_szla_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_szla_butt();

    QPushButton *sb_szla_1, *sb_szla_2, *sb_szla_3, *sb_szla_4, *sb_szla_5, *sb_szla_6, *sb_szla_7,
        *sb_szla_8, *sb_szla_9, *sb_szla_10, *sb_szla_11, *sb_szla_12;
};

extern TFR_szla* FR_szla;
extern TFR_szla_butt* FR_szla_butt;
