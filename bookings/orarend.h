#pragma once

// The weekly timetable editor: one timetable (one week of one room) as a grid of seven weekday columns
// and one row per time step of the room's opening hours, on which the manager places classes (a class
// type picked by a key, then its instructor), removes them (Delete) and saves the week (F2). Its button
// frame leads back to the timetables (F3), to the rooms (F11) and the class types (F12), and writes the
// week for printing (F7) and for a spreadsheet (F8) through the exports' hooks.
//
// The grid model is TimetableGrid, its view TimetableGridView, the week's load and save TimetableWeek.

#include "frame.h"
#include "timetablegrid.h"

#include <functional>

class KvPanel;
class QLineEdit;
class QPushButton;
class TimetableGridView;

// The exports of the week (F7 printing, F8 spreadsheet): they write the grid as shown, unsaved changes
// included. Until they are set the keys do nothing.
struct TimetableExportHooks {
    std::function<void(const TimetableGrid& grid)> html;
    std::function<void(const TimetableGrid& grid)> csv;
};
TimetableExportHooks& TimetableExports();

class TFR_orarend : public TFrameBase {
    Q_OBJECT
public:
    TFR_orarend();

    KvPanel* p_ordata;
    QLineEdit *e_week, *e_teremid, *e_terem, *e_nyit, *e_zar, *e_idooszt;
    QLineEdit *e_oraid, *e_oraname, *e_tanarid, *e_tanarname;
    TimetableGridView* SG_orarend;

    // The timetable to edit, as the timetables list hands it over (F3); the next showing builds it.
    void SetContext(const TimetableContext& context);
    const TimetableContext& Context() const { return m_context; }
    TimetableGrid& Grid() { return m_grid; }
    // 0: the next key on the grid picks a class type; 1: it picks an instructor.
    int ChoiceMode = 0;

    // Builds the grid for the context and loads the week into it ("fg_ned" and an empty grid when the
    // room gives no rows).
    void ShowWeek();
    // Fills the grid from the database; the classes that have no place on it are named.
    void LoadWeek();
    // F2: saves the week ("fg_ned" refused while the grid is empty).
    void SaveTimetable();
    void ExportHtml();
    void ExportCsv();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool SG_orarendKeyDown(QKeyEvent* key);
    void SG_orarendSelectCell(int row, int column);
    void e_oraidChange();
    void e_tanaridChange();
    void repaintGrid();

    TimetableContext m_context;
    TimetableGrid m_grid;
};

class TFR_orarendbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_orarendbutt();

    QPushButton *sb_or_2, *sb_or_3, *sb_or_7, *sb_or_8, *sb_or_11, *sb_or_12;
};

extern TFR_orarend* FR_orarend;
extern TFR_orarendbutt* FR_orarendbutt;
