#pragma once

// The buffet screen (module button Shift+F4, the reception desk's buffet operation, F12 of the sales
// list): the client, register and store, a product picked by touch buttons, pick lists or its bar
// code and priced for the client, the quantity, and the client's cart with its totals below. F2 (or
// Enter in the quantity) puts the item into the cart, F8 takes the line out, F12 shows the payment
// keys, whose routines here close the cart as one sale (BuffetService).

#include "buffetservice.h"
#include "frame.h"

#include <QList>
#include <memory>

class DataSet;
class DbGrid;
class PickField;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TFR_bufe : public TFrameBase {
    Q_OBJECT
public:
    TFR_bufe();
    ~TFR_bufe() override;

    DataSet* bufeQ; // every cart line of every client; the grid filters it to the client

    QLineEdit *e_bufe_kulcs, *e_bufe_uid, *e_bufe_uname, *e_buf_penzid, *e_buf_penzname, *e_bufe_rakt,
        *e_bufe_raktname, *e_bufe_csid, *e_bufe_csname, *e_bufe_cid, *e_bufe_cname;
    QGroupBox* gb_bufe_ar;
    QLineEdit *e_buf_akid, *e_buf_akname, *e_buf_kev, *e_buf_kevo, *e_buf_vkev, *e_buf_vkevo, *e_buf_akar,
        *e_bufe_vissza, *kv_bufe_ar;
    QLineEdit* kv_bufe_menny;
    QLabel *kv_bufe_mar, *kv_bufe_sum, *kv_bufe_kerekitett, *l_bufe_kerekitett;
    DbGrid* dbg_bufe;
    QWidget *p_ccsop, *p_pcikk;
    QPushButton *sb_cikkcsop_fel, *sb_cikkcsop_le, *sb_cikk_fel, *sb_cikk_le;
    QList<QPushButton*> GroupButtons, ProductButtons; // bbcs1..bbcs20, bbc1..bbc20

    // ---- The line being edited and the totals ------------------------------------------------------
    int ClientId = 0, ProductId = 0, VatId = 0, Minutes = 0, StoreId = 0, RegisterId = 0, CategoryId = 0;
    int DefaultStoreId = 0;
    QString DefaultStoreName;
    Money Quantity;
    DiscountSums Sums; // category price, rule sums, payable unit price and unit rebate
    Money LineGross, LineRebate;
    Money CartTotal, CartRebate, RoundedTotal;
    int SaleId = 0; // the last sale closed
    bool MixedPayment = false;
    int GroupRowOffset = 0, GroupLastRow = 0, ProductRowOffset = 0, ProductLastRow = 0;

    // ---- Routines of the cart ----------------------------------------------------------------------
    void OpenCart();
    void FilterCart();
    void RefreshTotals();
    void ComputePrice();
    void ApplyGlobalDiscounts();
    void AddItem();
    void DeleteItem();
    void ShowCartLine();
    void ClearSaleForm();
    bool HasOpenCart(int clientId);
    // A code of the bar-code reader while the buffet is shown.
    Q_INVOKABLE void BarcodeRead(const QString& code);

    // ---- The payment routines of the payment keys ----------------------------------------------------
    void PayCash();
    void PayByCard();
    void PayByHealthFund();
    void PayByTransfer();
    void PayByVoucher();
    void PayByHolidayCheque();
    void PayFromBalance();
    void PayMixed();

    // ---- Touch panels ---------------------------------------------------------------------------------
    void BuildGroupButtons();
    void BuildProductButtons();
    void GroupButtonClick(QPushButton* button);
    void ProductButtonClick(QPushButton* button);
    void ScrollGroups(int step);
    void ScrollProducts(int step);

    // Gives the buffet payment keys their routines (the key frame is made after this screen).
    void RegisterPayments();

    // The lending screen's locker-key picker (every key out of the club, whoever holds it), which the
    // reception sets when it builds that screen: a key in <keyEdit> pops the keys out, the chosen key's
    // serial goes to <keyEdit> and its holder's id to <uidEdit>; true when the key was handled. Unset:
    // the locker-key field picks nothing.
    using LockerKeyPickerFn = std::function<bool(QWidget* keyEdit, QWidget* uidEdit, const QKeyEvent* key)>;
    static LockerKeyPickerFn& LockerKeyPicker();
    BuffetService& Service();

protected:
    void FrameShown() override;
    void FrameHidden() override;

private:
    // One sale of the cart (a single mode, or mixed with its parts), its messages and the return.
    void paySale(int mode, const QList<std::pair<int, Money>>& parts = {});
    void groupChosen();
    void productChosen();
    void clientChosen();
    void registerChosen();
    void quantityChanged();
    void showLineAmount();
    void setQuantityText(const QString& text);
    void buildButtons(DataSet* list, QList<QPushButton*>& buttons, int offset, int& lastRow, bool groups);

    std::unique_ptr<BuffetService> m_service;
    PickField *m_store, *m_group, *m_product;
    QLineEdit* m_keyHolder;     // the holder of the key picked in e_bufe_kulcs (not shown)
    bool m_showingLine = false; // a cart line is being shown: no new price
};

class TFR_bufebutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_bufebutt();

    QPushButton *sb_buf_1, *sb_buf_2, *sb_buf_3, *sb_buf_4, *sb_buf_5, *sb_buf_6, *sb_buf_7, *sb_buf_8,
        *sb_buf_9, *sb_buf_10, *sb_buf_11, *sb_buf_12;
};

extern TFR_bufe* FR_bufe;
extern TFR_bufebutt* FR_bufebutt;
