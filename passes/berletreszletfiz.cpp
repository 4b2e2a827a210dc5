/*
 * Takes instalments for passes through three lists that hang on one another: clients, the passes
 * of the current client and the payments of the current pass. Each loader ends by running the one
 * below it, and a cursor move in the upper two lists starts the chain from there, so the lower
 * lists follow. F1 pays the entered amount for the current pass and moves on to the next row of
 * clients. Independently of the screen being visible, the constructor hooks a step into the main
 * timer that checks the instalment day on the configured workstation.
 */
#include "berletreszletfiz.h"

#include "berletkezeles.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "main.h"
#include "maintimer.h"
#include "passsale.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

TFR_BerletReszletfiz* FR_BerletReszletfiz = nullptr;
TFR_BerletReszletfiz_Butt* FR_BerletReszletfiz_Butt = nullptr;

namespace {
// The order of the main timer's instalment step among the registered steps.
constexpr int InstalmentStep = 3;
} // namespace

// True on even ticks only: 2, 4 and 6 pass, 1 and 3 do not. Tick 0 needs its own test because 0 %
// 2 is 0 as well. The names are compared exactly, including case, so the check runs only where the
// configured name matches.
bool InstalmentCheckDue(int tickCount, const QString& instalmentWorkstation, const QString& workstation,
                        bool active) {
    return tickCount != 0 && tickCount % 2 == 0 && active && instalmentWorkstation == workstation;
}

TFR_BerletReszletfiz::TFR_BerletReszletfiz() : TFrameBase("TFR_BerletReszletfiz", "FR_BerletReszletfiz") {
    usersQ = ScreenList(this, "usersQ", "u_id");
    berletekQ = ScreenList(this, "berletekQ", "b_id");
    reszletekQ = ScreenList(this, "reszletekQ", "rf_ptetelid");
    ::Panel(this, "p_rf_cim", QStringLiteral("Részletfizetés"), QRect(0, 0, 676, 20));
    dbg_users = DBGrid(this, "dbg_users", QRect(1, 22, 673, 200));
    dbg_users->setDataSet(usersQ);
    dbg_users->setColumns({{QStringLiteral("u_id"), QStringLiteral("Id"), 50},
                           {QStringLiteral("u_name"), QStringLiteral("Név"), 250},
                           {QStringLiteral("u_szamlaszam"), QStringLiteral("Számlaszám"), 200}});
    dbg_berletek = DBGrid(this, "dbg_rf_berletek", QRect(1, 226, 673, 180));
    dbg_berletek->setDataSet(berletekQ);
    dbg_berletek->setColumns({{QStringLiteral("b_id"), QStringLiteral("Id"), 50},
                              {QStringLiteral("bm_name"), QStringLiteral("Bérlet"), 180},
                              {QStringLiteral("b_tol"), QStringLiteral("Től"), 80},
                              {QStringLiteral("b_ig"), QStringLiteral("Ig"), 80},
                              {QStringLiteral("b_reszlet_date"), QStringLiteral("Utolsó részlet"), 100},
                              {QStringLiteral("b_aktiv"), QStringLiteral("Aktív"), 50},
                              {QStringLiteral("bm_reszlet_ar"), QStringLiteral("Részlet"), 80}});
    Label(this, "lc_rf_osszeg", QStringLiteral("Összeg :"), QRect(4, 413, 60, 16));
    e_rf_osszeg = Edit(this, "e_rf_osszeg", QRect(70, 410, 100, 21));
    dbg_reszletek = DBGrid(this, "dbg_reszletek", QRect(1, 436, 673, 210));
    dbg_reszletek->setDataSet(reszletekQ);
    dbg_reszletek->setColumns({{QStringLiteral("rf_ptetelid"), QStringLiteral("Tétel"), 60},
                               {QStringLiteral("pt_date"), QStringLiteral("Dátum"), 140},
                               {QStringLiteral("pt_login"), QStringLiteral("Login"), 100},
                               {QStringLiteral("pt_cash"), QStringLiteral("Összeg"), 90, true, 2}});
    connect(usersQ, &DataSet::afterScroll, this, [this] { LoadPasses(); });
    connect(berletekQ, &DataSet::afterScroll, this, [this] { LoadInstalments(); });

    // The step goes through the globals and tests them at each tick, so it does nothing while the
    // frame or main window is missing or nobody is logged in.
    RegisterTimerStep(InstalmentStep, [](int count) {
        if (FR_BerletReszletfiz && F_Main && F_Main->OperatorLoggedIn() &&
            InstalmentCheckDue(count, F_Main->InstalmentWorkstation, F_Main->WorkstationName,
                               F_Main->InstalmentActive))
            FR_BerletReszletfiz->CheckInstalmentDay();
    });
}

// Puts an empty function in the step's place, so that the timer does not call into a deleted
// frame.
TFR_BerletReszletfiz::~TFR_BerletReszletfiz() {
    RegisterTimerStep(InstalmentStep, {});
}

void TFR_BerletReszletfiz::LoadClients() {
    QString err;
    // The join yields a row per pass with a b_reszlet_date, so a client with two such passes is
    // listed twice. CONCAT gives NULL as soon as one part is NULL; IFNULL keeps the half of the
    // name that exists.
    SqlSelect(usersQ,
              Sql(QStringLiteral(
                  "SELECT u.u_id, CONCAT(IFNULL(u.u_vezeteknev, ''), ' ', IFNULL(u.u_keresztnev, '')) "
                  "AS u_name, u.u_szamlaszam, b.b_id FROM kv_users u JOIN kv_berletek b ON b.b_user = "
                  "u.u_id AND b.b_reszlet_date <> 0 ORDER BY u.u_vezeteknev, u.u_keresztnev, b.b_id")),
              err);
    ShowDbErrorText(err);
    // Called directly, so that the lower lists are also refreshed when no client was found and no
    // scroll event comes.
    LoadPasses();
}

void TFR_BerletReszletfiz::LoadPasses() {
    // Client 0 stands for none. The query still runs, so that the passes of the previous client do
    // not stay in the grid.
    const int client = usersQ->isOpen() && !usersQ->isEmpty() ? usersQ->toInt(QStringLiteral("u_id")) : 0;
    QString err;
    SqlSelect(
        berletekQ,
        Sql(QStringLiteral("SELECT b.b_id, m.bm_name, b.b_tol, b.b_ig, b.b_reszlet_date, b.b_aktiv, "
                           "m.bm_reszlet_ar FROM kv_berletek b JOIN kv_berletmintak m ON m.bm_id = b.b_minta "
                           "WHERE b.b_user = ? AND m.bm_reszlet = 1 ORDER BY b.b_tol DESC, b.b_id DESC"),
            {client}),
        err);
    ShowDbErrorText(err);
    LoadInstalments();
}

void TFR_BerletReszletfiz::LoadInstalments() {
    const bool pass = berletekQ->isOpen() && !berletekQ->isEmpty();
    // The template's instalment price is offered as the amount. It can be changed before paying,
    // but moving to another pass replaces it.
    e_rf_osszeg->setText(pass ? berletekQ->str(QStringLiteral("bm_reszlet_ar")) : QString());
    QString err;
    // The LEFT JOIN keeps an instalment whose kv_ptetel row is missing; its date, login and amount
    // are then empty.
    SqlSelect(
        reszletekQ,
        Sql(QStringLiteral("SELECT r.rf_ptetelid, p.pt_date, p.pt_login, p.pt_cash FROM kv_reszlet_fiz r "
                           "LEFT JOIN kv_ptetel p ON p.pt_id = r.rf_ptetelid WHERE r.rf_berletid = ? "
                           "ORDER BY r.rf_id DESC"),
            {pass ? berletekQ->toInt(QStringLiteral("b_id")) : 0}),
        err);
    ShowDbErrorText(err);
}

void TFR_BerletReszletfiz::PayInstalment() {
    if (!berletekQ->isOpen() || berletekQ->isEmpty())
        return;
    const int client = usersQ->toInt(QStringLiteral("u_id"));
    const int pass = berletekQ->toInt(QStringLiteral("b_id"));
    bool whole = false;
    // Whole amounts only: "5000" is read as 5000, while "5000.5" or "5 000" fails to parse and 0
    // goes to the sale, which decides on the outcome.
    const qlonglong amount = e_rf_osszeg->text().trimmed().toLongLong(&whole);
    PassSale sale(*F_Main->DB, CurrentDesk());
    const PassOutcome out = sale.PayInstalment(client, pass, Money::fromInt(whole ? amount : 0));
    if (!out.ok) {
        // The last argument tells AddMessage whether it gets a text key or finished text. The
        // success message below is put together here, so it passes false too.
        if (!out.messageKey.isEmpty())
            F_Main->AddMessage(out.messageKey, 0, true);
        else
            F_Main->AddMessage(out.error, 3, false);
        return;
    }
    // units() counts in steps of 1 / Money::Scale; the integer division gives whole currency and
    // drops a fraction. The Hungarian locale groups the digits the same way on each machine.
    F_Main->AddMessage(F_Main->GetLngText(QStringLiteral("rf_fizetve")) + QLatin1Char(' ') +
                           QLocale(QLocale::Hungarian).toString(qlonglong(out.price.units() / Money::Scale)) +
                           QLatin1Char(' ') + F_Main->GetLngText(QStringLiteral("penznem")),
                       1, false);
    // On to the next client.
    const int row = usersQ->recNo();
    // Events stay off during the refresh and the move, so the passes are loaded once, by the call
    // at the end.
    usersQ->setAfterScrollEnabled(false);
    usersQ->refresh();
    // Rows count from 0: with five clients, row 1 moves to 2, and row 4 stays at qMin(5, 4) = 4.
    // The count is taken after the refresh, as the list may have become shorter.
    usersQ->moveTo(qMin(row + 1, usersQ->recordCount() - 1));
    usersQ->setAfterScrollEnabled(true);
    LoadPasses();
}

// Started by the timer without a user action, so success stays silent and only an error is
// reported. The instalment day is read from F_Main at each call, so a changed setting counts from
// the next check.
void TFR_BerletReszletfiz::CheckInstalmentDay() {
    PassSale sale(*F_Main->DB, CurrentDesk());
    QString error;
    if (!sale.CheckInstalmentDay(Clock::today(), F_Main->InstalmentDay, nullptr, &error))
        F_Main->AddMessage(error, 3, false);
}

// Each showing reads the clients again, which refills the lower lists as well; without an operator
// nothing is queried.
void TFR_BerletReszletfiz::FrameShown() {
    if (F_Main->OperatorLoggedIn())
        LoadClients();
}

TFR_BerletReszletfiz_Butt::TFR_BerletReszletfiz_Butt()
    : TButtonFrameBase("TFR_BerletReszletfiz_Butt", "FR_BerletReszletfiz_Butt") {
    CreateGroup("gb_rfmuv", QStringLiteral("[ Részletfizetés ]"));
    // No question is asked before the payment; the key books the amount in the field straight
    // away.
    sb_rf1 = AddKeyButton(1, "sb_rf1", QStringLiteral("F1 - Fizetés"),
                          [](QObject*) { FR_BerletReszletfiz->PayInstalment(); });
    sb_rf12 = AddKeyButton(12, "sb_rf12", QStringLiteral("F12 - Vissza"), [](QObject*) {
        // Set before the switch, so that the pass screen already finds the flag cleared when it is
        // shown.
        FR_berletkezeles->FromReception = false;
        F_Main->ShowFrames(FR_berletkezeles, FR_berletkezelesbutt);
    });
}
