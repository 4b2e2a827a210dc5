#pragma once

// The price categories (kv_arkategoriak): the register that the price-category screen (TFR_arkepzes)
// keeps, and the list every price-category field picks from. Plain operations on a connection,
// without widgets.

#include "registerrows.h"
#include "statementrunner.h"

#include <QList>
#include <QString>

// The eight tables that refer to a price category, in the order its delete guard counts them.
extern const QList<RefColumn> PriceCategoryRefTables;

// The category form as typed.
struct PriceCategoryForm {
    int id = 0;             // e_arkatid; 0 inserts a new category
    QString name;           // e_arkatname, required
    bool isDefault = false; // cb_arkatdef
    QString negmax;         // e_negegy: how far below zero a payment from the balance may go
    QString negtart;        // e_maxtart: the debt a client may leave with
    QString priority;       // e_akpri: a whole number other than 0
};

class PriceCategoryService {
public:
    explicit PriceCategoryService(DbConnection& connection);

    DbConnection& connection() const { return m_db.connection(); }
    const QString& lastError() const { return m_db.error(); }

    // arkatQ: every column of every category of every club.
    static Sql ListSql();
    // The first refusal of the form ("" when it may be saved): "err_akname", "err_akpri", "ak_szame".
    static QString ValidateCategory(const PriceCategoryForm& form);
    // Validates, then inserts (id 0) or updates the category; the limits are stored rounded to whole
    // amounts. A category saved as the default one takes the flag from every other category of every
    // club in the same unit, so that two desks saving at once still leave one default. "ins_ak" /
    // "upd_ak".
    RegisterSaveResult SaveCategory(const PriceCategoryForm& form, int clubId);
    // The guard: true when a table refers to the category or a count fails, *refTable naming it.
    bool IsReferenced(int categoryId, QString* refTable = nullptr);
    // Deletes a category that nothing refers to: guard and deletion in one unit with its row locked.
    // "del_ak".
    DeleteResult DeleteCategory(int categoryId);

private:
    StatementRunner m_db;
};
