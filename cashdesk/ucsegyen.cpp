/*
 * Shows one client group's balance and books payments into it. The text of the group id edit
 * drives the screen: a change runs ShowGroupBalance, which reloads both lists, fetches the stored
 * balance, sums the lists and then refreshes the labels. RegisterId follows the register id edit
 * in the same way and is the register that PayGroupBalance books on. After a booking attempt the
 * group is loaded again, so what is shown comes from the database and not from arithmetic done
 * here. The button frame only switches to other frames.
 */
#include "ucsegyen.h"

#include "clientutil.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "fizbutt.h"
#include "forms.h"
#include "hulocale.h"
#include "main.h"
#include "pickers.h"
#include "ugyfelcsop.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

TFR_ucsegyen* FR_ucsegyen = nullptr;
TFR_ucsegyen_butt* FR_ucsegyen_butt = nullptr;

TFR_ucsegyen::TFR_ucsegyen() : TFrameBase("TFR_ucsegyen", "FR_ucsegyen") {
    p_ucsegyen =
        ::Panel(this, "p_ucsegyen", QStringLiteral("Ügyfélcsoportos egyenleg"), QRect(0, 0, 676, 20));

    gb_ucse = GroupBox(this, "gb_ucse", QStringLiteral("[ Ügyfélcsoport ]"), QRect(2, 22, 672, 106));
    Label(gb_ucse, "l_ucse_ucs", QStringLiteral("Csoport :"), QRect(8, 21, 80, 16));
    e_ucse_ucsid = Edit(gb_ucse, "e_ucse_ucsid", QRect(90, 18, 50, 21));
    e_ucse_ucsid->setReadOnly(true);
    e_ucse_ucsname = Edit(gb_ucse, "e_ucse_ucsname", QRect(142, 18, 320, 21));
    Label(gb_ucse, "l_ucse_egyen", QStringLiteral("Egyenleg :"), QRect(470, 21, 70, 16));
    s_ucse_egyen = StaticText(gb_ucse, "s_ucse_egyen", QString(), QRect(542, 18, 120, 21));
    s_ucse_egyen->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label(gb_ucse, "l_ucse_penz", QStringLiteral("Pénztár :"), QRect(8, 49, 80, 16));
    e_ucse_penzid = Edit(gb_ucse, "e_ucse_penzid", QRect(90, 46, 50, 21));
    e_ucse_penzid->setReadOnly(true);
    e_ucse_penzname = Edit(gb_ucse, "e_ucse_penzname", QRect(142, 46, 320, 21));
    Label(gb_ucse, "l_ucse_fizet", QStringLiteral("Befizetés :"), QRect(8, 77, 80, 16));
    e_ucse_fizet = Edit(gb_ucse, "e_ucse_fizet", QRect(90, 74, 120, 21));
    e_ucse_fizet->setAlignment(Qt::AlignRight);
    Label(gb_ucse, "l_ucse_huf", QStringLiteral("( HUF )"), QRect(214, 77, 50, 16));

    gb_ucsepenztar =
        GroupBox(this, "gb_ucsepenztar", QStringLiteral("[ Befizetések ]"), QRect(2, 130, 672, 210));
    // The connection may be null here, because both loaders set it again before they run a query.
    // The screen can therefore be built before the main form exists.
    ucse_penztarQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    ucse_penztarQ->setObjectName(QStringLiteral("ucse_penztarQ"));
    ucse_penztarQ->setKeyField(QStringLiteral("pt_id"));
    dbg_ucsepenztar = DBGrid(gb_ucsepenztar, "dbg_ucsepenztar", QRect(6, 16, 660, 166));
    dbg_ucsepenztar->setDataSet(ucse_penztarQ);
    dbg_ucsepenztar->setColumns({{QStringLiteral("datum"), QStringLiteral("Dátum"), 80},
                                 {QStringLiteral("ido"), QStringLiteral("Időpont"), 60},
                                 {QStringLiteral("pt_cash"), QStringLiteral("Pénzösszeg"), 100, true, 2},
                                 {QStringLiteral("pt_login"), QStringLiteral("Átvette"), 100}});
    kv_ucse_penztar = StaticText(gb_ucsepenztar, "kv_ucse_penztar", QString(), QRect(506, 186, 160, 16));
    kv_ucse_penztar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    gb_ucseberlet = GroupBox(this, "gb_ucseberlet", QStringLiteral("[ Egyenlegből vett bérletek ]"),
                             QRect(2, 342, 672, 270));
    ucse_berletQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    ucse_berletQ->setObjectName(QStringLiteral("ucse_berletQ"));
    ucse_berletQ->setKeyField(QStringLiteral("b_id"));
    dbg_ucseberlet = DBGrid(gb_ucseberlet, "dbg_ucseberlet", QRect(6, 16, 660, 226));
    dbg_ucseberlet->setDataSet(ucse_berletQ);
    dbg_ucseberlet->setColumns({{QStringLiteral("b_id"), QStringLiteral("B. Id"), 50},
                                {QStringLiteral("bm_name"), QStringLiteral("Bérlet"), 120},
                                {QStringLiteral("u_id"), QStringLiteral("Ügyfél Id."), 60},
                                {QStringLiteral("name"), QStringLiteral("Ügyfél"), 130},
                                {QStringLiteral("b_brutto"), QStringLiteral("Összeg"), 80, true, 2},
                                {QStringLiteral("datum"), QStringLiteral("Dátum"), 70},
                                {QStringLiteral("ido"), QStringLiteral("Időpont"), 50},
                                {QStringLiteral("b_login"), QStringLiteral("Átvette"), 80}});
    kv_ucse_berlet = StaticText(gb_ucseberlet, "kv_ucse_berlet", QString(), QRect(506, 246, 160, 16));
    kv_ucse_berlet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Label(this, "l_ucse_ossz", QStringLiteral("Számolt végösszesen :"), QRect(346, 620, 180, 16));
    kv_ucse_ossz = StaticText(this, "kv_ucse_ossz", QString(), QRect(530, 620, 140, 16));
    kv_ucse_ossz->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // QLineEdit emits textChanged only when the text differs, so writing the id that is already
    // shown loads nothing. A caller that wants a fresh load has to change the text in between, for
    // example from "7" to "0" and back to "7".
    connect(e_ucse_ucsid, &QLineEdit::textChanged, this,
            [this] { ShowGroupBalance(WholeNumber(e_ucse_ucsid->text())); });
    connect(e_ucse_penzid, &QLineEdit::textChanged, this, &TFR_ucsegyen::registerChanged);
    // The filter sees the keys of the two name edits before the edits do, so a lookup in keyDown
    // can take a key for itself.
    e_ucse_ucsname->installEventFilter(this);
    e_ucse_penzname->installEventFilter(this);
    if (F_Main) {
        // With the signal blocked, registerChanged and its register check do not run during
        // construction. RegisterId therefore has to be set by hand below.
        QSignalBlocker block(e_ucse_penzid);
        e_ucse_penzid->setText(QString::number(F_Main->RegisterId));
        e_ucse_penzname->setText(F_Main->RegisterName);
        RegisterId = F_Main->RegisterId;
    }
}

// ---- The group ----------------------------------------------------------------------------------------

bool TFR_ucsegyen::LoadGroupPayIns(int groupId) {
    // Needs F_Main, which ShowGroupBalance checks before it calls either loader.
    ucse_penztarQ->setConnection(F_Main->DB);
    F_Main->SqlText = GroupBalanceLists::PayInsSql(groupId);
    return F_Main->SqlRun(ucse_penztarQ);
}

bool TFR_ucsegyen::LoadGroupPasses(int groupId) {
    ucse_berletQ->setConnection(F_Main->DB);
    // SqlText is one field of the main form used by both loaders, so it must be filled right
    // before SqlRun, with no other query in between.
    F_Main->SqlText = GroupBalanceLists::PassesSql(groupId);
    return F_Main->SqlRun(ucse_berletQ);
}

// Without a main form or a database this returns early and leaves the former lists and totals on
// the screen.
void TFR_ucsegyen::ShowGroupBalance(int groupId) {
    if (!F_Main || !F_Main->DB)
        return;
    if (groupId == 0) {
        // Group 0 stands for no group: closing the lists removes the rows of the previous group,
        // and no query is run.
        ucse_penztarQ->close();
        ucse_berletQ->close();
        StoredBalance = Money();
    } else {
        // The loaders' answers are not used, since a group without pay-ins or passes is still a
        // valid one to show.
        LoadGroupPayIns(groupId);
        LoadGroupPasses(groupId);
        // The stored balance is asked from the group screen's object. While that object does not
        // exist, the balance is shown as zero.
        StoredBalance = FR_ugyfelcsop ? FR_ugyfelcsop->GetGroupBalance(groupId) : Money();
    }
    // The sums are taken from the data sets themselves, so this must come after both lists were
    // loaded or closed.
    Sums = GroupBalanceLists::Sum(ucse_penztarQ, ucse_berletQ);
    showTotals();
}

// The stored balance and the computed total come from different sources, GetGroupBalance and the
// two lists. Both are shown side by side, and nothing here compares them or corrects one by the
// other.
void TFR_ucsegyen::showTotals() {
    s_ucse_egyen->setText(HuAmount(StoredBalance));
    kv_ucse_penztar->setText(HuAmount(Sums.payIns));
    kv_ucse_berlet->setText(HuAmount(Sums.passes));
    kv_ucse_ossz->setText(HuAmount(Sums.computed()));
}

// Needs the main form and its open database. The amount and the kind are passed on unchecked, and
// a refusal comes back in the outcome.
void TFR_ucsegyen::PayGroupBalance(int groupId, Money amount, int kind) {
    BalancePayments payments(*F_Main->DB, CurrentDesk());
    const BalanceOutcome done = payments.PayGroupBalance(groupId, RegisterId, amount, kind);
    if (!done.ok) {
        // A failure with a message key is reported as a message in the interface language's texts;
        // without a key, the database error is shown instead.
        if (!done.messageKey.isEmpty())
            F_Main->AddMessage(done.messageKey, 0, true);
        else
            F_Main->ShowDbError(done.error);
    }
    // Paid or not, the group as the database holds it now; the pay-in edit keeps its amount.
    ShowGroupBalance(groupId);
}

// ---- Showing the screen and the register ------------------------------------------------------------

void TFR_ucsegyen::FrameShown() {
    // Each showing puts the screen back on the main form's register, so a register picked here
    // earlier does not last. The group id is not touched.
    if (!F_Main)
        return;
    {
        // Blocked so that merely showing the screen does not start the register check in
        // registerChanged.
        QSignalBlocker block(e_ucse_penzid);
        e_ucse_penzid->setText(QString::number(F_Main->RegisterId));
    }
    e_ucse_penzname->setText(F_Main->RegisterName);
    RegisterId = F_Main->RegisterId;
}

// RegisterId takes the new value before the check, and nothing here takes it back afterwards. The
// check runs only with an operator logged in, and gets the name that the name edit holds at that
// moment.
void TFR_ucsegyen::registerChanged() {
    RegisterId = WholeNumber(e_ucse_penzid->text());
    if (F_Main && F_Main->OperatorLoggedIn())
        RegisterOpenOrHandedOver(RegisterId, e_ucse_penzname->text());
}

bool TFR_ucsegyen::eventFilter(QObject* watched, QEvent* event) {
    // The cast is valid because Qt delivers KeyPress as a QKeyEvent. Returning true stops the key
    // from reaching the edit.
    if (event->type() == QEvent::KeyPress && keyDown(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return TFrameBase::eventFilter(watched, event);
}

bool TFR_ucsegyen::keyDown(QObject* watched, QKeyEvent* e) {
    TF_Main* m = F_Main;
    if (!m)
        return false;
    // A new id written into e_ucse_penzid by the picker reaches RegisterId through
    // registerChanged.
    if (watched == e_ucse_penzname)
        return RegisterPickerKey(e_ucse_penzname, e_ucse_penzid, e);
    if (watched == e_ucse_ucsname && FR_ugyfelcsop) {
        // The quick field list belongs to the main form, so it is emptied first; otherwise columns
        // from an earlier lookup could remain in this one.
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("ucs_id"), 30, true);
        m->AddQuickField(QStringLiteral("ucs_csoport"), 150, true);
        // The lookup is given both edits. An id it writes into e_ucse_ucsid loads that group
        // through the textChanged connection, so no load is called here.
        return m->QuickLocateKey(FR_ugyfelcsop->ucsopQ, e_ucse_ucsname, e_ucse_ucsid, e,
                                 QStringLiteral("ucs_id"), QStringLiteral("ucs_csoport"));
    }
    // Other keys and other widgets go on to their normal handling.
    return false;
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_ucsegyen_butt::TFR_ucsegyen_butt() : TButtonFrameBase("TFR_ucsegyen_butt", "FR_ucsegyen_butt") {
    CreateGroup("gb_ucsemuv", QStringLiteral("[ Ügyfélcsoportos egyenleg ]"));
    sb_ucse1 = AddPlainButton(1, "sb_ucse1");
    sb_ucse2 = AddPlainButton(2, "sb_ucse2");
    sb_ucse3 = AddPlainButton(3, "sb_ucse3");
    sb_ucse4 = AddPlainButton(4, "sb_ucse4");
    sb_ucse5 = AddPlainButton(5, "sb_ucse5");
    // The target frames are looked up when the key is pressed, not when the button is made, so the
    // order in which the forms are created does not matter.
    sb_ucse6 = AddKeyButton(6, "sb_ucse6", QStringLiteral("F6 - Ügyfélcsoportok"), [](QObject*) {
        F_Main->ShowFrames(FR_ugyfelcsop, FindForm(QStringLiteral("FR_ugyfelcsopbutt")));
    });
    sb_ucse7 = AddPlainButton(7, "sb_ucse7");
    sb_ucse8 = AddPlainButton(8, "sb_ucse8");
    sb_ucse9 = AddPlainButton(9, "sb_ucse9");
    sb_ucse10 = AddPlainButton(10, "sb_ucse10");
    sb_ucse11 = AddPlainButton(11, "sb_ucse11");
    // Only a button frame is passed, the one with the payment keys; the first argument names no
    // screen frame.
    sb_ucse12 = AddKeyButton(12, "sb_ucse12", QStringLiteral("F12 - Fizetés"),
                             [](QObject*) { F_Main->ShowFrames(nullptr, FR_ucsegyfiz_butt); });
}
