#include "rawprinter.h"

#include <cups/cups.h>

namespace rpt {

namespace {
RawPrinter* g_printer = nullptr;

QString cupsError() {
    return QString::fromUtf8(cupsLastErrorString());
}
} // namespace

bool CupsRawPrinter::send(const QString& printerName, const QByteArray& data, const QString& jobTitle,
                          QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (printerName.trimmed().isEmpty())
        return fail(QStringLiteral("No printer is chosen for the raw job"));
    const QByteArray name = printerName.toUtf8();
    const QByteArray title = (jobTitle.isEmpty() ? QStringLiteral("Kelvorat") : jobTitle).toUtf8();

    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const bool known = cupsGetDest(name.constData(), nullptr, count, dests) != nullptr;
    cupsFreeDests(count, dests);
    if (!known)
        return fail(QStringLiteral("The printer \"%1\" is not installed").arg(printerName));

    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    if (job == 0)
        return fail(QStringLiteral("The printer \"%1\" refused the job: %2").arg(printerName, cupsError()));
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        const QString why = cupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return fail(QStringLiteral("The printer \"%1\" refused the job: %2").arg(printerName, why));
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) !=
        HTTP_STATUS_CONTINUE) {
        const QString why = cupsError();
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return fail(QStringLiteral("The job could not be sent to \"%1\": %2").arg(printerName, why));
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return fail(
            QStringLiteral("The printer \"%1\" did not take the job: %2").arg(printerName, cupsError()));
    return true;
}

RawPrinter& rawPrinter() {
    static CupsRawPrinter cups;
    return g_printer ? *g_printer : cups;
}

void setRawPrinter(RawPrinter* printer) {
    g_printer = printer;
}

} // namespace rpt
