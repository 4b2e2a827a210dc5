#pragma once

// The products of the club (kv_cikk) and what hangs off a product: its gross price per price category
// (kv_cikkarak), its further bar codes (kv_cikk_vonalkod) and its store restrictions
// (kv_cikk_mozg_rakt). Plain operations on a connection, without widgets: the product screen
// (TFR_termekek) and the inactive-products screen call them, and so do the buffet sale, the goods
// receipt, the transfers, the stocktaking and the pass sale for the helpers they read.
//
// Every operation runs on the service's connection and thread; the database's text of a failed
// statement is left in lastError() (empty after an operation without failure). Writes of more than one
// row run in one transaction of their own, or join the caller's.

#include "money.h"
#include "registerrows.h"
#include "sql.h"
#include "statementrunner.h"

#include <QList>
#include <QString>

class DataSet;
class DbConnection;

// The ten tables that refer to a product, in the order its delete guard counts them.
extern const QList<RefColumn> ProductRefTables;

// Product categories with fixed behaviour (ck_id of kv_cikkkat).
enum ProductCategory {
    CategoryBuffet = 1,         // sold at the buffet; the service product of a pass template
    CategoryBuffetCounted = 2,  // sold at the buffet and counted at stocktaking
    CategoryLendable = 3,       // lendable item only
    CategoryBuffetLendable = 4, // sold at the buffet and lendable
};

// The bar code of a new product: "000000" followed by its id (5 gives "0000005").
QString NewProductBarcode(int productId);

// The product form as typed, saved by ProductService::SaveProduct. Numbers that are not numbers count
// as 0 without a message.
struct ProductForm {
    int id = 0;         // e_cikk_id; 0 inserts a new product
    QString name;       // e_cikk_name, required; stored with its first letter in capitals
    QString kategoria;  // e_cikk_kat, required (a category id)
    QString csid;       // e_cikk_csid, required (a product group id)
    QString afa;        // e_cikk_afa, required (a VAT id)
    QString icon;       // e_cikk_ikon: "group folder\file" under the icon folder, may be empty
    QString vonalkod;   // e_cikk_vonalkod: kept on update; a new product gets its generated code
    QString min, max;   // e_cikkmin, e_cikkmax: four decimals
    QString button;     // e_c_gomb, required
    QString vtsz;       // e_cikk_vtsz
    QString machType;   // e_ckbt_id (0: none)
    QString percek;     // e_ckbt_percek
    bool stand = false; // cb_stand
};

struct ProductSaveResult {
    bool ok = false;
    bool inserted = false;
    int id = 0;
    // "termek_sav" / "termek_upd" after a save; a validation key ("e_cikkname", "e_ckkatid",
    // "e_ckcikkcs", "e_ckafaid", "e_cgomb") when the form was refused; "db_rosave" on a read-only
    // database, which would keep nothing.
    QString messageKey;
    QString error;   // the database's text when nothing was stored
    QString name;    // the name as stored (first letter in capitals), also after a refusal
    QString barcode; // the product's own bar code after the save
};

// The outcome of a price key (F3 add, F6 remove). A refused key gives one of "e_ckakcid" (no product),
// "e_ckakakid" (no category) or "e_ckakar" (price 0, add only), shown as type 3; "db_rosave" on a
// read-only database.
struct PriceResult {
    bool ok = false;
    QString messageKey; // "addck_ar" / "delck_ar", or the refusal
    QString error;
};

class ProductService {
public:
    explicit ProductService(DbConnection& connection, const QString& languageCode = QStringLiteral("HU"));

    DbConnection& connection() const { return m_db.connection(); }
    void setLanguageCode(const QString& code) { m_languageCode = code; }
    const QString& languageCode() const { return m_languageCode; }
    const QString& lastError() const { return m_db.error(); }

    // ---- Lists ------------------------------------------------------------------------------------
    // cikkQ: every active product by name with the columns of kv_cikk but c_utolsobeker and kv_klubid,
    // ck_name (the category's text in the language), ccs_name, afa_percent, afa_text, mat_type_name and
    // vonalkod ("*" + c_vonalkod + "*", as a Code 39 font prints it).
    static Sql ProductListSql(const QString& languageCode);
    // inaktivcikkQ: the inactive products by name: c_id, c_csid, c_kategoria, c_name, c_afa, ck_name,
    // ccs_name, afa_text, c_inaktiv.
    static Sql InactiveListSql(const QString& languageCode);
    // cikkatQ: ck_id and ck_name (the text in the language) of every category.
    static Sql CategoryListSql(const QString& languageCode);
    // afaQ: every VAT rate.
    static Sql VatListSql();
    // ckakQ: every price of every product with ak_nev of its category.
    static Sql PriceListSql();
    // voncodeQ: the further bar codes of a product.
    static Sql BarcodeListSql(int productId);
    // The store restrictions of a product with rakt_name.
    static Sql StoreLinkListSql(int productId);

    // ---- Helpers of other screens -------------------------------------------------------------------
    // gross / (1 + afa_percent of the VAT id); an unknown VAT id counts as rate 0.
    double NetFromGross(double gross, int vatId);
    int GetVatId(int productId);               // c_afa; 0 without a row
    int GetMinutes(int productId);             // c_percek; 0 without a row
    QString GetProductName(int productId);     // c_name; "" without a row
    Money GetLastPurchasePrice(int productId); // c_utolsobeker; 0 without a row
    bool SetLastPurchasePrice(int productId, Money price);
    // The active product that carries the code: a further bar code first (the lowest cv_id), else a
    // product's own code (the lowest c_id). 0 when none, or for an empty code.
    int FindProductByBarcode(const QString& code);
    // The flags of the product's restriction for the store (1 allowed, 2 refused); both 1 without a
    // row.
    struct StoreRestriction {
        int mozg = 1;
        int bevet = 1;
    };
    StoreRestriction GetStoreRestriction(int productId, int storeId);

    // ---- The register -----------------------------------------------------------------------------
    // The first refusal of the form ("" when it may be saved); *name receives the name with its first
    // letter in capitals.
    static QString ValidateProduct(const ProductForm& form, QString* name = nullptr);
    // Validates, then updates (id != 0) or inserts the product. A new product and its generated bar
    // code are one unit: either both are stored or nothing is.
    ProductSaveResult SaveProduct(const ProductForm& form, int clubId);
    // Counts the rows that refer to the product, table by table; true when one does or a count fails,
    // *refTable naming that table.
    bool IsReferenced(int productId, QString* refTable = nullptr);
    // Deletes a product that nothing refers to, with its further bar codes and store restrictions: the
    // guard and the deletion run in one transaction with the product's row locked. "termek_del".
    DeleteResult DeleteProduct(int productId);
    // The answer Yes to "dc_ref": the product leaves every list. Reactivation brings it back.
    bool DeactivateProduct(int productId);
    bool ReactivateProduct(int productId);

    // ---- Prices, further bar codes, store restrictions ----------------------------------------------
    // Sets the product's price in the category (one row per pair: a second add replaces the price).
    PriceResult AddPrice(int productId, int categoryId, Money price);
    PriceResult DeletePrice(int productId, int categoryId);
    // A further bar code: removed from whichever product carries it, else added to this product.
    // Nothing for product 0 or an empty code.
    ToggleOutcome ToggleBarcode(int productId, const QString& code);
    // The product's restriction for the store: removed when there is one, else added with the flags
    // (true: 1 allowed, false: 2 refused). Nothing for product or store 0.
    ToggleOutcome ToggleStoreRestriction(int productId, int storeId, bool moveAllowed, bool receiveAllowed);

private:
    StatementRunner m_db;
    QString m_languageCode;
};
