/*
 * Appends stamped lines to a log and moves an oversized log aside. Both functions do their file
 * work under one mutex, so within the program no rename falls between the opening and the writing
 * of a line. WriteLog builds its bytes before it takes the lock, to hold it briefly.
 */
#include "applog.h"

#include "clock.h"
#include "corecontext.h"
#include "hulocale.h"
#include "myutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace {
QMutex g_logMutex;
}

void WriteLog(const QString& file, const QString& login, const QString& kind, const QString& text) {
    if (file.isEmpty())
        return;
    const QDateTime now = Clock::now();
    const QString head = HuShortDate(now.date()) + QLatin1Char(' ') + HuTime(now.time()) +
                         QStringLiteral(" ; ") + login + QStringLiteral(" ; ") + kind + QLatin1Char(';');
    QByteArray out;
    QString rest = text;
    int lf;
    while ((lf = rest.indexOf(QLatin1Char('\n'))) >= 0) {
        out += (head + rest.left(lf).trimmed() + QStringLiteral("\r\n")).toUtf8();
        rest = rest.mid(lf + 1);
    }
    out += (head + rest.trimmed() + QStringLiteral("\r\n")).toUtf8();

    QMutexLocker lock(&g_logMutex);
    QFile f(file);
    // The folder is created only after a failed open, so the usual call does not touch it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
    }
    f.write(out);
}

QString RotateLogFile(const QString& file) {
    QString moved;
    {
        // The lock must end with this block: the WriteLog call below takes the same mutex, which
        // is not recursive, and would block for good.
        QMutexLocker lock(&g_logMutex);
        QFileInfo info(file);
        if (!info.exists() || info.size() <= LogRotateSize)
            return QString();
        moved = file + QLatin1Char('.') + TodayYMD() + QLatin1Char('.') + NowHMS();
        QFile::remove(moved);
        if (!QFile::rename(file, moved))
            return QString();
    }
    // bzip2 does not overwrite an existing output file without being forced.
    QFile::remove(moved + QStringLiteral(".bz2"));
    int status = RunAndWait(Core().utilDir, QStringLiteral("bzip2"), {QStringLiteral("--"), moved});
    if (status != 0)
        WriteLog(file, QStringLiteral("PRG"), QStringLiteral("PRGInfo"),
                 QStringLiteral("bzip2 %1: exit status %2").arg(moved).arg(status));
    return moved;
}
