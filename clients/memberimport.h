#pragma once

// The member-list import of a client group: the rows of a spreadsheet read into imported rows, matched
// against the group's active members (new rows, changed birth dates, members missing from the list),
// and the three operations that write the outcome: new rows become clients of the group, changed
// rows get their birth date and company code, missing members are marked by the prefixes "X " and
// "Y " on their names. Nobody is deleted. No widgets: the import screen, the tests and the benchmark
// call these directly.

#include "deskinfo.h"
#include "lockrow.h"
#include "statementrunner.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class DataSet;
class DbConnection;
class SheetReader;

// One row read from the sheet.
struct ImportRow {
    enum State { Unchanged = 0, Changed = 1, New = 2 };
    int clientId = 0; // the matched member's u_id (0: none)
    QString surname, foldedSurname;
    QString givenName, foldedGivenName;
    QString birthDate;    // the Hungarian short date ("2001. 12. 31.")
    QString birthDateKey; // the same without blanks and points ("20011231")
    QString companyCode;
    int state = New;
    bool swapped = false; // matched with surname and given name exchanged
    int sex = 2;          // 1 "f", 0 "n"; 2 while unknown

    // The names put right: a swapped row's two name cells exchanged back.
    QString realSurname() const { return swapped ? givenName : surname; }
    QString realGivenName() const { return swapped ? surname : givenName; }
};

// One active member of the group.
struct GroupMember {
    enum State { Matched = 0, Changed = 1, Missing = 3 };
    int clientId = 0;
    QString surname, foldedSurname;
    QString givenName, foldedGivenName;
    QString birthDate; // u_szuletett as stored (YYYYMMDD)
    QString companyCode;
    int state = Missing;
};

// Reads the used range of the sheet: every row from the first to the last used one, the columns
// counted from the first used column: 0 surname, 1 given name, 2 birth date, 3 sex, 5 company code. A
// row whose two name cells are both empty is skipped. The birth date: a text cell's digits read as
// year, month and day; any other cell as a date, unless it falls in 1899 (an empty cell), when its
// text is read; an impossible date is 30 December 1899, an empty one 1 January 1900. The sex: a text
// cell beginning with "F" (1) or "N" (0), in either case; otherwise 1 when <knownGivenName> knows the
// given name, else 0. A row with a cell whose value the file does not give (in a column that is
// read) goes into <unreadableRows> by its number on the sheet (from 1), also when it is skipped.
QList<ImportRow> ReadImportRows(const SheetReader& sheet,
                                const std::function<bool(const QString& givenName)>& knownGivenName,
                                QList<int>* unreadableRows = nullptr);

// Matches every row against the members, in order: the first member whose folded and trimmed surname
// and given name equal the row's (or the row's exchanged: swapped) is the row's member; a member
// marked missing earlier (folded surname beginning "x", given name "y") matches nothing and is never
// missing. A matched row is unchanged when the member's stored birth date equals its birth date key,
// else changed, and its member takes the same state; several rows may match one member. Rows without
// a member are new; members without a row are missing.
void MatchImport(QList<ImportRow>& rows, QList<GroupMember>& members);

// The database side of the import, on one connection. Each operation takes the group's import lock
// (a lock row, so two desks importing the same group's list take turns, on one server or on the nodes
// of a cluster), loads the group's members again and matches the rows once more, so that it acts on
// what the database holds now and not on what a screen showed when the file was read; then it writes,
// one unit of work per row or member, each renewing the lock, and gives the lock back.
class MemberImportService {
public:
    explicit MemberImportService(DbConnection& connection);

    DbConnection& connection() const { return m_db.connection(); }
    // Seconds an operation waits for another desk's import of the same group.
    int lockWaitSeconds = 15;
    // Seconds the group's lock outlives a desk that vanished while importing.
    static constexpr int LockLeaseSeconds = 120;
    // The name of a group's import lock row.
    static QString LockName(int groupId);

    // The group's active members as the import lists them: u_id, u_szuletett, the member code kod
    // (category code, blank, group id, " - ", serial number), u_vezeteknev, u_keresztnev, szul (the
    // birth date as "YYYY.MM.DD") and u_rendszam as cegeskod.
    static Sql MembersSql(int groupId);
    // The member array of the rows of MembersSql, names folded.
    static QList<GroupMember> MembersOf(const DataSet& list);
    // Reads the members; false with lastError() when the select failed (no member is no failure).
    bool LoadMembers(int groupId, QList<GroupMember>* members);
    // Whether kv_nevek holds the given name (the database's comparison).
    bool NameKnown(const QString& givenName);

    struct Outcome {
        bool busy = false;     // another desk held the group's import lock
        bool completed = true; // false: stopped at a failing row (F5), or could not start
        int written = 0;       // rows or members written
        QStringList errors;    // the database's texts, in order, to show
    };
    // F5: every new row becomes a client of category 11 (u_nem 0 for "f", 1 otherwise; the birth date
    // key, the company code, the desk's club), with his web identifier and his membership, and its given
    // name is learned; one unit per row. A failed identifier is reported and the row goes on; a failed
    // client or membership insert undoes the row and stops there, the rows before it staying written.
    Outcome InsertNewMembers(int groupId, QList<ImportRow>& rows, const DeskInfo& desk);
    // F7: every changed row's member gets the row's birth date key and company code (nothing else) and
    // its given name is learned; a failure is reported and the next row follows.
    Outcome ApplyChanges(int groupId, QList<ImportRow>& rows);
    // F6: every missing member gets "X " before his surname and "Y " before his given name, unless his
    // surname already begins with "X" or his given name with "Y"; he stays active and in the group.
    Outcome MarkMissingDeleted(int groupId, QList<ImportRow>& rows);

    const QString& lastError() const { return m_db.error(); }

private:
    // Takes the group's lock (unless held), loads the members and matches the rows; false (with the
    // outcome) when the lock or the members cannot be had.
    bool begin(int groupId, QList<ImportRow>& rows, QList<GroupMember>& members, Outcome& outcome);
    void end();
    // Writes, one unit each, the rows (or the members) that <due> picks after the matching, under the
    // group's lock, which each unit renews. A failed unit is reported and, with <stopAtFailure>, ends the
    // walk. When the lock was lost on the way (its lease ran out and another desk took it), it is taken
    // again, the members are read again and the walk starts over: what was written already matches now
    // and is not written again.
    using Due = std::function<bool(int index, const QList<GroupMember>& members)>;
    using Step =
        std::function<bool(int index, const QList<GroupMember>& members, Outcome& unit, QString& error)>;
    Outcome walk(int groupId, QList<ImportRow>& rows, bool overMembers, const Due& due, const Step& write,
                 bool stopAtFailure);
    // Learns the given name from the row's sex: "f" adds it to kv_nevek, "n" removes it. Failures go to
    // the outcome's errors.
    void learnName(int sex, const QString& givenName, Outcome& outcome);

    StatementRunner m_db;
    std::unique_ptr<LockRow> m_lock; // the group's lock while an operation runs
};
