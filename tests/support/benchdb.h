#pragma once

// What the benchmark programs share: a database of their own on a server given by its socket, made from
// the schema and seed of the source tree through the mariadb client. Header only, so that a benchmark
// links nothing of the tests.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kvbench {

// The source tree: $KELVORAT_SOURCE_DIR, else where the program was built from.
inline QString SourceDir(const char* builtFrom) {
    const QString s = qEnvironmentVariable("KELVORAT_SOURCE_DIR");
    return s.isEmpty() ? QString::fromLocal8Bit(builtFrom) : s;
}

// Runs SQL text through the mariadb client as root on the database (none: "mysql"); the client's
// output in <out>.
inline bool RunScript(const QString& socket, const QString& database, const QString& sql, QString* out) {
    QProcess p;
    p.setProgram(QStringLiteral("mariadb"));
    p.setArguments({QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket,
                    QStringLiteral("-uroot"), QStringLiteral("--default-character-set=utf8mb4"),
                    QStringLiteral("--batch"), database.isEmpty() ? QStringLiteral("mysql") : database});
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

// Creates the database anew from db/schema and db/seed of the source tree.
inline bool CreateDatabase(const QString& socket, const QString& name, const QString& sourceDir,
                           QString* out) {
    return RunScript(
               socket, QString(),
               QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1` CHARACTER SET utf8mb4 "
                              "COLLATE utf8mb4_hungarian_ci;")
                   .arg(name),
               out) &&
           RunScript(socket, name,
                     SqlFilesOf(sourceDir + QStringLiteral("/db/schema")) +
                         SqlFilesOf(sourceDir + QStringLiteral("/db/seed")),
                     out);
}

} // namespace kvbench
