#pragma once

// The room booking grid (TFR_orafoglalas with TFR_foglalas_butt): an individually booked room's day
// with its sub-rooms as columns and its time division as rows, where the operator paints blocks of
// cells for the chosen client with the mouse (the left button books, the right one frees, dragging
// paints a run) or with Insert and Delete, and saves the day (F2). Below the calendar a booking is
// repeated every given number of days (F3 checks it, F5 checks and stores it). The cells are a
// RoomGrid; the reads and saves are RoomBookings'.
//
// The booking mode chooser and the reception desk hand a client over through the client edits
// (e_fog_uname, then e_fog_uid).

#include "frame.h"
#include "roombookings.h"
#include "roomgrid.h"

#include <QAbstractTableModel>
#include <QTableView>

class QCalendarWidget;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

// The grid as a Qt table: the time rows and the sub-room columns with their titles as header sections;
// each cell's text and colour are the grid's.
class RoomGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RoomGridModel(QObject* parent = nullptr);
    void setGrid(const RoomGrid* grid);
    const RoomGrid* grid() const { return m_grid; }
    // The grid changed: every cell is read again.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const RoomGrid* m_grid = nullptr;
};

// The painted grid (control class "TStringGrid"): rows of 18 pixels, the time column 45 pixels wide and
// the sub-rooms 530 / N each; the title row and the time column raised in the button face's colour, a
// booked cell on its block's colour showing "name (rows)" centred 4 pixels below its top, a free one
// white, the current cell in a sunken frame. Cells are addressed as the grid addresses them: column
// 1..N, row 1..S.
class RoomGridView : public QTableView {
    Q_OBJECT
public:
    RoomGridView(QWidget* parent, const char* name);

    void setGrid(const RoomGrid* grid);
    RoomGridModel* gridModel() { return &m_model; }
    // Reads the grid again (its size too), keeping the current cell where it is.
    void refresh();
    void setCornerText(const QString& text);
    const QString& cornerText() const { return m_corner; }

    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int column, int row);
    // The data cell under a point of the viewport: false outside the data cells.
    bool cellAt(const QPoint& viewportPos, int* column, int* row) const;
    // The rectangle of a data cell in the viewport's coordinates.
    QRect cellRect(int column, int row) const;

private:
    RoomGridModel m_model;
    QString m_corner;
};

class TFR_orafoglalas : public TFrameBase {
    Q_OBJECT
public:
    TFR_orafoglalas();

    QLineEdit *e_fog_teremid, *e_fog_terem, *e_szoba, *e_fog_uid, *e_fog_uname, *e_fogl_week, *e_fog_date;
    QCalendarWidget* mc_fogdate;
    QPlainTextEdit* m_foginfo;
    RoomGridView* SG_foglalas;
    QGroupBox* gb_ismetles;
    QLineEdit *e_teremszam, *e_fog_ism, *e_ims_alk, *e_ims_nap;
    QTimeEdit *dt_fog_tol, *dt_fog_ig;
    QDateEdit* dt_ism_ig;

    // The colour index of the next block, and whether the chosen room's grid is built and ready.
    int ColourIndex = 0;
    bool GridReady = false;
    int ChosenClientId = 0;
    QString ChosenClientName;
    int RoomId() const { return m_room.roomId; }
    const RoomGridLayout& Room() const { return m_room; }
    const RoomGrid& Grid() const { return m_grid; }
    // The day as loaded (and as last saved), which the next save compares with.
    const RoomDay& Day() const { return m_day; }
    // The day shown: the calendar's.
    QDate Date() const;

    // Builds the grid of the chosen room.
    void BuildGrid();
    // Books the cell for the chosen client or frees it ("fog_nte" without a room, "fog_nou" booking
    // without a client); a booked block sets the repetition's times.
    void SetCell(int column, int row, bool book);
    // Reads the room's day into the grid (while the grid is ready), each booking that has no place on
    // it reported with "fog_lerr".
    void LoadDay();
    // F2: saves the day ("fog_nte" without a room, "fg_ned" while the grid is not ready).
    void SaveDayBookings();
    // F4: no room, no client, today.
    void NewBooking();
    // F3: whether the repetition may be stored, and why not.
    bool CheckRecurringBooking();
    // F5 after a passing check: stores the repetition, then reads the day again.
    void SaveRecurringBooking();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void e_fog_teremidChange();
    void e_fog_uidChange();
    void mc_fogdateClick();
    void e_fogl_weekChange();
    void e_ims_alkChange();
    void e_ims_napChange();
    void dt_ism_igChange();
    // Shows the day in the week field, the date field and (unless it is the calendar's change) the
    // calendar, without their change handlers.
    void showDate(const QDate& day, bool calendar = true);
    bool mouse(QMouseEvent* event);
    bool gridKey(QKeyEvent* key);
    bool clientKey(QKeyEvent* key, QWidget* returnControl);
    RecurringBooking recurring() const;
    void showOutcome(const RoomSaveResult& r);
    void refreshBookingList();

    RoomGridLayout m_room;
    RoomGrid m_grid;
    RoomDay m_day;
    bool m_setting = false;              // the screen sets its own controls: their change handlers wait
    int m_dragColumn = 0, m_dragRow = 0; // the cell a held button took last
};

class TFR_foglalas_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_foglalas_butt();
    QPushButton *sb_fg_keres, *sb_fg_mentes, *sb_fg_loadorarend, *sb_fog_no1, *sb_fog_no2, *sb_fog_no3,
        *sb_fog_no4, *sb_osszfoglalas, *sb_foglalas_9, *sb_foglalas_10, *sb_foglalas_11, *sb_foglalas12;
};

extern TFR_orafoglalas* FR_orafoglalas;
extern TFR_foglalas_butt* FR_foglalas_butt;
