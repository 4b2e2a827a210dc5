#pragma once

// The inactive products (F10 of the products screen): the products made inactive in place of a
// delete, with their prices; F1 makes the selected one active again, F2 goes back to the products.

#include "frame.h"

class DataSet;
class DbGrid;
class QPushButton;

class TFR_InaktivTermekek : public TFrameBase {
    Q_OBJECT
public:
    TFR_InaktivTermekek();

    DataSet *inaktivcikkQ, *ckarakQ;
    DbGrid *dbg_cikk, *dbg_cikk_ak;

    // Loads both lists (every activation); a database error is shown and ends the loading.
    void LoadLists();
    // The selected product becomes active: it leaves this list and is back in the products' list.
    void ReactivateProduct();

protected:
    void FrameShown() override;
};

class TFR_InaktivTerm_Butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_InaktivTerm_Butt();

    QGroupBox* gb_inaktivmuv;
    QPushButton *sb_inaktivterm_1, *sb_inaktivterm_12;
};

extern TFR_InaktivTermekek* FR_InaktivTermekek;
extern TFR_InaktivTerm_Butt* FR_InaktivTerm_Butt;
