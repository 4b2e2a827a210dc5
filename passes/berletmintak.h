#pragma once

// The pass templates screen (F7 of the pass screen): the template list bmQ (the pass screen's template
// pick list and bar-code search work on it), the form of the current template, its prices per price
// category (bmarakQ, filtered to the template), the pass types (bmtQ), and its button frame. The one
// FR_berletmintak instance also answers the pass sale's and the reception desk's questions about a
// template (VAT, group balance, occasions, days).

#include "frame.h"
#include "passtemplates.h"

#include <QString>
#include <memory>

class DataSet;
class DbGrid;
class PickField;
class QCheckBox;
class QEvent;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class TFR_berletmintak : public TFrameBase {
    Q_OBJECT
public:
    TFR_berletmintak();
    ~TFR_berletmintak() override;

    DataSet *bmQ, *bmarakQ, *bmtQ;
    DbGrid *dbg_bm, *dbg_bmar;
    QLineEdit *e_bm_id, *e_bm_name, *e_bm_alkalmak, *e_bm_napok, *e_bmtyp_id, *e_bmtyp_name, *e_bm_afaid,
        *e_bm_afaname, *e_bm_vonalkod, *e_bm_cikkcsopid, *e_bm_cikkcsopname, *e_bm_szolgid, *e_bm_szolgname,
        *e_bm_ossz_db, *e_bm_akt_db, *e_bm_reszlet_ar;
    QTimeEdit *dtp_bm_tol, *dtp_bm_ig;
    QCheckBox *cb_bm_aktiv, *cb_csucsonkivul, *cb_ucsope, *cb_bm_reszlet;
    QLineEdit *e_bmar_id, *e_bmar_name, *e_ar;
    // The table that stopped the last delete ("" after a clean check).
    QString RefTable;

    // ---- Answers for other screens; 0 or false without a row ------------------------------------------
    int GetVat(int templateId);
    bool PayableFromGroupBalance(int templateId);
    int GetOccasions(int templateId);
    int GetDays(int templateId);
    // The template list and the types (at login); the prices (at login).
    void OpenList();
    void OpenPrices();

    // ---- The form -----------------------------------------------------------------------------------
    void ShowTemplate();
    void FilterPrices(int templateId);
    void ShowPrice();
    void NewTemplate();
    // F5: a new template with the shown data and a bar code of its own; prices are not copied.
    void CopyTemplate();
    void SaveTemplate();
    bool TemplateInUse(int templateId);
    // F8 after its question.
    void DeleteTemplate();
    void SetPrice();
    void DeletePrice();
    // F7: the label list of the templates, previewed.
    void PrintList();

    PassTemplateService& Service();

protected:
    void FrameShown() override;

private:
    PassTemplateForm formValues() const;
    std::unique_ptr<PassTemplateService> m_service;
    PickField *m_type, *m_vat, *m_group, *m_controlled, *m_category;
};

class TFR_berletmintakbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_berletmintakbutt();

    QPushButton *sb_bm1, *sb_bm2, *sb_bm3, *sb_bm4, *sb_bm5, *sb_bm6, *sb_bm7, *sb_bm8, *sb_bm12;
};

extern TFR_berletmintak* FR_berletmintak;
extern TFR_berletmintakbutt* FR_berletmintakbutt;
