#pragma once

// The stocktaking list (module button Alt+F10): the stocktakings with a day and an own-club filter, the
// lines of the current one with their differences at sale price, and the store of a new stocktaking.
// F4 starts the count on the entry grid (TFR_standuj), F2 closes the current stocktaking, F3 voids
// it, F7 prints it and F9 shows the goods receipt its close booked. The work is the
// StocktakingService's.

#include "frame.h"
#include "stocktakingservice.h"

#include <memory>

class DataSet;
class DayFilter;
class DbGrid;
class KvPanel;
class PickField;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFR_standolas : public TFrameBase {
    Q_OBJECT
public:
    TFR_standolas();
    ~TFR_standolas() override;

    DataSet *standQ, *standlQ, *sumelteresQ;

    KvPanel* p_stand_cim;
    QGroupBox *gb_stand_uj, *gb_stand_lista, *gb_stand_tetel;
    QLineEdit *e_stand_rakt, *e_stand_raktname, *e_stand_date, *e_stand_login;
    QLabel* kv_stand_lezart;
    QCheckBox *cb_stand_interval, *cb_ownclub;
    QDateEdit *dtp_stand_start, *dtp_stand_stop;
    DbGrid *dbg_standfej, *dbg_standelteres;
    QLabel* kv_sumdiff;

    // The default price category that prices the differences (read with the list and at each close).
    int PriceCategory = 0;

    // (Re)opens the list with its filters and the lines of its current row (at login, by the filters).
    void LoadStocktakingList();
    // The current stocktaking's lines and fields (after every move of the list).
    void ShowStocktaking();

    // ---- The keys -----------------------------------------------------------------------------------
    void NewStocktaking();
    void CloseStocktaking();
    void VoidStocktaking();
    void PrintStocktaking();
    void ShowReceiptOfStocktaking();

    StocktakingService& Service();
    // The stocktaking the list stands on, 0 when none.
    int CurrentId() const;

protected:
    void FrameShown() override;

private:
    void reloadList();
    std::unique_ptr<StocktakingService> m_service;
    DayFilter* m_days = nullptr;
    PickField* m_store = nullptr;
};

class TFR_standolas_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_standolas_butt();

    QGroupBox* gb_stand_muv;
    QPushButton *sb_stand1, *sb_stand2, *sb_stand3, *sb_stand4, *sb_stand7, *sb_stand9;
};

extern TFR_standolas* FR_standolas;
extern TFR_standolas_butt* FR_standolas_butt;
