#pragma once

// Opening a stored file with the program that the desktop keeps for its type (a PDF with the PDF
// viewer, a spreadsheet with the office suite), as the document archive and the settings' copy of the
// workstation log do. The file goes to the desktop as a local file URL, never through a command line,
// and nothing that would run by itself is handed over: a program, a script with its execute bit, a
// shared library or a desktop launcher is refused like a missing file.

#include <QString>
#include <QUrl>
#include <functional>

// What hands a local file URL to the desktop (by default QDesktopServices::openUrl); true when the
// desktop took it. Tests put a recorder here.
using DocumentOpener = std::function<bool(const QUrl& url)>;
// Installs the opener; an empty one restores the desktop's. Returns the previous one (empty when the
// desktop's was in force).
DocumentOpener SetDocumentOpener(DocumentOpener opener);

// Why a file was not handed to the desktop.
enum class OpenRefusal {
    None,     // handed over (and the desktop took it)
    Missing,  // no such file, or not a plain file (a folder, a device)
    Runnable, // a program, a script, a library or a launcher
    Declined  // the desktop did not take it (no program for the type, say)
};

// Hands the file at <path>, exactly as given, to the desktop. True only when the desktop took it.
bool OpenDocument(const QString& path, OpenRefusal* refusal = nullptr);

// Whether the file would run rather than open: an executable or shared library, a script with its
// execute bit, a desktop launcher, a Windows program; judged by its content and name, not by the
// execute bit alone (files on a Windows share mounted here carry it as a rule).
bool IsRunnableFile(const QString& path);
