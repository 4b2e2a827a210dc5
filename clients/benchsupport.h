#pragma once

// What the benchmark programs of the clients share: generated Hungarian names, a database of their
// own on a given server built from the source tree's schema and seed, and the timing of an
// operation run many times (median and 95th percentile).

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

namespace kvbench {

inline const char* const Surnames[] = {
    "Nagy",    "Kovács",  "Tóth",     "Szabó",  "Horváth", "Varga",    "Kiss",     "Molnár", "Németh",
    "Farkas",  "Balogh",  "Papp",     "Takács", "Juhász",  "Lakatos",  "Mészáros", "Oláh",   "Simon",
    "Rácz",    "Fekete",  "Szilágyi", "Török",  "Fehér",   "Balázs",   "Gál",      "Kis",    "Szűcs",
    "Kocsis",  "Orsós",   "Pintér",   "Fodor",  "Szalai",  "Sipos",    "Magyar",   "Lukács", "Gulyás",
    "Biró",    "Király",  "Katona",   "László", "Jakab",   "Bogdán",   "Balog",    "Sándor", "Boros",
    "Fazekas", "Kelemen", "Antal",    "Orosz",  "Somogyi", "Ördög",    "Őri",      "Ürmös",  "Űrhegyi",
    "Ujvári",  "Ábrahám", "Érsek",    "Illés",  "Vass",    "Zsigmond",
};
inline const char* const GivenNames[] = {"Péter",   "László", "István", "József", "János",     "Zoltán",
                                         "Sándor",  "Gábor",  "Ferenc", "Attila", "Mária",     "Erzsébet",
                                         "Katalin", "Éva",    "Ilona",  "Anna",   "Zsuzsanna", "Margit",
                                         "Judit",   "Ágnes",  "Eszter", "Réka",   "Dóra",      "Bence"};

inline QString sourceDir() {
    QString s = qEnvironmentVariable("KELVORAT_SOURCE_DIR");
    return s.isEmpty() ? QStringLiteral(KV_SOURCE_DIR) : s;
}

inline bool runScript(const QString& socket, const QString& database, const QString& sql, QString* out) {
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

inline QString sqlFilesOf(const QString& folder) {
    QDir dir(folder);
    QString all;
    for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    return all;
}

// The server's socket: the first argument of the command line. Without it the usage is printed and
// the text is empty.
inline QString socketArgument(const QStringList& args, const char* usage) {
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return QString();
    }
    return args.at(1);
}

// The connection parameters of root on the database of that server.
inline DbParams rootParams(const QString& socket, const QString& database) {
    DbParams params;
    params.socket = socket;
    params.user = QStringLiteral("root");
    params.database = database;
    return params;
}

// Runs one statement of a benchmark's generator; a failure is printed with the statement's start.
inline bool run(DbConnection& c, const QString& sql) {
    QString err;
    if (c.run(Sql(sql), nullptr, &err))
        return true;
    std::fprintf(stderr, "%s\n  failed: %s\n", qPrintable(sql.left(200)), qPrintable(err));
    return false;
}

struct Figures {
    double median = 0;
    double p95 = 0;
};

// The median and the 95th percentile of times in milliseconds.
inline Figures figuresOf(std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))]};
}

inline Figures measure(int rounds, const std::function<void(int)>& op) {
    std::vector<double> ms;
    ms.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        op(i);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return figuresOf(ms);
}

// The time below which the fraction p of the times lie (0.5: the median, 0.99: the 99th percentile).
inline double percentile(std::vector<double> ms, double p) {
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(ms.size() * p))];
}

// One line of times with their median, 95th and 99th percentile.
inline void reportPercentiles(const char* what, const std::vector<double>& ms, const QString& note = QString()) {
    std::printf("%-48s median %8.3f ms   p95 %8.3f ms   p99 %8.3f ms   %s\n", what, percentile(ms, 0.5),
                percentile(ms, 0.95), percentile(ms, 0.99), qPrintable(note));
}

inline void report(const char* what, const Figures& f, const QString& note = QString()) {
    std::printf("%-46s median %8.3f ms   p95 %8.3f ms   %s\n", what, f.median, f.p95, qPrintable(note));
}

// Drops and creates the database on the server of the socket, with the schema and seed of the
// source tree.
inline bool createDatabase(const QString& socket, const QString& database, QString* out) {
    return runScript(socket, QStringLiteral("mysql"),
                     QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`;").arg(database),
                     out) &&
           runScript(socket, database,
                     sqlFilesOf(sourceDir() + QStringLiteral("/db/schema")) +
                         sqlFilesOf(sourceDir() + QStringLiteral("/db/seed")),
                     out);
}

// Runs the statements in order; false at the first that fails.
inline bool runAll(DbConnection& c, const QStringList& statements) {
    return std::all_of(statements.begin(), statements.end(), [&](const QString& s) { return run(c, s); });
}

// Opens the benchmark's database on the server of the socket: with --keep among the arguments and a
// database whose <countSql> ("select ... as n") gives at least <expected>, the one there; otherwise a
// new one from the source tree, filled by <generate> (its time shown). False with the reason shown.
inline bool openGenerated(DbConnection& c, const QString& socket, const QString& database, bool keep,
                          const QString& countSql, long long expected,
                          const std::function<bool(DbConnection&)>& generate) {
    const DbParams params = rootParams(socket, database);
    QString err;
    bool fresh = true;
    if (keep && c.open(params, &err)) {
        QSqlQuery* q = nullptr;
        fresh = !(c.run(Sql(countSql), &q) && q && q->next() && q->value(0).toLongLong() >= expected);
        c.close();
    }
    QString out;
    if (fresh && !createDatabase(socket, database, &out)) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(out));
        return false;
    }
    if (!c.open(params, &err)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
        return false;
    }
    if (fresh) {
        QElapsedTimer t;
        t.start();
        if (!generate(c))
            return false;
        std::fprintf(stderr, "generated in %.1f s\n", t.elapsed() / 1000.0);
    }
    return true;
}

// The machine's load average over 1, 5 and 15 minutes ("?" when it cannot be read).
inline QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("?");
}

// Prints the server's version and the settings that the figures depend on: the buffer pool, the flush
// at commit and the binary log.
inline void printServerSettings(DbConnection& c) {
    QSqlQuery* q = nullptr;
    if (!c.run(Sql(QStringLiteral(
                   "select @@version, @@innodb_buffer_pool_size, @@innodb_flush_log_at_trx_commit,"
                   " @@sync_binlog, @@log_bin, @@innodb_flush_method")),
               &q) ||
        !q || !q->next())
        return;
    std::printf("server %s: innodb_buffer_pool_size %s, innodb_flush_log_at_trx_commit %s, sync_binlog %s, "
                "log_bin %s, innodb_flush_method %s\n",
                qPrintable(q->value(0).toString()), qPrintable(q->value(1).toString()),
                qPrintable(q->value(2).toString()), qPrintable(q->value(3).toString()),
                qPrintable(q->value(4).toString()), qPrintable(q->value(5).toString()));
}

} // namespace kvbench
