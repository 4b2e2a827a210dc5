/*
 * Ranks clients by what they spent on passes and at the buffet, in two stages linked only by two
 * temporary tables. Rebuild runs the statements of RebuildSql one after another, and ListSql then
 * builds a query over the filled tables that knows nothing of the period. Temporary tables belong
 * to one connection, so the list has to run on the connection Rebuild used, after it succeeded.
 */
#include "consumption.h"

#include "dataset.h"
#include "sqlhelpers.h"

namespace ConsumptionRanking {

QList<Sql> RebuildSql(const QDate& from, const QDate& to) {
    // The end is exclusive: 1 to 31 March gives 1 March 00:00 up to 1 April 00:00, so a sale at
    // 23:59:59 on the last day still counts.
    const QVariant start = from.startOfDay(), end = to.addDays(1).startOfDay();
    return {
        Sql(QStringLiteral("drop temporary table if exists uvasarlas")),
        Sql(QStringLiteral("create temporary table uvasarlas (br_uid int not null primary key, "
                           "br_penz decimal(15,4) not null default 0)")),
        Sql(QStringLiteral("insert into uvasarlas (br_uid, br_penz) select b_user, sum(ifnull(b_brutto, 0)) "
                           "from kv_berletek where b_user <> 0 and b_allapot = 0 and b_eladas >= ? and "
                           "b_eladas < ? group by b_user"),
            {start, end}),
        Sql(QStringLiteral("drop temporary table if exists ubufevasarlas")),
        Sql(QStringLiteral("create temporary table ubufevasarlas (bu_uid int not null primary key, "
                           "bu_penz decimal(15,4) not null default 0)")),
        Sql(QStringLiteral(
                "insert into ubufevasarlas (bu_uid, bu_penz) select l.b_userid, "
                "sum(ifnull(l.b_brutto, 0)) from kv_bufe l join kv_bufehead h on l.b_head = h.bh_id "
                "where l.b_userid <> 0 and h.bh_stornozott = 0 and h.bh_storno = 0 and "
                "l.b_date >= ? and l.b_date < ? group by l.b_userid"),
            {start, end}),
    };
}

bool Rebuild(DataSet* scratch, const QDate& from, const QDate& to, QString* error) {
    QString err;
    // The order matters, as each fill needs its new empty table. A failure leaves the earlier
    // statements in effect, and the drops let a later run start over.
    for (const Sql& s : RebuildSql(from, to))
        if (!SqlExec(scratch, s, err)) {
            if (error)
                *error = err;
            return false;
        }
    if (error)
        error->clear();
    return true;
}

Sql ListSql(int clientId, bool byPasses, const QString& languageCode) {
    // The language code is bound first because its placeholder stands in a join, ahead of the
    // client's in the where clause.
    QVariantList values{languageCode};
    // Started from the clients of the two tables: only they can have spent anything.
    QString text = QStringLiteral(
        "select u.u_id, t.lt_text as uk_name, a.ak_nev, concat(u.u_vezeteknev, ' ', u.u_keresztnev) as nev, "
        "u.u_tel, br.br_penz, bu.bu_penz from (select br_uid as uid from uvasarlas union select bu_uid from "
        "ubufevasarlas) x join kv_users u on u.u_id = x.uid left join kv_ukategoriak k on u.u_kategoria = "
        "k.uk_id left join kv_lng_text t on t.lt_code = k.uk_name and t.lt_lngcode = ? left join "
        "kv_arkategoriak a on u.u_arkategoria = a.ak_id left join uvasarlas br on br.br_uid = u.u_id left "
        "join ubufevasarlas bu on bu.bu_uid = u.u_id where (br.br_penz <> 0 or bu.bu_penz <> 0)");
    if (clientId != 0) {
        text += QStringLiteral(" and u.u_id = ?");
        values << clientId;
    }
    // A client found in one table only has null for the other sum, which MariaDB sorts last in
    // descending order.
    text += byPasses ? QStringLiteral(" order by br.br_penz desc, bu.bu_penz desc, nev")
                     : QStringLiteral(" order by bu.bu_penz desc, br.br_penz desc, nev");
    return Sql(text, values);
}

} // namespace ConsumptionRanking
