#pragma once

// The list of entries and exits (TFR_bekilista with TFR_beki_butt) over kibeQ, filtered by client,
// days and club, with its A4 print form TF_bekinyomtat (preview only), the take-back of an entry (F8,
// EntryRecords::DeleteEntry), the client's desk (F9) and the pass screen (F10).

#include "frame.h"
#include "report.h"

class DataSet;
class DbGrid;
class KvPanel;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TFR_bekilista : public TFrameBase {
    Q_OBJECT
public:
    TFR_bekilista();

    KvPanel* p_bekilista_cim;
    DataSet* kibeQ;
    DbGrid* dbg_beki;
    QGroupBox* gb_bekiszuro;
    QLineEdit *e_bekiname, *e_bekiuid, *e_beki_klubname, *e_beki_klubid;
    QDateEdit *dt_bekitol, *dt_bekiig;
    QCheckBox* cb_bekidfilter;

    // (Re)opens the list with the filters; false on a database error (shown).
    bool LoadEntryList();
    // Takes back the entry of the selected row (after the question of F8), then reloads the list.
    void DeleteEntry();
    // F10: the pass screen on the row's client and pass.
    void GoToPass();
    // F7: the list's print form, previewed.
    void PrintEntryList();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_loading = false;
};

class TFR_beki_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_beki_butt();
    QPushButton *sb_bkl_1, *sb_bkl_7, *sb_bkl_8, *sb_bkl_9, *sb_bkl_10;
};

// The entry list on A4: the filters in the page header and the rows of kibeQ.
class TF_bekinyomtat : public TFormBase {
    Q_OBJECT
public:
    TF_bekinyomtat();
    rpt::Report report;
    // Binds the rows and fills the filter labels (client name, the two days, "igen"/"nem").
    void Prepare(DataSet* rows, const QString& client, const QString& from, const QString& to, bool byDate);
};

extern TFR_bekilista* FR_bekilista;
extern TFR_beki_butt* FR_beki_butt;
extern TF_bekinyomtat* F_bekinyomtat;
