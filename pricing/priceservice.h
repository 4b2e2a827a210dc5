#pragma once

// The price lookups of the sellers: the price of a pass template for a client or a client group, the
// price of a product for a client, and the client's loyalty group that both need. Each lookup reads
// the facts of the sale with two bound statements (the categories, groups and prices with the
// server's day, so that every desk prices by one clock; then the candidate rules, narrowed by every
// condition but the day), hands them to the price routine (pricing.h) and leaves the rules that apply
// in the rule list, when one is set: the discount picker's lgkQ, one list for the whole program that
// every lookup replaces (its filter cleared, so rules hidden for one sale never carry over).
//
// How a seller prices (the pass sale with a template chosen, the buffet with a product):
//
//   bool known = true;
//   const int points = clientId ? svc.PointsGroupOf(clientId, &known) : 0;
//   if (!known) return;                          // no such client: nothing is priced
//   const PriceOutcome p = svc.GetPassPrice(clientId, groupId, templateId, points);
//   ... show p.category and p.price; with more than one rule in the list, show the picker ...
//   const DiscountSums s = SumDiscounts(p.price, PriceService::RulesOf(*lgkQ));  // the rows kept
//
// The screens reach it through TFR_listgkedv (listgkedv.h), which shows a failed statement on the
// message line. A statement that fails counts as "no row" (0) and the lookup goes on; its text stays
// in lastError(). When the rules cannot be read the rule list is closed.

#include "dataset.h"
#include "pricing.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class DbConnection;

class PriceService {
public:
    explicit PriceService(DbConnection& connection, const QString& languageCode = QStringLiteral("HU"));

    void setLanguageCode(const QString& code) { m_languageCode = code; }
    // The list that every lookup fills with the rules that apply (none: the rules are only returned).
    void setRuleList(DataSet* list) { m_list = list; }
    DataSet* ruleList() const { return m_list; }
    // The database's text of the first failed statement of the last call ("" when none failed).
    const QString& lastError() const { return m_error; }

    // The client's loyalty group: the band of kv_pontcsoportok that holds his points (the lowest id
    // when bands overlap), 0 when none does. *found is false when there is no such client or the
    // read failed: the seller then prices nothing. Client 0 gives 0 and found.
    int PointsGroupOf(int clientId, bool* found = nullptr);

    // The price of the template in the effective category of the client, or of the group when the
    // client id is 0 (a sale to a group); template 0 looks nothing up and leaves the list alone.
    PriceOutcome GetPassPrice(int clientId, int groupId, int templateId, int pointsGroup);
    // The price of the product for the client (0: none); product 0 looks nothing up.
    PriceOutcome GetArticlePrice(int clientId, int productId, int pointsGroup);

    // The facts that the lookups hand to the price routine (the benchmark times the two apart).
    PriceFacts ReadPassFacts(int clientId, int groupId, int templateId, int pointsGroup);
    PriceFacts ReadArticleFacts(int clientId, int productId, int pointsGroup);

    // The columns of the rule list: gk_id, gk_szazalek, gk_osszeg, gk_visszaforgat, gk_interval,
    // gk_start, gk_stop, name (the rule's client), ucs_csoport, ck_name (in the language), ccs_name,
    // pcs_megnevezes.
    static QStringList RuleListFields();
    // The rules of a rule list's rows that pass its filter (the ones the operator kept), as
    // SumDiscounts takes them.
    static QList<DiscountRule> RulesOf(const DataSet& list);

private:
    PriceFacts readFacts(PricedItem item, int clientId, int groupId, int itemId, int pointsGroup);
    bool select(DataSet& ds, const Sql& sql);
    PriceOutcome finish(const PriceFacts& facts);

    DbConnection& m_connection;
    QString m_languageCode;
    QPointer<DataSet> m_list;
    QString m_error;
    // The rows of the last candidate rules, by rule id: what the list shows of a rule.
    DataSet m_rules;
};
