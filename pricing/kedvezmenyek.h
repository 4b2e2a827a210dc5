#pragma once

// The discount rules screen (module button Ctrl+F5): the rule list ikedvQ, newest first, the form of
// the current rule with its conditions picked from the lists of other screens (client, client group,
// price category, product group, product category, loyalty group), and its button frame (F1 filter,
// F2 save, F4 new, F5 copy, F8 delete, F11 loyalty points).

#include "discountrules.h"
#include "frame.h"

#include <memory>

class DataSet;
class DbGrid;
class PickField;
class QCheckBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QPushButton;

class TFR_kedvezmenyek : public TFrameBase {
    Q_OBJECT
public:
    TFR_kedvezmenyek();
    ~TFR_kedvezmenyek() override;

    DataSet* ikedvQ;
    DbGrid* dbg_ikedv;
    QLineEdit* e_ik_id;
    QDateEdit *dtp_ik_start, *dtp_ik_stop;
    QCheckBox *cb_interval, *cb_ik_visszaforgat;
    QLineEdit *e_ik_sz, *e_ik_ossz;
    QLineEdit *e_ik_uid, *e_ik_uname, *e_ik_ucsid, *e_ik_ucsname, *e_gk_akid, *e_gkakname, *e_gk_ckcsid,
        *e_gk_ckcsop, *e_gk_ckatid, *e_gk_ckat, *e_gk_pcsid, *e_gk_pcsmegnevezes;

    // Opens ikedvQ (at login).
    void LoadDiscounts();
    void ShowRule();
    void NewRule();
    // F5: the next save inserts the shown rule as a new one.
    void CopyRule();
    void SaveRule();
    // F8 after its question.
    void DeleteRule();

    DiscountRuleService& Service();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DiscountRuleForm formValues() const;
    std::unique_ptr<DiscountRuleService> m_service;
    PickField *m_group, *m_category, *m_productGroup, *m_productCategory, *m_pointsGroup;
};

class TFR_kedvezmenyekbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_kedvezmenyekbutt();

    QPushButton *sb_ik1, *sb_ik2, *sb_ik4, *sb_ik5, *sb_ik8, *sb_ik11;
};

extern TFR_kedvezmenyek* FR_kedvezmenyek;
extern TFR_kedvezmenyekbutt* FR_kedvezmenyekbutt;
