#pragma once

// The peak periods of the week (kv_csucsidok, shared by every club): the list with the weekday in the
// current language and the times as HH:MM, and the edit group of one period. An off-peak pass lets
// nobody in while a period runs (the peak test of the entry road, EntryDesk::IsPeakTime). The list is
// opened at login (OpenPeakTimes); the settings' F8 shows the screen.

#include "frame.h"
#include "sql.h"

#include <QStringList>

class DataSet;
class DbConnection;
class DbGrid;
class KvPanel;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// The statements of the peak periods; each one row, so no unit of its own.
class PeakTimes {
public:
    explicit PeakTimes(DbConnection& db) : m_db(db) {}
    // The list: csucs_id, csucs_day, csucs_tol, csucs_ig, the weekday's name as nap (names Monday first)
    // and tol, ig as HH:MM.
    static Sql ListSql(const QStringList& dayNames);
    // A new period's id (0 on failure), or the changed period's success; day 0 Monday, times HHMM. A
    // start after the end is taken as it is: such a period never runs.
    int Insert(int day, const QString& from, const QString& to);
    bool Update(int id, int day, const QString& from, const QString& to);
    bool Delete(int id);
    const QString& error() const { return m_error; }

private:
    DbConnection& m_db;
    QString m_error;
};

class TFR_csucsido : public TFrameBase {
    Q_OBJECT
public:
    TFR_csucsido();
    ~TFR_csucsido() override;

    KvPanel* p_csucsido_cim;
    DataSet* csucsQ;
    DbGrid* dbg_csucsido;
    QGroupBox* gb_csucsido;
    QLineEdit* e_csucsid;
    QComboBox* cb_nap;
    QTimeEdit *dt_csucstol, *dt_csucsig;

    // Opens the list (the weekday names in the current language); called at login.
    bool OpenPeakTimes();
    void NewPeakTime();
    bool SavePeakTime();
    void DeletePeakTime();
    // The current row into the edits.
    void ShowPeakTime();

protected:
    void FrameShown() override;

private:
    QStringList dayNames() const;
    void fillDays();
};

class TFR_csucsido_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_csucsido_butt();
    QPushButton *sb_csucs_2, *sb_csucs_4, *sb_csucs_8;
};

extern TFR_csucsido* FR_csucsido;
extern TFR_csucsido_butt* FR_csucsido_butt;
