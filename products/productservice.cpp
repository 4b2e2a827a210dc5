/*
 * Builds the product lists as statements for the caller to run, and carries out the single-row
 * reads and the writes itself through m_db. The operations that use m_db clear its error first, so
 * lastError() speaks of the latest one. SaveProduct checks the form, then writes inside a
 * transaction that may run its body again after a lost connection. Refusals come back as message
 * keys, database failures as error text. Deletes and toggles hand their tables and statements to
 * the shared helpers GuardedDelete and ToggleRow.
 */
#include "productservice.h"

#include "clientutil.h"
#include "dataset.h"
#include "dbconnection.h"
#include "myutil.h"
#include "sqlhelpers.h"
#include "transaction.h"

// Besides sales and stock, the guard covers the prices: a product that has nothing but a row in
// kv_cikkarak still counts as referred to. IsReferenced and DeleteProduct share this list, so a
// new table added here reaches both.
const QList<RefColumn> ProductRefTables = {
    {"kv_bufe", "b_cikk"},         {"kv_bufe_temp", "bt_cikk"},         {"kv_raktmenny", "rm_cikk"},
    {"kv_cikkarak", "car_cikk"},   {"kv_standelteres", "ste_cikkid"},   {"kv_bevetelezes", "be_cikk"},
    {"kv_bevet_temp", "bet_cikk"}, {"kv_kiadott_termekek", "kit_cikk"}, {"kv_kiadhato", "ka_cid"},
    {"kv_tm_tetel", "tmt_cikkid"},
};

namespace {
// A whole number typed into an edit; 0 when it is not one.
int wholeNumber(const QString& text) {
    // Blanks around the number are dropped, so " 7 " gives 7, while "7.5", "12a" and a number too
    // large for an int give 0. ValidateProduct relies on this to refuse a required id that is no
    // number.
    return text.trimmed().toInt();
}

// A quantity or amount typed into an edit ("1,5", "1 234.25"); 0 when it is not a number.
Money decimalNumber(const QString& text) {
    Money m;
    // A text that ParseAmount refuses gives a fresh Money, whatever m may hold by then.
    return ParseAmount(text, &m) ? m : Money();
}

// Turns a null string into an empty one, so that an empty edit is bound as a text and not as a
// null string.
QString txt(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

QString NewProductBarcode(int productId) {
    // The zeros are a prefix and not padding to a fixed width: 123 gives "000000123", two
    // characters more than the code of product 5.
    return QStringLiteral("000000") + QString::number(productId);
}

ProductService::ProductService(DbConnection& connection, const QString& languageCode)
    : m_db(connection), m_languageCode(languageCode) {}

// ---- Lists ---------------------------------------------------------------------------------------------

Sql ProductService::ProductListSql(const QString& languageCode) {
    // The left joins keep a product whose category, group, VAT or machine type row is missing. The
    // language test belongs to the join: in the where clause it would drop each product whose
    // category has no text in that language, while here IFNULL falls back to ck_name. Equal names
    // are ordered by c_id, so the order stays the same from one read to the next.
    return Sql(
        QStringLiteral(
            "select c_id, c_name, c_csid, c_kategoria, c_afa, c_vonalkod, c_icon, c_button, c_min, c_max,"
            " c_stand, c_percek, c_mach_type, c_vtsz, c_inaktiv, IFNULL(lt_text, ck_name) as ck_name,"
            " ccs_name, afa_percent, afa_text, mat_type_name, CONCAT('*', c_vonalkod, '*') as vonalkod"
            " from kv_cikk"
            " left outer join kv_cikkkat on ck_id = c_kategoria"
            " left outer join kv_lng_text on lt_code = ck_name and lt_lngcode = ?"
            " left outer join kv_cikkcsop on ccs_id = c_csid"
            " left outer join kv_afa on afa_id = c_afa"
            " left outer join kv_machine_type on mat_id = c_mach_type"
            " where c_inaktiv = 0 order by c_name asc, c_id asc"),
        {languageCode});
}

Sql ProductService::InactiveListSql(const QString& languageCode) {
    // The test on c_inaktiv is the counterpart of the one in ProductListSql, so DeactivateProduct
    // and ReactivateProduct move a product between the two lists by changing that one flag.
    return Sql(
        QStringLiteral("select c_id, c_csid, c_kategoria, c_name, c_afa, IFNULL(lt_text, ck_name) as ck_name,"
                       " ccs_name, afa_text, c_inaktiv from kv_cikk"
                       " left outer join kv_cikkkat on ck_id = c_kategoria"
                       " left outer join kv_lng_text on lt_code = ck_name and lt_lngcode = ?"
                       " left outer join kv_cikkcsop on ccs_id = c_csid"
                       " left outer join kv_afa on afa_id = c_afa"
                       " where c_inaktiv = 1 order by c_name asc, c_id asc"),
        {languageCode});
}

Sql ProductService::CategoryListSql(const QString& languageCode) {
    return Sql(QStringLiteral("select ck_id, IFNULL(lt_text, ck_name) as ck_name from kv_cikkkat"
                              " left outer join kv_lng_text on lt_code = ck_name and lt_lngcode = ?"
                              " order by ck_id"),
               {languageCode});
}

Sql ProductService::VatListSql() {
    return Sql(QStringLiteral("select afa_id, afa_percent, afa_text from kv_afa order by afa_id"));
}

Sql ProductService::PriceListSql() {
    // The left join keeps a price whose category row is missing; its ak_nev is then null.
    return Sql(QStringLiteral("select car_cikk, car_arkat, car_brutto, ak_nev from kv_cikkarak"
                              " left outer join kv_arkategoriak on ak_id = car_arkat"
                              " order by car_cikk, ak_nev, car_arkat"));
}

Sql ProductService::BarcodeListSql(int productId) {
    return Sql(QStringLiteral("select cv_id, cv_cikk_id, cv_vonalkod from kv_cikk_vonalkod"
                              " where cv_cikk_id = ? order by cv_vonalkod"),
               {productId});
}

Sql ProductService::StoreLinkListSql(int productId) {
    return Sql(QStringLiteral("select cr_id, cr_cikkid, cr_raktarid, rakt_name, cr_mozg, cr_bevet"
                              " from kv_cikk_mozg_rakt left outer join kv_raktarak on rakt_id = cr_raktarid"
                              " where cr_cikkid = ? order by rakt_name, cr_raktarid"),
               {productId});
}

// ---- Helpers of other screens -----------------------------------------------------------------------

double ProductService::NetFromGross(double gross, int vatId) {
    m_db.clearError();
    double rate = 0;
    if (m_db.select(Sql(QStringLiteral("select afa_percent from kv_afa where afa_id = ?"), {vatId})))
        rate = m_db.q().toDouble(QStringLiteral("afa_percent"));
    // The rate is used as a fraction: with afa_percent 0.25 a gross of 125 gives 100. When the
    // select gives no row the rate stays 0 and the gross comes back unchanged; lastError() then
    // tells a failed read from an unknown id.
    return gross / (1 + rate);
}

int ProductService::GetVatId(int productId) {
    m_db.clearError();
    // select is false both without a row and after a failure, so the 0 returned here has two
    // meanings; a caller that must tell them apart reads lastError(). GetMinutes, GetProductName
    // and GetLastPurchasePrice work the same way.
    if (!m_db.select(Sql(QStringLiteral("select c_afa from kv_cikk where c_id = ?"), {productId})))
        return 0;
    return m_db.q().toInt(QStringLiteral("c_afa"));
}

int ProductService::GetMinutes(int productId) {
    m_db.clearError();
    if (!m_db.select(Sql(QStringLiteral("select c_percek from kv_cikk where c_id = ?"), {productId})))
        return 0;
    return m_db.q().toInt(QStringLiteral("c_percek"));
}

QString ProductService::GetProductName(int productId) {
    m_db.clearError();
    if (!m_db.select(Sql(QStringLiteral("select c_name from kv_cikk where c_id = ?"), {productId})))
        return QString();
    return m_db.q().str(QStringLiteral("c_name"));
}

Money ProductService::GetLastPurchasePrice(int productId) {
    m_db.clearError();
    if (!m_db.select(Sql(QStringLiteral("select c_utolsobeker from kv_cikk where c_id = ?"), {productId})))
        return Money();
    return m_db.q().money(QStringLiteral("c_utolsobeker"));
}

bool ProductService::SetLastPurchasePrice(int productId, Money price) {
    m_db.clearError();
    return m_db.modify(
        Sql(QStringLiteral("update kv_cikk set c_utolsobeker = ? where c_id = ?"), {price, productId}));
}

int ProductService::FindProductByBarcode(const QString& code) {
    m_db.clearError();
    if (code.isEmpty())
        return 0;
    // The join with kv_cikk passes over the further codes of inactive products, so such a code
    // does not hide an active product that has it as its own code.
    if (m_db.select(Sql(QStringLiteral("select c_id from kv_cikk_vonalkod join kv_cikk on c_id = cv_cikk_id"
                                       " where cv_vonalkod = ? and c_inaktiv = 0 order by cv_id limit 1"),
                        {code})))
        return m_db.q().toInt(QStringLiteral("c_id"));
    // No row and a failed statement both end up here. Only the first may go on to the products'
    // own codes: after a failure the second lookup could return another product than the one whose
    // further code it is.
    if (!m_db.error().isEmpty())
        return 0;
    if (m_db.select(Sql(QStringLiteral("select c_id from kv_cikk where c_vonalkod = ? and c_inaktiv = 0"
                                       " order by c_id limit 1"),
                        {code})))
        return m_db.q().toInt(QStringLiteral("c_id"));
    return 0;
}

ProductService::StoreRestriction ProductService::GetStoreRestriction(int productId, int storeId) {
    m_db.clearError();
    StoreRestriction r;
    if (m_db.select(Sql(QStringLiteral("select cr_mozg, cr_bevet from kv_cikk_mozg_rakt"
                                       " where cr_cikkid = ? and cr_raktarid = ?"),
                        {productId, storeId}))) {
        // The flags are overwritten only when a row was read, so the defaults of StoreRestriction,
        // both 1, stand for a store without a restriction.
        r.mozg = m_db.q().toInt(QStringLiteral("cr_mozg"));
        r.bevet = m_db.q().toInt(QStringLiteral("cr_bevet"));
    }
    return r;
}

// ---- The register ------------------------------------------------------------------------------------

QString ProductService::ValidateProduct(const ProductForm& form, QString* name) {
    // A name of blanks passes: only an empty edit is refused. The capital comes before the other
    // checks, so the edit shows it even when the save is refused further on.
    const QString capitalized = CapitalizeFirst(form.name);
    if (name)
        *name = capitalized;
    if (form.name.isEmpty())
        return QStringLiteral("e_cikkname");
    // The ids are typed text, so "abc" is refused with the same key as an empty edit or "0". Only
    // the number is tested here; whether such a category exists is not looked up.
    if (wholeNumber(form.kategoria) == 0)
        return QStringLiteral("e_ckkatid");
    if (wholeNumber(form.csid) == 0)
        return QStringLiteral("e_ckcikkcs");
    if (wholeNumber(form.afa) == 0)
        return QStringLiteral("e_ckafaid");
    if (form.button.isEmpty())
        return QStringLiteral("e_cgomb");
    return QString();
}

ProductSaveResult ProductService::SaveProduct(const ProductForm& form, int clubId) {
    m_db.clearError();
    ProductSaveResult r;
    // r.name is filled even when the form is refused, so the caller can show the capitalised name
    // in either case.
    r.messageKey = ValidateProduct(form, &r.name);
    if (r.messageKey.isEmpty() && connection().readOnly())
        r.messageKey = QString::fromLatin1(ReadOnlyRefusal); // nothing of the save would be kept
    if (!r.messageKey.isEmpty())
        return r;
    const bool isNew = form.id == 0;
    // The twelve values follow the column order shared by the update and the insert. Each
    // statement appends its own last values: the update the bar code and the id, the insert the
    // club. A column added to one statement must be added at the same place in the other, or the
    // values shift.
    const QVariantList common = {wholeNumber(form.csid),
                                 wholeNumber(form.kategoria),
                                 txt(r.name),
                                 txt(form.icon),
                                 wholeNumber(form.afa),
                                 decimalNumber(form.min),
                                 decimalNumber(form.max),
                                 txt(form.button),
                                 form.stand ? 1 : 0,
                                 wholeNumber(form.percek),
                                 wholeNumber(form.machType),
                                 wholeNumber(form.vtsz)};
    // The transaction body writes to id and barcode by reference. For an update they keep the
    // form's values; for an insert they receive the new id and the code made from it, which the
    // result reports after success.
    int id = form.id;
    QString barcode = form.vonalkod;
    QString err;
    const bool ok = RunInTransaction(
        connection(),
        [&](Transaction&) {
            m_db.clearError(); // a run again after a lost connection starts clean
            // The test is on isNew and not on id: a first run of an insert may already have set id
            // before the connection was lost, and the second run must insert again instead of
            // updating a row that was not kept.
            if (!isNew) {
                QVariantList values = common;
                // c_vonalkod is written back as it stands in the form, so the form has to carry
                // the product's present code; an empty one would clear it.
                values << txt(form.vonalkod) << id;
                return m_db.modify(
                    Sql(QStringLiteral("update kv_cikk set c_csid = ?, c_kategoria = ?, c_name = ?,"
                                       " c_icon = ?, c_afa = ?, c_min = ?, c_max = ?, c_button = ?,"
                                       " c_stand = ?, c_percek = ?, c_mach_type = ?, c_vtsz = ?,"
                                       " c_vonalkod = ? where c_id = ?"),
                        values));
            }
            QVariantList values = common;
            values << clubId;
            // The bar code contains the id, which is known only after the insert. The row
            // therefore starts with an empty code and gets the real one from the update below,
            // within the same transaction.
            if (!m_db.insert(
                    Sql(QStringLiteral("insert into kv_cikk (c_id, c_csid, c_kategoria, c_name, c_icon,"
                                       " c_afa, c_min, c_max, c_button, c_stand, c_percek, c_mach_type,"
                                       " c_vtsz, kv_klubid, c_utolsobeker, c_vonalkod)"
                                       " values (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '')"),
                        values)))
                return false;
            // The id has to be read before the next statement runs on this connection. Without an
            // id no code can be made, so 0 ends the run as a failure.
            id = m_db.lastInsertId();
            if (id == 0)
                return false;
            barcode = NewProductBarcode(id);
            return m_db.modify(
                Sql(QStringLiteral("update kv_cikk set c_vonalkod = ? where c_id = ?"), {barcode, id}));
        },
        err);
    if (!ok) {
        // The text of the failed statement comes first, as it is the most exact; err serves when
        // the runner holds none, as when the insert gave no id. It is put back into the runner so
        // that lastError() and r.error agree.
        r.error = m_db.error().isEmpty() ? err : m_db.error();
        m_db.setError(r.error);
        return r;
    }
    r.ok = true;
    r.inserted = isNew;
    r.id = id;
    r.barcode = barcode;
    r.messageKey = isNew ? QStringLiteral("termek_sav") : QStringLiteral("termek_upd");
    return r;
}

bool ProductService::IsReferenced(int productId, QString* refTable) {
    return CountReferences(m_db, ProductRefTables, productId, refTable);
}

DeleteResult ProductService::DeleteProduct(int productId) {
    // The prices are among the guard's tables; the further codes and store restrictions leave with the
    // product, so that no code finds a product that is gone.
    static const GuardedRow guarded{
        QStringLiteral("kv_cikk"),
        QStringLiteral("c_id"),
        ProductRefTables,
        {{"kv_cikkarak", "car_cikk"}, {"kv_cikk_vonalkod", "cv_cikk_id"}, {"kv_cikk_mozg_rakt", "cr_cikkid"}},
        QStringLiteral("termek_del")};
    // IsReferenced is not called beforehand: the guard does the counting itself with the product's
    // row locked, so a separate check before it would add nothing to the decision.
    return GuardedDelete(m_db, guarded, productId);
}

bool ProductService::DeactivateProduct(int productId) {
    m_db.clearError();
    // On a refusal the && stops here, so the update is not sent at all. ReactivateProduct does the
    // same.
    return !RefuseOnReadOnly(m_db) &&
           m_db.modify(Sql(QStringLiteral("update kv_cikk set c_inaktiv = 1 where c_id = ?"), {productId}));
}

bool ProductService::ReactivateProduct(int productId) {
    m_db.clearError();
    return !RefuseOnReadOnly(m_db) &&
           m_db.modify(Sql(QStringLiteral("update kv_cikk set c_inaktiv = 0 where c_id = ?"), {productId}));
}

// ---- Prices, further bar codes, store restrictions ------------------------------------------------------

// The refusal of a price key without a product or a category ("" when both are there).
static QString priceKeyRefusal(int productId, int categoryId) {
    // The product is tested before the category, so with both at 0 the key is "e_ckakcid".
    // AddPrice and DeletePrice share this order.
    if (productId == 0)
        return QStringLiteral("e_ckakcid");
    if (categoryId == 0)
        return QStringLiteral("e_ckakakid");
    return QString();
}

PriceResult ProductService::AddPrice(int productId, int categoryId, Money price) {
    m_db.clearError();
    PriceResult r;
    r.messageKey = priceKeyRefusal(productId, categoryId);
    // Each test runs only while no refusal is set, so the first one found is kept. A price of 0 is
    // refused here and does not remove the price; that is done by DeletePrice.
    if (r.messageKey.isEmpty() && price.isZero())
        r.messageKey = QStringLiteral("e_ckakar");
    if (r.messageKey.isEmpty() && connection().readOnly())
        r.messageKey = QString::fromLatin1(ReadOnlyRefusal);
    if (!r.messageKey.isEmpty())
        return r;
    // One row per product and category: a second price of the pair replaces the first.
    r.ok = m_db.insert(
        Sql(QStringLiteral("insert into kv_cikkarak (car_cikk, car_arkat, car_brutto) values (?, ?, ?)"
                           " on duplicate key update car_brutto = values(car_brutto)"),
            {productId, categoryId, price}));
    r.error = m_db.error();
    // After a database failure the key is empty and r.error holds the text, while a refusal has a
    // key and no text. The caller can tell the two apart by that.
    r.messageKey = r.ok ? QStringLiteral("addck_ar") : QString();
    return r;
}

PriceResult ProductService::DeletePrice(int productId, int categoryId) {
    m_db.clearError();
    PriceResult r;
    r.messageKey = priceKeyRefusal(productId, categoryId);
    if (r.messageKey.isEmpty() && connection().readOnly())
        r.messageKey = QString::fromLatin1(ReadOnlyRefusal);
    if (!r.messageKey.isEmpty())
        return r;
    r.ok = m_db.remove(Sql(QStringLiteral("delete from kv_cikkarak where car_cikk = ? and car_arkat = ?"),
                           {productId, categoryId}));
    r.error = m_db.error();
    r.messageKey = r.ok ? QStringLiteral("delck_ar") : QString();
    return r;
}

ToggleOutcome ProductService::ToggleBarcode(int productId, const QString& code) {
    m_db.clearError();
    if (productId == 0 || code.isEmpty())
        return ToggleOutcome::Nothing;
    // The lookup is by code alone, without the product. If product 8 carries the code and it is
    // toggled for product 5, the row of product 8 is removed and product 5 gets nothing; a second
    // toggle then adds it to product 5.
    return ToggleRow(
        m_db,
        Sql(QStringLiteral("select cv_id from kv_cikk_vonalkod where cv_vonalkod = ?"
                           " order by cv_id limit 1 for update"),
            {code}),
        QStringLiteral("kv_cikk_vonalkod"), QStringLiteral("cv_id"),
        Sql(QStringLiteral("insert into kv_cikk_vonalkod (cv_id, cv_cikk_id, cv_vonalkod) values (0, ?, ?)"),
            {productId, code}));
}

ToggleOutcome ProductService::ToggleStoreRestriction(int productId, int storeId, bool moveAllowed,
                                                     bool receiveAllowed) {
    m_db.clearError();
    if (productId == 0 || storeId == 0)
        return ToggleOutcome::Nothing;
    // The flags count only when a row is added. To change an existing restriction from move
    // allowed to move refused takes two calls: the first removes the row whatever flags are given,
    // the second adds it with mozg 2.
    return ToggleRow(
        m_db,
        Sql(QStringLiteral("select cr_id from kv_cikk_mozg_rakt where cr_cikkid = ? and cr_raktarid = ?"
                           " for update"),
            {productId, storeId}),
        QStringLiteral("kv_cikk_mozg_rakt"), QStringLiteral("cr_id"),
        Sql(QStringLiteral("insert into kv_cikk_mozg_rakt (cr_id, cr_cikkid, cr_raktarid, cr_mozg,"
                           " cr_bevet) values (0, ?, ?, ?, ?)"),
            {productId, storeId, moveAllowed ? 1 : 2, receiveAllowed ? 1 : 2}));
}
