/*
 * Builds one HTML page per room for a day and delivers it in two stages, first to a folder and
 * then to the FTP server. Write lists the rooms, reads each room's figures and then its bookings,
 * lets BuildBookingPage turn them into HTML, and encodes and writes the result. The BookingPageRun
 * it returns holds the encoded bytes and a written flag per room, and UploadBookingPages works
 * from that alone without reading the files again. The reading methods share m_error, which each
 * clears at its start, so Write copies it into the run or the file's entry at once.
 */
#include "bookingpage.h"

#include "dataset.h"
#include "dbconnection.h"
#include "exporttext.h"
#include "isoweek.h"
#include "roomservice.h"
#include "textcodec.h"
#include "wholefile.h"

#include <QDir>

namespace {

// Pads to two digits and does not wrap: 5 gives "05" and 24 stays "24", which the end of a day's
// last slot needs.
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString BuildBookingPage(const BookingPageRoom& room, const std::vector<S_fog>& bookings,
                         std::vector<S_sorok>* cells) {
    // The name is the one piece of free text in the page, so it alone is escaped; the rest is
    // fixed markup and times made from numbers.
    QString page = EscapeHtml(room.name);
    page += QLatin1String("<table class = 'foglalasok_tabla'><tr><td class = 'ido_fejlec'>ido</td>");
    for (int s = 1; s <= room.subRooms; ++s)
        page += QLatin1String("<td class = 'terem_fejlec'>fejlec</td>");
    page += QLatin1String("</tr>");
    // The whole-number division drops a part slot at the end: 14 hours in slots of 45 minutes are
    // 840 / 45 = 18 rows, and the last 30 minutes get none.
    const int slotCount = room.slotMinutes > 0 ? room.hoursOpen * 60 / room.slotMinutes : 1;
    if (room.subRooms > 0) {
        for (int i = 0; i < slotCount; ++i) {
            const DayTime start = RowTime(room.openHour, room.openMinute, room.slotMinutes, i);
            // The end carries its minutes into the hour but does not wrap: a slot from 23:00 ends at 24:00.
            int endHour = start.hour, endMinute = start.minute + room.slotMinutes;
            // A loop, because a long slot can pass more than one hour: 9:30 plus 90 minutes is 9 h
            // 120, then 10 h 60, then 11:00.
            while (endMinute > 59) {
                endMinute -= 60;
                ++endHour;
            }
            const QString from = start.label(),
                          to = twoDigits(endHour) + QLatin1Char(':') + twoDigits(endMinute);
            // The start in the form of tol and ig, so that plain numbers compare: 9:30 is 930. A
            // booking from 900 to 1000 takes the slots at 900 and 930 but not the one at 1000, its
            // end being exclusive.
            const int at = start.hour * 100 + start.minute;
            if (i > 0)
                page += QLatin1String("</tr>");
            page += QLatin1String("<tr><td class = 'ido'>") + from + QLatin1Char('-') + to +
                    QLatin1String("</td>");
            for (int s = 1; s <= room.subRooms; ++s) {
                QString cell;
                for (const S_fog& b : bookings)
                    if (b.szoba == s && b.tol <= at && at < b.ig)
                        cell += QLatin1String("<td class = 'foglalt'>foglalt</td>");
                if (cell.isEmpty())
                    cell = QStringLiteral("<td class = 'szabad'>szabad</td>");
                page += cell;
                if (cells)
                    cells->push_back({from, to, cell, s});
            }
        }
    }
    page += QLatin1String("</tr></table>");
    return page;
}

QString BookingPageFileName(int k) {
    return QStringLiteral("foglalasok%1.html").arg(k);
}

BookingPageExport::BookingPageExport(DbConnection& connection) : m_db(connection) {}

bool BookingPageExport::RoomsOfRun(int roomId, QList<int>* rooms) {
    m_error.clear();
    rooms->clear();
    // A single room is taken over without asking the database, so an unknown id shows only later,
    // when ReadRoom finds no row.
    if (roomId != 0) {
        *rooms << roomId;
        return true;
    }
    DataSet q(&m_db);
    if (!q.open(Sql(QStringLiteral(
                    "select terem_id from kv_termek where terem_orarendben = 0 order by terem_id")),
                &m_error))
        return false;
    for (q.first(); !q.eof(); q.next())
        *rooms << q.toInt(QStringLiteral("terem_id"));
    return true;
}

bool BookingPageExport::ReadBookings(int roomId, const QString& dateYmd, std::vector<S_fog>* bookings) {
    m_error.clear();
    bookings->clear();
    DataSet q(&m_db);
    if (!q.open(
            Sql(QStringLiteral("select f_tol, f_ig, f_szoba from kv_foglalas where f_terem = ? and f_date = ?"
                               " and f_ok <> 3 order by f_szoba, f_tol"),
                {roomId, dateYmd}),
            &m_error))
        return false;
    // The "HHMM" texts are read as decimal numbers, which drops a leading zero: "0930" becomes
    // 930, as BuildBookingPage compares it. A day without bookings leaves the list empty and still
    // counts as read.
    for (q.first(); !q.eof(); q.next())
        bookings->push_back({q.str(QStringLiteral("f_tol")).toInt(), q.str(QStringLiteral("f_ig")).toInt(),
                             q.toInt(QStringLiteral("f_szoba"))});
    return true;
}

bool BookingPageExport::ReadRoom(int roomId, BookingPageRoom* room) {
    m_error.clear();
    RoomService rooms(m_db);
    RoomRecord r;
    if (!rooms.RoomRow(roomId, &r)) {
        m_error = rooms.error();
        return false;
    }
    room->name = r.name;
    room->subRooms = r.capacity;
    room->slotMinutes = r.division;
    room->openHour = r.openHour;
    room->openMinute = r.openMinute;
    room->hoursOpen = r.ido;
    return true;
}

BookingPageRun BookingPageExport::Write(const QString& dateYmd, int roomId, const QString& folder) {
    BookingPageRun run;
    QList<int> rooms;
    if (!RoomsOfRun(roomId, &rooms)) {
        run.stopped = true;
        run.error = m_error;
        return run;
    }
    const QDir dir(folder);
    for (int k = 0; k < rooms.size(); ++k) {
        BookingPageFile file;
        file.roomId = rooms.at(k);
        // The number is the room's place in the run, used up even if the room gets no file: with
        // rooms 4, 7 and 9 and the bookings of 7 unread, room 9 still goes to foglalasok2.html.
        file.fileName = BookingPageFileName(k);
        BookingPageRoom room;
        // A room without figures ends the run, but the entries of the rooms before it stay in the
        // result. Unread bookings below cost only their own room its file.
        if (!ReadRoom(file.roomId, &room)) {
            run.stopped = true;
            run.error = m_error;
            return run;
        }
        file.roomName = room.name;
        std::vector<S_fog> bookings;
        if (!ReadBookings(file.roomId, dateYmd, &bookings)) {
            file.bookingsUnread = true;
            file.problem = m_error;
        } else {
            file.bytes = EncodeCp1250(BuildBookingPage(room, bookings));
            file.written = WriteFileWhole(dir.filePath(file.fileName), file.bytes, &file.problem);
        }
        run.files << file;
    }
    return run;
}

int UploadBookingPages(const BookingPageRun& run, const FtpUpload::Settings& settings,
                       const std::function<void(const QString& box, const QString& reason)>& failed) {
    // Looks before connecting, so a run without a written file neither contacts the server nor
    // reports a failure.
    const bool anyWritten =
        std::any_of(run.files.begin(), run.files.end(), [](const BookingPageFile& f) { return f.written; });
    if (!anyWritten)
        return 0;
    FtpUpload upload(settings);
    if (const int code = upload.Connect()) {
        failed(QStringLiteral("InternetConnect error code: %1").arg(code), upload.errorText());
        return 0;
    }
    int put = 0;
    for (const BookingPageFile& f : run.files) {
        if (!f.written)
            continue;
        if (const int code = upload.Put(f.fileName, f.bytes))
            failed(QStringLiteral("FtpPutFile error code: %1").arg(code),
                   f.fileName + QLatin1String(": ") + upload.errorText());
        else
            ++put;
    }
    return put;
}
