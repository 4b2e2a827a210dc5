/*
 * Shows the buffet sales that match the filters, with the lines of the current sale in a second
 * grid, and starts reversals, invoices and jumps to linked sales from there. A change of a filter
 * runs OpenList, which fills blQ; a move to another row of blQ runs followList, which fills bltQ
 * with that sale's lines. The cash register screen and the previous and next keys come in through
 * ShowSale, which moves the date filter to the sale's day before it looks for the row. The key
 * frame keeps no sale of its own: its keys act on the global FR_bufelista, which must be set
 * before they are pressed.
 */
#include "bufelista.h"

#include "bufe.h"
#include "cashbook.h"
#include "cashlist.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "forms.h"
#include "gridfilter.h"
#include "klubok.h"
#include "login.h"
#include "main.h"
#include "myutil.h"
#include "raktar.h"
#include "rowcolors.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "users.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

// Both pointers start as null, and the callbacks below use them without a test, so both screens
// must be assigned before a key or a cash register item reaches them.
TFR_bufelista* FR_bufelista = nullptr;
TFR_bufelista_butt* FR_bufelista_butt = nullptr;

// Builds the controls first and connects their signals last, so the starting dates and the ticked
// date box set here do not open the list. The first load comes from FrameShown or from a caller.
TFR_bufelista::TFR_bufelista() : TFrameBase("TFR_bufelista", "FR_bufelista") {
    RegisterListLoader(QStringLiteral("FR_bufelista"), QStringLiteral("OpenList"), [this] { OpenList(); });
    blQ = ScreenList(this, "blQ", "bh_id");
    bltQ = ScreenList(this, "bltQ", "b_id");
    const int H = 21;

    Label(this, "l_bl_vasarlo", QStringLiteral("Vásárló :"), QRect(4, 7, 70, 16));
    e_bl_vasarloid = Edit(this, "e_bl_vasarloid", QRect(76, 4, 40, H));
    e_bl_vasarloid->setReadOnly(true);
    e_bl_vasarloname = Edit(this, "e_bl_vasarloname", QRect(118, 4, 200, H));
    Label(this, "l_bl_elad", QStringLiteral("Eladó :"), QRect(330, 7, 60, 16));
    e_bl_eladname = Edit(this, "e_bl_eladname", QRect(392, 4, 120, H));
    Label(this, "l_bl_klub", QStringLiteral("Klub :"), QRect(4, 31, 70, 16));
    e_bl_klubid = Edit(this, "e_bl_klubid", QRect(76, 28, 40, H));
    e_bl_klubid->setReadOnly(true);
    e_bl_klubname = Edit(this, "e_bl_klubname", QRect(118, 28, 200, H));
    cb_bl_interval =
        CheckBox(this, "cb_bl_interval", QStringLiteral("Dátumra szűrés"), QRect(330, 30, 120, 18));
    cb_bl_interval->setChecked(true);
    dtp_bl_start = DateTimePicker(this, "dtp_bl_start", QRect(452, 28, 100, H));
    dtp_bl_stop = DateTimePicker(this, "dtp_bl_stop", QRect(556, 28, 100, H));
    dtp_bl_start->setDate(QDate::currentDate());
    dtp_bl_stop->setDate(QDate::currentDate());
    l_bl_recnum = Label(this, "l_bl_recnum", QString(), QRect(4, 52, 200, 16));
    l_bl_delay = Label(this, "l_bl_delay", QString(), QRect(210, 52, 120, 16));
    m_akprio = Memo(this, "m_akprio", QRect(340, 52, 330, 20));
    m_akprio->setReadOnly(true);
    m_akprio->setPlainText(QStringLiteral("Dupla kattintás: az ügyfél vásárlásai"));
    for (QWidget* w : {static_cast<QWidget*>(e_bl_vasarloid), static_cast<QWidget*>(e_bl_vasarloname),
                       static_cast<QWidget*>(e_bl_klubid), static_cast<QWidget*>(e_bl_klubname),
                       static_cast<QWidget*>(l_bl_recnum), static_cast<QWidget*>(l_bl_delay)})
        SetShowsData(w);

    dbg_bl = DBGrid(this, "dbg_bl", QRect(2, 76, 672, 330));
    dbg_bl->setDataSet(blQ);
    // Several rows can be selected because InvoiceFromSales gathers the lines of all selected
    // sales into one invoice.
    dbg_bl->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Counter sales on red, maroon when selected.
    dbg_bl->setItemDelegate(new RowColorDelegate(
        [this](int row, bool selected) {
            // Tests the same flag that OpenList names as a reversal. Other rows return an invalid
            // colour, meaning no colour of their own; a flagged row gets 255,0,0, or 128,0,0 while
            // selected.
            if (blQ->valueAt(row, QStringLiteral("bh_storno")).toInt() != 1)
                return QColor();
            return selected ? QColor(128, 0, 0) : QColor(255, 0, 0);
        },
        dbg_bl));
    // The columns allapot and fm do not come from the query: OpenList calculates them for each
    // row, so their names here must match the ones given there.
    dbg_bl->setColumns({{QStringLiteral("bh_id"), QStringLiteral("Id"), 50},
                        {QStringLiteral("bd"), QStringLiteral("Dátum"), 80},
                        {QStringLiteral("bt"), QStringLiteral("Idő"), 60},
                        {QStringLiteral("bh_summa"), QStringLiteral("Végösszeg"), 80, true, 2},
                        {QStringLiteral("name"), QStringLiteral("Vásárló"), 150},
                        {QStringLiteral("bh_login"), QStringLiteral("Login"), 70},
                        {QStringLiteral("allapot"), QStringLiteral("Állapot"), 80},
                        {QStringLiteral("fm"), QStringLiteral("Fizetési mód"), 90}});
    dbg_bufelist_teteles = DBGrid(this, "dbg_bufelist_teteles", QRect(2, 410, 672, 236));
    dbg_bufelist_teteles->setDataSet(bltQ);
    dbg_bufelist_teteles->setColumns(
        {{QStringLiteral("c_name"), QStringLiteral("Cikk"), 130},
         {QStringLiteral("b_akar"), QStringLiteral("Árkategóriás ár"), 70, true, 2},
         {QStringLiteral("b_kedvezmeny"), QStringLiteral("Kedvezmény"), 70, true, 2},
         {QStringLiteral("b_visszaforgat"), QStringLiteral("Visszaforgat"), 70, true, 2},
         {QStringLiteral("b_ebrutto"), QStringLiteral("Egységár"), 70, true, 2},
         {QStringLiteral("b_menny"), QStringLiteral("Mennyiség"), 60, true, 2},
         {QStringLiteral("b_brutto"), QStringLiteral("Tétel összesen"), 80, true, 2},
         {QStringLiteral("rakt_name"), QStringLiteral("Raktár"), 90},
         {QStringLiteral("b_ervenyes"), QStringLiteral("Érv."), 30}});

    // The event type is tested before the cast, since only a key press may be treated as a
    // QKeyEvent. The picker gets both fields, and it is the id field, not the name, that filters
    // the list.
    OnEvent(e_bl_vasarloname, [this](QEvent* e) {
        return e->type() == QEvent::KeyPress &&
               ClientNameKey(e_bl_vasarloname, e_bl_vasarloid, static_cast<QKeyEvent*>(e));
    });
    OnEvent(e_bl_klubname, [this](QEvent* e) {
        return e->type() == QEvent::KeyPress &&
               TFR_klubok::QuickLocateClub(e_bl_klubname, e_bl_klubid, static_cast<QKeyEvent*>(e));
    });
    PassFocusOnEnter(e_bl_vasarloid, e_bl_vasarloname);
    PassFocusOnEnter(e_bl_klubid, e_bl_klubname);
    // Shared by all filter signals. It does nothing while ShowSale is setting several filters at
    // once, which would otherwise reopen the list for each of them, nor while no operator is
    // logged in.
    auto reopen = [this] {
        if (!m_showing && F_Main->OperatorLoggedIn())
            OpenList();
    };
    // The id is watched and not the client's name, so typing part of a name does not query the
    // database. The seller's field below has no id and filters by its text at each change.
    connect(e_bl_vasarloid, &QLineEdit::textChanged, this, reopen);
    connect(e_bl_eladname, &QLineEdit::textChanged, this, reopen);
    connect(e_bl_klubid, &QLineEdit::textChanged, this, reopen);
    connect(dtp_bl_start, &QDateEdit::dateChanged, this, reopen);
    connect(dtp_bl_stop, &QDateEdit::dateChanged, this, reopen);
    connect(cb_bl_interval, &QCheckBox::toggled, this, reopen);
    connect(blQ, &DataSet::afterScroll, this, &TFR_bufelista::followList);
    // Adds the number of selected rows to the record count: with 40 sales listed and 3 selected
    // the label reads "40 / 3". OpenList puts back the plain count.
    connect(dbg_bl, &QAbstractItemView::clicked, this, [this] {
        l_bl_recnum->setText(QStringLiteral("%1 / %2")
                                 .arg(blQ->recordCount())
                                 .arg(dbg_bl->selectionModel()->selectedRows().size()));
    });
    connect(dbg_bl, &QAbstractItemView::doubleClicked, this, [this] {
        if (!blQ->isOpen() || blQ->recNo() < 0)
            return;
        // Name and id are both read before either field is written, because writing the id reopens
        // the list and the current row may then be another sale. The id is written last, so the
        // name is already in place when the list reloads.
        const QString name = blQ->str(QStringLiteral("name"));
        const int id = blQ->toInt(QStringLiteral("u_id"));
        e_bl_vasarloname->setText(name);
        e_bl_vasarloid->setText(QString::number(id));
    });

    // The cash register screen hands a buffet item's sale here: F6 shows it, F8 reverses it.
    RegisterDocumentScreen(CashDocument::Buffet, {[](const CashItem& item) {
                                                      F_Main->ShowFrames(FR_bufelista, FR_bufelista_butt);
                                                      FR_bufelista->ShowSale(item.documentId);
                                                  },
                                                  [](const CashItem& item) {
                                                      F_Main->ShowFrames(FR_bufelista, FR_bufelista_butt);
                                                      // The item's own sale or none: never the row
                                                      // the list happened to stand on.
                                                      if (!FR_bufelista->ShowSale(item.documentId)) {
                                                          F_Main->AddMessage(QStringLiteral("ebu_nincs"), 0,
                                                                             true);
                                                          return;
                                                      }
                                                      // Goes through key 8 instead of calling StornoSale
                                                      // directly, so the enabled state of the button and
                                                      // the yes/no question of sb_bufl_8Click apply here
                                                      // as well.
                                                      FR_bufelista_butt->PressKey(8);
                                                  }});
}

// Replaces both registrations with empty ones, because the registered callbacks work on this
// screen and must not be called once it is gone.
TFR_bufelista::~TFR_bufelista() {
    RegisterListLoader(QStringLiteral("FR_bufelista"), QStringLiteral("OpenList"), {});
    RegisterDocumentScreen(CashDocument::Buffet, {});
}

// Creates the service on first use and again whenever F_Main->DB points to another connection
// object. Callers should ask for it each time and not keep the reference, which dies when the
// service is replaced. F_Main->DB must not be null.
BuffetService& TFR_bufelista::Service() {
    if (!m_service || &m_service->connection() != F_Main->DB)
        m_service = std::make_unique<BuffetService>(*F_Main->DB);
    return *m_service;
}

// Reads the sales for the current filters and then the lines of the current one. The texts are
// fetched at each call, so a changed language shows from the next opening on.
void TFR_bufelista::OpenList() {
    // The state and the mode are named in the language here: texts bound into the select list would
    // come back cut to the length of the first one.
    auto text = [](const char* key) { return F_Main->GetLngText(QString::fromLatin1(key)); };
    const QString reversal = text("storno"), reversed = text("stornozott"), normal = text("normal");
    // The position in this list is the value of bh_kp, so the order must not change: 0 gives
    // fm_ue, 1 gives fm_kp, 7 gives fm_ud.
    const QStringList modes{text("fm_ue"), text("fm_kp"), text("fm_ba"), text("fm_eg"),
                            text("fm_ut"), text("fm_uv"), text("fm_ve"), text("fm_ud")};
    // The texts are captured by value because the data set keeps this function and may call it
    // after OpenList has returned.
    blQ->setCalculatedFields({QStringLiteral("allapot"), QStringLiteral("fm")}, {},
                             [=](const DataSet& ds, DataSet::Row& row) {
                                 auto at = [&](const char* f) {
                                     const int c = ds.fieldIndex(QString::fromLatin1(f));
                                     return c >= 0 ? row[size_t(c)] : QVariant();
                                 };
                                 const int state = ds.fieldIndex(QStringLiteral("allapot"));
                                 const int mode = ds.fieldIndex(QStringLiteral("fm"));
                                 // The reversal flag is tested first, so a row with both flags set
                                 // is shown as a reversal and not as a reversed sale.
                                 row[size_t(state)] = at("bh_storno").toInt() == 1       ? reversal
                                                      : at("bh_stornozott").toInt() == 1 ? reversed
                                                                                         : normal;
                                 // A null or absent bh_kp converts to 0 and so shows the first
                                 // mode. A value outside the list, such as 8 or -1, leaves the
                                 // cell empty instead of reading past the end.
                                 const int kp = at("bh_kp").toInt();
                                 row[size_t(mode)] = kp >= 0 && kp < modes.size() ? modes[kp] : QString();
                             });
    const bool days = cb_bl_interval->isChecked();
    // With the date box unticked both days are passed as null dates; the other filters are passed
    // in either case.
    const Sql sql = BuffetService::SaleListSql(EditNumber(e_bl_vasarloid), e_bl_eladname->text(),
                                               days ? dtp_bl_start->date() : QDate(),
                                               days ? dtp_bl_stop->date() : QDate(), EditNumber(e_bl_klubid));
    QString err;
    SqlSelect(blQ, sql, err);
    if (!err.isEmpty()) {
        ShowDbErrorText(err);
        return;
    }
    l_bl_delay->setText(QStringLiteral("%1 s").arg(blQ->lastOpenSeconds(), 0, 'f', 3));
    l_bl_recnum->setText(QString::number(blQ->recordCount()));
    // Called directly as well as through afterScroll, so that the lower grid also matches the new
    // result when the list comes back empty.
    followList();
}

// Without an open list or a current row it asks for sale 0, the id that ShowSale also treats as no
// sale, so the lines of an earlier sale do not stay on screen.
void TFR_bufelista::followList() {
    OpenSaleLines(blQ->isOpen() && blQ->recNo() >= 0 ? blQ->toInt(QStringLiteral("bh_id")) : 0);
}

void TFR_bufelista::OpenSaleLines(int saleId) {
    QString err;
    // The outer joins keep a sale line whose product or store row no longer exists; its name is
    // then null, but its price and quantity still show.
    SqlSelect(bltQ,
              Sql(QStringLiteral(
                      "select kv_bufe.*, c_name, rakt_name from kv_bufe"
                      " left outer join kv_cikk on b_cikk = c_id"
                      " left outer join kv_raktarak on rakt_id = b_raktar where b_head = ? order by b_id"),
                  {saleId}),
              err);
    ShowDbErrorText(err);
}

// Narrows the list to the day of the sale and stands on its row. Returns true only if that row is
// really the current one at the end: the client, seller and club filters stay as they are and may
// hide the sale.
bool TFR_bufelista::ShowSale(int saleId) {
    if (saleId == 0)
        return false;
    const QString day = F_Main->LookupValue(QStringLiteral("DATE(bh_date)"), QStringLiteral("kv_bufehead"),
                                            Sql(QStringLiteral("bh_id = ?"), {saleId}));
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // An unknown id gives no readable date, so the method leaves here before it has touched any
    // filter.
    if (!date.isValid())
        return false;
    // Holds back the reopen handler while three filters change, so the list is read once, by the
    // OpenList call below.
    m_showing = true;
    dtp_bl_start->setDate(date);
    dtp_bl_stop->setDate(date);
    cb_bl_interval->setChecked(true);
    m_showing = false;
    OpenList();
    F_Main->LocateInt(blQ, QStringLiteral("bh_id"), saleId);
    // The id is compared again because a failed search can leave the list on some other sale,
    // which a caller such as the F8 route of the cash register would then reverse.
    return blQ->isOpen() && blQ->recNo() >= 0 && blQ->toInt(QStringLiteral("bh_id")) == saleId;
}

// Follows the link stored in the current row. A link of 0 means there is none: ShowSale returns at
// once and the list stays as it is.
void TFR_bufelista::GoToPrevious() {
    if (blQ->isOpen() && blQ->recNo() >= 0)
        ShowSale(blQ->toInt(QStringLiteral("bh_elozmeny")));
}

void TFR_bufelista::GoToNext() {
    if (blQ->isOpen() && blQ->recNo() >= 0)
        ShowSale(blQ->toInt(QStringLiteral("bh_kovetkezmeny")));
}

// Reverses the sale of the current row without asking; the question belongs to the F8 key. Returns
// false when there is no current row or the service refuses, after showing the service's message
// or, if it gave no message key, the database error.
bool TFR_bufelista::StornoSale() {
    if (!blQ->isOpen() || blQ->recNo() < 0)
        return false;
    const int saleId = blQ->toInt(QStringLiteral("bh_id"));
    // The register chosen on the buffet screen comes first. If that screen does not exist or its
    // RegisterId is 0, the main window's register is used: 0 there and 3 in F_Main gives 3.
    const int screenRegister = FR_bufe ? FR_bufe->RegisterId : F_Main->RegisterId;
    const SaleResult r =
        Service().StornoSale(CurrentDesk(), saleId, screenRegister ? screenRegister : F_Main->RegisterId,
                             F_Main->StornoOwnClubOnly);
    if (!r.ok) {
        if (!r.messageKey.isEmpty())
            F_Main->AddMessage(r.messageKey, 0, true);
        else
            ShowDbErrorText(r.error);
        return false;
    }
    // Parts is replaced only after a successful reversal and holds the amounts with the opposite
    // sign: 1500 in the service's result becomes -1500 here.
    Parts.clear();
    for (const BookedPart& p : r.parts)
        Parts.append({p.type, -p.amount});
    RereadList(blQ, [this] { OpenList(); });
    // The list has just been read again, so the row of the reversed sale is looked up by the id
    // saved at the start.
    F_Main->LocateInt(blQ, QStringLiteral("bh_id"), saleId);
    if (FR_raktar)
        FR_raktar->RefreshStockList();
    return true;
}

// Starts a new invoice and hands over the lines of every selected sale, then opens the editor with
// this screen and its key frame as the place it was called from. Does nothing unless all editor
// hooks are set and the list is open.
void TFR_bufelista::InvoiceFromSales() {
    InvoiceEditorHooks& hooks = InvoiceHooks();
    if (!hooks.complete() || !blQ->isOpen())
        return;
    hooks.clearInvoice(true);
    QList<int> rows;
    for (const QModelIndex& index : dbg_bl->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model promises no order, so the rows are sorted to put the invoice lines in
    // the order of the list: rows picked as 5, 2, 3 are read as 2, 3, 5.
    std::sort(rows.begin(), rows.end());
    for (int row : std::as_const(rows)) {
        QList<SaleLine> lines;
        QString err;
        // One sale that cannot be read, or that has no lines, stops the whole run and the editor
        // is not opened. Lines of earlier sales have been handed over by then; the next run begins
        // by clearing the invoice.
        if (!ReadSaleLines(*F_Main->DB, blQ->valueAt(row, QStringLiteral("bh_id")).toInt(), &lines, &err) ||
            lines.isEmpty()) {
            ShowDbErrorText(err);
            return;
        }
        for (const SaleLine& l : lines)
            hooks.addBuffetLine(l.lineId, l.productId, l.quantity);
    }
    hooks.showEditor(this, FR_bufelista_butt);
}

bool TFR_bufelista::GetItemNetAndVat(int lineId, float& vatPercent, double& netPrice) {
    return Service().GetItemNetAndVat(lineId, &vatPercent, &netPrice);
}

int TFR_bufelista::FindCashItem(int saleId, int type) {
    return Service().FindCashItem(saleId, type);
}

// Reads the list again at each showing, so sales closed on other screens in the meantime appear.
// It waits until the main window is ready and an operator is logged in.
void TFR_bufelista::FrameShown() {
    if (F_Main->Ready && F_Main->OperatorLoggedIn()) {
        OpenList();
    }
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_bufelista_butt::TFR_bufelista_butt() : TButtonFrameBase("TFR_bufelista_butt", "FR_bufelista_butt") {
    CreateGroup("gb_bufelista_butt", QStringLiteral("[ Büfé lista ]"));
    sb_bufl_1 = AddKeyButton(1, "sb_bufl_1", QStringLiteral("F1 - Keresés"),
                             [](QObject*) { FR_filter->ToggleForGrid(FR_bufelista->dbg_bl); });
    sb_bufl_3 = AddKeyButton(3, "sb_bufl_3", QStringLiteral("F3 - Számla készítés"),
                             [](QObject*) { FR_bufelista->InvoiceFromSales(); });
    sb_bufl_8 = AddKeyButton(8, "sb_bufl_8", QStringLiteral("F8 - Stornó"),
                             [this](QObject* sender) { sb_bufl_8Click(sender); });
    sb_bufl_9 = AddKeyButton(9, "sb_bufl_9", QStringLiteral("F9 - Ügyfél műveletek"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
    });
    sb_bufl_10 = AddKeyButton(10, "sb_bufl_10", QStringLiteral("F10 - Előzmény"),
                              [](QObject*) { FR_bufelista->GoToPrevious(); });
    sb_bufl_11 = AddKeyButton(11, "sb_bufl_11", QStringLiteral("F11 - Következmény"),
                              [](QObject*) { FR_bufelista->GoToNext(); });
    sb_bufl_12 = AddKeyButton(12, "sb_bufl_12", QStringLiteral("F12 - Büfé"), [](QObject*) {
        // The flag is cleared before the switch, so it is already false when the buffet screen
        // comes up from this list.
        if (FR_bufe)
            FR_bufe->FromReception = false;
        F_Main->ShowFrames(FR_bufe, FR_bufebutt);
    });
}

// Checks the button itself because the routine can also be reached without a mouse click, as from
// the cash register screen; a disabled key must then reverse nothing.
void TFR_bufelista_butt::sb_bufl_8Click(QObject*) {
    if (!sb_bufl_8->isEnabled())
        return;
    if (F_Main->AskYesNo(QStringLiteral("str_bufe")))
        FR_bufelista->StornoSale();
}

void TFR_bufelista_butt::FrameShown() {
    TButtonFrameBase::FrameShown();
    // Disabled while there is no invoice editor; a button that the operator's rights disabled stays so.
    SetControlEnabled(sb_bufl_3, InvoiceHooks().complete());
}
