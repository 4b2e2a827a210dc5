#pragma once

// The daily statistics screen (TFR_napistat with TFR_napistat_butt): the figures of one day for the
// own club and a register (F1), and a bar chart of one measure over a period, grouped by day, week,
// month, quarter or year, for the own club with a compared club's bars beside it (F2); F7 prints the
// chart, F10 goes back to the list statistics. The measures and the figures are DailyMeasures and
// DailyFigures; the chart is KvBarChart.
//
// The boxes "from the start of the year" and "follow the clock" are settings of the workstation
// (STAT EVELEJETOL and IDOKOVETES): the main form ticks them after start-up, and each change is
// written to the ini file at once. While the clock is followed, the to-time moves to the current hour
// and minute every five seconds, also while the screen is hidden.

#include "dailymeasures.h"
#include "frame.h"

class DataSet;
class KvBarChart;
class PickField;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimeEdit;
class QTimer;

// The builders of the chart, one per measure and grouping.
#define KV_DAILY_BUILDERS(X)                                                                                 \
    X(Visitors, Day)                                                                                         \
    X(Visitors, Week)                                                                                        \
    X(Visitors, Month)                                                                                       \
    X(Visitors, Quarter)                                                                                     \
    X(Visitors, Year)                                                                                        \
    X(Registrations, Day)                                                                                    \
    X(Registrations, Week)                                                                                   \
    X(Registrations, Month)                                                                                  \
    X(Registrations, Quarter)                                                                                \
    X(Registrations, Year)                                                                                   \
    X(Cash, Day)                                                                                             \
    X(Cash, Week)                                                                                            \
    X(Cash, Month)                                                                                           \
    X(Cash, Quarter)                                                                                         \
    X(Cash, Year)                                                                                            \
    X(BuffetProfit, Day)                                                                                     \
    X(BuffetProfit, Week)                                                                                    \
    X(BuffetProfit, Month)                                                                                   \
    X(BuffetProfit, Quarter)                                                                                 \
    X(BuffetProfit, Year)

class TFR_napistat : public TFrameBase {
    Q_OBJECT
public:
    TFR_napistat();

    // Period.
    QGroupBox* gb_napi_idopont;
    QDateEdit *dt_napi_dtol, *dt_napi_dig;
    QTimeEdit *dt_napi_ttol, *dt_napi_tig;
    QCheckBox *cb_eveleje, *cb_followt;
    // Grouping.
    QGroupBox* gb_napi_csop;
    QRadioButton *rb_napok, *rb_heti, *rb_havi, *rb_negyedeves, *rb_eves;
    QComboBox *cb_napok, *cb_heti, *cb_havi, *cb_negyedev;
    // Settings.
    QGroupBox* gb_napi_beall;
    QLineEdit *e_nsklubid, *e_nsklubname, *e_nsklubid2, *e_nsklubname2;
    QRadioButton *rb_latogat, *rb_ujreg, *rb_bevet, *rb_kiadas, *rb_egyenleg, *rb_ns_bufe;
    QCheckBox *cb_cimkek, *cb_osszehas;
    // Daily figures.
    QGroupBox* gb_napi_adatok;
    QDateEdit* dt_ns_napi;
    QLineEdit *e_penztarns, *e_penztar_namens;
    QLabel *kv_ns_reg, *kv_ns_lat, *kv_ns_bentlevok, *kv_ns_bevet, *kv_ns_kiad, *kv_nsbankk, *kv_ns_ep,
        *kv_ns_utal, *kv_ns_utalv, *kv_ns_udulesicsekk, *kv_ns_egyenleg, *kv_ns_osszbe;
    // The chart and its queries.
    KvBarChart* dbc_latogatok;
    QSlider* tb_pointperpage;
    DataSet *latogatokQ, *latogatokQ2;
    QTimer* tidokovet;

    // F1: the figures of the day.
    void RefreshDailyData();
    // F2: the chart of the chosen measure and grouping, from its first page.
    void RefreshChart();
#define KV_DECLARE_BUILDER(measure, grouping) void measure##By##grouping();
    KV_DAILY_BUILDERS(KV_DECLARE_BUILDER)
#undef KV_DECLARE_BUILDER
    // F7: the chart on the default printer.
    void PrintChart();

    void cb_evelejeClick();
    void cb_followtClick();
    void tidokovetTimer();

protected:
    void FrameShown() override;

private:
    // Both series of a measure and a grouping (the second when comparing or a club is compared).
    void build(DailyMeasure measure, DailyGrouping grouping);
    // Runs one series' statement into its query and its bars; a failure leaves the series empty.
    void runSeries(const MeasureRequest& request, DataSet* query, int series);
    // The period texts of the filter lists, in the current language.
    void fillFilterLists();
    // Sets the settings' boxes from the workstation's settings (after start-up).
    void applySettings();
    PickField *m_club, *m_club2, *m_register;
};

class TFR_napistat_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_napistat_butt();
    QPushButton *sb_ns_1, *sb_ns_2, *sb_ns_7, *sb_ns_10;
};

extern TFR_napistat* FR_napistat;
extern TFR_napistat_butt* FR_napistat_butt;
