/*
 * Shows one room's timetable for one week and books a chosen client into the class under the
 * grid's cursor. The room, the typed week and the picked day each lead to showWeek, which finds
 * the timetable, rebuilds m_grid and loads its classes; m_room, m_week and m_timetableId hold what
 * is shown. The flag m_setting keeps fields that the code itself fills from starting that path
 * again. Booking goes through BookingService, whose result decides whether one cell is updated or
 * the whole grid is read again, while listing and printing the bookers share the query foglalokQ.
 * The button frame's keys call into the screen through its global pointer.
 */
#include "csopfoglal.h"

#include "bookingservice.h"
#include "bookingsui.h"
#include "clock.h"
#include "closingprint.h"
#include "controls.h"
#include "dataset.h"
#include "foglalaslista.h"
#include "forms.h"
#include "main.h"
#include "printcsoplista.h"
#include "screenhelpers.h"
#include "termek.h"
#include "timetablegridview.h"
#include "timetableweek.h"
#include "users.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFR_csopfoglal* FR_csopfoglal = nullptr;
TFR_csopfoglal_butt* FR_csopfoglal_butt = nullptr;

namespace {
const char* const HeaderKeys[] = {"or_ido",  "or_hetfo",  "or_kedd",    "or_szerda",
                                  "or_csut", "or_pentek", "or_szombat", "or_vasarna"};
// The clients the group booking offers: those who may book.
const char* const MayBook = "u_foglalhat=1";

// Each call makes a new service on the main connection with the desk's present data, so the error
// text of one operation is not carried into the next.
BookingService service() {
    return BookingService(*F_Main->DB, CurrentDesk());
}
} // namespace

TFR_csopfoglal::TFR_csopfoglal() : TFrameBase("TFR_csopfoglal", "FR_csopfoglal") {
    foglalokQ = ScreenList(this, "foglalokQ", "f_id");
    p_ordata = ::Panel(this, "p_ordata", QString(), QRect(0, 0, 676, 78));
    const int H = 21;
    auto label = [&](const char* name, const QString& caption, int x, int y, int w) {
        PanelLabel(p_ordata, name, caption, x, y, w);
    };
    auto shown = [&](const char* name, int x, int y, int w) { return ShownEdit(p_ordata, name, x, y, w); };
    label("lc_csf_week", QStringLiteral("Hét :"), 6, 6, 40);
    e_csf_week = Edit(p_ordata, "e_csf_week", QRect(46, 6, 36, H));
    SetShowsData(e_csf_week);
    dt_het = DateTimePicker(p_ordata, "dt_het", QRect(86, 6, 100, H));
    label("lc_csf_terem", QStringLiteral("Terem :"), 196, 6, 50);
    e_csf_teremid = Edit(p_ordata, "e_csf_teremid", QRect(248, 6, 36, H));
    // The id edits are not typed into; they are filled when a name is located. A text set by code
    // still emits textChanged, so a located room reaches e_csf_teremidChange.
    e_csf_teremid->setReadOnly(true);
    e_csf_terem = Edit(p_ordata, "e_csf_terem", QRect(288, 6, 170, H));
    label("lc_csf_nyit", QStringLiteral("Nyitás :"), 466, 6, 50);
    e_csf_nyit = shown("e_csf_nyit", 518, 6, 46);
    label("lc_csf_zar", QStringLiteral("Zárás :"), 570, 6, 46);
    e_csf_zar = shown("e_csf_zar", 620, 6, 46);
    label("lc_csf_idooszt", QStringLiteral("Időosztás :"), 6, 32, 70);
    e_csf_idooszt = shown("e_csf_idooszt", 78, 32, 36);
    label("lc_csf_perc", QStringLiteral("( perc )"), 118, 32, 50);
    label("lc_csf_ferohely", QStringLiteral("Férőhelyek :"), 172, 32, 76);
    e_maxszabad = shown("e_maxszabad", 250, 32, 36);
    label("lc_csf_ugyfel", QStringLiteral("Ügyfél :"), 300, 32, 50);
    e_csf_uid = Edit(p_ordata, "e_csf_uid", QRect(352, 32, 50, H));
    e_csf_uid->setReadOnly(true);
    e_csf_uname = Edit(p_ordata, "e_csf_uname", QRect(406, 32, 260, H));
    for (QLineEdit* e : {e_csf_teremid, e_csf_terem, e_csf_uid, e_csf_uname})
        SetShowsData(e);

    SG_csf_orarend = new TimetableGridView(this, "SG_csf_orarend");
    SG_csf_orarend->setGeometry(0, 80, 676, 568);
    // The view is given the address of m_grid, so the grid is changed in place and refresh() must
    // follow each change.
    SG_csf_orarend->setGrid(&m_grid);
    // Every cell of a class shows its capacity and free places under its text.
    SG_csf_orarend->setCellNote([this](int row, int column) {
        const int start = m_grid.CoveringStart(row, column);
        if (start == 0)
            return QString();
        // The figures are taken from the class's first slot, whichever of its cells is drawn. A
        // class of 20 with 3 places left shows "(20) 3" in each of them.
        const TimetableSlot& s = m_grid.Slot(start, column);
        return QStringLiteral("(%1) %2").arg(s.capacity).arg(s.freePlaces);
    });

    PassFocusOnEnter(e_csf_teremid, e_csf_terem);
    PassFocusOnEnter(e_csf_uid, e_csf_uname);
    for (QWidget* w : {static_cast<QWidget*>(e_csf_terem), static_cast<QWidget*>(e_csf_uname),
                       static_cast<QWidget*>(SG_csf_orarend)})
        w->installEventFilter(this);
    // The three handlers below stay silent while m_setting is true, so code that fills these
    // fields must set the flag first and clear it afterwards.
    connect(e_csf_teremid, &QLineEdit::textChanged, this, [this] {
        if (!m_setting)
            e_csf_teremidChange();
    });
    connect(e_csf_week, &QLineEdit::textChanged, this, [this] {
        if (!m_setting)
            e_csf_weekChange();
    });
    connect(dt_het, &QDateEdit::dateChanged, this, [this] {
        if (!m_setting)
            dt_hetChange();
    });
    // A room may be chosen before FrameShown has run, and its handler loads the grid for m_week,
    // so a valid week is needed from the start.
    m_week = IsoWeekOf(Clock::today());
}

int TFR_csopfoglal::FindTimetable(int week, int roomId, int year) {
    BookingService s = service();
    // Both calls need the same instance, because the error text belongs to the service that ran
    // the read. An id of 0 may mean no timetable or a failed read; only the text tells them apart.
    const int id = s.FindTimetable(week, roomId, year);
    ShowDbErrorText(s.error());
    return id;
}

void TFR_csopfoglal::FrameShown() {
    const QDate today = Clock::today();
    m_setting = true;
    // Setting the date the picker already holds emits no signal, so the week is shown by an
    // explicit call below; the flag prevents a second load when the date does change.
    dt_het->setDate(today);
    m_setting = false;
    showWeek(IsoWeekOf(today));
    e_csf_terem->setFocus();
}

// With showNumber false the week edit keeps its text, so the cursor and the digits are not
// disturbed while the user types.
void TFR_csopfoglal::showWeek(const IsoWeek& week, bool showNumber) {
    m_week = week;
    if (showNumber) {
        m_setting = true;
        e_csf_week->setText(QString::number(week.week));
        m_setting = false;
    }
    // The id must be found before the load, since loadGrid reads it from the member. Without a
    // room or a timetable it is 0 and the grid gets no classes.
    m_timetableId = FindTimetable(week.week, m_room.id, week.year);
    LoadWeekGrid();
}

// Headers and context come first, then Build lays out the rows, then Load fills them with classes.
// False means that nothing was loaded, either because there is no timetable or because the read
// failed; only the failure is reported.
bool TFR_csopfoglal::loadGrid() {
    QStringList header;
    for (const char* key : HeaderKeys)
        header << F_Main->MessageText(QString::fromLatin1(key));
    m_grid.SetHeaderTexts(header);
    TimetableContext context;
    m_room.FillContext(context);
    context.timetableId = m_timetableId;
    context.week = m_week;
    m_grid.Build(context);
    bool loaded = false;
    if (m_timetableId != 0 && !m_grid.isEmpty()) {
        TimetableWeek week(*F_Main->DB);
        loaded = week.Load(m_grid, TimetableGrid::Use::Booking);
        if (!loaded)
            F_Main->ShowDbError(week.error());
    }
    // Runs on failure too, so the classes of the week shown before do not stay on the screen.
    SG_csf_orarend->refresh();
    return loaded;
}

void TFR_csopfoglal::LoadWeekGrid() {
    // The message belongs to a change of week or room. BookClass calls loadGrid directly, so its
    // refusal is not followed by this one.
    if (loadGrid())
        F_Main->AddMessage(QStringLiteral("ora_lod"), 1, true);
}

void TFR_csopfoglal::e_csf_teremidChange() {
    const int id = EditNumber(e_csf_teremid);
    m_setting = true;
    // The old room's data goes first, so an id that finds no room leaves these edits empty.
    for (QLineEdit* e : {e_csf_nyit, e_csf_zar, e_csf_idooszt, e_maxszabad})
        e->clear();
    m_setting = false;
    m_room = RoomRecord();
    if (id != 0) {
        RoomService rooms(*F_Main->DB);
        if (!rooms.RoomRow(id, &m_room)) {
            ShowDbErrorText(rooms.error());
            // A failed read must not leave a partly filled record: from here on an id of 0 stands
            // for no room, and the checks below rely on it.
            m_room = RoomRecord();
        }
    }
    if (m_room.id != 0) {
        e_csf_terem->setText(m_room.name);
        e_csf_nyit->setText(m_room.nyit);
        e_csf_zar->setText(m_room.z);
        e_csf_idooszt->setText(QString::number(m_room.division));
        e_maxszabad->setText(QString::number(m_room.capacity));
    }
    showWeek(m_week, false);
}

void TFR_csopfoglal::e_csf_weekChange() {
    // A typed week is one of this ISO week-year (52 or 53 weeks).
    const int year = IsoWeekOf(Clock::today()).year;
    const TypedWeek typed = ReadTypedWeek(e_csf_week->text(), year);
    // A refused number returns before anything is set, so the grid and the picker keep the week
    // shown so far.
    if (!typed.ok) {
        F_Main->AddMessage(QString::fromLatin1(WeekBelowOneKey), 0, true);
        return;
    }
    const IsoWeek week{year, typed.week};
    m_setting = true;
    // Without the flag the picker's handler would load the week a second time and rewrite the
    // edit. This method runs at each keystroke: typing "12" shows week 1 first, then week 12.
    dt_het->setDate(MondayOf(week));
    m_setting = false;
    // What was typed stays, unless the year has no such week.
    showWeek(week, typed.changed);
}

void TFR_csopfoglal::dt_hetChange() {
    // The week of the day picked, in its ISO week-year (29 December 2025 lies in week 1 of 2026).
    showWeek(IsoWeekOf(dt_het->date()));
}

// Walks up the column to the nearest row where a class starts, or gives 0. It does not test
// whether that class lasts as far as the given row; a caller that needs this must compare with
// CoveringStart.
int TFR_csopfoglal::classStartAbove(int row, int column) const {
    for (int r = row; r >= 1; --r)
        if (m_grid.Slot(r, column).startsClass())
            return r;
    return 0;
}

void TFR_csopfoglal::BookClass() {
    const int client = EditNumber(e_csf_uid);
    if (client == 0) {
        F_Main->AddMessage(QStringLiteral("csf_uerr"), 0, true);
        return;
    }
    const int row = SG_csf_orarend->currentRow(), column = SG_csf_orarend->currentColumn();
    // Column 0 holds the times and columns 1 to 7 are Monday to Sunday, so column 3 gives day
    // offset 2, the Wednesday.
    if (column >= 1 && column <= 7) {
        // The picker shows the day of the column in the shown week.
        m_setting = true;
        // An unguarded change of date would rebuild the grid before the class is read from it
        // below.
        dt_het->setDate(DayOfWeek(m_week, column - 1));
        m_setting = false;
    }
    // Only a class that covers the cell and passes the grid's instructor test can be booked; 0
    // stands for none. An empty grid is ruled out first, as it has no slots to ask.
    const int start = m_grid.isEmpty() ? 0 : m_grid.InstructedClassCovering(row, column);
    const int classId = start != 0 ? m_grid.Slot(start, column).bookingEntryId : 0;
    if (classId == 0) {
        F_Main->AddMessage(QStringLiteral("csf_nnora"), 0, true);
        return;
    }
    // The free places decide under the class's lock, not as the grid shows them.
    const BookingResult r = service().BookClass(classId, client);
    if (r.ok) {
        // Updating the first slot is enough, because the cell note reads the free places from
        // there for every cell of the class. The count comes from the committed unit, so bookings
        // made at other desks are included.
        m_grid.Slot(start, column).freePlaces = r.freePlaces;
        SG_csf_orarend->refresh();
        F_Main->AddMessage(r.messageKey, 1, true);
        return;
    }
    // A text here means that the unit failed, and the grid is left as it is. A refusal has no text
    // but a message key, such as "ipover" for a full class.
    if (!r.error.isEmpty()) {
        F_Main->ShowDbError(r.error);
        return;
    }
    F_Main->AddMessage(r.messageKey, 0, true);
    // Full or changed meanwhile: the classes as they stand now.
    loadGrid();
}

void TFR_csopfoglal::ListBookers() {
    const int row = SG_csf_orarend->currentRow(), column = SG_csf_orarend->currentColumn();
    if (m_grid.isEmpty() || row < 1 || column < 1)
        return;
    const int start = classStartAbove(row, column);
    // A class above that does not reach the cell: nothing.
    if (start != 0 && m_grid.CoveringStart(row, column) != start)
        return;
    const QString from = start != 0 ? m_grid.Slot(start, column).start : QString();
    foglalokQ->setConnection(F_Main->DB);
    QString err;
    // The column gives the day and the class's first slot the start time; together with the room
    // they select the bookers. The query is a member because the quick list is handed it and stays
    // on screen after this method returns.
    if (!foglalokQ->open(BookingService::BookersSql(m_room.id, DayOfWeek(m_week, column - 1), from), &err)) {
        F_Main->ShowDbError(err);
        return;
    }
    // The quick list belongs to the main window and serves other screens too, so columns left from
    // an earlier use are removed before these are added.
    F_Main->ClearQuickListFields();
    F_Main->AddQuickListField(QStringLiteral("f_id"), 40, true);
    F_Main->AddQuickListField(QStringLiteral("name"), 115, true);
    F_Main->AddQuickListField(QStringLiteral("tol"), 55, true);
    F_Main->AddQuickListField(QStringLiteral("ig"), 55, true);
    // The list opens at the selected cell and takes its width.
    const QRect cell = SG_csf_orarend->cellRect(row, column);
    F_Main->ShowQuickList(foglalokQ, SG_csf_orarend, cell.left(), cell.top(), cell.width());
}

void TFR_csopfoglal::PrintBookers() {
    const int row = SG_csf_orarend->currentRow(), column = SG_csf_orarend->currentColumn();
    if (m_grid.isEmpty() || row < 1 || column < 1)
        return;
    const int start = classStartAbove(row, column);
    // Stands in when no class starts above the cell. It is a named local because s is a reference
    // that must stay valid until the printout is prepared.
    const TimetableSlot none;
    const TimetableSlot& s = start != 0 ? m_grid.Slot(start, column) : none;
    foglalokQ->setConnection(F_Main->DB);
    QString err;
    if (!foglalokQ->open(BookingService::BookersSql(m_room.id, DayOfWeek(m_week, column - 1), s.start),
                         &err)) {
        F_Main->ShowDbError(err);
        return;
    }
    // The report takes the open query and its heading texts here, so this has to come before the
    // preview.
    F_printcsoplista->Prepare(foglalokQ, e_csf_terem->text(), s.classTypeName, HHMMToLabel(s.start),
                              HHMMToLabel(s.end));
    PreviewThroughDialogs(F_printcsoplista->qr_csoplista, this);
}

bool TFR_csopfoglal::clientKey(QKeyEvent* key) {
    // The name edit and the grid share this call, so the limit to clients who may book holds for
    // both.
    return ClientNameKey(e_csf_uname, e_csf_uid, key, nullptr, QString::fromLatin1(MayBook));
}

bool TFR_csopfoglal::eventFilter(QObject* watched, QEvent* event) {
    // Returning true stops the key from reaching the widget. For the two name edits the locating
    // helper's answer is passed on as it is, so a key it does not take is still handled by the
    // edit.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only rooms marked for the timetable are offered here.
        if (watched == e_csf_terem)
            return QuickLocateRoom(e_csf_terem, e_csf_teremid, key, QStringLiteral("terem_orarendben=1"));
        if (watched == e_csf_uname)
            return clientKey(key);
        // On the grid Up and Down move; every other key is the first letter of a client's name.
        if (watched == SG_csf_orarend && key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
            return clientKey(key);
    }
    return TFrameBase::eventFilter(watched, event);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_csopfoglal_butt::TFR_csopfoglal_butt() : TButtonFrameBase("TFR_csopfoglal_butt", "FR_csopfoglal_butt") {
    CreateGroup("gb_csopfoglalmuv", QStringLiteral("[ Csoportos foglalás műveletek ]"));
    // The filters are reset before the list is shown, so it does not open with those of an earlier
    // visit. The frame pointers are globals read at the key press, so they need not be set when
    // the buttons are built.
    sb_csf_1 = AddKeyButton(1, "sb_csf_1", QStringLiteral("F1- Foglalások listája"), [](QObject*) {
        FR_foglalaslista->ResetFilters();
        F_Main->ShowFrames(FR_foglalaslista, FR_foglist_butt);
    });
    sb_csf_2 = AddKeyButton(2, "sb_csf_2", QStringLiteral("F2 - Foglalás"),
                            [](QObject*) { FR_csopfoglal->BookClass(); });
    sb_csf_3 = AddKeyButton(3, "sb_csf_3", QStringLiteral("F3 - Foglalók listája"),
                            [](QObject*) { FR_csopfoglal->ListBookers(); });
    sb_csf_7 = AddKeyButton(7, "sb_csf_7", QStringLiteral("F7 - Foglalók nyomtatása"),
                            [](QObject*) { FR_csopfoglal->PrintBookers(); });
    sb_csf_9 = AddKeyButton(9, "sb_csf_9", QStringLiteral("F9 - Ügyfél műveletek"),
                            ShowScreenKey("FR_azon_ugyfelek", nullptr));
    sb_csf_10 = AddKeyButton(10, "sb_csf_10", QStringLiteral("F10 - Foglalások"),
                             ShowScreenKey("FR_FoglalasValaszt", "FR_FoglalasValaszt_butt"));
}
