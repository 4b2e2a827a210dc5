// The database upgrade and the update files of the login.

#include "dbupgrade.h"

#include "applog.h"
#include "dataset.h"
#include "dbconnection.h"
#include "lockrow.h"
#include "login.h"
#include "main.h"
#include "myutil.h"
#include "sqlhelpers.h"
#include "textcodec.h"
#include "transaction.h"
#include "wholefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

// ---- Versions ---------------------------------------------------------------------------------------

namespace {

// Both parts are compared as numbers, not as text, so 1.10 is newer than 1.9.
struct Version {
    qlonglong major = 0;
    qlonglong minor = 0;
};

// Text that is not a whole number, or does not fit 64 bits, counts as 0 and raises no error.
qlonglong number(const QString& text) {
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? n : 0;
}

// The split is at the first dot. Text without a dot is a minor number: "57" becomes 0 and 57. In
// "1.2.3" the minor part is "2.3", which is no whole number, so the result is 1 and 0.
Version splitVersion(const QString& text) {
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {0, number(text)};
    return {number(text.left(dot)), number(text.mid(dot + 1))};
}

// The line's version is strictly newer than the database's.
bool isNewer(const QString& version, const QString& than) {
    // NewerVersion() hands back one of its two arguments unchanged, or an empty string on a tie,
    // so comparing the text tells which side won.
    const QString newer = NewerVersion(version, than);
    return !newer.isEmpty() && newer == version;
}

} // namespace

// The minor number decides only when the major ones are equal: of "2.1" and "1.30" it returns
// "2.1". "1.5" and "1.05" are a tie, since both minors read as 5.
QString NewerVersion(const QString& a, const QString& b) {
    const Version va = splitVersion(a);
    const Version vb = splitVersion(b);
    if (va.major != vb.major)
        return va.major > vb.major ? a : b;
    if (va.minor != vb.minor)
        return va.minor > vb.minor ? a : b;
    return QString();
}

// ---- The upgrade file -------------------------------------------------------------------------------

UpgradeFile ParseUpgradeText(const QString& text) {
    // The pair comes first in the pattern, so that CR LF ends one line and not two; otherwise the
    // line numbers would run ahead.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    constexpr int MaxLine = 8190;
    UpgradeFile file;
    file.opened = true;
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line, not a line of its own
    int number = 0;
    for (const QString& whole : std::as_const(lines)) {
        ++number;
        // The test for 0 lets an empty line through once, so that it still clears
        // endsWithStatement. A line of 10000 characters is read as pieces of 8190 and 1810, each
        // parsed by itself under the same line number.
        for (int from = 0; from == 0 || from < whole.size(); from += MaxLine) {
            const QString line = whole.mid(from, MaxLine);
            // Cleared for each piece and set again only when a statement is stored, so at the end
            // it tells whether the last piece held one. A comment or a blank line at the end
            // leaves it false, which RunUpgradeFile() takes into account for the final version.
            file.endsWithStatement = false;
            if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
                continue;
            // Only the first colon separates: "1.5:update t set a='x:y'" gives version "1.5" and
            // keeps the colon inside the statement.
            const int colon = line.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue; // not a statement line: there is no version to run it under
            UpgradeLine u;
            u.lineNumber = number;
            u.version = line.left(colon);
            u.statement = line.mid(colon + 1).trimmed();
            if (u.statement.isEmpty())
                continue;
            file.statements.append(u);
            file.endsWithStatement = true;
        }
    }
    return file;
}

// The isFile() test keeps out a folder of that name. Only text that was really read reaches the
// parser, which sets opened, so an empty file still counts as opened.
UpgradeFile ReadUpgradeFile(const QString& path) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return UpgradeFile();
    return ParseUpgradeText(DecodeText(f.readAll()));
}

// Workstations exclude each other only while they all ask for the same name.
QString UpgradeLockName() {
    return QStringLiteral("upgrade");
}

// The version is that of the row with the highest ver_id, not the highest ver_num. When the select
// returns false, only the error text tells a failure from a table without rows; *version is "" in
// both cases.
bool QueryDbVersion(DataSet* ds, QString* version, QString* error) {
    QString e;
    version->clear();
    if (!SqlSelect(ds, Sql("select ver_num from kv_version order by ver_id desc limit 1"), e)) {
        if (error)
            *error = e;
        return e.isEmpty(); // an empty table is version ""
    }
    *version = ds->str(QStringLiteral("ver_num"));
    return true;
}

// Lines are checked twice: against the caller's dbVersion before the lock, so that an up-to-date
// database needs no lock, and then against the version read under the lock. Until that second
// read, each return reports the caller's version.
UpgradeResult RunUpgradeFile(DataSet* ds, const QString& path, const QString& dbVersion,
                             const UpgradeOptions& options) {
    UpgradeResult result;
    result.version = dbVersion;
    const UpgradeFile file = ReadUpgradeFile(path);
    if (!file.opened)
        return result;
    bool pending = false;
    for (const UpgradeLine& line : file.statements)
        pending = pending || isNewer(line.version, dbVersion);
    if (!pending) {
        result.status = UpgradeResult::UpToDate;
        return result;
    }

    // One workstation at a time upgrades a database; the others wait for it and then find the
    // version it left.
    LockRow lock(*ds->connection(), UpgradeLockName(), options.leaseSeconds);
    const LockRow::Result taken = lock.take(options.lockSeconds);
    if (taken != LockRow::Result::Taken) {
        result.status = taken == LockRow::Result::Busy ? UpgradeResult::Locked : UpgradeResult::Failed;
        result.error = lock.error();
        return result;
    }

    QString error;
    QString current;
    // Read again because another workstation may have upgraded while this one waited. If the
    // caller knew 1.4 and the table now says 1.6, the lines up to 1.6 are skipped. From here
    // current stays fixed while statements run, so several lines of one version all run, whatever
    // they write to kv_version.
    if (!QueryDbVersion(ds, &current, &error)) {
        result.status = UpgradeResult::Failed;
        result.error = error;
        return result;
    }
    result.version = current;
    for (const UpgradeLine& line : file.statements) {
        if (!isNewer(line.version, current))
            continue;
        // A lock whose lease ran out meanwhile is another workstation's now: it goes on from here.
        if (!lock.renew()) {
            // A failed renewal without an error text means that the lease was lost; with a text,
            // the renewal itself went wrong. The version is read again because statements may have
            // changed it since the loop began.
            result.status = lock.error().isEmpty() ? UpgradeResult::Locked : UpgradeResult::Failed;
            result.error = lock.error();
            if (QueryDbVersion(ds, &current, nullptr))
                result.version = current;
            return result;
        }
        const Sql statement(line.statement);
        QString failure;
        // A read that returns no rows is no failure.
        const bool ok = statement.isPureRead() ? (SqlSelect(ds, statement, failure) || failure.isEmpty())
                                               : SqlExec(ds, statement, failure);
        // The loop opens no unit of work around the statements, so those before a failing one are
        // not rolled back here. The version is therefore read from the table again instead of
        // being taken from the file.
        if (!ok) {
            WriteLog(options.updateLogFile, options.loginName, QStringLiteral("SQLERR"), line.statement);
            result.status = UpgradeResult::Failed;
            result.failedStatement = line.statement;
            result.error = failure;
            QString now;
            if (QueryDbVersion(ds, &now, nullptr))
                result.version = now;
            return result;
        }
        ++result.executed;
    }
    result.status = UpgradeResult::Done;
    // The file's last statement gives the new version without another query. When the file ends in
    // a comment or blank line, or its last statement was not newer, the version read under the
    // lock stays. last() needs no check of its own, as endsWithStatement implies a stored
    // statement.
    if (file.endsWithStatement && isNewer(file.statements.last().version, current))
        result.version = file.statements.last().version;
    return result;
}

// ---- Language files ---------------------------------------------------------------------------------

namespace {
// Takes the character after a backslash. One without a special meaning stands for itself, so an
// escaped quote, semicolon or backslash becomes plain text.
QChar unescape(QChar c) {
    switch (c.unicode()) {
    case '0':
        return QChar(0);
    case 'b':
        return QChar(8);
    case 'n':
        return QChar(10);
    case 'r':
        return QChar(13);
    case 't':
        return QChar(9);
    case 'Z':
        return QChar(26);
    default:
        return c;
    }
}
} // namespace

// Reads fields separated by semicolons, quoted or not, one row to a line. With three columns,
// 1;"a;b";\N gives "1", "a;b" and a null. The result is all or nothing: the first error empties
// rows and returns false.
bool ParseLoaderText(const QString& text, int columns, QList<QVariantList>* rows, QString* error) {
    rows->clear();
    const int n = int(text.size());
    int i = 0;
    int line = 1;
    QVariantList row;
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(why);
        rows->clear();
        return false;
    };
    // The end of the text counts as a line end, but a CR without an LF after it is ordinary text.
    auto atLineEnd = [&](int p) {
        return p >= n || text[p] == QLatin1Char('\n') ||
               (text[p] == QLatin1Char('\r') && p + 1 < n && text[p + 1] == QLatin1Char('\n'));
    };
    auto endRow = [&]() {
        // Runs before line is advanced, so the message names the line on which the row ended.
        if (row.size() != columns)
            return fail(QStringLiteral("%1 fields instead of %2").arg(row.size()).arg(columns));
        rows->append(row);
        row.clear();
        return true;
    };
    while (i < n) {
        // Only at the start of a row is a line end skipped. After a separator row is not empty,
        // and the same line end closes an empty last field instead.
        if (row.isEmpty() && atLineEnd(i)) { // an empty line
            if (text[i] == QLatin1Char('\r'))
                ++i;
            ++i;
            ++line;
            continue;
        }
        const int start = i;
        // A quoted field may span lines, and one that is never closed runs to the end of the text.
        // The error then names the line where the field began.
        const int fieldLine = line;
        QString value;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text[i];
                if (c == QLatin1Char('\\')) {
                    if (i + 1 >= n)
                        return fail(QStringLiteral("an escape character at the end"));
                    value += unescape(text[i + 1]);
                    i += 2;
                } else if (c == QLatin1Char('"')) {
                    // A doubled quote is one quote of the text: "a""b" is read as a"b.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        value += c;
                        i += 2;
                    } else {
                        ++i;
                        closed = true;
                        break;
                    }
                } else {
                    if (c == QLatin1Char('\n'))
                        ++line;
                    value += c;
                    ++i;
                }
            }
            if (!closed) {
                line = fieldLine;
                return fail(QStringLiteral("a quoted field is not closed"));
            }
            if (i < n && text[i] != QLatin1Char(';') && !atLineEnd(i))
                return fail(QStringLiteral("text after a closing quote"));
        } else {
            // Here a quote is ordinary text, and a backslash before a semicolon keeps it from
            // ending the field.
            while (i < n && text[i] != QLatin1Char(';') && !atLineEnd(i)) {
                if (text[i] == QLatin1Char('\\')) {
                    if (i + 1 >= n)
                        return fail(QStringLiteral("an escape character at the end"));
                    value += unescape(text[i + 1]);
                    i += 2;
                } else {
                    value += text[i++];
                }
            }
        }
        // Null is judged by the raw text, since unescaping has already turned \N into a plain N.
        // The raw text includes the quotes, so a quoted "NULL" stays a word.
        const QStringView raw = QStringView(text).mid(start, i - start);
        const bool isNull = raw == QLatin1String("\\N") || raw == QLatin1String("NULL");
        row.append(isNull ? QVariant() : QVariant(value));
        if (i < n && text[i] == QLatin1Char(';')) {
            ++i;
            continue;
        }
        if (!endRow())
            return false;
        if (i < n) {
            if (text[i] == QLatin1Char('\r'))
                ++i;
            ++i;
            ++line;
        }
    }
    // Without this step the unfinished row would be dropped unnoticed. With three columns, a final
    // a;b; becomes a row of three.
    if (!row.isEmpty()) { // the text ends just after a separator: an empty last field
        row.append(QString(QLatin1String("")));
        if (!endRow())
            return false;
    }
    return true;
}

// Component texts replace the whole table, while message texts are merged by key. All of it is one
// unit, so a failure leaves the old texts in place. The unit may be run again from its start after
// a lost connection or a deadlock, which is why the work in it only reads rows and begins with the
// delete.
bool StoreLanguageRows(DbConnection& db, LanguageTable table, const QList<QVariantList>& rows,
                       QString* error) {
    const bool components = table == LanguageTable::ComponentTexts;
    const QString head = components
                             ? QStringLiteral("insert into kv_lng (l_id, l_component, l_classname, "
                                              "l_parents, l_lngcode, l_text, l_hint, l_caption) values ")
                             : QStringLiteral("replace into kv_lng_text (lt_lngcode, lt_code, lt_text) "
                                              "values ");
    const int columns = components ? 8 : 3;
    QString failure;
    const bool ok = RunInTransaction(
        db,
        [&](Transaction&) {
            // A delete can be rolled back with the unit; a truncate would commit implicitly and
            // leave the table empty if the insert then failed.
            if (components && !db.run(Sql("delete from kv_lng"), nullptr, &failure))
                return false;
            return InsertRowGroups(db, head, columns, rows, &failure);
        },
        failure);
    if (!ok && error)
        *error = failure;
    return ok;
}

// ---- The login's steps --------------------------------------------------------------------------

QString TF_Main::UpdateDir() const {
    // ExeDir has to end with a slash, as none is added here. The result ends with one too, so
    // callers append the bare file name.
    return ExeDir + QStringLiteral("update/");
}

// Without a file, or with the lock held elsewhere, it returns early and DbVersion keeps its value.
// A failure still goes on to take over the result's version, because the statements before it may
// have raised the database's version.
void TF_Main::RunDbUpgrade(const QString& file) {
    UpgradeOptions options;
    options.lockSeconds = UpgradeLockSeconds;
    options.updateLogFile = UpdateLogFile;
    options.loginName = LoginName;
    const UpgradeResult result = RunUpgradeFile(custQ, file, DbVersion, options);
    switch (result.status) {
    case UpgradeResult::NoFile:
        return;
    case UpgradeResult::Locked:
        AddMessage(QStringLiteral("db_upglock"), 0, true);
        return;
    case UpgradeResult::Failed:
        if (!result.error.isEmpty())
            AddMessage(result.error, 3, false);
        AddMessage(QStringLiteral("err_dbupg"), 0, true);
        break;
    case UpgradeResult::UpToDate:
    case UpgradeResult::Done:
        AddMessage(QStringLiteral("db_fresh"), 1, true);
        break;
    }
    DbVersion = result.version;
    if (FR_login)
        FR_login->l_dbver->setText(DbVersion);
}

// The file is read and parsed whole before the database is touched, and removed only after the
// store succeeded, so after a failure a later call finds it again. False means either nothing to
// import or a failure already reported; the callers treat both alike.
bool TF_Main::importLanguageFile(bool componentTexts) {
    const QString name = componentTexts ? QStringLiteral("kv_lng.csv") : QStringLiteral("kv_lng_text.csv");
    const QString path = UpdateDir() + name;
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    // The texts belong to a writable database: the file waits for a login to one.
    if (!DB->isOpen() || DB->readOnly())
        return false;
    const QString text = DecodeText(f.readAll());
    // Closed before the removal further down, since Windows does not delete a file that is still
    // open this way.
    f.close();

    QList<QVariantList> rows;
    QString error;
    bool parsed = ParseLoaderText(text, componentTexts ? 8 : 3, &rows, &error);
    // Only component texts need this, because their table is emptied first.
    if (parsed && componentTexts && rows.isEmpty()) {
        parsed = false; // the whole table of component texts is never replaced by nothing
        error = QStringLiteral("no rows");
    }
    if (!parsed) {
        WriteLog(UpdateLogFile, LoginName, QStringLiteral("ERR_LNG"), name + QStringLiteral(", ") + error);
        AddMessage(QStringLiteral("err_lngcsv"), 0, true, name + QStringLiteral(", ") + error);
        return false;
    }
    // Written before the store, so the entry is in the log even when the store then fails.
    WriteLog(
        LogFile, LoginName, QStringLiteral("SQL"),
        QStringLiteral("%1: %2 rows from %3")
            .arg(componentTexts ? QStringLiteral("kv_lng replaced") : QStringLiteral("kv_lng_text merged"))
            .arg(rows.size())
            .arg(path));
    if (!StoreLanguageRows(*DB, componentTexts ? LanguageTable::ComponentTexts : LanguageTable::MessageTexts,
                           rows, &error)) {
        WriteLog(UpdateLogFile, LoginName,
                 componentTexts ? QStringLiteral("SQLERR_LNG") : QStringLiteral("SQLERR_LNG_TEXT"), error);
        WriteLog(DbErrorLogFile, LoginName, QStringLiteral("manipulate"), path);
        AddMessage(error, 3, false);
        AddMessage(QStringLiteral("err_dbupg"), 0, true);
        return false;
    }
    // If the removal fails, the next import repeats the same replacement or merge, and the texts
    // come out the same.
    QFile::remove(path);
    return true;
}

// The new texts are applied at once, so the running program shows them without a restart; in
// development mode they are stored but not applied.
void TF_Main::ImportComponentTexts() {
    if (!importLanguageFile(true))
        return;
    AddMessage(QStringLiteral("db_lngre"), 1, true);
    if (!DevelopmentMode)
        ApplyComponentTexts(LanguageCode);
}

void TF_Main::ImportMessageTexts() {
    if (!importLanguageFile(false))
        return;
    AddMessage(QStringLiteral("db_lngtre"), 1, true);
    LoadMessageTexts(LanguageCode);
}

void TF_Main::UnpackListUpdate() {
    const QString zip = UpdateDir() + QStringLiteral("list.zip");
    if (!FileExistsByOpen(zip))
        return;
    // Unpacked beside the list folder and swapped in whole: a failed unzip leaves the definitions
    // that were there.
    const QString list = QDir::cleanPath(ListDir);
    // QTemporaryDir does not create missing parent folders, so the parent has to exist first.
    QDir().mkpath(QFileInfo(list).absolutePath());
    // The cleaned path has no trailing slash, so the suffix makes a sibling of the list folder and
    // not an entry inside it. A sibling normally shares its file system, which lets a plain rename
    // move the whole folder. Until the swap succeeds, the temporary folder is deleted on leaving
    // the function.
    QTemporaryDir unpacked(list + QStringLiteral(".new-XXXXXX"));
    const QStringList arguments = {QStringLiteral("-o"), QStringLiteral("-q"), QStringLiteral("-d"),
                                   unpacked.path(), zip};
    // Stays -1 when the temporary folder could not be made, which the test of the status below
    // takes as a failure.
    int status = -1;
    if (unpacked.isValid())
        status = RunAndWait(UtilDir, QStringLiteral("unzip"), arguments, 120000);
    // Looked up for the log line only; RunAndWait() was given the bare name.
    QString program = FindProgram(UtilDir, QStringLiteral("unzip"));
    if (program.isEmpty())
        program = QStringLiteral("unzip");
    WriteLog(UpdateLogFile, LoginName, QStringLiteral("list"),
             QStringLiteral("%1 -o -q -d \"%2\" \"%3\": %4").arg(program, unpacked.path(), zip).arg(status));
    // unzip ends with 1 after warnings only (a path it had to shorten, say).
    bool ok = status == 0 || status == 1;
    if (ok) {
        // The time down to milliseconds keeps the name apart from an old folder that an earlier
        // run could not remove.
        const QString old = list + QStringLiteral(".old-") +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
        const bool had = QFileInfo::exists(list);
        // The old folder steps aside first, because a rename does not replace a folder that has
        // files in it. If that fails nothing has changed; if the second rename fails, the old
        // folder is moved back. Without an old folder there is only the second rename.
        if (had && !QDir().rename(list, old)) {
            ok = false;
        } else if (!QDir().rename(unpacked.path(), list)) {
            if (had)
                QDir().rename(old, list);
            ok = false;
        } else {
            // The unpacked folder is now the list folder itself, so there is nothing temporary
            // left to delete.
            unpacked.setAutoRemove(false);
            if (had)
                QDir(old).removeRecursively();
        }
    }
    if (!ok) {
        AddMessage(QStringLiteral("err_listzip"), 0, true);
        return;
    }
    // Reached only after the swap; a failed update keeps its archive for another try.
    QFile::remove(zip);
    AddMessage(QStringLiteral("db_listre"), 1, true);
}

void TF_Main::InstallVersionLog() {
    const QString source = UpdateDir() + QStringLiteral("version.log");
    if (!FileExistsByOpen(source))
        return;
    QDir().mkpath(QFileInfo(VersionLogFile).absolutePath());
    // The old version log stays until the new one is written whole; the update's copy goes after.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return;
    // Copied as bytes without decoding, so the log's encoding and line ends stay as delivered.
    const QByteArray bytes = in.readAll();
    in.close();
    QString error;
    if (WriteFileWhole(VersionLogFile, bytes, &error))
        QFile::remove(source);
    else
        AddMessage(error, 0, false);
}
