/*
 * Shows one week of one room as a grid and turns key presses on it into placed classes and
 * instructors. SetContext must come before the frame is shown, because showing it runs ShowWeek,
 * which builds the grid from the context and lets LoadWeek fill it from the database. A key on the
 * grid starts a quick search, whose pick arrives in the id and name edits; the id's change handler
 * then puts it into the current cell. ChoiceMode decides whether a key searches class types or
 * instructors. Edits stay in m_grid until SaveTimetable writes them, and the view is refreshed
 * after each change.
 */
#include "orarend.h"

#include "azonugyfelek.h"
#include "bookingsui.h"
#include "classtypeservice.h"
#include "controls.h"
#include "dataset.h"
#include "forms.h"
#include "main.h"
#include "oratipusok.h"
#include "timetableexport.h"
#include "timetablegridview.h"
#include "timetableweek.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFR_orarend* FR_orarend = nullptr;
TFR_orarendbutt* FR_orarendbutt = nullptr;

namespace {
// Message keys in the order of the weekday numbers 0 to 6, Monday first. ShowWeek makes the column
// titles from them and LoadWeek indexes them by a class's weekday, so the order must not change.
const char* const DayKeys[] = {"or_hetfo",  "or_kedd",    "or_szerda", "or_csut",
                               "or_pentek", "or_szombat", "or_vasarna"};

// Empty or non-numeric text gives 0, which the change handlers take as "nothing picked".
int number(const QLineEdit* e) {
    return e->text().trimmed().toInt();
}
} // namespace

// The static is built on the first call, so the hooks can be reached at any point of start-up;
// callers get a reference to the one shared set.
TimetableExportHooks& TimetableExports() {
    static TimetableExportHooks hooks;
    return hooks;
}

TFR_orarend::TFR_orarend() : TFrameBase("TFR_orarend", "FR_orarend") {
    InstallTimetableExports();
    p_ordata = ::Panel(this, "p_ordata", QString(), QRect(0, 0, 676, 78));
    auto label = [&](const char* name, const QString& caption, int x, int y, int w) {
        PanelLabel(p_ordata, name, caption, x, y, w);
    };
    auto edit = [&](const char* name, int x, int y, int w) { return ShownEdit(p_ordata, name, x, y, w); };
    label("lc_ord_week", QStringLiteral("Hét :"), 6, 6, 40);
    e_week = edit("e_week", 46, 6, 36);
    label("lc_ord_terem", QStringLiteral("Terem :"), 92, 6, 50);
    e_teremid = edit("e_teremid", 144, 6, 36);
    e_terem = edit("e_terem", 184, 6, 160);
    label("lc_ord_nyit", QStringLiteral("Nyitás :"), 354, 6, 50);
    e_nyit = edit("e_nyit", 406, 6, 46);
    label("lc_ord_zar", QStringLiteral("Zárás :"), 460, 6, 46);
    e_zar = edit("e_zar", 508, 6, 46);
    label("lc_ord_idooszt", QStringLiteral("Időosztás :"), 6, 32, 70);
    e_idooszt = edit("e_idooszt", 78, 32, 36);
    label("lc_ord_perc", QStringLiteral("( perc )"), 118, 32, 50);
    label("lc_ord_ora", QStringLiteral("Óra :"), 180, 32, 40);
    e_oraid = edit("e_oraid", 222, 32, 36);
    e_oraname = edit("e_oraname", 262, 32, 136);
    label("lc_ord_tanar", QStringLiteral("Oktató :"), 404, 32, 56);
    e_tanarid = edit("e_tanarid", 462, 32, 36);
    e_tanarname = edit("e_tanarname", 502, 32, 160);

    SG_orarend = new TimetableGridView(this, "SG_orarend");
    SG_orarend->setGeometry(0, 80, 676, 568);
    // The view is handed the address of the frame's own m_grid, so the grid is edited in place and
    // repaintGrid has to follow each edit.
    SG_orarend->setGrid(&m_grid);
    // Lets SG_orarendKeyDown see a key before the grid view handles it.
    SG_orarend->installEventFilter(this);
    connect(SG_orarend, &TimetableGridView::cellSelected, this, &TFR_orarend::SG_orarendSelectCell);
    // A change of the id is what places a class or sets an instructor. The name edit beside it is
    // read in the same handler, so it must be filled before the id.
    connect(e_oraid, &QLineEdit::textChanged, this, &TFR_orarend::e_oraidChange);
    connect(e_tanarid, &QLineEdit::textChanged, this, &TFR_orarend::e_tanaridChange);
}

void TFR_orarend::SetContext(const TimetableContext& context) {
    m_context = context;
}

void TFR_orarend::FrameShown() {
    ShowWeek();
}

void TFR_orarend::ShowWeek() {
    // A half-finished choice from the previous showing must not make the first key look for an
    // instructor.
    ChoiceMode = 0;
    e_week->setText(QString::number(m_context.week.week));
    e_teremid->setText(QString::number(m_context.roomId));
    e_terem->setText(m_context.roomName);
    e_nyit->setText(m_context.opening);
    e_zar->setText(m_context.closing);
    e_idooszt->setText(QString::number(m_context.division));
    // Eight titles in all: the time column's first, then the seven days.
    QStringList header{F_Main->MessageText(QStringLiteral("or_ido"))};
    for (const char* key : DayKeys)
        header << F_Main->MessageText(QString::fromLatin1(key));
    m_grid.SetHeaderTexts(header);
    // Without rows there is nothing to load or select, so the method ends here, after repainting
    // the grid.
    if (!m_grid.Build(m_context)) {
        F_Main->AddMessage(QStringLiteral("fg_ned"), 1, true);
        repaintGrid();
        return;
    }
    LoadWeek();
    SG_orarend->setCurrentCell(1, 1);
    SG_orarend->setFocus();
}

void TFR_orarend::LoadWeek() {
    TimetableWeek week(*F_Main->DB);
    if (!week.Load(m_grid)) {
        F_Main->ShowDbError(week.error());
        repaintGrid();
        return;
    }
    // A class whose start is no row of the grid (the room's times changed since) stays as it is; the
    // operator is told which.
    for (const TimetableEntry& e : m_grid.NotShown()) {
        // A weekday outside 0 to 6 is shown as its number: 7 gives "7" instead of reading past the
        // end of DayKeys.
        const QString day = e.weekday >= 0 && e.weekday <= 6
                                ? F_Main->MessageText(QString::fromLatin1(DayKeys[e.weekday]))
                                : QString::number(e.weekday);
        // The four texts are filled in by one arg call, so a percent sign in a class name is not
        // taken for a placeholder. Trimming drops the blank left at the end when the type has no
        // name.
        F_Main->AddMessage(
            QStringLiteral("%1 %2 %3 %4")
                .arg(F_Main->MessageText(QStringLiteral("ora_offg")), day, HHMMToLabel(e.start), e.type.name)
                .trimmed(),
            1, false);
    }
    repaintGrid();
    F_Main->AddMessage(QStringLiteral("ora_lod"), 1, true);
}

// Save ends in one of three ways: stored, a database error with its own text, or a refusal given
// as a message key. After an error or an ordinary refusal the grid is not reloaded, so the
// operator can correct it and save again.
void TFR_orarend::SaveTimetable() {
    if (m_grid.isEmpty()) {
        F_Main->AddMessage(QStringLiteral("fg_ned"), 1, true);
        return;
    }
    TimetableWeek week(*F_Main->DB);
    const TimetableWeek::SaveResult r = week.Save(m_grid, F_Main->ClubId);
    if (r.ok) {
        repaintGrid();
        F_Main->AddMessage(r.messageKey, 1, true);
        return;
    }
    if (!r.error.isEmpty()) {
        F_Main->ShowDbError(r.error);
        return;
    }
    F_Main->AddMessage(r.messageKey, 0, true);
    // Changed at another desk: the week as it is now.
    if (r.messageKey == QLatin1String("ora_chg"))
        LoadWeek();
}

void TFR_orarend::ExportHtml() {
    // Calling an empty std::function throws, hence the test before the call.
    if (TimetableExports().html)
        TimetableExports().html(m_grid);
}

void TFR_orarend::ExportCsv() {
    if (TimetableExports().csv)
        TimetableExports().csv(m_grid);
}

void TFR_orarend::repaintGrid() {
    SG_orarend->refresh();
}

// The current mode goes in and the grid returns the one to go on with, so moving to another cell
// can change what the next key picks.
void TFR_orarend::SG_orarendSelectCell(int row, int column) {
    ChoiceMode = m_grid.ChoiceModeOnSelect(row, column, ChoiceMode);
}

// The result tells the event filter whether the key is used up: true keeps it from the grid view,
// false lets the view handle it.
bool TFR_orarend::SG_orarendKeyDown(QKeyEvent* key) {
    const int vk = QuickVirtualKey(key);
    const int row = SG_orarend->currentRow(), column = SG_orarend->currentColumn();
    // 46 is the virtual key code of Delete. The key is used up whatever the outcome; a class with
    // bookings stays and the operator is told.
    if (vk == 46) {
        switch (m_grid.RemoveClass(row, column)) {
        case TimetableGrid::Removal::HasBookings:
            F_Main->AddMessage(QStringLiteral("oradel"), 0, true);
            break;
        case TimetableGrid::Removal::Removed:
            ChoiceMode = 0;
            repaintGrid();
            break;
        case TimetableGrid::Removal::Nothing:
            break;
        }
        return true;
    }
    // Up (38) and Down (40) are left to the view for moving between rows, and no search starts on
    // the title row 0.
    if (vk == 38 || vk == 40 || row == 0)
        return false;
    // The quick search columns are held by F_Main and shared, so those of the previous search go
    // before this one adds its own.
    F_Main->ClearQuickFields();
    if (ChoiceMode == 0) {
        if (!FR_oratipusok)
            return false;
        F_Main->AddQuickField(QStringLiteral("ot_id"), 30, true);
        F_Main->AddQuickField(QStringLiteral("ot_name"), 150, true);
        const bool taken =
            F_Main->QuickLocateKey(FR_oratipusok->oratipQ, e_oraname, e_oraid, key, QStringLiteral("ot_id"),
                                   QStringLiteral("ot_name"), SG_orarend);
        // The mode moves on only when the search took the key. The sequence is 0, class type, 1,
        // instructor, and 0 again.
        if (taken)
            ChoiceMode = 1;
        return taken;
    }
    if (!FR_azon_ugyfelek)
        return false;
    F_Main->AddQuickField(QStringLiteral("u_id"), 30, true);
    F_Main->AddQuickField(QStringLiteral("name"), 150, true);
    // Narrows the search to clients whose uk_id is 5, 6 or 7.
    F_Main->SetQuickFilter(QStringLiteral("uk_id=5 OR uk_id=6 OR uk_id=7"));
    const bool taken = F_Main->QuickLocateKey(FR_azon_ugyfelek->ao_dolgozok, e_tanarname, e_tanarid, key,
                                              QStringLiteral("u_id"), QStringLiteral("name"), SG_orarend);
    if (taken)
        ChoiceMode = 0;
    return taken;
}

// Runs for each change of the id, including the clear at its own end: "12" places the class, then
// the emptied field calls the handler again, gives 0 and returns at once.
void TFR_orarend::e_oraidChange() {
    const int id = number(e_oraid);
    if (id == 0)
        return;
    // If the class types screen does not exist or the id is not in its list, placed stays false
    // and the operator gets the same message as for a cell that cannot take the class.
    DataSet* types = FR_oratipusok ? FR_oratipusok->oratipQ : nullptr;
    bool placed = false;
    if (types && types->locate(QStringLiteral("ot_id"), id)) {
        // LookOf is given the whole dataset, not an id, so locate must have found the row first.
        ClassTypeLook look = ClassTypeService::LookOf(*types);
        look.name = e_oraname->text();
        placed = m_grid.PlaceClass(SG_orarend->currentRow(), SG_orarend->currentColumn(), look,
                                   m_context.capacity);
    }
    if (!placed) {
        F_Main->AddMessage(QStringLiteral("ora_nes"), 0, true);
        ChoiceMode = 0;
    }
    // QLineEdit signals only a real change of text. Were "12" left here, picking class 12 again
    // for the next cell would place nothing.
    e_oraid->clear();
    e_oraname->clear();
    repaintGrid();
}

// Works on the cell that is current when the id arrives. Clearing the id brings the handler back
// with 0, as with the class, and lets the same instructor be picked twice running.
void TFR_orarend::e_tanaridChange() {
    const int id = number(e_tanarid);
    if (id == 0)
        return;
    m_grid.SetInstructor(SG_orarend->currentRow(), SG_orarend->currentColumn(), id, e_tanarname->text());
    e_tanarid->clear();
    e_tanarname->clear();
    repaintGrid();
}

bool TFR_orarend::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SG_orarend && event->type() == QEvent::KeyPress)
        return SG_orarendKeyDown(static_cast<QKeyEvent*>(event));
    return TFrameBase::eventFilter(watched, event);
}

// ---- The button frame -----------------------------------------------------------------------------------

TFR_orarendbutt::TFR_orarendbutt() : TButtonFrameBase("TFR_orarendbutt", "FR_orarendbutt") {
    // The key handlers read FR_orarend when pressed, so the frame may be created after its buttons
    // but must exist before the first key.
    CreateGroup("gb_orarendbutt", QStringLiteral("[ Órarend muveletek ]"));
    sb_or_2 = AddKeyButton(2, "sb_or_2", QStringLiteral("F2 - Mentés"),
                           [](QObject*) { FR_orarend->SaveTimetable(); });
    sb_or_3 = AddKeyButton(3, "sb_or_3", QStringLiteral("F3 - Órarendek"),
                           ShowScreenKey("FR_orarendmuv", "FR_orarendmuv_butt"));
    sb_or_7 = AddKeyButton(7, "sb_or_7", QStringLiteral("F7 - Nyomtatás"),
                           [](QObject*) { FR_orarend->ExportHtml(); });
    sb_or_8 =
        AddKeyButton(8, "sb_or_8", QStringLiteral("F8 - Excelbe"), [](QObject*) { FR_orarend->ExportCsv(); });
    sb_or_11 = AddKeyButton(11, "sb_or_11", QStringLiteral("F11 - Termek"),
                            ShowScreenKey("FR_Termek", "FR_Termekbutt"));
    sb_or_12 = AddKeyButton(12, "sb_or_12", QStringLiteral("F12 - Óratípusok"),
                            ShowScreenKey("FR_oratipusok", "FR_oratipusokbutt"));
}
