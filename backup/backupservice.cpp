/*
 * Makes a daily database dump at the time set in the workstation's ini file and prunes the old
 * ones. The service loop reads the settings once at start and then ticks every few seconds; a due
 * tick runs the dump tool, waits for it, renames the finished file and deletes dumps six or more
 * days old. The file names are the lasting record of what was made: the date written into a name
 * is parsed back both to see whether today is done and to find what is old, so writer and parser
 * must change together.
 */
#include "backupservice.h"

#include "cinifile.h"
#include "corecontext.h"
#include "protect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QThread>
#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <cstdio>

namespace morvault {

Logger StderrLogger() {
    return [](const QString& line) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    };
}

namespace {
// An empty logger is allowed and means no output, so functions that receive a logger report
// through this.
void say(const Logger& log, const QString& line) {
    if (log)
        log(line);
}
} // namespace

QString HomeFolder() {
    return HomeDir();
}

// The environment variable wins over the host name, which is cut at its first dot:
// desk3.example.org gives desk3. A dot in first place cuts nothing, as the name would end up
// empty.
QString WorkstationName() {
    QString name = qEnvironmentVariable("KELVORAT_WORKSTATION").trimmed();
    if (!name.isEmpty())
        return name;
    name = QSysInfo::machineHostName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return name;
}

QString IniFilePath(const QString& home, const QString& workstation) {
    return QDir(home).filePath(QStringLiteral("ini/%1.ini").arg(workstation));
}

QString BackupFolder(const QString& home) {
    return QDir(home).filePath(QStringLiteral("backup")) + u'/';
}

QString MachineKeyPath(const QString& home) {
    return QDir(home).filePath(QStringLiteral("machine.key"));
}

// Accepts exactly HH:MM, so 07:30 passes and 7:30 does not. The output is written only on success.
bool BackupSettings::backupTime(QTime* at) const {
    const QString& t = time;
    if (t.size() != 5 || t[2] != u':')
        return false;
    // Checked by hand because toInt also takes signs and leading spaces: "+7:30" has the right
    // length and colon and would otherwise pass as 07:30.
    for (int i : {0, 1, 3, 4})
        if (t[i] < u'0' || t[i] > u'9')
            return false;
    const int h = t.left(2).toInt(), m = t.mid(3).toInt();
    if (h > 23 || m > 59)
        return false;
    *at = QTime(h, m);
    return true;
}

BackupSettings LoadBackupSettings(const QString& iniPath, const QString& keyPath, const Logger& log) {
    const CIniFile ini;
    BackupSettings s;
    s.time = ini.ValueOf(QStringLiteral("TIME"), QStringLiteral("BACKUP"), iniPath);
    s.autoBackup = ini.ValueOf(QStringLiteral("AUTOBACKUP"), QStringLiteral("BACKUP"), iniPath);
    s.db = ini.ValueOf(QStringLiteral("DB"), QStringLiteral("Settings"), iniPath);
    s.dumpUser = ini.ValueOf(QStringLiteral("DUMPUSER"), QStringLiteral("BACKUP"), iniPath);
    const QString stored = ini.ValueOf(QStringLiteral("DUMPPASS"), QStringLiteral("BACKUP"), iniPath);
    // A stored password that cannot be opened is used as it stands, which lets a plain one work
    // without a message. The warning is kept for text that has the protected form.
    if (!Protect::unprotect(stored, &s.dumpPass, keyPath)) {
        if (Protect::looksProtected(stored))
            say(log, QStringLiteral("BACKUP DUMPPASS does not open with the machine key %1; it is used as "
                                    "written. Set it again with morvault --set-password.")
                         .arg(keyPath));
        s.dumpPass = stored;
    }
    return s;
}

DumpTarget ParseDbEntry(const QString& entry) {
    DumpTarget t;
    const QString e = entry.trimmed();
    // The last colon separates the database, since the server part may hold colons itself:
    // db1:3307:club gives host db1, port 3307 and database club.
    const qsizetype colon = e.lastIndexOf(u':');
    QString server = e;
    if (colon < 0) {
        t.database = e;
    } else {
        server = e.left(colon).trimmed();
        t.database = e.mid(colon + 1).trimmed();
    }
    // A leading slash marks a socket path. Returning here leaves host and port unset and keeps a
    // colon inside the path from being read as a port.
    if (server.startsWith(u'/')) {
        t.socket = server;
        return t;
    }
    // An optional port after the server's own last colon (outside the brackets of an IPv6 address).
    const qsizetype bracket = server.lastIndexOf(u']');
    const qsizetype portColon = server.lastIndexOf(u':');
    // For [::1]:3307 the colon lies after the bracket and a port follows; for [::1] the last colon
    // is inside, so nothing is cut. With neither character both positions are -1 and the test
    // fails.
    if (portColon > bracket) {
        bool ok = false;
        const int port = server.mid(portColon + 1).toInt(&ok);
        // Text that is no port from 1 to 65535 stays part of the host.
        if (ok && port > 0 && port < 65536) {
            t.port = port;
            server.truncate(portColon);
        }
    }
    if (server.startsWith(u'[') && server.endsWith(u']'))
        server = server.mid(1, server.size() - 2);
    t.host = server;
    return t;
}

// The name joins the zero-based UTC day of the year, padded to three digits, with the unpadded
// local date. Noon UTC on 5 March 2024, on a machine keeping UTC, gives 064_backup_202435.sql.
QString DumpFileName(const QDateTime& now) {
    const int utcDay = now.toUTC().date().dayOfYear() - 1;
    const QDate local = now.date();
    return QStringLiteral("%1_backup_%2%3%4.sql")
        .arg(utcDay, 3, 10, QLatin1Char('0'))
        .arg(local.year())
        .arg(local.month())
        .arg(local.day());
}

// The inverse of DumpFileName. It returns false for names of another form and leaves the output
// untouched then, so other files in the folder are neither counted nor pruned.
bool DumpDateOf(const QString& fileName, QDate* date) {
    static const QLatin1String Middle("_backup_");
    static const QLatin1String Ext(".sql");
    // The shortest valid name has 21 characters, with one digit each for month and day. Testing
    // the size first keeps the lengths computed below from going negative.
    if (fileName.size() < 3 + Middle.size() + 4 + 2 + Ext.size() || !fileName.endsWith(Ext) ||
        QStringView(fileName).mid(3, Middle.size()) != Middle)
        return false;
    auto digits = [](QStringView s) {
        for (QChar c : s)
            if (c < u'0' || c > u'9')
                return false;
        return !s.isEmpty();
    };
    const QStringView dayPart = QStringView(fileName).left(3);
    const QStringView datePart =
        QStringView(fileName).mid(3 + Middle.size(), fileName.size() - 3 - Middle.size() - Ext.size());
    if (!digits(dayPart) || !digits(datePart) || datePart.size() < 6 || datePart.size() > 8)
        return false;
    const int utcDay = dayPart.toInt();
    const int year = datePart.left(4).toInt();
    const QStringView rest = datePart.mid(4);
    // Month and day are written without leading zeros, so "111" may be 1-11 or 11-1: the day of the
    // year (in UTC, so at most one day off the local date) tells them apart.
    for (int monthLen : {1, 2}) {
        // For 304_backup_2023111.sql the first split gives 11 January, whose index 10 is far from
        // 304; the second gives 1 November, index 304, and is accepted.
        const QStringView m = rest.left(monthLen), d = rest.mid(monthLen);
        if (m.size() != monthLen || d.isEmpty() || d.size() > 2 || m[0] == u'0' || d[0] == u'0')
            continue;
        const QDate candidate(year, m.toInt(), d.toInt());
        if (!candidate.isValid())
            continue;
        // The shift is applied to the date, not to the number, so the turn of the year works: 1
        // January less one day is 31 December, index 364 or 365.
        for (int shift : {-1, 0, 1}) {
            if (candidate.addDays(shift).dayOfYear() - 1 == utcDay) {
                *date = candidate;
                return true;
            }
        }
    }
    return false;
}

namespace {
// Symbolic links are left out, so neither the day's check nor pruning acts on one.
QFileInfoList dumpCandidates(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
}
} // namespace

bool HasDumpOf(const QString& folder, const QDate& day) {
    for (const QFileInfo& fi : dumpCandidates(folder)) {
        QDate d;
        if (DumpDateOf(fi.fileName(), &d) && d == day)
            return true;
    }
    return false;
}

QStringList PruneOldBackups(const QString& folder, const QDate& today, const Logger& log) {
    QStringList deleted;
    for (const QFileInfo& fi : dumpCandidates(folder)) {
        QDate d;
        // Today and the five days before it are kept: on 10 March the dump of 5 March stays and
        // that of 4 March goes. A date in the future gives a negative distance and stays too.
        if (!DumpDateOf(fi.fileName(), &d) || d.daysTo(today) < 6)
            continue;
        if (QFile::remove(fi.absoluteFilePath())) {
            deleted << fi.fileName();
            say(log, QStringLiteral("old dump deleted: %1").arg(fi.absoluteFilePath()));
        } else {
            say(log, QStringLiteral("old dump %1 could not be deleted").arg(fi.absoluteFilePath()));
        }
    }
    return deleted;
}

// Builds the option file's text. The value is quoted so that characters such as # stay part of the
// password, and escaped so that a quote or line break cannot end it early: a"b becomes "a\"b". An
// empty password writes no password line.
QByteArray DumpOptionFileText(const QString& password) {
    QByteArray text = "[client]\n";
    if (password.isEmpty())
        return text;
    QByteArray escaped;
    for (char c : password.toUtf8()) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '"':
            escaped += "\\\"";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            escaped += c;
        }
    }
    return text + "password=\"" + escaped + "\"\n";
}

// Returns the path of the finished dump, or an empty string after logging the reason. It blocks
// until the dump tool ends.
QString RunDatabaseBackup(const BackupSettings& settings, const QString& folder, const QDateTime& now,
                          const Logger& log, const QString& dumpTool) {
    const QString name = DumpFileName(now);
    const DumpTarget target = ParseDbEntry(settings.db);
    const QDir dir(folder);
    auto fail = [&](const QString& why) {
        say(log, QStringLiteral("backup %1 not made: %2").arg(name, why));
        return QString();
    };
    if (settings.dumpUser.isEmpty())
        return fail(QStringLiteral("BACKUP DUMPUSER is not set"));
    if (target.database.isEmpty())
        return fail(QStringLiteral("Settings DB names no database"));
    if (!dir.exists())
        return fail(QStringLiteral("the folder %1 does not exist").arg(dir.absolutePath()));

    // The password reaches the dump tool in an option file that only this account can read.
    QTemporaryFile options(QDir::temp().filePath(QStringLiteral("morvault-XXXXXX.cnf")));
    if (!options.open())
        return fail(QStringLiteral("no option file: %1").arg(options.errorString()));
    options.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The flush is needed because the tool opens the file by name and would not see bytes still
    // buffered here. The temporary file is removed when the object goes out of scope, so it must
    // outlive the process.
    if (options.write(DumpOptionFileText(settings.dumpPass)) < 0 || !options.flush())
        return fail(QStringLiteral("no option file: %1").arg(options.errorString()));

    // The dump goes to a name that pruning and the day's check never take for a dump; only a
    // finished dump gets its real name.
    const QString partial = dir.filePath(QStringLiteral(".morvault-dump.part"));
    // Both names lie in the same folder, hence on one file system, which the rename at the end
    // relies on.
    const QString finalPath = dir.filePath(name);
    // The MySQL tools accept --defaults-extra-file only as the first argument, so it must stay at
    // the head of the list.
    QStringList args{QStringLiteral("--defaults-extra-file=") + options.fileName(),
                     QStringLiteral("--user=") + settings.dumpUser};
    if (!target.socket.isEmpty())
        args << QStringLiteral("--socket=") + target.socket;
    if (!target.host.isEmpty())
        args << QStringLiteral("--host=") + target.host;
    if (target.port > 0)
        args << QStringLiteral("--port=%1").arg(target.port);
    // The single transaction gives a consistent view of transactional tables without locking them
    // for the whole dump. The bare -- keeps a database name that starts with a dash from being
    // read as an option.
    args << QStringLiteral("--single-transaction") << QStringLiteral("--default-character-set=utf8mb4")
         << QStringLiteral("--result-file=") + partial << QStringLiteral("--") << target.database;

    QProcess dump;
    dump.setProgram(dumpTool);
    dump.setArguments(args);
    // A tool that asks for input meets end of file instead of waiting forever.
    dump.setStandardInputFile(QProcess::nullDevice());
    dump.start();
    if (!dump.waitForStarted(30000)) {
        QFile::remove(partial);
        return fail(QStringLiteral("%1 cannot be started: %2").arg(dumpTool, dump.errorString()));
    }
    // No time limit, since a large database may take long; the tick that started the dump waits as
    // well.
    dump.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(dump.readAllStandardError()).trimmed();
    // The exit code means something only after a normal exit, so the status is tested first. Any
    // failure removes the partial file.
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0 || !QFileInfo(partial).isFile()) {
        QFile::remove(partial);
        const QString how = dump.exitStatus() == QProcess::NormalExit
                                ? QStringLiteral("%1 ended with code %2").arg(dumpTool).arg(dump.exitCode())
                                : QStringLiteral("%1 did not finish").arg(dumpTool);
        return fail(output.isEmpty() ? how : how + QStringLiteral(": ") + output);
    }
    // rename() replaces a dump of the same name made earlier today in one step.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        QFile::remove(partial);
        return fail(QStringLiteral("the dump could not be renamed to %1").arg(finalPath));
    }
    say(log, QStringLiteral("backup written: %1").arg(finalPath));
    return finalPath;
}

BackupWatch::BackupWatch(BackupSettings settings, QString folder, Logger log, Clock clock)
    : m_settings(std::move(settings)), m_folder(std::move(folder)), m_log(std::move(log)),
      m_clock(std::move(clock)) {}

// Returns true only when this call made a dump. The time is a lower bound: with 07:30 set and the
// service started at 09:00, the first tick makes the day's dump if none exists.
bool BackupWatch::tick() {
    QTime at;
    if (!m_settings.enabled() || !m_settings.backupTime(&at))
        return false;
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QDate today = now.date();
    if (now.time() < at || m_lastAttempt == today)
        return false;
    // Noted before the attempt, so a failed dump is not repeated at each tick but waits for the
    // next day or a restart.
    m_lastAttempt = today;
    // The attempt date lives only in memory; after a restart the files in the folder show that
    // today's dump exists.
    if (HasDumpOf(m_folder, today))
        return false;
    if (RunDatabaseBackup(m_settings, m_folder, now, m_log).isEmpty())
        return false;
    // Reached only after a successful dump, so a run of failures does not use up the older ones.
    PruneOldBackups(m_folder, today, m_log);
    return true;
}

namespace {
// Set from the signal handler and read by the loop, so it must be something a handler may write,
// such as a lock-free atomic.
std::atomic<bool> g_stop{false};
// SIGTERM (systemd's stop) and SIGINT: the loop ends after the tick it is in, a running dump included.
extern "C" void StopService(int) {
    g_stop = true;
}
} // namespace

int ServiceMainProc() {
    // Dumps hold the club's data: only the service's account may read them.
    umask(077);
    struct sigaction sa = {};
    sa.sa_handler = StopService;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    // The checks below only explain the state in the log. Without a usable schedule the loop still
    // runs, each tick returning at once, until a signal comes.
    const Logger log = StderrLogger();
    const QString home = HomeFolder();
    const QString iniPath = IniFilePath(home, WorkstationName());
    const BackupSettings settings = LoadBackupSettings(iniPath, MachineKeyPath(home), log);
    QTime at;
    if (!QFileInfo::exists(iniPath))
        log(QStringLiteral("the ini file %1 is missing: no backup runs").arg(iniPath));
    else if (!settings.enabled())
        log(QStringLiteral("automatic backup is off in %1 (BACKUP AUTOBACKUP is not \"igen\")").arg(iniPath));
    else if (!settings.backupTime(&at))
        log(QStringLiteral("BACKUP TIME \"%1\" in %2 is not a time of the form HH:MM: no backup runs")
                .arg(settings.time, iniPath));
    else
        log(QStringLiteral("daily backup at %1 into %2").arg(settings.time, BackupFolder(home)));

    BackupWatch watch(settings, BackupFolder(home), log);
    while (!g_stop) {
        watch.tick();
        // Twenty naps of 250 ms put about five seconds between ticks, while a stop request is
        // noticed within about a quarter of a second.
        for (int i = 0; i < 20 && !g_stop; ++i)
            QThread::msleep(250);
    }
    log(QStringLiteral("stopped"));
    return 0;
}

} // namespace morvault
