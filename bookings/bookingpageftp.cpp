// The booking list's export of the booking page (F12, and the main timer through its hook).

#include "applog.h"
#include "bookingpage.h"
#include "dialogs.h"
#include "foglalaslista.h"
#include "main.h"

// Tells of each room's trouble first and of a stopped run after it, so the rooms handled before
// the stop are reported too.
void TFR_foglalaslista::ExportBookingTablesFtp(const QString& dateYmd, int roomId) {
    BookingPageExport exporter(*F_Main->DB);
    const BookingPageRun run = exporter.Write(dateYmd, roomId, F_Main->ExeDir);
    for (const BookingPageFile& f : run.files) {
        if (f.bookingsUnread) {
            F_Main->ShowDbError(f.problem);
            F_Main->AddMessage(QStringLiteral("fpage_nread"), 0, true, QLatin1Char(' ') + f.roomName);
        } else if (!f.written) {
            F_Main->AddMessage(QStringLiteral("fpage_nwrite"), 0, true,
                               QLatin1Char(' ') + f.fileName + QLatin1String(": ") + f.problem);
        }
    }
    // A stopped run uploads nothing, not even the files it had already written. An empty error
    // means the room has no row, and no database error is shown for it.
    if (run.stopped) {
        if (!run.error.isEmpty())
            F_Main->ShowDbError(run.error);
        return;
    }
    FtpUpload::Settings settings;
    settings.server = F_Main->FtpHost;
    settings.user = F_Main->FtpUser;
    settings.password = F_Main->FtpPassword;
    // Called during the upload, once per failure: the log gets the code and the reason, the dialog
    // the code alone.
    UploadBookingPages(run, settings, [this](const QString& box, const QString& reason) {
        WriteLog(F_Main->LogFile, F_Main->LoginName, QStringLiteral("FTP"),
                 box + QLatin1String(" - ") + reason);
        Dialogs::ShowError(this, QStringLiteral("Error!"), box);
    });
}
