/*
 * Sends raw bytes to a print queue through SubmitJob and gives out the raw printer in use, which a
 * plain pointer can replace.
 */
#include "rawprinter.h"

#include "printjob.h"

#include <cups/cups.h>

namespace rpt {

namespace {
RawPrinter* g_printer = nullptr;
} // namespace

bool CupsRawPrinter::send(const QString& printerName, const QByteArray& data, const QString& jobTitle,
                          QString* error) {
    if (printerName.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("No printer is chosen for the raw job");
        return false;
    }
    // The empty medium leaves paper and orientation unasked, and one copy is sent.
    return SubmitJob(printerName, data, jobTitle, CUPS_FORMAT_RAW, JobMedia(), 1, error);
}

RawPrinter& rawPrinter() {
    static CupsRawPrinter cups;
    // Decided at each call, so a reference fetched before setRawPrinter() still means the earlier
    // printer.
    return g_printer ? *g_printer : cups;
}

void setRawPrinter(RawPrinter* printer) {
    g_printer = printer;
}

} // namespace rpt
