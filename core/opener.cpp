#include "opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
DocumentOpener& opener() {
    static DocumentOpener current;
    return current;
}
} // namespace

DocumentOpener SetDocumentOpener(DocumentOpener next) {
    DocumentOpener before = std::move(opener());
    opener() = std::move(next);
    return before;
}

bool OpenDocument(const QString& path, QString* error) {
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("There is no file %1").arg(path);
        return false;
    }
    if (opener())
        return opener()(path, error);
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
        return true;
    if (error)
        *error = QStringLiteral("The desktop has no program that opens %1").arg(path);
    return false;
}
