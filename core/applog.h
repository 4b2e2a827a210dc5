#pragma once

#include <QString>

// Appends log lines to a log file: "<date> <time> ; <login> ; <kind>;<text>" with CR LF, one line per
// line of the text (each trimmed; a text ending in a line feed gives a last, empty line). Date and
// time are taken once per call, in the Hungarian formats. Safe to call from any thread; a file that
// cannot be opened loses the lines silently.
void WriteLog(const QString& file, const QString& login, const QString& kind, const QString& text);

// The size above which the workstation log is moved aside at start-up.
constexpr qint64 LogRotateSize = 0x500000;

// When the file is larger than LogRotateSize, moves it to "<file>.<YYYYMMDD>.<HHMMSS>" (replacing a
// file of that name) and compresses that with bzip2. Returns the moved file's name, or the empty text
// when nothing was moved.
QString RotateLogFile(const QString& file);
