/*
 * Shows the bookings that match the filter edits in a coloured grid and lets the desk validate,
 * delete, print and export them. A change of a filter goes through one reload handler to
 * LoadBookingList, which builds the filter and opens the query; m_loading holds that handler back
 * while the code sets the edits itself. The row keys pass the current booking's id to the frame's
 * methods, which work through a BookingService made for the call; show() reports the result of a
 * change and refreshes the list. Hooks installed with the frame, and cleared with it, let the
 * entry desk and the timer use bookings too.
 */
#include "foglalaslista.h"

#include "azonugyfelek.h"
#include "bookinghooks.h"
#include "bookingsui.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "dbconnection.h"
#include "dbgrid.h"
#include "forms.h"
#include "gridfilter.h"
#include "login.h"
#include "main.h"
#include "maintimer.h"
#include "printblokk.h"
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

// The hooks test this pointer before they use it. The key handlers of the button frame do not, so
// it must be set before a key is pressed.
TFR_foglalaslista* FR_foglalaslista = nullptr;
TFR_foglist_butt* FR_foglist_butt = nullptr;

namespace {

// Monday to Sunday. LoadBookingList hands the texts over as a plain list without keys, so only
// this order tells which day each one names.
const char* const DayKeys[] = {"or_hetfo",  "or_kedd",    "or_szerda", "or_csut",
                               "or_pentek", "or_szombat", "or_vasarna"};

// A row's background by its booking's state, and the selected row's (Windows colours 0x00BBGGRR).
QColor stateColor(int state, bool selected, const QColor& base) {
    // Pending is yellow and temporary green, while a valid booking keeps the grid's base colour
    // and looks like an ordinary row. Any other number falls to grey. Each case has its own colour
    // for the selected row, so the state can still be told there.
    switch (state) {
    case BookingPending:
        return selected ? QColor(0xA0, 0x78, 0x00) : QColor(0xFF, 0xFF, 0x00);
    case BookingValid:
        return selected ? QColor(0x00, 0x00, 0x80) : base;
    case BookingTemporary:
        return selected ? QColor(0x00, 0x80, 0x00) : QColor(0x00, 0xFF, 0x00);
    default:
        return selected ? QColor(0x80, 0x80, 0x80) : QColor(0xC0, 0xC0, 0xC0);
    }
}

// The list's rows on the colour of their state; the state's own cell shows no number, only the yes
// picture of a valid booking 18 pixels left of its right edge.
class BookingRowDelegate : public QStyledItemDelegate {
public:
    explicit BookingRowDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const DataSet* q = m_grid->dataSet();
        const int state = q ? q->valueAt(index.row(), QStringLiteral("f_ok")).toInt() : 0;
        // Selected means the row of the grid's current cell, not the style's flag for this cell,
        // so all cells of a row get the same colour.
        const bool selected = m_grid->currentIndex().row() == index.row();
        const QColor color = stateColor(state, selected, option.palette.color(QPalette::Base));
        // Filled before the state cell returns below; that cell does not reach the base class and
        // would be left without a background.
        painter->fillRect(option.rect, color);
        if (m_grid->fieldOf(index.column()).compare(QLatin1String("f_ok"), Qt::CaseInsensitive) == 0) {
            // The picture is left out while the main form or its images are not there; at(1) needs
            // a list of at least two.
            if (state == BookingValid && F_Main && F_Main->il_yn.images.size() > 1)
                painter->drawPixmap(option.rect.right() - 18, option.rect.top(), F_Main->il_yn.images.at(1));
            return;
        }
        QStyleOptionViewItem o(option);
        // Without this the style would paint its own highlight over the state colour. The text
        // colour then follows the lightness: a selected pending row has (160 + 0) / 2 = 80 and
        // gets white text, the grey C0 C0 C0 has 192 and gets black.
        o.state &= ~QStyle::State_Selected;
        o.backgroundBrush = color;
        o.palette.setColor(QPalette::Text, color.lightness() < 128 ? Qt::white : Qt::black);
        QStyledItemDelegate::paint(painter, o, index);
    }

private:
    DbGrid* m_grid;
};

// The reception's pending tests; a failed count is shown and counts as none.
bool pendingToday(DbConnection& db, int clientId, bool classes) {
    // Runs on the connection passed in, since an entry hook may bring another one than the
    // workstation's, which service() uses.
    BookingService s(db, DeskInfo());
    const bool found =
        classes ? s.HasPendingClassBookingToday(clientId) : s.HasPendingRoomBookingToday(clientId);
    ShowDbErrorText(s.error());
    return found;
}

BookingService service() {
    // Made anew for each call, so the desk is the one current at that moment. F_Main and its
    // connection must exist by then.
    return BookingService(*F_Main->DB, CurrentDesk());
}

// A question to the bookings on the workstation's connection; a database error is shown.
template <class Ask> auto ask(Ask question) {
    // The service lives only for this call, so the question must return a value that does not
    // point into it. The error is read after the question has run, as only then can it hold that
    // question's failure.
    BookingService s = service();
    const auto answer = question(s);
    ShowDbErrorText(s.error());
    return answer;
}

} // namespace

void InstallBookingHooks() {
    // The table is shared, so installing again overwrites the same entries. The lambdas capture
    // nothing and look the frame up at each call, so they can be installed before it is complete.
    BookingHooks& h = EntryBookingHooks();
    h.hasPendingClassBookingToday = [](DbConnection& db, int clientId) {
        return pendingToday(db, clientId, true);
    };
    h.hasPendingRoomBookingToday = [](DbConnection& db, int clientId) {
        return pendingToday(db, clientId, false);
    };
    h.pendingTodaySql = [](const QString& client) {
        // Joins both tests in one number: if each gives 0 or 1, then 1 means the first, 2 the
        // second and 3 both. The texts go in by one arg() call, so a place marker inside the first
        // is not filled with the second.
        return QStringLiteral("(%1 + 2 * %2)")
            .arg(BookingService::PendingTodaySql(client, 0), BookingService::PendingTodaySql(client, 1));
    };
    h.bookClassFromEntry = [](DbConnection& db, const DeskInfo& desk, int classId, int clientId, int passId,
                              int entryId) {
        const BookingResult r =
            BookingService(db, desk).BookClassFromEntry(classId, clientId, passId, entryId);
        EntryClassBooking answer;
        // A failed booking reports the id 0, whatever the result holds. A full class is told from
        // other refusals only by its message key, so this text must match the one the service
        // gives.
        answer.bookingId = r.ok ? r.bookingId : 0;
        answer.full = r.messageKey == QLatin1String("noszabad");
        answer.error = r.error;
        // Only a list on the screen is read again; a hidden one is read when it is next shown.
        if (r.ok && FR_foglalaslista && FR_foglalaslista->isVisible())
            FR_foglalaslista->LoadBookingList();
        return answer;
    };
    h.printBookingSlip = [](int bookingId) {
        if (FR_foglalaslista)
            FR_foglalaslista->PrintBookingSlip(bookingId);
    };
    h.markNoShow = [](DbConnection& db, int bookingId, bool* changed, QString* error) {
        BookingService s(db, DeskInfo());
        const bool ok = s.MarkNoShow(bookingId, changed);
        // The error text is copied out only on failure and only when the caller gave a place for
        // it; after a success the caller's text stays as it was.
        if (!ok && error)
            *error = s.error();
        return ok;
    };
    h.releaseEntryBookings = [](DbConnection& db, int entryId, QString* error) {
        BookingService s(db, DeskInfo());
        const bool ok = s.ReleaseEntryBookings(entryId);
        if (!ok && error)
            *error = s.error();
        return ok;
    };
    // This hook sits in the timer's own table, so the destructor has to clear it separately. Room
    // 0 is passed where the F12 key passes the room of the filter.
    TimerHooks().exportBookingPage = [](const QString& dayYmd) {
        if (FR_foglalaslista)
            FR_foglalaslista->ExportBookingTablesFtp(dayYmd, 0);
    };
}

TFR_foglalaslista::TFR_foglalaslista() : TFrameBase("TFR_foglalaslista", "FR_foglalaslista") {
    InstallBookingHooks();
    RegisterListLoader(QStringLiteral("FR_foglalaslista"), QStringLiteral("LoadBookingList"),
                       [this] { LoadBookingList(); });
    // After an entry the desk hands over the client with his pending bookings of today: of group
    // classes ("Classes") or of individually booked rooms ("Rooms").
    RegisterDeskReceiver(QStringLiteral("FR_foglalaslista"), [this](const DeskHandOver& h) {
        // Setting the client's id would fire the reload handler; the flag holds it back. An
        // operation other than the two named leaves the check boxes alone and sets only the
        // client.
        m_loading = true;
        if (h.operation == QLatin1String("Classes") || h.operation == QLatin1String("Rooms")) {
            const bool classes = h.operation == QLatin1String("Classes");
            cb_csopterem->setChecked(classes);
            cb_egyeni->setChecked(!classes);
            cb_fuggo->setChecked(true);
        }
        e_fogl_uname->setText(h.clientName);
        e_fogl_uid->setText(QString::number(h.clientId));
        m_loading = false;
    });

    foglistQ = ScreenList(this, "foglistQ", "f_id");
    p_foglist_cim =
        ::Panel(this, "p_foglist_cim", QStringLiteral("Foglalások listája"), QRect(0, 0, 676, 20));
    gb_foglszuro = GroupBox(this, "gb_foglszuro", QStringLiteral("[ Szűrés ]"), QRect(0, 22, 676, 100));
    const int H = 21;
    Label(gb_foglszuro, "lc_fogl_terem", QStringLiteral("Terem :"), QRect(8, 19, 60, 16));
    e_fogl_teremid = Edit(gb_foglszuro, "e_fogl_teremid", QRect(70, 16, 40, H));
    e_fogl_terem = Edit(gb_foglszuro, "e_fogl_terem", QRect(112, 16, 190, H));
    Label(gb_foglszuro, "lc_fogl_ugyfel", QStringLiteral("Ügyfél :"), QRect(320, 19, 60, 16));
    e_fogl_uid = Edit(gb_foglszuro, "e_fogl_uid", QRect(382, 16, 50, H));
    e_fogl_uname = Edit(gb_foglszuro, "e_fogl_uname", QRect(434, 16, 230, H));
    // The ids cannot be typed. Code can still set them: setText() works on a read-only edit and
    // fires textChanged, which is what reloads the list.
    for (QLineEdit* e : {e_fogl_teremid, e_fogl_uid})
        e->setReadOnly(true);
    for (QLineEdit* e : {e_fogl_teremid, e_fogl_terem, e_fogl_uid, e_fogl_uname})
        SetShowsData(e);
    cb_fog_dtszur =
        CheckBox(gb_foglszuro, "cb_fog_dtszur", QStringLiteral("Dátum szűrés"), QRect(8, 45, 110, 18));
    dt_fog_tol = DateTimePicker(gb_foglszuro, "dt_fog_tol", QRect(120, 43, 100, H));
    dt_fog_ig = DateTimePicker(gb_foglszuro, "dt_fog_ig", QRect(226, 43, 100, H));
    cb_csopterem =
        CheckBox(gb_foglszuro, "cb_csopterem", QStringLiteral("Csoportos termek"), QRect(8, 72, 150, 18));
    cb_egyeni = CheckBox(gb_foglszuro, "cb_egyeni", QStringLiteral("Egyéni termek"), QRect(170, 72, 150, 18));
    cb_fuggo =
        CheckBox(gb_foglszuro, "cb_fuggo", QStringLiteral("Csak függő foglalások"), QRect(340, 72, 200, 18));
    // Until the first showing the list is today's, in both kinds of room (the login loads it so).
    const QDate today = Clock::today();
    dt_fog_tol->setDate(today);
    dt_fog_ig->setDate(today);
    // The dates and boxes are set before the signals are connected further down, so nothing is
    // loaded during construction.
    for (QCheckBox* c : {cb_fog_dtszur, cb_csopterem, cb_egyeni})
        c->setChecked(true);

    dbg_foglist = DBGrid(this, "dbg_foglist", QRect(0, 124, 676, 522));
    dbg_foglist->setDataSet(foglistQ);
    dbg_foglist->setColumns({{QStringLiteral("terem_name"), QStringLiteral("Terem neve"), 110},
                             {QStringLiteral("f_szoba"), QStringLiteral("- száma"), 45},
                             {QStringLiteral("datum"), QStringLiteral("Dátum"), 75},
                             {QStringLiteral("f_het"), QStringLiteral("Hét"), 35},
                             {QStringLiteral("nap"), QStringLiteral("Nap"), 70},
                             {QStringLiteral("tol"), QStringLiteral("-tól"), 45},
                             {QStringLiteral("ig"), QStringLiteral("-ig"), 45},
                             {QStringLiteral("name"), QStringLiteral("Ügyfél"), 150},
                             {QStringLiteral("f_sorok"), QStringLiteral("Alkalmak"), 55},
                             {QStringLiteral("f_ok"), QStringLiteral("Érv."), 35}});
    // setItemDelegate() does not take ownership; the delegate is deleted with the grid, which is
    // its parent.
    dbg_foglist->setItemDelegate(new BookingRowDelegate(dbg_foglist));

    PassFocusOnEnter(e_fogl_teremid, e_fogl_terem);
    PassFocusOnEnter(e_fogl_uid, e_fogl_uname);
    // The name edits are watched for keys in eventFilter. Their text has no reload handler, so
    // typing a name reads nothing until the id beside it changes.
    e_fogl_terem->installEventFilter(this);
    e_fogl_uname->installEventFilter(this);
    auto reload = [this] {
        if (!m_loading)
            LoadBookingList();
    };
    connect(e_fogl_teremid, &QLineEdit::textChanged, this, reload);
    connect(e_fogl_uid, &QLineEdit::textChanged, this, reload);
    connect(dt_fog_tol, &QDateEdit::dateChanged, this, reload);
    connect(dt_fog_ig, &QDateEdit::dateChanged, this, reload);
    // clicked fires for the user's click but not for setChecked(), so boxes set by code never
    // start a load by themselves.
    for (QCheckBox* c : {cb_fog_dtszur, cb_csopterem, cb_egyeni, cb_fuggo})
        connect(c, &QCheckBox::clicked, this, reload);
}

TFR_foglalaslista::~TFR_foglalaslista() {
    // The loader and the receiver hold a pointer to this frame, so they are replaced with empty
    // functions; a call after the destruction would otherwise reach a dead object.
    RegisterListLoader(QStringLiteral("FR_foglalaslista"), QStringLiteral("LoadBookingList"), {});
    RegisterDeskReceiver(QStringLiteral("FR_foglalaslista"), {});
    EntryBookingHooks() = BookingHooks();
    TimerHooks().exportBookingPage = nullptr;
}

BookingListFilter TFR_foglalaslista::Filter() const {
    BookingListFilter f;
    f.clientId = EditNumber(e_fogl_uid);
    f.roomId = EditNumber(e_fogl_teremid);
    // The two dates are filled in even when byDate is false, so a reader of the filter has to look
    // at byDate first.
    f.byDate = cb_fog_dtszur->isChecked();
    f.from = dt_fog_tol->date();
    f.to = dt_fog_ig->date();
    f.groupRooms = cb_csopterem->isChecked();
    f.individualRooms = cb_egyeni->isChecked();
    f.pendingOnly = cb_fuggo->isChecked();
    return f;
}

void TFR_foglalaslista::LoadBookingList() {
    QStringList days;
    // Fetched at every load, so the day names follow the texts that GetLngText gives at that time.
    for (const char* key : DayKeys)
        days << F_Main->GetLngText(QString::fromLatin1(key));
    // The constructor gives the data set no connection, so it must get one here before open().
    foglistQ->setConnection(F_Main->DB);
    QString err;
    if (!foglistQ->open(BookingService::ListSql(Filter(), days), &err))
        F_Main->ShowDbError(err);
}

void TFR_foglalaslista::ResetFilters() {
    // Unlike FrameShown this turns the date filter off, empties client and room, and loads
    // nothing: the list keeps its old rows until LoadBookingList is called.
    m_loading = true;
    e_fogl_uname->clear();
    e_fogl_uid->clear();
    e_fogl_terem->clear();
    e_fogl_teremid->clear();
    const QDate today = Clock::today();
    dt_fog_tol->setDate(today);
    dt_fog_ig->setDate(today);
    cb_fog_dtszur->setChecked(false);
    cb_csopterem->setChecked(true);
    cb_egyeni->setChecked(true);
    cb_fuggo->setChecked(false);
    m_loading = false;
}

void TFR_foglalaslista::FrameShown() {
    // Each showing goes back to today in both kinds of room; the client, the room and the pending
    // box are not touched. The flag turns the two date changes into the one load below.
    m_loading = true;
    const QDate today = Clock::today();
    dt_fog_tol->setDate(today);
    dt_fog_ig->setDate(today);
    for (QCheckBox* c : {cb_fog_dtszur, cb_csopterem, cb_egyeni})
        c->setChecked(true);
    m_loading = false;
    // Before the main form is ready the frame is shown without a query.
    if (F_Main->Ready)
        LoadBookingList();
    dbg_foglist->setFocus();
}

bool TFR_foglalaslista::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The lookup's answer becomes the filter's own: true stops the key here, false lets the
        // edit handle it as usual.
        if (watched == e_fogl_terem)
            return QuickLocateRoom(e_fogl_terem, e_fogl_teremid, key, QString());
        if (watched == e_fogl_uname)
            return ClientNameKey(e_fogl_uname, e_fogl_uid, key);
    }
    return TFrameBase::eventFilter(watched, event);
}

int TFR_foglalaslista::CurrentBookingId() const {
    // 0 stands for no booking: the list is closed or has no current record. The row keys rely on
    // this to do nothing.
    return foglistQ->isOpen() && foglistQ->recNo() >= 0 ? foglistQ->toInt(QStringLiteral("f_id")) : 0;
}

void TFR_foglalaslista::show(const BookingResult& r) {
    // A database error is shown instead of the message, not beside it. A refused action returns
    // before the refresh, so only a completed one reads the list again, and only if it is open.
    if (!r.error.isEmpty())
        F_Main->ShowDbError(r.error);
    else if (!r.messageKey.isEmpty())
        F_Main->AddMessage(r.messageKey, r.ok ? 1 : 0, true);
    if (!r.ok)
        return;
    QString err;
    if (foglistQ->isOpen() && !foglistQ->refresh(&err))
        F_Main->ShowDbError(err);
}

void TFR_foglalaslista::ValidateBooking(int bookingId) {
    show(service().Validate(bookingId, BookingValid));
}

void TFR_foglalaslista::ValidateBookingTemporarily(int bookingId) {
    // The same service call as in ValidateBooking with another target state, whose rows the grid
    // paints green.
    show(service().Validate(bookingId, BookingTemporary));
}

void TFR_foglalaslista::DeleteBooking(int bookingId) {
    show(service().Delete(bookingId));
}

void TFR_foglalaslista::PrintBookingSlip(int bookingId) {
    // Without a receipt printer or the print form this ends silently, before the database is
    // asked.
    if (WorkstationSettings::NoPrinter(F_Main->ReceiptPrinter()) || !F_print_blokk)
        return;
    BookingService s = service();
    BookingSlip slip;
    if (!s.ReadSlip(bookingId, &slip)) {
        ShowDbErrorText(s.error());
        return;
    }
    F_print_blokk->Prepare(slip);
    QString err;
    // The printer's error is passed as a finished text with false as the last argument, while
    // show() passes a message key with true.
    if (!F_print_blokk->PrintOnReceiptPrinter(F_Main->ReceiptPrinter(), &err))
        F_Main->AddMessage(err, 0, false);
}

bool TFR_foglalaslista::ClassHasFreePlace(int classId) {
    // As with the other questions that go through ask(), the caller gets the service's answer even
    // after a database error; the error is shown but not returned.
    return ask([&](BookingService& s) { return s.ClassHasFreePlace(classId); });
}

bool TFR_foglalaslista::IsRoomSlotFree(int roomId, const QString& dateYmd, const QString& from,
                                       const QString& to, int subRoom) {
    return ask([&](BookingService& s) { return s.IsRoomSlotFree(roomId, dateYmd, from, to, subRoom); });
}

int TFR_foglalaslista::CountSlotBookings(int roomId, const QString& dateYmd, const QString& from,
                                         const QString& to) {
    return ask([&](BookingService& s) { return s.CountSlotBookings(roomId, dateYmd, from, to); });
}

bool TFR_foglalaslista::HasPendingClassBookingToday(int clientId) {
    // Asks on the workstation's connection, while the entry hook runs the same test on its
    // caller's.
    return pendingToday(*F_Main->DB, clientId, true);
}

bool TFR_foglalaslista::HasPendingRoomBookingToday(int clientId) {
    return pendingToday(*F_Main->DB, clientId, false);
}

bool TFR_foglalaslista::BuildFreeSlots(int roomId, int places, int openHour, int openMinute, int hoursOpen,
                                       int slotMinutes) {
    return ask([&](BookingService& s) {
        return s.BuildFreeSlots(roomId, places, openHour, openMinute, hoursOpen, slotMinutes);
    });
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_foglist_butt::TFR_foglist_butt() : TButtonFrameBase("TFR_foglist_butt", "FR_foglist_butt") {
    CreateGroup("gb_foglistmuv", QStringLiteral("[ Foglalás lista muveletek ]"));
    // The keys that act on the list's current row do nothing without one.
    auto onRow = [](void (TFR_foglalaslista::*op)(int)) {
        // op is captured by value because onRow's parameter is gone by the time a key is pressed.
        // The list frame is looked up at the press too, so this frame can be built before it.
        return [op](QObject*) {
            if (const int id = FR_foglalaslista->CurrentBookingId())
                (FR_foglalaslista->*op)(id);
        };
    };
    sb_fl_1 = AddKeyButton(1, "sb_fl_1", QStringLiteral("F1 - Keresés"),
                           [](QObject*) { FR_filter->ToggleForGrid(FR_foglalaslista->dbg_foglist); });
    sb_fl_2 = AddKeyButton(2, "sb_fl_2", QStringLiteral("F2 - Foglalás érvényes"),
                           onRow(&TFR_foglalaslista::ValidateBooking));
    sb_fl_3 = AddKeyButton(3, "sb_fl_3", QStringLiteral("F3 - Ideiglenesen érvényes"),
                           onRow(&TFR_foglalaslista::ValidateBookingTemporarily));
    sb_fl_7 = AddKeyButton(7, "sb_fl_7", QStringLiteral("F7 - Blokk nyomtatás"),
                           onRow(&TFR_foglalaslista::PrintBookingSlip));
    sb_fl_8 = AddKeyButton(8, "sb_fl_8", QStringLiteral("F8 - Törlés"), [](QObject*) {
        // The id is read after the answer, so the booking deleted is the one current once the
        // question is closed.
        if (F_Main->AskYesNo(QStringLiteral("del_foglal")))
            if (const int id = FR_foglalaslista->CurrentBookingId())
                FR_foglalaslista->DeleteBooking(id);
    });
    sb_fl_9 = AddKeyButton(9, "sb_fl_9", QStringLiteral("F9 - Ügyfél műveletek"),
                           ShowScreenKey("FR_azon_ugyfelek", nullptr));
    sb_fl_10 = AddKeyButton(10, "sb_fl_10", QStringLiteral("F10 - Foglalások"),
                            ShowScreenKey("FR_FoglalasValaszt", "FR_FoglalasValaszt_butt"));
    sb_fl_12 = AddKeyButton(12, "sb_fl_12", QStringLiteral("F12 - Exportálás (FTP)"), [](QObject*) {
        // The day is the start date of the filter, also when the date box is off, and the end date
        // is not used. The format has no separators: 5 March gives a text ending in 0305.
        FR_foglalaslista->ExportBookingTablesFtp(
            FR_foglalaslista->dt_fog_tol->date().toString(QStringLiteral("yyyyMMdd")),
            EditNumber(FR_foglalaslista->e_fogl_teremid));
    });
}
