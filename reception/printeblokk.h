#pragma once

// The individual-ticket slip (TF_print_eblokk): a roll-paper slip 79.1 mm wide and 72.2 mm long that
// the reception desk prints on the receipt printer after an entry with a trainer pass: the pass's
// template, the trainer, today, the client, the paired mark, the greeting and the occasions left with
// the pass's last day.

#include "frame.h"
#include "report.h"

#include <QString>
#include <functional>

struct EntrySlip {
    QString passName; // bm_name of the entered pass
    QString trainer;  // the trainer's name as chosen
    QString date;     // today in the locale's short date format
    int clientId = 0;
    QString clientName;
    bool paired = false; // PAROSBLOKK on and the question answered yes
    int left = 0;        // occasions left, as read before the entry
    QString validTo;     // "YYYY.MM.DD"
};

class TF_print_eblokk : public TFormBase {
    Q_OBJECT
public:
    TF_print_eblokk();
    rpt::Report qr_blokk;
    // Fills the labels; the texts of the keys in the current language.
    void Prepare(const EntrySlip& slip);
    // Prints the prepared slip at once on the receipt printer of the setting (an index into today's
    // printers, or a name); a negative setting prints nothing and gives true. False with the reason
    // when the printer cannot be found or the job fails.
    bool PrintOnReceiptPrinter(const QString& setting, QString* error = nullptr);

    // Where a slip to print goes, with the printer setting it is meant for: unset, to that printer
    // through the report layer. Tests put a PDF file in its place.
    using Output = std::function<bool(const rpt::Report& slip, const QString& setting, QString* error)>;
    Output ReceiptOutput;
};

// Prints a prepared roll-paper form at once on the receipt printer of the setting (an index into
// today's printers, or a name): what the desk's slips share. A negative setting prints nothing and
// gives true; false with the reason when the printer cannot be found or the job fails.
bool PrintOnReceiptPrinter(const rpt::Report& report, const QString& setting, QString* error = nullptr);

extern TF_print_eblokk* F_print_eblokk;
