#pragma once

// Jobs of the print system (CUPS): a print form goes to a named queue as a PDF document of its own
// on its true paper, and a job counts as printed only when the print system took it and holds it.
//
// The paper: a page laid out on turned paper (a landscape list on A4) is sent as that paper with the
// orientation landscape; any other page is sent as the paper it is, in portrait, also when it is
// wider than long (a slip on a roll 79.1 mm wide and 72.2 mm long is that paper, not a 72.2 mm wide
// one with the slip turned on it). A standard paper goes by its name ("A4"), any other by its size
// ("Custom.79.1x72.2mm").

#include <QByteArray>
#include <QSizeF>
#include <QString>

namespace rpt {

struct JobMedia {
    QString media;          // the paper's name for the print system
    bool landscape = false; // orientation-requested: landscape (4) or portrait (3)
};

// The medium of a page of the given size in millimetres as laid out (turned when landscape).
JobMedia JobMediaOf(const QSizeF& pageMm, bool landscape);

// Sends one job of the given document format ("application/pdf", "application/vnd.cups-raw") to the
// named queue ("queue" or "queue/instance", with the instance's saved options), then asks the print
// system whether the job exists. False with the print system's reason when the queue is unknown,
// refuses the job (not accepting jobs, gone from the server), drops the document, or holds no such
// job afterwards (or holds it cancelled or aborted). <media> empty: no paper or orientation is asked
// for (raw jobs). jobId, when given, gets the job's number.
bool SubmitJob(const QString& printer, const QByteArray& data, const QString& title, const char* format,
               const JobMedia& media, int copies, QString* error, int* jobId = nullptr);

// A PDF document as such a job.
bool SubmitPdfJob(const QString& printer, const QByteArray& pdf, const QString& title, const JobMedia& media,
                  int copies, QString* error, int* jobId = nullptr);

// Whether the print system holds the job of the queue, neither cancelled nor aborted; why says
// what the print system answered otherwise.
bool PrintJobExists(const QString& printer, int jobId, QString* why = nullptr);

} // namespace rpt
