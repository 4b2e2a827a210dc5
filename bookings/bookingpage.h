#pragma once

// The booking page: for one day, one small HTML file per room that shows the room's time slots against
// its sub-rooms, each cell booked or free, for the club's web server ("foglalasok<k>.html", k the
// room's place in the run from 0). The files lie in the program's home folder in code page 1250 and
// are put on the FTP server (ftpupload.h) by TFR_foglalaslista::ExportBookingTablesFtp.
//
// A file is one line without a line end: the room's name, then its table. A page never shows a room
// as free because its bookings could not be read: such a room gets no file in that run, and a file
// that could not be written is not uploaded (an older file of that name would claim to be today's).

#include "ftpupload.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

class DbConnection;

// One booking of the room and day as the page reads it: start and end as numbers of their "HHMM"
// (0930 is 930) and the sub-room.
struct S_fog {
    int tol = 0;
    int ig = 0;
    int szoba = 0;
};

// One cell of a room's table: the slot's start and end "HH:MM", the cell's HTML and the sub-room
// (from 1).
struct S_sorok {
    QString tol, ig;
    QString html;
    int szoba = 0;
};

// What the page takes of a room.
struct BookingPageRoom {
    QString name;
    int subRooms = 0;    // terem_ferohely: the table's columns
    int slotMinutes = 0; // terem_idohossz
    int openHour = 0, openMinute = 0;
    int hoursOpen = 0; // closing hour less opening hour
};

// The page of a room: its name (as HTML text) and the table of its slots. The number of slots is the
// hours open times 60 divided by the slot length, 1 when the length is 0. A slot starts at the opening
// plus its place times the length (the hour past 23 starting again from 0) and ends the length later
// without wrapping ("24:00"); a cell is booked once for each booking of its sub-room with start <= the
// slot's start < end. The cells, slot after slot and sub-room after sub-room, go to <cells> when given.
QString BuildBookingPage(const BookingPageRoom& room, const std::vector<S_fog>& bookings,
                         std::vector<S_sorok>* cells = nullptr);

// "foglalasok<k>.html".
QString BookingPageFileName(int k);

// One room of a run.
struct BookingPageFile {
    int roomId = 0;
    QString roomName;
    QString fileName; // foglalasok<k>.html
    bool written = false;
    QByteArray bytes;            // the file as written
    bool bookingsUnread = false; // the room's bookings could not be read: no file
    QString problem;             // why the file is missing: the database's or the file system's text
};

// A run's files, in the order of its rooms.
struct BookingPageRun {
    QList<BookingPageFile> files;
    // The rooms could not be listed, or a room's figures could not be read (no row, or the database's
    // text in <error>): the run ended there, and neither that room nor the rooms after it have a file.
    bool stopped = false;
    QString error;
};

class BookingPageExport {
public:
    explicit BookingPageExport(DbConnection& connection);

    // The rooms of a run: the room alone (whatever its kind), or with 0 every individually booked room
    // (terem_orarendben 0) of every club, by id. False on a database
    // error (error()).
    bool RoomsOfRun(int roomId, QList<int>* rooms);
    // The bookings of the room on the day ("YYYYMMDD") that are not "not attended", by sub-room and
    // start. False on a database error.
    bool ReadBookings(int roomId, const QString& dateYmd, std::vector<S_fog>* bookings);
    // The room's figures; false when there is no such room (error() empty) or on a database error.
    bool ReadRoom(int roomId, BookingPageRoom* room);

    // Writes the files of the run for the day into <folder>, each whole (in code page 1250) or not at
    // all, and tells what became of each room.
    BookingPageRun Write(const QString& dateYmd, int roomId, const QString& folder);

    const QString& error() const { return m_error; }

private:
    DbConnection& m_db;
    QString m_error;
};

// Uploads the written files of the run, in order, on one connection. A failed connection ends the
// upload; a failed file is followed by the next. Each failure goes to <failed> with the box's text
// ("InternetConnect error code: %d", "FtpPutFile error code: %d" with libcurl's code) and libcurl's
// text. Nothing is connected when no file was written. Returns the number of files put.
int UploadBookingPages(const BookingPageRun& run, const FtpUpload::Settings& settings,
                       const std::function<void(const QString& box, const QString& reason)>& failed);
