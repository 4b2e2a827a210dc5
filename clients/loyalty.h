#pragma once

// Loyalty points: the loyalty groups (kv_pontcsoportok, named ranges of points, both ends included,
// neither checked nor kept apart) and the award of a period: every client, active or not, of every
// club gains a point when he entered more often than the rule requires, and with "decrease" every
// other client loses one. Nothing records which periods were awarded: a period awarded twice counts
// twice.

#include "sql.h"
#include "statementrunner.h"

#include <QDate>
#include <QString>

class DbConnection;

// The rule of an award as the screen reads it.
struct AwardRule {
    int minimumPerWeek = 0; // entries a week
    int missable = 0;       // entries that may be missed in the whole period
    bool decrease = false;  // the others lose a point
    QDate from, to;         // the period, both days included, in either order
};

// What the rule comes to: nothing at all without a minimum or for less than a whole week.
struct AwardPlan {
    bool runs = false;
    int weeks = 0;            // whole weeks between the two days
    int required = 0;         // entries a client must exceed: minimum x weeks - missable
    int otherwise = 0;        // what the others get: -1 with "decrease", else 0
    QString fromText, toText; // the period as entry dates (YYYYMMDD), the earlier day first
};
AwardPlan PlanAward(const AwardRule& rule);

class LoyaltyService {
public:
    explicit LoyaltyService(DbConnection& connection);

    const QString& lastError() const { return m_db.error(); }

    // The active clients with their points and loyalty group: a client listed once per group whose
    // range holds his points, once with an empty group when none does.
    static Sql ClientListSql();

    enum class Outcome { Nothing, Awarded, Failed };
    // Awards the period in one statement over every client: after a lost connection every client or
    // none was awarded. Nothing happens for a rule that does not run.
    Outcome AwardPoints(const AwardRule& rule);

private:
    StatementRunner m_db;
};
