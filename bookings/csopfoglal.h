#pragma once

// The group booking (TFR_csopfoglal with TFR_csopfoglal_butt): the saved timetable of a room's week
// shown read-only on the timetable grid, each class with a second line "(capacity) free places", where
// a key on a class books the chosen client into it (F2), and the bookers of a class are listed beside
// it (F3) or printed (F7). The week is an ISO week of its ISO week-year: the year of the day picked, or
// of today for a week typed.
//
// The reception desk and the booking mode chooser hand a client over through the client edits
// (e_csf_uname, then e_csf_uid).

#include "frame.h"
#include "isoweek.h"
#include "roomservice.h"
#include "timetablegrid.h"

class DataSet;
class KvPanel;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class TimetableGridView;

class TFR_csopfoglal : public TFrameBase {
    Q_OBJECT
public:
    TFR_csopfoglal();

    KvPanel* p_ordata;
    QLineEdit *e_csf_week, *e_csf_terem, *e_csf_teremid, *e_csf_nyit, *e_csf_zar, *e_csf_idooszt,
        *e_maxszabad, *e_csf_uid, *e_csf_uname;
    QDateEdit* dt_het;
    TimetableGridView* SG_csf_orarend;
    DataSet* foglalokQ; // the bookers of a class

    // The timetable of the room's week of the ISO week-year (any club); 0 when there is none.
    int FindTimetable(int week, int roomId, int year);
    // Fills the grid with the shown timetable's classes ("ora_lod"); an empty grid, without a word,
    // when the room has no timetable in the shown week.
    void LoadWeekGrid();
    // F2: books the client of e_csf_uid into the class that covers the current cell ("csf_uerr" without
    // a client, "csf_nnora" without a class, "ipover" when it is full: then the grid reads its classes
    // again).
    void BookClass();
    // F3: the bookers of the class of the current cell, beside the cell.
    void ListBookers();
    // F7: the bookers of the nearest class at or above the current cell, previewed on A4.
    void PrintBookers();

    const IsoWeek& ShownWeek() const { return m_week; }
    int ShownTimetable() const { return m_timetableId; }
    const TimetableGrid& Grid() const { return m_grid; }

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void e_csf_teremidChange();
    void e_csf_weekChange();
    void dt_hetChange();
    // Shows the week: the timetable found for it, the grid built for the room and loaded; the week edit
    // shows its number when <showNumber>.
    void showWeek(const IsoWeek& week, bool showNumber = true);
    bool loadGrid();
    bool clientKey(QKeyEvent* key);
    // The row at or above the current cell where a class starts in its column; 0 when none does.
    int classStartAbove(int row, int column) const;

    IsoWeek m_week;
    int m_timetableId = 0;
    RoomRecord m_room;
    TimetableGrid m_grid;
    bool m_setting = false; // the screen sets its own edits: their change handlers wait
};

class TFR_csopfoglal_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_csopfoglal_butt();
    QPushButton *sb_csf_1, *sb_csf_2, *sb_csf_3, *sb_csf_7, *sb_csf_9, *sb_csf_10;
};

extern TFR_csopfoglal* FR_csopfoglal;
extern TFR_csopfoglal_butt* FR_csopfoglal_butt;
