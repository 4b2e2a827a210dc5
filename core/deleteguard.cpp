#include "deleteguard.h"

#include "dataset.h"
#include "sqlhelpers.h"

QString FirstReferencingTable(DataSet* ds, const QList<RefColumn>& refs, int id, QString* error) {
    QString err;
    for (const RefColumn& r : refs) {
        // The table and column names are the program's own; only the id is a value.
        const bool counted = SqlSelect(
            ds, Sql(QStringLiteral("select count(*) as c from %1 where %2 = ?").arg(r.table, r.column), {id}),
            err);
        if (!counted || ds->toInt(QStringLiteral("c")) > 0) {
            if (error)
                *error = err;
            return r.table;
        }
    }
    if (error)
        error->clear();
    return QString();
}

QString FormatDelRef(const QString& delrefText, const QString& table) {
    return QStringLiteral("%1 (%2)").arg(delrefText, table);
}
