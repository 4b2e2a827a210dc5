/*
 * Shows the stores, the stock of each store and the total stock per product on one screen, with a
 * second frame for its function keys. The data sets feed the grids; moving in the store list fills
 * the edits, and saving or deleting works from those edits through StockService. The pick fields
 * turn their ids into filters on the stock lists. After a write the lists are read again before
 * the message is shown. The key handlers reach the screen through the global FR_raktar.
 */
#include "raktar.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "login.h"
#include "main.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "termekcsop.h"
#include "termekek.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

// The handlers of the button frame use FR_raktar without a test at the moment a key is pressed, so
// it has to be set by then.
TFR_raktar* FR_raktar = nullptr;
TFR_raktar_butt* FR_raktar_butt = nullptr;

TFR_raktar::TFR_raktar() : TFrameBase("TFR_raktar", "FR_raktar") {
    // The loaders keep this, so they may not outlive the frame; the destructor replaces them with
    // empty ones under the same two names.
    RegisterListLoader(QStringLiteral("FR_raktar"), QStringLiteral("OpenStores"), [this] { OpenStores(); });
    RegisterListLoader(QStringLiteral("FR_raktar"), QStringLiteral("OpenStockList"),
                       [this] { OpenStockList(); });
    // The frame can be built without a main window; its data sets then start without a connection.
    // The operations below do need F_Main.
    DbConnection* db = F_Main ? F_Main->DB : nullptr;
    auto list = [&](const char* name) {
        // Each data set is a child of the frame, so Qt deletes it together with the frame and the
        // destructor need not.
        auto q = new DataSet(db, this);
        q->setObjectName(QString::fromLatin1(name));
        return q;
    };
    raktQ = list("raktQ");
    raktQ->setKeyField(QStringLiteral("rakt_id"));
    raktlQ = list("raktlQ");
    raktsQ = list("raktsQ");
    raktsQ->setKeyField(QStringLiteral("rm_cikk"));

    ::Panel(this, "p_rakt_cim", QStringLiteral("Raktárak"), QRect(0, 0, 676, 20));
    const int H = 21;
    // Builds one row of label, id edit and name edit, and stores the two edits in the members
    // passed by reference. The label sits three pixels lower than the edits: y 18 puts it at 21.
    auto pair = [&](QWidget* box, const char* label, const QString& caption, const char* idName,
                    const char* nameName, int y, QLineEdit*& id, QLineEdit*& name) {
        Label(box, label, caption, QRect(6, y + 3, 70, 16));
        id = Edit(box, idName, QRect(78, y, 34, H));
        name = Edit(box, nameName, QRect(114, y, 150, H));
    };

    // The store register.
    gb_raktar = GroupBox(this, "gb_raktar", QStringLiteral("[ Raktár ]"), QRect(1, 22, 300, 200));
    Label(gb_raktar, "lc_raktid", QStringLiteral("Id / Név :"), QRect(6, 21, 70, 16));
    e_raktid = Edit(gb_raktar, "e_raktid", QRect(78, 18, 40, H));
    // The id is shown but not typed: ShowStore and NewStore set it, and SaveStore and DeleteStore
    // read it back to know which store is meant.
    e_raktid->setReadOnly(true);
    e_raktname = Edit(gb_raktar, "e_raktname", QRect(120, 18, 174, H));
    dbg_rakt = DBGrid(gb_raktar, "dbg_rakt", QRect(6, 44, 288, 150));
    dbg_rakt->setDataSet(raktQ);
    dbg_rakt->setColumns({{QStringLiteral("rakt_id"), QStringLiteral("Id"), 40},
                          {QStringLiteral("rakt_name"), QStringLiteral("Raktár"), 220}});

    // The stock setting: what the recalculation works on.
    gb_keszletb =
        GroupBox(this, "gb_keszletb", QStringLiteral("[ Készlet beállítás ]"), QRect(304, 22, 370, 200));
    pair(gb_keszletb, "lc_kb_cs", QStringLiteral("Csoport :"), "e_kb_csid", "e_kb_csname", 18, e_kb_csid,
         e_kb_csname);
    pair(gb_keszletb, "lc_kb_r", QStringLiteral("Raktár :"), "e_kb_rid", "e_kb_rname", 42, e_kb_rid,
         e_kb_rname);
    pair(gb_keszletb, "lc_kb_c", QStringLiteral("Termék :"), "e_kb_cid", "e_kb_cname", 66, e_kb_cid,
         e_kb_cname);

    // The total stock of every product.
    gb_ossz_menny =
        GroupBox(this, "gb_ossz_menny", QStringLiteral("[ Összes készlet ]"), QRect(1, 224, 673, 206));
    pair(gb_ossz_menny, "lc_om_cs", QStringLiteral("Csoport :"), "e_om_csid", "e_om_csname", 18, e_om_csid,
         e_om_csname);
    Label(gb_ossz_menny, "lc_om_c", QStringLiteral("Termék :"), QRect(290, 21, 60, 16));
    e_om_cid = Edit(gb_ossz_menny, "e_om_cid", QRect(352, 18, 34, H));
    e_om_cname = Edit(gb_ossz_menny, "e_om_cname", QRect(388, 18, 150, H));
    dbg_ossz_menny = DBGrid(gb_ossz_menny, "dbg_ossz_menny", QRect(6, 42, 661, 158));
    dbg_ossz_menny->setDataSet(raktsQ);
    dbg_ossz_menny->setColumns({{QStringLiteral("c_id"), QStringLiteral("Id"), 50},
                                {QStringLiteral("c_name"), QStringLiteral("Termék"), 250},
                                {QStringLiteral("ccs_name"), QStringLiteral("Csoport"), 180},
                                {QStringLiteral("m"), QStringLiteral("Mennyiség"), 100}});

    // The stock of each store.
    gb_raktlist = GroupBox(this, "gb_raktlist", QStringLiteral("[ Raktárkészlet ]"), QRect(1, 432, 673, 214));
    pair(gb_raktlist, "lc_rl_cs", QStringLiteral("Csoport :"), "e_rl_csid", "e_rl_csname", 18, e_rl_csid,
         e_rl_csname);
    Label(gb_raktlist, "lc_rl_r", QStringLiteral("Raktár :"), QRect(290, 21, 60, 16));
    e_rl_rid = Edit(gb_raktlist, "e_rl_rid", QRect(352, 18, 34, H));
    e_rl_rname = Edit(gb_raktlist, "e_rl_rname", QRect(388, 18, 150, H));
    Label(gb_raktlist, "lc_rl_c", QStringLiteral("Termék :"), QRect(6, 45, 70, 16));
    e_rl_cid = Edit(gb_raktlist, "e_rl_cid", QRect(78, 42, 34, H));
    e_rl_cname = Edit(gb_raktlist, "e_rl_cname", QRect(114, 42, 150, H));
    dbg_raktlist = DBGrid(gb_raktlist, "dbg_raktlist", QRect(6, 66, 661, 142));
    dbg_raktlist->setDataSet(raktlQ);
    dbg_raktlist->setColumns({{QStringLiteral("c_id"), QStringLiteral("Id"), 50},
                              {QStringLiteral("c_name"), QStringLiteral("Termék"), 230},
                              {QStringLiteral("ccs_name"), QStringLiteral("Csoport"), 150},
                              {QStringLiteral("rm_menny"), QStringLiteral("Mennyiség"), 90},
                              {QStringLiteral("rakt_name"), QStringLiteral("Raktár"), 120}});

    // The pick fields: groups offered in the buffet, every product, every store.
    auto groups = [] { return FR_termekcsop ? FR_termekcsop->cikkcsQ : nullptr; };
    // These functions look up the other screen's list each time they are called, not while this
    // frame is built. That screen may therefore be created later, and without it they give
    // nullptr.
    auto products = [] { return FR_termekek ? FR_termekek->cikkQ : nullptr; };
    auto stores = [this] { return raktQ; };
    auto groupField = [&](QLineEdit* id, QLineEdit* name) {
        auto f = new PickField(id, name, groups, QStringLiteral("ccs_id"), QStringLiteral("ccs_name"), this);
        f->setQuickFilter(QStringLiteral("ccs_bufe=1"));
        return f;
    };
    auto productField = [&](QLineEdit* id, QLineEdit* name) {
        return new PickField(id, name, products, QStringLiteral("c_id"), QStringLiteral("c_name"), this);
    };
    auto storeField = [&](QLineEdit* id, QLineEdit* name) {
        return new PickField(id, name, stores, QStringLiteral("rakt_id"), QStringLiteral("rakt_name"), this);
    };
    m_omGroup = groupField(e_om_csid, e_om_csname);
    m_omProduct = productField(e_om_cid, e_om_cname);
    m_rlGroup = groupField(e_rl_csid, e_rl_csname);
    m_rlStore = storeField(e_rl_rid, e_rl_rname);
    m_rlProduct = productField(e_rl_cid, e_rl_cname);
    m_kbGroup = groupField(e_kb_csid, e_kb_csname);
    m_kbStore = storeField(e_kb_rid, e_kb_rname);
    m_kbProduct = productField(e_kb_cid, e_kb_cname);
    // The totals are summed over the stores, so there is no store condition and applyFilter gets
    // nullptr for it.
    for (PickField* f : {m_omGroup, m_omProduct})
        connect(f, &PickField::changed, this,
                [this] { applyFilter(raktsQ, nullptr, m_omProduct, m_omGroup); });
    for (PickField* f : {m_rlGroup, m_rlStore, m_rlProduct})
        connect(f, &PickField::changed, this,
                [this] { applyFilter(raktlQ, m_rlStore, m_rlProduct, m_rlGroup); });
    // The setting fields filter the same list as the three fields above it. Each change builds the
    // filter from its own set alone, so the set changed last decides what raktlQ shows.
    for (PickField* f : {m_kbGroup, m_kbStore, m_kbProduct})
        connect(f, &PickField::changed, this,
                [this] { applyFilter(raktlQ, m_kbStore, m_kbProduct, m_kbGroup); });

    // ShowStore writes to e_raktid and e_raktname, so the connection is made only after both edits
    // exist.
    connect(raktQ, &DataSet::afterScroll, this, &TFR_raktar::ShowStore);
    PassFocusOnEnter(e_raktid, e_raktname);
}

TFR_raktar::~TFR_raktar() {
    // An empty function takes the place of the loader that holds this; without it a later call
    // would run on a deleted frame.
    RegisterListLoader(QStringLiteral("FR_raktar"), QStringLiteral("OpenStores"), {});
    RegisterListLoader(QStringLiteral("FR_raktar"), QStringLiteral("OpenStockList"), {});
}

StockService& TFR_raktar::Service() {
    // The service is made at its first use, because the constructor accepts a missing F_Main while
    // the service needs its connection.
    if (!m_service)
        m_service = std::make_unique<StockService>(*F_Main->DB);
    return *m_service;
}

// ---- Operations of other screens ----------------------------------------------------------------------

void TFR_raktar::GetDefaultStore(int& storeId, QString& storeName) const {
    // The default store comes from the main window and not from raktQ, so the store list need not
    // be open.
    storeId = F_Main->StoreId;
    storeName = F_Main->StoreName;
}

void TFR_raktar::OpenStores() {
    QString err;
    SqlSelect(raktQ, StockService::StoreListSql(), err);
    ShowDbErrorText(err);
}

void TFR_raktar::OpenStockList() {
    QString err;
    SqlSelect(raktlQ, StockService::StockListSql(), err);
    ShowDbErrorText(err);
}

void TFR_raktar::RefreshStockList() {
    RereadList(raktlQ, nullptr);
}

void TFR_raktar::OpenStockTotals() {
    QString err;
    SqlSelect(raktsQ, StockService::StockTotalsSql(), err);
    ShowDbErrorText(err);
}

// ---- The screen ----------------------------------------------------------------------------------------

void TFR_raktar::ShowStore() {
    // A list that is closed or has no current row empties both edits, so they do not go on showing
    // a store that is no longer there.
    const bool row = raktQ->isOpen() && raktQ->recNo() >= 0;
    e_raktid->setText(row ? raktQ->str(QStringLiteral("rakt_id")) : QString());
    e_raktname->setText(row ? raktQ->str(QStringLiteral("rakt_name")) : QString());
}

void TFR_raktar::NewStore() {
    // The 0 is what SaveStore passes on as the id of a store not yet stored. The store list keeps
    // its place, so moving in the grid before saving runs ShowStore and overwrites what was typed.
    e_raktid->setText(QStringLiteral("0"));
    e_raktname->clear();
    e_raktname->setFocus();
}

void TFR_raktar::SaveStore() {
    const StoreSaveResult r = Service().SaveStore(EditNumber(e_raktid), e_raktname->text(), F_Main->ClubId);
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey))
        return;
    // The list is read again before the row is looked up, since a new store is not in it yet. The
    // lookup takes r.id from the result, because for a new store the id edit held 0.
    RereadList(raktQ, [this] { OpenStores(); });
    F_Main->LocateInt(raktQ, QStringLiteral("rakt_id"), r.id);
    F_Main->AddMessage(r.messageKey, 1, true);
}

bool TFR_raktar::StoreInUse(int storeId) {
    QString table;
    const bool used = Service().StoreInUse(storeId, &table);
    if (used)
        ShowReferencedBy(table);
    return used;
}

void TFR_raktar::DeleteStore() {
    const DeleteResult r = Service().DeleteStore(EditNumber(e_raktid));
    if (!ShowDeleteOutcome(r))
        return;
    RereadList(raktQ, nullptr);
    // The edits are filled again explicitly, so that they follow the list even when the reread
    // reports no move to another row.
    ShowStore();
    F_Main->AddMessage(r.messageKey, 1, true);
}

void TFR_raktar::RecalculateStock() {
    // A store of many movements takes a moment (half a second for 400,000 lines).
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Only the store and the product are handed over. The group field of the setting box narrows
    // the displayed list and has no effect on what is recalculated.
    const RecalculationResult r = Service().RecalculateStock(m_kbStore->id(), m_kbProduct->id());
    // Override cursors are stacked in Qt, so each one set needs its own restore. This comes before
    // the result is examined, so that both the failure and the success path show their message
    // with the normal cursor.
    QApplication::restoreOverrideCursor();
    if (!r.ok) {
        // A failure with a text comes from the database. One without a text is a refusal with a
        // message key, and the focus goes to the store name so that the choice can be corrected.
        if (!r.error.isEmpty()) {
            ShowDbErrorText(r.error);
        } else {
            F_Main->AddMessage(r.messageKey, 0, true);
            e_kb_rname->setFocus();
        }
        return;
    }
    // Both lists show quantities the recalculation may have changed, so the stock per store and
    // the totals are both read again before success is reported.
    RefreshStockList();
    OpenStockTotals();
    F_Main->AddMessage(r.messageKey, 1, true);
}

void TFR_raktar::applyFilter(DataSet* list, const PickField* store, const PickField* product,
                             const PickField* group) {
    // Each field that holds an id adds its condition: the store, the product, the group.
    QStringList terms;
    // A field that is not given or holds id 0 adds nothing. Store 2 and product 15 without a group
    // give "rm_rakt=2 and rm_cikk=15"; with all fields empty the text is empty.
    auto add = [&](const PickField* f, const char* column) {
        if (f && f->id() != 0)
            terms << QStringLiteral("%1=%2").arg(QLatin1String(column)).arg(f->id());
    };
    add(store, "rm_rakt");
    add(product, "rm_cikk");
    add(group, "ccs_id");
    QString err;
    // When the filter text is refused, the error is shown and the switch below is left as it was.
    if (!list->setFilter(terms.join(QStringLiteral(" and ")), &err)) {
        ShowDbErrorText(err);
        return;
    }
    // Without conditions the filter is switched off, so clearing the last field brings the whole
    // list back.
    list->setFiltered(!terms.isEmpty());
}

// ---- Handlers ------------------------------------------------------------------------------------------

void TFR_raktar::FrameShown() {
    // Before the main window is ready and an operator has logged in, nothing is read from the
    // database. ShowStore below runs all the same and empties the edits if no list is open.
    if (F_Main->Ready && F_Main->OperatorLoggedIn()) {
        RereadList(raktQ, [this] { OpenStores(); });
        RereadList(raktlQ, [this] { OpenStockList(); });
        OpenStockTotals();
    }
    ShowStore();
    e_raktname->setFocus();
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_raktar_butt::TFR_raktar_butt() : TButtonFrameBase("TFR_raktar_butt", "FR_raktar_butt") {
    gb_raktmuv = CreateGroup("gb_raktmuv", QStringLiteral("[ Raktár műveletek ]"));
    sb_rakt_m2 = AddKeyButton(2, "sb_rakt_m2", QStringLiteral("F2 - Mentés"),
                              [](QObject*) { FR_raktar->SaveStore(); });
    sb_rakt_m4 =
        AddKeyButton(4, "sb_rakt_m4", QStringLiteral("F4 - Új"), [](QObject*) { FR_raktar->NewStore(); });
    sb_rakt_m8 = AddKeyButton(8, "sb_rakt_m8", QStringLiteral("F8 - Törlés"), [](QObject*) {
        // The question is asked here and not in DeleteStore, so a direct call of DeleteStore
        // deletes without asking. The recalculation on F12 is arranged the same way.
        if (F_Main->AskYesNo(QStringLiteral("del_rakt")))
            FR_raktar->DeleteStore();
    });
    // The target frames are read from their globals when the key is pressed, so they may be
    // created after this button frame.
    sb_rakt_m10 = AddKeyButton(10, "sb_rakt_m10", QStringLiteral("F10 - Termékek"),
                               [](QObject*) { F_Main->ShowFrames(FR_termekek, FR_termekekbutt); });
    sb_rakt_m11 = AddKeyButton(11, "sb_rakt_m11", QStringLiteral("F11 - Termék csoportok"),
                               [](QObject*) { F_Main->ShowFrames(FR_termekcsop, FR_termekcsopbutt); });
    sb_rakt_m12 = AddKeyButton(12, "sb_rakt_m12", QStringLiteral("F12 - Készlet újraszámolás"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("rb_biztos")))
            FR_raktar->RecalculateStock();
    });
}
