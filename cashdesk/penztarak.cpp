/*
 * Shows the cash registers in a grid with the current one in two edits, and passes changes on to
 * CashRegisterService. The id edit carries the state: a number there makes SaveRegister rename
 * that register, an empty one makes it create a new one. Scrolling the grid or giving it the focus
 * refills the edits from penztarakQ's current row through ShowRegister. After a write the list is
 * refreshed first and the edits or the row position follow. The button frame works through the
 * global FR_penztarak, so that must be set before a button is used.
 */
#include "penztarak.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "login.h"
#include "main.h"
#include "registers.h"

#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

TFR_penztarak* FR_penztarak = nullptr;
TFR_penztarak_butt* FR_penztarak_butt = nullptr;

TFR_penztarak::TFR_penztarak() : TRegisterFrame("TFR_penztarak", "FR_penztarak") {
    // The function captures this frame, so the destructor has to replace it under the same two
    // names.
    RegisterListLoader(QStringLiteral("FR_penztarak"), QStringLiteral("OpenRegisters"),
                       [this] { OpenRegisters(); });
    penztarakQ = query;
    dbg_penztarak = grid;
    penztarakQ->setObjectName(QStringLiteral("penztarakQ"));
    dbg_penztarak->setObjectName(QStringLiteral("dbg_penztarak"));

    p_penztarak = ::Panel(this, "p_penztarak", QStringLiteral("Pénztárak"), QRect(0, 0, 676, 20));
    gb_penztarak = GroupBox(this, "gb_penztarak", QStringLiteral("[ Pénztárak ]"), QRect(4, 24, 668, 620));
    // The grid made by the base moves into the group box, so the geometry that follows is counted
    // from the box's corner.
    dbg_penztarak->setParent(gb_penztarak);
    dbg_penztarak->setGeometry(8, 18, 652, 520);
    dbg_penztarak->setColumns({{QStringLiteral("pz_id"), QStringLiteral("Id"), 50},
                               {QStringLiteral("pz_name"), QStringLiteral("Pénztár"), 300}});
    Label(gb_penztarak, "l_penztar", QStringLiteral("Pénztár :"), QRect(8, 553, 70, 16));
    e_penztar = Edit(gb_penztarak, "e_penztar", QRect(80, 550, 50, 21));
    e_penztar->setReadOnly(true);
    e_penztar_name = Edit(gb_penztarak, "e_penztar_name", QRect(134, 550, 300, 21));

    RegisterLayout layout;
    layout.table = QStringLiteral("kv_penztarak");
    layout.keyColumn = QStringLiteral("pz_id");
    layout.idEdit = e_penztar;
    layout.fields = {
        {QStringLiteral("pz_name"), e_penztar_name, RegisterField::Text, QStringLiteral("pz_non")}};
    layout.confirmKey = QStringLiteral("del_pzq");
    layout.guards = RegisterRefTables;
    SetRegister(layout);

    // All afterScroll connections from this query to this frame go first. Done after the connect,
    // this would remove the new one too.
    disconnect(penztarakQ, &DataSet::afterScroll, this, nullptr);
    connect(penztarakQ, &DataSet::afterScroll, this, &TFR_penztarak::ShowRegister);
    // eventFilter makes the ControlEnter and ControlExit calls for this edit itself.
    e_penztar->setProperty("ownFocusHandlers", true);
    e_penztar->installEventFilter(this);
    dbg_penztarak->installEventFilter(this);
}

TFR_penztarak::~TFR_penztarak() {
    RegisterListLoader(QStringLiteral("FR_penztarak"), QStringLiteral("OpenRegisters"), {});
}

// Built at first use and again when F_Main->DB points to another connection. DB must not be null
// here.
CashRegisterService& TFR_penztarak::service() {
    if (!m_service || &m_service->connection() != F_Main->DB)
        m_service = std::make_unique<CashRegisterService>(*F_Main->DB);
    return *m_service;
}

bool TFR_penztarak::OpenRegisters() {
    F_Main->SqlText = CashRegisterService::ListSql();
    const bool found = F_Main->SqlRun(penztarakQ);
    ShowRegister();
    return found;
}

// Both edits are emptied first, so a closed list or one without a current row leaves an id that
// idOfEdit reads as 0.
void TFR_penztarak::ShowRegister() {
    e_penztar->clear();
    e_penztar_name->clear();
    if (penztarakQ->isOpen() && penztarakQ->recNo() >= 0) {
        e_penztar->setText(penztarakQ->str(QStringLiteral("pz_id")));
        e_penztar_name->setText(penztarakQ->str(QStringLiteral("pz_name")));
    }
}

// Text that is not a number gives 0, which Save takes as a new register and DeleteRegister as
// nothing to do.
int TFR_penztarak::idOfEdit() const {
    bool ok = false;
    const int id = e_penztar->text().trimmed().toInt(&ok);
    return ok ? id : 0;
}

// Writes nothing: the emptied id is what turns the next save into an insert.
void TFR_penztarak::NewRegister() {
    e_penztar->clear();
    e_penztar_name->clear();
    e_penztar_name->setFocus();
}

void TFR_penztarak::SaveRegister() {
    const CashRegisterService::Result r = service().Save(idOfEdit(), e_penztar_name->text(), F_Main->ClubId);
    if (!r.ok) {
        // A refusal without a database text is the missing name, answered with the key "pz_non".
        if (!r.error.isEmpty())
            F_Main->ShowDbError(r.error);
        else
            F_Main->AddMessage(r.messageKey, 0, true);
        return;
    }
    QString err;
    if (penztarakQ->isOpen())
        penztarakQ->refresh(&err);
    else
        OpenRegisters();
    // Needs the list read again first, or a new register's row would not be there to find. For a
    // rename r.id is the edit's own id, for an insert the one the database gave.
    F_Main->LocateInt(penztarakQ, QStringLiteral("pz_id"), r.id);
    F_Main->AddMessage(r.messageKey, 1, true);
}

void TFR_penztarak::showDelRef() {
    F_Main->AddMessage(FormatDelRef(F_Main->GetLngText(QStringLiteral("delref")), BlockingTable), 0, false);
}

bool TFR_penztarak::IsRegisterReferenced(int registerId) {
    QString err;
    BlockingTable = FirstReferencingTable(F_Main->custQ, RegisterRefTables, registerId, &err);
    if (!err.isEmpty())
        F_Main->ShowDbError(err);
    // The table name alone decides, so a count that failed but still names a table refuses as
    // well.
    if (BlockingTable.isEmpty())
        return false;
    showDelRef();
    return true;
}

void TFR_penztarak::DeleteRegister() {
    const int id = idOfEdit();
    if (id == 0)
        return;
    const CashRegisterService::Result r = service().Delete(id);
    // Overwritten by every attempt, so a table from an earlier refusal does not linger.
    BlockingTable = r.refTable;
    if (!r.error.isEmpty())
        F_Main->ShowDbError(r.error);
    if (!BlockingTable.isEmpty()) {
        showDelRef();
        return;
    }
    if (!r.ok)
        return;
    QString err;
    penztarakQ->refresh(&err);
    // The edits still hold the deleted register until they are filled from the current row.
    ShowRegister();
    F_Main->AddMessage(r.messageKey, 1, true);
}

bool TFR_penztarak::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == e_penztar) {
            F_Main->ControlEnter(e_penztar);
            // The id is read-only, so the focus moves on to the name.
            e_penztar_name->setFocus();
        } else if (watched == dbg_penztarak) {
            ShowRegister();
        }
    } else if (event->type() == QEvent::FocusOut && watched == e_penztar) {
        F_Main->ControlExit(e_penztar);
    }
    return TRegisterFrame::eventFilter(watched, event);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_penztarak_butt::TFR_penztarak_butt() : TButtonFrameBase("TFR_penztarak_butt", "FR_penztarak_butt") {
    gb_penztarakmuv = CreateGroup("gb_penztarakmuv", QStringLiteral("[ Pénztárak műveletei ]"));
    sb_penztarak_2 = AddKeyButton(2, "sb_penztarak_2", QStringLiteral("F2 - Pénztár lementése"),
                                  [](QObject*) { FR_penztarak->SaveRegister(); });
    sb_penztarak_4 = AddKeyButton(4, "sb_penztarak_4", QStringLiteral("F4 - Új pénztár"),
                                  [](QObject*) { FR_penztarak->NewRegister(); });
    sb_penztarak_8 = AddKeyButton(8, "sb_penztarak_8", QStringLiteral("F8 - Pénztár törlése"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("del_pzq")))
            FR_penztarak->DeleteRegister();
    });
}
