/*
 * Ties the list of workstations to one edit row below it and turns the function keys into inserts,
 * updates and deletions. Database work goes through a WorkstationAdmin obtained from Admin(),
 * after which tell() shows what that object left as message or error, and moveTo() re-reads the
 * list and finds the row again. The id field decides the path of a save: 0 inserts, another number
 * updates. The button frame holds no state and reaches the screen through the global pointer, so
 * the screen must exist before a key is pressed.
 */
#include "munkaallomas.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "jogosultsag.h"
#include "login.h"
#include "main.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFR_munkaallomas* FR_munkaallomas = nullptr;
TFR_munkaallomas_butt* FR_munkaallomas_butt = nullptr;

TFR_munkaallomas::TFR_munkaallomas() : TRegisterFrame("TFR_munkaallomas", "FR_munkaallomas") {
    // The loader captures this object, so the destructor registers an empty function under the
    // same two names; otherwise a later call would reach a destroyed screen.
    RegisterListLoader(QStringLiteral("FR_munkaallomas"), QStringLiteral("OpenWorkstations"),
                       [this] { OpenWorkstations(); });
    // The query and the grid are the base class's own objects under this screen's names, so they
    // are not created or deleted here.
    munkaQ = query;
    dbg_munkaall = grid;
    munkaQ->setObjectName(QStringLiteral("munkaQ"));
    dbg_munkaall->setObjectName(QStringLiteral("dbg_munkaall"));

    p_munkaall = ::Panel(this, "p_munkaall", QStringLiteral("Munkaállomások"), QRect(0, 0, 676, 20));
    gb_munkaall = GroupBox(this, "gb_munkaall", QStringLiteral("[ Munkaállomások ]"), QRect(4, 24, 668, 620));
    // The new parent comes before the geometry, because the coordinates are relative to the group
    // box.
    dbg_munkaall->setParent(gb_munkaall);
    dbg_munkaall->setGeometry(8, 18, 652, 520);
    dbg_munkaall->setColumns({{QStringLiteral("mu_id"), QStringLiteral("Id"), 50},
                              {QStringLiteral("mu_name"), QStringLiteral("Munkaállomás"), 300}});
    l_be_munkaall =
        Label(gb_munkaall, "l_be_munkaall", QStringLiteral("Munkaállomás :"), QRect(8, 553, 90, 16));
    e_be_mid = Edit(gb_munkaall, "e_be_mid", QRect(100, 550, 50, 21));
    e_be_mid->setReadOnly(true);
    e_be_mname = Edit(gb_munkaall, "e_be_mname", QRect(154, 550, 300, 21));
    e_be_mname->setMaxLength(255);

    RegisterLayout layout;
    layout.table = QStringLiteral("kv_munkaallomasok");
    layout.keyColumn = QStringLiteral("mu_id");
    layout.orderBy = QStringLiteral("mu_id");
    layout.idEdit = e_be_mid;
    layout.fields = {{QStringLiteral("mu_name"), e_be_mname, RegisterField::Text, QString()}};
    layout.confirmKey = QStringLiteral("del_mu");
    // The references that block a deletion are taken from WorkstationAdmin, so they are not listed
    // a second time here.
    layout.guards = WorkstationAdmin::Guard().refs;
    SetRegister(layout);

    // For the id field and the grid, eventFilter() below makes the ControlEnter and ControlExit
    // calls itself.
    e_be_mid->setProperty("ownFocusHandlers", true);
    e_be_mid->installEventFilter(this);
    dbg_munkaall->setProperty("ownFocusHandlers", true);
    dbg_munkaall->installEventFilter(this);
}

TFR_munkaallomas::~TFR_munkaallomas() {
    RegisterListLoader(QStringLiteral("FR_munkaallomas"), QStringLiteral("OpenWorkstations"), {});
}

// Makes the worker object on first use and again when the main form's connection pointer has
// changed. F_Main->DB must be set, since it is dereferenced here.
WorkstationAdmin& TFR_munkaallomas::Admin() {
    if (!m_admin || m_adminConnection != F_Main->DB) {
        m_admin = std::make_unique<WorkstationAdmin>(*F_Main->DB);
        m_adminConnection = F_Main->DB;
    }
    // Handed over on each call, not just at creation, so a change of operator or pre-login account
    // takes effect without a new object.
    m_admin->SetSessionLogin(F_Main->LoginName);
    m_admin->SetPreLoginAccount(F_Main->PreLoginUser, F_Main->PreLoginPassword);
    return *m_admin;
}

// A message key wins over the database's text, and nothing is shown when both are empty. It reads
// the result through Admin(), so it must run before another operation and on the same connection.
void TFR_munkaallomas::tell() {
    const WorkstationAdmin& a = Admin();
    if (!a.LastMessageKey().isEmpty())
        F_Main->AddMessage(a.LastMessageKey(), 0, true);
    else if (!a.LastError().isEmpty())
        F_Main->ShowDbError(a.LastError());
}

void TFR_munkaallomas::OpenWorkstations() {
    LoadList(); // a failure is shown as a database message
}

void TFR_munkaallomas::ShowWorkstation() {
    ShowCurrent();
}

// Just prepares the form: the 0 sends the next SaveWorkstation() to the insert, and no row is
// written until then.
void TFR_munkaallomas::NewWorkstation() {
    e_be_mid->setText(QStringLiteral("0"));
    e_be_mname->clear();
    e_be_mname->setFocus();
}

void TFR_munkaallomas::SaveWorkstation() {
    if (!RightsAdminOrRefuse())
        return;
    // Empty or non-numeric text also converts to 0, so it inserts; "17" updates workstation 17.
    if (e_be_mid->text().trimmed().toInt() != 0)
        UpdateWorkstation();
    else
        InsertWorkstation();
}

// Opens the list if it is closed, else refreshes it, so that the row just written is there to be
// found. A failed refresh is shown, and the search then goes on in the query as it stands.
void TFR_munkaallomas::moveTo(int id) {
    QString error;
    if (!munkaQ->isOpen())
        LoadList();
    else if (!munkaQ->refresh(&error))
        F_Main->ShowDbError(error);
    F_Main->LocateInt(munkaQ, QStringLiteral("mu_id"), id);
    ShowCurrent();
}

// Public like SaveWorkstation(), so the right is checked here too for a direct caller.
void TFR_munkaallomas::InsertWorkstation() {
    if (!RightsAdminOrRefuse())
        return;
    const int id = Admin().InsertWorkstation(e_be_mname->text());
    // Comes before the test of the id, so a failure is explained, and so is something left
    // unfinished by an insert that succeeded.
    tell();
    if (id == 0)
        return;
    moveTo(id);
    F_Main->AddMessage(QStringLiteral("mu_sav"), 1, true);
}

void TFR_munkaallomas::UpdateWorkstation() {
    if (!RightsAdminOrRefuse())
        return;
    const int id = e_be_mid->text().trimmed().toInt();
    const bool ok = Admin().UpdateWorkstation(id, e_be_mname->text());
    tell();
    if (!ok)
        return;
    moveTo(id);
    F_Main->AddMessage(QStringLiteral("mu_upd"), 1, true);
}

bool TFR_munkaallomas::WorkstationInUse(int workstationId) {
    return IsReferenced(workstationId);
}

void TFR_munkaallomas::DeleteWorkstation() {
    if (!RightsAdminOrRefuse())
        return;
    const int id = e_be_mid->text().trimmed().toInt();
    if (id == 0)
        return;
    // The argument is evaluated first: the deletion has already been tried when TellDeleteResult()
    // gets its outcome to show.
    const DeleteResult r =
        TellDeleteResult(Admin().DeleteWorkstation(id), id, DeleteDialogue{QString(), QString(), {}});
    if (r.outcome != DeleteOutcome::Deleted)
        return;
    tell(); // the pre-login grants that could not be taken back
    // 0 stands for no workstation, as the deleted row can no longer be looked up.
    moveTo(0);
    F_Main->AddMessage(QStringLiteral("mu_del"), 1, true);
}

bool TFR_munkaallomas::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == e_be_mid) {
            F_Main->ControlEnter(e_be_mid);
            // Passes the focus on to the name, so the read-only id does not keep it; the id's own
            // FocusOut then makes the matching ControlExit call.
            e_be_mname->setFocus();
        } else if (watched == dbg_munkaall) {
            F_Main->ControlEnter(dbg_munkaall);
            ShowWorkstation();
        }
    } else if (event->type() == QEvent::FocusOut && (watched == e_be_mid || watched == dbg_munkaall)) {
        // The cast holds because the condition lets through just the two widgets named in it.
        F_Main->ControlExit(static_cast<QWidget*>(watched));
    }
    return TRegisterFrame::eventFilter(watched, event);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_munkaallomas_butt::TFR_munkaallomas_butt()
    : TButtonFrameBase("TFR_munkaallomas_butt", "FR_munkaallomas_butt") {
    gb_munkaallmuv = CreateGroup("gb_munkaallmuv", QStringLiteral("[ Munkaállomások műveletei ]"));
    sb_munkaall_2 = AddKeyButton(2, "sb_munkaall_2", QStringLiteral("F2 - Munkaállomás lement"),
                                 [](QObject*) { FR_munkaallomas->SaveWorkstation(); });
    sb_munkaall_4 = AddKeyButton(4, "sb_munkaall_4", QStringLiteral("F4 - Új munkaállomás"),
                                 [](QObject*) { FR_munkaallomas->NewWorkstation(); });
    sb_munkaall_8 =
        AddKeyButton(8, "sb_munkaall_8", QStringLiteral("F8 - Munkaállomás törlése"), [](QObject*) {
            // The right is tested before the question, so an operator without it is not asked;
            // DeleteWorkstation() tests it again.
            if (RightsAdminOrRefuse() && F_Main->AskYesNo(QStringLiteral("del_mu")))
                FR_munkaallomas->DeleteWorkstation();
        });
}
