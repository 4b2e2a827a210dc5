/*
 * Reads clients from a sheet, pairs them with the members of one group by their accent-folded
 * names, and writes the differences to the database. ReadImportRows makes the rows, MatchImport
 * sets the state of rows and members, and the three public writers each give walk() a test for
 * what is due and a step that writes it. walk() takes the group's lock, loads and matches again,
 * then writes each due item in its own transaction. States set by an earlier matching are
 * therefore replaced before anything is written.
 */
#include "memberimport.h"

#include "dataset.h"
#include "dbconnection.h"
#include "hulocale.h"
#include "myutil.h"
#include "sheetreader.h"
#include "transaction.h"

#include <QHash>

// ---- Reading --------------------------------------------------------------------------------------------

namespace {
QDate birthDateOf(const SheetReader& sheet, int row, int column) {
    if (!sheet.isText(row, column)) {
        const QDate d = sheet.cellDate(row, column);
        // Spreadsheets count days from the end of 1899, so a cell holding 0 or a bare time lands
        // in that year. Such a value is taken as no date, and the cell's text gets a try.
        if (!HuShortDate(d).startsWith(QLatin1String("1899")))
            return d;
    }
    // A text, or a cell without a date: its digits as year, month and day.
    const QDate d = ParseDateStr(CleanNumberText(sheet.cellText(row, column)));
    // An unreadable date does not drop the row: it goes on with day zero as its birth date.
    return d.isValid() ? d : SheetDayZero();
}
} // namespace

// Columns count from the sheet's first used one: surname, given name, birth date, sex, then the
// company code at offset 5. Both the callback and unreadableRows may be null. A row listed as
// unreadable is still imported if it has a name.
QList<ImportRow> ReadImportRows(const SheetReader& sheet,
                                const std::function<bool(const QString& givenName)>& knownGivenName,
                                QList<int>* unreadableRows) {
    QList<ImportRow> rows;
    if (unreadableRows)
        unreadableRows->clear();
    if (sheet.firstRow() < 0)
        return rows;
    const int c0 = sheet.firstColumn();
    for (int r = sheet.firstRow(); r <= sheet.lastRow(); ++r) {
        if (unreadableRows) {
            // Offset 4 is left out because nothing is read from it. The break lists a row once,
            // however many of its cells are unreadable, and r + 1 turns the zero-based index into
            // the row number a user sees.
            for (int c : {0, 1, 2, 3, 5}) {
                if (sheet.isUnreadable(r, c0 + c)) {
                    unreadableRows->append(r + 1);
                    break;
                }
            }
        }
        const QString surname = sheet.cellText(r, c0);
        const QString given = sheet.cellText(r, c0 + 1);
        // One of the two names is enough to keep a row; without either it could not be matched.
        if (surname.trimmed().isEmpty() && given.trimmed().isEmpty())
            continue;
        ImportRow row;
        row.surname = surname;
        row.foldedSurname = FoldAccents(surname);
        row.givenName = given;
        row.foldedGivenName = FoldAccents(given);
        row.birthDate = HuShortDate(birthDateOf(sheet, r, c0 + 2));
        // The key comes from the date's text and is the form that MatchImport compares and the
        // writers store.
        row.birthDateKey = CleanNumberText(row.birthDate);
        if (sheet.isText(r, c0 + 3)) {
            // Only the first letter counts, in either case: "férfi" gives 1 and "nő" gives 0.
            const QString first = sheet.cellText(r, c0 + 3).trimmed().left(1).toUpper();
            if (first == QLatin1String("F"))
                row.sex = 1;
            else if (first == QLatin1String("N"))
                row.sex = 0;
        }
        row.companyCode = sheet.cellText(r, c0 + 5);
        // A 2 here means that the sheet gave no usable sex. The given name then decides: 1 if the
        // callback knows it, 0 if it does not or if there is no callback.
        if (row.sex == 2)
            row.sex = knownGivenName && knownGivenName(given) ? 1 : 0;
        rows.append(row);
    }
    return rows;
}

// ---- Matching -------------------------------------------------------------------------------------------

void MatchImport(QList<ImportRow>& rows, QList<GroupMember>& members) {
    // The first member of each pair of folded names; walking the members in order for every row gives
    // the same member, since the first member that matches either way ends the walk.
    auto key = [](const QString& a, const QString& b) { return a + QChar(0x1f) + b; };
    // Maps a pair of names to the lowest index of a member bearing it. The separator in the key
    // keeps the pairs "ab", "c" and "a", "bc" apart.
    QHash<QString, int> first;
    first.reserve(members.size());
    for (int i = 0; i < members.size(); ++i) {
        GroupMember& m = members[i];
        const QString s = m.foldedSurname.trimmed(), g = m.foldedGivenName.trimmed();
        // These are the marks MarkMissingDeleted puts before the names. Such a member stays out of
        // the hash, so no row can pair with it, and the Matched state keeps it from being marked
        // again.
        if (s.startsWith(QLatin1Char('x')) && g.startsWith(QLatin1Char('y'))) {
            m.state = GroupMember::Matched; // marked missing earlier: skipped
            continue;
        }
        m.state = GroupMember::Missing;
        // The earlier index wins: if members 3 and 7 share a name, 3 stays in the hash, and 7 is
        // not paired through that name and stays Missing.
        first.insert(key(s, g), std::min(i, first.value(key(s, g), i)));
    }
    for (ImportRow& row : rows) {
        row.state = ImportRow::New;
        row.swapped = false;
        row.clientId = 0;
        const QString a = row.foldedSurname.trimmed(), b = row.foldedGivenName.trimmed();
        const int exact = first.value(key(a, b), -1);
        const int swapped = first.value(key(b, a), -1);
        int at = exact;
        // The sheet may hold the two names in each other's column. The lower index wins between
        // both readings: exact at 5 and swapped at 2 gives member 2 with swapped set. Two equal
        // names give the same index, which counts as exact.
        if (swapped >= 0 && (exact < 0 || swapped < exact)) {
            at = swapped;
            row.swapped = true;
        }
        if (at < 0)
            continue;
        GroupMember& m = members[at];
        row.clientId = m.clientId;
        // The birth date alone decides between Unchanged and Changed; the company code is not
        // compared. If several rows pair with one member, the last of them sets the member's
        // state.
        row.state = m.birthDate == row.birthDateKey ? ImportRow::Unchanged : ImportRow::Changed;
        m.state = row.state;
    }
}

// ---- The database ---------------------------------------------------------------------------------------

namespace {
// A text for a column that takes no NULL: an empty cell of the sheet gives a null text.
QString notNull(const QString& text) {
    return text.isNull() ? QString(QLatin1String("")) : text;
}
} // namespace

MemberImportService::MemberImportService(DbConnection& connection) : m_db(connection) {}

// A null u_inaktiv counts as active. The order by id makes the first member of a name, which
// MatchImport picks, the one with the lowest id.
Sql MemberImportService::MembersSql(int groupId) {
    return Sql(QStringLiteral(
                   "select u_id, u_szuletett, concat(ifnull(uk_chrcode, ''), ' ', ucs_id, ' - ', u_sorszam) "
                   "as kod, u_vezeteknev, u_keresztnev, date_format(u_szuletett, '%Y.%m.%d') as szul, "
                   "u_rendszam as cegeskod from kw_ucsopugyf where ucs_id = ? and (u_inaktiv = 0 or "
                   "u_inaktiv is null) order by u_id"),
               {groupId});
}

// Names are folded as ReadImportRows folds them, or the two sides would not meet. The birth date
// comes from the raw u_szuletett, not the formatted szul, since it is compared with birthDateKey.
// A closed list gives no members.
QList<GroupMember> MemberImportService::MembersOf(const DataSet& list) {
    QList<GroupMember> members;
    if (!list.isOpen())
        return members;
    const int id = list.fieldIndex(QStringLiteral("u_id")),
              sur = list.fieldIndex(QStringLiteral("u_vezeteknev")),
              giv = list.fieldIndex(QStringLiteral("u_keresztnev")),
              born = list.fieldIndex(QStringLiteral("u_szuletett")),
              code = list.fieldIndex(QStringLiteral("cegeskod"));
    members.reserve(list.totalCount());
    for (int r = 0; r < list.recordCount(); ++r) {
        GroupMember m;
        m.clientId = list.valueAt(r, id).toInt();
        m.surname = list.valueAt(r, sur).toString();
        m.foldedSurname = FoldAccents(m.surname);
        m.givenName = list.valueAt(r, giv).toString();
        m.foldedGivenName = FoldAccents(m.givenName);
        m.birthDate = list.valueAt(r, born).toString();
        m.companyCode = list.valueAt(r, code).toString();
        members.append(m);
    }
    return members;
}

bool MemberImportService::LoadMembers(int groupId, QList<GroupMember>* members) {
    // select() returns false for an empty group and for an error alike, and only the error text
    // tells them apart. A text left from an earlier call would make an empty group look like a
    // failure.
    m_db.clearError();
    const bool found = m_db.select(MembersSql(groupId));
    if (!found && !m_db.error().isEmpty())
        return false;
    *members = found ? MembersOf(m_db.q()) : QList<GroupMember>();
    return true;
}

bool MemberImportService::NameKnown(const QString& givenName) {
    return m_db.count(Sql(QStringLiteral("select count(*) as c from kv_nevek where nev = ?"), {givenName})) >
           0;
}

// kv_nevek holds the given names that ReadImportRows may use to settle a missing sex, so a row
// with sex 1 adds its name and one with sex 0 removes it. Trouble here is only noted in the
// outcome and does not stop the client from being written.
void MemberImportService::learnName(int sex, const QString& givenName, Outcome& outcome) {
    m_db.clearError();
    bool ok = true;
    if (sex == 1 && !givenName.isEmpty() && !NameKnown(givenName))
        ok =
            m_db.insert(Sql(QStringLiteral("insert into kv_nevek (nev_id, nev) values (0, ?)"), {givenName}));
    else if (sex == 0 && NameKnown(givenName))
        ok = m_db.remove(Sql(QStringLiteral("delete from kv_nevek where nev = ?"), {givenName}));
    if (!ok || !m_db.error().isEmpty())
        outcome.errors << m_db.error();
}

// One lock for each group, such as "ucsimport.12" for group 12, so imports into different groups
// do not wait for each other.
QString MemberImportService::LockName(int groupId) {
    return QStringLiteral("ucsimport.%1").arg(groupId);
}

// The lock is taken before the members are loaded, so the matching rests on a list no other import
// holding this lock is changing. A lock still held is used again. On failure completed is false,
// and busy tells a group in use from a database error.
bool MemberImportService::begin(int groupId, QList<ImportRow>& rows, QList<GroupMember>& members,
                                Outcome& outcome) {
    m_db.clearError();
    if (!m_lock || !m_lock->held()) {
        m_lock = std::make_unique<LockRow>(connection(), LockName(groupId), LockLeaseSeconds);
        const LockRow::Result taken = m_lock->take(lockWaitSeconds);
        if (taken != LockRow::Result::Taken) {
            outcome.completed = false;
            outcome.busy = taken == LockRow::Result::Busy;
            if (!outcome.busy)
                outcome.errors << m_lock->error();
            m_lock.reset();
            return false;
        }
    }
    if (!LoadMembers(groupId, &members)) {
        outcome.completed = false;
        outcome.errors << m_db.error();
        end();
        return false;
    }
    MatchImport(rows, members);
    return true;
}

void MemberImportService::end() {
    m_lock.reset();
}

// The index i runs over the members or over the rows, as overMembers says, and due and write get
// that same index. Most of the care here is for a lock lost halfway.
MemberImportService::Outcome MemberImportService::walk(int groupId, QList<ImportRow>& rows, bool overMembers,
                                                       const Due& due, const Step& write,
                                                       bool stopAtFailure) {
    Outcome outcome;
    QList<GroupMember> members;
    if (!begin(groupId, rows, members, outcome))
        return outcome;
    for (int i = 0; i < (overMembers ? members.size() : rows.size()); ++i) {
        if (!due(i, members))
            continue;
        Outcome unit; // what one attempt reports; a retried attempt starts afresh
        QString error;
        bool lockLost = false;
        const bool ok = RunInTransaction(
            connection(),
            [&](Transaction&) {
                unit = Outcome();
                m_db.clearError();
                // The lock first: a unit commits only while the group is still this desk's.
                if (!m_lock->renew()) {
                    // A failed renewal has two meanings: the lock is gone, which restarts the
                    // walk, or the renewal failed with the lock still held, which counts as a
                    // failure of this item.
                    lockLost = !m_lock->held();
                    error = m_lock->error();
                    return false;
                }
                return write(i, members, unit, error);
            },
            error);
        if (lockLost) {
            // Another desk had the group meanwhile: the lock again, and the walk over on a new matching.
            if (!begin(groupId, rows, members, outcome))
                return outcome;
            // The loop's increment makes this 0. Rows inserted before the restart now find their
            // member in the new matching and are no longer New, so they are not inserted twice;
            // the written count is kept.
            i = -1;
            continue;
        }
        outcome.errors << unit.errors;
        if (ok) {
            ++outcome.written;
            continue;
        }
        outcome.errors << error;
        // Inserting stops at its first failure, while changing and marking note the error and go
        // on with the next item.
        if (stopAtFailure) {
            outcome.completed = false;
            break;
        }
    }
    end();
    return outcome;
}

// Each new client is one transaction: the given name, the client, its hash and its place in the
// group. New rows have no swapped match, so the names are stored as the sheet has them. Note that
// u_nem is the reverse of sex: 1 is stored as 0.
MemberImportService::Outcome MemberImportService::InsertNewMembers(int groupId, QList<ImportRow>& rows,
                                                                   const DeskInfo& desk) {
    return walk(
        groupId, rows, false,
        [&](int i, const QList<GroupMember>&) { return rows[i].state == ImportRow::New; },
        [&](int i, const QList<GroupMember>&, Outcome& unit, QString& error) {
            const ImportRow& row = rows[i];
            learnName(row.sex, row.givenName, unit);
            m_db.clearError();
            if (!m_db.insert(Sql(QStringLiteral("insert into kv_users (u_id, u_vezeteknev, u_keresztnev, "
                                                "u_szuletett, u_nem, u_kategoria, kv_klubid, u_rendszam) "
                                                "values (0, ?, ?, ?, ?, 11, ?, ?)"),
                                 {notNull(row.surname), notNull(row.givenName), notNull(row.birthDateKey),
                                  row.sex == 1 ? 0 : 1, desk.clubId, notNull(row.companyCode)}))) {
                error = m_db.error();
                return false;
            }
            // Read before the next statement, since both the hash and the group entry need the new
            // client's id.
            const int id = m_db.lastInsertId();
            // The hash includes u_id, which exists only after the insert. A failure here is
            // reported, but the client is still kept.
            if (!m_db.modify(Sql(QStringLiteral("UPDATE kv_users SET u_md5_azon = MD5(CONCAT(u_id, "
                                                "u_vezeteknev, u_keresztnev)) WHERE u_id = ?"),
                                 {id})))
                unit.errors << m_db.error();
            // Failing here fails the whole item, so that no client is left without the group.
            if (!m_db.insert(Sql(QStringLiteral("insert into kv_ucsusers (uu_userid, uu_ucsop, kv_klubid) "
                                                "values (?, ?, ?)"),
                                 {id, groupId, desk.clubId}))) {
                error = m_db.error();
                return false;
            }
            return true;
        },
        true);
}

// Writes the birth date and the company code only; the stored names stay as they are, also for a
// swapped match.
MemberImportService::Outcome MemberImportService::ApplyChanges(int groupId, QList<ImportRow>& rows) {
    return walk(
        groupId, rows, false,
        [&](int i, const QList<GroupMember>&) { return rows[i].state == ImportRow::Changed; },
        [&](int i, const QList<GroupMember>&, Outcome& unit, QString& error) {
            const ImportRow& row = rows[i];
            // A row matched the other way round has its given name in the surname column, hence
            // realGivenName() instead of the field.
            learnName(row.sex, row.realGivenName(), unit);
            if (!m_db.modify(
                    Sql(QStringLiteral("update kv_users set u_szuletett = ?, u_rendszam = ? where u_id = ?"),
                        {notNull(row.birthDateKey), notNull(row.companyCode), row.clientId}))) {
                error = m_db.error();
                return false;
            }
            return true;
        },
        false);
}

// Walks the members, not the rows, and deletes nothing: surname "Kis" and given name "Éva" become
// "X Kis" and "Y Éva". Later matchings skip a member so marked.
MemberImportService::Outcome MemberImportService::MarkMissingDeleted(int groupId, QList<ImportRow>& rows) {
    return walk(
        groupId, rows, true,
        [](int i, const QList<GroupMember>& members) { return members[i].state == GroupMember::Missing; },
        [&](int i, const QList<GroupMember>& members, Outcome&, QString& error) {
            // The names are tested again in the statement itself, so a client already marked does
            // not get a second prefix. A name that begins with the letter on either side is enough
            // to leave both unchanged.
            if (!m_db.modify(
                    Sql(QStringLiteral("update kv_users set u_vezeteknev = concat('X ', u_vezeteknev), "
                                       "u_keresztnev = concat('Y ', u_keresztnev) where u_id = ? and "
                                       "u_vezeteknev not like 'X%' and u_keresztnev not like 'Y%'"),
                        {members[i].clientId}))) {
                error = m_db.error();
                return false;
            }
            return true;
        },
        false);
}
