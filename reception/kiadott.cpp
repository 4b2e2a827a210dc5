/*
 * Lists the items that are out, narrowed by client and product. A picked client or product puts
 * its id into one of two read-only id edits, whose textChanged runs Filter with both ids and so
 * replaces the rows of kiatQ and its grid. FrameShown starts from the current client of F_Main; F9
 * goes the other way and makes the row's holder the current client before the reception desk
 * opens. Since the desk binds its own grid to kiatQ, a Filter call from either side changes the
 * rows of both.
 */
#include "kiadott.h"

#include "controllerservice.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "gridfilter.h"
#include "main.h"
#include "oltozokulcs.h"
#include "termekek.h"
#include "users.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFR_kiadott* FR_kiadott = nullptr;
TFR_kiadott_but* FR_kiadott_but = nullptr;

TFR_kiadott::TFR_kiadott() : TFrameBase("TFR_kiadott", "FR_kiadott") {
    kiatQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    kiatQ->setObjectName(QStringLiteral("kiatQ"));

    p_kiadott_cim = ::Panel(this, "p_kiadott_cim", QStringLiteral("Kiadott termékek"), QRect(0, 0, 676, 20));
    gb_kiat = GroupBox(this, "gb_kiat", QStringLiteral("[ Kiadott termékek ]"), QRect(0, 22, 676, 624));
    dbg_kiat = DBGrid(gb_kiat, "dbg_kiat", QRect(4, 16, 402, 602));
    dbg_kiat->setDataSet(kiatQ);
    dbg_kiat->setColumns({{QStringLiteral("c_name"), QStringLiteral("Termék neve"), 130},
                          {QStringLiteral("kit_gyariszam"), QStringLiteral("Sorozatszám"), 80},
                          {QStringLiteral("kit_uid"), QStringLiteral("Ügyfél Id"), 50},
                          {QStringLiteral("nev"), QStringLiteral("Ügyfél neve"), 130}});
    const int E = 530;
    Label(gb_kiat, "lc_kiadott_ugyfel", QStringLiteral("Ügyfél :"), QRect(412, 21, 116, 16));
    e_kiadott_uid = Edit(gb_kiat, "e_kiadott_uid", QRect(E, 18, 36, 21));
    e_kiadott_uname = Edit(gb_kiat, "e_kiadott_uname", QRect(E + 38, 18, 102, 21));
    Label(gb_kiat, "lc_kiadott_cikk", QStringLiteral("Cikk :"), QRect(412, 45, 116, 16));
    e_kiadott_cid = Edit(gb_kiat, "e_kiadott_cid", QRect(E, 42, 36, 21));
    e_kiadott_cname = Edit(gb_kiat, "e_kiadott_cname", QRect(E + 38, 42, 102, 21));
    // Read-only stops typing, so these texts change through setText; keys pressed in the two name
    // edits reach the pickers through the event filter.
    for (QLineEdit* e : {e_kiadott_uid, e_kiadott_uname, e_kiadott_cid, e_kiadott_cname}) {
        e->setReadOnly(true);
        SetShowsData(e);
        e->installEventFilter(this);
    }
    connect(e_kiadott_uid, &QLineEdit::textChanged, this, &TFR_kiadott::e_kiadott_uidChange);
    connect(e_kiadott_cid, &QLineEdit::textChanged, this, &TFR_kiadott::e_kiadott_cidChange);
}

// Each id is bound twice, once to compare and once to switch its condition off. Filter(12, 0)
// binds 12, 12, 0, 0: the first bracket keeps the rows of client 12, the second holds for every
// row through 0 = 0. The left joins keep a lent row whose product or client record is missing, and
// ifnull is needed because concat gives NULL as soon as one part is NULL.
Sql TFR_kiadott::FilterSql(int clientId, int productId) {
    return Sql(QStringLiteral("select c_name, kit_gyariszam, kit_uid, "
                              "concat(ifnull(u_vezeteknev, ''), ' ', ifnull(u_keresztnev, '')) as nev "
                              "from kv_kiadott_termekek left join kv_cikk on c_id = kit_cikk "
                              "left join kv_users on u_id = kit_uid "
                              "where (kit_uid = ? or ? = 0) and (kit_cikk = ? or ? = 0)"),
               {clientId, clientId, productId, productId});
}

bool TFR_kiadott::Filter(int clientId, int productId) {
    // SqlRun takes its statement from F_Main->SqlText, which other screens fill too, so it is set
    // right before the run.
    F_Main->SqlText = FilterSql(clientId, productId);
    return F_Main->SqlRun(kiatQ);
}

void TFR_kiadott::e_kiadott_uidChange() {
    // Both ids are passed again because Filter replaces the whole select; a 0 for the product here
    // would drop that narrowing.
    Filter(EditNumber(e_kiadott_uid->text()), EditNumber(e_kiadott_cid->text()));
}

void TFR_kiadott::e_kiadott_cidChange() {
    Filter(EditNumber(e_kiadott_uid->text()), EditNumber(e_kiadott_cid->text()));
}

void TFR_kiadott::FrameShown() {
    // Refreshed first: when the client is the one already in the edit, the setText below emits no
    // textChanged and would not reload the list.
    if (F_Main->Ready && kiatQ->isOpen()) {
        QString err;
        if (!kiatQ->refresh(&err))
            F_Main->ShowDbError(err);
    }
    // The current client's items: his name, then his id, which narrows the list.
    const int client = F_Main->CurrentClientId;
    e_kiadott_uname->setText(client != 0 && FR_users ? FR_users->GetClientName(client) : QString());
    e_kiadott_uid->setText(QString::number(client));
    e_kiadott_uname->setFocus();
}

bool TFR_kiadott::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == e_kiadott_uid)
            e_kiadott_uname->setFocus();
        else if (watched == e_kiadott_cid)
            e_kiadott_cname->setFocus();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == e_kiadott_uname)
            return ClientNameKey(e_kiadott_uname, e_kiadott_uid, key);
        if (watched == e_kiadott_cname && FR_termekek) {
            // The picker's columns are kept in F_Main and shared, so the former ones are cleared
            // before these are added.
            F_Main->ClearQuickFields();
            F_Main->SetQuickFilter(QStringLiteral("c_kategoria=3"));
            F_Main->AddQuickField(QStringLiteral("c_id"), 30, true);
            F_Main->AddQuickField(QStringLiteral("c_name"), 150, true);
            return F_Main->QuickLocateKey(FR_termekek->cikkQ, e_kiadott_cname, e_kiadott_cid, key,
                                          QStringLiteral("c_id"), QStringLiteral("c_name"));
        }
    }
    return TFrameBase::eventFilter(watched, event);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_kiadott_but::TFR_kiadott_but() : TButtonFrameBase("TFR_kiadott_but", "FR_kiadott_but") {
    CreateGroup("gb_kitemuv", QStringLiteral("[ Kiadott termék műveletek ]"));
    sb_kite_1 = AddKeyButton(1, "sb_kite_1", QStringLiteral("F1 - Keresés"),
                             [](QObject*) { FR_filter->ToggleForGrid(FR_kiadott->dbg_kiat); });
    sb_kite_9 = AddKeyButton(9, "sb_kite_9", QStringLiteral("F9 - Ügyfél műveletek"), [](QObject*) {
        DataSet* q = FR_kiadott->kiatQ;
        // Without a current row the desk still opens, but the current client stays as it was.
        if (q->isOpen() && q->recNo() >= 0 && q->recordCount() > 0) {
            F_Main->CurrentClientId = q->toInt(QStringLiteral("kit_uid"));
            F_Main->CurrentClientIdText = QString::number(F_Main->CurrentClientId);
        }
        ShowReceptionDesk();
    });
}
