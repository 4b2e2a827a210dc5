#pragma once

// The catalogue of lendable items ("Kiadható termékek"): each a product of a lendable category with a
// serial number, the gender it is meant for, a proxy id and the club that keeps it. Every club's items
// are listed (kiadQ, loaded at login). F2 saves (an existing product and serial is updated), F4 starts
// a new item, F8 deletes one unless its product was ever lent.

#include "frame.h"
#include "lendables.h"

#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFR_kiadhatok : public TFrameBase {
    Q_OBJECT
public:
    TFR_kiadhatok();
    ~TFR_kiadhatok() override;

    KvPanel* p_kiadhatok_cim;
    QGroupBox* gb_kia;
    DbGrid* dbg_kia;
    DataSet* kiadQ;
    QLineEdit *e_kia_cid, *e_kia_cname, *e_kia_serial, *e_proxy, *e_kia_klubid, *e_kia_klubname;
    QRadioButton *rb_kia_ferfi, *rb_kia_no, *rb_nonem;

    // Opens kiadQ: every item with its product's name, by product and serial; called at login.
    void RefreshList();
    // The current item into the edits (the club edits keep what they hold).
    void ShowItem();
    void NewItem();
    void Save();
    // True (with the refusal shown) when the product's items may not be deleted.
    bool ItemInUse(int productId);
    // The shown item, after the question of F8.
    void Delete();

    LendingService& Service();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The product and serial of the edits; false with the message of the one missing.
    bool readKey(int& productId, QString& serial);
    void refreshed();
    // "delref" with the table that keeps the item.
    void refuseDelete(const QString& table);

    std::unique_ptr<LendingService> m_service;
};

class TFR_kiadhatok_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_kiadhatok_butt();

    QPushButton *sb_kiam_1, *sb_kiam_2, *sb_kiam_4, *sb_kiam_8;
};

extern TFR_kiadhatok* FR_kiadhatok;
extern TFR_kiadhatok_butt* FR_kiadhatok_butt;
