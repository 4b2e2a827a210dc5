#include "priceservice.h"

#include "dbconnection.h"
#include "sqlhelpers.h"

#include <QSet>

namespace {

// "?, ?, ?" for n values (the statement's text holds only placeholders; the values are bound).
QString placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QDate dateOf(const QVariant& v) {
    if (v.isNull())
        return QDate();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

DiscountRule ruleOfRow(const DataSet& ds, int row) {
    auto v = [&](const char* f) { return ds.valueAt(row, QString::fromLatin1(f)); };
    DiscountRule r;
    r.id = v("gk_id").toInt();
    r.percent = Money::fromVariant(v("gk_szazalek"));
    r.amount = Money::fromVariant(v("gk_osszeg"));
    r.rebate = v("gk_visszaforgat").toInt() == 1;
    r.interval = v("gk_interval").toInt();
    r.start = dateOf(v("gk_start"));
    r.stop = dateOf(v("gk_stop"));
    r.client = v("gk_user").toInt();
    r.clientGroup = v("gk_ucsop").toInt();
    r.category = v("gk_arkat").toInt();
    r.productCategory = v("gk_cikkat").toInt();
    r.productGroup = v("gk_cikkcsop").toInt();
    r.pointsGroup = v("gk_pontcsop").toInt();
    return r;
}

} // namespace

PriceService::PriceService(DbConnection& connection, const QString& languageCode)
    : m_connection(connection), m_languageCode(languageCode), m_rules(&connection) {}

bool PriceService::select(DataSet& ds, const Sql& sql) {
    QString err;
    const bool found = SqlSelect(&ds, sql, err);
    if (!err.isEmpty() && m_error.isEmpty())
        m_error = err;
    return found;
}

QStringList PriceService::RuleListFields() {
    return {
        QStringLiteral("gk_id"),           QStringLiteral("gk_szazalek"), QStringLiteral("gk_osszeg"),
        QStringLiteral("gk_visszaforgat"), QStringLiteral("gk_interval"), QStringLiteral("gk_start"),
        QStringLiteral("gk_stop"),         QStringLiteral("name"),        QStringLiteral("ucs_csoport"),
        QStringLiteral("ck_name"),         QStringLiteral("ccs_name"),    QStringLiteral("pcs_megnevezes")};
}

QList<DiscountRule> PriceService::RulesOf(const DataSet& list) {
    QList<DiscountRule> rules;
    if (!list.isOpen())
        return rules;
    for (int r = 0; r < list.recordCount(); ++r)
        rules.append(ruleOfRow(list, r));
    return rules;
}

int PriceService::PointsGroupOf(int clientId, bool* found) {
    m_error.clear();
    if (found)
        *found = true;
    if (clientId == 0)
        return 0;
    DataSet q(&m_connection);
    const bool ok = select(q, Sql(QStringLiteral("select pcs_id from kv_users"
                                                 " left outer join kv_pontcsoportok"
                                                 "  on u_kedv_pont between pcs_tol and pcs_ig"
                                                 " where u_id = ? order by pcs_id limit 1"),
                                  {clientId}));
    if (found)
        *found = ok;
    return ok ? q.toInt(QStringLiteral("pcs_id")) : 0;
}

PriceFacts PriceService::ReadPassFacts(int clientId, int groupId, int templateId, int pointsGroup) {
    m_error.clear();
    return readFacts(PricedItem::Pass, clientId, groupId, templateId, pointsGroup);
}

PriceFacts PriceService::ReadArticleFacts(int clientId, int productId, int pointsGroup) {
    m_error.clear();
    return readFacts(PricedItem::Product, clientId, 0, productId, pointsGroup);
}

PriceFacts PriceService::readFacts(PricedItem item, int clientId, int groupId, int itemId, int pointsGroup) {
    PriceFacts f;
    f.item = item;
    f.itemId = itemId;
    f.clientId = clientId;
    f.pointsGroup = pointsGroup;
    m_rules.close();
    if (itemId == 0)
        return f;
    const bool pass = item == PricedItem::Pass;

    // The facts of the sale in one statement, a row for each kind (k):
    //   'f' the day, the default category (a), the client's own category (b), the item's product group
    //       (c) and product category (d);
    //   'g' a group of the client (a) with its category (b, 0: none) and that category's priority (c);
    //       for a sale to a group, the group with its category as it stands;
    //   'p' a price row of the item: the category (a) and the gross price (e).
    const QString itemGroup =
        pass ? QStringLiteral("(select bm_cikkcsop from kv_berletmintak where bm_id = ?)")
             : QStringLiteral("(select c_csid from kv_cikk where c_id = ?)");
    const QString itemCategory =
        pass ? QStringLiteral("0 + ?") : QStringLiteral("(select c_kategoria from kv_cikk where c_id = ?)");
    Sql facts(QStringLiteral(
                  "select 'f' as k, (select ak_id from kv_arkategoriak where ak_default = 1"
                  " order by ak_id limit 1) as a, (select u_arkategoria from kv_users where u_id = ?) as b,"
                  " %1 as c, %2 as d, null as e, CURDATE() as today")
                  .arg(itemGroup, itemCategory),
              {clientId, itemId, pass ? 0 : itemId});
    if (clientId != 0)
        facts.append(Sql(QStringLiteral(" union all select 'g', uu_ucsop, ak_id, ak_priority, 0, null, null"
                                        " from kv_ucsusers join kv_ucsoportok on ucs_id = uu_ucsop"
                                        " left outer join kv_arkategoriak on ak_id = ucs_arkategoria"
                                        " where uu_userid = ?"),
                         {clientId}));
    else if (pass)
        facts.append(Sql(QStringLiteral(" union all select 'g', ucs_id, ucs_arkategoria, 0, 0, null, null"
                                        " from kv_ucsoportok where ucs_id = ?"),
                         {groupId}));
    facts.append(Sql(pass ? QStringLiteral(" union all select 'p', bma_arkat, 0, 0, 0, bma_brutto, null"
                                           " from kv_bm_arkat where bma_berletminta = ?")
                          : QStringLiteral(" union all select 'p', car_arkat, 0, 0, 0, car_brutto, null"
                                           " from kv_cikkarak where car_cikk = ?"),
                     {itemId}));
    DataSet q(&m_connection);
    select(q, facts);
    for (int r = 0; r < q.recordCount(); ++r) {
        const QString kind = q.valueAt(r, 0).toString();
        auto v = [&](int column) { return q.valueAt(r, column).toInt(); };
        if (kind == QLatin1String("f")) {
            f.defaultCategory = v(1);
            f.ownCategory = clientId != 0 ? v(2) : 0;
            f.productGroup = v(3);
            f.productCategory = v(4);
            f.today = dateOf(q.valueAt(r, 6));
        } else if (kind == QLatin1String("g")) {
            f.groups.append({v(1), v(2), v(3)});
        } else {
            f.prices.insert(v(1), Money::fromVariant(q.valueAt(r, 5)));
        }
    }
    // A sale to a group that has no row is still a sale to that group (its rules apply).
    if (clientId == 0 && pass && f.groups.isEmpty())
        f.groups.append({groupId, 0, 0});

    // The candidate rules: the rules of the client (or of any), of one of his groups (or of any), of a
    // category the sale may be priced in (or of any), of the item's product group and category and of
    // the client's loyalty group (or of any); the routine decides on the day and on the category.
    QSet<int> categories{0, f.ownCategory, GroupCategory(f.groups), f.defaultCategory};
    QList<int> sorted(categories.begin(), categories.end());
    std::sort(sorted.begin(), sorted.end());
    QVariantList groupIds{0};
    for (const PriceGroup& g : f.groups)
        if (g.groupId != 0)
            groupIds.append(g.groupId);
    QVariantList categoryIds;
    for (int c : sorted)
        categoryIds.append(c);
    const QVariantList productCategories = pass ? QVariantList{0} : QVariantList{0, f.productCategory};
    auto in = [](const char* column, const QVariantList& values) {
        return Sql(QStringLiteral(" and %1 in (%2)")
                       .arg(QString::fromLatin1(column), placeholders(int(values.size()))),
                   values);
    };
    Sql rules(QStringLiteral(
                  "select gk_id, gk_szazalek, gk_osszeg, gk_visszaforgat, gk_interval, gk_start, gk_stop,"
                  " concat(ifnull(u_vezeteknev, ''), ' ', ifnull(u_keresztnev, '')) as name, ucs_csoport,"
                  " ifnull(lt_text, ck_name) as ck_name, ccs_name, pcs_megnevezes,"
                  " gk_user, gk_ucsop, gk_arkat, gk_cikkat, gk_cikkcsop, gk_pontcsop"
                  " from kv_globalkedv"
                  " left outer join kv_users on u_id = gk_user"
                  " left outer join kv_ucsoportok on ucs_id = gk_ucsop"
                  " left outer join kv_cikkcsop on ccs_id = gk_cikkcsop"
                  " left outer join kv_cikkkat on ck_id = gk_cikkat"
                  " left outer join kv_lng_text on lt_lngcode = ? and lt_code = ck_name"
                  " left outer join kv_pontcsoportok on pcs_id = gk_pontcsop"
                  " where (gk_user in (0, ?) or gk_user is null)"),
              {m_languageCode, clientId});
    // A client or a group of NULL reads as 0, "any", as everywhere else.
    rules.append(Sql(
        QStringLiteral(" and (gk_ucsop is null or gk_ucsop in (%1))").arg(placeholders(int(groupIds.size()))),
        groupIds));
    rules.append(in("gk_arkat", categoryIds));
    rules.append(in("gk_cikkat", productCategories));
    rules.append(in("gk_cikkcsop", {0, f.productGroup}));
    rules.append(in("gk_pontcsop", {0, f.pointsGroup}));
    rules.append(Sql(QStringLiteral(" order by gk_id")));
    QString err;
    SqlSelect(&m_rules, rules, err);
    if (!err.isEmpty()) {
        if (m_error.isEmpty())
            m_error = err;
        m_rules.close();
    }
    for (int r = 0; r < m_rules.recordCount(); ++r)
        f.candidates.append(ruleOfRow(m_rules, r));
    return f;
}

PriceOutcome PriceService::finish(const PriceFacts& facts) {
    const PriceOutcome out = PriceOf(facts);
    if (!out.priced || !m_list)
        return out;
    m_list->setFilter(QString());
    m_list->setFiltered(false);
    if (!m_rules.isOpen()) {
        m_list->close();
        return out;
    }
    // The list shows the rows of the rules that apply, in the candidates' order.
    QSet<int> applying;
    for (const DiscountRule& r : out.rules)
        applying.insert(r.id);
    const QStringList fields = RuleListFields();
    std::vector<DataSet::Row> rows;
    for (int r = 0; r < m_rules.recordCount(); ++r) {
        if (!applying.contains(m_rules.valueAt(r, 0).toInt()))
            continue;
        DataSet::Row row;
        for (const QString& f : fields)
            row.push_back(m_rules.valueAt(r, f));
        rows.push_back(std::move(row));
    }
    m_list->setRows(fields, std::move(rows));
    return out;
}

PriceOutcome PriceService::GetPassPrice(int clientId, int groupId, int templateId, int pointsGroup) {
    return finish(ReadPassFacts(clientId, groupId, templateId, pointsGroup));
}

PriceOutcome PriceService::GetArticlePrice(int clientId, int productId, int pointsGroup) {
    return finish(ReadArticleFacts(clientId, productId, pointsGroup));
}
