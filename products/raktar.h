#pragma once

// The stores screen (module button Shift+F7): the store register with the store list raktQ, which is
// also the store pick list of every screen; the total stock of every product over all stores (raktsQ);
// the stock per store (raktlQ); and the stock setting box whose store and product choose what the
// recalculation works on. Stock itself moves only through StockService::ChangeStock in the
// transaction of the document that moves it; its writers call RefreshStockList after their commit.

#include "frame.h"
#include "stockservice.h"

#include <QString>
#include <memory>

class DataSet;
class DbGrid;
class PickField;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFR_raktar : public TFrameBase {
    Q_OBJECT
public:
    TFR_raktar();
    ~TFR_raktar() override;

    DataSet *raktQ, *raktlQ, *raktsQ;

    QGroupBox *gb_raktar, *gb_keszletb, *gb_ossz_menny, *gb_raktlist;
    QLineEdit *e_raktid, *e_raktname;
    DbGrid *dbg_rakt, *dbg_ossz_menny, *dbg_raktlist;
    // The filter fields: total stock (group, product), stock list (group, store, product), stock
    // setting (group, store, product).
    QLineEdit *e_om_csid, *e_om_csname, *e_om_cid, *e_om_cname;
    QLineEdit *e_rl_csid, *e_rl_csname, *e_rl_rid, *e_rl_rname, *e_rl_cid, *e_rl_cname;
    QLineEdit *e_kb_csid, *e_kb_csname, *e_kb_rid, *e_kb_rname, *e_kb_cid, *e_kb_cname;

    // ---- Operations of other screens -------------------------------------------------------------
    // The workstation's default store (RAKTAR, RAKTARS).
    void GetDefaultStore(int& storeId, QString& storeName) const;
    // Opens the store list / the stock list (at login).
    void OpenStores();
    void OpenStockList();
    // Re-reads the stock list (writers of stock call it after their commit).
    void RefreshStockList();
    void OpenStockTotals();

    // ---- The screen ---------------------------------------------------------------------------------
    void ShowStore();
    void NewStore();
    void SaveStore();
    bool StoreInUse(int storeId);
    // F8 after its question.
    void DeleteStore();
    // F12 after its question: the stock setting box's store (and product, when one is chosen).
    void RecalculateStock();

    StockService& Service();

protected:
    void FrameShown() override;

private:
    void applyFilter(DataSet* list, const PickField* store, const PickField* product, const PickField* group);
    std::unique_ptr<StockService> m_service;
    PickField *m_omGroup, *m_omProduct, *m_rlGroup, *m_rlStore, *m_rlProduct, *m_kbGroup, *m_kbStore,
        *m_kbProduct;
};

class TFR_raktar_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_raktar_butt();

    QGroupBox* gb_raktmuv;
    QPushButton *sb_rakt_m2, *sb_rakt_m4, *sb_rakt_m8, *sb_rakt_m10, *sb_rakt_m11, *sb_rakt_m12;
};

extern TFR_raktar* FR_raktar;
extern TFR_raktar_butt* FR_raktar_butt;
