/*
 * Keeps the list of timetables and the form for one of them: its week, room, header, footer and
 * template mark. Scrolling the list fills the form through ShowTimetable, and CurrentId ties the
 * form to its record for saving, copying and deleting, which TimetableService carries out. The
 * week field and the calendar follow each other, with m_syncing stopping their handlers from
 * calling back and forth. The year is not a field of its own but comes from the calendar's
 * selected day. EditWeek hands the current row to the week editor.
 */
#include "orarendmuv.h"

#include "bookingsui.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "forms.h"
#include "gridfilter.h"
#include "login.h"
#include "main.h"
#include "orarend.h"
#include "screenhelpers.h"
#include "termek.h"
#include "timetablegrid.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

TFR_orarendmuv* FR_orarendmuv = nullptr;
TFR_orarendmuv_butt* FR_orarendmuv_butt = nullptr;

namespace {

// A template's row on a solid lime background, dark green while selected; other rows as the grid draws
// them.
class TemplateRowDelegate : public QStyledItemDelegate {
public:
    // The grid is also the delegate's parent, so Qt deletes the delegate with it and m_grid does
    // not outlive the grid.
    explicit TemplateRowDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        DataSet* q = m_grid->dataSet();
        // The view's row number is used directly as the dataset's row number, so the two must stay
        // in the same order.
        if (!q || q->valueAt(index.row(), QStringLiteral("or_sablon")).toInt() != 1) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // Compares rows, not cells, so the whole row turns dark green when one of its cells is
        // current.
        const bool selected = m_grid->currentIndex().row() == index.row();
        // The base class paints nothing for a template's cell, so the background, the text and its
        // 2 pixel side margins are all drawn here.
        p->fillRect(option.rect, selected ? QColor(0, 128, 0) : QColor(0, 255, 0));
        p->setPen(selected ? Qt::white : Qt::black);
        p->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
    }

private:
    DbGrid* m_grid;
};

} // namespace

TFR_orarendmuv::TFR_orarendmuv() : TFrameBase("TFR_orarendmuv", "FR_orarendmuv") {
    // The loader captures this frame, so the destructor has to withdraw it.
    RegisterListLoader(QStringLiteral("FR_orarendmuv"), QStringLiteral("LoadTimetables"),
                       [this] { LoadTimetables(); });
    orQ = ScreenList(this, "orQ", "or_id");

    p_orarendmuv_cim = ::Panel(this, "p_orarendmuv_cim", QStringLiteral("Órarendek"), QRect(0, 0, 676, 20));
    dbg_orarendek = DBGrid(this, "dbg_orarendek", QRect(1, 22, 674, 300));
    dbg_orarendek->setDataSet(orQ);
    dbg_orarendek->setColumns({{QStringLiteral("or_year"), QStringLiteral("Év"), 45},
                               {QStringLiteral("or_week"), QStringLiteral("Hét"), 35},
                               {QStringLiteral("terem_name"), QStringLiteral("Terem"), 150},
                               {QStringLiteral("header"), QStringLiteral("Fejléc"), 200},
                               {QStringLiteral("footer"), QStringLiteral("Lábléc"), 200}});
    dbg_orarendek->setItemDelegate(new TemplateRowDelegate(dbg_orarendek));

    gb_orarendek = GroupBox(this, "gb_orarendek", QStringLiteral("[ Órarendek ]"), QRect(0, 326, 676, 320));
    const int L = 8, E = 90, H = 21;
    Label(gb_orarendek, "lc_or_terem", QStringLiteral("Terem :"), QRect(L, 23, 80, 16));
    e_teremid = Edit(gb_orarendek, "e_teremid", QRect(E, 20, 40, H));
    // The number is not typed: it is set by picking a room through the name field beside it.
    e_teremid->setReadOnly(true);
    e_terem = Edit(gb_orarendek, "e_terem", QRect(E + 44, 20, 170, H));
    Label(gb_orarendek, "lc_or_week", QStringLiteral("Hét :"), QRect(L, 49, 80, 16));
    e_week = Edit(gb_orarendek, "e_week", QRect(E, 46, 40, H));
    mc_orarend = Ctl<QCalendarWidget>(gb_orarendek, "mc_orarend", "TMonthCalendar", QRect(E, 72, 230, 160));
    mc_orarend->setFirstDayOfWeek(Qt::Monday);
    // ISO numbers, so that the weeks printed in the calendar agree with IsoWeekOf and the week
    // field.
    mc_orarend->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    mc_orarend->setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    cb_sablon = CheckBox(gb_orarendek, "cb_sablon", QStringLiteral("Sablon órarend"), QRect(E, 238, 200, H));
    const int E2 = 340;
    Label(gb_orarendek, "lc_or_header", QStringLiteral("Fejléc :"), QRect(E2, 20, 120, 16));
    m_header = Memo(gb_orarendek, "m_header", QRect(E2, 38, 326, 70));
    Label(gb_orarendek, "lc_or_footer", QStringLiteral("Lábléc :"), QRect(E2, 112, 120, 16));
    m_footer = Memo(gb_orarendek, "m_footer", QRect(E2, 130, 326, 70));
    Label(gb_orarendek, "lc_or_copy", QStringLiteral("Másolás ide :"), QRect(E2, 212, 90, 16));
    e_destyear = Edit(gb_orarendek, "e_destyear", QRect(E2 + 92, 209, 50, H));
    Label(gb_orarendek, "lc_destyear", QStringLiteral("( év )"), QRect(E2 + 146, 212, 40, 16));
    e_dest_week = Edit(gb_orarendek, "e_dest_week", QRect(E2 + 190, 209, 36, H));
    Label(gb_orarendek, "lc_dest_week", QStringLiteral("( hét )"), QRect(E2 + 230, 212, 50, 16));
    for (QWidget* w :
         {static_cast<QWidget*>(e_terem), static_cast<QWidget*>(e_teremid), static_cast<QWidget*>(e_week),
          static_cast<QWidget*>(e_destyear), static_cast<QWidget*>(e_dest_week),
          static_cast<QWidget*>(m_header), static_cast<QWidget*>(m_footer)})
        SetShowsData(w);

    connect(orQ, &DataSet::afterScroll, this, &TFR_orarendmuv::ShowTimetable);
    connect(e_week, &QLineEdit::textChanged, this, &TFR_orarendmuv::weekChanged);
    connect(mc_orarend, &QCalendarWidget::selectionChanged, this, &TFR_orarendmuv::datePicked);
    PassFocusOnEnter(e_teremid, e_terem);
    ShowRowWhenEntered(dbg_orarendek, [this] { ShowTimetable(); });
    e_terem->installEventFilter(this);
}

// An empty loader replaces the one that captured this frame; otherwise a later reload would call
// into a destroyed object.
TFR_orarendmuv::~TFR_orarendmuv() {
    RegisterListLoader(QStringLiteral("FR_orarendmuv"), QStringLiteral("LoadTimetables"), {});
}

// Built at the first use and kept, so the database object has to exist only by then, not when the
// frame is constructed.
TimetableService& TFR_orarendmuv::Service() {
    if (!m_service)
        m_service = std::make_unique<TimetableService>(*F_Main->DB);
    return *m_service;
}

void TFR_orarendmuv::LoadTimetables() {
    // SqlRun is given only the dataset; the statement reaches it through the shared
    // F_Main->SqlText, which must therefore be set directly before.
    F_Main->SqlText = TimetableService::ListSql();
    F_Main->SqlRun(orQ);
}

// The year the ISO week belongs to, which can differ from the calendar year: 30 December 2024 lies
// in week 1 of 2025, so the result is 2025.
int TFR_orarendmuv::YearInForce() const {
    return IsoWeekOf(mc_orarend->selectedDate()).year;
}

// Selecting a day makes the calendar signal, which would run datePicked; the flag holds that back.
// The earlier value is restored, not simply false, so a caller that already holds the flag keeps
// it.
void TFR_orarendmuv::showDate(const QDate& day) {
    const bool was = m_syncing;
    m_syncing = true;
    mc_orarend->setSelectedDate(day);
    m_syncing = was;
}

// The copy is proposed for the week after the given one. The year is set along with the week
// because it can turn: week 52 of 2024 is followed by week 1 of 2025.
void TFR_orarendmuv::proposeDestination(const IsoWeek& week) {
    const IsoWeek next = NextIsoWeek(week);
    e_destyear->setText(QString::number(next.year));
    e_dest_week->setText(QString::number(next.week));
}

// Runs at each keystroke in the week field, and is called directly where the text may not have
// changed. A week that cannot be used leaves the calendar and the proposed destination as they
// were.
void TFR_orarendmuv::weekChanged() {
    if (m_syncing)
        return;
    // Read once, before showDate moves the calendar, so that the typed week, its Monday and the
    // destination all use the same year.
    const int year = YearInForce();
    const TypedWeek typed = ReadTypedWeek(e_week->text(), year);
    if (!typed.ok) {
        F_Main->AddMessage(QString::fromLatin1(WeekBelowOneKey), 0, true);
        return;
    }
    // ReadTypedWeek may return another number than the one typed. It is written back under the
    // flag, or the new text would start this handler again.
    if (typed.changed) {
        m_syncing = true;
        e_week->setText(QString::number(typed.week));
        m_syncing = false;
    }
    // The Monday may fall in the previous calendar year, yet the year in force holds: week 1 of
    // 2025 selects 30 December 2024, whose ISO year is again 2025.
    showDate(MondayOf(year, typed.week));
    proposeDestination({year, typed.week});
}

void TFR_orarendmuv::datePicked() {
    if (m_syncing)
        return;
    // The picked day's ISO week; its week-year is in force from now on.
    e_week->setText(QString::number(IsoWeekOf(mc_orarend->selectedDate()).week));
    // Setting the text signals only when the number changes. Another day of the same week, or the
    // same week number in another year, needs this direct call. The calendar ends on the Monday:
    // picking 1 January 2025 selects 30 December 2024.
    weekChanged();
}

// Copies the list's current row into the form, replacing whatever was typed there. A closed list
// leaves the form alone; an open one without a current row gives an empty form.
void TFR_orarendmuv::ShowTimetable() {
    if (!orQ->isOpen())
        return;
    if (orQ->recNo() >= 0) {
        CurrentId = orQ->toInt(QStringLiteral("or_id"));
        const IsoWeek week{orQ->toInt(QStringLiteral("or_year")), orQ->toInt(QStringLiteral("or_week"))};
        const QDate monday = MondayOf(week);
        // A stored year and week that give no valid Monday select today in the calendar, while the
        // week field still shows the stored number.
        showDate(monday.isValid() ? monday : Clock::today());
        // The stored week is shown as it is, without weekChanged checking or replacing it. That
        // handler is held back, so the destination is proposed separately below.
        m_syncing = true;
        e_week->setText(QString::number(week.week));
        m_syncing = false;
        proposeDestination(week);
        e_teremid->setText(orQ->str(QStringLiteral("or_terem")));
        e_terem->setText(orQ->str(QStringLiteral("terem_name")));
        m_header->setPlainText(orQ->str(QStringLiteral("or_header")));
        m_footer->setPlainText(orQ->str(QStringLiteral("or_footer")));
        cb_sablon->setChecked(orQ->toInt(QStringLiteral("or_sablon")) != 0);
    } else {
        NewTimetable();
        // Has to follow NewTimetable, which puts "0" into this field.
        e_teremid->clear();
    }
    ShowEditsFromStart(gb_orarendek);
}

void TFR_orarendmuv::NewTimetable() {
    // 0 stands for a timetable not yet stored; SaveTimetable passes it on as the form's id.
    CurrentId = 0;
    // The calendar goes first, because weekChanged takes the year from it.
    showDate(Clock::today());
    e_week->setText(QString::number(IsoWeekOf(Clock::today()).week));
    // If the field already held this week's number, setting it gave no signal, so the destination
    // is brought up to date by this call.
    weekChanged();
    e_teremid->setText(QStringLiteral("0"));
    e_terem->clear();
    m_header->clear();
    m_footer->clear();
    cb_sablon->setChecked(false);
    e_week->setFocus();
}

// The week and the room go to the service as typed text, with the selected day beside them.
void TFR_orarendmuv::SaveTimetable() {
    TimetableForm form;
    form.id = CurrentId;
    form.date = mc_orarend->selectedDate();
    form.week = e_week->text();
    form.room = e_teremid->text();
    form.header = m_header->toPlainText();
    form.footer = m_footer->toPlainText();
    form.templateFlag = cb_sablon->isChecked();
    const TimetableResult r = Service().Save(form, F_Main->ClubId);
    // After a failure nothing is reread, so the form keeps what was typed and CurrentId still
    // names the same record.
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey))
        return;
    // A new record's id is kept, so a second F2 saves the same timetable instead of passing 0
    // again.
    CurrentId = r.id;
    RereadList(orQ, [this] { LoadTimetables(); });
    // Rereading can move the current row, so the saved timetable is found again by its id.
    F_Main->LocateInt(orQ, QStringLiteral("or_id"), r.id);
    F_Main->AddMessage(r.messageKey, 1, true);
}

// Copies the record named by CurrentId. Only the id and the destination are passed, so changes in
// the form that are not yet saved do not reach the copy.
void TFR_orarendmuv::CopyTimetable() {
    const TimetableResult r =
        Service().Copy(CurrentId, e_destyear->text(), e_dest_week->text(), F_Main->ClubId);
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey))
        return;
    RereadList(orQ, [this] { LoadTimetables(); });
    F_Main->AddMessage(r.messageKey, 1, true);
}

// Deletes without asking; the question is put by the F8 button, so any other caller has to ask
// first.
void TFR_orarendmuv::DeleteTimetable() {
    const TimetableResult r = Service().Delete(CurrentId);
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey))
        return;
    RereadList(orQ, [this] { LoadTimetables(); });
    // The form still shows the deleted record. This fills it from the row that is now current, or
    // empties it and sets CurrentId to 0 when no row is left.
    ShowTimetable();
    F_Main->AddMessage(r.messageKey, 1, true);
}

// Opens the row as it is in the list, not as the form has it, so unsaved changes to the week or
// room are not carried over.
void TFR_orarendmuv::EditWeek() {
    if (!orQ->isOpen() || orQ->recNo() < 0)
        return;
    // The context must be set before the frames are shown, since the editor builds its grid from
    // it on being shown.
    FR_orarend->SetContext(TimetableService::ContextOf(*orQ));
    F_Main->ShowFrames(FR_orarend, FR_orarendbutt);
}

void TFR_orarendmuv::FrameShown() {
    if (F_Main->Ready)
        RereadList(orQ, [this] {
            // Without a logged-in operator no query is run. The list may then still be closed, and
            // ShowTimetable below returns without touching the form.
            if (F_Main->OperatorLoggedIn())
                LoadTimetables();
        });
    ShowTimetable();
    e_week->setFocus();
}

// Keys typed in the room name search the rooms that have terem_orarendben=1, and the pick fills
// both the name and the read-only number. The search's result decides whether the key still
// reaches the field.
bool TFR_orarendmuv::eventFilter(QObject* watched, QEvent* event) {
    if (watched == e_terem && event->type() == QEvent::KeyPress)
        return QuickLocateRoom(e_terem, e_teremid, static_cast<QKeyEvent*>(event),
                               QStringLiteral("terem_orarendben=1"));
    return TFrameBase::eventFilter(watched, event);
}

// ---- The button frame -----------------------------------------------------------------------------------

TFR_orarendmuv_butt::TFR_orarendmuv_butt() : TButtonFrameBase("TFR_orarendmuv_butt", "FR_orarendmuv_butt") {
    CreateGroup("gb_orarendmuv", QStringLiteral("[ Órarend műveletek ]"));
    sb_orm_1 = AddKeyButton(1, "sb_orm_1", QStringLiteral("F1 - Keresés"), [](QObject*) {
        // The filter frame may not exist, in which case F1 does nothing.
        if (FR_filter)
            FR_filter->ToggleForGrid(FR_orarendmuv->dbg_orarendek);
    });
    sb_orm_2 = AddKeyButton(2, "sb_orm_2", QStringLiteral("F2 - Mentés"),
                            [](QObject*) { FR_orarendmuv->SaveTimetable(); });
    sb_orm_3 = AddKeyButton(3, "sb_orm_3", QStringLiteral("F3 - Órarend szerkesztése"),
                            [](QObject*) { FR_orarendmuv->EditWeek(); });
    sb_orm_4 = AddKeyButton(4, "sb_orm_4", QStringLiteral("F4 - Új"),
                            [](QObject*) { FR_orarendmuv->NewTimetable(); });
    sb_orm_5 = AddKeyButton(5, "sb_orm_5", QStringLiteral("F5 - Másolás"),
                            [](QObject*) { FR_orarendmuv->CopyTimetable(); });
    sb_orm_8 = AddKeyButton(8, "sb_orm_8", QStringLiteral("F8 - Törlés"), [](QObject*) {
        // The only confirmation before a timetable is deleted; any answer but yes leaves it.
        if (F_Main->AskYesNo(QStringLiteral("del_orar")))
            FR_orarendmuv->DeleteTimetable();
    });
    sb_orm_11 = AddKeyButton(11, "sb_orm_11", QStringLiteral("F11 - Termek"),
                             ShowScreenKey("FR_Termek", "FR_Termekbutt"));
    sb_orm_12 = AddKeyButton(12, "sb_orm_12", QStringLiteral("F12 - Óratípusok"),
                             ShowScreenKey("FR_oratipusok", "FR_oratipusokbutt"));
}
