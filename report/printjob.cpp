/*
 * Sends a document to a CUPS queue as one job and checks that the server kept it. A submission
 * collects the options saved for the queue, lays the paper and copies over them, creates the job,
 * streams the data as its single document, and finally asks over IPP for the job's state. The
 * steps must run in this order, and a failure while starting or writing the document cancels the
 * job already created. The calls share the library's default connection and its last error, which
 * a later call overwrites, so the reason is read straight after the failing step.
 */
#include "printjob.h"

#include <QPageSize>
#include <QStringList>
#include <cups/cups.h>

namespace rpt {

namespace {

QString cupsError() {
    return QString::fromUtf8(cupsLastErrorString());
}

// Six significant digits with no trailing zeros, and a decimal point in any locale: 79.1 gives
// "79.1" and 210.0 gives "210".
QString millimetres(double v) {
    return QString::number(v, 'g', 6);
}

// Every part of a job's options, freed on every way out.
struct Options {
    // The count and the list belong together: CUPS may move the array when an option is added and
    // returns the new count. The struct must not be copied, as both copies would free the same
    // list.
    int count = 0;
    cups_option_t* list = nullptr;
    ~Options() { cupsFreeOptions(count, list); }
    void set(const char* name, const QByteArray& value) {
        // Adding a name that is already there replaces its value, so what is set later wins over
        // the queue's saved options.
        count = cupsAddOption(name, value.constData(), count, &list);
    }
    void remove(const char* name) { count = cupsRemoveOption(name, count, &list); }
};

} // namespace

// A landscape page of 297 x 210 is turned back to paper of 210 x 297 and goes as "A4" with
// landscape set.
JobMedia JobMediaOf(const QSizeF& pageMm, bool landscape) {
    JobMedia m;
    m.landscape = landscape;
    const QSizeF paper = landscape ? pageMm.transposed() : pageMm;
    // A standard paper only as it stands: a wide page is no A-size turned.
    const QPageSize standard(paper, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    // The width test refuses a match on another width: 297 x 210 without landscape is sent as
    // "Custom.297x210mm", because A4 is 210 wide.
    if (standard.id() != QPageSize::Custom &&
        qAbs(standard.size(QPageSize::Millimeter).width() - paper.width()) < 1.0)
        m.media = standard.key();
    else
        m.media =
            QStringLiteral("Custom.%1x%2mm").arg(millimetres(paper.width()), millimetres(paper.height()));
    return m;
}

bool PrintJobExists(const QString& printer, int jobId, QString* why) {
    // The server knows queues only, since instances are sets of saved options: "lp/draft" is asked
    // for as "lp".
    const QByteArray queue = printer.section(QLatin1Char('/'), 0, 0).toUtf8();
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
    // The 3 is the length of the list above and must change with it.
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    // The call frees the request whether it succeeds or not, so only the response is deleted here.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // IPP success codes end at this value; anything above it is an error, such as an unknown job.
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (why)
            *why = cupsError();
        ippDelete(response);
        return false;
    }
    // An answer without a job state still counts as held, since the server knew the job.
    bool held = true;
    if (ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
        const int s = ippGetInteger(state, 0);
        // A completed job is held too; only these two end states mean that it was dropped.
        if (s == IPP_JSTATE_CANCELED || s == IPP_JSTATE_ABORTED) {
            held = false;
            if (why) {
                QStringList reasons;
                if (ipp_attribute_t* m =
                        ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
                    reasons << QString::fromUtf8(ippGetString(m, 0, nullptr));
                if (ipp_attribute_t* r = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD))
                    for (int i = 0; i < ippGetCount(r); ++i)
                        reasons << QString::fromUtf8(ippGetString(r, i, nullptr));
                // Takes out empty entries, which would leave stray commas in the joined reason.
                reasons.removeAll(QString());
                *why = (s == IPP_JSTATE_CANCELED ? QStringLiteral("the job was cancelled")
                                                 : QStringLiteral("the job was aborted")) +
                       (reasons.isEmpty() ? QString()
                                          : QStringLiteral(": ") + reasons.join(QStringLiteral(", ")));
            }
        }
    }
    ippDelete(response);
    return held;
}

bool SubmitJob(const QString& printer, const QByteArray& data, const QString& title, const char* format,
               const JobMedia& media, int copies, QString* error, int* jobId) {
    // Returns false so that a failing step can report and leave in one statement; the caller's
    // error may be null.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (printer.trimmed().isEmpty())
        return fail(QStringLiteral("No printer is chosen for the job"));
    // "lp/draft" splits into the queue "lp" and the instance "draft"; a plain "lp" leaves the
    // instance empty.
    const QByteArray queue = printer.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = printer.section(QLatin1Char('/'), 1).toUtf8();
    const QByteArray name = (title.isEmpty() ? QStringLiteral("Kelvorat") : title).toUtf8();

    // The queue as the print system lists it now, with the options saved for it (and its instance).
    Options options;
    {
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        const cups_dest_t* dest =
            cupsGetDest(queue.constData(), instance.isEmpty() ? nullptr : instance.constData(), count, dests);
        // The options are copied while the list of destinations still exists; after it is freed,
        // dest serves only to tell whether the queue was found.
        if (dest)
            for (int i = 0; i < dest->num_options; ++i)
                options.set(dest->options[i].name, dest->options[i].value);
        cupsFreeDests(count, dests);
        if (!dest)
            return fail(QStringLiteral("The printer \"%1\" is not installed").arg(printer));
    }
    if (!media.media.isEmpty()) {
        // A saved "landscape" option is a second way to ask for turning and could contradict the
        // orientation set below.
        options.remove("landscape");
        options.set("media", media.media.toUtf8());
        options.set("orientation-requested", media.landscape ? "4" : "3");
    }
    if (copies > 1)
        options.set("copies", QByteArray::number(copies));

    const int job =
        cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), name.constData(), options.count, options.list);
    // CUPS numbers jobs from 1; 0 means that none was created, so there is nothing to cancel.
    if (job == 0)
        return fail(QStringLiteral("The printer \"%1\" refused the job: %2").arg(printer, cupsError()));
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, name.constData(), format, 1) !=
        HTTP_STATUS_CONTINUE) {
        // Read before the cancel, whose own result would replace the reason.
        const QString why = cupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        return fail(QStringLiteral("The printer \"%1\" refused the job: %2").arg(printer, why));
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) !=
        HTTP_STATUS_CONTINUE) {
        const QString why = cupsError();
        // The open document request has to be ended before the connection can carry the cancel
        // request.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        return fail(QStringLiteral("The job could not be sent to \"%1\": %2").arg(printer, why));
    }
    // The server's verdict on the whole document arrives only here, after the last byte.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return fail(QStringLiteral("The printer \"%1\" did not take the job: %2").arg(printer, cupsError()));
    // Taken: the print system must now hold it (pending, printing or printed), not have dropped it.
    QString why;
    if (!PrintJobExists(printer, job, &why))
        return fail(QStringLiteral("The print server does not hold the job on \"%1\": %2").arg(printer, why));
    // Written only on full success, so a caller's variable keeps its old value on failure.
    if (jobId)
        *jobId = job;
    return true;
}

bool SubmitPdfJob(const QString& printer, const QByteArray& pdf, const QString& title, const JobMedia& media,
                  int copies, QString* error, int* jobId) {
    return SubmitJob(printer, pdf, title, CUPS_FORMAT_PDF, media, copies, error, jobId);
}

} // namespace rpt
