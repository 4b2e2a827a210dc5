#pragma once

// The weekly grid editor's exports (F7 printing, F8 spreadsheet): the week as the grid shows it,
// unsaved changes included, with the timetable's header and footer texts, into
// <home>/<workstation>_or.html and <home>/<workstation>_or.csv, every line break CR LF, each file
// written whole or not at all and then opened with the system's program for it. The files are UTF-8
// with a byte order mark, so that browsers and spreadsheets read the accented names right.
//
// Names typed at a desk stay names: the page escapes every text as HTML, the spreadsheet text quotes a
// field holding ";", a quote or a line break.

#include <QList>
#include <QString>
#include <QtGlobal>

class DbConnection;
class TimetableGrid;

// What the page's style rules take of a class type.
struct ClassTypeStyle {
    int id = 0;
    quint32 background = 0; // Windows colour values (wincolor.h): a system colour as its RGB value
    quint32 textColor = 0;
    int fontSize = 10;
    bool bold = false;
    bool italic = false;
};

// Every class type of every club, by id. False on a database error (its text in <error>).
bool ReadClassTypeStyles(DbConnection& db, QList<ClassTypeStyle>* styles, QString* error);

// The spreadsheet text: the header text, one line of eight fields per grid row (the header row first),
// the footer text; CR LF after each line.
QString TimetableCsv(const TimetableGrid& grid);
// The page: its style block (a style rule per class type; with <colourPrinting> one block for the
// screen and for print, else a screen block and a plain print block), the header as its title, one
// table row per grid row and the footer. <border> is the border width in pixels. CR LF line breaks.
QString TimetableHtml(const TimetableGrid& grid, int border, bool colourPrinting,
                      const QList<ClassTypeStyle>& styles);

// The files' paths in <home> (with its trailing slash) for the workstation.
QString TimetableCsvPath(const QString& home, const QString& workstation);
QString TimetableHtmlPath(const QString& home, const QString& workstation);

// Sets TimetableExports() (orarend.h) to these exports on the main form's connection and settings:
// the file is written, opened, and "or_exp" shown; a file that cannot be written is named with the
// reason ("or_expnw") and nothing is opened. Called by the editor when it is created.
void InstallTimetableExports();
