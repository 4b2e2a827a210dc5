/*
 * Runs the room booking screen: a calendar, room and client choosers, a day grid painted by mouse
 * or keyboard, and a form for repeated bookings. Choosing a room rebuilds the grid from its
 * settings, and changing the date loads that day's bookings into it. Painting alters only the
 * RoomGrid in memory until SaveDayBookings hands its blocks to RoomBookings with the day as it was
 * loaded. The repetition form goes its own way, through CheckRecurring and SaveRecurring.
 * GridReady tells whether the grid belongs to the chosen room, and m_setting keeps fields set by
 * code from starting their change handlers.
 */
#include "orafoglalas.h"

#include "bookingsui.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "foglalaslista.h"
#include "forms.h"
#include "hulocale.h"
#include "isoweek.h"
#include "main.h"
#include "roomservice.h"
#include "screenhelpers.h"
#include "termek.h"
#include "timetablegridview.h"
#include "typednumber.h"
#include "users.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimeEdit>

TFR_orafoglalas* FR_orafoglalas = nullptr;
TFR_foglalas_butt* FR_foglalas_butt = nullptr;

namespace {

constexpr int RowHeight = 18;
constexpr int TimeWidth = 45;
// The pixels shared out among the room's sub-rooms; refresh() divides them into column widths.
constexpr int DataWidth = 530;
constexpr int TextTop = 4;

// The clients the grid books for: those who may book.
const char* const MayBook = "u_foglalhat=1";

// Made anew for each operation, so the current desk is asked for each time. The error text lives
// in the object, so a caller that needs error() must keep it in a variable, as LoadDay does; the
// saves get their error inside the result instead.
RoomBookings roomBookings() {
    return RoomBookings(*F_Main->DB, CurrentDesk());
}

// Text that does not parse becomes 00:00, so the time fields are always given a valid time.
QTime timeOf(const QString& hhmm) {
    DayTime t;
    return ParseHHMM(hhmm, &t) ? QTime(t.hour, t.minute) : QTime(0, 0);
}

// Paints a booking cell straight from the RoomGrid, without going through the model's data(). The
// text sits a fixed distance below the top edge, and the current cell gets a frame of its own
// because the view has selection switched off.
class RoomCellDelegate : public QStyledItemDelegate {
public:
    explicit RoomCellDelegate(RoomGridView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const RoomGrid* grid = m_view->gridModel()->grid();
        if (!grid || grid->IsEmpty())
            return;
        // The grid counts its cells from 1 and Qt counts from 0, so the view's index (0, 0) is
        // grid cell (1, 1). The model and the view make the same shift wherever they meet the
        // grid.
        const int column = index.column() + 1, row = index.row() + 1;
        const QColor colour = grid->CellColour(column, row);
        const QRect r = option.rect;
        p->save();
        p->fillRect(r, colour);
        p->setFont(option.font);
        p->setPen(option.palette.color(QPalette::Text));
        const QString text = grid->CellText(column, row);
        if (!text.isEmpty())
            p->drawText(r.adjusted(0, TextTop, 0, 0), Qt::AlignHCenter | Qt::AlignTop, text);
        // Drawn last, since the fill and the text would otherwise cover the frame.
        if (m_view->currentIndex() == index)
            PaintFocusFrame(p, r, colour);
        p->restore();
    }

private:
    RoomGridView* m_view;
};

} // namespace

// ---- The grid's model and view ---------------------------------------------------------------------------

RoomGridModel::RoomGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The model keeps only the pointer and does not own the grid, so the grid must outlive it or be
// replaced here first. The reset makes the view ask for sizes and cells again.
void RoomGridModel::setGrid(const RoomGrid* grid) {
    beginResetModel();
    m_grid = grid;
    endResetModel();
}

// For a grid changed in place under the same pointer. A reset also drops the view's current index,
// which RoomGridView::refresh() puts back.
void RoomGridModel::reload() {
    beginResetModel();
    endResetModel();
}

int RoomGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent has no children in a flat table, so the count is 0 there, as it is with no
    // grid set.
    return parent.isValid() || !m_grid ? 0 : m_grid->TimeRows();
}

int RoomGridModel::columnCount(const QModelIndex& parent) const {
    // Grid column 0 is not a data column: a grid of 4 columns shows 3 here. The empty check comes
    // first so that an unbuilt grid is not counted with the same subtraction.
    return parent.isValid() || !m_grid || m_grid->IsEmpty() ? 0 : m_grid->GridCols() - 1;
}

QVariant RoomGridModel::data(const QModelIndex& index, int role) const {
    if (!m_grid || !index.isValid())
        return QVariant();
    const int column = index.column() + 1, row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return m_grid->CellText(column, row);
    case Qt::BackgroundRole:
        return m_grid->CellColour(column, row);
    default:
        return QVariant();
    }
}

QVariant RoomGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!m_grid || role != Qt::DisplayRole)
        return QVariant();
    // Sections count from 0 and the grid's titles from 1, so the first column takes title 1 and
    // the first row likewise.
    return orientation == Qt::Horizontal ? m_grid->ColumnTitle(section + 1) : m_grid->RowTitle(section + 1);
}

RoomGridView::RoomGridView(QWidget* parent, const char* name) : QTableView(parent) {
    setObjectName(QString::fromLatin1(name));
    SetControlClass(this, "TStringGrid");
    setModel(&m_model);
    // The corner text is passed as a function and read when it is needed, so setCornerText has
    // only to store the new text and ask for a repaint.
    SetUpBookingGrid(this, RowHeight, TimeWidth, [this] { return m_corner; });
    setItemDelegate(new RoomCellDelegate(this));
    // Only the current index marks a cell; RoomCellDelegate draws it.
    setSelectionMode(QAbstractItemView::NoSelection);
}

void RoomGridView::setGrid(const RoomGrid* grid) {
    m_model.setGrid(grid);
}

void RoomGridView::refresh() {
    // Read before the reload, because the model reset clears the current index.
    const int row = currentRow(), column = currentColumn();
    m_model.reload();
    const RoomGrid* grid = m_model.grid();
    // Whole pixels only: 4 sub-rooms get 530 / 4 = 132 pixels each, and the 2 left over stay
    // unused. An empty grid is kept away from the division.
    if (grid && !grid->IsEmpty())
        horizontalHeader()->setDefaultSectionSize(DataWidth / grid->Layout().subRooms);
    // 0 means that no cell was current. If the rebuilt grid is smaller and the old cell is gone,
    // setCurrentCell finds no valid index and leaves the view without a current cell.
    if (row > 0 && column > 0)
        setCurrentCell(column, row);
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

void RoomGridView::setCornerText(const QString& text) {
    m_corner = text;
    update();
}

// Gives the grid's own row number, counted from 1, and 0 when no cell is current. currentColumn
// follows the same rule, and callers test for values below 1.
int RoomGridView::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

int RoomGridView::currentColumn() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

void RoomGridView::setCurrentCell(int column, int row) {
    // Numbers outside the grid give an invalid index and the call then does nothing.
    const QModelIndex i = m_model.index(row - 1, column - 1);
    if (i.isValid()) {
        setCurrentIndex(i);
        viewport()->update();
    }
}

// On false the two outputs are left untouched, so the caller has to test the result before using
// them.
bool RoomGridView::cellAt(const QPoint& pos, int* column, int* row) const {
    const QModelIndex i = indexAt(pos);
    if (!i.isValid())
        return false;
    *column = i.column() + 1;
    *row = i.row() + 1;
    return true;
}

QRect RoomGridView::cellRect(int column, int row) const {
    return visualRect(m_model.index(row - 1, column - 1));
}

// ---- The screen
// --------------------------------------------------------------------------------------------

TFR_orafoglalas::TFR_orafoglalas() : TFrameBase("TFR_orafoglalas", "FR_orafoglalas") {
    const int H = 21;
    // Labels are set 3 pixels lower than the field they belong to, so that their 16 pixel height
    // is roughly centred on the 21 pixel edits.
    auto label = [&](QWidget* parent, const char* name, const QString& caption, int x, int y, int w) {
        return Label(parent, name, caption, QRect(x, y + 3, w, 16));
    };
    label(this, "lc_fog_terem", QStringLiteral("Terem :"), 4, 4, 48);
    e_fog_teremid = Edit(this, "e_fog_teremid", QRect(54, 4, 36, H));
    e_fog_terem = Edit(this, "e_fog_terem", QRect(94, 4, 170, H));
    label(this, "lc_fog_szoba", QStringLiteral("Pályák :"), 272, 4, 54);
    e_szoba = Edit(this, "e_szoba", QRect(328, 4, 30, H));
    label(this, "lc_fog_ugyfel", QStringLiteral("Ügyfél :"), 366, 4, 48);
    e_fog_uid = Edit(this, "e_fog_uid", QRect(416, 4, 50, H));
    e_fog_uname = Edit(this, "e_fog_uname", QRect(470, 4, 202, H));

    mc_fogdate = Ctl<QCalendarWidget>(this, "mc_fogdate", "TMonthCalendar", QRect(4, 30, 232, 160));
    mc_fogdate->setFirstDayOfWeek(Qt::Monday);
    mc_fogdate->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    mc_fogdate->setSelectionMode(QCalendarWidget::SingleSelection);
    mc_fogdate->setLocale(HuLocale());

    label(this, "lc_fog_het", QStringLiteral("Hét :"), 242, 30, 40);
    e_fogl_week = Edit(this, "e_fogl_week", QRect(284, 30, 36, H));
    label(this, "lc_fog_datum", QStringLiteral("Dátum :"), 330, 30, 50);
    e_fog_date = Edit(this, "e_fog_date", QRect(382, 30, 110, H));
    m_foginfo = Memo(this, "m_foginfo", QRect(242, 56, 430, 38));
    m_foginfo->setReadOnly(true);
    m_foginfo->setFocusPolicy(Qt::NoFocus);
    m_foginfo->setPlainText(QStringLiteral("Insert vagy bal egérgomb: a kijelölt idő foglalása a választott "
                                           "ügyfélnek. Delete vagy jobb egérgomb: a foglalás törlése."));

    gb_ismetles =
        GroupBox(this, "gb_ismetles", QStringLiteral("[ Ismétlődő foglalás ]"), QRect(242, 98, 430, 92));
    label(gb_ismetles, "lc_teremszam", QStringLiteral("Pálya :"), 8, 18, 48);
    e_teremszam = Edit(gb_ismetles, "e_teremszam", QRect(58, 18, 30, H));
    label(gb_ismetles, "lc_fog_ido", QStringLiteral("Idő :"), 96, 18, 36);
    dt_fog_tol = Ctl<QTimeEdit>(gb_ismetles, "dt_fog_tol", "TDateTimePicker", QRect(134, 18, 62, H));
    label(gb_ismetles, "lc_fog_ig", QStringLiteral("-"), 200, 18, 8);
    dt_fog_ig = Ctl<QTimeEdit>(gb_ismetles, "dt_fog_ig", "TDateTimePicker", QRect(210, 18, 62, H));
    for (QTimeEdit* t : {dt_fog_tol, dt_fog_ig}) {
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        t->setTime(QTime(0, 0));
        // Set by the room and by the blocks painted, never typed.
        SetControlEnabled(t, false);
    }
    label(gb_ismetles, "lc_ism_ig", QStringLiteral("Vége :"), 280, 18, 44);
    dt_ism_ig = DateTimePicker(gb_ismetles, "dt_ism_ig", QRect(326, 18, 98, H));
    label(gb_ismetles, "lc_fog_ism", QStringLiteral("Naponta :"), 8, 50, 60);
    e_fog_ism = Edit(gb_ismetles, "e_fog_ism", QRect(70, 50, 36, H));
    label(gb_ismetles, "lc_ims_alk", QStringLiteral("Alkalom :"), 116, 50, 60);
    e_ims_alk = Edit(gb_ismetles, "e_ims_alk", QRect(178, 50, 40, H));
    label(gb_ismetles, "lc_ims_nap", QStringLiteral("Napok :"), 228, 50, 50);
    e_ims_nap = Edit(gb_ismetles, "e_ims_nap", QRect(280, 50, 50, H));

    SG_foglalas = new RoomGridView(this, "SG_foglalas");
    SG_foglalas->setGeometry(0, 196, 676, 452);
    // The view gets the address of the frame's own m_grid once. Later rebuilds change that object
    // in place and need only refresh().
    SG_foglalas->setGrid(&m_grid);

    // These are filled by the choosers and by code. The week field is left out because a typed
    // week moves the date.
    for (QLineEdit* e : {e_fog_teremid, e_szoba, e_fog_uid, e_fog_date})
        e->setReadOnly(true);
    for (QLineEdit* e : {e_fog_teremid, e_fog_terem, e_szoba, e_fog_uid, e_fog_uname, e_fogl_week, e_fog_date,
                         e_teremszam, e_fog_ism, e_ims_alk, e_ims_nap})
        SetShowsData(e);
    PassFocusOnEnter(e_fog_teremid, e_fog_terem);
    PassFocusOnEnter(e_fog_uid, e_fog_uname);
    PassFocusOnEnter(e_fog_date, e_fogl_week);
    PassFocusOnEnter(e_szoba, SG_foglalas);
    // Both the grid and its viewport are watched: Qt delivers key presses to the view itself but
    // mouse events to its viewport.
    for (QWidget* w : {static_cast<QWidget*>(e_fog_terem), static_cast<QWidget*>(e_fog_uname),
                       static_cast<QWidget*>(SG_foglalas), SG_foglalas->viewport()})
        w->installEventFilter(this);

    // The hidden link between choosing and loading: whatever writes the room id or the client id,
    // a chooser or NewBooking, runs the change handler at once. These two are not held back by
    // m_setting, unlike the date and repetition fields.
    connect(e_fog_teremid, &QLineEdit::textChanged, this, [this] { e_fog_teremidChange(); });
    connect(e_fog_uid, &QLineEdit::textChanged, this, [this] { e_fog_uidChange(); });
    // selectionChanged also comes when code moves the calendar, so m_setting is tested to let
    // through only the user's own choice.
    connect(mc_fogdate, &QCalendarWidget::selectionChanged, this, [this] {
        if (!m_setting)
            mc_fogdateClick();
    });
    connect(e_fogl_week, &QLineEdit::textChanged, this, [this] {
        if (!m_setting)
            e_fogl_weekChange();
    });
    for (QLineEdit* e : {e_fog_ism, e_ims_alk})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_setting)
                e_ims_alkChange();
        });
    connect(e_ims_nap, &QLineEdit::textChanged, this, [this] {
        if (!m_setting)
            e_ims_napChange();
    });
    connect(dt_ism_ig, &QDateEdit::dateChanged, this, [this] {
        if (!m_setting)
            dt_ism_igChange();
    });
    // Sets the date fields under m_setting, so no day is loaded while the frame is still being
    // constructed.
    showDate(Clock::today());
}

QDate TFR_orafoglalas::Date() const {
    return mc_fogdate->selectedDate();
}

void TFR_orafoglalas::showDate(const QDate& day, bool calendar) {
    // The earlier value is put back instead of false, so a call made while a caller already holds
    // the guard does not release it too soon.
    const bool was = m_setting;
    m_setting = true;
    // Skipped when the change came from the calendar, which already stands on the day.
    if (calendar)
        mc_fogdate->setSelectedDate(day);
    e_fogl_week->setText(QString::number(IsoWeekOf(day).week));
    e_fog_date->setText(HuShortDate(day));
    m_setting = was;
}

void TFR_orafoglalas::FrameShown() {
    ColourIndex = 0;
    const QDate today = Clock::today();
    // Guarded so that setting the end date does not recount the days and occasions of the
    // repetition.
    m_setting = true;
    dt_ism_ig->setDate(today);
    m_setting = false;
    showDate(today);
    SG_foglalas->setCornerText(F_Main->MessageText(QStringLiteral("or_ido")));
    SG_foglalas->verticalHeader()->setFixedWidth(TimeWidth);
    // Returns at once while no room is chosen; on a later showing with a room it reads today's
    // bookings again.
    LoadDay();
    e_teremszam->setText(QStringLiteral("1"));
    e_fog_terem->setFocus();
}

// ---- Room, client, day ------------------------------------------------------------------------------------

void TFR_orafoglalas::e_fog_teremidChange() {
    // Cleared first, so that leaving early leaves a grid which can be neither painted nor saved.
    // It is set again only after BuildGrid has run for the new room.
    GridReady = false;
    // Starts from an empty layout, so that nothing of the previous room's settings remains if the
    // new one cannot be read.
    m_room = RoomGridLayout();
    m_room.roomId = EditNumber(e_fog_teremid);
    if (m_room.roomId != 0) {
        RoomService rooms(*F_Main->DB);
        RoomRecord record;
        if (rooms.RoomRow(m_room.roomId, &record))
            m_room = RoomGridLayout::Of(record);
        else
            ShowDbErrorText(rooms.error());
    }
    // The room's opening and closing times are the repetition's default times until a block is
    // painted.
    dt_fog_tol->setTime(QTime(m_room.openHour, m_room.openMinute));
    dt_fog_ig->setTime(QTime(m_room.closeHour, m_room.closeMinute));
    e_szoba->setText(QString::number(m_room.subRooms));
    if (!m_room.IsComplete()) {
        // The grid stays as it was, not ready: nothing is painted or saved on it.
        F_Main->AddMessage(QStringLiteral("fg_ned"), 1, true);
        return;
    }
    BuildGrid();
    // Must come before LoadDay, which does nothing while the grid is not ready.
    GridReady = true;
    LoadDay();
}

void TFR_orafoglalas::BuildGrid() {
    m_grid.Build(m_room);
    // The loaded day goes with the grid it was read into, so the previous room's day cannot be
    // saved against the new layout.
    m_day = RoomDay();
    SG_foglalas->refresh();
}

void TFR_orafoglalas::e_fog_uidChange() {
    // Moves on to the next colour with each change of client, so blocks painted for different
    // clients one after another can be told apart.
    ColourIndex = NextColourIndex(ColourIndex);
    ChosenClientId = EditNumber(e_fog_uid);
    // The name stays empty when no client is chosen or the users screen does not exist.
    ChosenClientName = ChosenClientId != 0 && FR_users ? FR_users->GetClientName(ChosenClientId) : QString();
}

void TFR_orafoglalas::mc_fogdateClick() {
    showDate(Date(), false);
    LoadDay();
}

// Runs at each keystroke: typing 12 first goes to the Monday of week 1 and then to that of week
// 12, loading the day both times. An empty or unusable number that the reader refuses gives the
// message and leaves the date alone.
void TFR_orafoglalas::e_fogl_weekChange() {
    // A typed week is one of today's ISO week-year (52 or 53 weeks).
    const int year = IsoWeekOf(Clock::today()).year;
    const TypedWeek typed = ReadTypedWeek(e_fogl_week->text(), year);
    if (!typed.ok) {
        F_Main->AddMessage(QString::fromLatin1(WeekBelowOneKey), 0, true);
        return;
    }
    const QDate monday = MondayOf(year, typed.week);
    // The calendar and the week field are both set below. Without the guard the calendar would
    // load the day by itself and the corrected week would call this method again.
    m_setting = true;
    if (typed.changed)
        e_fogl_week->setText(QString::number(typed.week));
    mc_fogdate->setSelectedDate(monday);
    e_fog_date->setText(HuShortDate(monday));
    m_setting = false;
    // The grid shows the day of the date, whichever way the date moved.
    LoadDay();
}

void TFR_orafoglalas::LoadDay() {
    if (m_room.roomId == 0 || !GridReady)
        return;
    // Starts from the first colour, and stays there if the read fails.
    ColourIndex = 0;
    RoomBookings bookings = roomBookings();
    // The bookings are put into m_grid, while m_day keeps the day as it was read; SaveDayBookings
    // later gives both to RoomBookings.
    m_day = bookings.LoadDay(m_grid, Date());
    if (!m_day.loaded) {
        F_Main->ShowDbError(bookings.error());
    } else {
        // Bookings of the day that have no place in this grid are reported one by one with their
        // sub-room and times, as they cannot be seen on it.
        for (const RoomBooking& b : m_day.misfits())
            F_Main->AddMessage(
                QStringLiteral("fog_lerr"), 0, true,
                QStringLiteral(" (%1, %2-%3)").arg(b.subRoom).arg(HHMMToLabel(b.from), HHMMToLabel(b.to)));
        // Painting goes on from the colour reached by the loaded bookings.
        ColourIndex = m_day.colourIndex;
    }
    // Done after a failed read as well, so the view matches whatever the grid now holds.
    SG_foglalas->refresh();
}

// ---- Painting -------------------------------------------------------------------------------------------

void TFR_orafoglalas::SetCell(int column, int row, bool book) {
    if (m_room.roomId == 0) {
        F_Main->AddMessage(QStringLiteral("fog_nte"), 0, true);
        return;
    }
    // Freeing needs no client, so only booking is refused here.
    if (book && ChosenClientId == 0) {
        F_Main->AddMessage(QStringLiteral("fog_nou"), 0, true);
        return;
    }
    const RoomGrid::Change change =
        book ? m_grid.Book(column, row, ChosenClientId, ChosenClientName, ColourIndex)
             : m_grid.Free(column, row);
    // Nothing was altered, so the repetition times stay and the repaint is spared.
    if (!change.changed)
        return;
    // The first row gives the start and the last row the end: for a block over rows 3 to 5 the
    // repetition runs from the TimeFrom of row 3 to the TimeTo of row 5.
    if (book) {
        // The repetition takes the block's times.
        dt_fog_tol->setTime(timeOf(m_grid.Cell(column, change.firstRow).TimeFrom));
        dt_fog_ig->setTime(timeOf(m_grid.Cell(column, change.lastRow).TimeTo));
    }
    SG_foglalas->refresh();
}

// Returning true keeps the event from the table. A press is kept back even when it misses the
// cells or the grid is not ready; moves with no button held, or outside the cells, are passed on.
bool TFR_orafoglalas::mouse(QMouseEvent* e) {
    const bool press = e->type() == QEvent::MouseButtonPress;
    if (!press) {
        // A held button paints each cell it enters once.
        if (!(e->buttons() & (Qt::LeftButton | Qt::RightButton)))
            return false;
    }
    int column = 0, row = 0;
    if (!GridReady || !SG_foglalas->cellAt(e->position().toPoint(), &column, &row))
        return press;
    // Small movements inside a cell just painted must not count again, or the block just booked
    // would at once be reported as taken.
    if (!press && column == m_dragColumn && row == m_dragRow)
        return true;
    m_dragColumn = column;
    m_dragRow = row;
    // Qt fills button() only for the press; a move reports NoButton there, so the held buttons are
    // used instead. If both are held during a move, the left one wins and books.
    const Qt::MouseButtons held = press ? Qt::MouseButtons(e->button()) : e->buttons();
    if (held & Qt::LeftButton) {
        SG_foglalas->setCurrentCell(column, row);
        // A taken cell is never overwritten; it has to be freed first. Dragging across one gives
        // the message and the cells beyond it can still be painted.
        if (m_grid.IsBooked(column, row))
            F_Main->AddMessage(QStringLiteral("e_usedfog"), 0, true);
        else
            SetCell(column, row, true);
    } else if (held & Qt::RightButton) {
        SG_foglalas->setCurrentCell(column, row);
        SetCell(column, row, false);
    }
    return true;
}

bool TFR_orafoglalas::gridKey(QKeyEvent* key) {
    if (!GridReady)
        return false;
    const int column = SG_foglalas->currentColumn(), row = SG_foglalas->currentRow();
    // Steps down one row so that repeated Insert or Delete works along the day: from row 3, three
    // presses treat rows 3, 4 and 5. It stops at the last row.
    auto next = [&] {
        if (row < m_grid.TimeRows())
            SG_foglalas->setCurrentCell(column, row + 1);
    };
    switch (key->key()) {
    case Qt::Key_Insert:
        // Without a current cell there is nothing to book, but the key is still taken so that
        // neither the table nor the client chooser acts on it.
        if (column < 1 || row < 1)
            return true;
        if (m_grid.IsBooked(column, row)) {
            F_Main->AddMessage(QStringLiteral("e_usedfog"), 0, true);
            return true;
        }
        SetCell(column, row, true);
        next();
        return true;
    case Qt::Key_Delete:
        if (column < 1 || row < 1)
            return true;
        SetCell(column, row, false);
        next();
        return true;
    // Left to the table's own movement; handing them to the client chooser would take the arrows
    // away from the grid.
    case Qt::Key_Up:
    case Qt::Key_Down:
        return false;
    default:
        // A letter starts choosing the next client; the pop-up opens under the client's name and the
        // focus comes back to the grid.
        return clientKey(key, SG_foglalas);
    }
}

// Shared by the name field and the grid, so both offer only clients who may book. The grid passes
// itself as the control to return to, and the name field passes null.
bool TFR_orafoglalas::clientKey(QKeyEvent* key, QWidget* returnControl) {
    return ClientNameKey(e_fog_uname, e_fog_uid, key, returnControl, QString::fromLatin1(MayBook));
}

bool TFR_orafoglalas::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // The room chooser is limited to rooms with terem_orarendben=0.
        if (watched == e_fog_terem)
            return QuickLocateRoom(e_fog_terem, e_fog_teremid, key, QStringLiteral("terem_orarendben=0"));
        if (watched == e_fog_uname)
            return clientKey(key, nullptr);
        if (watched == SG_foglalas)
            return gridKey(key);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        if (watched == SG_foglalas->viewport())
            return mouse(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (watched == SG_foglalas->viewport()) {
            // Cell numbers start at 1, so 0 matches no cell and the next drag begins afresh. The
            // double click, which Qt sends in place of a second press, is swallowed here too and
            // books nothing.
            m_dragColumn = m_dragRow = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return TFrameBase::eventFilter(watched, event);
}

// ---- The day's save and the new booking ----------------------------------------------------------------

void TFR_orafoglalas::refreshBookingList() {
    // The list screen may not exist or may not have been opened yet; then there is nothing to
    // bring up to date.
    if (!FR_foglalaslista || !FR_foglalaslista->foglistQ->isOpen())
        return;
    QString err;
    if (!FR_foglalaslista->foglistQ->refresh(&err))
        F_Main->ShowDbError(err);
}

void TFR_orafoglalas::SaveDayBookings() {
    if (m_room.roomId == 0) {
        F_Main->AddMessage(QStringLiteral("fog_nte"), 0, true);
        return;
    }
    // A grid not built for the chosen room (its settings are incomplete) is never saved under it.
    if (!GridReady || m_day.roomId != m_room.roomId || m_day.date != Date()) {
        F_Main->AddMessage(QStringLiteral("fg_ned"), 1, true);
        return;
    }
    // Both sides are passed: the day as it was loaded and the blocks now painted. The first lets a
    // change made at another desk be noticed.
    const RoomSaveResult r = roomBookings().SaveDay(m_day, m_grid.Blocks());
    if (r.ok) {
        // The stored state becomes the new starting point. If the old one were kept, a second save
        // would be compared with a day that this save had already replaced.
        m_day = r.day;
        F_Main->AddMessage(r.messageKey, 1, true);
        refreshBookingList();
        return;
    }
    // The message goes out before a possible reload. After other failures the painted grid is left
    // as it is, so the save can be tried again.
    showOutcome(r);
    // Changed at another desk since it was loaded (or never read): the day as it stands now.
    if (r.messageKey == QLatin1String("fog_valt"))
        LoadDay();
}

// Picks one message, the database error before anything else. For ism_err the date already taken
// is put in front of the text, which is why the text is looked up here and passed with false,
// while the other calls pass a message key with true. The remaining keys are shown with their
// detail, if there is one.
void TFR_orafoglalas::showOutcome(const RoomSaveResult& r) {
    if (!r.error.isEmpty())
        F_Main->ShowDbError(r.error);
    else if (r.messageKey == QLatin1String("ism_err"))
        F_Main->AddMessage(HuShortDate(r.taken) + QLatin1Char(' ') + F_Main->MessageText(r.messageKey), 0,
                           false);
    else if (r.messageKey == QLatin1String("fg_ned"))
        F_Main->AddMessage(r.messageKey, 1, true);
    else if (!r.messageKey.isEmpty())
        F_Main->AddMessage(r.messageKey, r.ok ? 1 : 0, true,
                           r.detail.isEmpty() ? QString() : QLatin1Char(' ') + r.detail);
}

// Puts the form back to no room and no client. Writing 0 into the id fields runs their change
// handlers at once, so m_room is already the empty layout when its times are copied further down.
void TFR_orafoglalas::NewBooking() {
    e_fog_terem->clear();
    e_szoba->setText(QStringLiteral("0"));
    e_fog_uid->setText(QStringLiteral("0"));
    e_fog_uname->clear();
    e_fog_teremid->setText(QStringLiteral("0"));
    const QDate today = Clock::today();
    m_setting = true;
    dt_ism_ig->setDate(today);
    m_setting = false;
    showDate(today);
    // Clearing a field that held something runs the repetition handlers, which count empty as 0
    // and bring the end date back to today.
    for (QLineEdit* e : {e_teremszam, e_fog_ism, e_ims_alk, e_ims_nap})
        e->clear();
    dt_fog_tol->setTime(QTime(m_room.openHour, m_room.openMinute));
    dt_fog_ig->setTime(QTime(m_room.closeHour, m_room.closeMinute));
    e_fog_terem->setFocus();
}

// ---- The repetition
// ----------------------------------------------------------------------------------------

void TFR_orafoglalas::e_ims_alkChange() {
    // Days are interval times occasions: every 7 days, 10 times, gives 70. Writing the result
    // starts e_ims_napChange, which sets the end date 70 days from today and gets the same 10 back
    // from 70 / 7.
    e_ims_nap->setText(QString::number(NumberOr(e_fog_ism->text(), 0) * NumberOr(e_ims_alk->text(), 0)));
}

void TFR_orafoglalas::e_ims_napChange() {
    const int interval = NumberOr(e_fog_ism->text(), 0);
    const int days = NumberOr(e_ims_nap->text(), 0);
    m_setting = true;
    // The division drops the remainder: 20 days at an interval of 7 is 2 occasions, and the 20
    // stays in its field. An interval of 0 gives 0 occasions instead of a division by zero.
    e_ims_alk->setText(QString::number(interval != 0 ? days / interval : 0));
    // Counted from now, not from the day booked.
    dt_ism_ig->setDate(Clock::today().addDays(days));
    m_setting = false;
}

void TFR_orafoglalas::dt_ism_igChange() {
    // Only the days are written here; the occasions follow through e_ims_napChange. An end date 15
    // days ahead with an interval of 7 gives 15 days and 2 occasions. A date before today gives a
    // negative number.
    e_ims_nap->setText(QString::number(Clock::today().daysTo(dt_ism_ig->date())));
}

// Collects the repetition from the form, not from the painted cells, except that the times may
// come from the last block painted. The end date and the number of days are left out, since the
// interval and the count describe the series.
RecurringBooking TFR_orafoglalas::recurring() const {
    RecurringBooking b;
    b.room = m_room;
    b.firstDate = Date();
    b.from = dt_fog_tol->time();
    b.to = dt_fog_ig->time();
    b.subRoom = NumberOr(e_teremszam->text(), 0);
    b.interval = NumberOr(e_fog_ism->text(), 0);
    b.count = NumberOr(e_ims_alk->text(), 0);
    b.clientId = EditNumber(e_fog_uid);
    b.colour = ColourIndex;
    return b;
}

// Reports the outcome in either case and returns whether the series can be booked, so that F5 can
// go on to the save.
bool TFR_orafoglalas::CheckRecurringBooking() {
    e_ims_nap->setFocus();
    const RoomSaveResult r = roomBookings().CheckRecurring(recurring());
    showOutcome(r);
    return r.ok;
}

void TFR_orafoglalas::SaveRecurringBooking() {
    e_ims_nap->setFocus();
    const RoomSaveResult r = roomBookings().SaveRecurring(recurring());
    if (!r.ok) {
        showOutcome(r);
        return;
    }
    // The next series gets another colour. When the grid is ready, LoadDay below sets the index
    // again from the day's bookings.
    ColourIndex = NextColourIndex(ColourIndex);
    F_Main->AddMessage(r.messageKey, 1, true);
    refreshBookingList();
    // Brings the new booking onto the grid if its first date and room are the ones shown.
    LoadDay();
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_foglalas_butt::TFR_foglalas_butt() : TButtonFrameBase("TFR_foglalas_butt", "FR_foglalas_butt") {
    CreateGroup("gb_foglalasmuv", QStringLiteral("[ Teremfoglalás műveletek ]"));
    sb_fg_keres = AddKeyButton(1, "sb_fg_keres", QStringLiteral("F1 - Foglalások listája"),
                               ShowScreenKey("FR_foglalaslista", "FR_foglist_butt"));
    sb_fg_mentes = AddKeyButton(2, "sb_fg_mentes", QStringLiteral("F2 - Nap mentése"),
                                [](QObject*) { FR_orafoglalas->SaveDayBookings(); });
    sb_fg_loadorarend = AddKeyButton(3, "sb_fg_loadorarend", QStringLiteral("F3 - Ismétlés ellenőrzése"),
                                     [](QObject*) { FR_orafoglalas->CheckRecurringBooking(); });
    sb_fog_no1 = AddKeyButton(4, "sb_fog_no1", QStringLiteral("F4 - Új foglalás"),
                              [](QObject*) { FR_orafoglalas->NewBooking(); });
    // The save runs only after a successful check; when the check fails it has already shown the
    // reason, so nothing more is reported here.
    sb_fog_no2 = AddKeyButton(5, "sb_fog_no2", QStringLiteral("F5 - Ismétlés mentése"), [](QObject*) {
        if (FR_orafoglalas->CheckRecurringBooking())
            FR_orafoglalas->SaveRecurringBooking();
    });
    // Keys 6, 7, 8 and 12 are given no action here, unlike the buttons made with AddKeyButton.
    sb_fog_no3 = NameKeyButton(6, "sb_fog_no3");
    sb_fog_no4 = NameKeyButton(7, "sb_fog_no4");
    sb_osszfoglalas = NameKeyButton(8, "sb_osszfoglalas");
    sb_foglalas_9 = AddKeyButton(9, "sb_foglalas_9", QStringLiteral("F9 - Ügyfél műveletek"),
                                 ShowScreenKey("FR_azon_ugyfelek", nullptr));
    sb_foglalas_10 = AddKeyButton(10, "sb_foglalas_10", QStringLiteral("F10 - Foglalások"),
                                  ShowScreenKey("FR_FoglalasValaszt", "FR_FoglalasValaszt_butt"));
    sb_foglalas_11 = AddKeyButton(11, "sb_foglalas_11", QStringLiteral("F11 - Termek"),
                                  ShowScreenKey("FR_Termek", "FR_Termekbutt"));
    sb_foglalas12 = NameKeyButton(12, "sb_foglalas12");
}
