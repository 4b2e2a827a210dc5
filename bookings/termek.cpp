/*
 * Runs the rooms screen: a list of rooms, a form for the current one and a row of function key
 * buttons. A scroll in the list leads to ShowRoom, which fills the edits; form() collects them
 * again for RoomService, and after a save the list is reread and set on the saved room. The id
 * edit decides what a save does, 0 meaning a new room, so new and copy only change edits and write
 * nothing. Messages, the connection and the quick search come from the main form F_Main. The
 * button frame reaches the screen through the global FR_Termek, as does the room picker of other
 * screens.
 */
#include "termek.h"

#include "bookingsui.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "forms.h"
#include "klubok.h"
#include "login.h"
#include "main.h"
#include "screenhelpers.h"
#include "vezbeall.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimeEdit>

// Null until the frame exists. QuickLocateRoom tests for that, while the button handlers count on
// the frame being there when a button is pressed.
TFR_Termek* FR_Termek = nullptr;
TFR_Termekbutt* FR_Termekbutt = nullptr;

namespace {

// The tick column of the list: the cell filled with the grid's brush, and the main form's yes picture
// 18 pixels left of the cell's right edge for 1 (on navy in the selected row); a 0 stays empty.
class TickColumnDelegate : public QStyledItemDelegate {
public:
    // The grid is also the Qt parent, so it deletes the delegate, and the pointer kept here cannot
    // outlive it.
    TickColumnDelegate(DbGrid* grid, const QString& field)
        : QStyledItemDelegate(grid), m_grid(grid), m_field(field) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The column is found by its field name, not its number, so the tick stays with its field
        // when columns are reordered. The other columns are drawn by Qt's own delegate.
        if (m_grid->fieldOf(index.column()).compare(m_field, Qt::CaseInsensitive) != 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Compares rows and not cells: the tick cell turns navy whichever column of its row is
        // current.
        const bool selected = m_grid->currentIndex().row() == index.row();
        painter->fillRect(option.rect, selected ? QColor(0, 0, 128) : option.palette.color(QPalette::Base));
        // The yes picture is the second of the list, hence the size test. Without the main form or
        // the picture the cell is filled but stays empty.
        if (index.data(Qt::EditRole).toInt() == 1 && F_Main && F_Main->il_yn.images.size() > 1)
            painter->drawPixmap(option.rect.right() - 18, option.rect.top(), F_Main->il_yn.images.at(1));
    }

private:
    DbGrid* m_grid;
    QString m_field;
};

QTime storedTime(const QString& text) {
    return ParseTimeStr(text);
}

} // namespace

// Takes over the query and grid of TRegisterFrame under this screen's names, builds the form, then
// describes it to the base as a RegisterLayout. The layout needs the finished edits, so it comes
// after them.
TFR_Termek::TFR_Termek() : TRegisterFrame("TFR_Termek", "FR_Termek") {
    // The loader captures this, so the destructor has to replace it with an empty one before the
    // frame is gone.
    RegisterListLoader(QStringLiteral("FR_Termek"), QStringLiteral("LoadRooms"), [this] { LoadRooms(); });
    // termekQ and dbg_termek are second names for the base's query and grid, not further objects;
    // what the base does to its own shows here.
    termekQ = query;
    termekQ->setObjectName(QStringLiteral("termekQ"));

    p_termek_cim = ::Panel(this, "p_termek_cim", QStringLiteral("Termek"), QRect(0, 0, 676, 20));
    dbg_termek = grid;
    dbg_termek->setParent(this);
    dbg_termek->setObjectName(QStringLiteral("dbg_termek"));
    SetControlClass(dbg_termek, "TDBGrid");
    dbg_termek->setGeometry(1, 22, 674, 330);
    // nyit, z and klubname are aliases of RoomService::ListSql, not columns of kv_termek, so the
    // grid depends on that select.
    dbg_termek->setColumns({{QStringLiteral("terem_id"), QStringLiteral("Id"), 30},
                            {QStringLiteral("terem_name"), QStringLiteral("Terem"), 160},
                            {QStringLiteral("terem_ferohely"), QStringLiteral("Férőhely"), 60},
                            {QStringLiteral("terem_orarendben"), QStringLiteral("Órarend"), 55},
                            {QStringLiteral("nyit"), QStringLiteral("Nyitás"), 50},
                            {QStringLiteral("z"), QStringLiteral("Zárás"), 50},
                            {QStringLiteral("terem_idohossz"), QStringLiteral("Időosztás"), 65},
                            {QStringLiteral("klubname"), QStringLiteral("Klub"), 160}});
    dbg_termek->setItemDelegate(new TickColumnDelegate(dbg_termek, QStringLiteral("terem_orarendben")));

    gb_terem = GroupBox(this, "gb_terem", QStringLiteral("[ Terem adatai ]"), QRect(0, 356, 676, 290));
    const int L = 8, E = 140, S = 25, H = 21;
    // Rows are 25 pixels apart from 20 on, and a label sits 3 lower than its edit: row 2 puts the
    // edit at 70 and the label at 73.
    auto label = [&](const char* name, const QString& caption, int row) {
        Label(gb_terem, name, caption, QRect(L, 20 + row * S + 3, 128, 16));
    };
    label("lc_terem_id", QStringLiteral("Azonosító :"), 0);
    e_terem_id = Edit(gb_terem, "e_terem_id", QRect(E, 20, 60, H));
    e_terem_id->setReadOnly(true);
    label("lc_terem_name", QStringLiteral("Terem neve :"), 1);
    e_terem_name = Edit(gb_terem, "e_terem_name", QRect(E, 20 + S, 220, H));
    label("lc_terem_ferohely", QStringLiteral("Férőhelyek :"), 2);
    e_terem_ferohely = Edit(gb_terem, "e_terem_ferohely", QRect(E, 20 + 2 * S, 60, H));
    label("lc_terem_megjegyzes", QStringLiteral("Megjegyzés :"), 3);
    // The memo runs from 95 to 165 and the tick box under it from 171 to 192. Together they fill
    // rows 3 to 6, so the times go on at row 7, which begins at 195.
    e_terem_megjegyzes = Memo(gb_terem, "e_terem_megjegyzes", QRect(E, 20 + 3 * S, 220, 70));
    cb_orarendben = CheckBox(gb_terem, "cb_orarendben", QStringLiteral("Csoportos órák terme (órarendben)"),
                             QRect(E, 20 + 3 * S + 76, 240, H));
    label("lc_terem_nyit", QStringLiteral("Nyitás / zárás :"), 7);
    dt_terem_nyit = Ctl<QTimeEdit>(gb_terem, "dt_terem_nyit", "TDateTimePicker", QRect(E, 20 + 7 * S, 70, H));
    dt_terem_zar =
        Ctl<QTimeEdit>(gb_terem, "dt_terem_zar", "TDateTimePicker", QRect(E + 76, 20 + 7 * S, 70, H));
    for (QTimeEdit* t : {dt_terem_nyit, dt_terem_zar})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    label("lc_idoosztas", QStringLiteral("Időosztás (perc) :"), 8);
    e_idoosztas = Edit(gb_terem, "e_idoosztas", QRect(E, 20 + 8 * S, 60, H));

    const int L2 = 390, E2 = 480;
    Label(gb_terem, "lc_vezerlo", QStringLiteral("Vezérlő :"), QRect(L2, 23, 88, 16));
    e_vezerlo_id = Edit(gb_terem, "e_vezerlo_id", QRect(E2, 20, 40, H));
    e_vezerlo_name = Edit(gb_terem, "e_vezerlo_name", QRect(E2 + 44, 20, 140, H));
    Label(gb_terem, "lc_terem_klub", QStringLiteral("Klub :"), QRect(L2, 20 + S + 3, 88, 16));
    e_terem_klubid = Edit(gb_terem, "e_terem_klubid", QRect(E2, 20 + S, 40, H));
    e_terem_klubname = Edit(gb_terem, "e_terem_klubname", QRect(E2 + 44, 20 + S, 140, H));
    // The user cannot type into these four. Their values come from the current row, from NewRoom
    // or from the pickers, which get the keys through the event filter; so an id and its name
    // change together.
    for (QLineEdit* e : {e_vezerlo_id, e_vezerlo_name, e_terem_klubid, e_terem_klubname})
        e->setReadOnly(true);
    for (QWidget* w : {static_cast<QWidget*>(e_terem_id), static_cast<QWidget*>(e_terem_name),
                       static_cast<QWidget*>(e_terem_megjegyzes), static_cast<QWidget*>(e_vezerlo_name),
                       static_cast<QWidget*>(e_terem_klubname)})
        SetShowsData(w);

    // Ties columns of kv_termek to the edits that hold them. The two times are not among them:
    // ShowRoom and form() carry those themselves. The controller and club names are left out too,
    // since they are joined columns and only their ids belong to the room.
    RegisterLayout layout;
    layout.table = QStringLiteral("kv_termek");
    layout.keyColumn = QStringLiteral("terem_id");
    layout.idEdit = e_terem_id;
    layout.fields = {{QStringLiteral("terem_name"), e_terem_name, RegisterField::Text, QString()},
                     {QStringLiteral("terem_ferohely"), e_terem_ferohely, RegisterField::Integer, QString()},
                     {QStringLiteral("terem_megjegyzes"), e_terem_megjegyzes, RegisterField::Text, QString()},
                     {QStringLiteral("terem_orarendben"), cb_orarendben, RegisterField::Flag, QString()},
                     {QStringLiteral("terem_idohossz"), e_idoosztas, RegisterField::Integer, QString()},
                     {QStringLiteral("terem_vezerlo"), e_vezerlo_id, RegisterField::Integer, QString()},
                     {QStringLiteral("kv_klubid"), e_terem_klubid, RegisterField::Integer, QString()}};
    // The same references that RoomService::Delete checks, so the two cannot drift apart.
    layout.guards = RoomService::Guard().refs;
    layout.deletedKey = QStringLiteral("tm_del");
    layout.confirmKey = QStringLiteral("del_terem");
    SetRegister(layout);

    // ShowRoom calls ShowCurrent itself, so any slot of this frame connected to the signal earlier
    // is dropped first; otherwise one scroll could fill the form twice.
    disconnect(termekQ, &DataSet::afterScroll, this, nullptr);
    connect(termekQ, &DataSet::afterScroll, this, &TFR_Termek::ShowRoom);
    PassFocusOnEnter(e_terem_id, e_terem_name);
    PassFocusOnEnter(e_terem_klubid, e_terem_klubname);
    PassFocusOnEnter(e_vezerlo_id, e_vezerlo_name);
    // A filter sees a key before the edit does, which is how a read-only edit can start a search.
    e_vezerlo_name->installEventFilter(this);
    e_terem_klubname->installEventFilter(this);
    QuickLocateFromGrid(dbg_termek, QStringLiteral("terem_id"), QStringLiteral("terem_name"));
}

TFR_Termek::~TFR_Termek() {
    RegisterListLoader(QStringLiteral("FR_Termek"), QStringLiteral("LoadRooms"), {});
}

// Made at the first use and not in the constructor, so the frame itself can be built before
// F_Main->DB is there. From the first call on, the connection must exist.
RoomService& TFR_Termek::Service() {
    if (!m_service)
        m_service = std::make_unique<RoomService>(*F_Main->DB);
    return *m_service;
}

void TFR_Termek::LoadRooms() {
    // SqlRun takes its statement from SqlText, so the two lines belong together.
    F_Main->SqlText = RoomService::ListSql();
    F_Main->SqlRun(termekQ);
    // Called directly so that the form does not depend on a scroll signal; when the list could not
    // be opened it returns at once and leaves the edits alone.
    ShowRoom();
}

// ShowCurrent fills the edits named in the layout; the lines after it add what the layout leaves
// out.
void TFR_Termek::ShowRoom() {
    if (!termekQ->isOpen())
        return;
    ShowCurrent();
    // An open list can be empty, and recNo() is then below 0. Null texts are passed in that case,
    // so nothing of an earlier room stays in the form.
    const bool row = termekQ->recNo() >= 0;
    dt_terem_nyit->setTime(storedTime(row ? termekQ->str(QStringLiteral("terem_tol")) : QString()));
    dt_terem_zar->setTime(storedTime(row ? termekQ->str(QStringLiteral("terem_ig")) : QString()));
    // The controller has no name column in the list; its address stands in the name edit.
    e_vezerlo_name->setText(row ? termekQ->str(QStringLiteral("vh_ip")) : QString());
    e_terem_klubname->setText(row ? termekQ->str(QStringLiteral("klubname")) : QString());
    ShowEditsFromStart(gb_terem);
}

// With a closed or empty list the caller gets a default record, recognised by its id of 0.
RoomRecord TFR_Termek::CurrentRoom() const {
    return termekQ->isOpen() && termekQ->recNo() >= 0 ? RoomService::RecordOf(*termekQ) : RoomRecord();
}

// Only prepares the form; the row comes into being with SaveRoom. Scrolling the list before that
// runs ShowRoom, which replaces whatever was typed. The cleared controller id is saved as 0.
void TFR_Termek::NewRoom() {
    e_terem_id->setText(QStringLiteral("0"));
    for (QLineEdit* e : {e_terem_name, e_terem_ferohely, e_vezerlo_id, e_vezerlo_name})
        e->clear();
    e_terem_megjegyzes->clear();
    cb_orarendben->setChecked(true);
    e_idoosztas->setText(QStringLiteral("15"));
    // The new room starts in the main form's current club; another can be picked before saving.
    e_terem_klubid->setText(QString::number(F_Main->ClubId));
    e_terem_klubname->setText(F_Main->ClubName);
    dt_terem_nyit->setTime(QTime(6, 0));
    dt_terem_zar->setTime(QTime(22, 0));
    e_terem_name->setFocus();
}

void TFR_Termek::CopyRoom() {
    // The other edits keep the shown room's values, its club and controller included. The id alone
    // turns the next save from an update into an insert.
    e_terem_id->setText(QStringLiteral("0"));
}

// Capacity, division, controller and club go on as typed text; RoomService decides what a text
// that is no number means. Only the id is converted here.
RoomForm TFR_Termek::form() const {
    RoomForm f;
    f.id = EditNumber(e_terem_id);
    f.name = e_terem_name->text();
    f.capacity = e_terem_ferohely->text();
    f.note = e_terem_megjegyzes->toPlainText();
    f.inTimetable = cb_orarendben->isChecked();
    f.opening = dt_terem_nyit->time();
    f.closing = dt_terem_zar->time();
    f.division = e_idoosztas->text();
    f.controllerId = e_vezerlo_id->text();
    f.clubId = e_terem_klubid->text();
    return f;
}

bool TFR_Termek::ValidateRoom() {
    const QString key = RoomService::Validate(form());
    if (key.isEmpty())
        return true;
    // This screen passes 0 with a refusal and 1 with a success.
    F_Main->AddMessage(key, 0, true);
    return false;
}

// The form is validated here to show the refusal, and once more inside Save, which does not rely
// on its callers having done so. A refusal or failure returns before the list is reread, so the
// typed values stay in the edits for another try.
void TFR_Termek::SaveRoom() {
    if (!ValidateRoom())
        return;
    const RegisterSaveResult r = Service().Save(form());
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey))
        return;
    RereadList(termekQ, [this] { LoadRooms(); });
    // Rereading can leave the list on another row. r.id finds the saved one, for an insert as
    // well, where the form's id was 0; ShowRoom must follow so that the edits carry the real id
    // and the next save updates.
    F_Main->LocateInt(termekQ, QStringLiteral("terem_id"), r.id);
    ShowRoom();
    F_Main->AddMessage(r.messageKey, 1, true);
}

// An answer for the moment only: nothing is locked here, and DeleteRoom applies the same guard
// again. Only the first table found is named.
bool TFR_Termek::IsRoomReferenced(int roomId) {
    QString err;
    const QString table = FirstReferencingTable(F_Main->custQ, RoomService::Guard().refs, roomId, &err);
    if (table.isEmpty())
        return false;
    ShowReferencedBy(table);
    return true;
}

void TFR_Termek::DeleteRoom() {
    const int id = EditNumber(e_terem_id);
    // A new or copied room that was not saved yet has no row to delete.
    if (id == 0)
        return;
    const DeleteResult r =
        DeleteWithGuard(RoomService::Guard(), id, DeleteDialogue{QStringLiteral("tm_del"), {}, {}});
    // A refused or failed deletion leaves the list and the edits as they were. After a completed
    // one the form shows whichever row is current then.
    if (r.outcome != DeleteOutcome::Deleted)
        return;
    RereadList(termekQ, nullptr);
    ShowRoom();
}

void TFR_Termek::FrameShown() {
    // Nothing is read before the main form is ready, and the first load also waits for an operator
    // to be logged in. The grid is entered in either case.
    if (F_Main->Ready)
        RereadList(termekQ, [this] {
            if (F_Main->OperatorLoggedIn())
                LoadRooms();
        });
    EnterGrid(dbg_termek, [this] { ShowRoom(); });
}

// Returning true ends the key's handling, false passes it on to the edit. Key presses in the two
// picker edits are answered here; other events go to the base.
bool TFR_Termek::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == e_terem_klubname)
            return TFR_klubok::QuickLocateClub(e_terem_klubname, e_terem_klubid, key);
        if (watched == e_vezerlo_name) {
            // The search runs over the controllers screen's own list, so without that screen there
            // is nothing to search.
            if (!FR_vezbeall)
                return false;
            // The quick fields belong to the shared main form, and columns of an earlier search
            // would stay if they were not cleared first.
            F_Main->ClearQuickFields();
            F_Main->AddQuickField(QStringLiteral("vh_id"), 50, true);
            F_Main->AddQuickField(QStringLiteral("vh_ip"), 150, true);
            F_Main->AddQuickField(QStringLiteral("vh_port"), 50, true);
            return F_Main->QuickLocateKey(FR_vezbeall->vezQ, e_vezerlo_name, e_vezerlo_id, key,
                                          QStringLiteral("vh_id"), QStringLiteral("vh_ip"));
        }
    }
    return TRegisterFrame::eventFilter(watched, event);
}

// Searches the rooms screen's own list, not a fresh query, so it offers what that screen last
// loaded. Before the screen exists the key is reported as not handled.
bool QuickLocateRoom(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key, const QString& filter) {
    if (!FR_Termek || !F_Main)
        return false;
    F_Main->ClearQuickFields();
    F_Main->AddQuickField(QStringLiteral("terem_id"), 30, true);
    F_Main->AddQuickField(QStringLiteral("terem_name"), 150, true);
    if (!filter.isEmpty())
        F_Main->SetQuickFilter(filter);
    return F_Main->QuickLocateKey(FR_Termek->termekQ, nameEdit, idEdit, key, QStringLiteral("terem_id"),
                                  QStringLiteral("terem_name"));
}

// ---- The button frame -----------------------------------------------------------------------------------

TFR_Termekbutt::TFR_Termekbutt() : TButtonFrameBase("TFR_Termekbutt", "FR_Termekbutt") {
    // The handlers read FR_Termek when a key is pressed, not when this frame is built, so the two
    // frames can be made in either order.
    CreateGroup("gb_termekmuv", QStringLiteral("[ Terem műveletek ]"));
    // F1 has no action: its button stands there, its key is not in the table.
    sb_tm_keres = NameKeyButton(1, "sb_tm_keres", QStringLiteral("F1 - Keresés"));
    sb_tm_mentes = AddKeyButton(2, "sb_tm_mentes", QStringLiteral("F2 - Mentés"),
                                [](QObject*) { FR_Termek->SaveRoom(); });
    sb_tm_uj = AddKeyButton(4, "sb_tm_uj", QStringLiteral("F4 - Új"), [](QObject*) { FR_Termek->NewRoom(); });
    sb_tm_masolas = AddKeyButton(5, "sb_tm_masolas", QStringLiteral("F5 - Másolás"),
                                 [](QObject*) { FR_Termek->CopyRoom(); });
    // The question is asked here because DeleteRoom asks none; other callers of it must ask for
    // themselves.
    sb_tm_delete = AddKeyButton(8, "sb_tm_delete", QStringLiteral("F8 - Törlés"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("del_terem")))
            FR_Termek->DeleteRoom();
    });
    // The last four keys change screens. They name the frames as text, so this code needs none of
    // their types.
    sb_t_orarend = AddKeyButton(9, "sb_t_orarend", QStringLiteral("F9 - Órarendek"),
                                ShowScreenKey("FR_orarendmuv", "FR_orarendmuv_butt"));
    sb_t_vezbeall = AddKeyButton(10, "sb_t_vezbeall", QStringLiteral("F10 - Vezérlők"),
                                 ShowScreenKey("FR_vezbeall", "FR_vezbeall_butt"));
    sb_t_termek = AddKeyButton(11, "sb_t_termek", QStringLiteral("F11 - Termek"),
                               ShowScreenKey("FR_Termek", "FR_Termekbutt"));
    sb_t_oratipusok = AddKeyButton(12, "sb_t_oratipusok", QStringLiteral("F12 - Óratípusok"),
                                   ShowScreenKey("FR_oratipusok", "FR_oratipusokbutt"));
}
