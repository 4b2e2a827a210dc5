/*
 * Turns a typed discount rule into database values and inserts, updates or deletes its row in
 * kv_globalkedv. A save parses the form's texts into one value list, shared by the insert and the
 * update, and hands both statements to SaveRegisterRow. SaveRule and DeleteRule first clear the
 * error kept in m_db, so a message left by an earlier call does not end up in their result. The
 * caller gets back an error text or a message key to show.
 */
#include "discountrules.h"

#include "clientutil.h"
#include "dbconnection.h"

DiscountRuleService::DiscountRuleService(DbConnection& connection) : m_db(connection) {}

// The outer joins keep rules that have no client or group; for those ucs_csoport is null and name
// is a single space. The formatted dates have their own aliases, so gk_start and gk_stop remain
// readable as dates for the form.
Sql DiscountRuleService::ListSql() {
    return Sql(QStringLiteral("select kv_globalkedv.*, date_format(gk_start, '%Y.%m.%d') as start,"
                              " date_format(gk_stop, '%Y.%m.%d') as stop, ucs_csoport,"
                              " concat(ifnull(u_vezeteknev, ''), ' ', ifnull(u_keresztnev, '')) as name"
                              " from kv_globalkedv"
                              " left outer join kv_users on u_id = gk_user"
                              " left outer join kv_ucsoportok on ucs_id = gk_ucsop"
                              " order by gk_id desc"));
}

// On a failed parse a fresh zero is returned, not m, so nothing half-parsed gets through.
Money DiscountRuleService::AmountOf(const QString& text) {
    Money m;
    return ParseAmount(text, &m) ? m : Money();
}

RegisterSaveResult DiscountRuleService::SaveRule(const DiscountRuleForm& form, const DeskInfo& desk) {
    m_db.clearError();
    RegisterSaveResult r;
    const Money percent = AmountOf(form.percent);
    const Money amount = AmountOf(form.amount);
    // Tested on the parsed values: "abc" with an empty amount is refused just like 0 and 0, while
    // 10 with an empty amount goes on.
    if (percent.isZero() && amount.isZero()) {
        r.messageKey = QStringLiteral("err_gkedv");
        return r;
    }
    // The order must match both the insert's columns after gk_id and the update's set list. These
    // 13 values are followed by the club in the insert and by the rule's id in the update, so a
    // new column has to be added in all three places.
    const QVariantList values = {percent,
                                 amount,
                                 form.rebate ? 1 : 0,
                                 form.start,
                                 form.stop,
                                 WholeNumber(form.client),
                                 WholeNumber(form.clientGroup),
                                 form.interval ? 1 : 0,
                                 WholeNumber(form.category),
                                 WholeNumber(form.productCategory),
                                 WholeNumber(form.productGroup),
                                 desk.login.isNull() ? QStringLiteral("") : desk.login,
                                 WholeNumber(form.pointsGroup)};
    // The update leaves kv_klubid out: an edited rule keeps the club that created it, although
    // gk_login changes to the desk that saved last.
    return SaveRegisterRow(
        m_db, form.id,
        Sql(QStringLiteral(
                "insert into kv_globalkedv (gk_id, gk_szazalek, gk_osszeg, gk_visszaforgat, gk_start,"
                " gk_stop, gk_user, gk_ucsop, gk_interval, gk_arkat, gk_cikkat, gk_cikkcsop,"
                " gk_login, gk_pontcsop, kv_klubid)"
                " values (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values + QVariantList{desk.clubId}),
        Sql(QStringLiteral("update kv_globalkedv set gk_szazalek = ?, gk_osszeg = ?, gk_visszaforgat = ?,"
                           " gk_start = ?, gk_stop = ?, gk_user = ?, gk_ucsop = ?, gk_interval = ?,"
                           " gk_arkat = ?, gk_cikkat = ?, gk_cikkcsop = ?, gk_login = ?, gk_pontcsop = ?"
                           " where gk_id = ?"),
            values + QVariantList{form.id}),
        QStringLiteral("kedv_sav"), QStringLiteral("kedv_upd"));
}

RegisterSaveResult DiscountRuleService::DeleteRule(int ruleId) {
    m_db.clearError();
    RegisterSaveResult r;
    r.id = ruleId;
    if (ruleId == 0)
        return r;
    // Checked before the delete is sent; on a refusal the reason is taken from m_db.
    if (RefuseOnReadOnly(m_db)) {
        r.error = m_db.error();
        return r;
    }
    r.ok = m_db.remove(Sql(QStringLiteral("delete from kv_globalkedv where gk_id = ?"), {ruleId}));
    r.error = m_db.error();
    r.messageKey = r.ok ? QStringLiteral("kedv_del") : QString();
    return r;
}
