/*
 * Replaces a file through a temporary one in the same folder, using plain POSIX calls so that each
 * result can be checked. The order carries the guarantee: permissions, data, fsync, close, rename,
 * then a sync of the folder. Up to the rename the old file is untouched, and a failure after the
 * temporary file exists goes through one lambda that removes it and words the reason.
 */
#include "wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
mode_t modeOf(QFileDevice::Permissions p) {
    mode_t m = 0;
    if (p & QFileDevice::ReadOwner)
        m |= S_IRUSR;
    if (p & QFileDevice::WriteOwner)
        m |= S_IWUSR;
    if (p & QFileDevice::ExeOwner)
        m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup)
        m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup)
        m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup)
        m |= S_IXGRP;
    if (p & QFileDevice::ReadOther)
        m |= S_IROTH;
    if (p & QFileDevice::WriteOther)
        m |= S_IWOTH;
    if (p & QFileDevice::ExeOther)
        m |= S_IXOTH;
    return m;
}

QString reason(const QString& path, const char* step, int err) {
    return QStringLiteral("%1 cannot be written (%2): %3")
        .arg(path, QLatin1String(step), QString::fromLocal8Bit(std::strerror(err)));
}
} // namespace

bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* error,
                    QFileDevice::Permissions newFilePermissions) {
    const QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat old = {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky; a
    // new file without given permissions gets 0644.
    const mode_t mode = exists ? (old.st_mode & 07777)
                               : (newFilePermissions ? modeOf(newFilePermissions)
                                                     : mode_t(S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH));
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        if (error)
            *error = reason(path, "new file", errno);
        return false;
    }
    // Saves errno before unlink can change it. It does not close the descriptor, so callers do
    // that first.
    auto fail = [&](const char* step) {
        const int err = errno;
        ::unlink(temp.constData());
        if (error)
            *error = reason(path, step, err);
        return false;
    };
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        return fail("permissions");
    }
    qsizetype written = 0;
    // write may take less than it was offered: if 4096 of 10000 bytes go out, the next turn offers
    // 5904 from offset 4096.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for the message.
            if (n == 0)
                errno = ENOSPC;
            const int err = errno;
            ::close(fd);
            errno = err;
            return fail("write");
        }
        written += n;
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return fail("flush");
    }
    if (::close(fd) != 0)
        return fail("close");
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail("replace");
    // The new name itself reaches the disk with its folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // The new content is already in place here, so a folder that cannot be opened or synced does
    // not turn the result into a failure.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
