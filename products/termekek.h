#pragma once

// The products screen (module button Shift+F8): the product list cikkQ, which is also the product list
// of the buffet and the pick list of every product field, the form of the current product, its prices
// per price category, its further bar codes and its store restrictions; and its button frame. The one
// FR_termekek instance also answers the other screens' questions about a product (VAT, minutes, name,
// last purchase price) and holds the shared lists cikkQ, cikkatQ, afaQ and ckakQ.

#include "frame.h"
#include "money.h"
#include "productservice.h"

#include <QString>
#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class PickField;
class QCheckBox;
class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TFR_termekek : public TFrameBase {
    Q_OBJECT
public:
    TFR_termekek();
    ~TFR_termekek() override;

    // Shared lists: every active product, the categories, the VAT rates, every price.
    DataSet *cikkQ, *cikkatQ, *afaQ, *ckakQ;
    // The store restrictions and further bar codes of the product in the id edit.
    DataSet *raktQ, *voncodeQ;

    KvPanel* p_termek_cim;
    QLabel *l_term_recnum, *l_term_delay, *l_ck_vonalkodreal;
    DbGrid *dbg_cikk, *dbg_cikk_ak, *dbg_cikk_raktarak;
    QLineEdit *e_cikk_id, *e_cikk_name, *e_cikk_kat, *e_cikk_katname, *e_cikk_csid, *e_cikk_csname,
        *e_cikk_afa, *e_cikk_afaname, *e_c_gomb, *e_cikk_vonalkod, *e_cikkmin, *e_cikkmax, *e_cikk_vtsz,
        *e_ckbt_id, *e_ckbt_name, *e_ckbt_percek, *e_cikk_ikon, *e_cikk_ikondir;
    QCheckBox* cb_stand;
    QPushButton* BB_IkonList;
    QLineEdit *e_cikk_akid, *e_cikk_akname, *e_cikk_ar;
    QLineEdit *e_cikk_rid, *e_cikk_rname;
    QCheckBox *cb_term_mozg, *cb_term_bev;

    // Set when the icon picker is opened: the next showing of the product is skipped, so the edits keep
    // what was typed and the icon picked.
    bool IconJustPicked = false;
    // The table that stopped the last delete ("" after a clean check).
    QString RefTable;

    // ---- Operations of other screens -------------------------------------------------------------
    double NetFromGross(double gross, int vatId);
    int GetVatId(int productId);
    int GetMinutes(int productId);
    // "" for no row or while the main form is not ready.
    QString GetProductName(int productId);
    Money GetLastPurchasePrice(int productId);
    void SetLastPurchasePrice(int productId, Money price);
    // Opens the product list, the categories, the VAT rates and the prices (at login).
    void RefreshLists();
    // A code read by the bar-code reader while this screen is shown: into the bar-code edit.
    Q_INVOKABLE void BarcodeRead(const QString& code);

    // ---- The form -----------------------------------------------------------------------------------
    // The current product into the edits (skipped once after the icon picker was opened).
    void ShowProduct();
    void ShowPrice();
    void RefreshStoreLinks();
    void RefreshBarcodes();
    void NewProduct();
    void CopyProduct();
    bool ValidateProduct();
    void SaveProduct();
    bool IsReferenced(int productId);
    // F8 after its question: deletes the product, or asks "dc_ref" and makes it inactive.
    void DeleteProduct();
    void AddPrice();
    void DeletePrice();
    void ToggleWarehouse();
    void ToggleBarcode();
    void PrintLabels();
    void OpenIconPicker();

    ProductService& Service();

protected:
    void FrameShown() override;

private:
    // Shows the service's error, if any, and returns the value.
    template <class T> T answer(T value);
    ProductForm formValues() const;
    void refresh(DataSet* list);
    void openForProduct(DataSet* list, const Sql& sql);
    void showListCounts();
    void showIcon();
    void showBarcodeText();
    bool barcodeKeyPress(QEvent* event);

    std::unique_ptr<ProductService> m_service;
    PickField *m_category, *m_group, *m_vat, *m_device, *m_priceCategory, *m_store;
};

class TFR_termekekbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_termekekbutt();

    QGroupBox* gb_termekmuv;
    QPushButton *sb_term_m1, *sb_term_m2, *sb_term_m3, *sb_term_m4, *sb_term_m5, *sb_term_m6, *sb_term_m7,
        *sb_term_m8, *sb_term_m9, *sb_term_m10, *sb_term_m11, *sb_term_m12;
};

extern TFR_termekek* FR_termekek;
extern TFR_termekekbutt* FR_termekekbutt;

// The device types of the timed device channels (mat_id, mat_type_name): the device-type screen's
// list once it is built, else a list of the products screen's own.
DataSet* DeviceTypeList();
