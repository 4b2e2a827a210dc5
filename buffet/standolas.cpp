/*
 * Lists the stocktakings, shows the current one's lines with the value of its differences, and
 * closes, voids and prints it through StocktakingService. standQ drives the screen: its scroll
 * signal runs ShowStocktaking, which reads standlQ and sumelteresQ for the row's kv_id. The
 * filters, the close and the void go through reloadList, which reads the list again and returns to
 * the same row. PriceCategory has to be read before ShowStocktaking runs, since both detail
 * queries are priced with it. A new count is handed to FR_standuj, which comes back through
 * LoadStocktakingList once it has saved.
 */
#include "standolas.h"

#include "bevtelezes.h"
#include "clientservice.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "goodsui.h"
#include "gridfilter.h"
#include "hulocale.h"
#include "login.h"
#include "main.h"
#include "printstand.h"
#include "raktar.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "standuj.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Null until the frames are created and assigned. The key lambdas at the end of the file read
// these pointers when a key is pressed, not when the buttons are built.
TFR_standolas* FR_standolas = nullptr;
TFR_standolas_butt* FR_standolas_butt = nullptr;

TFR_standolas::TFR_standolas() : TFrameBase("TFR_standolas", "FR_standolas") {
    // The loader captures this, so it must not outlive the frame; the destructor registers an
    // empty one under the same two names.
    RegisterListLoader(QStringLiteral("FR_standolas"), QStringLiteral("LoadStocktakingList"),
                       [this] { LoadStocktakingList(); });
    standQ = ScreenList(this, "standQ", "kv_id");
    standlQ = ScreenList(this, "standlQ", "ste_cikkid");
    sumelteresQ = ScreenList(this, "sumelteresQ");

    p_stand_cim = ::Panel(this, "p_stand_cim", QStringLiteral("Leltár"), QRect(0, 0, 676, 20));
    const int H = 21;

    // The store of a new stocktaking.
    gb_stand_uj = GroupBox(this, "gb_stand_uj", QStringLiteral("[ Új leltár ]"), QRect(1, 22, 673, 48));
    Label(gb_stand_uj, "l_stand_rakt", QStringLiteral("Raktár :"), QRect(6, 21, 70, 16));
    e_stand_rakt = Edit(gb_stand_uj, "e_stand_rakt", QRect(78, 18, 34, H));
    e_stand_raktname = Edit(gb_stand_uj, "e_stand_raktname", QRect(114, 18, 200, H));

    // The stocktakings.
    gb_stand_lista = GroupBox(this, "gb_stand_lista", QStringLiteral("[ Leltárak ]"), QRect(1, 72, 673, 270));
    cb_stand_interval =
        CheckBox(gb_stand_lista, "cb_stand_interval", QStringLiteral("Dátumra szűrés"), QRect(6, 18, 112, H));
    dtp_stand_start = DateTimePicker(gb_stand_lista, "dtp_stand_start", QRect(120, 18, 100, H));
    dtp_stand_stop = DateTimePicker(gb_stand_lista, "dtp_stand_stop", QRect(224, 18, 100, H));
    cb_ownclub =
        CheckBox(gb_stand_lista, "cb_ownclub", QStringLiteral("Csak saját klub"), QRect(336, 18, 130, H));
    // Checked before the toggled signal is connected further down, so setting the default does not
    // start a load while the frame is still being built.
    cb_ownclub->setChecked(true);
    dbg_standfej = DBGrid(gb_stand_lista, "dbg_standfej", QRect(6, 44, 440, 220));
    dbg_standfej->setDataSet(standQ);
    dbg_standfej->setColumns({{QStringLiteral("sd"), QStringLiteral("Dátum"), 80},
                              {QStringLiteral("st"), QStringLiteral("Idő"), 65},
                              {QStringLiteral("rakt_name"), QStringLiteral("Raktár"), 140},
                              {QStringLiteral("kv_login"), QStringLiteral("Készítette"), 90},
                              {QStringLiteral("kv_lezart"), QStringLiteral("Állapot"), 45}});
    dbg_standfej->setItemDelegate(new FlagColumnDelegate(dbg_standfej, {QStringLiteral("kv_lezart")}, true));
    Label(gb_stand_lista, "l_stand_date", QStringLiteral("Dátum :"), QRect(452, 47, 60, 16));
    e_stand_date = Edit(gb_stand_lista, "e_stand_date", QRect(514, 44, 153, H));
    Label(gb_stand_lista, "l_stand_login", QStringLiteral("Készítette :"), QRect(452, 71, 60, 16));
    e_stand_login = Edit(gb_stand_lista, "e_stand_login", QRect(514, 68, 153, H));
    Label(gb_stand_lista, "l_stand_lezart", QStringLiteral("Állapot :"), QRect(452, 95, 60, 16));
    kv_stand_lezart = StaticText(gb_stand_lista, "kv_stand_lezart", QString(), QRect(514, 95, 153, 16));
    // These two only display the current row. The store edits above stay writable, because the
    // store of a new stocktaking is entered there.
    for (QLineEdit* e : {e_stand_date, e_stand_login})
        e->setReadOnly(true);

    // The lines of the current stocktaking.
    gb_stand_tetel = GroupBox(this, "gb_stand_tetel", QStringLiteral("[ Tételek ]"), QRect(1, 344, 673, 302));
    dbg_standelteres = DBGrid(gb_stand_tetel, "dbg_standelteres", QRect(6, 18, 661, 254));
    dbg_standelteres->setDataSet(standlQ);
    dbg_standelteres->setColumns(
        {{QStringLiteral("ste_cikkid"), QStringLiteral("Kód"), 45},
         {QStringLiteral("c_name"), QStringLiteral("Termék"), 170},
         {QStringLiteral("ccs_name"), QStringLiteral("Csoport"), 120},
         {QStringLiteral("ste_prgmenny"), QStringLiteral("Könyv szerint"), 80, true, 2},
         {QStringLiteral("ste_realmenny"), QStringLiteral("Számolt"), 70, true, 2},
         {QStringLiteral("ste_mennydiff"), QStringLiteral("Eltérés"), 70, true, 2},
         {QStringLiteral("elteres"), QStringLiteral("Érték"), 80, true, 0}});
    Label(gb_stand_tetel, "l_sumdiff", QStringLiteral("Eltérés értéke :"), QRect(400, 279, 110, 16));
    kv_sumdiff = StaticText(gb_stand_tetel, "kv_sumdiff", QStringLiteral("0"), QRect(512, 279, 155, 16));
    kv_sumdiff->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The store list is looked up through a lambda because it belongs to another frame, which may
    // not exist yet when this one is built; the lambda then returns null.
    m_store = new PickField(
        e_stand_rakt, e_stand_raktname, [] { return FR_raktar ? FR_raktar->raktQ : nullptr; },
        QStringLiteral("rakt_id"), QStringLiteral("rakt_name"), this);
    m_days = new DayFilter(
        cb_stand_interval, dtp_stand_start, dtp_stand_stop, [this] { reloadList(); }, this);
    connect(cb_ownclub, &QCheckBox::toggled, this, [this] { reloadList(); });
    // Moving in the list is what refreshes the details, so code that changes the current row of
    // standQ needs no call of its own to ShowStocktaking.
    connect(standQ, &DataSet::afterScroll, this, &TFR_standolas::ShowStocktaking);
    ShowRowWhenEntered(dbg_standfej, [this] { ShowStocktaking(); });
}

TFR_standolas::~TFR_standolas() {
    // Replaces the loader that captured this with an empty one; a call after the frame is gone
    // would otherwise run on a destroyed object.
    RegisterListLoader(QStringLiteral("FR_standolas"), QStringLiteral("LoadStocktakingList"), {});
}

// Creates the service at first use and builds a new one when F_Main->DB points to another
// connection, since the service is bound to the connection it was made with. Do not keep the
// returned reference across a change of connection: the old service is destroyed here. While the
// connection stays the same, repeated calls give the same object, so lastError() can be read
// through a second call.
StocktakingService& TFR_standolas::Service() {
    if (!m_service || &m_service->connection() != F_Main->DB)
        m_service = std::make_unique<StocktakingService>(*F_Main->DB);
    return *m_service;
}

// A closed list and an open list without a current row both give 0, and callers take 0 as "nothing
// selected". Row numbers start at 0, so the first row passes the test.
int TFR_standolas::CurrentId() const {
    return standQ->isOpen() && standQ->recNo() >= 0 ? standQ->toInt(QStringLiteral("kv_id")) : 0;
}

// ---- The list -----------------------------------------------------------------------------------------

void TFR_standolas::LoadStocktakingList() {
    // Read first, because ShowStocktaking at the end prices the lines and their sum with it.
    PriceCategory = GetDefaultPriceCategory(*F_Main->DB);
    QString err;
    // The day range is passed along with its on/off state. With the own-club box cleared, 0 goes
    // in place of the club id.
    SqlSelect(standQ,
              StocktakingService::ListSql(m_days->isOn(), m_days->from(), m_days->to(),
                                          cb_ownclub->isChecked() ? F_Main->ClubId : 0),
              err);
    ShowDbErrorText(err);
    // Runs after a failed load too, so that the detail fields are set again from whatever state
    // standQ is in.
    ShowStocktaking();
}

void TFR_standolas::reloadList() {
    // The filter controls can fire before anybody has logged in; there is nothing to load for them
    // then.
    if (!F_Main || !F_Main->OperatorLoggedIn())
        return;
    // Taken before the load, because reopening standQ loses its position. If the user stood on id
    // 12, the list is read again and 12 is looked up in it; with 0 there is no row to return to.
    const int current = CurrentId();
    LoadStocktakingList();
    if (current != 0 && !standQ->isEmpty())
        F_Main->LocateInt(standQ, QStringLiteral("kv_id"), current);
}

void TFR_standolas::ShowStocktaking() {
    TF_Main* m = F_Main;
    // Without an open list the fields describe a stocktaking about to be made: today's date, the
    // operator's login, the "keszit" state and a zero difference, with the focus on the store
    // name.
    if (!standQ->isOpen()) {
        standlQ->close();
        e_stand_date->setText(HuShortDate(Clock::today()));
        e_stand_login->setText(m->LoginName);
        kv_stand_lezart->setText(m->GetLngText(QStringLiteral("keszit")));
        kv_sumdiff->setText(QStringLiteral("0"));
        e_stand_raktname->setFocus();
        return;
    }
    // An open but empty list goes on with id 0: both queries still run, while the date and login
    // are blanked below.
    const int id = CurrentId();
    QString err;
    SqlSelect(standlQ, StocktakingService::LinesSql(id, PriceCategory), err);
    // Skipped when the lines could not be read, so the first error stays in err and is the one
    // shown.
    if (err.isEmpty())
        SqlSelect(sumelteresQ, StocktakingService::DifferenceSql(id, PriceCategory), err);
    ShowDbErrorText(err);
    const bool row = id != 0;
    e_stand_date->setText(row ? standQ->value(QStringLiteral("kv_datum"))
                                    .toDateTime()
                                    .toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"))
                              : QString());
    e_stand_login->setText(row ? standQ->str(QStringLiteral("kv_login")) : QString());
    // The && binds before the ?:, so no row at all and a row that is not closed both show
    // "keszit"; a closed row alone shows "lezart".
    kv_stand_lezart->setText(m->GetLngText(
        row && standQ->toInt(QStringLiteral("kv_lezart")) == StocktakingClosed ? QStringLiteral("lezart")
                                                                               : QStringLiteral("keszit")));
    // A failed or empty sum query shows 0, so the sum of the previously shown stocktaking does not
    // stay on screen beside the new lines.
    kv_sumdiff->setText(err.isEmpty() && sumelteresQ->isOpen() && !sumelteresQ->isEmpty()
                            ? HuAmount(sumelteresQ->money(QStringLiteral("sumdiff")))
                            : QStringLiteral("0"));
}

// ---- The keys ---------------------------------------------------------------------------------------------

void TFR_standolas::NewStocktaking() {
    const int store = m_store->id();
    QList<StocktakingRow> rows;
    // This step just collects the rows to count. The stocktaking is stored when the entry grid
    // calls Save, so leaving the grid without saving needs no clean-up here.
    const GoodsResult r = Service().RowsToCount(store, F_Main->StocktakeZeroRows, &rows);
    if (!r.ok) {
        // This refusal goes out through AddMessage directly; the others take the common route of
        // the goods screens.
        if (r.messageKey == QLatin1String("nostand"))
            F_Main->AddMessage(r.messageKey, 1, true);
        else
            ShowGoodsOutcome(r);
        return;
    }
    FR_standuj->Start(store, rows);
}

void TFR_standolas::CloseStocktaking() {
    // The question to the user is asked by the F2 lambda, not here, so a caller from elsewhere
    // closes without being asked.
    const int id = CurrentId();
    if (id == 0)
        return; // an empty list: nothing to close
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Read again so that the lines shown after the close are priced in the category valid now,
    // even if it changed since the list was loaded.
    PriceCategory = GetDefaultPriceCategory(*F_Main->DB);
    const GoodsResult r = Service().Close(CurrentDesk(), id);
    // Override cursors are stacked, so each set needs one restore. It comes before the outcome is
    // shown, so that a message does not appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ShowGoodsOutcome(r))
        return;
    // The same row stays current and its state is read anew. The stock list and the receipt list
    // follow, since the close books a goods receipt.
    reloadList();
    if (FR_raktar)
        FR_raktar->RefreshStockList();
    // A receipt list that is not open yet is left alone. An open one is reloaded first and then
    // positioned, because r.id is the new receipt and the rows loaded earlier cannot contain it.
    if (FR_bevtelezes && FR_bevtelezes->bevetfejQ->isOpen()) {
        FR_bevtelezes->LoadReceiptList();
        FR_bevtelezes->LocateReceipt(r.id);
    }
}

void TFR_standolas::VoidStocktaking() {
    const int id = CurrentId();
    if (id == 0)
        return;
    // A refused void leaves the list untouched. After a successful one this list alone is
    // reloaded, unlike a close, which also refreshes the stock and the receipts.
    if (ShowGoodsOutcome(Service().Void(CurrentDesk(), id)))
        reloadList();
}

void TFR_standolas::PrintStocktaking() {
    // The preview gets the data sets the screen itself uses, so it prints the current stocktaking
    // as last read, without querying again.
    if (!standQ->isOpen() || !standlQ->isOpen())
        return;
    F_PrintStand->Preview(standQ, standlQ, sumelteresQ, F_Main->GetLngText(QStringLiteral("kv_title")));
}

void TFR_standolas::ShowReceiptOfStocktaking() {
    if (!standQ->isOpen())
        return;
    // The receipt is located before the frames are switched, using the id kept in the stocktaking
    // row.
    FR_bevtelezes->LocateReceipt(standQ->toInt(QStringLiteral("kv_bevetid")));
    F_Main->ShowFrames(FR_bevtelezes, FR_bevetelezes_butt);
}

// ---- Activation ---------------------------------------------------------------------------------------

void TFR_standolas::FrameShown() {
    TF_Main* m = F_Main;
    if (m->Ready && m->OperatorLoggedIn()) {
        // The differences are priced in today's default category, which may have changed since the
        // list was loaded.
        PriceCategory = GetDefaultPriceCategory(*m->DB);
        RereadList(standQ, [this] { LoadStocktakingList(); });
    }
    // The default store is set each time the frame is shown, so a store picked earlier for a new
    // stocktaking does not survive leaving the screen.
    int store = 0;
    QString name;
    FR_raktar->GetDefaultStore(store, name);
    m_store->set(store, name);
    // Called even when the list was not reread, so that the lines already on screen are priced
    // again in the category just read.
    ShowStocktaking();
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_standolas_butt::TFR_standolas_butt() : TButtonFrameBase("TFR_standolas_butt", "FR_standolas_butt") {
    gb_stand_muv = CreateGroup("gb_stand_muv", QStringLiteral("[ Leltár ]"));
    sb_stand1 = AddKeyButton(1, "sb_stand1", QStringLiteral("F1 - Szűrés"),
                             [](QObject*) { FR_filter->ToggleForGrid(FR_standolas->dbg_standfej); });
    // The id is tested before the question, so an empty list asks nothing. CloseStocktaking tests
    // it again for its other callers; F3 follows the same pattern.
    sb_stand2 = AddKeyButton(2, "sb_stand2", QStringLiteral("F2 - Lezárás"), [](QObject*) {
        if (FR_standolas->CurrentId() != 0 && F_Main->AskYesNo(QStringLiteral("lezar_st")))
            FR_standolas->CloseStocktaking();
    });
    sb_stand3 = AddKeyButton(3, "sb_stand3", QStringLiteral("F3 - Érvénytelenítés"), [](QObject*) {
        if (FR_standolas->CurrentId() != 0 && F_Main->AskYesNo(QStringLiteral("rontot_st")))
            FR_standolas->VoidStocktaking();
    });
    sb_stand4 = AddKeyButton(4, "sb_stand4", QStringLiteral("F4 - Új leltár"),
                             [](QObject*) { FR_standolas->NewStocktaking(); });
    sb_stand7 = AddKeyButton(7, "sb_stand7", QStringLiteral("F7 - Nyomtatás"),
                             [](QObject*) { FR_standolas->PrintStocktaking(); });
    sb_stand9 = AddKeyButton(9, "sb_stand9", QStringLiteral("F9 - Bevételezés"),
                             [](QObject*) { FR_standolas->ShowReceiptOfStocktaking(); });
}
