#pragma once

// Texts of the database written into files that others open: the booking page on the club's web
// server, the timetable's page and spreadsheet text. A name typed at a desk must stay a name there.

#include <QString>

// The text as HTML shows it: &, <, > and both quotes as character references; other characters as
// they are.
QString EscapeHtml(const QString& text);
// One field of a semicolon-separated line: a text holding ";", a double quote or a line break in
// double quotes, its quotes doubled; any other text as it is.
QString CsvField(const QString& text);
