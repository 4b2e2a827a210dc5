/*
 * Builds the screen that moves products between stores, and the frame with its function keys. The
 * row of the transfer list (rmheadQ) sets CurrentTransferId through followList, and that id
 * decides which lines rmtetelQ shows and which transfer the keys work on. An id of 0 means that no
 * transfer is chosen yet, as after F4. The entry fields feed AddTransferItem, and the changes
 * themselves go through TransferService, after which the lists are read again.
 */
#include "termekmozgas.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "goodsui.h"
#include "login.h"
#include "main.h"
#include "printtmozg.h"
#include "raktar.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "termekek.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

// The two frames reach each other through these pointers: Enter in the quantity field uses the
// button frame, and the buttons use the screen. Neither place tests for null, so both must be set
// before a key is handled.
TFR_termekmozgas* FR_termekmozgas = nullptr;
TFR_termekmozgas_butt* FR_termekmozgas_butt = nullptr;

TFR_termekmozgas::TFR_termekmozgas() : TFrameBase("TFR_termekmozgas", "FR_termekmozgas") {
    // The loaders capture this, so they must not outlive the frame; the destructor puts empty ones
    // in their place under the same names.
    RegisterListLoader(QStringLiteral("FR_termekmozgas"), QStringLiteral("OpenTransfers"),
                       [this] { OpenTransfers(); });
    RegisterListLoader(QStringLiteral("FR_termekmozgas"), QStringLiteral("OpenTransferItems"),
                       [this] { OpenTransferItems(); });
    rmheadQ = ScreenList(this, "rmheadQ", "tmh_id");
    rmtetelQ = ScreenList(this, "rmtetelQ", "tmt_id");

    p_tm_cim =
        ::Panel(this, "p_tm_cim", QStringLiteral("Termék mozgatás raktárak között"), QRect(0, 0, 676, 20));
    const int H = 21;
    gb_tm_head = GroupBox(this, "gb_tm_head", QStringLiteral("[ Mozgatások ]"), QRect(1, 22, 673, 250));
    dbg_tm_head = DBGrid(gb_tm_head, "dbg_tm_head", QRect(6, 18, 661, 226));
    dbg_tm_head->setDataSet(rmheadQ);
    dbg_tm_head->setColumns({{QStringLiteral("tmh_login"), QStringLiteral("Készítette"), 150},
                             {QStringLiteral("tmh_date"), QStringLiteral("Létrehozva"), 150},
                             {QStringLiteral("tmh_closed"), QStringLiteral("Lezárva"), 60}});
    dbg_tm_head->setItemDelegate(new FlagColumnDelegate(dbg_tm_head, {QStringLiteral("tmh_closed")}, false));

    gb_tm_tetel = GroupBox(this, "gb_tm_tetel", QStringLiteral("[ Tételek ]"), QRect(1, 274, 673, 232));
    dbg_tm_tetel = DBGrid(gb_tm_tetel, "dbg_tm_tetel", QRect(6, 18, 661, 208));
    dbg_tm_tetel->setDataSet(rmtetelQ);
    dbg_tm_tetel->setColumns({{QStringLiteral("tmt_cikkid"), QStringLiteral("Kód"), 50},
                              {QStringLiteral("c_name"), QStringLiteral("Termék"), 220},
                              {QStringLiteral("r1name"), QStringLiteral("Honnan"), 140},
                              {QStringLiteral("r2name"), QStringLiteral("Hová"), 140},
                              {QStringLiteral("tmt_menny"), QStringLiteral("Mennyiség"), 80, true, 2}});

    gb_tm_uj = GroupBox(this, "gb_tm_uj", QStringLiteral("[ Új tétel ]"), QRect(1, 508, 673, 138));
    // The two edits are passed as references to pointers, so that the call fills the member
    // variables used further down. One y places the whole row: for 42 the edits start at 42 and
    // the label at 45, to line up with their text.
    auto pair = [&](const char* label, const QString& caption, const char* idName, const char* nameName,
                    int y, QLineEdit*& id, QLineEdit*& name) {
        Label(gb_tm_uj, label, caption, QRect(6, y + 3, 90, 16));
        id = Edit(gb_tm_uj, idName, QRect(98, y, 34, H));
        name = Edit(gb_tm_uj, nameName, QRect(134, y, 220, H));
    };
    pair("l_tm_rakt", QStringLiteral("Honnan :"), "e_tm_rakt", "e_tm_raktname", 18, e_tm_rakt, e_tm_raktname);
    pair("l_tm_raktto", QStringLiteral("Hová :"), "e_tm_raktto", "e_tm_rakttoname", 42, e_tm_raktto,
         e_tm_rakttoname);
    pair("l_tm_c", QStringLiteral("Termék :"), "e_tm_cid", "e_tm_cname", 66, e_tm_cid, e_tm_cname);
    Label(gb_tm_uj, "l_tm_menny", QStringLiteral("Mennyiség :"), QRect(6, 93, 90, 16));
    e_tm_menny = Edit(gb_tm_uj, "e_tm_menny", QRect(98, 90, 80, H));
    e_tm_menny->setAlignment(Qt::AlignRight);
    e_tm_menny->setText(QStringLiteral("0"));

    // The store list is looked up when the function is called and not now, so this screen can be
    // built before the store screen exists. Until then it gives null.
    auto stores = [] { return FR_raktar ? FR_raktar->raktQ : nullptr; };
    m_from = new PickField(e_tm_rakt, e_tm_raktname, stores, QStringLiteral("rakt_id"),
                           QStringLiteral("rakt_name"), this);
    m_to = new PickField(e_tm_raktto, e_tm_rakttoname, stores, QStringLiteral("rakt_id"),
                         QStringLiteral("rakt_name"), this);
    m_product = new PickField(
        e_tm_cid, e_tm_cname, [] { return FR_termekek ? FR_termekek->cikkQ : nullptr; },
        QStringLiteral("c_id"), QStringLiteral("c_name"), this);
    // True tells Qt that the key is used up; false leaves it to the edit, which is needed for
    // typing the number. Return and the keypad's Enter are separate keys in Qt, so both are
    // tested.
    OnEvent(e_tm_menny, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        FR_termekmozgas_butt->PressKey(9); // F9's action, only while F9 may
        // The focus goes back to the product whether or not the line was accepted, ready for the
        // next entry.
        e_tm_cname->setFocus();
        return true;
    });
    // Scrolling alone is not enough. After F4 the id is 0 while the list still stands on its old
    // row, and going back into the grid without moving gives no scroll; the call on entering picks
    // that row up again.
    connect(rmheadQ, &DataSet::afterScroll, this, &TFR_termekmozgas::followList);
    ShowRowWhenEntered(dbg_tm_head, [this] { followList(); });
}

TFR_termekmozgas::~TFR_termekmozgas() {
    RegisterListLoader(QStringLiteral("FR_termekmozgas"), QStringLiteral("OpenTransfers"), {});
    RegisterListLoader(QStringLiteral("FR_termekmozgas"), QStringLiteral("OpenTransferItems"), {});
}

// The service is made at first use and made anew when F_Main->DB points to another connection.
// Callers should therefore ask for it each time and not keep the reference.
TransferService& TFR_termekmozgas::Service() {
    if (!m_service || &m_service->connection() != F_Main->DB)
        m_service = std::make_unique<TransferService>(*F_Main->DB);
    return *m_service;
}

// ---- Lists --------------------------------------------------------------------------------------------

void TFR_termekmozgas::OpenTransfers() {
    QString err;
    SqlSelect(rmheadQ, TransferService::HeadListSql(F_Main->LanguageCode), err);
    ShowDbErrorText(err);
}

// Also runs with an id of 0: NewTransfer relies on that to take the previous transfer's lines off
// the grid.
void TFR_termekmozgas::OpenTransferItems() {
    QString err;
    SqlSelect(rmtetelQ, TransferService::LineListSql(CurrentTransferId), err);
    ShowDbErrorText(err);
}

void TFR_termekmozgas::followList() {
    // The current row of the list is the transfer the screen works on.
    if (!rmheadQ->isOpen() || rmheadQ->recNo() < 0)
        return;
    const int id = rmheadQ->toInt(QStringLiteral("tmh_id"));
    // A reread that ends on the same transfer does not query the lines again. Callers that changed
    // the lines must call OpenTransferItems themselves.
    if (id == CurrentTransferId && rmtetelQ->isOpen())
        return;
    CurrentTransferId = id;
    // The id is taken over even when nobody is logged in; only the query waits. FrameShown then
    // loads the lines once an operator is there.
    if (F_Main->OperatorLoggedIn())
        OpenTransferItems();
}

void TFR_termekmozgas::BarcodeRead(const QString& code) {
    DataSet* products = FR_termekek ? FR_termekek->cikkQ : nullptr;
    if (!products || !products->isOpen())
        return;
    // Works on the product screen's own data set. The filter is taken off first, since a product
    // hidden by it might not be found; the search also moves that list's current row, from which
    // the id and name are then read.
    products->setFiltered(false);
    // Only a product's own bar code counts here.
    if (code.isEmpty() || !products->locate(QStringLiteral("c_vonalkod"), code)) {
        F_Main->AddMessage(QStringLiteral("vk_nincs"), 0, true, code);
        return;
    }
    // Only the product is chosen. The quantity stays as it is, and no line is added until F9 or
    // Enter.
    m_product->set(products->toInt(QStringLiteral("c_id")), products->str(QStringLiteral("c_name")));
}

// ---- The keys ---------------------------------------------------------------------------------------------

void TFR_termekmozgas::AddTransferItem() {
    if (!rmheadQ->isOpen())
        return;
    // The values are passed on as entered, and a refusal from AddLine leaves the lists and the
    // fields as they were. A transferId of 0 goes along too; the result's id then tells which
    // transfer took the line.
    TransferLine line;
    line.transferId = CurrentTransferId;
    line.productId = m_product->id();
    line.fromStore = m_from->id();
    line.toStore = m_to->id();
    line.quantity = EditAmount(e_tm_menny);
    const GoodsResult r = Service().AddLine(CurrentDesk(), line, F_Main->TransferBelowZero);
    if (!ShowGoodsOutcome(r))
        return;
    // The editor keeps its values; the list shows the transfer the line went into.
    if (r.id != CurrentTransferId) {
        // After F4 the id is 0, so a result of 57 leads here. Reading the list again can move its
        // row and, through followList, change the current transfer; the search for 57 afterwards
        // brings the row and the id back together before the lines are read.
        CurrentTransferId = r.id;
        OpenTransfers();
        F_Main->LocateInt(rmheadQ, QStringLiteral("tmh_id"), r.id);
    }
    OpenTransferItems();
}

// A recNo below 0 means that there is no current line to take the id from. Only the lines are read
// again afterwards.
void TFR_termekmozgas::DeleteTransferItem() {
    if (!rmheadQ->isOpen() || !rmtetelQ->isOpen() || rmtetelQ->recNo() < 0)
        return;
    if (ShowGoodsOutcome(Service().DeleteLine(CurrentDesk(), rmtetelQ->toInt(QStringLiteral("tmt_id")))))
        OpenTransferItems();
}

void TFR_termekmozgas::CloseTransfer() {
    if (!rmheadQ->isOpen())
        return;
    const GoodsResult r = Service().Close(CurrentDesk(), CurrentTransferId);
    if (!ShowGoodsOutcome(r))
        return;
    if (CurrentTransferId == 0)
        return; // none yet (right after F4): the screen stays without one, off the list's row
    RereadList(rmheadQ, [this] { OpenTransfers(); });
    // Must come after the list, whose reread may change CurrentTransferId through followList.
    OpenTransferItems();
    // The stock list is refreshed only if the close reports rows and the store screen exists.
    if (r.rows > 0 && FR_raktar)
        FR_raktar->RefreshStockList();
}

// Writes nothing to the database; the id of 0 is handed to the service with the next added line.
// It must be set before the lines are read, or the old ones would come back. The transfer list
// itself keeps its row, so that row and CurrentTransferId differ until a line is added or a row is
// entered.
void TFR_termekmozgas::NewTransfer() {
    CurrentTransferId = 0;
    OpenTransferItems();
    m_from->clear();
    m_to->clear();
    m_product->clear();
    for (QLineEdit* e : {e_tm_rakt, e_tm_raktto, e_tm_cid, e_tm_menny})
        e->clear();
    e_tm_raktname->setFocus();
}

void TFR_termekmozgas::PrintTransfer() {
    // The screen's own transfer, whatever row the list stands on; none yet (right after F4): nothing.
    if (!rmtetelQ->isOpen() || CurrentTransferId == 0 || !rmheadQ->isOpen())
        return;
    if (rmheadQ->recNo() < 0 || rmheadQ->toInt(QStringLiteral("tmh_id")) != CurrentTransferId) {
        // Moving the list can run followList, which changes CurrentTransferId, so the id is kept
        // aside and set again. A transfer that is not in the list is not printed.
        const int id = CurrentTransferId;
        if (!rmheadQ->locate(QStringLiteral("tmh_id"), id))
            return;
        CurrentTransferId = id;
        OpenTransferItems();
    }
    // The preview gets both data sets, so by now the list's row and the loaded lines must belong
    // to the same transfer.
    F_print_tmozg->Preview(rmheadQ, rmtetelQ);
}

// ---- Activation ---------------------------------------------------------------------------------------

void TFR_termekmozgas::FrameShown() {
    // The lists are read at each showing, to pick up changes made while the screen was hidden.
    // Without a logged-in operator nothing is queried, but the focus is still set.
    if (F_Main->Ready && F_Main->OperatorLoggedIn()) {
        RereadList(rmheadQ, [this] { OpenTransfers(); });
        OpenTransferItems();
    }
    e_tm_raktname->setFocus();
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_termekmozgas_butt::TFR_termekmozgas_butt()
    : TButtonFrameBase("TFR_termekmozgas_butt", "FR_termekmozgas_butt") {
    gb_tmozg_muv = CreateGroup("gb_tmozg_muv", QStringLiteral("[ Mozgatás ]"));
    // The buttons look up FR_termekmozgas when pressed, not when they are made, so this frame may
    // be built before the screen. Closing is the one action here that asks first.
    sb_tmozg_2 = AddKeyButton(2, "sb_tmozg_2", QStringLiteral("F2 - Lezárás"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("cl_tm")))
            FR_termekmozgas->CloseTransfer();
    });
    sb_tmozg_4 = AddKeyButton(4, "sb_tmozg_4", QStringLiteral("F4 - Új mozgatás"),
                              [](QObject*) { FR_termekmozgas->NewTransfer(); });
    sb_tmozg_7 = AddKeyButton(7, "sb_tmozg_7", QStringLiteral("F7 - Nyomtatás"),
                              [](QObject*) { FR_termekmozgas->PrintTransfer(); });
    sb_tmozg_8 = AddKeyButton(8, "sb_tmozg_8", QStringLiteral("F8 - Tétel törlése"),
                              [](QObject*) { FR_termekmozgas->DeleteTransferItem(); });
    // The number 9 is also what the quantity field passes to PressKey, so Enter there and F9 run
    // this same action. Changing the number here means changing it there.
    sb_tmozg_9 = AddKeyButton(9, "sb_tmozg_9", QStringLiteral("F9 - Tétel hozzáadása"),
                              [](QObject*) { FR_termekmozgas->AddTransferItem(); });
}
