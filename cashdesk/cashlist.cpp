/*
 * Builds the query behind the cash list and the columns computed from its rows, decides how a
 * selected item is reversed, and turns selected items into the documents and sale lines of an
 * invoice. The query's ptyp_key column is what the row callback translates into ptyp_name.
 * ChooseStorno only decides and books nothing; for a Document answer, its document kind is the key
 * that FindDocumentScreen takes. The document screens and the invoice hooks live in
 * function-static objects that start empty, so other code has to fill them first.
 */
#include "cashlist.h"

#include "dbconnection.h"
#include "sqlhelpers.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <memory>

// ---- The list ---------------------------------------------------------------------------------------

Sql CashListSql(const CashListFilter& f) {
    // The left joins keep an item that has no matching client, group or type row. The closing
    // "where 1 = 1" lets each filter below add itself as " and ...", whichever of them are on.
    Sql sql(
        QStringLiteral("select t.*, "
                       "if(coalesce(t.pt_uid, 0) = 0, g.ucs_csoport, "
                       "concat(coalesce(u.u_vezeteknev, ''), ' ', coalesce(u.u_keresztnev, ''))) as name, "
                       "date_format(t.pt_date, '%Y.%m.%d') as pd, date_format(t.pt_date, '%H:%i:%s') as pt, "
                       "if(t.pt_type in (1, 9, 10, 17, 18, 25), '1', '2') as type, y.ptyp_name as ptyp_key "
                       "from kv_ptetel t "
                       "left join kv_users u on u.u_id = t.pt_uid "
                       "left join kv_ucsoportok g on g.ucs_id = t.pt_ucsop "
                       "left join kv_penztype y on y.ptyp_id = t.pt_type "
                       "where 1 = 1"));
    if (f.byDay) {
        // Half-open range: 3 May to 3 May becomes 3 May 00:00 up to but not including 4 May 00:00,
        // so the whole last day counts.
        sql.append(Sql(QStringLiteral(" and t.pt_date >= ? and t.pt_date < ?"),
                       {QDateTime(f.from, QTime(0, 0)), QDateTime(f.to.addDays(1), QTime(0, 0))}));
    }
    if (f.registerId != 0)
        sql.append(Sql(QStringLiteral(" and t.pt_penztar = ?"), {f.registerId}));
    if (f.clientId != 0)
        sql.append(Sql(QStringLiteral(" and t.pt_uid = ?"), {f.clientId}));
    if (f.clubId != 0)
        sql.append(Sql(QStringLiteral(" and t.kv_klubid = ?"), {f.clubId}));
    sql.append(Sql(QStringLiteral(" order by t.pt_date desc, t.pt_id desc")));
    return sql;
}

void SetCashListFields(DataSet* list, std::function<QString(const QString& key)> translate) {
    // These texts are translated once and captured by value; a later change of language reaches
    // them only when this function is called again.
    const QString in = translate(QStringLiteral("bevetel"));
    const QString out = translate(QStringLiteral("kiadas"));
    const QString reversal = translate(QStringLiteral("storno"));
    const QString reversed = translate(QStringLiteral("stornozott"));
    const QString normal = translate(QStringLiteral("normal"));
    // The type names are few: each is looked up once per list. The columns are found on the first row.
    struct State {
        QHash<QString, QString> names;
        const DataSet* ds = nullptr;
        int fields = -1;
        int dir = -1, storno = -1, reversed = -1, key = -1, irany = -1, allapot = -1, name = -1;
    };
    // Held by shared pointer so that copies of the callback use one cache, and its const call
    // operator can still update it.
    auto state = std::make_shared<State>();
    list->setCalculatedFields(
        {QStringLiteral("irany"), QStringLiteral("allapot"), QStringLiteral("ptyp_name")}, {},
        [=](const DataSet& ds, DataSet::Row& row) {
            State& s = *state;
            // Another data set or field count may put the columns elsewhere, so the indexes are
            // looked up anew. The translated names depend on the key alone and are kept.
            if (s.ds != &ds || s.fields != ds.fieldCount()) {
                s.ds = &ds;
                s.fields = ds.fieldCount();
                s.dir = ds.fieldIndex(QStringLiteral("pt_irany"));
                s.storno = ds.fieldIndex(QStringLiteral("pt_storno"));
                s.reversed = ds.fieldIndex(QStringLiteral("pt_stornozott"));
                s.key = ds.fieldIndex(QStringLiteral("ptyp_key"));
                s.irany = ds.fieldIndex(QStringLiteral("irany"));
                s.allapot = ds.fieldIndex(QStringLiteral("allapot"));
                s.name = ds.fieldIndex(QStringLiteral("ptyp_name"));
            }
            // A column absent from the data set reads as an empty value, hence 0 as a number:
            // without pt_irany the row would get the expense text.
            auto at = [&](int c) { return c >= 0 ? row[size_t(c)] : QVariant(); };
            row[size_t(s.irany)] = at(s.dir).toInt() == 1 ? in : out;
            // pt_storno is tested first, so a row with both flags shows as a reversal.
            row[size_t(s.allapot)] = at(s.storno).toInt() == 1     ? reversal
                                     : at(s.reversed).toInt() == 1 ? reversed
                                                                   : normal;
            const QString key = at(s.key).toString();
            // An item without a matching type row has a null key; its name stays blank and
            // translate is not asked.
            if (key.isEmpty()) {
                row[size_t(s.name)] = QString();
                return;
            }
            auto it = s.names.find(key);
            if (it == s.names.end())
                it = s.names.insert(key, translate(key));
            row[size_t(s.name)] = *it;
        });
}

bool ReadCashItemPlace(DbConnection& connection, int itemId, CashItemPlace* place, QString* error) {
    DataSet q(&connection);
    QString err;
    const bool found =
        SqlSelect(&q,
                  Sql(QStringLiteral(
                          "select t.pt_id, coalesce(t.pt_uid, 0) as uid, "
                          "concat(coalesce(u.u_vezeteknev, ''), ' ', coalesce(u.u_keresztnev, '')) as uname, "
                          "t.pt_penztar, p.pz_name, t.pt_date "
                          "from kv_ptetel t left join kv_users u on u.u_id = t.pt_uid "
                          "left join kv_penztarak p on p.pz_id = t.pt_penztar where t.pt_id = ?"),
                      {itemId}),
                  err);
    // Written on success too. An unknown id and a failed query both return false, so the error
    // text is what tells them apart; *place is untouched in both cases.
    if (error)
        *error = err;
    if (!found)
        return false;
    place->id = itemId;
    place->clientId = q.toInt(QStringLiteral("uid"));
    // Without a client the query's concat still yields a single blank, so the name is emptied
    // here.
    place->clientName = place->clientId != 0 ? q.str(QStringLiteral("uname")) : QString();
    place->registerId = q.toInt(QStringLiteral("pt_penztar"));
    place->registerName = q.str(QStringLiteral("pz_name"));
    place->day = q.date(QStringLiteral("pt_date"));
    return true;
}

// ---- The storno command -------------------------------------------------------------------------------

StornoChoice ChooseStorno(int type, bool storno, bool stornozott) {
    StornoChoice c;
    // Tested before the type, so that a manual entry already reversed is refused instead of being
    // offered for reversal again.
    if (storno || stornozott) {
        c.action = StornoAction::Refused;
        c.messageKey = QStringLiteral("er_pzs");
        return c;
    }
    if (type == CashType::ManualCash) {
        c.action = StornoAction::ManualEntry;
        return c;
    }
    // Every movement of a client's or a group's balance is answered alike: its reversal belongs to the
    // balance screens.
    if (IsBalanceType(type) || IsGroupBalanceType(type)) {
        c.action = StornoAction::Balance;
        c.messageKey = QStringLiteral("ugyfens");
        return c;
    }
    c.document = DocumentOf(type);
    switch (c.document) {
    case CashDocument::Pass:
        c.messageKey = QStringLiteral("psredir_br");
        break;
    case CashDocument::Buffet:
        c.messageKey = QStringLiteral("psredir_bu");
        break;
    case CashDocument::Receipt:
        c.messageKey = QStringLiteral("psredir_be");
        break;
    // The action is still None and no message key is set, which is the answer for a type without a
    // document.
    case CashDocument::None:
        return c;
    }
    c.action = StornoAction::Document;
    return c;
}

namespace {
QHash<int, DocumentScreen>& documentScreens() {
    static QHash<int, DocumentScreen> map;
    return map;
}
} // namespace

void RegisterDocumentScreen(CashDocument kind, DocumentScreen screen) {
    // A screen with neither function withdraws the registration; otherwise a second registration
    // of the same kind replaces the first.
    if (!screen.show && !screen.storno)
        documentScreens().remove(int(kind));
    else
        documentScreens().insert(int(kind), std::move(screen));
}

// The pointer leads into the hash, so use it at once: a later registration or removal may
// invalidate it.
const DocumentScreen* FindDocumentScreen(CashDocument kind) {
    auto it = documentScreens().constFind(int(kind));
    return it == documentScreens().constEnd() ? nullptr : &*it;
}

// ---- The invoice from selected items -----------------------------------------------------------------

QList<std::pair<CashDocument, int>> ChooseInvoiceDocuments(const QList<std::pair<int, int>>& selected) {
    QList<std::pair<CashDocument, int>> documents;
    // Passes and sales are numbered apart, so each has its own set: pass 7, sale 7, pass 7 gives
    // two documents, pass 7 and sale 7.
    QSet<int> passes, sales;
    for (const auto& [type, document] : selected) {
        QSet<int>* seen = IsPassType(type) ? &passes : IsBuffetType(type) ? &sales : nullptr;
        if (!seen || seen->contains(document))
            continue;
        seen->insert(document);
        documents.append({DocumentOf(type), document});
    }
    return documents;
}

bool ReadSaleLines(DbConnection& connection, int saleId, QList<SaleLine>* lines, QString* error) {
    DataSet q(&connection);
    QString err;
    // Cleared before the query, so a failure leaves an empty list. A sale without lines also gives
    // an empty list but returns true, since only the error text decides.
    lines->clear();
    SqlSelect(&q,
              Sql(QStringLiteral("select b_id, b_cikk, b_menny from kv_bufe where b_head = ? order by b_id"),
                  {saleId}),
              err);
    if (error)
        *error = err;
    if (!err.isEmpty())
        return false;
    for (int r = 0; r < q.recordCount(); ++r) {
        SaleLine l;
        l.lineId = q.valueAt(r, QStringLiteral("b_id")).toInt();
        l.productId = q.valueAt(r, QStringLiteral("b_cikk")).toInt();
        // Rounds to the nearest whole piece, halves away from zero: 2.5 becomes 3 and 0.4 becomes
        // 0.
        l.quantity = int(std::lround(q.valueAt(r, QStringLiteral("b_menny")).toDouble()));
        lines->append(l);
    }
    return true;
}

InvoiceEditorHooks& InvoiceHooks() {
    static InvoiceEditorHooks hooks;
    return hooks;
}
