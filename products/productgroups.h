#pragma once

// The product groups (kv_cikkcsop): the touch buttons of the buffet and the group pick lists of the
// stock screens and the pass templates. Plain operations on a connection, without widgets; the
// product groups screen (TFR_termekcsop) calls them.

#include "productservice.h"
#include "statementrunner.h"

#include <QList>
#include <QString>

// The tables that refer to a product group, in the order the group delete guard counts them.
extern const QList<RefColumn> ProductGroupRefTables;

// The path of an icon stored as "group folder\file" (or with "/") under the icon folder, which ends
// with a separator: the stored backslashes become "/".
QString IconFilePath(const QString& iconDir, const QString& storedName);

// The group form as typed.
struct ProductGroupForm {
    int id = 0;               // e_tcsid; 0 inserts a new group
    QString name;             // e_tcsname, required
    QString button;           // e_ccs_gomb, required
    QString icon;             // e_tcsikon: a file under the icon folder that must exist
    bool bufe = false;        // cb_ccsbufe
    bool berletminta = false; // cb_ccsbm
};

// "tcsop_save" / "tcsop_upd"; a refusal "err_tcsnam", "er_csgomb" or "err_ikonf".
using ProductGroupSaveResult = RegisterSaveResult;

class ProductGroupService {
public:
    explicit ProductGroupService(DbConnection& connection);

    DbConnection& connection() const { return m_db.connection(); }
    const QString& lastError() const { return m_db.error(); }

    // cikkcsQ: every group of every club by name.
    static Sql GroupListSql();

    // The first refusal of the form ("" when it may be saved): the name, the button caption, and the
    // icon, which must be an existing file under the icon folder (so an empty icon name is refused).
    static QString ValidateGroup(const ProductGroupForm& form, const QString& iconDir);
    ProductGroupSaveResult SaveGroup(const ProductGroupForm& form, const QString& iconDir, int clubId);
    // Counts the products, then the pass templates of the group; true when one counts or a count
    // fails, *refTable naming that table.
    bool IsReferenced(int groupId, QString* refTable = nullptr);
    // Deletes a group that nothing refers to: guard and deletion in one transaction with the group's
    // row locked. "tcsop_del".
    DeleteResult DeleteGroup(int groupId);

private:
    StatementRunner m_db;
};
