#pragma once

// The pass templates (kv_berletmintak) and their gross prices per price category (kv_bm_arkat): the
// register that the templates screen (TFR_berletmintak) keeps, and the answers the pass sale and the
// reception desk read of a template. Plain operations on a connection, without widgets.
//
// Bar codes: a template saved without one gets the highest numeric code plus one, at least eight digits
// ("00000041" and "9" are followed by "00000042"), chosen in the save's unit with the templates locked,
// so two desks saving at once get two codes; a code typed that another template carries is refused
// ("bm_vkdup"), and the unique index on bm_vonalkod stands behind both.

#include "productservice.h"
#include "registerrows.h"
#include "statementrunner.h"

#include <QList>
#include <QString>
#include <QTime>

// The tables that refer to a template, in the order its delete guard counts them: its passes, then its
// prices (which must be removed before a template without passes can go).
extern const QList<RefColumn> PassTemplateRefTables;

// The template form as typed. Numbers are whole numbers, 0 when empty or not a number.
struct PassTemplateForm {
    int id = 0;                // e_bm_id; 0 inserts a new template
    QString name;              // e_bm_name, required
    QString occasions;         // e_bm_alkalmak (0: no limit)
    QString days;              // e_bm_napok (0: no limit); not both 0
    QString type;              // e_bmtyp_id, required (kv_bm_typ)
    QString vat;               // e_bm_afaid, required
    QString barcode;           // e_bm_vonalkod; generated when empty
    QString productGroup;      // e_bm_cikkcsopid, required
    bool active = true;        // cb_bm_aktiv
    QString service;           // e_bm_szolgid: the controlled service (0: none)
    QTime from, to;            // dtp_bm_tol, dtp_bm_ig: the daily entry window
    bool offPeak = false;      // cb_csucsonkivul
    bool groupBalance = false; // cb_ucsope
    bool instalment = false;   // cb_bm_reszlet
    QString total;             // e_bm_ossz_db: how many may be sold (0: no limit)
    QString instalmentPrice;   // e_bm_reszlet_ar
};

struct PassTemplateSaveResult : RegisterSaveResult {
    QString barcode; // the template's bar code as stored
};

class PassTemplateService {
public:
    explicit PassTemplateService(DbConnection& connection);

    DbConnection& connection() const { return m_db.connection(); }
    const QString& lastError() const { return m_db.error(); }

    // bmQ: every template of every club, active ones first, by name; with afa_text, ccs_name, vonalkod
    // ("*" + code + "*", as a Code 39 font prints it), bmt_name (the type's text in the language) and
    // c_name of the controlled service.
    static Sql ListSql(const QString& languageCode);
    // bmarakQ: every price of every template with ak_nev of its category.
    static Sql PriceListSql();
    // bmtQ: the pass types with their texts in the language.
    static Sql TypeListSql(const QString& languageCode);

    // The first refusal of the form ("" when it may be saved), in this order: "e_nobmnam", "e_bmccsop",
    // "e_nobman", "e_nobmafa", "e_nobmt".
    static QString ValidateTemplate(const PassTemplateForm& form);
    // The code after the highest numeric code held: one more, left-padded with zeros to eight digits.
    static QString NextBarcode(qulonglong highest);
    // Validates, then inserts (id 0) or updates the template with its bar code (generated when
    // empty) in one unit. "bm_save" / "bm_upd"; a refusal's key; "bm_vkdup" for a code held elsewhere.
    PassTemplateSaveResult SaveTemplate(const PassTemplateForm& form, int clubId);
    // The guard: true when a pass or a price refers to the template or a count fails, *refTable naming
    // the table.
    bool IsReferenced(int templateId, QString* refTable = nullptr);
    // Deletes a template that nothing refers to: guard and deletion in one unit with the template's row
    // locked. "bm_del".
    DeleteResult DeleteTemplate(int templateId);

    // The template's gross price in the category: one row per pair, a second price replacing the
    // first, written by one statement. Refusals (shown as type 3): "er_nobm" (no template), "e_bmnoak"
    // (no category), "e_bmakar" (a price of 0 or no number). "bmar_add".
    PriceResult SetPrice(int templateId, int categoryId, const QString& priceText);
    // "bmar_del"; refusals "er_nobm", "e_bmnoak".
    PriceResult DeletePrice(int templateId, int categoryId);

    // What other screens read of a template; 0 or false without a row.
    int GetVat(int templateId);
    bool PayableFromGroupBalance(int templateId);
    int GetOccasions(int templateId);
    int GetDays(int templateId);

private:
    int readInt(const char* column, int templateId);
    StatementRunner m_db;
};
