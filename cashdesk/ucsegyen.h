#pragma once

// The group balance screen: a client group's stored balance, the cash items that paid money into it
// and the passes bought on it, with their totals, and a pay-in (the keys of the group payment frame,
// F12). Opened for a group from the client group screen (its F6) and the pass screen, which set the
// group id edit ("0" first, then the name, then the id).

#include "balances.h"
#include "frame.h"
#include "money.h"

#include <QString>

class DataSet;
class DbGrid;
class KvPanel;
class QEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TFR_ucsegyen : public TFrameBase {
    Q_OBJECT
public:
    TFR_ucsegyen();

    KvPanel* p_ucsegyen;
    QGroupBox* gb_ucse;
    QLineEdit *e_ucse_ucsid, *e_ucse_ucsname;
    QLabel* s_ucse_egyen; // the stored balance
    QLineEdit *e_ucse_penzid, *e_ucse_penzname, *e_ucse_fizet;
    QGroupBox *gb_ucsepenztar, *gb_ucseberlet;
    DataSet *ucse_penztarQ, *ucse_berletQ;
    DbGrid *dbg_ucsepenztar, *dbg_ucseberlet;
    QLabel *kv_ucse_penztar, *kv_ucse_berlet, *kv_ucse_ossz;

    int RegisterId = 0; // the register pay-ins are booked on
    GroupBalanceSums Sums;
    Money StoredBalance;

    // Books a pay-in into the group's balance on the screen's register, then shows the group again.
    void PayGroupBalance(int groupId, Money amount, int kind);
    // The two lists, the stored balance and the three totals of the group (all 0 for group 0).
    void ShowGroupBalance(int groupId);
    // Open the lists; each answers whether its list has rows.
    bool LoadGroupPayIns(int groupId);
    bool LoadGroupPasses(int groupId);

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTotals();
    void registerChanged();
    bool keyDown(QObject* watched, QKeyEvent* e);
};

class TFR_ucsegyen_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_ucsegyen_butt();

    QPushButton *sb_ucse1, *sb_ucse2, *sb_ucse3, *sb_ucse4, *sb_ucse5, *sb_ucse6, *sb_ucse7, *sb_ucse8,
        *sb_ucse9, *sb_ucse10, *sb_ucse11, *sb_ucse12;
};

extern TFR_ucsegyen* FR_ucsegyen;
extern TFR_ucsegyen_butt* FR_ucsegyen_butt;
