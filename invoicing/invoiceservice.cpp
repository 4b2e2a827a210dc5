/*
 * Turns the lines a desk has staged into numbered invoices, and later changes, prints, reverses,
 * copies and lists them. A staged line has head id 0 and belongs to a login, workstation and club
 * until saveNew attaches it to a header. Work that gives a number goes through numberedUnit and
 * RunNumberedUnit, where one transaction locks, checks and writes, and takes the number last. A
 * pass or buffet line carries its invoice in b_szamla, 0 meaning free. The statements share one
 * result and one error in m_db, so values are copied out before the next select, and a failed
 * select with an empty error is taken as no row.
 */
#include "invoiceservice.h"

#include "buffetservice.h"
#include "dbconnection.h"
#include "myutil.h"
#include "passsale.h"
#include "transaction.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// "?, ?, ?" for n values.
QString marks(qsizetype n) {
    // For n = 0 this gives an empty text, and "in ()" is not valid SQL, so the callers leave out
    // the statement when their list is empty.
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

// Goes with marks: one value for each question mark, in the order of the list.
QVariantList variants(const QList<int>& ids) {
    QVariantList v;
    for (int id : ids)
        v << id;
    return v;
}

// A null QString can reach the database as NULL, and a comparison with NULL is not true in SQL. As
// an empty text, a missing login or workstation still matches the lines stored with it.
QString text(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// A text of the language tables in the language bound before it.
QString lngText(const char* key) {
    // The key is written into the statement, not bound, so it has to be a fixed key from the code.
    // Each use adds one placeholder for the language.
    return QStringLiteral("(select lt_text from kv_lng_text where lt_lngcode = ? and lt_code = '%1' limit 1)")
        .arg(QLatin1String(key));
}

// The name of a row: for a built-in one (fix column 1) the text of its message key in the language bound
// before it, else the stored name.
QString translatedName(const QString& name, const QString& fix) {
    // The stored name of a built-in row is itself the message key. With fix = 1 and the name "x",
    // the text of "x" is looked up; if the language has none, ifnull falls back to "x". Each use
    // needs one language value at its place in the statement.
    return QStringLiteral("ifnull(if(%2 = 1, (select lt_text from kv_lng_text where lt_lngcode = ? and "
                          "lt_code = %1 limit 1), null), %1)")
        .arg(name, fix);
}

// Works on the texts of the edits. Fulfilment on the 10th with "8" days gives the 18th; days that
// are not a number count as 0, so the due date equals the fulfilment date. An unreadable
// fulfilment date gives an empty due date.
QString dueText(const QString& fulfilment, const QString& days) {
    const QDate d = InvoiceDateOf(fulfilment);
    if (!d.isValid())
        return QString();
    return DateToYMD(d.addDays(days.trimmed().toInt()));
}

} // namespace

// ---- Registers ----------------------------------------------------------------------------------------

Sql PaymentModeListSql(const QString& languageCode, int paymentModeId) {
    // The language is the first value because its placeholder stands in the select list, ahead of
    // the id in the where clause.
    Sql q(QStringLiteral("select fiz_id, %1 as fiz_mod, fiz_hatido from kv_fiz_mod")
              .arg(translatedName(QStringLiteral("fiz_mod"), QStringLiteral("fiz_fix"))),
          {languageCode});
    // An id of 0 asks for the whole list.
    if (paymentModeId != 0)
        q.append(Sql(QStringLiteral(" where fiz_id = ?"), {paymentModeId}));
    q.append(Sql(QStringLiteral(" order by fiz_id")));
    return q;
}

Sql InvoiceTypeListSql(const QString& languageCode, int typeId) {
    // Two names are translated, so the language is bound twice. The outer join keeps a type whose
    // payment method does not exist; its fiz_mod is then null.
    Sql q(QStringLiteral(
              "select t.tipus_id, %1 as tipus_nev, t.tipus_fizmod, t.tipus_sorszamoszto, %2 as fiz_mod "
              "from kv_szla_tipus t left outer join kv_fiz_mod m on m.fiz_id = t.tipus_fizmod")
              .arg(translatedName(QStringLiteral("t.tipus_nev"), QStringLiteral("t.tipus_fix")),
                   translatedName(QStringLiteral("m.fiz_mod"), QStringLiteral("m.fiz_fix"))),
          {languageCode, languageCode});
    if (typeId != 0)
        q.append(Sql(QStringLiteral(" where t.tipus_id = ?"), {typeId}));
    q.append(Sql(QStringLiteral(" order by t.tipus_id")));
    return q;
}

// ---- Dates --------------------------------------------------------------------------------------------

QDate InvoiceDateOf(const QString& typed) {
    // The typed text is first brought to the locale's form and then parsed, so both steps must
    // accept it. Blank text and text the first step turns into nothing give an invalid date, which
    // callers test with isValid.
    if (typed.trimmed().isEmpty())
        return QDate();
    const QString shown = FormatDateLocale(typed.trimmed());
    if (shown.isEmpty())
        return QDate();
    return ParseDateStr(shown);
}

// Changes run one way, from issue to fulfilment to due. With 8 days, an issue date on the 3rd sets
// fulfilment to the 3rd and due to the 11th. A due date typed by hand changes nothing else and
// stays until one of the other three edits is changed.
InvoiceDateEdits LinkInvoiceDates(InvoiceDateEdits e, InvoiceDateChange changed) {
    switch (changed) {
    case InvoiceDateChange::Issue:
        e.fulfilment = e.issue;
        e.due = dueText(e.fulfilment, e.days);
        break;
    case InvoiceDateChange::Fulfilment:
    case InvoiceDateChange::Days:
        e.due = dueText(e.fulfilment, e.days);
        break;
    case InvoiceDateChange::Due:
        break;
    }
    return e;
}

// ---- The service ---------------------------------------------------------------------------------------

InvoiceService::InvoiceService(DbConnection& connection, const DeskInfo& desk)
    : m_db(connection), m_desk(desk) {}

// Decides which unattached lines belong to this desk; adding, counting, deleting and saving all
// use it, so they agree on the same rows. The three values must stay in the order of their
// placeholders: login, workstation, club. An alias is put before each column.
Sql InvoiceService::stagedCondition(const QString& alias) const {
    const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return Sql(
        QStringLiteral("%1a_tetel_fej_id = 0 and %1a_tetel_login = ? and %1a_tetel_workstation = ? and "
                       "%1kv_klubid = ?")
            .arg(p),
        {text(m_desk.login), text(m_desk.workstation), m_desk.clubId});
}

// Lets the reading methods serve both cases with one argument: 0 means the staged lines of this
// desk, another id the lines of that saved invoice.
Sql InvoiceService::headCondition(int invoiceId, const QString& alias) const {
    if (invoiceId == 0)
        return stagedCondition(alias);
    const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return Sql(QStringLiteral("%1a_tetel_fej_id = ?").arg(p), {invoiceId});
}

// Returns 1 when the item is already on an invoice, 2 when this desk has staged it, 0 when it is
// free and -1 when the read failed; being invoiced outranks being staged. Lines staged by another
// desk are not seen here, so saveNew looks at the items again under lock.
int InvoiceService::stagingState(int type, int itemId) {
    const QString table =
        type == InvoiceLineType::Pass ? QStringLiteral("kv_berletek") : QStringLiteral("kv_bufe");
    Sql q(QStringLiteral("select (select count(*) from %1 where b_id = ? and b_szamla <> 0) as invoiced, "
                         "(select count(*) from kv_szla_tetelek where ")
              .arg(table),
          {itemId});
    // The desk condition sits in the middle of the statement, so the values come in the order
    // item, desk, type, item.
    q.append(stagedCondition());
    q.append(Sql(QStringLiteral(" and a_tetel_tipus = ? and a_tetel_kod = ?) as staged"), {type, itemId}));
    m_db.clearError();
    // The statement has no from clause of its own and gives one row even when both counts are 0,
    // so a false result is a failure and not an empty answer.
    if (!m_db.select(q))
        return -1;
    if (m_db.q().toInt(QStringLiteral("invoiced")) != 0)
        return 1;
    return m_db.q().toInt(QStringLiteral("staged")) != 0 ? 2 : 0;
}

StageResult InvoiceService::stage(int type, int itemId, int quantity, double vatRate, double net) {
    StageResult r;
    // The line number is read without a lock: an insert that read its own lines with locks would hold
    // them against another desk's save, which attaches its lines in the same index.
    const int number = NextLineNumber();
    // Head id 0 is what makes the line staged. The rate is a fraction, 0.27 for 27%, and both the
    // rate and the net unit price are stored with two decimals.
    m_db.clearError();
    if (!m_db.insert(
            Sql(QStringLiteral("insert into kv_szla_tetelek (a_tetel_id, a_tetel_fej_id, a_tetel_sorszam, "
                               "a_tetel_kod, a_tetel_tipus, a_tetel_menny, a_tetel_afa, a_tetel_ear_netto, "
                               "a_tetel_login, a_tetel_workstation, kv_klubid) "
                               "values (0, 0, ?, ?, ?, ?, round(?, 2), round(?, 2), ?, ?, ?)"),
                {number, itemId, type, quantity, vatRate, net, text(m_desk.login), text(m_desk.workstation),
                 m_desk.clubId}))) {
        r.error = m_db.error();
        return r;
    }
    r.ok = true;
    return r;
}

// Refuses a pass that is already invoiced or staged, then takes its net price and rate from
// PassSale, so the caller supplies neither. The result holds either a message key for a refusal or
// an error text for a failed statement.
StageResult InvoiceService::AddPassLine(int passId, int quantity) {
    StageResult r;
    const int state = stagingState(InvoiceLineType::Pass, passId);
    if (state < 0) {
        r.error = m_db.error();
        return r;
    }
    if (state > 0) {
        r.messageKey = state == 1 ? QStringLiteral("szla_ber") : QStringLiteral("szla_dupl");
        return r;
    }
    float vat = 0;
    double net = 0;
    PassSale(m_db.connection(), m_desk).GetPassNetAndVat(passId, &vat, &net);
    // The rate comes as a single-precision fraction: rounded to two decimals before it is bound.
    return stage(InvoiceLineType::Pass, passId, quantity, std::round(double(vat) * 10000) / 10000, net);
}

// The invoice line stores lineId, the b_id of the sold line, because a sale is invoiced line by
// line; the product plays no part in finding the price or the duplicate.
StageResult InvoiceService::AddBuffetLine(int lineId, int productId, int quantity) {
    Q_UNUSED(productId);
    StageResult r;
    const int state = stagingState(InvoiceLineType::Buffet, lineId);
    if (state < 0) {
        r.error = m_db.error();
        return r;
    }
    if (state > 0) {
        r.messageKey = state == 1 ? QStringLiteral("szla_buf") : QStringLiteral("szla_dupl");
        return r;
    }
    float vat = 0;
    double net = 0;
    BuffetService(m_db.connection()).GetItemNetAndVat(lineId, &vat, &net);
    // A rate of 0.27 held as a float widens to about 0.27000001 as a double. Multiplied by 10000,
    // rounded and divided again it is 0.27, so the tail of the float is not carried into the
    // statement.
    return stage(InvoiceLineType::Buffet, lineId, quantity, std::round(double(vat) * 10000) / 10000, net);
}

int InvoiceService::NextLineNumber() {
    Sql q(QStringLiteral("select ifnull(max(a_tetel_sorszam), 0) + 1 as n from kv_szla_tetelek where "));
    q.append(stagedCondition());
    m_db.clearError();
    if (!m_db.select(q))
        return 1;
    return m_db.q().toInt(QStringLiteral("n"));
}

bool InvoiceService::DeleteLine(int lineNumber) {
    // Line numbers start again for each invoice, so the desk condition is needed to keep the
    // deletion off saved invoices that have a line with the same number.
    Sql q(QStringLiteral("delete from kv_szla_tetelek where a_tetel_sorszam = ? and "), {lineNumber});
    q.append(stagedCondition());
    m_db.clearError();
    return m_db.remove(q);
}

bool InvoiceService::ClearStaged() {
    Sql q(QStringLiteral("delete from kv_szla_tetelek where "));
    q.append(stagedCondition());
    m_db.clearError();
    return m_db.remove(q);
}

// ---- Reads ---------------------------------------------------------------------------------------------

Sql InvoiceService::LinesSql(int invoiceId, const QString& languageCode, const QString& passClassCode) const {
    // The values follow the placeholders in the text: the language for each of the two type names,
    // the class code for passes, then the head condition. Pass and buffet ids come from different
    // tables and can be equal, so each join also tests the line type. Each amount is rounded from
    // the exact product: a net of 100.4 at 27% shows 100, 27 and 128.
    Sql q(QStringLiteral(
              "select t.*, round(t.a_tetel_ear_netto, 0) as nettoear, "
              "case t.a_tetel_tipus when 1 then %1 when 2 then %2 else '' end as tipus, "
              "case t.a_tetel_tipus when 1 then m.bm_name when 2 then c.c_name else '' end as name, "
              "case t.a_tetel_tipus when 1 then ? when 2 then cast(c.c_vtsz as char) else '' end as vtsz, "
              "concat(round(t.a_tetel_afa * 100, 0), '%') as afap, "
              "round(t.a_tetel_ear_netto * t.a_tetel_menny, 0) as netto, "
              "round(t.a_tetel_ear_netto * t.a_tetel_menny * t.a_tetel_afa, 0) as afa, "
              "round(t.a_tetel_ear_netto * t.a_tetel_menny * (1 + t.a_tetel_afa), 0) as brutto "
              "from kv_szla_tetelek t "
              "left outer join kv_berletek b on t.a_tetel_tipus = 1 and b.b_id = t.a_tetel_kod "
              "left outer join kv_berletmintak m on t.a_tetel_tipus = 1 and m.bm_id = b.b_minta "
              "left outer join kv_bufe s on t.a_tetel_tipus = 2 and s.b_id = t.a_tetel_kod "
              "left outer join kv_cikk c on t.a_tetel_tipus = 2 and c.c_id = s.b_cikk where ")
              .arg(lngText("c_berlet"), lngText("c_bufe")),
          {languageCode, languageCode, text(passClassCode)});
    // The condition is qualified with t because the joined tables may have columns of the same
    // name.
    q.append(headCondition(invoiceId, QStringLiteral("t")));
    q.append(Sql(QStringLiteral(" order by t.a_tetel_sorszam")));
    return q;
}

Sql InvoiceService::VatGroupsSql(int invoiceId) const {
    // One row for each rate, and none for an invoice without lines. The rounding comes after the
    // sum: two lines of 100.4 net give 201 here, although each shows 100 in the list of lines.
    Sql q(QStringLiteral(
        "select round(a_tetel_afa * 100, 0) as afanum, concat(round(a_tetel_afa * 100, 0), '%') "
        "as afa, round(sum(a_tetel_ear_netto * a_tetel_menny), 0) as netto, "
        "round(sum(a_tetel_ear_netto * a_tetel_menny * (1 + a_tetel_afa)), 0) as brutto, "
        "round(sum(a_tetel_ear_netto * a_tetel_menny * a_tetel_afa), 0) as afaertek "
        "from kv_szla_tetelek where "));
    q.append(headCondition(invoiceId));
    q.append(Sql(QStringLiteral(" group by a_tetel_afa order by a_tetel_afa")));
    return q;
}

Sql InvoiceService::TotalsSql(int invoiceId) const {
    // Uses the same rounding as the VAT groups, but over all lines. Without a group by there is
    // one row even when no line matches, and its sums are then null.
    Sql q(QStringLiteral("select round(sum(a_tetel_ear_netto * a_tetel_menny), 0) as nettosum, "
                         "round(sum(a_tetel_ear_netto * a_tetel_menny * (1 + a_tetel_afa)), 0) as bruttosum, "
                         "round(sum(a_tetel_ear_netto * a_tetel_menny * a_tetel_afa), 0) as afasum "
                         "from kv_szla_tetelek where "));
    q.append(headCondition(invoiceId));
    return q;
}

// The totals are zeroed first, so they hold no old values after a failure. A select that gives no
// row and no error counts as success with zero totals.
bool InvoiceService::ReadTotals(int invoiceId, InvoiceTotals* totals) {
    *totals = InvoiceTotals();
    m_db.clearError();
    if (!m_db.select(TotalsSql(invoiceId)))
        return m_db.error().isEmpty();
    const DataSet& q = m_db.q();
    totals->net = q.toLongLong(QStringLiteral("nettosum"));
    totals->vat = q.toLongLong(QStringLiteral("afasum"));
    totals->gross = q.toLongLong(QStringLiteral("bruttosum"));
    return true;
}

// SaveInvoice takes a negative result as a failed count, so 0 really means that there are no
// lines.
int InvoiceService::LineCount(int invoiceId) {
    Sql q(QStringLiteral("select count(*) as c from kv_szla_tetelek where "));
    q.append(headCondition(invoiceId));
    m_db.clearError();
    return m_db.count(q);
}

Sql InvoiceService::HeaderSql(int invoiceId, const QString& languageCode) const {
    // Six message texts and two translated names each hold one language placeholder, hence the
    // eight equal codes before the invoice id. Because they are equal, the order in which the
    // texts appear in the statement does not matter; adding or removing one must change the list
    // of values too.
    const QString eredeti = lngText("eredeti"), hiteles = lngText("hiteles"), storno = lngText("storno"),
                  stornozott = lngText("stornozott"), elozmeny = lngText("elozmeny"),
                  kovetkez = lngText("kovetkez");
    // The copy text is the one for an original while szla_print is below 3 and no run has been
    // counted; otherwise it is numbered, so a szla_ossz_print of 3 gives "2. " and the certified
    // text. State 1 is shown with the number of the preceding invoice, state 2 with that of the
    // following one. The outer joins keep the header when a linked row is missing.
    return Sql(
        QStringLiteral(
            "select f.*, "
            "%7 as fiz_mod, fm.fiz_hatido, "
            "ifnull(ep.ep_id, 0) as ep_id, ep.ep_nev, "
            "concat(ifnull(u.u_vezeteknev, ''), ' ', ifnull(u.u_keresztnev, '')) as name, "
            "f.szla_print + 1 as peldany, "
            "%8 as tipus_nev, tp.tipus_sorszamoszto, "
            "if(f.szla_print < 3 and f.szla_ossz_print = 0, ifnull(%1, ''), "
            "concat(f.szla_ossz_print - 1, '. ', ifnull(%2, ''))) as pszoveg, "
            "case f.szla_allapot when 1 then ifnull(%3, '') when 2 then ifnull(%4, '') else '' end as "
            "allapot, "
            "case f.szla_allapot when 1 then concat(ifnull(%5, ''), ifnull(pe.szla_szam, '')) "
            "when 2 then concat(ifnull(%6, ''), ifnull(ko.szla_szam, '')) else '' end as allapotcomm "
            "from kv_szla_fej f "
            "left outer join kv_fiz_mod fm on fm.fiz_id = f.szla_fiz_mod "
            "left outer join kv_szla_tipus tp on tp.tipus_id = f.szla_tipus_id "
            "left outer join kv_ep ep on ep.ep_id = f.szla_epid "
            "left outer join kv_quicklogin ql on ql.ql_name = f.szla_kiall_login "
            "left outer join kv_users u on u.u_id = ql.ql_uid "
            "left outer join kv_szla_fej pe on pe.szla_id = f.szla_elozmeny and f.szla_elozmeny <> 0 "
            "left outer join kv_szla_fej ko on ko.szla_id = f.szla_kovetkezmeny and f.szla_kovetkezmeny <> 0 "
            "where f.szla_id = ?")
            .arg(eredeti, hiteles, storno, stornozott, elozmeny, kovetkez,
                 translatedName(QStringLiteral("fm.fiz_mod"), QStringLiteral("fm.fiz_fix")),
                 translatedName(QStringLiteral("tp.tipus_nev"), QStringLiteral("tp.tipus_fix"))),
        {languageCode, languageCode, languageCode, languageCode, languageCode, languageCode, languageCode,
         languageCode, invoiceId});
}

// ---- Saving --------------------------------------------------------------------------------------------

QString InvoiceService::HeaderRefusal(const InvoiceHeader& h) {
    // Returns the message key of the first thing that is missing, so the order of the tests
    // decides which message the user sees. An empty result means the header is accepted.
    if (h.typeId == 0)
        return QStringLiteral("sze_tip");
    if (h.paymentMode == 0)
        return QStringLiteral("sze_fm");
    if (!h.issue.isValid())
        return QStringLiteral("sze_kelt");
    if (!h.fulfilment.isValid())
        return QStringLiteral("sze_telj");
    if (!h.due.isValid())
        return QStringLiteral("sze_fizh");
    if (h.buyerName.isEmpty())
        return QStringLiteral("sze_vevo");
    if (h.buyerAddress.isEmpty())
        return QStringLiteral("sze_cim");
    return QString();
}

QString InvoiceService::BuyerRefusal(const InvoiceHeader& h) {
    // A fund needs both a client and a member code, and a client needs a fund. With neither fund
    // nor client the buyer is accepted, and a member code alone is not refused.
    if (h.fundId != 0 && (h.clientId == 0 || h.memberCode.isEmpty()))
        return QStringLiteral("sze_ep");
    if (h.fundId == 0 && h.clientId != 0)
        return QStringLiteral("sze_nep");
    return QString();
}

QVariantList InvoiceService::headerValues(const InvoiceHeader& h) const {
    // The order of these 15 values is shared by the insert in saveNew and the update in
    // saveExisting, so a change here must be made in both statements. Each caller appends one more
    // value: the club for the insert, the invoice id for the update.
    return {h.typeId,
            h.fundId,
            h.paymentMode,
            DateToYMD(h.issue),
            DateToYMD(h.fulfilment),
            DateToYMD(h.due),
            h.clientId,
            text(h.buyerName),
            text(h.clientName),
            text(h.memberCode),
            text(h.buyerAddress),
            text(h.buyerAccount),
            text(h.remark),
            text(m_desk.login),
            text(m_desk.workstation)};
}

// Saves a new invoice from the staged lines when the id is 0, else changes the header of an
// existing one. The checks go from header to lines to printing to buyer, and the first refusal is
// returned before a write. They run without locks, so what could change meanwhile is tested again
// inside the transaction.
SaveResult InvoiceService::SaveInvoice(int invoiceId, const InvoiceHeader& h) {
    SaveResult r;
    r.invoiceId = invoiceId;
    r.messageKey = HeaderRefusal(h);
    if (!r.messageKey.isEmpty())
        return r;
    const int lines = LineCount(invoiceId);
    if (lines < 0) {
        r.error = m_db.error();
        return r;
    }
    if (lines == 0) {
        r.messageKey = QStringLiteral("sze_1tet");
        return r;
    }
    // An invoice with a counted print run can no longer be changed. A new one has no header row
    // yet, so there is nothing to read.
    if (invoiceId != 0) {
        m_db.clearError();
        if (!m_db.select(Sql(QStringLiteral("select szla_ossz_print from kv_szla_fej where szla_id = ?"),
                             {invoiceId}))) {
            r.error = m_db.error();
            return r;
        }
        if (m_db.q().toInt(QStringLiteral("szla_ossz_print")) != 0) {
            r.messageKey = QStringLiteral("sze_apsz");
            return r;
        }
    }
    r.messageKey = BuyerRefusal(h);
    if (!r.messageKey.isEmpty())
        return r;

    // A changed invoice keeps its number, so this path needs no counter and no numbered unit.
    if (invoiceId != 0) {
        saveExisting(invoiceId, h, &r);
        return r;
    }
    return numberedUnit([&](Transaction& unit, SaveResult* out) { return saveNew(unit, h, out); });
}

// Runs the work in a transaction that can give a number and turns its outcome into one result. The
// work fills in a refusal or the new id and number, and returns false to have its writes undone.
SaveResult InvoiceService::numberedUnit(const std::function<bool(Transaction&, SaveResult*)>& work) {
    SaveResult r;
    QString error;
    const bool ok = RunNumberedUnit(
        [&](Transaction& unit) {
            // The work may run a second time after a missing counter was made, so what the first
            // try left in the result is dropped.
            r = SaveResult();
            return work(unit, &r);
        },
        error);
    if (ok) {
        r.ok = true;
        return r;
    }
    // Nothing was written: only the refusal, or the failure, is left to say.
    SaveResult failed;
    // The id and number are not copied, because the rows they name were rolled back.
    failed.messageKey = r.messageKey;
    failed.refusedItem = r.refusedItem;
    // A refusal is reported without an error text. An invoiceId of -1 is the sign of copyUnit that
    // the invoice does not exist, and then both stay empty.
    if (failed.messageKey.isEmpty() && r.invoiceId >= 0)
        failed.error = error.isEmpty() ? m_db.error() : error;
    return failed;
}

bool InvoiceService::insertedHeader(int* id) {
    *id = m_db.lastInsertId();
    if (*id != 0)
        return true;
    // An id of 0 without an error would end the unit with nothing to report, so a text is set
    // here.
    if (m_db.error().isEmpty())
        m_db.setError(QStringLiteral("The new invoice's id could not be read"));
    return false;
}

// Sets or clears the invoice mark of the items. A value of 0 or more in onlyOf limits the change
// to items held by that invoice: with invoiceId 0 and onlyOf 12, the items of invoice 12 are freed
// and those held by others stay as they are. A negative value leaves that condition out.
bool InvoiceService::markItems(const QString& table, const QList<int>& items, int invoiceId, int onlyOf) {
    if (items.isEmpty())
        return true;
    Sql q(QStringLiteral("update %1 set b_szamla = ? where b_id in (%2)").arg(table, marks(items.size())),
          QVariantList{invoiceId} + variants(items));
    if (onlyOf >= 0)
        q.append(Sql(QStringLiteral(" and b_szamla = ?"), {onlyOf}));
    return m_db.modify(q);
}

bool InvoiceService::numberInvoice(int series, int invoiceId, SaveResult* r) {
    // The number last, so that the series stays locked for the shortest time.
    const int number = AllocateInvoiceNumber(series, invoiceId);
    // AllocateInvoiceNumber has left its reason in m_db, so nothing is put in the result;
    // returning false undoes the whole unit.
    if (number == 0)
        return false;
    r->invoiceId = invoiceId;
    r->number = number;
    return true;
}

// Locks the items until the transaction ends and refuses when one is held by an invoice other than
// holder. The lock is what makes the test hold until markItems runs, so both belong in the same
// transaction. When heads is given, it also collects the sales the lines belong to.
bool InvoiceService::lockItems(const QString& table, const QList<int>& ids, const QString& refusalKey,
                               SaveResult* r, QList<int>* heads, int holder) {
    if (ids.isEmpty())
        return true;
    // Locked in the order of their ids, so that two desks wait for each other rather than deadlock.
    const QString columns =
        heads ? QStringLiteral("b_id, b_szamla, b_head") : QStringLiteral("b_id, b_szamla");
    if (!m_db.select(Sql(QStringLiteral("select %1 from %2 where b_id in (%3) order by b_id for update")
                             .arg(columns, table, marks(ids.size())),
                         variants(ids)))) {
        // When none of the items exists any more, the error is empty and the result is true, so
        // missing items do not stop the invoice.
        r->error = m_db.error();
        return m_db.error().isEmpty();
    }
    const DataSet& q = m_db.q();
    for (int row = 0; row < q.recordCount(); ++row) {
        const int invoice = q.valueAt(row, QStringLiteral("b_szamla")).toInt();
        // A mark of 0 is free, and a mark equal to holder is the invoice being copied. As the rows
        // come in the order of b_id, the refused item is the lowest one that is taken.
        if (invoice != 0 && invoice != holder) {
            r->messageKey = refusalKey;
            r->refusedItem = q.valueAt(row, QStringLiteral("b_id")).toInt();
            return false;
        }
        if (heads) {
            // Several lines can belong to one sale; its head is kept once.
            const int head = q.valueAt(row, QStringLiteral("b_head")).toInt();
            if (!heads->contains(head))
                heads->append(head);
        }
    }
    return true;
}

// Writes the invoice in a fixed order: read the series, lock the staged lines, lock their items,
// insert the header, attach the lines, mark the items and sales, take the number. Each step needs
// the ones before it, and a false from any of them leaves the transaction to be undone.
bool InvoiceService::saveNew(Transaction&, const InvoiceHeader& h, SaveResult* r) {
    m_db.clearError();
    // The series is the type's as it stands now.
    if (!m_db.select(Sql(QStringLiteral("select tipus_sorszamoszto from kv_szla_tipus where tipus_id = ?"),
                         {h.typeId}))) {
        // An empty error means that the type has gone, which is told as a missing type; a real
        // failure keeps its text in m_db.
        if (m_db.error().isEmpty())
            r->messageKey = QStringLiteral("sze_tip");
        return false;
    }
    // Copied now, because the next select replaces the row.
    const int series = m_db.q().toInt(QStringLiteral("tipus_sorszamoszto"));

    // The staged lines, locked: what another window of this desk stages or deletes meanwhile waits.
    Sql lines(QStringLiteral("select a_tetel_tipus, a_tetel_kod from kv_szla_tetelek where "));
    lines.append(stagedCondition());
    lines.append(Sql(QStringLiteral(" for update")));
    if (!m_db.select(lines)) {
        // SaveInvoice did count the lines, but without a lock, so they can have been deleted since
        // then.
        if (m_db.error().isEmpty())
            r->messageKey = QStringLiteral("sze_1tet");
        return false;
    }
    QList<int> passes, saleLines;
    // The key is the pair of type and item, since a pass and a buffet line may have the same id.
    // Two windows of one desk can both have staged an item after each found it free, and this is
    // where that is caught.
    QSet<std::pair<int, int>> seen;
    for (int row = 0; row < m_db.q().recordCount(); ++row) {
        const int type = m_db.q().valueAt(row, QStringLiteral("a_tetel_tipus")).toInt();
        const int item = m_db.q().valueAt(row, QStringLiteral("a_tetel_kod")).toInt();
        if (seen.contains({type, item})) {
            r->messageKey = QStringLiteral("szla_dupl");
            r->refusedItem = item;
            return false;
        }
        seen.insert({type, item});
        if (type == InvoiceLineType::Pass)
            passes << item;
        else if (type == InvoiceLineType::Buffet)
            saleLines << item;
    }
    // The two lists are locked in a fixed order, passes before buffet lines, as copyUnit does when
    // it makes a copy, so these units do not take the two tables crosswise.
    std::sort(passes.begin(), passes.end());
    std::sort(saleLines.begin(), saleLines.end());
    QList<int> sales;
    if (!lockItems(QStringLiteral("kv_berletek"), passes, QStringLiteral("szla_ber"), r) ||
        !lockItems(QStringLiteral("kv_bufe"), saleLines, QStringLiteral("szla_buf"), r, &sales))
        return false;

    QVariantList values = headerValues(h);
    // The club is the 16th value and follows the workstation in the column list. The invoice
    // number and the print count start at 0; the number is filled in at the end.
    values << m_desk.clubId;
    if (!m_db.insert(
            Sql(QStringLiteral("insert into kv_szla_fej (szla_id, szla_tipus_id, szla_epid, szla_fiz_mod, "
                               "szla_kelt, szla_telj, szla_hat, szla_vevo_id, szla_vevo_cegnev, "
                               "szla_vevo_ugyfelnev, szla_vevo_ugyfelkod, szla_vevo_ugyfelcim, "
                               "szla_vevo_szlsz, szla_megj, szla_kiall_login, szla_workstation, "
                               "kv_klubid, szla_szam, szla_print) "
                               "values (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                values)))
        return false;
    int id = 0;
    if (!insertedHeader(&id))
        return false;
    // Uses the condition the lines were locked with, so the same rows are attached. It has to
    // follow the insert of the header, whose id it needs, and afterwards the lines no longer count
    // as staged.
    Sql attach(QStringLiteral("update kv_szla_tetelek set a_tetel_fej_id = ? where "), {id});
    attach.append(stagedCondition());
    if (!m_db.modify(attach))
        return false;
    // No holder is tested here: lockItems found these items free, and its locks are still held.
    if (!markItems(QStringLiteral("kv_berletek"), passes, id) ||
        !markItems(QStringLiteral("kv_bufe"), saleLines, id))
        return false;
    // Every sale of the lines is marked; a sale already marked by an invoice of some of its other lines
    // keeps that one.
    if (!sales.isEmpty() &&
        !m_db.modify(
            Sql(QStringLiteral("update kv_bufehead set bh_szamla = ? where bh_id in (%1) and bh_szamla = 0")
                    .arg(marks(sales.size())),
                QVariantList{id} + variants(sales))))
        return false;
    return numberInvoice(series, id, r);
}

// Rewrites the header only; lines, item marks and the number stay as they are. Since the number
// belongs to a series, a new type is accepted only when it uses that same series.
bool InvoiceService::saveExisting(int invoiceId, const InvoiceHeader& h, SaveResult* r) {
    QString error;
    const bool ok = RunInTransaction(
        m_db.connection(),
        [&](Transaction&) {
            // Cleared inside the work, so that each run of it starts without an old refusal.
            r->messageKey.clear();
            m_db.clearError();
            // The row locked first: a print elsewhere since the check above makes it unchangeable.
            if (!m_db.select(
                    Sql(QStringLiteral("select szla_ossz_print, szla_tipus_id from kv_szla_fej where "
                                       "szla_id = ? for update"),
                        {invoiceId})))
                return false;
            if (m_db.q().toInt(QStringLiteral("szla_ossz_print")) != 0) {
                r->messageKey = QStringLiteral("sze_apsz");
                return false;
            }
            // Kept in a local because the next select replaces the locked row.
            const int oldType = m_db.q().toInt(QStringLiteral("szla_tipus_id"));
            // The series its number was taken in (the old type's, for an invoice without a number row).
            if (!m_db.select(
                    Sql(QStringLiteral("select (select szla_sz_sorszamtip from kv_szla_szam where "
                                       "szla_sz_szla_id = ? order by szla_sz_id limit 1) as given, "
                                       "(select tipus_sorszamoszto from kv_szla_tipus where tipus_id = ?) "
                                       "as oldseries, (select tipus_sorszamoszto from kv_szla_tipus where "
                                       "tipus_id = ?) as newseries"),
                        {invoiceId, oldType, h.typeId})))
                return false;
            const DataSet& q = m_db.q();
            // Each of the three values comes from its own subquery, so there is a row even when
            // the new type does not exist; null then tells that.
            if (q.isNull(QStringLiteral("newseries"))) {
                r->messageKey = QStringLiteral("sze_tip");
                return false;
            }
            const int series = q.isNull(QStringLiteral("given")) ? q.toInt(QStringLiteral("oldseries"))
                                                                 : q.toInt(QStringLiteral("given"));
            // With a number taken in series 2, a change to another type of series 2 passes and a
            // change to a type of series 3 is refused. Otherwise the number would stand under a
            // type that counts in another series.
            if (q.toInt(QStringLiteral("newseries")) != series) {
                r->messageKey = QStringLiteral("sze_sorv");
                return false;
            }
            QVariantList values = headerValues(h);
            // The invoice id comes last because the where clause follows the columns.
            values << invoiceId;
            return m_db.modify(
                Sql(QStringLiteral("update kv_szla_fej set szla_tipus_id = ?, szla_epid = ?, "
                                   "szla_fiz_mod = ?, szla_kelt = ?, szla_telj = ?, szla_hat = ?, "
                                   "szla_vevo_id = ?, szla_vevo_cegnev = ?, szla_vevo_ugyfelnev = ?, "
                                   "szla_vevo_ugyfelkod = ?, szla_vevo_ugyfelcim = ?, "
                                   "szla_vevo_szlsz = ?, szla_megj = ?, szla_kiall_login = ?, "
                                   "szla_workstation = ? where szla_id = ?"),
                    values));
        },
        error);
    if (!ok) {
        // A refusal is no failure, so it goes back without an error text.
        if (r->messageKey.isEmpty())
            r->error = error.isEmpty() ? m_db.error() : error;
        return false;
    }
    r->ok = true;
    return true;
}

// ---- Numbers -------------------------------------------------------------------------------------------

int InvoiceService::AllocateInvoiceNumber(int series, int invoiceId) {
    m_missingSeries = -1;
    // The lock on the counter lasts only as long as the transaction. Outside one it would end with
    // the select, and two desks could read the same last number.
    if (m_db.connection().transactionDepth() == 0) {
        m_db.setError(QStringLiteral("An invoice number is given only inside a unit of work"));
        return 0;
    }
    if (!m_db.select(Sql(QStringLiteral("select szs_utolso from kv_szla_sorozat where szs_sorszamtip = ? and "
                                        "kv_klubid = ? for update"),
                         {series, m_desk.clubId}))) {
        // A missing counter is noted for RunNumberedUnit, which makes the row once this unit has
        // been undone and then tries again. The error text is seen if that does not help.
        if (m_db.error().isEmpty()) {
            m_missingSeries = series;
            m_db.setError(QStringLiteral("The numbering series %1 of club %2 has no counter")
                              .arg(series)
                              .arg(m_desk.clubId));
        }
        return 0;
    }
    // With 41 as the last number this gives 42. Another desk waits at the select above until this
    // unit ends, then goes on from 42, or from 41 if the unit was undone, so an undone unit leaves
    // no gap.
    const int number = m_db.q().toInt(QStringLiteral("szs_utolso")) + 1;
    if (!m_db.modify(
            Sql(QStringLiteral("update kv_szla_sorozat set szs_utolso = ? where szs_sorszamtip = ? and "
                               "kv_klubid = ?"),
                {number, series, m_desk.clubId})) ||
        !m_db.insert(
            Sql(QStringLiteral("insert into kv_szla_szam (szla_sz_id, szla_sz_szam, szla_sz_sorszamtip, "
                               "kv_klubid, szla_sz_szla_id) values (0, ?, ?, ?, ?)"),
                {number, series, m_desk.clubId, invoiceId})) ||
        !m_db.modify(Sql(QStringLiteral("update kv_szla_fej set szla_szam = ? where szla_id = ?"),
                         {number, invoiceId})))
        return 0;
    return number;
}

// Starts the counter at the highest number already given, so existing numbers are not repeated;
// with none it starts at 0 and the first number is 1. The ignore lets a row that another desk has
// made meanwhile stand as it is.
bool InvoiceService::EnsureCounter(int series) {
    m_db.clearError();
    return m_db.insert(
        Sql(QStringLiteral("insert ignore into kv_szla_sorozat (szs_sorszamtip, kv_klubid, szs_utolso) "
                           "select ?, ?, ifnull(max(szla_sz_szam), 0) from kv_szla_szam where "
                           "szla_sz_sorszamtip = ? and kv_klubid = ?"),
            {series, m_desk.clubId, series, m_desk.clubId}));
}

// Tries the work at most twice. The second try comes only when the first found no counter row; the
// counter is made between the two, outside the undone unit. Because of this the work must be able
// to start afresh, as the reset in numberedUnit provides.
bool InvoiceService::RunNumberedUnit(const std::function<bool(Transaction&)>& work, QString& error) {
    for (int attempt = 0;; ++attempt) {
        m_missingSeries = -1;
        if (RunInTransaction(m_db.connection(), work, error))
            return true;
        // A failure for another reason, or a counter still missing at the second try, is final.
        if (m_missingSeries < 0 || attempt > 0)
            return false;
        if (!EnsureCounter(m_missingSeries)) {
            error = m_db.error();
            return false;
        }
    }
}

// Shows the number that would come next without taking it. Nothing is locked, so another desk may
// get it first, and it must not be stored as an invoice's number. Without a counter row it is
// worked out from the highest given number, as EnsureCounter would do; 0 means the read failed.
int InvoiceService::NextCounter(int series) {
    m_db.clearError();
    if (!m_db.select(
            Sql(QStringLiteral("select ifnull((select szs_utolso from kv_szla_sorozat where "
                               "szs_sorszamtip = ? and kv_klubid = ?), (select ifnull(max(szla_sz_szam), 0) "
                               "from kv_szla_szam where szla_sz_sorszamtip = ? and kv_klubid = ?)) + 1 as n"),
                {series, m_desk.clubId, series, m_desk.clubId})))
        return 0;
    return m_db.q().toInt(QStringLiteral("n"));
}

// ---- Printing ------------------------------------------------------------------------------------------

bool InvoiceService::countUnit(const Sql& statement) {
    QString error;
    const bool ok = RunInTransaction(
        m_db.connection(),
        [&](Transaction&) {
            m_db.clearError();
            return m_db.modify(statement);
        },
        error);
    // An error of the statement itself is kept; the transaction's text is used only when there is
    // none, such as when the failure was not in the statement.
    if (!ok && m_db.error().isEmpty())
        m_db.setError(error);
    return ok;
}

bool InvoiceService::CountPrintedCopy(int invoiceId) {
    // The addition is done in the database, so two copies counted at the same time both count.
    return countUnit(Sql(
        QStringLiteral("update kv_szla_fej set szla_print = szla_print + 1 where szla_id = ?"), {invoiceId}));
}

bool InvoiceService::CountPrintRun(int invoiceId) {
    // After this the count is no longer 0, so SaveInvoice refuses further changes to the invoice
    // and StartCertifiedRun becomes possible.
    return countUnit(Sql(QStringLiteral("update kv_szla_fej set szla_ossz_print = szla_ossz_print + 1 where "
                                        "szla_id = ?"),
                         {invoiceId}));
}

// Begins a run of certified copies, which is possible only after an earlier run was counted. The
// update tests and counts in one statement, so no print can come between the two. An unknown
// invoice gives an empty result without a message.
CertifiedRun InvoiceService::StartCertifiedRun(int invoiceId) {
    CertifiedRun run;
    QString error;
    const bool ok = RunInTransaction(
        m_db.connection(),
        [&](Transaction&) {
            run = CertifiedRun();
            m_db.clearError();
            if (!m_db.modify(
                    Sql(QStringLiteral("update kv_szla_fej set szla_print = 0, szla_ossz_print = "
                                       "szla_ossz_print + 1 where szla_id = ? and szla_ossz_print > 0"),
                        {invoiceId})))
                return false;
            // Read before the select, which is another statement and could replace the number of
            // affected rows.
            const bool started = m_db.rowsAffected() > 0;
            if (!m_db.select(Sql(QStringLiteral("select szla_ossz_print from kv_szla_fej where szla_id = ?"),
                                 {invoiceId})))
                return m_db.error().isEmpty(); // no such invoice: nothing to do
            if (!started) {
                run.messageKey = QStringLiteral("sze_opsz");
                return true;
            }
            // The first run was the original's, so it is not counted: a total raised from 1 to 2
            // gives run 1, the same number HeaderSql writes in the copy text.
            run.run = m_db.q().toInt(QStringLiteral("szla_ossz_print")) - 1;
            return true;
        },
        error);
    // A failure replaces whatever the work had filled in, so no run number is left from an undone
    // update.
    if (!ok)
        run = CertifiedRun{0, QString(), error.isEmpty() ? m_db.error() : error};
    return run;
}

// ---- Storno and copies ---------------------------------------------------------------------------------

SaveResult InvoiceService::CopyInvoice(int invoiceId, int sign) {
    if (invoiceId == 0)
        return SaveResult();
    sign = sign < 0 ? -1 : 1;
    return numberedUnit([&](Transaction&, SaveResult* r) { return copyUnit(invoiceId, sign, r); });
}

// Makes the new invoice from the old one's rows: header, lines, links between the two, item marks
// and, last, the number. A storno takes the quantities back and frees the items; a copy takes the
// items over.
bool InvoiceService::copyUnit(int invoiceId, int sign, SaveResult* r) {
    m_db.clearError();
    // The old invoice locked: a second desk's storno or copy of it waits here and then finds its links.
    if (!m_db.select(Sql(QStringLiteral("select szla_tipus_id, szla_elozmeny, szla_kovetkezmeny from "
                                        "kv_szla_fej where szla_id = ? for update"),
                         {invoiceId}))) {
        // The -1 tells numberedUnit to return neither a message nor an error.
        if (m_db.error().isEmpty())
            r->invoiceId = -1; // no such invoice: nothing to say
        return false;
    }
    const int type = m_db.q().toInt(QStringLiteral("szla_tipus_id"));
    const bool linked = m_db.q().toInt(QStringLiteral("szla_elozmeny")) != 0 ||
                        m_db.q().toInt(QStringLiteral("szla_kovetkezmeny")) != 0;
    // An invoice that already has a predecessor or a successor cannot be reversed. This stops a
    // second storno, and also the storno of a storno or of a copy. A copy may still be made of a
    // linked invoice.
    if (sign < 0 && linked) {
        r->messageKey = QStringLiteral("szla_strnem");
        return false;
    }
    if (!m_db.select(
            Sql(QStringLiteral("select tipus_sorszamoszto from kv_szla_tipus where tipus_id = ?"), {type}))) {
        if (m_db.error().isEmpty())
            r->messageKey = QStringLiteral("sze_tip");
        return false;
    }
    // The series is that of the type as it is now, not the one the old number was taken in.
    const int series = m_db.q().toInt(QStringLiteral("tipus_sorszamoszto"));

    // The items of the old invoice's lines.
    if (!m_db.select(Sql(QStringLiteral("select a_tetel_tipus, a_tetel_kod from kv_szla_tetelek where "
                                        "a_tetel_fej_id = ?"),
                         {invoiceId})) &&
        !m_db.error().isEmpty())
        return false;
    // The old invoice may have no lines: a select without rows and without an error was let
    // through, and both lists stay empty.
    QList<int> passes, saleLines;
    for (int row = 0; row < m_db.q().recordCount(); ++row) {
        const int lineType = m_db.q().valueAt(row, QStringLiteral("a_tetel_tipus")).toInt();
        const int item = m_db.q().valueAt(row, QStringLiteral("a_tetel_kod")).toInt();
        // The reference picks the list for the line's type. A line of another type would point at
        // saleLines, but the test below keeps its item out.
        QList<int>& items = lineType == InvoiceLineType::Pass ? passes : saleLines;
        if ((lineType == InvoiceLineType::Pass || lineType == InvoiceLineType::Buffet) &&
            !items.contains(item))
            items << item;
    }
    std::sort(passes.begin(), passes.end());
    std::sort(saleLines.begin(), saleLines.end());
    // A copy holds the items of its lines: none may be held by another invoice than the copied one.
    if (sign > 0 &&
        (!lockItems(QStringLiteral("kv_berletek"), passes, QStringLiteral("szla_ber"), r, nullptr,
                    invoiceId) ||
         !lockItems(QStringLiteral("kv_bufe"), saleLines, QStringLiteral("szla_buf"), r, nullptr, invoiceId)))
        return false;

    // The buyer, type and payment method are taken over, while the three dates become the current
    // time and the login, workstation and club those of this desk. State 1 marks a storno, 0 a
    // copy, and szla_elozmeny points back at the old invoice.
    if (!m_db.insert(Sql(
            QStringLiteral(
                "insert into kv_szla_fej (szla_id, szla_tipus_id, szla_epid, szla_fiz_mod, szla_vevo_id, "
                "szla_vevo_cegnev, szla_vevo_ugyfelnev, szla_vevo_ugyfelkod, szla_vevo_ugyfelcim, "
                "szla_vevo_szlsz, szla_megj, szla_szam, szla_kelt, szla_telj, szla_hat, szla_kiall_login, "
                "szla_workstation, szla_print, kv_klubid, szla_allapot, szla_elozmeny) "
                "select 0, szla_tipus_id, szla_epid, szla_fiz_mod, szla_vevo_id, szla_vevo_cegnev, "
                "szla_vevo_ugyfelnev, szla_vevo_ugyfelkod, szla_vevo_ugyfelcim, szla_vevo_szlsz, szla_megj, "
                "0, "
                "now(), now(), now(), ?, ?, 0, ?, ?, szla_id from kv_szla_fej where szla_id = ?"),
            {text(m_desk.login), text(m_desk.workstation), m_desk.clubId, sign < 0 ? 1 : 0, invoiceId})))
        return false;
    int id = 0;
    if (!insertedHeader(&id))
        return false;
    // The quantity is multiplied by the sign and the price and rate are kept, so 3 pieces become
    // -3 in a storno and its totals cancel those of the old invoice. Line numbers are kept too.
    if (!m_db.insert(
            Sql(QStringLiteral("insert into kv_szla_tetelek (a_tetel_id, a_tetel_fej_id, a_tetel_sorszam, "
                               "a_tetel_kod, a_tetel_tipus, a_tetel_menny, a_tetel_afa, a_tetel_ear_netto, "
                               "a_tetel_login, a_tetel_workstation, kv_klubid) "
                               "select 0, ?, a_tetel_sorszam, a_tetel_kod, a_tetel_tipus, a_tetel_menny * ?, "
                               "a_tetel_afa, a_tetel_ear_netto, ?, ?, ? from kv_szla_tetelek where "
                               "a_tetel_fej_id = ? order by a_tetel_sorszam, a_tetel_id"),
                {id, sign, text(m_desk.login), text(m_desk.workstation), m_desk.clubId, invoiceId})))
        return false;

    // Both branches are chains that stop at the first failure, whose false undoes the unit. Items
    // are freed only where this invoice still holds them, so a mark of another invoice is not
    // lost.
    if (sign < 0) {
        // The reversed invoice points at its storno, and its items may be invoiced again.
        return m_db.modify(
                   Sql(QStringLiteral("update kv_szla_fej set szla_allapot = 2, szla_kovetkezmeny = ? "
                                      "where szla_id = ?"),
                       {id, invoiceId})) &&
               markItems(QStringLiteral("kv_berletek"), passes, 0, invoiceId) &&
               markItems(QStringLiteral("kv_bufe"), saleLines, 0, invoiceId) && numberInvoice(series, id, r);
    }
    // The copy holds the items; it is the old invoice's successor only while that has none.
    return m_db.modify(
               Sql(QStringLiteral("update kv_szla_fej set szla_kovetkezmeny = ? where szla_id = ? and "
                                  "szla_kovetkezmeny = 0"),
                   {id, invoiceId})) &&
           markItems(QStringLiteral("kv_berletek"), passes, id) &&
           markItems(QStringLiteral("kv_bufe"), saleLines, id) && numberInvoice(series, id, r);
}

// ---- The invoice list ------------------------------------------------------------------------------------

Sql InvoiceService::InvoiceListSql(const InvoiceListFilter& f, const QString& languageCode) {
    // The always true "1 = 1" lets each filter begin with "and". The lines are joined for the
    // gross sum, so the rows are grouped back to one for each invoice; one without lines stays in
    // the list with a null sum. An empty member code is shown as '0'.
    Sql q(QStringLiteral(
              "select f.szla_id, f.szla_tipus_id, f.szla_epid, f.szla_szam, f.szla_fiz_mod, f.szla_kelt, "
              "f.szla_telj, f.szla_hat, f.szla_vevo_id, f.szla_vevo_cegnev, f.szla_vevo_ugyfelnev, "
              "f.szla_vevo_ugyfelkod, f.szla_vevo_ugyfelcim, f.szla_vevo_szlsz, f.szla_kiall_login, "
              "f.szla_megj, f.szla_workstation, f.szla_print, f.kv_klubid, f.szla_allapot, f.szla_elozmeny, "
              "f.szla_kovetkezmeny, %1 as tipus_nev, "
              "round(sum(t.a_tetel_ear_netto * t.a_tetel_menny * (1 + t.a_tetel_afa)), 0) as brutto, "
              "ifnull(nullif(f.szla_vevo_ugyfelkod, ''), '0') as ugyfid, "
              "ifnull(f.szla_vevo_ugyfelnev, '') as ugyfn "
              "from kv_szla_fej f "
              "left outer join kv_szla_tipus tp on tp.tipus_id = f.szla_tipus_id "
              "left outer join kv_szla_tetelek t on t.a_tetel_fej_id = f.szla_id where 1 = 1")
              .arg(translatedName(QStringLiteral("tp.tipus_nev"), QStringLiteral("tp.tipus_fix"))),
          {languageCode});
    // The period counts only when both ends are valid; with one end missing no date filter is
    // applied. Both ends are included.
    if (f.from.isValid() && f.to.isValid())
        q.append(Sql(QStringLiteral(" and f.szla_kelt between ? and ?"), {f.from, f.to}));
    // Here and in the filters below, 0 means that the user set no such filter.
    if (f.typeId != 0)
        q.append(Sql(QStringLiteral(" and f.szla_tipus_id = ?"), {f.typeId}));
    if (f.paymentMode != 0)
        q.append(Sql(QStringLiteral(" and f.szla_fiz_mod = ?"), {f.paymentMode}));
    // The number is matched as a part of the text: 12 becomes "%12%" and finds 12, 112 and 1205.
    if (f.number != 0)
        q.append(Sql(QStringLiteral(" and f.szla_szam like ?"), {QStringLiteral("%%1%").arg(f.number)}));
    // Invoices of different series can have the same number, so the id settles their order, the
    // newer one first.
    q.append(Sql(QStringLiteral(" group by f.szla_id order by f.szla_szam desc, f.szla_id desc")));
    return q;
}
