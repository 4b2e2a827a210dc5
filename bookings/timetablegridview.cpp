/*
 * Paints a TimetableGrid as a table. The model passes on the grid's texts and colours, the
 * delegate draws the class cells, and the header classes draw the titles, times and corner. The
 * grid counts rows and columns from 1, with 0 for the fixed cells, while the table counts from 0,
 * so each crossing adds or subtracts one. The view only points to the grid: after a change in it,
 * refresh() has to be called to show the new state.
 */
#include "timetablegridview.h"

#include "myutil.h"
#include "timetablegrid.h"
#include "wincolor.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr int RowHeight = 30;
constexpr int DayWidth = 85;
constexpr int TimeWidth = 45;
// Offsets from the top of a cell: the note's line starts below the text's, within the 30 pixels of
// a row.
constexpr int TextTop = 4;
constexpr int NoteTop = 17;

QColor fixedColor() {
    return WinColor(0x8000000Fu).color();
}

// The base class's paint is not called, so the style's own background and selection are not drawn;
// the current cell is marked by PaintFocusFrame alone.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(TimetableGridView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const TimetableGrid* grid = m_view->gridModel()->grid();
        if (!grid || grid->isEmpty())
            return;
        const int row = index.row() + 1, column = index.column() + 1;
        const TimetableGrid::CellLook look = grid->Look(row, column);
        const QRect r = option.rect;
        p->save();
        p->fillRect(r, look.background);
        QFont font = option.font;
        if (look.inClass) {
            // A class type of font size 2 or less leaves no usable size here, and the view's own
            // font size stays.
            if (look.pointSize > 0)
                font.setPointSize(look.pointSize);
            font.setBold(look.bold);
            font.setItalic(look.italic);
        }
        p->setFont(font);
        p->setPen(look.text);
        const QString text = grid->CellText(row, column);
        if (!text.isEmpty())
            p->drawText(r.adjusted(0, TextTop, 0, 0), Qt::AlignHCenter | Qt::AlignTop, text);
        if (look.inClass && m_view->cellNote()) {
            const QString note = m_view->cellNote()(row, column);
            if (!note.isEmpty())
                p->drawText(r.adjusted(0, NoteTop, 0, 0), Qt::AlignHCenter | Qt::AlignTop, note);
        }
        // Comes last, so that the frame lies over background and texts.
        if (m_view->currentIndex() == index)
            PaintFocusFrame(p, r, look.background);
        p->restore();
    }

private:
    TimetableGridView* m_view;
};

} // namespace

void PaintFixedCell(QPainter* p, const QRect& rect, const QString& text, const QFont& font) {
    p->save();
    p->fillRect(rect, fixedColor());
    p->setPen(WinColor(0x80000014u).color());
    p->drawLine(rect.topLeft(), rect.topRight());
    p->drawLine(rect.topLeft(), rect.bottomLeft());
    p->setPen(WinColor(0x80000010u).color());
    p->drawLine(rect.bottomLeft(), rect.bottomRight());
    p->drawLine(rect.topRight(), rect.bottomRight());
    p->setFont(font);
    p->setPen(WinColor(0x80000012u).color());
    p->drawText(rect.adjusted(0, TextTop, 0, 0), Qt::AlignHCenter | Qt::AlignTop, text);
    p->restore();
}

// Darkens the top and left strips and lightens the other two by 60 per channel, clamped because
// QColor takes 0 to 255 only. On white, the dark strips become 195 and the light ones stay 255.
void PaintFocusFrame(QPainter* p, const QRect& r, const QColor& bg) {
    auto shade = [&](int d) {
        return QColor(std::clamp(bg.red() + d, 0, 255), std::clamp(bg.green() + d, 0, 255),
                      std::clamp(bg.blue() + d, 0, 255));
    };
    const int w = 4;
    p->fillRect(QRect(r.left(), r.top(), r.width(), w), shade(-60));
    p->fillRect(QRect(r.left(), r.top(), w, r.height()), shade(-60));
    // QRect's bottom is its last row of pixels: from top 0 with height 30 it is 29, so the strip
    // starts at 26 and covers 4 rows.
    p->fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), shade(60));
    p->fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), shade(60));
}

namespace {

class FixedHeader : public QHeaderView {
public:
    FixedHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
        setSectionsClickable(false);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int section) const override {
        PaintFixedCell(p, rect, model() ? model()->headerData(section, orientation()).toString() : QString(),
                       font());
    }
};

// The corner of the two headers shows the time column's title.
class CornerPainter : public QObject {
public:
    CornerPainter(QAbstractButton* corner, QTableView* view, std::function<QString()> text)
        : QObject(corner), m_view(view), m_text(std::move(text)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        QPainter p(w);
        PaintFixedCell(&p, w->rect().adjusted(0, 0, -1, -1), m_text ? m_text() : QString(), m_view->font());
        // Ends the event here; otherwise the button would paint itself over the cell.
        return true;
    }

private:
    QTableView* m_view;
    std::function<QString()> m_text;
};

} // namespace

void SetUpBookingGrid(QTableView* view, int rowHeight, int timeWidth, std::function<QString()> cornerText) {
    // The headers are replaced first, since the sizes and modes set below belong to the header
    // objects.
    view->setHorizontalHeader(new FixedHeader(Qt::Horizontal, view));
    view->setVerticalHeader(new FixedHeader(Qt::Vertical, view));
    // Takes the first button found below the view, which is the table's corner button as long as
    // no other was added before. The filter is the button's child and goes with it.
    if (auto* corner = view->findChild<QAbstractButton*>())
        corner->installEventFilter(new CornerPainter(corner, view, std::move(cornerText)));
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setFixedHeight(rowHeight);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->verticalHeader()->setFixedWidth(timeWidth);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setShowGrid(true);
    // Tab moves on to the next control instead of the next cell.
    view->setTabKeyNavigation(false);
}

TimetableGridModel::TimetableGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The grid is not owned and has to outlive its use here; null gives an empty table. The reset also
// drops the current cell.
void TimetableGridModel::setGrid(const TimetableGrid* grid) {
    beginResetModel();
    m_grid = grid;
    endResetModel();
}

void TimetableGridModel::reload() {
    beginResetModel();
    endResetModel();
}

int TimetableGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_grid ? 0 : m_grid->rowCount();
}

int TimetableGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_grid ? 0 : 7;
}

QVariant TimetableGridModel::data(const QModelIndex& index, int role) const {
    if (!m_grid || !index.isValid())
        return QVariant();
    const int row = index.row() + 1, column = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return m_grid->CellText(row, column);
    case Qt::BackgroundRole:
        return m_grid->Look(row, column).background;
    case Qt::ForegroundRole:
        return m_grid->Look(row, column).text;
    default:
        return QVariant();
    }
}

QVariant TimetableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!m_grid || role != Qt::DisplayRole)
        return QVariant();
    return orientation == Qt::Horizontal ? m_grid->CellText(0, section + 1)
                                         : m_grid->CellText(section + 1, 0);
}

TimetableGridView::TimetableGridView(QWidget* parent, const char* name) : QTableView(parent) {
    setObjectName(QString::fromLatin1(name));
    SetControlClass(this, "TStringGrid");
    setModel(&m_model);
    SetUpBookingGrid(this, RowHeight, TimeWidth, [this] {
        const TimetableGrid* grid = m_model.grid();
        return grid ? grid->CellText(0, 0) : QString();
    });
    // Has to follow SetUpBookingGrid, which puts in a new header.
    horizontalHeader()->setDefaultSectionSize(DayWidth);
    setItemDelegate(new CellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
}

void TimetableGridView::setGrid(const TimetableGrid* grid) {
    m_model.setGrid(grid);
}

void TimetableGridView::refresh() {
    // Read before the reset, which clears the current index. Setting it again emits cellSelected
    // once more; a row that no longer exists leaves no current cell.
    const int row = currentRow(), column = currentColumn();
    m_model.reload();
    if (row > 0 && column > 0)
        setCurrentCell(row, column);
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

int TimetableGridView::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

int TimetableGridView::currentColumn() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

void TimetableGridView::setCurrentCell(int row, int column) {
    // Row or column 0 asks for index -1, which is invalid and leaves the current cell as it is.
    const QModelIndex i = m_model.index(row - 1, column - 1);
    if (i.isValid())
        setCurrentIndex(i);
}

QRect TimetableGridView::cellRect(int row, int column) const {
    const QRect r = visualRect(m_model.index(row - 1, column - 1));
    // visualRect counts from the viewport; the shift by its position, past the headers, gives
    // coordinates of the view itself.
    return r.translated(viewport()->pos());
}

void TimetableGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The delegate draws the frame, so the whole viewport is repainted to clear it from the cell
    // just left.
    viewport()->update();
    if (current.isValid())
        emit cellSelected(current.row() + 1, current.column() + 1);
}
