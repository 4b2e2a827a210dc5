/*
 * Checks, saves and deletes the rows of kv_cikkcsop through one StatementRunner. A save runs
 * ValidateGroup first and sends a statement only when no refusal key comes back; SaveRegisterRow
 * then writes the row. The reference check and the delete share ProductGroupRefTables, so both
 * look at the same tables. GroupListSql only builds a statement, which the caller has to run.
 */
#include "productgroups.h"

#include "dataset.h"
#include "dbconnection.h"
#include "sqlhelpers.h"

#include <QFileInfo>

const QList<RefColumn> ProductGroupRefTables = {
    {"kv_cikk", "c_csid"},
    {"kv_berletmintak", "bm_cikkcsop"},
};

namespace {
// Turns a null string into an empty one, so that a field never filled in is bound as a text and
// not as a null string.
QString txt(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

QString IconFilePath(const QString& iconDir, const QString& storedName) {
    QString name = storedName;
    // With the folder "icons/" the stored "drinks\cola.png" gives "icons/drinks/cola.png". Nothing
    // is put between the two parts, so a folder without its closing separator would run into the
    // name.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return iconDir + name;
}

ProductGroupService::ProductGroupService(DbConnection& connection) : m_db(connection) {}

Sql ProductGroupService::GroupListSql() {
    return Sql(
        QStringLiteral("select ccs_id, ccs_name, ccs_ikon, ccs_bufe, ccs_berletminta, ccs_button, kv_klubid"
                       " from kv_cikkcsop order by ccs_name asc, ccs_id asc"));
}

QString ProductGroupService::ValidateGroup(const ProductGroupForm& form, const QString& iconDir) {
    if (form.name.isEmpty())
        return QStringLiteral("err_tcsnam");
    if (form.button.isEmpty())
        return QStringLiteral("er_csgomb");
    // The folder itself is no file, so an empty icon name is refused too.
    if (!QFileInfo(IconFilePath(iconDir, form.icon)).isFile())
        return QStringLiteral("err_ikonf");
    return QString();
}

ProductGroupSaveResult ProductGroupService::SaveGroup(const ProductGroupForm& form, const QString& iconDir,
                                                      int clubId) {
    m_db.clearError();
    ProductGroupSaveResult r;
    r.messageKey = ValidateGroup(form, iconDir);
    if (!r.messageKey.isEmpty())
        return r;
    // These five values follow the column order that both statements share. The insert adds the
    // club as its sixth value, the update adds the id for its where clause, so an update leaves
    // kv_klubid as it was.
    const QVariantList values = {txt(form.name), txt(form.icon), form.bufe ? 1 : 0, form.berletminta ? 1 : 0,
                                 txt(form.button)};
    return SaveRegisterRow(
        m_db, form.id,
        Sql(QStringLiteral("insert into kv_cikkcsop (ccs_id, ccs_name, ccs_ikon, ccs_bufe,"
                           " ccs_berletminta, ccs_button, kv_klubid) values (0, ?, ?, ?, ?, ?, ?)"),
            values + QVariantList{clubId}),
        Sql(QStringLiteral("update kv_cikkcsop set ccs_name = ?, ccs_ikon = ?, ccs_bufe = ?,"
                           " ccs_berletminta = ?, ccs_button = ? where ccs_id = ?"),
            values + QVariantList{form.id}),
        QStringLiteral("tcsop_save"), QStringLiteral("tcsop_upd"));
}

bool ProductGroupService::IsReferenced(int groupId, QString* refTable) {
    return CountReferences(m_db, ProductGroupRefTables, groupId, refTable);
}

DeleteResult ProductGroupService::DeleteGroup(int groupId) {
    // Discount rules bound to the group do not hold it.
    static const GuardedRow guarded{QStringLiteral("kv_cikkcsop"),
                                    QStringLiteral("ccs_id"),
                                    ProductGroupRefTables,
                                    {},
                                    QStringLiteral("tcsop_del")};
    return GuardedDelete(m_db, guarded, groupId);
}
