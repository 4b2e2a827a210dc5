#pragma once

// Opening a stored file with the desktop's program for its kind, as a double click in the file
// manager does: the copy of the workstation log, the documents of the archive, exported lists. Tests
// put a recorder in the desktop's place.

#include <QString>
#include <functional>

// Opens the file with the desktop's program for it; false, with the reason, when there is no such
// file or the desktop could not open it.
bool OpenDocument(const QString& path, QString* error = nullptr);

// What opens documents in the desktop's place (a recorder of the tests); an empty opener gives the
// desktop back. Returns the opener set before.
using DocumentOpener = std::function<bool(const QString& path, QString* error)>;
DocumentOpener SetDocumentOpener(DocumentOpener opener);
