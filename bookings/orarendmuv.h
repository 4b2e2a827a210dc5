#pragma once

// The timetables screen: the list orQ of every timetable (one week of one room), the form of the current
// one (room, week and its date, header, footer, template flag) with the destination of a copy, and its
// button frame (F1 filter, F2 save, F3 the week's grid, F4 new, F5 copy, F8 delete, F11 rooms, F12 class
// types). Weeks are ISO weeks of the ISO week-year of the date picker's day.

#include "frame.h"
#include "timetableservice.h"

#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class QCalendarWidget;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFR_orarendmuv : public TFrameBase {
    Q_OBJECT
public:
    TFR_orarendmuv();
    ~TFR_orarendmuv() override;

    KvPanel* p_orarendmuv_cim;
    DataSet* orQ;
    DbGrid* dbg_orarendek;
    QGroupBox* gb_orarendek;
    QLineEdit *e_terem, *e_teremid, *e_week, *e_destyear, *e_dest_week;
    QCalendarWidget* mc_orarend;
    QPlainTextEdit *m_header, *m_footer;
    QCheckBox* cb_sablon;

    // The current timetable's id; 0 for a new one.
    int CurrentId = 0;

    // Opens the list (at login); a database error is shown.
    void LoadTimetables();
    // The list's current row in the edits, or a new week's defaults for an empty list.
    void ShowTimetable();
    void NewTimetable();
    void SaveTimetable();
    void CopyTimetable();
    void DeleteTimetable();
    // F3: hands the current row, as saved, to the grid editor and shows it; nothing for an empty list.
    void EditWeek();

    // The ISO week-year in force: that of the date picker's day.
    int YearInForce() const;

    TimetableService& Service();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void weekChanged();
    void datePicked();
    void showDate(const QDate& day);
    void proposeDestination(const IsoWeek& week);
    bool m_syncing = false;
    std::unique_ptr<TimetableService> m_service;
};

class TFR_orarendmuv_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_orarendmuv_butt();

    QPushButton *sb_orm_1, *sb_orm_2, *sb_orm_3, *sb_orm_4, *sb_orm_5, *sb_orm_8, *sb_orm_11, *sb_orm_12;
};

extern TFR_orarendmuv* FR_orarendmuv;
extern TFR_orarendmuv_butt* FR_orarendmuv_butt;
