/*
 * Filters feed one query and the query feeds the editor: the handlers and ShowEntry set
 * RegisterFilter and ClientFilter, RefreshList builds the SQL from them and from the date and club
 * controls, and each scroll of ptQ runs ShowRowInEditor. Bookings go through book() for the
 * connection and desk, then through reported() for the refusal text, and the booked listener
 * refreshes ptQ. ShownItemId and NewEntryFlag decide whether the editor holds a listed item or an
 * entry being typed. Edits filled by code are set without signals where their handlers would
 * reload too early. The button frame maps the function keys to these methods.
 */
#include "penztar.h"

#include "cashlist.h"
#include "clientutil.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "forms.h"
#include "gridfilter.h"
#include "klubok.h"
#include "login.h"
#include "main.h"
#include "penztarak.h"
#include "pickers.h"
#include "pzaras.h"
#include "rowcolors.h"
#include "users.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

TFR_penztar* FR_penztar = nullptr;
TFR_penztarbutt* FR_penztarbutt = nullptr;

// The storno test comes first, so a reversing item without a client is red and not yellow: storno
// true with clientId 0, not selected, gives (255, 0, 0).
QColor CashRowColor(bool storno, int clientId, bool selected) {
    if (storno)
        return selected ? QColor(128, 0, 0) : QColor(255, 0, 0);
    if (clientId == 0)
        return selected ? QColor(0xA0, 0x78, 0x00) : QColor(255, 255, 0);
    return QColor();
}

namespace {
// Reads an id from an edit. Empty, unreadable or overflowing text gives 0, which the filters and
// checks take as "none": " 12 " gives 12, "12a" gives 0.
int wholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}
} // namespace

TFR_penztar::TFR_penztar() : TFrameBase("TFR_penztar", "FR_penztar") {
    RegisterListLoader(QStringLiteral("FR_penztar"), QStringLiteral("RefreshList"),
                       [this] { RefreshList(); });
    // The lambda reads ptQ only when a booking is reported, so it may be registered before ptQ is
    // created below. Bookings on another connection are ignored. The handle kept in m_listener is
    // needed to remove it in the destructor.
    m_listener = CashBook::AddBookedListener([this](DbConnection& connection) {
        // A booking of this desk, from whichever screen: the list shows it at once.
        if (F_Main && &connection == F_Main->DB && ptQ->isOpen()) {
            QString err;
            ptQ->refresh(&err);
        }
    });

    p_penztar = ::Panel(this, "p_penztar", QStringLiteral("Pénztár"), QRect(0, 0, 676, 20));

    gb_pt_szures = GroupBox(this, "gb_pt_szures", QStringLiteral("[ Szűrés ]"), QRect(2, 22, 672, 76));
    Label(gb_pt_szures, "l_pt_datum", QStringLiteral("Dátum :"), QRect(8, 21, 50, 16));
    dtp_pl_start = DateTimePicker(gb_pt_szures, "dtp_pl_start", QRect(62, 18, 100, 21));
    dtp_pl_stop = DateTimePicker(gb_pt_szures, "dtp_pl_stop", QRect(168, 18, 100, 21));
    dtp_pl_start->setDate(QDate::currentDate());
    dtp_pl_stop->setDate(QDate::currentDate());
    cb_pl_interval =
        CheckBox(gb_pt_szures, "cb_pl_interval", QStringLiteral("Dátumra szűrés"), QRect(276, 18, 130, 21));
    cb_pl_interval->setChecked(true);
    Label(gb_pt_szures, "l_pt_klub", QStringLiteral("Klub :"), QRect(420, 21, 40, 16));
    e_penztar_klubid = Edit(gb_pt_szures, "e_penztar_klubid", QRect(462, 18, 34, 21));
    e_penztar_klubid->setReadOnly(true);
    e_penztar_klubname = Edit(gb_pt_szures, "e_penztar_klubname", QRect(498, 18, 166, 21));
    Label(gb_pt_szures, "l_pt_penztar", QStringLiteral("Pénztár :"), QRect(8, 49, 50, 16));
    e_ppenztar = Edit(gb_pt_szures, "e_ppenztar", QRect(62, 46, 34, 21));
    e_ppenztar->setReadOnly(true);
    e_ppenztar_name = Edit(gb_pt_szures, "e_ppenztar_name", QRect(98, 46, 170, 21));
    Label(gb_pt_szures, "l_pt_ugyfel", QStringLiteral("Ügyfél :"), QRect(276, 49, 50, 16));
    e_penztar_uid = Edit(gb_pt_szures, "e_penztar_uid", QRect(330, 46, 50, 21));
    e_penztar_uid->setReadOnly(true);
    e_penztar_uname = Edit(gb_pt_szures, "e_penztar_uname", QRect(382, 46, 248, 21));
    sb_pzusrfilter =
        SpeedButton(gb_pt_szures, "sb_pzusrfilter", QStringLiteral("Szűr"), QRect(632, 45, 34, 23));

    l_pt_hint =
        Label(this, "l_pt_hint", QStringLiteral("Dupla kattintás egy soron: a tétel ügyfelének tételei"),
              QRect(2, 100, 672, 16));
    l_pt_hint->setAutoFillBackground(true);
    QPalette hint = l_pt_hint->palette();
    hint.setColor(QPalette::Window, QColor(255, 255, 0));
    l_pt_hint->setPalette(hint);

    ptQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    ptQ->setObjectName(QStringLiteral("ptQ"));
    ptQ->setKeyField(QStringLiteral("pt_id"));
    dbg_ptetel = DBGrid(this, "dbg_ptetel", QRect(2, 118, 672, 384));
    dbg_ptetel->setDataSet(ptQ);
    // Several rows can be selected at once because MakeInvoice collects its documents from the
    // selection. The other commands work on the current row of ptQ.
    dbg_ptetel->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The rows in their colours (CashRowColor); the cells' texts as usual.
    dbg_ptetel->setItemDelegate(new RowColorDelegate(
        [this](int row, bool selected) {
            // Values are read by row number, since the delegate paints rows other than the current
            // one, and moving the data set to read them would run afterScroll.
            return CashRowColor(ptQ->valueAt(row, QStringLiteral("pt_storno")).toInt() == 1,
                                ptQ->valueAt(row, QStringLiteral("pt_uid")).toInt(), selected);
        },
        dbg_ptetel));
    dbg_ptetel->setColumns({{QStringLiteral("pt_id"), QStringLiteral("Id"), 50},
                            {QStringLiteral("irany"), QStringLiteral("Irány"), 60},
                            {QStringLiteral("pd"), QStringLiteral("Dátum"), 70},
                            {QStringLiteral("pt"), QStringLiteral("Idő"), 60},
                            {QStringLiteral("name"), QStringLiteral("Befizette / Felvette"), 140},
                            {QStringLiteral("pt_cash"), QStringLiteral("Összeg"), 80, true, 2},
                            {QStringLiteral("ptyp_name"), QStringLiteral("Hivatkozás"), 130},
                            {QStringLiteral("allapot"), QStringLiteral("Állapot"), 80},
                            {QStringLiteral("pt_login"), QStringLiteral("Átvette / Átadta"), 90},
                            {QStringLiteral("pt_okid"), QString(), 0, false},
                            {QStringLiteral("type"), QString(), 0, false}});
    l_pt_recnum = StaticText(this, "l_pt_recnum", QString(), QRect(2, 504, 200, 16));
    l_pt_delay = StaticText(this, "l_pt_delay", QString(), QRect(474, 504, 200, 16));
    l_pt_delay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    gb_pt_tetel =
        GroupBox(this, "gb_pt_tetel", QStringLiteral("[ Pénztári tétel ]"), QRect(2, 522, 672, 122));
    Label(gb_pt_tetel, "l_pt_osszeg", QStringLiteral("Összeg :"), QRect(8, 21, 70, 16));
    e_penztar_osszeg = Edit(gb_pt_tetel, "e_penztar_osszeg", QRect(80, 18, 120, 21));
    e_penztar_osszeg->setAlignment(Qt::AlignRight);
    Label(gb_pt_tetel, "l_pt_huf", QStringLiteral("( HUF )"), QRect(204, 21, 50, 16));
    Label(gb_pt_tetel, "l_pt_irany", QStringLiteral("Irány :"), QRect(8, 49, 70, 16));
    e_penztar_irany = Edit(gb_pt_tetel, "e_penztar_irany", QRect(80, 46, 120, 21));
    e_penztar_irany->setReadOnly(true);
    Label(gb_pt_tetel, "l_pt_comment", QStringLiteral("Megjegyzés :"), QRect(270, 21, 80, 16));
    m_penz_comment = Memo(gb_pt_tetel, "m_penz_comment", QRect(352, 18, 312, 96));

    // The signals are connected before the first values are set below. From here on a plain
    // setText on the register, client or club id edit can run a handler.
    connect(ptQ, &DataSet::afterScroll, this, &TFR_penztar::ShowRowInEditor);
    connect(dbg_ptetel, &DbGrid::rowActivated, this, &TFR_penztar::rowDoubleClicked);
    connect(dbg_ptetel, &QAbstractItemView::clicked, this, &TFR_penztar::cellClicked);
    connect(e_ppenztar, &QLineEdit::textChanged, this, &TFR_penztar::registerEditChanged);
    connect(e_penztar_uid, &QLineEdit::textChanged, this, &TFR_penztar::clientEditChanged);
    // Applies the client id as it stands and reloads even when the id has not changed, which
    // textChanged alone would not do.
    connect(sb_pzusrfilter, &QPushButton::clicked, this, [this] {
        ClientFilter = wholeNumber(e_penztar_uid->text());
        RefreshList();
    });
    // No member holds the club: RefreshList reads this edit itself. Until an operator is logged in
    // a change only stays in the edit, and the next load picks it up.
    connect(e_penztar_klubid, &QLineEdit::textChanged, this, [this] {
        if (F_Main && F_Main->OperatorLoggedIn())
            RefreshList();
    });
    auto reload = [this] {
        if (F_Main && F_Main->OperatorLoggedIn())
            RefreshList();
    };
    connect(dtp_pl_start, &QDateEdit::dateChanged, this, reload);
    connect(dtp_pl_stop, &QDateEdit::dateChanged, this, reload);
    connect(cb_pl_interval, &QCheckBox::toggled, this, reload);
    // textEdited fires for typing only, so ShowRowInEditor can fill the amount without
    // amountEdited replacing the direction it shows.
    connect(e_penztar_osszeg, &QLineEdit::textEdited, this, &TFR_penztar::amountEdited);

    // The workstation's register from the start: the login's first load lists it.
    if (F_Main) {
        // Set quietly because registerEditChanged is already connected. The filter is therefore
        // assigned by hand two lines below.
        setEditQuietly(e_ppenztar, QString::number(F_Main->RegisterId));
        e_ppenztar_name->setText(F_Main->RegisterName);
        RegisterFilter = F_Main->RegisterId;
    }

    // These widgets are watched for keys, for the pickers in keyDown, and the grid also for focus.
    // The second group is marked with a property that makes eventFilter pass the focus on to a
    // neighbouring field.
    for (QWidget* w :
         std::initializer_list<QWidget*>{e_ppenztar_name, e_penztar_uname, e_penztar_klubname, dbg_ptetel})
        w->installEventFilter(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{e_ppenztar, e_penztar_uid, e_penztar_klubid, e_penztar_irany}) {
        w->setProperty("ownFocusHandlers", true);
        w->installEventFilter(this);
    }
}

// Both registrations hold a lambda that captured this screen. They are withdrawn here, the loader
// by registering an empty one under the same names, so that neither is called on a destroyed
// object.
TFR_penztar::~TFR_penztar() {
    CashBook::RemoveBookedListener(m_listener);
    RegisterListLoader(QStringLiteral("FR_penztar"), QStringLiteral("RefreshList"), {});
}

// The cash book is created at the first use and again when the main form's connection is a
// different one. The desk is set at every call, so a change of operator or register between two
// bookings takes effect. Don't keep the returned reference: a later call may replace the object.
CashBook& TFR_penztar::book() {
    if (!m_book || &m_book->connection() != F_Main->DB)
        m_book = std::make_unique<CashBook>(*F_Main->DB, CurrentDesk());
    m_book->setDesk(CurrentDesk());
    return *m_book;
}

// The id overload turns "0 means refused" into the bool overload and hands the id back, so a
// writer can report and return in one expression.
int TFR_penztar::reported(int id) {
    reported(id != 0);
    return id;
}

// Reads the reason from m_book, so book() must have run before. The callers ensure this by passing
// the booking itself as the argument. A message key wins over a database text, and if both are
// empty nothing is shown.
bool TFR_penztar::reported(bool ok) {
    if (ok)
        return true;
    if (!m_book->lastMessageKey().isEmpty())
        F_Main->AddMessage(m_book->lastMessageKey(), 0, true);
    else if (!m_book->lastError().isEmpty())
        F_Main->ShowDbError(m_book->lastError());
    return false;
}

// Used where the caller sets the matching filter itself. With signals on, the register edit could
// reload the list or hand over to the opening screen, and the client edit could reload with half
// of the filters changed.
void TFR_penztar::setEditQuietly(QLineEdit* edit, const QString& text) {
    QSignalBlocker block(edit);
    edit->setText(text);
}

// ---- The writers --------------------------------------------------------------------------------------

int TFR_penztar::AddEntry(int registerId, int clientId, Money amount, const QString& text, int type,
                          int documentId) {
    return reported(book().AddEntry(registerId, clientId, amount, text, type, documentId));
}

int TFR_penztar::AddGroupEntry(int registerId, int groupId, Money amount, const QString& text, int type,
                               int documentId) {
    return reported(book().AddGroupEntry(registerId, groupId, amount, text, type, documentId));
}

bool TFR_penztar::MarkStorno(int reversedId, int reversingId) {
    return reported(book().MarkStorno(reversedId, reversingId));
}

// Defines one member for each writer in the two lists, all with the same body: book under the same
// name, then report. The type argument of the lists is not used here. A writer added to a list
// appears in this class by itself, because the header expands the same lists.
#define KV_PENZTAR_WRITER(name, type)                                                                        \
    int TFR_penztar::name(int registerId, int partyId, Money amount, const QString& text, int documentId) {  \
        return reported(book().name(registerId, partyId, amount, text, documentId));                         \
    }
KV_CASH_CLIENT_WRITERS(KV_PENZTAR_WRITER)
KV_CASH_GROUP_WRITERS(KV_PENZTAR_WRITER)
#undef KV_PENZTAR_WRITER

// ---- The list and the editor ------------------------------------------------------------------------

void TFR_penztar::RefreshList() {
    // The direction words are fetched again at each load, so a change of language reaches the list
    // and amountEdited together.
    F_Main->GetLngText(QStringLiteral("bevetel"), InText);
    F_Main->GetLngText(QStringLiteral("kiadas"), OutText);
    SetCashListFields(ptQ, [](const QString& key) { return F_Main->GetLngText(key); });
    CashListFilter f;
    f.byDay = cb_pl_interval->isChecked();
    f.from = dtp_pl_start->date();
    f.to = dtp_pl_stop->date();
    // The register and client come from the members and not from their edits. Code that sets those
    // edits quietly must set the members too before it calls this.
    f.registerId = RegisterFilter;
    f.clientId = ClientFilter;
    f.clubId = wholeNumber(e_penztar_klubid->text());
    // Set at each load, because the data set is built with a null connection when the main form
    // does not exist yet.
    ptQ->setConnection(F_Main->DB);
    F_Main->SqlText = CashListSql(f);
    // Cleared first, since the check below would otherwise take an older error for one of this
    // query. After a failure the previous time stays on the screen. The time has three decimals:
    // 0.0421 shows as 0.042.
    F_Main->LastError.clear();
    F_Main->SqlRun(ptQ);
    if (F_Main->LastError.isEmpty())
        l_pt_delay->setText(QString::number(ptQ->lastOpenSeconds(), 'f', 3));
}

// Runs at each scroll of ptQ and also by direct call. ShownItemId is dropped before anything else,
// so it is 0 on each early return. While NewEntryFlag is set the fields are left alone, so a
// refresh caused by another booking does not wipe what the user is typing. An empty list clears
// the editor.
void TFR_penztar::ShowRowInEditor() {
    ShownItemId = 0;
    if (!ptQ->isOpen() || NewEntryFlag)
        return;
    if (ptQ->recNo() < 0) {
        e_penztar_osszeg->clear();
        e_penztar_irany->clear();
        m_penz_comment->clear();
        return;
    }
    ShownItemId = ptQ->toInt(QStringLiteral("pt_id"));
    e_penztar_osszeg->setText(BalanceText(ptQ->money(QStringLiteral("pt_cash"))));
    e_penztar_irany->setText(ptQ->str(QStringLiteral("irany")));
    m_penz_comment->setPlainText(ptQ->str(QStringLiteral("pt_mire")));
}

// The sign alone gives the direction: 500 shows InText, -500 shows OutText, and 0 or unreadable
// text clears the field. Empty text leaves the direction as it was.
void TFR_penztar::amountEdited(const QString& text) {
    if (text.isEmpty())
        return;
    Money amount;
    if (!ParseAmount(text, &amount) || amount.isZero())
        e_penztar_irany->clear();
    else
        e_penztar_irany->setText(amount.isNegative() ? OutText : InText);
}

void TFR_penztar::NewEntry() {
    ShownItemId = 0;
    // The flag must be set before the edits are cleared. Clearing a filled client id runs
    // clientEditChanged, which drops the client filter and reloads the list, and the scroll that
    // follows would otherwise load a row into the editor.
    NewEntryFlag = true;
    e_penztar_uid->clear();
    e_penztar_uname->clear();
    e_penztar_osszeg->clear();
    e_penztar_irany->clear();
    m_penz_comment->clear();
    e_penztar_uname->setFocus();
}

// Books the typed entry once all checks pass; each failed check shows its message and books
// nothing. The direction field is not read, because the sign of the amount carries it. The new
// item appears in the list through the booked listener, which is why it can be located right after
// the booking.
void TFR_penztar::SaveManualEntry() {
    TF_Main* m = F_Main;
    // An item already booked is on show, so saving would book it a second time. NewEntry resets
    // the id to 0.
    if (ShownItemId != 0) {
        m->AddMessage(QStringLiteral("pt_ars"), 0, true);
        return;
    }
    const int clientId = wholeNumber(e_penztar_uid->text());
    if (clientId == 0) {
        m->AddMessage(QStringLiteral("penz_nou"), 0, true);
        return;
    }
    if (RegisterFilter == 0) {
        m->AddMessage(QStringLiteral("e_nopz"), 0, true);
        return;
    }
    if (!FR_pzaras->IsRegisterOpen(RegisterFilter)) {
        m->AddMessage(QStringLiteral("e_pznn"), 0, true);
        return;
    }
    const QString comment = m_penz_comment->toPlainText();
    if (comment.trimmed().isEmpty()) {
        m->AddMessage(QStringLiteral("pz_ndesc"), 0, true);
        return;
    }
    // An amount that cannot be read, or 0, books nothing.
    Money amount;
    if (!ParseAmount(e_penztar_osszeg->text(), &amount) || amount.isZero()) {
        m->AddMessage(QStringLiteral("ue_noossz"), 0, true);
        e_penztar_osszeg->setFocus();
        return;
    }
    // Checked after parsing, because an amount can be readable and still be too large for its
    // database column.
    if (!amount.fitsColumn()) {
        m->AddMessage(QStringLiteral("ossz_tulnagy"), 0, true);
        e_penztar_osszeg->setFocus();
        return;
    }
    // Cleared before the booking so that the refresh it triggers can show rows again. Client,
    // amount and comment are already in local variables, so an editor overwritten by that refresh
    // does not change what is booked.
    NewEntryFlag = false;
    const int id = AddManualCash(RegisterFilter, clientId, amount, comment, 0);
    if (id == 0)
        return;
    m->LocateInt(ptQ, QStringLiteral("pt_id"), id);
    // Called directly so that ShownItemId is set even if locating caused no scroll. A second F2
    // then stops at the first check.
    ShowRowInEditor();
    m->AddMessage(QStringLiteral("penz_save"), 1, true);
}

// Follows the link only within the rows already loaded. The filters are not widened for a linked
// item of another day, register or client.
void TFR_penztar::GoToPredecessor() {
    if (ptQ->isOpen() && ptQ->recNo() >= 0)
        ptQ->locate(QStringLiteral("pt_id"), ptQ->toInt(QStringLiteral("pt_elozmeny")));
}

void TFR_penztar::GoToSuccessor() {
    if (ptQ->isOpen() && ptQ->recNo() >= 0)
        ptQ->locate(QStringLiteral("pt_id"), ptQ->toInt(QStringLiteral("pt_kovetkezmeny")));
}

// Copies the current row into a CashItem. Without a current row the item keeps its default values,
// and the callers take id 0 as "nothing to do".
CashItem TFR_penztar::selectedItem() const {
    CashItem item;
    if (!ptQ->isOpen() || ptQ->recNo() < 0)
        return item;
    item.id = ptQ->toInt(QStringLiteral("pt_id"));
    item.type = ptQ->toInt(QStringLiteral("pt_type"));
    item.documentId = ptQ->toInt(QStringLiteral("pt_okid"));
    item.clientId = ptQ->toInt(QStringLiteral("pt_uid"));
    item.groupId = ptQ->toInt(QStringLiteral("pt_ucsop"));
    item.storno = ptQ->toInt(QStringLiteral("pt_storno")) == 1;
    item.stornozott = ptQ->toInt(QStringLiteral("pt_stornozott")) == 1;
    item.registerId = ptQ->toInt(QStringLiteral("pt_penztar"));
    item.amount = ptQ->money(QStringLiteral("pt_cash"));
    item.text = ptQ->str(QStringLiteral("pt_mire"));
    return item;
}

void TFR_penztar::OpenSource() {
    const CashItem item = selectedItem();
    if (item.id == 0)
        return;
    // Both storno flags are passed as false on purpose: only the item's type matters here, so the
    // document of a reversed or reversing item can be opened as well.
    const StornoChoice c = ChooseStorno(item.type, false, false);
    if (c.action != StornoAction::Document)
        return;
    // A screen may be registered without a show function, so both are tested before the call.
    if (const DocumentScreen* screen = FindDocumentScreen(c.document); screen && screen->show)
        screen->show(item);
    else
        F_Main->AddMessage(c.messageKey, 1, true); // the document's screen is not there yet
}

// ChooseStorno decides from the type and the two storno flags, and this method carries the
// decision out. Only a manual entry is reversed here. A balance item gives just a message, and a
// document's item is handed to that document's screen after the message.
void TFR_penztar::StornoEntry() {
    const CashItem item = selectedItem();
    if (item.id == 0)
        return;
    const StornoChoice c = ChooseStorno(item.type, item.storno, item.stornozott);
    switch (c.action) {
    case StornoAction::None:
        return;
    case StornoAction::Refused:
        F_Main->AddMessage(c.messageKey, 0, true);
        return;
    case StornoAction::ManualEntry:
        StornoManualEntry(item.id);
        return;
    case StornoAction::Balance:
        F_Main->AddMessage(c.messageKey, 1, true);
        return;
    case StornoAction::Document:
        F_Main->AddMessage(c.messageKey, 1, true);
        if (const DocumentScreen* screen = FindDocumentScreen(c.document); screen && screen->storno)
            screen->storno(item);
        return;
    }
}

void TFR_penztar::StornoManualEntry(int itemId) {
    const int id = reported(book().StornoManualEntry(itemId, RegisterFilter));
    // Positions on the reversed item, not on the new reversing one whose id was returned.
    // GoToSuccessor and GoToPredecessor walk between the two.
    if (id != 0)
        F_Main->LocateInt(ptQ, QStringLiteral("pt_id"), itemId);
}

void TFR_penztar::ShowEntry(int itemId) {
    CashItemPlace place;
    QString err;
    // A failed read without an error text ends quietly, with the screen and its filters unchanged.
    if (!ReadCashItemPlace(*F_Main->DB, itemId, &place, &err)) {
        if (!err.isEmpty())
            F_Main->ShowDbError(err);
        return;
    }
    setEditQuietly(e_ppenztar, QString::number(place.registerId));
    e_ppenztar_name->setText(place.registerName);
    setEditQuietly(e_penztar_uid, place.clientId != 0 ? QString::number(place.clientId) : QString());
    e_penztar_uname->setText(place.clientName);
    {
        // All three controls would start a reload of their own. Blocking them leaves the single
        // RefreshList below, which runs when the filters are complete. Start and stop get the same
        // day, so the list covers just that day.
        QSignalBlocker a(dtp_pl_start), b(dtp_pl_stop), c(cb_pl_interval);
        dtp_pl_start->setDate(place.day);
        dtp_pl_stop->setDate(place.day);
        cb_pl_interval->setChecked(true);
    }
    // The filters follow the edits, so that the item is in the list that is positioned on it.
    RegisterFilter = place.registerId;
    // An item without a client gives 0 here and an empty id edit above, which lists all clients.
    ClientFilter = place.clientId;
    RefreshList();
    F_Main->LocateInt(ptQ, QStringLiteral("pt_id"), itemId);
    // Shown for this item: the activation keeps the filters (the workstation's register would hide it).
    m_showingEntry = true;
    F_Main->ShowFrames(this, FR_penztarbutt);
}

// Collects the selected rows, lets ChooseInvoiceDocuments pick the documents, and adds their lines
// through the hooks. The editor opens only after the last document has been added. A sale that
// cannot be read or has no lines ends the method before that, and a database text is shown if
// there is one.
void TFR_penztar::MakeInvoice() {
    InvoiceEditorHooks& hooks = InvoiceHooks();
    if (!hooks.complete())
        return;
    hooks.clearInvoice(true);
    QList<std::pair<int, int>> selected;
    QList<int> rows;
    for (const QModelIndex& index : dbg_ptetel->selectionModel()->selectedRows())
        rows << index.row();
    // The selection does not promise the order of the list, so the rows are sorted to add the
    // lines from top to bottom: rows picked as 7, 2, 5 are taken as 2, 5, 7.
    std::sort(rows.begin(), rows.end());
    for (int row : std::as_const(rows))
        selected.append({ptQ->valueAt(row, QStringLiteral("pt_type")).toInt(),
                         ptQ->valueAt(row, QStringLiteral("pt_okid")).toInt()});
    for (const auto& [kind, document] : ChooseInvoiceDocuments(selected)) {
        if (kind == CashDocument::Pass) {
            hooks.addPassLine(document, 1);
            continue;
        }
        QList<SaleLine> lines;
        QString err;
        if (!ReadSaleLines(*F_Main->DB, document, &lines, &err) || lines.isEmpty()) {
            if (!err.isEmpty())
                F_Main->ShowDbError(err);
            return; // the lines added so far stay pending
        }
        for (const SaleLine& line : std::as_const(lines))
            hooks.addBuffetLine(line.lineId, line.productId, line.quantity);
    }
    hooks.showEditor(this, FR_penztarbutt);
}

// ---- Handlers ----------------------------------------------------------------------------------------

void TFR_penztar::registerEditChanged() {
    // Set before the login check, so that a register chosen before the login is already the filter
    // of the first load.
    RegisterFilter = wholeNumber(e_ppenztar->text());
    if (!F_Main || !F_Main->OperatorLoggedIn())
        return;
    // A closed register: the opening screen takes it over.
    if (RegisterOpenOrHandedOver(RegisterFilter, e_ppenztar_name->text()))
        RefreshList();
}

// Until the main form is ready neither the filter nor the list changes. Between that and the login
// only the filter follows the edit.
void TFR_penztar::clientEditChanged() {
    if (!F_Main || !F_Main->Ready)
        return;
    ClientFilter = wholeNumber(e_penztar_uid->text());
    if (F_Main->OperatorLoggedIn())
        RefreshList();
}

void TFR_penztar::rowDoubleClicked() {
    if (!ptQ->isOpen() || ptQ->recNo() < 0)
        return;
    // The name must be read before the id is set: setting the id reloads the list through
    // clientEditChanged, and the current row may then be another one. A null client gives an empty
    // id, which lists all clients.
    e_penztar_uname->setText(ptQ->str(QStringLiteral("name")));
    e_penztar_uid->setText(ptQ->isNull(QStringLiteral("pt_uid")) ? QString()
                                                                 : ptQ->str(QStringLiteral("pt_uid")));
}

// Shows the number of records and of selected rows, such as "120 / 3".
void TFR_penztar::cellClicked() {
    l_pt_recnum->setText(QStringLiteral("%1 / %2")
                             .arg(ptQ->recordCount())
                             .arg(dbg_ptetel->selectionModel()->selectedRows().size()));
}

// Each activation returns to the workstation's register and drops an unfinished new entry, but
// keeps the client, club and date filters. The list is loaded before the register is tested, so it
// is filled even when the closing screen then takes over.
void TFR_penztar::FrameShown() {
    NewEntryFlag = false;
    if (!F_Main)
        return;
    // Valid for one activation only: cleared here, so the next one returns to the workstation's
    // register. Focusing the grid also makes eventFilter load the shown item into the editor.
    if (m_showingEntry) {
        m_showingEntry = false;
        dbg_ptetel->setFocus();
        return;
    }
    setEditQuietly(e_ppenztar, QString::number(F_Main->RegisterId));
    e_ppenztar_name->setText(F_Main->RegisterName);
    RegisterFilter = F_Main->RegisterId;
    if (!F_Main->Ready || !F_Main->OperatorLoggedIn())
        return;
    RefreshList();
    if (FR_pzaras->IsRegisterOpen(RegisterFilter))
        e_penztar_uname->setFocus();
    else
        F_Main->ShowFrames(FR_pzaras, FindForm(QStringLiteral("FR_pzaras_butt")));
}

// Focus events return false, so the widget still handles them itself. For a key press the result
// of keyDown decides: true means the key is used up.
bool TFR_penztar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        QWidget* w = qobject_cast<QWidget*>(watched);
        if (w && w->property("ownFocusHandlers").toBool()) {
            if (event->type() == QEvent::FocusOut) {
                F_Main->ControlExit(w);
                return false;
            }
            // ControlEnter runs before the focus moves on, because setFocus makes the same widget
            // lose the focus and so leads to ControlExit. These read-only fields thus work as
            // stops that lead to the name or comment field beside them.
            F_Main->ControlEnter(w);
            if (w == e_ppenztar)
                e_ppenztar_name->setFocus();
            else if (w == e_penztar_uid)
                e_penztar_uname->setFocus();
            else if (w == e_penztar_klubid)
                e_penztar_klubname->setFocus();
            else if (w == e_penztar_irany)
                m_penz_comment->setFocus();
            return false;
        }
        // Going back to the list gives up a new entry. The flag has to be cleared first, or
        // ShowRowInEditor would return without filling the fields.
        if (w == dbg_ptetel && event->type() == QEvent::FocusIn) {
            NewEntryFlag = false;
            ShowRowInEditor();
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return keyDown(watched, static_cast<QKeyEvent*>(event));
    return TFrameBase::eventFilter(watched, event);
}

// Each name field is paired with its id edit. The filter is applied by the id edit's textChanged,
// so a name typed without a change of id does not filter the list.
bool TFR_penztar::keyDown(QObject* watched, QKeyEvent* e) {
    if (watched == e_ppenztar_name)
        return RegisterPickerKey(e_ppenztar_name, e_ppenztar, e);
    if (watched == e_penztar_uname)
        return ClientNameKey(e_penztar_uname, e_penztar_uid, e);
    if (watched == e_penztar_klubname)
        return TFR_klubok::QuickLocateClub(e_penztar_klubname, e_penztar_klubid, e);
    return false;
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_penztarbutt::TFR_penztarbutt() : TButtonFrameBase("TFR_penztarbutt", "FR_penztarbutt") {
    gb_pm = CreateGroup("gb_pm", QStringLiteral("[ Pénztár műveletek ]"));
    // The place of a button without a command, 35 pixels per key: key 5 starts at y = 15 + 35 * 4
    // = 155. Keys 5 and 7 get blank buttons, which keep the column without gaps.
    auto slot = [](int n) { return QRect(5, 15 + 35 * (n - 1), 160, 35); };
    // The actions read FR_penztar when the key is pressed and not while this frame is built, so
    // the two frames can be created in either order.
    sb_pm_1 = AddKeyButton(1, "sb_pm_1", QStringLiteral("F1 - Keres"), [](QObject*) {
        if (FR_filter)
            FR_filter->ToggleForGrid(FR_penztar->dbg_ptetel);
    });
    sb_pm_2 = AddKeyButton(2, "sb_pm_2", QStringLiteral("F2 - Mentés"),
                           [](QObject*) { FR_penztar->SaveManualEntry(); });
    sb_pm_3 = AddKeyButton(3, "sb_pm_3", QStringLiteral("F3 - Számla készítés"),
                           [this](QObject* sender) { sb_pm_3Click(sender); });
    sb_pm_4 = AddKeyButton(4, "sb_pm_4", QStringLiteral("F4 - Új"), [](QObject*) { FR_penztar->NewEntry(); });
    sb_pm_5 = SpeedButton(gb_pm, "sb_pm_5", QString(), slot(5));
    sb_pm_6 = AddKeyButton(6, "sb_pm_6", QStringLiteral("F6 - Pénztár mozgás oka"),
                           [](QObject*) { FR_penztar->OpenSource(); });
    sb_pm_7 = SpeedButton(gb_pm, "sb_pm_7", QString(), slot(7));
    // The question is asked here and not in StornoEntry, so code that calls StornoEntry directly
    // reverses without asking.
    sb_pm_8 = AddKeyButton(8, "sb_pm_8", QStringLiteral("F8 - Stornó"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("str_penz")))
            FR_penztar->StornoEntry();
    });
    sb_pm_9 = AddKeyButton(9, "sb_pm_9", QStringLiteral("F9 - Ügyfél műveletek"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
    });
    sb_pm_10 = AddKeyButton(10, "sb_pm_10", QStringLiteral("F10 - Előzmény"),
                            [](QObject*) { FR_penztar->GoToPredecessor(); });
    sb_pm_11 = AddKeyButton(11, "sb_pm_11", QStringLiteral("F11 - Következmény"),
                            [](QObject*) { FR_penztar->GoToSuccessor(); });
    sb_pm_12 = AddKeyButton(12, "sb_pm_12", QStringLiteral("F12 - Pénztár zárás"), [](QObject*) {
        F_Main->ShowFrames(FR_pzaras, FindForm(QStringLiteral("FR_pzaras_butt")));
    });
}

void TFR_penztarbutt::sb_pm_3Click(QObject*) {
    FR_penztar->MakeInvoice();
}

// The hooks are tested at each showing, so an editor that sets them later enables the button the
// next time this frame appears. MakeInvoice tests them again for itself.
void TFR_penztarbutt::FrameShown() {
    // Disabled while there is no invoice editor; a button that the operator's rights disabled stays so.
    SetControlEnabled(sb_pm_3, InvoiceHooks().complete());
    TButtonFrameBase::FrameShown();
}
