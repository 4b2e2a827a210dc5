#include "opener.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

namespace {
DocumentOpener& installed() {
    static DocumentOpener opener;
    return opener;
}

// The kinds of file that the desktop would run instead of opening (with their aliases, as databases of
// different ages name them).
const char* const RunnableTypes[] = {
    "application/x-executable",
    "application/x-pie-executable",
    "application/x-sharedlib",
    "application/x-core",
    "application/x-desktop",
    "application/x-shellscript",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/vnd.microsoft.portable-executable",
    "application/x-msi",
    "application/x-ms-shortcut",
};

bool isRunnableType(const QMimeType& type) {
    for (const char* name : RunnableTypes) {
        const QString n = QString::fromLatin1(name);
        if (type.name() == n || type.inherits(n) || type.aliases().contains(n))
            return true;
    }
    return false;
}
} // namespace

DocumentOpener SetDocumentOpener(DocumentOpener opener) {
    DocumentOpener previous = installed();
    installed() = std::move(opener);
    return previous;
}

bool IsRunnableFile(const QString& path) {
    const QFileInfo info(path);
    QMimeDatabase db;
    if (isRunnableType(db.mimeTypeForFile(info, QMimeDatabase::MatchDefault)) ||
        isRunnableType(db.mimeTypeForFile(info, QMimeDatabase::MatchContent)))
        return true;
    // A file whose execute bit is set runs when it starts as a program or a script does, whatever its
    // name says.
    if (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return true; // cannot be told: not handed over
        const QByteArray head = f.read(4);
        if (head.startsWith("#!") || head == QByteArray("\x7f"
                                                        "ELF",
                                                        4))
            return true;
    }
    return false;
}

bool OpenDocument(const QString& path, OpenRefusal* refusal) {
    OpenRefusal why = OpenRefusal::None;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        why = OpenRefusal::Missing;
    else if (IsRunnableFile(path))
        why = OpenRefusal::Runnable;
    else {
        const QUrl url = QUrl::fromLocalFile(info.isRelative() ? info.absoluteFilePath() : path);
        const DocumentOpener& opener = installed();
        const bool taken = opener ? opener(url) : QDesktopServices::openUrl(url);
        if (!taken)
            why = OpenRefusal::Declined;
    }
    if (refusal)
        *refusal = why;
    return why == OpenRefusal::None;
}
