#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

namespace morvault {

// Where the service's messages go: the service writes them to stderr, which the journal keeps.
using Logger = std::function<void(const QString& line)>;
Logger StderrLogger();

// The program's home folder with a trailing slash ($KELVORAT_HOME, else the user's data folder
// followed by "kelvorat"), the workstation's name ($KELVORAT_WORKSTATION, else the host's short
// name), the workstation's ini file and the folder of the dumps.
QString HomeFolder();
QString WorkstationName();
QString IniFilePath(const QString& home, const QString& workstation);
QString BackupFolder(const QString& home);
QString MachineKeyPath(const QString& home);

// What the service reads from the workstation ini file once when it starts.
struct BackupSettings {
    QString time;       // BACKUP TIME, as written
    QString autoBackup; // BACKUP AUTOBACKUP, as written
    QString db;         // Settings DB: "server:database"
    QString dumpUser;   // BACKUP DUMPUSER
    QString dumpPass;   // BACKUP DUMPPASS, opened

    // The backup is on only for the exact text "igen".
    bool enabled() const { return autoBackup == QLatin1String("igen"); }
    // The set time of day; false unless TIME is exactly two-digit hour, ":", two-digit minute.
    bool backupTime(QTime* at) const;
};

// Reads the settings; a DUMPPASS in the protected form is opened with the machine key, a value that
// does not open is taken as a password in clear (an older file).
BackupSettings LoadBackupSettings(const QString& iniPath, const QString& keyPath, const Logger& log = {});

// The database a workstation entry names: "server:database", split at the last colon, where the
// server is a host, host:port, [IPv6 address]:port or a socket path beginning with "/". An entry
// without a colon names both the host and the database.
struct DumpTarget {
    QString host;
    int port = 0;
    QString socket;
    QString database;
};
DumpTarget ParseDbEntry(const QString& entry);

// The dump file of a moment: the day of the year in UTC counted from 000, "_backup_", the local
// year, month and day without leading zeros, ".sql" (8 April 2008: "098_backup_200848.sql").
QString DumpFileName(const QDateTime& now);
// The local date of a dump file name; false for any name that this service does not write,
// including one whose day number does not belong to its date.
bool DumpDateOf(const QString& fileName, QDate* date);
// Whether <folder> holds the dump of the local day <day>.
bool HasDumpOf(const QString& folder, const QDate& day);

// Deletes the dumps of six or more days before <today> (so today's and the five previous days'
// remain) and nothing else in the folder. Returns the names it deleted.
QStringList PruneOldBackups(const QString& folder, const QDate& today, const Logger& log = {});

// The option file that hands the password to the dump tool, written for one dump and removed after it.
QByteArray DumpOptionFileText(const QString& password);

// Dumps the database into <folder> under the name of <now>. The dump is written under a temporary
// name and renamed when the dump tool succeeds; on failure nothing that looks like a dump is left
// and the failure is logged. Returns the path of the dump or an empty text.
QString RunDatabaseBackup(const BackupSettings& settings, const QString& folder, const QDateTime& now,
                          const Logger& log, const QString& dumpTool = QStringLiteral("mariadb-dump"));

// The watch: once the day's set time has passed and the day's dump is missing, it dumps and then
// prunes. A minute missed by a busy machine or a clock change does not skip the day. One attempt per
// day: a failed dump is logged and tried again the next day (or at the service's next start).
class BackupWatch {
public:
    using Clock = std::function<QDateTime()>;

    BackupWatch(BackupSettings settings, QString folder, Logger log, Clock clock = {});
    // One look at the clock; the service loop calls it every few seconds. True when a dump ran.
    bool tick();

    const BackupSettings& settings() const { return m_settings; }

private:
    BackupSettings m_settings;
    QString m_folder;
    Logger m_log;
    Clock m_clock;
    QDate m_lastAttempt;
};

// Runs the service until SIGTERM or SIGINT: reads the settings once, then ticks the watch every few
// seconds.
int ServiceMainProc();

} // namespace morvault
