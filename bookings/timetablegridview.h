#pragma once

// The painted view of a weekly timetable grid (timetablegrid.h): seven weekday columns of 85 pixels
// beside a time column of 45, rows of 30 pixels, the header row and the time column fixed and drawn
// raised in the button face's colour. A class's cells are filled with its class type's background,
// their text in its text colour at its size less 2 points, bold and italic as the type says; free
// cells are white; the current cell gets a sunken frame 4 pixels wide (its background less 60 on each
// channel at the top and left, plus 60 at the bottom and right); a text stands centred, 4 pixels below
// the cell's top. Nothing is edited in place: the screens act on its keys.
//
// Cells are addressed as the grid model addresses them: rows 1 .. n, columns 1 .. 7.

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QTableView>
#include <functional>

class QPainter;
class TimetableGrid;

// The look shared by the booking grids. A fixed cell: solid in the fixed colour, its text in the
// button text colour centred 4 pixels below the top, a raised frame of one pixel.
void PaintFixedCell(QPainter* painter, const QRect& rect, const QString& text, const QFont& font);
// The current cell's sunken frame, 4 pixels wide: its background less 60 on each channel at the top
// and left, plus 60 at the bottom and right.
void PaintFocusFrame(QPainter* painter, const QRect& rect, const QColor& background);
// Sets a booking grid's view up: fixed header sections painted as fixed cells (their texts the model's
// header data), rows of <rowHeight> pixels beside a time column of <timeWidth>, a corner cell that shows
// <cornerText>, the vertical scroll bar always there and nothing edited in place.
void SetUpBookingGrid(QTableView* view, int rowHeight, int timeWidth, std::function<QString()> cornerText);

// The grid model as a Qt table: its time rows and weekday columns; the header texts and the times are
// the header's sections. Text, colours and font of each cell are the grid's.
class TimetableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TimetableGridModel(QObject* parent = nullptr);
    void setGrid(const TimetableGrid* grid);
    const TimetableGrid* grid() const { return m_grid; }
    // The grid changed: every cell is read again.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const TimetableGrid* m_grid = nullptr;
};

class TimetableGridView : public QTableView {
    Q_OBJECT
public:
    // A grid control with its name (control class "TStringGrid").
    TimetableGridView(QWidget* parent, const char* name);

    void setGrid(const TimetableGrid* grid);
    TimetableGridModel* gridModel() { return &m_model; }
    // Reads the grid again, keeping the current cell where it is.
    void refresh();

    // The current cell in the grid's numbering; 0 and 0 when there is none.
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);
    // The rectangle of a cell in the view's own coordinates (of its viewport's parent).
    QRect cellRect(int row, int column) const;

    // A second line of a class's cells (the group booking's capacity and free places), drawn centred
    // 17 pixels below the cell's top; none by default.
    using CellNote = std::function<QString(int row, int column)>;
    void setCellNote(CellNote note) { m_note = std::move(note); }
    const CellNote& cellNote() const { return m_note; }

signals:
    // The current cell moved to a cell of the grid.
    void cellSelected(int row, int column);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    TimetableGridModel m_model;
    CellNote m_note;
};
