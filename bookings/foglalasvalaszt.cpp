/*
 * Carries one client from the entry screen to the booking screens and lists a picked room's free
 * slots for this workstation. The client's id and name live in two edits, and each of the four
 * ways on copies them into the target frame, or resets that frame's filters, before showing it. A
 * change of the room id starts the slot path: the slots are built in kv_szabadidok through the
 * booking list frame, read back into szabadQ and narrowed by the typed times. The large buttons go
 * through the key buttons of the second frame, which call back into this one.
 */
#include "foglalasvalaszt.h"

#include "bookingsui.h"
#include "clock.h"
#include "controls.h"
#include "csopfoglal.h"
#include "dataset.h"
#include "dbconnection.h"
#include "dbgrid.h"
#include "deskinfo.h"
#include "foglalaslista.h"
#include "forms.h"
#include "login.h"
#include "main.h"
#include "orafoglalas.h"
#include "roomservice.h"
#include "screenhelpers.h"
#include "termek.h"
#include "users.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

// Both start null and nothing here assigns them. The large buttons test the second before using
// it, while the key actions use the first directly, so it must be set before a key is pressed.
TFR_FoglalasValaszt* FR_FoglalasValaszt = nullptr;
TFR_FoglalasValaszt_butt* FR_FoglalasValaszt_butt = nullptr;

namespace {

// A slot without a free place is drawn on grey, darker on the selected row; every cell then as usual.
class FreeSlotDelegate : public QStyledItemDelegate {
public:
    // The grid is both the parent, which deletes the delegate, and the source of the data set and
    // current row that paint reads.
    explicit FreeSlotDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The data set is asked for at each paint, so the delegate follows the grid if it is given
        // another one. The row number of the cell's index is used as the row of the data set, so
        // the two must run in step.
        const DataSet* q = m_grid->dataSet();
        if (!q || q->valueAt(index.row(), QStringLiteral("szabad")).toInt() != 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Compared by row and not by the cell's own state, so that every cell of the current row
        // gets the darker grey.
        const bool selected = m_grid->currentIndex().row() == index.row();
        const QColor grey = selected ? QColor(96, 96, 96) : QColor(128, 128, 128);
        // The grey is laid down first and the base class then draws the text over it.
        painter->fillRect(option.rect, grey);
        QStyleOptionViewItem o(option);
        // With the selected state left on, the style would paint its highlight over the grey and
        // take the highlight's text colour instead of the white set below.
        o.state &= ~QStyle::State_Selected;
        o.backgroundBrush = grey;
        o.palette.setColor(QPalette::Text, Qt::white);
        QStyledItemDelegate::paint(painter, o, index);
    }

private:
    DbGrid* m_grid;
};

// A text as a quoted literal of the data set's filter, its quotes doubled.
QString quoted(const QString& text) {
    // The copy is needed because replace works in place and the argument is const. For example,
    // 12'30 becomes '12''30', so a typed quote cannot end the literal early.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

// Builds the data set before the grid that shows it, and connects the change signals last, when
// the controls and the data set their handlers use all exist.
TFR_FoglalasValaszt::TFR_FoglalasValaszt() : TFrameBase("TFR_FoglalasValaszt", "FR_FoglalasValaszt") {
    RegisterListLoader(QStringLiteral("FR_FoglalasValaszt"), QStringLiteral("LoadFreeSlots"),
                       [this] { LoadFreeSlots(); });
    szabadQ = ScreenList(this, "szabadQ", "szid_id");
    szabadQ->setFilterCaseInsensitive(true);

    p_fogmod_cim = ::Panel(this, "p_fogmod_cim", QStringLiteral("Foglalások"), QRect(0, 0, 676, 20));
    const int H = 21;
    Label(this, "lc_fogmod_ugyfel", QStringLiteral("Ügyfél :"), QRect(8, 33, 60, 16));
    e_fogmod_uid = Edit(this, "e_fogmod_uid", QRect(70, 30, 50, H));
    e_fogmod_uid->setReadOnly(true);
    e_fogmod_uname = Edit(this, "e_fogmod_uname", QRect(124, 30, 260, H));
    for (QLineEdit* e : {e_fogmod_uid, e_fogmod_uname})
        SetShowsData(e);

    const char* const names[] = {"sb_fvfogmod_1", "sb_fvfogmod_2", "sb_fvfogmod_3", "sb_fvfogmod_4"};
    const QString captions[] = {QStringLiteral("Csoportos óra foglalása"), QStringLiteral("Teremfoglalás"),
                                QStringLiteral("Mai foglalások érvényesítése"),
                                QStringLiteral("Foglalások listája")};
    QPushButton** buttons[] = {&sb_fvfogmod_1, &sb_fvfogmod_2, &sb_fvfogmod_3, &sb_fvfogmod_4};
    // The three arrays and the key numbers share one order: index 0 is F1 and index 3 is F4, so a
    // change in one must be made in all. The left edges come to 8, 174, 340 and 506, and the last
    // button ends at 666, inside the width of 676. The index is captured by value, so each click
    // keeps its own number.
    for (int i = 0; i < 4; ++i) {
        *buttons[i] = SpeedButton(this, names[i], captions[i], QRect(8 + i * 166, 62, 160, 56));
        // The same action as the key, blocked with it.
        connect(*buttons[i], &QPushButton::clicked, this, [i] {
            if (FR_FoglalasValaszt_butt)
                FR_FoglalasValaszt_butt->PressKey(i + 1);
        });
    }

    gb_szabad = GroupBox(this, "gb_szabad", QStringLiteral("[ Szabad időpontok ]"), QRect(0, 128, 676, 518));
    Label(gb_szabad, "lc_fv_terem", QStringLiteral("Terem :"), QRect(8, 23, 60, 16));
    e_fv_teremid = Edit(gb_szabad, "e_fv_teremid", QRect(70, 20, 40, H));
    // Read-only stops typing alone: setText from code still emits textChanged, and that signal is
    // what rebuilds the slot list.
    e_fv_teremid->setReadOnly(true);
    e_fv_teremname = Edit(gb_szabad, "e_fv_teremname", QRect(114, 20, 200, H));
    Label(gb_szabad, "lc_szf_ido", QStringLiteral("Időpont :"), QRect(330, 23, 64, 16));
    e_szf_tol = Edit(gb_szabad, "e_szf_tol", QRect(396, 20, 56, H));
    Label(gb_szabad, "lc_szf_kotojel", QStringLiteral("-"), QRect(456, 23, 8, 16));
    e_szf_ig = Edit(gb_szabad, "e_szf_ig", QRect(466, 20, 56, H));
    for (QLineEdit* e : {e_fv_teremid, e_fv_teremname, e_szf_tol, e_szf_ig})
        SetShowsData(e);
    dbg_szabad = DBGrid(gb_szabad, "dbg_szabad", QRect(2, 48, 672, 468));
    dbg_szabad->setDataSet(szabadQ);
    dbg_szabad->setColumns({{QStringLiteral("szid_tol"), QStringLiteral("Kezdés"), 70},
                            {QStringLiteral("szid_ig"), QStringLiteral("Vége"), 70},
                            {QStringLiteral("terem_name"), QStringLiteral("Terem"), 220},
                            {QStringLiteral("szabad"), QStringLiteral("Szabad hely"), 90}});
    dbg_szabad->setItemDelegate(new FreeSlotDelegate(dbg_szabad));

    PassFocusOnEnter(e_fogmod_uid, e_fogmod_uname);
    PassFocusOnEnter(e_fv_teremid, e_fv_teremname);
    // Keys typed in the two name edits reach this frame's eventFilter before the edits handle
    // them.
    e_fogmod_uname->installEventFilter(this);
    e_fv_teremname->installEventFilter(this);
    connect(e_fv_teremid, &QLineEdit::textChanged, this, [this] { e_fv_teremidChange(); });
    connect(e_szf_tol, &QLineEdit::textChanged, this, [this] { e_szf_tfilterChange(); });
    connect(e_szf_ig, &QLineEdit::textChanged, this, [this] { e_szf_tfilterChange(); });
}

TFR_FoglalasValaszt::~TFR_FoglalasValaszt() {
    // The loader registered by the constructor captured this, so an empty function is registered
    // under the same two names before the object goes.
    RegisterListLoader(QStringLiteral("FR_FoglalasValaszt"), QStringLiteral("LoadFreeSlots"), {});
}

// Reads only the rows of this workstation, since the table holds those of the others too. The free
// places are worked out in the query: 12 places with 5 booked give 7, and 0 is what the delegate
// paints grey. The left join keeps a slot whose room has no row in kv_termek, with an empty name.
// False means either a database error, already shown, or an empty list.
bool TFR_FoglalasValaszt::LoadFreeSlots() {
    szabadQ->setConnection(F_Main->DB);
    QString err;
    if (!szabadQ->open(
            Sql(QStringLiteral("select szid_id, szid_terem, szid_tol, szid_ig, szid_ferohely, szid_foglalas,"
                               " szid_ferohely - szid_foglalas as szabad, terem_name from kv_szabadidok"
                               " left join kv_termek on terem_id = szid_terem where szid_munkaallomas = ?"
                               " order by szid_tol"),
                {CurrentDesk().workstation}),
            &err)) {
        F_Main->ShowDbError(err);
        return false;
    }
    return !szabadQ->isEmpty();
}

void TFR_FoglalasValaszt::FrameShown() {
    e_fv_teremname->setFocus();
}

// Runs at every change of the id text, including when it is cleared. The table is changed first,
// then read, and the typed times are applied last, so that the new rows are narrowed like the old
// ones.
void TFR_FoglalasValaszt::e_fv_teremidChange() {
    const int id = EditNumber(e_fv_teremid);
    RoomRecord room;
    if (id != 0) {
        RoomService rooms(*F_Main->DB);
        if (!rooms.RoomRow(id, &room))
            ShowDbErrorText(rooms.error());
    }
    // BuildFreeSlots takes only ints, so swapped arguments would still compile: capacity goes in
    // as places, ido as hoursOpen and division as slotMinutes.
    if (room.id != 0) {
        // This workstation's slots of the room today; the other workstations keep theirs.
        FR_foglalaslista->BuildFreeSlots(room.id, room.capacity, room.openHour, room.openMinute, room.ido,
                                         room.division);
    } else {
        // No room: this workstation lists no slot.
        QString err;
        // Without this the rows of the room picked before would be read again by the load below.
        // The condition on the workstation keeps the others' rows.
        DataSet clear(F_Main->DB);
        if (!clear.execute(Sql(QStringLiteral("delete from kv_szabadidok where szid_munkaallomas = ?"),
                               {CurrentDesk().workstation}),
                           &err))
            F_Main->ShowDbError(err);
    }
    LoadFreeSlots();
    e_szf_tfilterChange();
}

void TFR_FoglalasValaszt::e_szf_tfilterChange() {
    // The typed times compared with the slots' own: those starting at or after the one and ending at or
    // before the other.
    QStringList parts;
    // An empty edit adds no condition. With 09:00 and 12:00 typed the filter reads
    // szid_tol>='09:00' and szid_ig<='12:00'; with the first alone, only its half without the
    // "and".
    if (!e_szf_tol->text().isEmpty())
        parts << QStringLiteral("szid_tol>=") + quoted(e_szf_tol->text());
    if (!e_szf_ig->text().isEmpty())
        parts << QStringLiteral("szid_ig<=") + quoted(e_szf_ig->text());
    const QString filter = parts.join(QStringLiteral(" and "));
    if (filter.isEmpty()) {
        szabadQ->setFiltered(false);
        return;
    }
    QString err;
    // Filtering is switched on only for an expression that setFilter accepts. A refused one shows
    // no message, which matters because this runs at every keystroke.
    if (szabadQ->setFilter(filter, &err))
        szabadQ->setFiltered(true);
}

// The client is written before the frame is shown, so that it opens with him already in place. The
// target frames are used unchecked here and in the other three ways, so they must exist by then.
void TFR_FoglalasValaszt::GoGroupBooking() {
    FR_csopfoglal->e_csf_uid->setText(e_fogmod_uid->text());
    FR_csopfoglal->e_csf_uname->setText(e_fogmod_uname->text());
    F_Main->ShowFrames(FR_csopfoglal, FR_csopfoglal_butt);
}

void TFR_FoglalasValaszt::GoRoomBooking() {
    // The id first: its change takes the client (and his colour) on the grid.
    FR_orafoglalas->e_fog_uid->setText(e_fogmod_uid->text());
    FR_orafoglalas->e_fog_uname->setText(e_fogmod_uname->text());
    F_Main->ShowFrames(FR_orafoglalas, FR_foglalas_butt);
}

void TFR_FoglalasValaszt::GoBookingValidation() {
    // The client's pending bookings of today in every room. The list's filters are reset first, so that
    // nothing set on the way reads more than the client's bookings.
    TFR_foglalaslista* list = FR_foglalaslista;
    list->ResetFilters();
    // The reset has put both days at today, so turning the date filter on is enough to limit the
    // list to the day. The client must also be set after the reset, which would clear him.
    list->cb_fog_dtszur->setChecked(true);
    list->cb_fuggo->setChecked(true);
    list->e_fogl_uname->setText(e_fogmod_uname->text());
    list->e_fogl_uid->setText(e_fogmod_uid->text());
    F_Main->ShowFrames(list, FR_foglist_butt);
}

void TFR_FoglalasValaszt::GoBookingList() {
    // Every client's bookings; showing the list sets its days to today with the date filter on.
    FR_foglalaslista->ResetFilters();
    F_Main->ShowFrames(FR_foglalaslista, FR_foglist_butt);
}

// The helper's answer is returned as it is: true ends the key there, false lets the edit handle
// it. Events other than key presses, and those of other objects, go to the base class.
bool TFR_FoglalasValaszt::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == e_fogmod_uname)
            return ClientNameKey(e_fogmod_uname, e_fogmod_uid, key);
        if (watched == e_fv_teremname)
            return QuickLocateRoom(e_fv_teremname, e_fv_teremid, key, QString());
    }
    return TFrameBase::eventFilter(watched, event);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_FoglalasValaszt_butt::TFR_FoglalasValaszt_butt()
    : TButtonFrameBase("TFR_FoglalasValaszt_butt", "FR_FoglalasValaszt_butt") {
    // The actions look up FR_FoglalasValaszt when pressed and not when built, so this constructor
    // does not need the other frame to exist. The numbers 1 to 4 are also what the large buttons
    // press.
    CreateGroup("gb_fogmodmuv", QStringLiteral("[ Foglalási módok ]"));
    sb_fogmod_1 = AddKeyButton(1, "sb_fogmod_1", QStringLiteral("F1 - Csoportos óra"),
                               [](QObject*) { FR_FoglalasValaszt->GoGroupBooking(); });
    sb_fogmod_2 = AddKeyButton(2, "sb_fogmod_2", QStringLiteral("F2 - Teremfoglalás"),
                               [](QObject*) { FR_FoglalasValaszt->GoRoomBooking(); });
    sb_fogmod_3 = AddKeyButton(3, "sb_fogmod_3", QStringLiteral("F3 - Érvényesítés"),
                               [](QObject*) { FR_FoglalasValaszt->GoBookingValidation(); });
    sb_fogmod_4 = AddKeyButton(4, "sb_fogmod_4", QStringLiteral("F4 - Foglalások listája"),
                               [](QObject*) { FR_FoglalasValaszt->GoBookingList(); });
    sb_fogmod_5 = NameKeyButton(5, "sb_fogmod_5");
    sb_fogmod_6 = NameKeyButton(6, "sb_fogmod_6");
    sb_fogmod_7 = NameKeyButton(7, "sb_fogmod_7");
    sb_fogmod_8 = NameKeyButton(8, "sb_fogmod_8");
    // The target screens are given by name, F9 without a button frame.
    sb_fogmod_9 = AddKeyButton(9, "sb_fogmod_9", QStringLiteral("F9 - Ügyfél műveletek"),
                               ShowScreenKey("FR_azon_ugyfelek", nullptr));
    sb_fogmod_10 = NameKeyButton(10, "sb_fogmod_10");
    sb_fogmod_11 = AddKeyButton(11, "sb_fogmod_11", QStringLiteral("F11 - Termek"),
                                ShowScreenKey("FR_Termek", "FR_Termekbutt"));
    sb_fogmod_12 = AddKeyButton(12, "sb_fogmod_12", QStringLiteral("F12 - Óratípusok"),
                                ShowScreenKey("FR_oratipusok", "FR_oratipusokbutt"));
}
