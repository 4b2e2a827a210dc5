#pragma once

// The discount rules (kv_globalkedv): the register that the discount rules screen (TFR_kedvezmenyek)
// keeps. Which rules apply to a sale, and what they do to its price, is the price routine's
// (pricing.h). Plain operations on a connection, without widgets.

#include "deskinfo.h"
#include "registerrows.h"
#include "statementrunner.h"

#include <QDate>
#include <QString>

// The rule form as typed. Ids are whole numbers, 0 (any) when empty or not a number.
struct DiscountRuleForm {
    int id = 0;              // e_ik_id; 0 inserts a new rule
    QDate start, stop;       // dtp_ik_start, dtp_ik_stop: stored on every save
    bool interval = false;   // cb_interval: the rule holds only from start to stop
    QString percent;         // e_ik_sz: a text that is no number counts as 0
    QString amount;          // e_ik_ossz: likewise
    bool rebate = false;     // cb_ik_visszaforgat
    QString client;          // e_ik_uid
    QString clientGroup;     // e_ik_ucsid
    QString category;        // e_gk_akid
    QString productGroup;    // e_gk_ckcsid
    QString productCategory; // e_gk_ckatid
    QString pointsGroup;     // e_gk_pcsid
};

class DiscountRuleService {
public:
    explicit DiscountRuleService(DbConnection& connection);

    DbConnection& connection() const { return m_db.connection(); }
    const QString& lastError() const { return m_db.error(); }

    // ikedvQ: every rule, newest first, with start and stop as "YYYY.MM.DD", its client's name (name)
    // and its group's (ucs_csoport).
    static Sql ListSql();
    // A typed percentage or amount: four decimals; a text that is no number counts as 0.
    static Money AmountOf(const QString& text);
    // Inserts (id 0) or updates the rule with the desk's login (and, for a new rule, its club). A rule
    // whose percentage and amount are both 0 is refused with "err_gkedv". "kedv_sav" / "kedv_upd".
    RegisterSaveResult SaveRule(const DiscountRuleForm& form, const DeskInfo& desk);
    // Deletes the rule (nothing refers to a rule). "kedv_del"; id 0 does nothing.
    RegisterSaveResult DeleteRule(int ruleId);

private:
    StatementRunner m_db;
};
