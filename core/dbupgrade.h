#pragma once

// The database upgrade and the language files that every login reads from the workstation's update
// folder: the rules and the work without the screens, so that they also run on a connection of
// their own. The main form's steps (TF_Main::RunDbUpgrade, ImportComponentTexts, ImportMessageTexts,
// UnpackListUpdate, InstallVersionLog) add the messages and the files' fate.

#include <QList>
#include <QString>
#include <QVariantList>

class DataSet;
class DbConnection;

// ---- Versions ---------------------------------------------------------------------------------------

// A version is a major and a minor number joined by a point, each a whole number (0 when it is not
// one); a text without a point is the minor number of major 0 ("5" is 0.5). The newer of the two
// texts, or the empty text when they are the same version: NewerVersion("3.10", "3.9") is "3.10".
QString NewerVersion(const QString& a, const QString& b);

// ---- The upgrade file -------------------------------------------------------------------------------

// "db.sql": one statement a line as "<version>:<statement>"; a line starting with "#" is a comment, a
// blank line is skipped; a line longer than 8190 characters is read as several lines. Read as UTF-8
// when it is valid UTF-8, else as code page 1250.
struct UpgradeLine {
    int lineNumber = 0;
    QString version;   // the text before the first ":", as it stands
    QString statement; // the rest, trimmed
};

struct UpgradeFile {
    bool opened = false;
    QList<UpgradeLine> statements;
    // The file's last line is a statement line (the version it leaves the database at).
    bool endsWithStatement = false;
};

UpgradeFile ReadUpgradeFile(const QString& path);
UpgradeFile ParseUpgradeText(const QString& text);

// The name of the lock row (core/lockrow.h) that serialises the upgrades of the database.
QString UpgradeLockName();

struct UpgradeOptions {
    int lockSeconds = 60;   // how long to wait for another workstation's upgrade
    int leaseSeconds = 600; // how long the lock outlives a workstation that vanished while upgrading
    QString updateLogFile;  // "SQLERR" lines go here
    QString loginName;      // the login of those lines
};

struct UpgradeResult {
    enum Status {
        NoFile,   // the file cannot be read: nothing happened
        UpToDate, // no line is newer than the database
        Done,     // every newer line ran (or was skipped on a read-only database)
        Failed,   // a line failed: it and the lines after it wait for the next login
        Locked    // another workstation kept the upgrade lock: nothing ran
    };
    Status status = NoFile;
    // The database's version afterwards: read again under the lock, then the file's last version when
    // every line ran; after a failure, what the database then holds.
    QString version;
    int executed = 0;
    QString failedStatement;
    QString error; // the database's text
};

// Runs the statements of the upgrade file that are newer than <dbVersion> on the data set's
// connection, in file order. They run under the database's upgrade lock (renewed before each line)
// after the version is read again, so two workstations never run a line twice; the first statement that fails
// stops the run (its text goes to the update log as "SQLERR"). Statements are not undone: DDL cannot be
// rolled back, and the file's own statements record each version in kv_version.
UpgradeResult RunUpgradeFile(DataSet* ds, const QString& path, const QString& dbVersion,
                             const UpgradeOptions& options);

// The database's version: ver_num of the kv_version row with the highest ver_id ("" when there is
// none). False with the database's text when it cannot be read.
bool QueryDbVersion(DataSet* ds, QString* version, QString* error);

// ---- Language files ---------------------------------------------------------------------------------

// Parses rows as the server's file loader writes them: fields separated by ";", each enclosed in
// double quotes or not, rows ended by CR LF (a bare LF is taken too), the escape character "\"
// ("\\", "\n", "\r", "\t", "\0", "\b", "\Z"; before any other character that character; "\N" is NULL),
// and "" inside an enclosed field for one quote. Every row must have <columns> fields; empty lines are
// skipped. False with the line and the reason in <error> for anything else.
bool ParseLoaderText(const QString& text, int columns, QList<QVariantList>* rows, QString* error);

enum class LanguageTable {
    ComponentTexts, // kv_lng: replaced as a whole
    MessageTexts    // kv_lng_text: rows of the same language and key replaced, others added
};

// Stores the rows in one transaction; on failure nothing changes and <error> holds the database's
// text.
bool StoreLanguageRows(DbConnection& db, LanguageTable table, const QList<QVariantList>& rows,
                       QString* error);
