#pragma once

// What the benchmark programs share (header only; the program itself does not use it): a benchmark
// database created from the schema and seed of the source tree on a server's socket, and the timing of
// an operation run many times.

#include "dbconnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// The source tree: $KELVORAT_SOURCE_DIR, else the tree the program was built from.
inline QString SourceDir(const char* builtFrom) {
    const QString s = qEnvironmentVariable("KELVORAT_SOURCE_DIR");
    return s.isEmpty() ? QString::fromUtf8(builtFrom) : s;
}

// Runs SQL text through the mariadb client as root on the socket; false with the client's output.
inline bool RunScript(const QString& socket, const QString& database, const QString& sql, QString* out) {
    QProcess p;
    p.setProgram(QStringLiteral("mariadb"));
    p.setArguments({QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket,
                    QStringLiteral("-uroot"), QStringLiteral("--default-character-set=utf8mb4"),
                    QStringLiteral("--batch"), database});
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    if (!p.waitForStarted(10000))
        return false;
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(600000);
    *out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The text of every .sql file of a folder, in name order.
inline QString SqlFilesOf(const QString& folder) {
    QDir dir(folder);
    QString all;
    for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    return all;
}

// Drops and creates the database with the schema and seed of the source tree.
inline bool CreateDatabase(const QString& socket, const QString& database, const QString& sourceDir,
                           QString* out) {
    return RunScript(socket, QStringLiteral("mysql"),
                     QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`;").arg(database),
                     out) &&
           RunScript(socket, database,
                     SqlFilesOf(sourceDir + QStringLiteral("/db/schema")) +
                         SqlFilesOf(sourceDir + QStringLiteral("/db/seed")),
                     out);
}

// Connects to the benchmark database on the socket as root. With keep, a database for which <filled>
// answers true is used as it is; otherwise it is created anew (*fresh set: the caller fills it). False,
// with the reason printed, when there is no database to work on.
inline bool OpenDatabase(DbConnection& c, const QString& socket, const QString& database,
                         const QString& sourceDir, bool keep,
                         const std::function<bool(DbConnection&)>& filled, bool* fresh) {
    DbParams params;
    params.socket = socket;
    params.user = QStringLiteral("root");
    params.database = database;
    QString err;
    *fresh = true;
    if (keep && c.open(params, &err)) {
        *fresh = !filled(c);
        c.close();
    }
    if (*fresh) {
        QString out;
        std::fprintf(stderr, "creating %s\n", qPrintable(database));
        if (!CreateDatabase(socket, database, sourceDir, &out)) {
            std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(out));
            return false;
        }
    }
    if (!c.open(params, &err)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
        return false;
    }
    return true;
}

struct Figures {
    double median = 0;
    double p95 = 0;
};

// Runs the operation <rounds> times; the median and the 95th percentile in milliseconds.
inline Figures Measure(int rounds, const std::function<void(int)>& op) {
    std::vector<double> ms;
    ms.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        op(i);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))]};
}

inline void Report(const char* what, const Figures& f, const QString& note = QString()) {
    std::printf("%-46s median %8.3f ms   p95 %8.3f ms   %s\n", what, f.median, f.p95, qPrintable(note));
}

} // namespace bench
