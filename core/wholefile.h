#pragma once

// Writing a file whole or not at all. Every file that the program, the fingerprint control and the
// backup service write in place (ini files, the machine key, the control's saved data, photos, the
// version log) goes through here: the new content is written to a file of its own beside the old
// one, flushed to the disk, and only then put in the old one's place. A write that fails at any step
// (a full disk, a file size limit, a folder that cannot be written) leaves the old file as it was and
// says why; Qt's QSaveFile is not enough, as it commits after a flush that failed.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Replaces the file's content by <bytes>. The file keeps its permissions; a new file gets
// <newFilePermissions> (read and write for its owner, read for the others, when none are given).
// False with the reason in <error> when the file could not be written whole: the old content stays.
bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                    QFileDevice::Permissions newFilePermissions = {});
