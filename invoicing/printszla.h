#pragma once

// The invoice forms: TF_print_blokk_szla on roll paper 79.1 mm wide and 317.5 mm long, TF_print_a4_szla
// on A4. Both carry the same controls (the title band with the copy, state, number, payment method,
// dates, seller and buyer; the column heads; one detail band per invoice line; the summary with one
// row per VAT rate, the totals, the amount in words and the signatures), filled by InvoicePrinter.
//
// A print run prints its copies one by one, each a job of its own: the labels come from the run (the
// copy's place "1/2", "2/2"; "Eredeti" for the first run, "n. hiteles másolat" for the n-th run of
// certified copies), and after each printed copy szla_print of that invoice rises by one. A print of a
// form without an invoice (the settings' test print) counts nothing.

#include "amountinwords.h"
#include "dataset.h"
#include "deskinfo.h"
#include "frame.h"
#include "report.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class DbConnection;
class QPrinter;

// SZAMLA_NY_MERET: 0 the roll form, 1 the A4 form; any other value prints nothing.
enum class InvoiceFormKind { Roll = 0, A4 = 1 };

// An invoice form: the report (qr_szla1) and the rows of its detail band.
class InvoiceForm {
public:
    explicit InvoiceForm(InvoiceFormKind kind);
    InvoiceFormKind kind() const { return m_kind; }

    rpt::Report report;
    // The invoice's lines as the editor lists them.
    DataSet lines;

    // Sets a control's text (a label or a value of the invoice).
    void set(const char* control, const QString& text);
    // The VAT summary: one row per rate (0 is "TAM", any other "<rate>%") with its net, VAT and gross;
    // the totals, the amount in words and the signatures follow under the rows.
    struct VatRow {
        int rate = 0;
        QString net, vat, gross;
    };
    void setVatRows(const QList<VatRow>& rows);

private:
    void describe();
    InvoiceFormKind m_kind;
    QList<VatRow> m_vatRows;
};

// The message texts of a language, looked up without regard to case, with its number words.
class InvoiceTexts {
public:
    static InvoiceTexts FromLists(const QStringList& codes, const QStringList& texts);
    // Every text of the language; false with the database's text.
    static bool Read(DbConnection& connection, const QString& languageCode, InvoiceTexts* texts,
                     QString* error = nullptr);
    QString text(const QString& key) const { return m_texts.value(key.toLower()); }
    const NumberWords& words() const { return m_words; }

private:
    QHash<QString, QString> m_texts;
    NumberWords m_words;
};

// Where the copies of a run go: a printer of the system by name, or a device for each copy (a PDF file:
// the demo's, and the tests').
struct InvoicePrintOutput {
    QString printer;
    std::function<QPrinter*(int copy)> device;
};

struct InvoicePrintResult {
    int printed = 0;     // copies printed
    QString error;       // why the run stopped: the print system's reason, or a database error
    QString missingWord; // the amount was printed in digits: the number word that the language lacks
};

// Fills an invoice form with a saved invoice and prints its runs.
class InvoicePrinter {
public:
    InvoicePrinter(DbConnection& connection, const DeskInfo& desk, const QString& languageCode,
                   const InvoiceTexts& texts, const QString& passClassCode);

    // Fills the form for a run of <copies> copies of the invoice: run 0 is the first (original) run, n
    // the n-th run of certified copies. The seller is the invoice's own club. False with the reason.
    bool Fill(InvoiceForm& form, int invoiceId, int copies, int run, InvoicePrintResult* result);
    // Fills the form and prints the run: each copy a job of its own, <pause> ms apart; after each
    // printed copy the invoice's szla_print rises by one. The run stops at the first copy that is not
    // printed.
    InvoicePrintResult Print(InvoiceForm& form, int invoiceId, int copies, int run,
                             const InvoicePrintOutput& output, int pause = 300);

private:
    DbConnection& m_db;
    DeskInfo m_desk;
    QString m_language;
    const InvoiceTexts& m_texts;
    QString m_passClassCode;
};

// The receipt printer that both forms print on, from the setting PRINTERS BLOKK (a printer's name, or
// an index into today's list; negative: none), or the device that InvoiceDeviceOverride() holds. False
// when there is none; error then says why (empty when no printer is set).
bool ReceiptPrinterOutput(InvoicePrintOutput* output, QString* error);
// Tests put a device of their own (a PDF printer per copy) in the place of the receipt printer here.
std::function<QPrinter*(int copy)>& InvoiceDeviceOverride();

class TF_print_blokk_szla : public TFormBase {
    Q_OBJECT
public:
    TF_print_blokk_szla();
    InvoiceForm form;
    rpt::Report& qr_szla1;
    // Prints the form as it stands (the settings' test print): no invoice's count changes.
    bool TestPrint(const InvoicePrintOutput& output, QString* error = nullptr);
};

class TF_print_a4_szla : public TFormBase {
    Q_OBJECT
public:
    TF_print_a4_szla();
    InvoiceForm form;
    rpt::Report& qr_szla1;
};

extern TF_print_blokk_szla* F_print_blokk_szla;
extern TF_print_a4_szla* F_print_a4_szla;
