#pragma once

// The price categories screen (F4 of the settings' buttons): the list arkatQ, which is also the pick
// list of every price-category field of the program, the form of the current category, and its
// button frame (F2 save, F4 new, F5 copy, F8 delete).

#include "frame.h"
#include "pricecategories.h"

#include <QString>
#include <memory>

class DataSet;
class DbGrid;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFR_arkepzes : public TFrameBase {
    Q_OBJECT
public:
    TFR_arkepzes();
    ~TFR_arkepzes() override;

    DataSet* arkatQ; // every category of every club
    DbGrid* dbg_arkat;
    QLineEdit *e_arkatid, *e_arkatname, *e_negegy, *e_maxtart, *e_akpri;
    QCheckBox* cb_arkatdef;
    QPlainTextEdit* m_akprio;
    // The table that stopped the last delete ("" after a clean check).
    QString RefTable;

    // The default category (ak_default 1); 0 when there is none or on a database error.
    int GetDefaultPriceCategory();
    // Opens arkatQ (at login).
    void LoadPriceCategories();
    void ShowCategory();
    void NewCategory();
    // F5: the next save inserts the shown category as a new one.
    void CopyCategory();
    void SaveCategory();
    // The delete guard over its eight tables; a refusal shows "delref" and the table.
    bool IsReferenced(int categoryId);
    // F8 after its question.
    void DeleteCategory();

    PriceCategoryService& Service();

protected:
    void FrameShown() override;

private:
    std::unique_ptr<PriceCategoryService> m_service;
};

class TFR_arkepzes_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_arkepzes_butt();

    QPushButton *sb_ark_muv2, *sb_ark_muv4, *sb_ark_muv5, *sb_ark_muv8;
};

extern TFR_arkepzes* FR_arkepzes;
extern TFR_arkepzes_butt* FR_arkepzes_butt;
