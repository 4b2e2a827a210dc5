#pragma once

// The booking slip (TF_print_blokk): a roll-paper slip 79 mm wide and 95 mm long that the receipt
// printer gives a client booked into a class at his entry, and that the booking list prints again
// (F7): the class type and the instructor white on black, the day, the start, the room, the booker's
// serial number, the client's id and name and the slip's message, each line as wide as the printed
// area and centred. The settings' test print fills it with texts of its own.

#include "bookingservice.h"
#include "frame.h"
#include "report.h"

class TF_print_blokk : public TFormBase {
    Q_OBJECT
public:
    TF_print_blokk();
    rpt::Report qr_blokk;
    // Fills the fields; the serial number follows the text of "blokksr" without a blank, the message is
    // the texts of "blokkmsg" and "blokkm2" (current language) with a blank between them.
    void Prepare(const BookingSlip& slip);
    // Prints the prepared slip at once on the receipt printer of the setting (an index into today's
    // printers, or a name): a negative setting prints nothing and gives true; false with the reason
    // when the printer cannot be found or the job fails.
    bool PrintOnReceiptPrinter(const QString& setting, QString* error = nullptr);
};

extern TF_print_blokk* F_print_blokk;
