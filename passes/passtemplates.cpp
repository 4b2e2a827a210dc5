/*
 * Keeps the pass templates and their prices per category, and answers single questions about a
 * template for other code. Each writing method follows one path: clear the old error, refuse bad
 * input or a read-only database with a message key, write, then return a result holding either a
 * key or the database's text. All of them share one statement runner, so its error text and
 * current row belong to the latest statement and must be read before the next one. Saving and
 * deleting a template go through helpers that combine check and write, while a price is written or
 * removed by a single statement.
 */
#include "passtemplates.h"

#include "clientutil.h"
#include "dbconnection.h"

// Each pair names a table and its column holding a template id. IsReferenced and DeleteTemplate
// both use this list, so a new table that refers to templates has to be added here to be counted
// by either.
const QList<RefColumn> PassTemplateRefTables = {
    {"kv_berletek", "b_minta"},
    {"kv_bm_arkat", "bma_berletminta"},
};

namespace {
// Qt tells a null string from an empty one, and a null one is commonly bound as SQL NULL. This
// turns null into an empty, non-null string and leaves other text as it is.
QString txt(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}
// 07:05 becomes "0705". An invalid time becomes "0000", the same text as midnight, so the stored
// value does not tell an unset time from midnight.
QString hhmm(const QTime& t) {
    return t.isValid() ? t.toString(QStringLiteral("HHmm")) : QStringLiteral("0000");
}
// MySQL's error number for a row that breaks a unique index.
constexpr int DuplicateKey = 1062;
} // namespace

PassTemplateService::PassTemplateService(DbConnection& connection) : m_db(connection) {}

// The left joins keep a template in the list when its VAT rate, product group, type or service row
// is missing. The type's name doubles as the key of its translated text and is shown itself when
// the language has none. Without ifnull a missing bar code would make the whole concat null; with
// it the result is "**".
Sql PassTemplateService::ListSql(const QString& languageCode) {
    return Sql(QStringLiteral("select kv_berletmintak.*, afa_text, ccs_name,"
                              " concat('*', ifnull(bm_vonalkod, ''), '*') as vonalkod,"
                              " ifnull(lt_text, bmt_name) as bmt_name, c_name"
                              " from kv_berletmintak"
                              " left outer join kv_afa on afa_id = bm_afa"
                              " left outer join kv_cikkcsop on ccs_id = bm_cikkcsop"
                              " left outer join kv_bm_typ on bmt_id = bm_csoportos"
                              " left outer join kv_lng_text on lt_lngcode = ? and lt_code = bmt_name"
                              " left outer join kv_cikk on c_id = bm_vezerlo_szolg"
                              " order by bm_aktiv desc, bm_name, bm_id"),
               {languageCode});
}

// A price whose category row is gone still appears, with an empty ak_nev. The last sort column
// keeps categories of equal name in a fixed order.
Sql PassTemplateService::PriceListSql() {
    return Sql(QStringLiteral("select kv_bm_arkat.*, ak_nev from kv_bm_arkat"
                              " left outer join kv_arkategoriak on ak_id = bma_arkat"
                              " order by bma_berletminta, ak_nev, bma_arkat"));
}

// The language is tested in the join and not in a where clause, which would drop the types that
// have no text in that language.
Sql PassTemplateService::TypeListSql(const QString& languageCode) {
    return Sql(QStringLiteral("select bmt_id, ifnull(lt_text, bmt_name) as bmt_name from kv_bm_typ"
                              " left outer join kv_lng_text on lt_lngcode = ? and lt_code = bmt_name"
                              " order by bmt_id"),
               {languageCode});
}

// Works on the form alone, without the database, and stops at the first refusal. A number field
// holding "abc" counts as 0 and is refused like an empty one. One of days and occasions is enough:
// 30 days with empty occasions passes.
QString PassTemplateService::ValidateTemplate(const PassTemplateForm& form) {
    if (form.name.isEmpty())
        return QStringLiteral("e_nobmnam");
    if (WholeNumber(form.productGroup) == 0)
        return QStringLiteral("e_bmccsop");
    if (WholeNumber(form.days) == 0 && WholeNumber(form.occasions) == 0)
        return QStringLiteral("e_nobman");
    if (WholeNumber(form.vat) == 0)
        return QStringLiteral("e_nobmafa");
    if (WholeNumber(form.type) == 0)
        return QStringLiteral("e_nobmt");
    return QString();
}

// 41 gives "00000042" and 0 gives "00000001". Padding does not cut longer numbers, so 99999999
// gives the nine-digit "100000000".
QString PassTemplateService::NextBarcode(qulonglong highest) {
    return QString::number(highest + 1).rightJustified(8, QLatin1Char('0'));
}

PassTemplateSaveResult PassTemplateService::SaveTemplate(const PassTemplateForm& form, int clubId) {
    // The unit below tells "no row found" from "query failed" by the error text, so a text left by
    // an earlier call must not remain.
    m_db.clearError();
    PassTemplateSaveResult r;
    r.messageKey = ValidateTemplate(form);
    if (!r.messageKey.isEmpty())
        return r;
    if (RefuseOnReadOnly(m_db)) {
        r.messageKey = QString::fromLatin1(ReadOnlyRefusal);
        return r;
    }
    const QString typed = form.barcode.trimmed();
    // Lives outside the unit's function because that function can only return true or false, and a
    // refused code has to be told apart from a database failure afterwards. It is set again at the
    // start of the function so that it reflects that run alone.
    bool duplicate = false;
    SaveRowInUnit(m_db, r, [&] {
        duplicate = false;
        QString code = typed;
        // The maximum is taken over numbers, not text: as text "9" would beat "00000041". Codes
        // with other characters, such as "A12", are left out by the regexp.
        if (code.isEmpty()) {
            // Every template is read (and so locked): a second desk generating a code waits for
            // this unit and then sees its code.
            if (!m_db.select(
                    Sql(QStringLiteral("select max(cast(bm_vonalkod as unsigned)) as vk from kv_berletmintak"
                                       " where bm_vonalkod regexp '^[0-9]+$' for update"))) &&
                !m_db.error().isEmpty())
                return false;
            // With no numeric code in the table the maximum is NULL, which reads as 0, so the
            // first generated code is "00000001".
            code = NextBarcode(m_db.q().value(QStringLiteral("vk")).toULongLong());
        } else if (m_db.select(Sql(QStringLiteral("select bm_id from kv_berletmintak"
                                                  " where bm_vonalkod = ? and bm_id <> ? for update"),
                                   {code, form.id}))) {
            // The template's own row is excluded by its id, so saving it again with an unchanged
            // code passes. Returning true ends the unit without a write and without reporting a
            // failure.
            duplicate = true;
            return true;
        } else if (!m_db.error().isEmpty()) {
            return false;
        }
        // The values are split in two because the insert places the club id between them. The
        // update has no club column, so a template keeps the club it was created with. Both lists
        // must stay in the order of the placeholders of both statements.
        const QVariantList values = {txt(form.name),
                                     WholeNumber(form.occasions),
                                     WholeNumber(form.days),
                                     WholeNumber(form.type),
                                     WholeNumber(form.vat),
                                     code,
                                     WholeNumber(form.productGroup),
                                     form.active ? 1 : 0};
        const QVariantList rest = {WholeNumber(form.service),
                                   hhmm(form.from),
                                   hhmm(form.to),
                                   form.offPeak ? 1 : 0,
                                   form.groupBalance ? 1 : 0,
                                   form.instalment ? 1 : 0,
                                   WholeNumber(form.total),
                                   WholeNumber(form.instalmentPrice)};
        // Only the base part of the result is assigned, since SaveRegisterRow knows nothing of the
        // bar code.
        static_cast<RegisterSaveResult&>(r) = SaveRegisterRow(
            m_db, form.id,
            Sql(QStringLiteral(
                    "insert into kv_berletmintak (bm_id, bm_name, bm_alkalmak, bm_napok, bm_csoportos,"
                    " bm_afa, bm_vonalkod, bm_cikkcsop, bm_aktiv, kv_klubid, bm_vezerlo_szolg, bm_tol,"
                    " bm_ig, bm_csucsidon_kivul, bm_ucsop_egyenleg, bm_reszlet, bm_ossz_db, "
                    "bm_reszlet_ar)"
                    " values (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values + QVariantList{clubId} + rest),
            Sql(QStringLiteral("update kv_berletmintak set bm_name = ?, bm_alkalmak = ?, bm_napok = ?,"
                               " bm_csoportos = ?, bm_afa = ?, bm_vonalkod = ?, bm_cikkcsop = ?,"
                               " bm_aktiv = ?, bm_vezerlo_szolg = ?, bm_tol = ?, bm_ig = ?,"
                               " bm_csucsidon_kivul = ?, bm_ucsop_egyenleg = ?, bm_reszlet = ?,"
                               " bm_ossz_db = ?, bm_reszlet_ar = ? where bm_id = ?"),
                values + rest + QVariantList{form.id}),
            QStringLiteral("bm_save"), QStringLiteral("bm_upd"));
        r.barcode = code;
        // A code that another desk stored meanwhile: refused like a typed duplicate.
        duplicate = !r.ok && m_db.connection().lastErrorCode() == DuplicateKey;
        // A duplicate counts as handled here; the refusal is built after the unit.
        return r.ok || duplicate;
    });
    // A fresh result drops the bar code and the database's text, so the caller sees only the key
    // and the id it sent. Clearing the error keeps lastError from reporting the failed insert or
    // update as well.
    if (duplicate) {
        PassTemplateSaveResult refused;
        refused.id = form.id;
        refused.messageKey = QStringLiteral("bm_vkdup");
        m_db.clearError();
        return refused;
    }
    return r;
}

// The answer can be outdated by the time a deletion starts. DeleteTemplate therefore hands the
// same list to its own guard and does not rely on an earlier call of this.
bool PassTemplateService::IsReferenced(int templateId, QString* refTable) {
    return CountReferences(m_db, PassTemplateRefTables, templateId, refTable);
}

DeleteResult PassTemplateService::DeleteTemplate(int templateId) {
    static const GuardedRow guarded{QStringLiteral("kv_berletmintak"),
                                    QStringLiteral("bm_id"),
                                    PassTemplateRefTables,
                                    {{"kv_bm_arkat", "bma_berletminta"}},
                                    QStringLiteral("bm_del")};
    return GuardedDelete(m_db, guarded, templateId);
}

// The first failing test decides the key, and the read-only test comes last, so wrong input is
// named first. The update branch of the statement works through a unique key on template and
// category: setting 5000 and then 6000 for one pair leaves one row with 6000.
PriceResult PassTemplateService::SetPrice(int templateId, int categoryId, const QString& priceText) {
    m_db.clearError();
    PriceResult r;
    Money price;
    if (templateId == 0)
        r.messageKey = QStringLiteral("er_nobm");
    else if (categoryId == 0)
        r.messageKey = QStringLiteral("e_bmnoak");
    else if (!ParseAmount(priceText, &price) || price.isZero())
        r.messageKey = QStringLiteral("e_bmakar");
    else if (RefuseOnReadOnly(m_db))
        r.messageKey = QString::fromLatin1(ReadOnlyRefusal);
    if (!r.messageKey.isEmpty())
        return r;
    // One row per template and category, however many desks set it at once.
    r.ok = m_db.insert(
        Sql(QStringLiteral("insert into kv_bm_arkat (bma_berletminta, bma_arkat, bma_brutto)"
                           " values (?, ?, ?) on duplicate key update bma_brutto = values(bma_brutto)"),
            {templateId, categoryId, price}));
    r.error = m_db.error();
    // On a database failure the key stays empty and the reason is in the error text.
    r.messageKey = r.ok ? QStringLiteral("bmar_add") : QString();
    return r;
}

PriceResult PassTemplateService::DeletePrice(int templateId, int categoryId) {
    m_db.clearError();
    PriceResult r;
    if (templateId == 0)
        r.messageKey = QStringLiteral("er_nobm");
    else if (categoryId == 0)
        r.messageKey = QStringLiteral("e_bmnoak");
    else if (RefuseOnReadOnly(m_db))
        r.messageKey = QString::fromLatin1(ReadOnlyRefusal);
    if (!r.messageKey.isEmpty())
        return r;
    r.ok =
        m_db.remove(Sql(QStringLiteral("delete from kv_bm_arkat where bma_berletminta = ? and bma_arkat = ?"),
                        {templateId, categoryId}));
    r.error = m_db.error();
    r.messageKey = r.ok ? QStringLiteral("bmar_del") : QString();
    return r;
}

// The column name is pasted into the statement, so callers must pass a literal and never typed
// text. The result is 0 for template 0 (no query), a missing row, a NULL and a failed query; the
// error is cleared first so that lastError can tell a failure from the others.
int PassTemplateService::readInt(const char* column, int templateId) {
    m_db.clearError();
    if (templateId == 0)
        return 0;
    // The column is the program's own name; only the id is a value.
    if (!m_db.select(Sql(
            QStringLiteral("select %1 from kv_berletmintak where bm_id = ?").arg(QString::fromLatin1(column)),
            {templateId})))
        return 0;
    return m_db.q().value(0).toInt();
}

int PassTemplateService::GetVat(int templateId) {
    return readInt("bm_afa", templateId);
}

bool PassTemplateService::PayableFromGroupBalance(int templateId) {
    return readInt("bm_ucsop_egyenleg", templateId) == 1;
}

// 0 is also the stored value for "no limit", so a caller that must tell this from a missing
// template needs another check.
int PassTemplateService::GetOccasions(int templateId) {
    return readInt("bm_alkalmak", templateId);
}

int PassTemplateService::GetDays(int templateId) {
    return readInt("bm_napok", templateId);
}
