#pragma once

// Invoices made of things already sold: passes and buffet sale lines. The selling screens stage lines
// (kv_szla_tetelek with head id 0, kept apart per login, workstation and club); saving writes the
// header, attaches the staged lines, marks the passes and buffet lines as invoiced and gives the
// invoice the next number of its numbering series in its club, all in one unit of work. Plain
// operations on a connection and a desk (DeskInfo): the invoice editor, the demo, the benchmark and
// the tests call them alike.
//
// Numbers: the counter row of a series and club (kv_szla_sorozat) is locked, raised and the number
// recorded with the invoice id (kv_szla_szam, unique per series, club and number) inside the unit that
// uses it, last, so the lock is short. Two desks never take one number, and a save that rolls back
// gives its number back with everything else: the numbers of a series and club run without a gap.

#include "deskinfo.h"
#include "sql.h"
#include "statementrunner.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class DbConnection;
class Transaction;

// The kinds of invoice lines (a_tetel_tipus).
namespace InvoiceLineType {
enum : int { Pass = 1, Buffet = 2 };
}

// ---- Registers ----------------------------------------------------------------------------------------

// The payment methods' list: fiz_id, fiz_mod (a built-in method's name in the language), fiz_hatido;
// only the method of an id other than 0.
Sql PaymentModeListSql(const QString& languageCode, int paymentModeId = 0);
// The invoice types' list: tipus_id, tipus_nev, tipus_fizmod, tipus_sorszamoszto and fiz_mod (the
// default method's name), built-in names in the language; only the type of an id other than 0.
Sql InvoiceTypeListSql(const QString& languageCode, int typeId = 0);

// ---- Dates --------------------------------------------------------------------------------------------

// The date edits of the editor: issue, fulfilment and due date as YYYYMMDD texts (as typed), and the
// payment days as typed.
struct InvoiceDateEdits {
    QString issue, fulfilment, due, days;
    bool operator==(const InvoiceDateEdits&) const = default;
};
enum class InvoiceDateChange { Issue, Fulfilment, Due, Days };
// The edits after one of them changed: a new issue date becomes the fulfilment date too; a new
// fulfilment date (or new days) moves the due date to the fulfilment date plus the days (0 when the
// days are no number); a due date typed by hand stays until one of those changes. A fulfilment date
// that is no date gives an empty due date.
InvoiceDateEdits LinkInvoiceDates(InvoiceDateEdits edits, InvoiceDateChange changed);
// The date of an edit's text as its display edit completes it (missing parts as 1900, 1 and 1, a day
// beyond the month's end as its last day); invalid for an empty text and for month or day 0.
QDate InvoiceDateOf(const QString& typed);

// ---- The invoice ---------------------------------------------------------------------------------------

// The header as the editor holds it.
struct InvoiceHeader {
    int typeId = 0;
    int paymentMode = 0;
    int fundId = 0;
    int clientId = 0;
    QDate issue, fulfilment, due;
    QString memberCode, clientName, buyerName, buyerAddress, buyerAccount, remark;
};

// What staging a line gave.
struct StageResult {
    bool ok = false;    // the line is staged
    QString messageKey; // refused: "szla_ber" / "szla_buf" (on an invoice already), "szla_dupl" (staged)
    QString error;      // a database error
};

// What a save gave.
struct SaveResult {
    bool ok = false;     // committed
    int invoiceId = 0;   // the invoice saved
    int number = 0;      // its number (a new invoice)
    QString messageKey;  // a refusal (shown as an error); nothing was written
    QString error;       // a database error; nothing was written
    int refusedItem = 0; // "szla_ber" / "szla_buf": the pass or buffet line already invoiced
};

// The totals of an invoice, each the rounded sum of unrounded line values (so the gross total need not
// equal the net total plus the VAT total).
struct InvoiceTotals {
    qint64 net = 0, vat = 0, gross = 0;
};

// What starting a run of certified copies gave.
struct CertifiedRun {
    int run = 0;        // the run's number (1 for the first run of certified copies); 0 when not started
    QString messageKey; // "sze_opsz": the invoice was never printed
    QString error;      // a database error
};

// The filters of the invoice list.
struct InvoiceListFilter {
    QDate from, to;      // issue dates, both included; either invalid: every date
    int typeId = 0;      // 0: every type
    int paymentMode = 0; // 0: every payment method
    int number = 0;      // not 0: the numbers that contain its digits (12 lists 112 and 1234 too)
};

class InvoiceService {
public:
    InvoiceService(DbConnection& connection, const DeskInfo& desk);

    DbConnection& connection() const { return m_db.connection(); }
    const DeskInfo& desk() const { return m_desk; }
    const QString& lastError() const { return m_db.error(); }

    // ---- Staging (the lines of this login, workstation and club with head id 0) ------------------------
    // Stages a pass: refused with "szla_ber" when it is on an invoice, with "szla_dupl" when this
    // operator has staged it already; otherwise one line with the pass's VAT rate and net price (each
    // rounded to 2 decimals) and the next line number.
    StageResult AddPassLine(int passId, int quantity);
    // The same for a buffet sale line ("szla_buf"); the product is not used.
    StageResult AddBuffetLine(int lineId, int productId, int quantity);
    // The greatest line number of the staged lines plus 1; 1 when there is none or the read fails.
    int NextLineNumber();
    // Deletes the staged line of that number (numbers are not closed up); false on a database error.
    bool DeleteLine(int lineNumber);
    // Deletes every staged line; false on a database error.
    bool ClearStaged();

    // ---- Reads (head id 0: the staged lines) ----------------------------------------------------------
    // The lines, by line number: every column and nettoear, tipus (the texts of "c_berlet" / "c_bufe"),
    // name (the pass's template or the product), vtsz (<passClassCode> for a pass, the product's code),
    // afap ("27%"), netto, afa, brutto (each rounded from the unrounded line value).
    Sql LinesSql(int invoiceId, const QString& languageCode, const QString& passClassCode) const;
    // One row per VAT rate: afanum, afa ("27%"), netto, brutto, afaertek.
    Sql VatGroupsSql(int invoiceId) const;
    // nettosum, bruttosum, afasum.
    Sql TotalsSql(int invoiceId) const;
    bool ReadTotals(int invoiceId, InvoiceTotals* totals);
    // The header with the payment method's name (translated for a built-in one) and fiz_hatido, ep_id
    // and ep_nev of the fund, name (the issuer), peldany, the type's name and tipus_sorszamoszto, and
    // the texts pszoveg (copy label), allapot and allapotcomm in the language.
    Sql HeaderSql(int invoiceId, const QString& languageCode) const;
    // The number of lines of the invoice (staged for 0); -1 on a database error.
    int LineCount(int invoiceId);

    // ---- Saving ---------------------------------------------------------------------------------------
    // The checks of a save that need no database, in their order: "sze_tip", "sze_fm", "sze_kelt",
    // "sze_telj", "sze_fizh", "sze_vevo", "sze_cim"; empty when they pass.
    static QString HeaderRefusal(const InvoiceHeader& header);
    // The checks on the buyer that follow the lines and the print count: "sze_ep" (a fund without the
    // client or his member code), "sze_nep" (a client without a fund); empty when they pass.
    static QString BuyerRefusal(const InvoiceHeader& header);

    // Saves the invoice: the checks in their order (the header's, "sze_1tet" without lines, "sze_apsz"
    // for a saved invoice printed already, the buyer's), then one unit.
    // A new invoice (id 0): the staged lines locked ("sze_1tet" when none is left), the items locked and
    // refused when one is invoiced already ("szla_ber" / "szla_buf"), the header, the lines attached, the
    // passes, buffet lines and every sale head of them marked, and the number of the type's series in
    // the desk's club. A saved invoice: only while it was never printed ("sze_apsz"), and only to a type
    // of the series its number was taken in ("sze_sorv"); its header is rewritten with this login and
    // workstation, and it keeps its club, lines, number and marks.
    // A refusal or failure writes nothing and leaves the lines staged.
    SaveResult SaveInvoice(int invoiceId, const InvoiceHeader& header);

    // ---- Printing ---------------------------------------------------------------------------------------
    // A copy printed: szla_print of the invoice rises by one (a relative update, one unit).
    bool CountPrintedCopy(int invoiceId);
    // A run printed with at least one copy: szla_ossz_print rises by one.
    bool CountPrintRun(int invoiceId);
    // Starts a run of certified copies in one unit: while the invoice has been printed (szla_ossz_print
    // above 0) one statement sets szla_print to 0 and raises szla_ossz_print, and the run's number
    // (szla_ossz_print - 1) is read back in the same unit, so two desks never print one run number.
    // A never printed invoice gives "sze_opsz" and changes nothing; an unknown one gives neither a run
    // nor a key.
    CertifiedRun StartCertifiedRun(int invoiceId);

    // ---- Storno and copies ----------------------------------------------------------------------------
    // Makes the storno invoice (sign -1) or a copy (sign 1) of a saved invoice in one unit: the old row
    // locked and tested again, a new header of the old one's data (dates today, this desk's login,
    // workstation and club, state 1 for a storno and 0 for a copy, its predecessor the old one), its
    // lines with every quantity times the sign, and the next number of the old type's series in this
    // desk's club. A storno refuses an invoice that has a predecessor or a successor ("szla_strnem"),
    // makes the old one state 2 pointing at the storno and frees its passes and buffet lines. A copy
    // takes the items of the lines (refused with "szla_ber" / "szla_buf" when another invoice holds one)
    // and becomes the old invoice's successor only while it has none; the old invoice's state stays as
    // it is. Nothing else of the old invoice changes. A refusal or failure writes nothing.
    SaveResult CopyInvoice(int invoiceId, int sign);

    // ---- The invoice list -------------------------------------------------------------------------------
    // Every club's invoices by their number, last first: every header column but szla_ossz_print,
    // tipus_nev (a built-in type's name in the language), brutto (the rounded sum of the unrounded line
    // values), ugyfid (the member code, 0 when missing) and ugyfn (the client's name, "" when missing).
    static Sql InvoiceListSql(const InvoiceListFilter& filter, const QString& languageCode);

    // ---- Numbers ---------------------------------------------------------------------------------------
    // Gives the invoice the next number of the series in the desk's club: the counter row locked and
    // raised, the number recorded with the invoice id, the header's szla_szam written. It joins the
    // caller's unit and must run inside one (on this service's connection); 0 on failure, the unit
    // then fails. A series and club without a counter row give 0 with counterMissing() set: run the
    // unit through RunNumberedUnit, which makes the row and runs it again.
    int AllocateInvoiceNumber(int series, int invoiceId);
    bool counterMissing() const { return m_missingSeries >= 0; }
    // Makes the counter row of the series in the desk's club when there is none, from the greatest
    // number given there; its own statement, outside any unit.
    bool EnsureCounter(int series);
    // Runs <work> as one unit (RunInTransaction) on this service's connection; when a number allocation
    // inside it found no counter row, the row is made and the unit runs once more.
    bool RunNumberedUnit(const std::function<bool(Transaction&)>& work, QString& error);
    // The number the next allocation of the series in the desk's club would give (a preview); 0 when
    // the read fails.
    int NextCounter(int series);

private:
    // The conditions of the staged lines of the desk (alias <t> for the line table, or none).
    Sql stagedCondition(const QString& alias = QString()) const;
    Sql headCondition(int invoiceId, const QString& alias = QString()) const;
    StageResult stage(int type, int itemId, int quantity, double vatRate, double net);
    // The staged check of an item: 1 invoiced, 2 staged by this operator, 0 neither, -1 a failure.
    int stagingState(int type, int itemId);
    bool saveNew(Transaction& unit, const InvoiceHeader& h, SaveResult* r);
    bool saveExisting(int invoiceId, const InvoiceHeader& h, SaveResult* r);
    // Locks the items of one kind and refuses one held by an invoice other than <holder> (0: any
    // invoice); <heads> takes the sales of buffet lines.
    bool lockItems(const QString& table, const QList<int>& ids, const QString& refusalKey, SaveResult* r,
                   QList<int>* heads = nullptr, int holder = 0);
    bool copyUnit(int invoiceId, int sign, SaveResult* r);
    // Runs a numbered unit that fills a result: on failure only its refusal or the error is kept (an
    // invoice id below 0 asks for neither: nothing to say).
    SaveResult numberedUnit(const std::function<bool(Transaction&, SaveResult*)>& work);
    // The id of the header just inserted; false, with an error, when it cannot be read.
    bool insertedHeader(int* id);
    // Points the items of one kind (kv_berletek, kv_bufe) at an invoice (0: none); with <onlyOf> only
    // those that the invoice of that id holds.
    bool markItems(const QString& table, const QList<int>& items, int invoiceId, int onlyOf = -1);
    // Gives the invoice the next number of the series, into the result.
    bool numberInvoice(int series, int invoiceId, SaveResult* r);
    // A one-statement change of an invoice's counters in a unit.
    bool countUnit(const Sql& statement);
    QVariantList headerValues(const InvoiceHeader& h) const;

    mutable StatementRunner m_db;
    DeskInfo m_desk;
    int m_missingSeries = -1;
};
