/*
 * Lets the operator list, edit and delete the device types of kv_machine_type, with the register
 * base class supplying the query, the grid and the link between columns and edits. Saving and
 * deleting do not go through the base: the button frame calls this frame, which reads the edits
 * and passes the values to a ControllerService. After a write the list is read again and the
 * current row is shown in the edits. The id edit carries the state between these steps: 0 or empty
 * means a new record, another number the row to update.
 */
#include "berendtip.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "deleteguard.h"
#include "forms.h"
#include "login.h"
#include "main.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

TFR_berendtip* FR_berendtip = nullptr;
TFR_berendtip_butt* FR_berendtip_butt = nullptr;

TFR_berendtip::TFR_berendtip() : TRegisterFrame("TFR_berendtip", "FR_berendtip") {
    RegisterListLoader(QStringLiteral("FR_berendtip"), QStringLiteral("LoadDeviceTypes"),
                       [this] { LoadDeviceTypes(); });
    // btipQ and dbg_berendtyp are further names for the base's own query and grid, not second
    // objects; renaming the query lets it be found as a child called btipQ.
    btipQ = query;
    btipQ->setObjectName(QStringLiteral("btipQ"));

    p_berendtip_cim =
        ::Panel(this, "p_berendtip_cim", QStringLiteral("Berendezés típusok"), QRect(0, 0, 676, 20));
    gb_berendtip =
        GroupBox(this, "gb_berendtip", QStringLiteral("[ Berendezés típusok ]"), QRect(0, 22, 676, 624));
    dbg_berendtyp = grid;
    // The grid moves into the group box first, because the geometry set below is relative to its
    // parent.
    dbg_berendtyp->setParent(gb_berendtip);
    dbg_berendtyp->setObjectName(QStringLiteral("dbg_berendtyp"));
    dbg_berendtyp->setGeometry(4, 16, 668, 470);
    dbg_berendtyp->setColumns({{QStringLiteral("mat_id"), QStringLiteral("Id"), 40},
                               {QStringLiteral("mat_type_name"), QStringLiteral("Típus név"), 220},
                               {QStringLiteral("mat_delay"), QStringLiteral("Várakozási idő"), 110},
                               {QStringLiteral("mat_uzem"), QStringLiteral("Üzem idő"), 110},
                               {QStringLiteral("mat_riaszt"), QStringLiteral("Riasztási kód"), 110}});

    // Edit rows start at Y and step by S: 496, 522, 548 and 574. The grid above ends at 16 + 470 =
    // 486, and the last edit, 21 high, ends at 595 within the box's 624.
    const int L = 8, E = 160, Y = 496, S = 26;
    auto label = [this](const char* name, const QString& caption, int x, int y, int w = 150) {
        // A label sits 3 lower than its edit, which roughly centres its 16 height on the edit's
        // 21: in the second row the edit is at 522 and the label at 525.
        Label(gb_berendtip, name, caption, QRect(x, y + 3, w, 16));
    };
    label("lc_berendtip_name", QStringLiteral("Id / Berendezés típus :"), L, Y);
    e_berendtip_id = Edit(gb_berendtip, "e_berendtip_id", QRect(E, Y, 40, 21));
    e_berendtip_id->setReadOnly(true);
    e_berendtip_name = Edit(gb_berendtip, "e_berendtip_name", QRect(E + 42, Y, 240, 21));
    label("lc_berendtip_var", QStringLiteral("Várakozási idő :"), L, Y + S);
    e_berendtip_var = Edit(gb_berendtip, "e_berendtip_var", QRect(E, Y + S, 60, 21));
    label("lc_berendtip_varperc", QStringLiteral("( perc )"), E + 66, Y + S, 60);
    label("lc_uzem", QStringLiteral("Üzem idő :"), L, Y + 2 * S);
    e_uzem = Edit(gb_berendtip, "e_uzem", QRect(E, Y + 2 * S, 60, 21));
    label("lc_uzemperc", QStringLiteral("( perc )"), E + 66, Y + 2 * S, 60);
    label("lc_bt_riaszt", QStringLiteral("Riasztási kód :"), L, Y + 3 * S);
    e_bt_riaszt = Edit(gb_berendtip, "e_bt_riaszt", QRect(E, Y + 3 * S, 60, 21));

    RegisterLayout layout;
    layout.table = QStringLiteral("kv_machine_type");
    layout.keyColumn = QStringLiteral("mat_id");
    layout.idEdit = e_berendtip_id;
    // Each entry ties a column to its edit. SaveDeviceType reads the same four edits by itself, so
    // a new field has to be added here, there and in the service's insert and update.
    layout.fields = {
        {QStringLiteral("mat_type_name"), e_berendtip_name, RegisterField::Text, QStringLiteral("er_bet")},
        {QStringLiteral("mat_delay"), e_berendtip_var, RegisterField::Integer, QString()},
        {QStringLiteral("mat_uzem"), e_uzem, RegisterField::Integer, QString()},
        {QStringLiteral("mat_riaszt"), e_bt_riaszt, RegisterField::Integer, QString()}};
    layout.guards = DeviceTypeRefTables;
    SetRegister(layout);
}

TFR_berendtip::~TFR_berendtip() {
    // The loader registered in the constructor holds this; the empty one keeps it from being
    // called on a destroyed frame.
    RegisterListLoader(QStringLiteral("FR_berendtip"), QStringLiteral("LoadDeviceTypes"), {});
}

ControllerService& TFR_berendtip::Service() {
    // Created at first use, so the constructor does not need the database yet. The service keeps a
    // reference to the connection F_Main->DB points to at that moment, which must therefore
    // outlive it.
    if (!m_service)
        m_service = std::make_unique<ControllerService>(*F_Main->DB);
    return *m_service;
}

bool TFR_berendtip::LoadDeviceTypes() {
    return LoadList();
}

void TFR_berendtip::ShowDeviceType() {
    // Following the list moves no focus: the operator may be walking the grid.
    ShowCurrent();
}

void TFR_berendtip::NewDeviceType() {
    NewRecord();
    if (isVisible())
        e_berendtip_name->setFocus();
}

// Writes the edits as a new row or over the existing one, then brings the list and the edits in
// line with the table. Returns false without touching the list when the name is blank or the
// database reports an error, so the typed values stay for another try.
bool TFR_berendtip::SaveDeviceType() {
    const int id = EditNumber(e_berendtip_id->text());
    // The trimmed text serves only for this test; the name is passed on as typed.
    if (e_berendtip_name->text().trimmed().isEmpty()) {
        F_Main->AddMessage(QStringLiteral("er_bet"), 0, true);
        return false;
    }
    const QString name = e_berendtip_name->text();
    // An empty or non-numeric edit counts as 0, so these three numbers never stop a save.
    const int delay = EditNumber(e_berendtip_var->text());
    const int alarm = EditNumber(e_bt_riaszt->text());
    const int operating = EditNumber(e_uzem->text());
    int savedId = id;
    if (id != 0) {
        if (!Service().UpdateDeviceType(id, name, delay, alarm, operating)) {
            F_Main->ShowDbError(Service().error());
            return false;
        }
    } else {
        savedId = Service().InsertDeviceType(name, delay, alarm, operating);
        // An id of 0 alone is not an error: the service also returns it, with an empty error text,
        // when the write was skipped.
        if (savedId == 0 && !Service().error().isEmpty()) {
            F_Main->ShowDbError(Service().error());
            return false;
        }
    }
    QString err;
    // An open list is only refreshed; one that was never opened has to be loaded before a row can
    // be located in it.
    if (btipQ->isOpen())
        btipQ->refresh(&err);
    else
        LoadList();
    // Puts the list on the saved row, so that ShowDeviceType fills the edits, the new id included,
    // from that row. The next save then updates instead of inserting again.
    F_Main->LocateInt(btipQ, QStringLiteral("mat_id"), savedId);
    ShowDeviceType();
    // The choice rests on id, not savedId, which is non-zero after a successful insert too.
    F_Main->AddMessage(id != 0 ? QStringLiteral("bet_upd") : QStringLiteral("bet_sav"), 1, true);
    return true;
}

void TFR_berendtip::DeleteDeviceType(int typeId) {
    QString table;
    // The service checks for references and deletes in one unit, so no separate check is made here
    // beforehand. A refusal names the referring table in the message and leaves list and edits as
    // they are.
    switch (Service().DeleteDeviceType(typeId, &table)) {
    case ControllerService::Outcome::Referenced:
        F_Main->AddMessage(FormatDelRef(F_Main->GetLngText(QStringLiteral("delref")), table), 0, false);
        return;
    case ControllerService::Outcome::Failed:
        F_Main->ShowDbError(Service().error());
        return;
    default:
        break;
    }
    QString err;
    btipQ->refresh(&err);
    F_Main->AddMessage(QStringLiteral("bet_del"), 1, true);
    // The deleted row's values would otherwise stay in the edits; after the refresh they follow
    // the new current row.
    ShowDeviceType();
}

void TFR_berendtip::FrameShown() {
    dbg_berendtyp->setFocus();
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_berendtip_butt::TFR_berendtip_butt() : TButtonFrameBase("TFR_berendtip_butt", "FR_berendtip_butt") {
    CreateGroup("gb_berendtipmuv", QStringLiteral("[ Berendezés típus műveletek ]"));
    sb_betip2 = AddKeyButton(2, "sb_betip2", QStringLiteral("F2 - Mentés"),
                             [](QObject*) { FR_berendtip->SaveDeviceType(); });
    sb_betip4 = AddKeyButton(4, "sb_betip4", QStringLiteral("F4 - Új"),
                             [](QObject*) { FR_berendtip->NewDeviceType(); });
    sb_betip8 = AddKeyButton(8, "sb_betip8", QStringLiteral("F8 - Törlés"),
                             [this](QObject* sender) { sb_betip8Click(sender); });
    sb_betip10 = AddKeyButton(10, "sb_betip10", QStringLiteral("F10 - Vezérlő beállítások"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_vezbeall")),
                           FindForm(QStringLiteral("FR_vezbeall_butt")));
    });
}

void TFR_berendtip_butt::sb_betip8Click(QObject*) {
    DataSet* q = FR_berendtip->btipQ;
    // The id comes from the list's current row, not from the id edit, so F8 after F4 still aims at
    // the row in the grid. A closed list or no row gives 0, and the question is not asked.
    const int id = q->isOpen() && q->recNo() >= 0 ? q->toInt(QStringLiteral("mat_id")) : 0;
    if (id == 0)
        return;
    if (F_Main->AskYesNo(QStringLiteral("del_bet")))
        FR_berendtip->DeleteDeviceType(id);
}
