/*
 * Shows the clients with their loyalty points above the list of point groups, edits those groups,
 * and starts the award of points. The groups go through the base class's register, while the
 * client list has a query of its own and is read again whenever a group was saved or points were
 * awarded. The rules of an award are gathered from the edits and handed to LoyaltyService, which
 * does the work and reports an outcome. The buttons only call the frame's methods through its
 * global pointer.
 */
#include "pontkiosztas.h"

#include "clientutil.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "login.h"
#include "main.h"
#include "sqlhelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFR_PontKiosztas* FR_PontKiosztas = nullptr;
TFR_PontKiosztas_Butt* FR_PontKiosztas_Butt = nullptr;

TFR_PontKiosztas::TFR_PontKiosztas() : TRegisterFrame("TFR_PontKiosztas", "FR_PontKiosztas") {
    // Lets the list be loaded by name from outside the frame; the function holds this frame's
    // address and is withdrawn in the destructor.
    RegisterListLoader(QStringLiteral("FR_PontKiosztas"), QStringLiteral("LoadPointGroups"),
                       [this] { LoadPointGroups(); });
    // The base class's query and grid serve the point groups; the client list needs the separate
    // query and grid made below.
    csoportokQ = query;
    dbg_pont_csoportok = grid;
    csoportokQ->setObjectName(QStringLiteral("csoportokQ"));
    dbg_pont_csoportok->setObjectName(QStringLiteral("dbg_pont_csoportok"));
    // The connection is taken from the main window here, so F_Main must exist before this frame is
    // constructed.
    pontokQ = new DataSet(F_Main->DB, this);
    pontokQ->setObjectName(QStringLiteral("pontokQ"));

    p_pont_cim = ::Panel(this, "p_pont_cim", QStringLiteral("Hűségpontok"), QRect(0, 0, 676, 20));
    dbg_userlist = DBGrid(this, "dbg_userlist", QRect(1, 22, 673, 300));
    dbg_userlist->setDataSet(pontokQ);
    dbg_userlist->setColumns({{QStringLiteral("u_id"), QStringLiteral("Id"), 50},
                              {QStringLiteral("ugyfel"), QStringLiteral("Ügyfél"), 280},
                              {QStringLiteral("u_kedv_pont"), QStringLiteral("Pontok"), 60},
                              {QStringLiteral("pcs_megnevezes"), QStringLiteral("Hűségcsoport"), 220}});

    dbg_pont_csoportok->setGeometry(1, 326, 400, 200);
    dbg_pont_csoportok->setColumns({{QStringLiteral("pcs_id"), QStringLiteral("Id"), 40},
                                    {QStringLiteral("pcs_tol"), QStringLiteral("Tól"), 60},
                                    {QStringLiteral("pcs_ig"), QStringLiteral("Ig"), 60},
                                    {QStringLiteral("pcs_megnevezes"), QStringLiteral("Megnevezés"), 210}});
    auto label = [this](const char* name, const QString& caption, int x, int y, int w) {
        // The caption sits 3 pixels below the given y, which lines its text up with the edit
        // placed at y itself: a row at 532 has its label at 535.
        Label(this, name, caption, QRect(x, y + 3, w, 16));
    };
    label("lc_pont_id", QStringLiteral("Sorszám :"), 4, 532, 90);
    e_pont_id = Edit(this, "e_pont_id", QRect(100, 532, 60, 21));
    // The number comes from the chosen or new record and tells a save which row it concerns, so it
    // cannot be typed.
    e_pont_id->setReadOnly(true);
    label("lc_pont_tol", QStringLiteral("Tól / Ig :"), 4, 556, 90);
    e_pont_tol = Edit(this, "e_pont_tol", QRect(100, 556, 60, 21));
    e_pont_ig = Edit(this, "e_pont_ig", QRect(164, 556, 60, 21));
    label("lc_pont_megnevezes", QStringLiteral("Megnevezés :"), 4, 580, 90);
    e_pont_megnevezes = Edit(this, "e_pont_megnevezes", QRect(100, 580, 300, 21));
    e_pont_megnevezes->setMaxLength(100);

    gb_szabalyok = GroupBox(this, "gb_szabalyok", QStringLiteral("Szabályok"), QRect(406, 326, 268, 200));
    auto rule = [this](const char* name, const QString& caption, int y) {
        Label(gb_szabalyok, name, caption, QRect(6, y + 3, 196, 16));
    };
    rule("lc_dt_tol", QStringLiteral("Időszak kezdete :"), 20);
    dt_tol = DateTimePicker(gb_szabalyok, "dt_tol", QRect(160, 20, 100, 21));
    rule("lc_dt_ig", QStringLiteral("Időszak vége :"), 46);
    dt_ig = DateTimePicker(gb_szabalyok, "dt_ig", QRect(160, 46, 100, 21));
    rule("lc_pont_min", QStringLiteral("Minimum belépések száma hétre :"), 80);
    e_pont_min = Edit(gb_szabalyok, "e_pont_min", QRect(206, 80, 54, 21));
    rule("lc_pont_kihagy", QStringLiteral("Összes kihagyható alk. száma :"), 106);
    e_pont_kihagy = Edit(gb_szabalyok, "e_pont_kihagy", QRect(206, 106, 54, 21));
    cb_pont_csokkent =
        CheckBox(gb_szabalyok, "cb_pont_csokkent", QStringLiteral("Csökkentés"), QRect(6, 136, 200, 21));
    // The period offered at first ends today and begins 28 days earlier: on 29 March 2024 it runs
    // from 1 March. Both dates are set only here, so a period chosen by the operator stays while
    // the frame lives.
    const QDate today = Clock::today();
    dt_tol->setDate(today.addDays(-28));
    dt_ig->setDate(today);

    RegisterLayout layout;
    layout.table = QStringLiteral("kv_pontcsoportok");
    layout.keyColumn = QStringLiteral("pcs_id");
    // Groups are listed by their lower bound; the id settles the order of groups that begin at the
    // same number.
    layout.orderBy = QStringLiteral("pcs_tol, pcs_id");
    layout.idEdit = e_pont_id;
    layout.fields = {{QStringLiteral("pcs_tol"), e_pont_tol, RegisterField::Integer, QString()},
                     {QStringLiteral("pcs_ig"), e_pont_ig, RegisterField::Integer, QString()},
                     {QStringLiteral("pcs_megnevezes"), e_pont_megnevezes, RegisterField::Text, QString()}};
    SetRegister(layout);
}

TFR_PontKiosztas::~TFR_PontKiosztas() {
    // Replaces the loader with an empty function, so that nothing calls a frame that is gone.
    RegisterListLoader(QStringLiteral("FR_PontKiosztas"), QStringLiteral("LoadPointGroups"), {});
}

LoyaltyService& TFR_PontKiosztas::Service() {
    // The service is made at first use and then kept. Keeping it matters: after a failed award
    // lastError() must be asked of the same object that ran the award.
    if (!m_service)
        m_service = std::make_unique<LoyaltyService>(*F_Main->DB);
    return *m_service;
}

void TFR_PontKiosztas::LoadClientList() {
    QString err;
    SqlSelect(pontokQ, LoyaltyService::ClientListSql(), err);
    // Success is judged by the error text, not by the select's return value; a list without
    // clients therefore shows no message.
    if (!err.isEmpty())
        F_Main->ShowDbError(err);
}

void TFR_PontKiosztas::LoadPointGroups() {
    LoadList();
}

void TFR_PontKiosztas::NewPointGroup() {
    NewRecord();
    // Written after NewRecord, which empties the edits and would wipe the 0 if it came first.
    e_pont_id->setText(QStringLiteral("0"));
}

void TFR_PontKiosztas::SavePointGroup() {
    // The client list shows each client's group name, which a saved group may have changed, so it
    // is read again; after a refused save it stays as it is.
    if (SaveRecord())
        LoadClientList();
}

void TFR_PontKiosztas::AwardPoints() {
    // The rule is a snapshot of the edits taken before the service starts.
    AwardRule rule;
    rule.minimumPerWeek = WholeNumber(e_pont_min->text());
    rule.missable = WholeNumber(e_pont_kihagy->text());
    rule.decrease = cb_pont_csokkent->isChecked();
    rule.from = dt_tol->date();
    rule.to = dt_ig->date();
    // Qt keeps override cursors on a stack, so this call needs exactly one restore. The restore
    // comes before the outcome is handled, so that an error message is not shown under the wait
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LoyaltyService::Outcome outcome = Service().AwardPoints(rule);
    QApplication::restoreOverrideCursor();
    switch (outcome) {
    case LoyaltyService::Outcome::Nothing:
        // Ends without a message and without reading the client list again.
        return;
    case LoyaltyService::Outcome::Failed:
        F_Main->ShowDbError(Service().lastError());
        return;
    case LoyaltyService::Outcome::Awarded:
        LoadClientList();
        return;
    }
}

void TFR_PontKiosztas::FrameShown() {
    // Showing the frame before the program is ready or before an operator has logged in reads
    // nothing; each later showing reads both lists afresh.
    if (!F_Main->Ready || !F_Main->OperatorLoggedIn())
        return;
    LoadClientList();
    LoadPointGroups();
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_PontKiosztas_Butt::TFR_PontKiosztas_Butt()
    : TButtonFrameBase("TFR_PontKiosztas_Butt", "FR_PontKiosztas_Butt") {
    QGroupBox* g = CreateGroup("gb_pontmuv", QStringLiteral("[ Hűségpont műveletek ]"));
    sb_pontkiosztas_1 = AddKeyButton(1, "sb_pontkiosztas_1", QStringLiteral("F1 - Új csoport"),
                                     [](QObject*) { FR_PontKiosztas->NewPointGroup(); });
    sb_pontkiosztas_2 = AddKeyButton(2, "sb_pontkiosztas_2", QStringLiteral("F2 - Csoport mentése"),
                                     [](QObject*) { FR_PontKiosztas->SavePointGroup(); });
    // The award has a button but no key: it runs on a click only.
    sb_pontkiosztas_3 = SpeedButton(g, "sb_pontkiosztas_3", QStringLiteral("F3 - Pontok kiosztása"),
                                    QRect(5, 15 + 35 * 2, 160, 35));
    connect(sb_pontkiosztas_3, &QPushButton::clicked, this, [this] {
        if (sb_pontkiosztas_3->isEnabled())
            FR_PontKiosztas->AwardPoints();
    });
}
