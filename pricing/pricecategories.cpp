/*
 * Reads, checks, saves and deletes price categories over one connection. A save is validated and
 * tested for read-only before the row is written inside a unit, and a deletion first counts the
 * references to the category. The guard and the separate reference check use the same table list,
 * so they agree on what blocks a deletion.
 */
#include "pricecategories.h"

#include "clientutil.h"
#include "dbconnection.h"

// A new table that refers to a price category must be added here, or its rows will not stop a
// deletion.
const QList<RefColumn> PriceCategoryRefTables = {
    {"kv_ucsoportok", "ucs_arkategoria"},
    {"kv_users", "u_arkategoria"},
    {"kv_globalkedv", "gk_arkat"},
    {"kv_bm_arkat", "bma_arkat"},
    {"kv_berletek", "b_arkat"},
    {"kv_cikkarak", "car_arkat"},
    {"kv_bufe", "b_arkat"},
    {"kv_bufe_temp", "bt_arkat"},
};

namespace {
// Keeps a null string from being bound as NULL by turning it into empty text.
QString txt(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

PriceCategoryService::PriceCategoryService(DbConnection& connection) : m_db(connection) {}

// No order is requested, so callers cannot rely on one.
Sql PriceCategoryService::ListSql() {
    return Sql(QStringLiteral("select * from kv_arkategoriak"));
}

// The first failure wins: an empty name with priority 0 gives "err_akname".
QString PriceCategoryService::ValidateCategory(const PriceCategoryForm& form) {
    if (form.name.isEmpty())
        return QStringLiteral("err_akname");
    if (WholeNumber(form.priority) == 0)
        return QStringLiteral("err_akpri");
    // Only a scratch target; what counts here is whether both texts parse.
    Money limit;
    if (!ParseAmount(form.negmax, &limit) || !ParseAmount(form.negtart, &limit))
        return QStringLiteral("ak_szame");
    return QString();
}

RegisterSaveResult PriceCategoryService::SaveCategory(const PriceCategoryForm& form, int clubId) {
    m_db.clearError();
    RegisterSaveResult r;
    r.messageKey = ValidateCategory(form);
    if (!r.messageKey.isEmpty())
        return r;
    if (RefuseOnReadOnly(m_db)) {
        r.messageKey = QString::fromLatin1(ReadOnlyRefusal);
        return r;
    }
    Money negmax, negtart;
    // The results need no check, as ValidateCategory() has accepted the same two texts.
    ParseAmount(form.negmax, &negmax);
    ParseAmount(form.negtart, &negtart);
    // The order must match the placeholders of both statements below. The insert adds the club as
    // its sixth value, the update the id; an update therefore leaves the category's club as it
    // was.
    const QVariantList values = {txt(form.name), form.isDefault ? 1 : 0, WholeNumber(form.priority),
                                 negmax.rounded(0), negtart.rounded(0)};
    SaveRowInUnit(m_db, r, [&] {
        // Every row of every club loses the flag; the full update also holds the table until the unit
        // ends, so a second desk's default waits and takes the flag after this one.
        if (form.isDefault && !m_db.modify(Sql(QStringLiteral("update kv_arkategoriak set ak_default = 0"))))
            return false;
        // Must follow the clearing of the flags, which would otherwise wipe the ak_default just
        // written.
        r = SaveRegisterRow(
            m_db, form.id,
            Sql(QStringLiteral("insert into kv_arkategoriak (ak_id, ak_nev, ak_default, ak_priority,"
                               " ak_negmax, ak_negtart, kv_klubid) values (0, ?, ?, ?, ?, ?, ?)"),
                values + QVariantList{clubId}),
            Sql(QStringLiteral("update kv_arkategoriak set ak_nev = ?, ak_default = ?, ak_priority = ?,"
                               " ak_negmax = ?, ak_negtart = ? where ak_id = ?"),
                values + QVariantList{form.id}),
            QStringLiteral("ins_ak"), QStringLiteral("upd_ak"));
        return r.ok;
    });
    return r;
}

// Only a snapshot: a reference can appear right after it, so DeleteCategory() runs its own guard.
bool PriceCategoryService::IsReferenced(int categoryId, QString* refTable) {
    return CountReferences(m_db, PriceCategoryRefTables, categoryId, refTable);
}

DeleteResult PriceCategoryService::DeleteCategory(int categoryId) {
    // Built at the first call, when the global table list it copies is already filled.
    static const GuardedRow guarded{QStringLiteral("kv_arkategoriak"),
                                    QStringLiteral("ak_id"),
                                    PriceCategoryRefTables,
                                    {},
                                    QStringLiteral("del_ak")};
    return GuardedDelete(m_db, guarded, categoryId);
}
