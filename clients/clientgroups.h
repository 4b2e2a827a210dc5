#pragma once

#include "clientservice.h"
#include "money.h"
#include "statementrunner.h"

#include <QList>
#include <QString>
#include <array>

class DataSet;
class DbConnection;

// The four tables that refer to a client group, in the order the group delete guard counts them.
extern const QList<RefColumn> GroupRefTables;
// The group delete guard: the referring tables.
extern const DeleteGuard GroupDeleteGuard;

// What the group form holds when it is saved: the texts of its edits as typed, its check boxes and
// the balance it was filled with.
struct GroupForm {
    int id = 0;           // e_ucsid; 0 for a new group
    QString csoport;      // e_ucscsoport, required
    QString megjegyzes;   // m_ucsmegjegyzes
    QString arkategoria;  // e_ucsakid (0: none)
    QString belepeslimit; // e_ucs_maxalk
    QString kontakt;      // e_ucskontakt_id (0 or empty: none, stored as NULL)
    // e_ucsop_egy as typed, and the balance the form was filled with: a new group's typed balance is
    // its opening balance; a saved group's changes by the difference only, so that pay-ins booked
    // meanwhile are kept.
    QString egyenleg;
    Money shownEgyenleg;
    bool alair = false;  // cb_ucsalair
    bool cegkod = false; // cb_ucscegkod
};

struct GroupSaveResult {
    bool ok = false;
    bool inserted = false;
    int id = 0;
    // "ucs_save", "ucs_upd"; "err_ucsnev" when the name is missing, "db_rosave" on a read-only
    // database, which stores nothing.
    QString messageKey;
    QString error; // the database's text when the save failed
};

// The client groups: the operations other screens call with a group id, and the group form's
// saving, copying and deleting. The database's text of a failed statement is left in lastError().
class ClientGroupService {
public:
    explicit ClientGroupService(DbConnection& connection);

    DbConnection& connection() const { return m_db.connection(); }
    const QString& lastError() const { return m_db.error(); }

    // The group list ucsopQ: every group of every club by name, with its price category's name, its
    // contact's name (uname), its code "B <id>" (csopkod) and balance.
    static Sql ListSql();
    bool OpenList(DataSet* ucsopQ);
    // The memberships of all clients (uuQ): uu_userid, uu_ucsop, the client's name, the group's name
    // and balance.
    static Sql MembershipSql();
    bool OpenMemberships(DataSet* uuQ);
    // The members of a group and the groups of a client, by id.
    QList<int> GroupMembers(int groupId);
    QList<int> ClientGroups(int clientId);

    // "" for group 0 or no row.
    QString GetGroupName(int groupId);
    // 0 for group 0 or no row.
    Money GetGroupBalance(int groupId);
    // Whether the group's balance covers the amount (no tolerance); false for group 0 or no row.
    // Inside a transaction the group's row is locked.
    bool CanPayFromGroupBalance(int groupId, Money amount);
    // Adds the amount to the group's balance by one relative update in a transaction of its own, or in
    // the caller's. Group 0 does nothing.
    bool AddToGroupBalance(int groupId, Money amount);

    // Inserts (id 0) or updates the group. The balance changes only by the rule of GroupForm.
    GroupSaveResult SaveGroup(const GroupForm& form, int clubId);
    // A new group with every field of the form but the balance, which starts at 0: money is never
    // copied. Members, discount rules and passes stay with the old group.
    GroupSaveResult CopyGroup(const GroupForm& form, int clubId);

    // Counts the rows that refer to the group, table by table; true when one does or a count fails,
    // *refTable naming that table.
    bool IsReferenced(int groupId, QString* refTable = nullptr);
    // Deletes a group that nothing refers to (guard and deletion in one transaction, the group's row
    // locked); "ucs_del" on success.
    ClientService::DeleteResult DeleteGroup(int groupId);

private:
    StatementRunner m_db;
};
