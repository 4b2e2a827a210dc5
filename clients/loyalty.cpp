/*
 * Awards loyalty points for a period with one UPDATE. PlanAward checks the rule and derives the
 * numbers without touching the database; AwardPoints binds them into the statement and runs it in
 * a transaction.
 */
#include "loyalty.h"

#include "dbconnection.h"
#include "transaction.h"

AwardPlan PlanAward(const AwardRule& rule) {
    AwardPlan plan;
    if (rule.minimumPerWeek == 0 || !rule.from.isValid() || !rule.to.isValid())
        return plan;
    // The days in order: a period given backwards counts the same entries as the same period forwards.
    const QDate first = qMin(rule.from, rule.to);
    const QDate last = qMax(rule.from, rule.to);
    // Only full weeks count, measured by the distance between the dates: the 1st to the 14th is 13
    // days and gives 1 week, the 1st to the 15th gives 2.
    plan.weeks = int(first.daysTo(last) / 7);
    if (plan.weeks == 0)
        return plan;
    plan.runs = true;
    // With 2 per week, 4 weeks and 1 missable this is 7; the award compares with >, so 8 entries
    // earn the point and 7 get otherwise.
    plan.required = rule.minimumPerWeek * plan.weeks - rule.missable;
    plan.otherwise = rule.decrease ? -1 : 0;
    plan.fromText = first.toString(QStringLiteral("yyyyMMdd"));
    plan.toText = last.toString(QStringLiteral("yyyyMMdd"));
    return plan;
}

LoyaltyService::LoyaltyService(DbConnection& connection) : m_db(connection) {}

Sql LoyaltyService::ClientListSql() {
    // The left join keeps clients whose points lie in no range, with a NULL pcs_megnevezes.
    return Sql(QStringLiteral("SELECT u_id, CONCAT(IFNULL(u_vezeteknev, ''), ' ', IFNULL(u_keresztnev, '')) "
                              "AS ugyfel, u_kedv_pont, "
                              "pcs_megnevezes FROM kv_users "
                              "LEFT OUTER JOIN kv_pontcsoportok ON u_kedv_pont BETWEEN pcs_tol AND pcs_ig "
                              "WHERE u_inaktiv = 0 ORDER BY u_vezeteknev, u_keresztnev, u_id, pcs_tol"));
}

LoyaltyService::Outcome LoyaltyService::AwardPoints(const AwardRule& rule) {
    m_db.clearError();
    const AwardPlan plan = PlanAward(rule);
    if (!plan.runs)
        return Outcome::Nothing;
    // The count of each client's entries in the period comes from the index on (kb_user, kb_datum, ...,
    // kb_irany) alone.
    const Sql award(
        QStringLiteral("UPDATE kv_users SET u_kedv_pont = u_kedv_pont + "
                       "IF((SELECT COUNT(*) FROM kv_kibe_lepesek WHERE kb_user = u_id AND kb_irany = 0 "
                       "AND kb_datum BETWEEN ? AND ?) > ?, 1, ?)"),
        {plan.fromText, plan.toText, plan.required, plan.otherwise});
    QString err;
    const bool ok = RunInTransaction(
        m_db.connection(), [&](Transaction&) { return m_db.modify(award); }, err);
    if (!ok) {
        // The connection's own error is kept; err fills in only when there is none. The clearError
        // above ensures that no older error is found here.
        if (m_db.error().isEmpty())
            m_db.setError(err);
        return Outcome::Failed;
    }
    return Outcome::Awarded;
}
