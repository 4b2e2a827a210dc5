/*
 * Edits the kv_ep records through one list, a grid and four edits, with a separate frame of twelve
 * keys beside it. The constructor describes the table once in a RegisterLayout, and loading,
 * saving and deleting then run through the base class on that description. The keys reach the
 * screen through the global FR_egeszsegpenztar, so the screen must exist before one of them is
 * pressed. The current row of epQ is the shared state: GetFund reads it, and DeleteFund moves it.
 */
#include "egeszsegpenztar.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "forms.h"
#include "login.h"
#include "main.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFR_egeszsegpenztar* FR_egeszsegpenztar = nullptr;
TFR_egeszsegpenztar_butt* FR_egeszsegpenztar_butt = nullptr;

// A new table that stores a fund's id needs its own pair here, or the delete guard will not count
// its rows.
const QList<RefColumn> FundRefTables = {{QStringLiteral("kv_szla_fej"), QStringLiteral("szla_epid")}};

TFR_egeszsegpenztar::TFR_egeszsegpenztar() : TRegisterFrame("TFR_egeszsegpenztar", "FR_egeszsegpenztar") {
    // The loader captures this, so the destructor has to take it back under the same two names.
    RegisterListLoader(QStringLiteral("FR_egeszsegpenztar"), QStringLiteral("LoadFunds"),
                       [this] { LoadFunds(); });
    // epQ and dbg_ep are second names for the query and grid that the base class holds, not
    // further objects.
    epQ = query;
    dbg_ep = grid;
    epQ->setObjectName(QStringLiteral("epQ"));
    dbg_ep->setObjectName(QStringLiteral("dbg_ep"));

    p_ep = ::Panel(this, "p_ep", QStringLiteral("Egészségpénztárak"), QRect(0, 0, 676, 20));
    dbg_ep->setParent(this);
    // The grid ends at 24 + 494 = 518, which leaves 4 pixels before the group box at 522; change
    // the two together.
    dbg_ep->setGeometry(4, 24, 668, 494);
    dbg_ep->setColumns({{QStringLiteral("ep_id"), QStringLiteral("Id"), 40},
                        {QStringLiteral("ep_nev"), QStringLiteral("Név"), 200},
                        {QStringLiteral("ep_cim"), QStringLiteral("Cím"), 260},
                        {QStringLiteral("ep_szamlaszam"), QStringLiteral("Számlaszám"), 140}});
    gb_ep = GroupBox(this, "gb_ep", QStringLiteral("[ Egészségpénztár adatok ]"), QRect(4, 522, 668, 122));
    Label(gb_ep, "l_ep_nev", QStringLiteral("Id / Név :"), QRect(10, 25, 90, 16));
    e_ep_id = Edit(gb_ep, "e_ep_id", QRect(104, 22, 50, 21));
    e_ep_id->setReadOnly(true);
    e_ep_name = Edit(gb_ep, "e_ep_name", QRect(158, 22, 400, 21));
    Label(gb_ep, "l_ep_cim", QStringLiteral("Cím :"), QRect(10, 55, 90, 16));
    e_ep_cim = Edit(gb_ep, "e_ep_cim", QRect(104, 52, 454, 21));
    Label(gb_ep, "l_ep_szlsz", QStringLiteral("Számlaszám :"), QRect(10, 85, 90, 16));
    e_ep_szlsz = Edit(gb_ep, "e_ep_szlsz", QRect(104, 82, 300, 21));

    RegisterLayout layout;
    layout.table = QStringLiteral("kv_ep");
    layout.keyColumn = QStringLiteral("ep_id");
    layout.idEdit = e_ep_id;
    // Keep the name before the address: SaveFund promises its checks in this order.
    layout.fields = {
        {QStringLiteral("ep_nev"), e_ep_name, RegisterField::Text, QStringLiteral("er_epnev")},
        {QStringLiteral("ep_cim"), e_ep_cim, RegisterField::Text, QStringLiteral("er_epcim")},
        {QStringLiteral("ep_szamlaszam"), e_ep_szlsz, RegisterField::Text, QString()},
    };
    layout.clubColumn = QStringLiteral("kv_klubid");
    layout.savedKey = QStringLiteral("ep_sav");
    layout.updatedKey = QStringLiteral("ep_upd");
    layout.deletedKey = QStringLiteral("ep_del");
    layout.confirmKey = QStringLiteral("del_ep");
    layout.guards = FundRefTables;
    // This comes last because the layout carries pointers to the edits created above.
    SetRegister(layout);
}

TFR_egeszsegpenztar::~TFR_egeszsegpenztar() {
    RegisterListLoader(QStringLiteral("FR_egeszsegpenztar"), QStringLiteral("LoadFunds"), {});
}

// The connection is taken from F_Main at each load and not in the constructor, so the frame can be
// built before there is a database.
bool TFR_egeszsegpenztar::LoadFunds() {
    epQ->setConnection(F_Main->DB);
    return LoadList();
}

// With the list on fund 7, a call for 7 is answered from the row as loaded, while a call for 9
// runs a query. The query overwrites F_Main->SqlText and custQ, so a caller must not still be
// reading a row of custQ.
void TFR_egeszsegpenztar::GetFund(int fundId, QString& name, QString& address, QString& account) {
    if (epQ->isOpen() && epQ->recNo() >= 0 && epQ->toInt(QStringLiteral("ep_id")) == fundId) {
        name = epQ->str(QStringLiteral("ep_nev"));
        address = epQ->str(QStringLiteral("ep_cim"));
        account = epQ->str(QStringLiteral("ep_szamlaszam"));
        return;
    }
    // Clearing first means that a failed query returns empty texts and not the caller's old
    // values.
    name.clear();
    address.clear();
    account.clear();
    F_Main->SqlText =
        Sql(QStringLiteral("select ep_nev, ep_cim, ep_szamlaszam from kv_ep where ep_id = ?"), {fundId});
    if (!F_Main->SqlRun(F_Main->custQ))
        return;
    name = F_Main->custQ->str(QStringLiteral("ep_nev"));
    address = F_Main->custQ->str(QStringLiteral("ep_cim"));
    account = F_Main->custQ->str(QStringLiteral("ep_szamlaszam"));
}

void TFR_egeszsegpenztar::ShowFund() {
    ShowCurrent();
}

void TFR_egeszsegpenztar::NewFund() {
    NewRecord();
    e_ep_name->setFocus();
}

void TFR_egeszsegpenztar::SaveFund() {
    SaveRecord();
}

void TFR_egeszsegpenztar::DeleteFund(int fundId) {
    if (fundId == 0)
        return;
    // The fund asked about is the one deleted, whatever the edits show.
    F_Main->LocateInt(epQ, QStringLiteral("ep_id"), fundId);
    ShowCurrent();
    // If the fund is not in the list, the current record is another one, say 3 when 5 was asked
    // for, and nothing is deleted.
    if (CurrentId() != fundId)
        return;
    DeleteRecord();
    ShowFund();
}

// Before login there is nothing to load from, so only the focus moves.
void TFR_egeszsegpenztar::FrameShown() {
    if (F_Main && F_Main->Ready && F_Main->DB)
        LoadFunds();
    e_ep_name->setFocus();
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_egeszsegpenztar_butt::TFR_egeszsegpenztar_butt()
    : TButtonFrameBase("TFR_egeszsegpenztar_butt", "FR_egeszsegpenztar_butt") {
    gb_epmuv = CreateGroup("gb_epmuv", QStringLiteral("[ Egészségpénztár műveletek ]"));
    auto empty = [this](int n, const char* name) { return AddPlainButton(n, name); };
    sb_ep_1 = empty(1, "sb_ep_1");
    sb_ep_2 = AddKeyButton(2, "sb_ep_2", QStringLiteral("F2 - Mentés"),
                           [](QObject*) { FR_egeszsegpenztar->SaveFund(); });
    sb_ep_3 = empty(3, "sb_ep_3");
    sb_ep_4 = AddKeyButton(4, "sb_ep_4", QStringLiteral("F4 - Új"),
                           [](QObject*) { FR_egeszsegpenztar->NewFund(); });
    sb_ep_5 = empty(5, "sb_ep_5");
    sb_ep_6 = AddKeyButton(6, "sb_ep_6", QStringLiteral("F6 - Számlázás"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_szla")), FindForm(QStringLiteral("FR_szla_butt")));
    });
    sb_ep_7 = empty(7, "sb_ep_7");
    // The id comes from the list's row; a closed or empty list gives 0, and then no question is
    // asked.
    sb_ep_8 = AddKeyButton(8, "sb_ep_8", QStringLiteral("F8 - Törlés"), [](QObject*) {
        DataSet* list = FR_egeszsegpenztar->epQ;
        const int id = list->isOpen() && list->recNo() >= 0 ? list->toInt(QStringLiteral("ep_id")) : 0;
        if (id != 0 && F_Main->AskYesNo(QStringLiteral("del_ep")))
            FR_egeszsegpenztar->DeleteFund(id);
    });
    sb_ep_9 = empty(9, "sb_ep_9");
    sb_ep_10 = empty(10, "sb_ep_10");
    sb_ep_11 = empty(11, "sb_ep_11");
    sb_ep_12 = empty(12, "sb_ep_12");
}
