/*
 * Shows a client's balance with the five lists of movements behind it, takes payments to the
 * balance and reverses them. The id edits drive the screen: a change of the client id runs
 * clientChanged, which loads lists, client data and photo, and a change of the register id runs
 * registerChanged, which tests that the register is open. ListedClient remembers whose rows the
 * lists hold, and this can differ from the id in the edit. Payments and reversals go through
 * BalancePayments, after which the screen is brought up to date. The button frame calls the screen
 * through the global FR_tartozasok.
 */
#include "tartozasok.h"

#include "cashlist.h"
#include "clientutil.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "fizbutt.h"
#include "forms.h"
#include "hulocale.h"
#include "main.h"
#include "penztar.h"
#include "pickers.h"
#include "pzaras.h"
#include "rowcolors.h"
#include "users.h"
#include "vegyesfiz.h"

#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>

TFR_tartozasok* FR_tartozasok = nullptr;
TFR_tartozasokbutt* FR_tartozasokbutt = nullptr;

// State 1 gives red and 2 yellow. Any other state gives an invalid colour, which RowColorDelegate
// takes as the grid's own.
QColor PassStateColor(int state) {
    if (state == 1)
        return QColor(255, 0, 0);
    if (state == 2)
        return QColor(255, 255, 0);
    return QColor();
}

namespace {
const QColor CreditColor(0, 128, 0); // green
const QColor DebtColor(128, 0, 0);   // dark red

// A list of the screen in a group box of its own, with its sum under it.
DbGrid* listBox(QWidget* parent, QGroupBox*& box, const char* boxName, const QString& title, const QRect& r,
                const char* gridName, DataSet*& query, const char* queryName, QLabel*& sum,
                const char* sumName, const QList<DataSetModel::Column>& columns) {
    // The box, the query and the sum label are handed back through the reference parameters, so
    // the caller's members are set here and only the grid is returned. The query belongs to the
    // screen, the grid and the label to the box.
    box = GroupBox(parent, boxName, title, r);
    query = new DataSet(F_Main ? F_Main->DB : nullptr, parent);
    query->setObjectName(QString::fromLatin1(queryName));
    // Leaves room for the sum under the grid: a box of 334 by 154 gets a grid of 322 by 114 that
    // ends at 130, and the sum starts at 132.
    DbGrid* grid = DBGrid(box, gridName, QRect(6, 16, r.width() - 12, r.height() - 40));
    grid->setDataSet(query);
    grid->setColumns(columns);
    sum = StaticText(box, sumName, QString(), QRect(r.width() - 166, r.height() - 22, 160, 16));
    sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return grid;
}
} // namespace

TFR_tartozasok::TFR_tartozasok() : TFrameBase("TFR_tartozasok", "FR_tartozasok") {
    p_tartozasok = ::Panel(this, "p_tartozasok", QStringLiteral("Tartozások"), QRect(0, 0, 676, 20));

    gb_tart_ugyfel = GroupBox(this, "gb_tart_ugyfel", QStringLiteral("[ Ügyfél ]"), QRect(2, 22, 672, 150));
    QGroupBox* g = gb_tart_ugyfel;
    Label(g, "l_tart_ugyfel", QStringLiteral("Ügyfél :"), QRect(8, 21, 80, 16));
    e_tartozas_uid = Edit(g, "e_tartozas_uid", QRect(90, 18, 50, 21));
    e_tartozas_uid->setReadOnly(true);
    e_tartozas_uname = Edit(g, "e_tartozas_uname", QRect(142, 18, 320, 21));
    Label(g, "l_tart_cim", QStringLiteral("Cím :"), QRect(8, 45, 80, 16));
    e_tartcim = Edit(g, "e_tartcim", QRect(90, 42, 372, 21));
    e_tartcim->setReadOnly(true);
    Label(g, "l_tart_vonal", QStringLiteral("Vonalkód :"), QRect(8, 69, 80, 16));
    e_tart_vonal = Edit(g, "e_tart_vonal", QRect(90, 66, 120, 21));
    e_tart_vonal->setReadOnly(true);
    l_tartvonalkod = Label(g, "l_tartvonalkod", QString(), QRect(216, 66, 246, 21));
    Label(g, "l_tart_egyenleg", QStringLiteral("Egyenleg :"), QRect(8, 93, 80, 16));
    e_tartozas_egyenleg = Edit(g, "e_tartozas_egyenleg", QRect(90, 90, 120, 21));
    e_tartozas_egyenleg->setReadOnly(true);
    e_tartozas_egyenleg->setAlignment(Qt::AlignRight);
    Label(g, "l_tart_befizet", QStringLiteral("Befizetés :"), QRect(222, 93, 70, 16));
    e_tartozas_befizet = Edit(g, "e_tartozas_befizet", QRect(294, 90, 120, 21));
    e_tartozas_befizet->setAlignment(Qt::AlignRight);
    Label(g, "l_tart_huf", QStringLiteral("( HUF )"), QRect(418, 93, 44, 16));
    Label(g, "l_tart_penz", QStringLiteral("Pénztár :"), QRect(8, 121, 80, 16));
    e_tart_penz = Edit(g, "e_tart_penz", QRect(90, 118, 50, 21));
    e_tart_penz->setReadOnly(true);
    e_tart_penz_name = Edit(g, "e_tart_penz_name", QRect(142, 118, 320, 21));
    i_tart_arckep = Image(g, "i_tart_arckep", QRect(500, 16, 160, 120));
    i_tart_arckep->setScaledContents(true);

    const int w = 334;
    dbg_ = listBox(this, gb_tart_penz, "gb_tart_penz", QStringLiteral("[ Egyenleg mozgások ]"),
                   QRect(2, 174, w, 154), "dbg_", uepenzQ, "uepenzQ", kv_penzsum, "kv_penzsum",
                   {{QStringLiteral("pt_id"), QStringLiteral("Id"), 50},
                    {QStringLiteral("datum"), QStringLiteral("Dátum"), 70},
                    {QStringLiteral("ido"), QStringLiteral("Idő"), 40},
                    {QStringLiteral("o"), QStringLiteral("Összeg"), 80, true, 2},
                    {QStringLiteral("pt_login"), QStringLiteral("Átvette"), 70}});
    dbg_bufv = listBox(this, gb_tart_bufv, "gb_tart_bufv", QStringLiteral("[ Visszaforgatott büfé ]"),
                       QRect(340, 174, w, 154), "dbg_bufv", bufvQ, "bufvQ", kv_bufvsum, "kv_bufvsum",
                       {{QStringLiteral("bh_id"), QStringLiteral("Id"), 50},
                        {QStringLiteral("datum"), QStringLiteral("Dátum"), 70},
                        {QStringLiteral("ido"), QStringLiteral("Idő"), 40},
                        {QStringLiteral("o"), QStringLiteral("Összeg"), 80, true, 2},
                        {QStringLiteral("bh_login"), QStringLiteral("Eladó"), 70}});
    DBGrid2 = listBox(this, gb_tart_buf, "gb_tart_buf", QStringLiteral("[ Egyenlegből büfé ]"),
                      QRect(2, 330, w, 154), "DBGrid2", bufQ, "bufQ", kv_bufsum, "kv_bufsum",
                      {{QStringLiteral("bh_id"), QStringLiteral("Id"), 50},
                       {QStringLiteral("datum"), QStringLiteral("Dátum"), 70},
                       {QStringLiteral("ido"), QStringLiteral("Idő"), 40},
                       {QStringLiteral("o"), QStringLiteral("Összeg"), 80, true, 2},
                       {QStringLiteral("bh_login"), QStringLiteral("Eladó"), 70}});
    DBGrid3 = listBox(this, gb_tart_berlv, "gb_tart_berlv", QStringLiteral("[ Visszaforgatott bérlet ]"),
                      QRect(340, 330, w, 154), "DBGrid3", berlvQ, "berlvQ", kv_berlvsum, "kv_berlvsum",
                      {{QStringLiteral("b_id"), QStringLiteral("Id"), 45},
                       {QStringLiteral("bm_name"), QStringLiteral("Bérlet"), 80},
                       {QStringLiteral("datum"), QStringLiteral("Dátum"), 70},
                       {QStringLiteral("ido"), QStringLiteral("Idő"), 40},
                       {QStringLiteral("o"), QStringLiteral("Összeg"), 70, true, 2},
                       {QStringLiteral("b_login"), QStringLiteral("Eladó"), 60}});
    DBGrid4 = listBox(this, gb_tart_berl, "gb_tart_berl", QStringLiteral("[ Egyenlegből bérlet ]"),
                      QRect(2, 486, w, 158), "DBGrid4", berlQ, "berlQ", kv_berl_sum, "kv_berl_sum",
                      {{QStringLiteral("b_id"), QStringLiteral("Id"), 45},
                       {QStringLiteral("bm_name"), QStringLiteral("Bérlet"), 80},
                       {QStringLiteral("datum"), QStringLiteral("Dátum"), 70},
                       {QStringLiteral("ido"), QStringLiteral("Idő"), 40},
                       {QStringLiteral("o"), QStringLiteral("Összeg"), 70, true, 2},
                       {QStringLiteral("b_login"), QStringLiteral("Eladó"), 60},
                       {QStringLiteral("b_allapot"), QString(), 0, false}});
    // The colour comes from b_allapot of the painted row, so berlQ has to supply that field
    // although its column has width 0. A view does not own its delegate, hence DBGrid4 as the
    // parent that deletes it.
    DBGrid4->setItemDelegate(new RowColorDelegate(
        [this](int row, bool) {
            return PassStateColor(berlQ->valueAt(row, QStringLiteral("b_allapot")).toInt());
        },
        DBGrid4));
    Label(this, "l_ue_sum", QStringLiteral("Számolt egyenleg összesen :"), QRect(346, 560, 180, 16));
    kv_ue_sum = StaticText(this, "kv_ue_sum", QString(), QRect(530, 560, 140, 16));
    kv_ue_sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Balance movements are keyed by pt_id and the two buffet lists by bh_id; the two pass lists
    // fall through to b_id.
    for (DataSet* q : {uepenzQ, bufvQ, bufQ, berlvQ, berlQ})
        q->setKeyField(q->objectName() == QLatin1String("uepenzQ") ? QStringLiteral("pt_id")
                       : q == bufvQ || q == bufQ                   ? QStringLiteral("bh_id")
                                                                   : QStringLiteral("b_id"));

    connect(e_tartozas_uid, &QLineEdit::textChanged, this, &TFR_tartozasok::clientChanged);
    connect(e_tart_penz, &QLineEdit::textChanged, this, &TFR_tartozasok::registerChanged);
    e_tartozas_uname->installEventFilter(this);
    e_tart_penz_name->installEventFilter(this);
    if (F_Main) {
        // Without the blocker the new text would run registerChanged, which may switch to the
        // opening screen while this one is still being built. RegisterId is therefore set by hand
        // below.
        QSignalBlocker block(e_tart_penz);
        e_tart_penz->setText(QString::number(F_Main->RegisterId));
        e_tart_penz_name->setText(F_Main->RegisterName);
        RegisterId = F_Main->RegisterId;
    }
}

// ---- The client ---------------------------------------------------------------------------------------

void TFR_tartozasok::clientChanged() {
    if (!F_Main || !F_Main->DB)
        return;
    // A client chosen through the id edit gets a proposed pay-in; the reloads after a failed
    // payment or a reversal pass false and keep what was typed.
    showClient(WholeNumber(e_tartozas_uid->text()), true);
}

void TFR_tartozasok::showClient(int clientId, bool proposal) {
    // Id 0 empties the client's fields only. The lists and ListedClient stay as they were, which
    // StornoBalanceEntry allows for.
    if (clientId == 0) {
        for (QLineEdit* e : {e_tartozas_uname, e_tartcim, e_tart_vonal, e_tartozas_befizet})
            e->clear();
        l_tartvonalkod->clear();
        Balance = Money();
        showBalance();
        // Has to follow showBalance, which would otherwise leave a formatted zero in the edit.
        e_tartozas_egyenleg->clear();
        return;
    }
    // Comes before the test for FR_users, so the lists load even when there is no client screen to
    // read the personal data from.
    LoadDebts(clientId);
    if (!FR_users)
        return;
    // CurrentClient is shared with the client screen, so it is read only after this call.
    FR_users->ReadClient(clientId);
    const S_client& c = FR_users->CurrentClient;
    e_tartozas_uname->setText(c.name);
    e_tartcim->setText(c.cim);
    e_tart_vonal->setText(c.u_vonalkod);
    // The code is set between asterisks: 123 becomes *123*.
    l_tartvonalkod->setText(QStringLiteral("*%1*").arg(c.u_vonalkod));
    Balance = c.u_egyenleg;
    showBalance();
    if (proposal)
        e_tartozas_befizet->setText(ProposedPayIn(Balance, F_Main->RoundTotal));
    setPhoto(c.u_fenykep);
}

void TFR_tartozasok::showBalance() {
    e_tartozas_egyenleg->setText(HuAmount(Balance));
    QPalette p = e_tartozas_egyenleg->palette();
    // Only a balance below zero is a debt: -500 is dark red, 0 and 500 are green.
    p.setColor(QPalette::Text, Balance.isNegative() ? DebtColor : CreditColor);
    e_tartozas_egyenleg->setPalette(p);
}

void TFR_tartozasok::setPhoto(const QString& file) {
    // The image stays null when the client has no file, the file cannot be opened or it does not
    // load. Each of these leads to the default photo, and if that fails too the picture is
    // emptied.
    QImage image;
    if (!file.isEmpty() && FileExistsByOpen(file))
        image.load(file);
    if (image.isNull() && FileExistsByOpen(F_Main->DefaultPhoto))
        image.load(F_Main->DefaultPhoto);
    if (image.isNull())
        i_tart_arckep->clear();
    else
        i_tart_arckep->setPixmap(QPixmap::fromImage(image));
}

// ---- The lists ------------------------------------------------------------------------------------------

void TFR_tartozasok::LoadDebts(int clientId) {
    // Recorded before the load, because the reversal and the F1, F2 and F4 buttons take the client
    // from here and not from the edit.
    ListedClient = clientId;
    // Set at every load, since the queries may have been created while there was no connection
    // yet.
    for (DataSet* q : {uepenzQ, bufvQ, bufQ, berlvQ, berlQ})
        q->setConnection(F_Main->DB);
    QString err;
    if (!DebtLists::Load(clientId, uepenzQ, bufvQ, bufQ, berlvQ, berlQ, &Sums, &err))
        F_Main->ShowDbError(err);
    showSums();
}

void TFR_tartozasok::showSums() {
    kv_penzsum->setText(HuAmount(Sums.penz));
    kv_bufvsum->setText(HuAmount(Sums.bufv));
    // What was spent from the balance is shown with the opposite sign: a sum of 1500 appears as
    // -1500. Sums itself keeps its sign, and the same holds for the passes below.
    kv_bufsum->setText(HuAmount(-Sums.buf));
    kv_berlvsum->setText(HuAmount(Sums.berlv));
    kv_berl_sum->setText(HuAmount(-Sums.berl));
    kv_ue_sum->setText(HuAmount(Sums.computed()));
}

// ---- Payments and reversals -------------------------------------------------------------------------

void TFR_tartozasok::reportRefusal(const BalanceOutcome& outcome) {
    // The message key wins over the database text, so at most one of them is shown; an outcome
    // with neither shows nothing.
    if (!outcome.messageKey.isEmpty())
        F_Main->AddMessage(outcome.messageKey, 0, true);
    else if (!outcome.error.isEmpty())
        F_Main->ShowDbError(outcome.error);
}

void TFR_tartozasok::PayBalance(int mode) {
    Money amount;
    // Text that is no amount counts as zero, and PaymentRefusal then judges it like any other
    // amount.
    if (!ParseAmount(e_tartozas_befizet->text(), &amount))
        amount = Money();
    const int clientId = WholeNumber(e_tartozas_uid->text());
    BalancePayments payments(*F_Main->DB, CurrentDesk());
    QString err;
    // Asked before the mixed payment dialog, so the operator does not split an amount that would
    // be refused anyway. A database error is reported first, as the check has then given no usable
    // answer.
    const QString refusal = payments.PaymentRefusal(clientId, RegisterId, amount, &err);
    if (!err.isEmpty()) {
        F_Main->ShowDbError(err);
        return;
    }
    if (!refusal.isEmpty()) {
        F_Main->AddMessage(refusal, 0, true);
        return;
    }
    MixedParts parts;
    // Only a mixed payment needs the split. Leaving the dialog without accepting returns before
    // anything is written; the other modes pass empty parts.
    if (mode == BalancePaymentMode::Mixed) {
        VegyesFizDlg->Prepare(amount, MixedDebt);
        if (!VegyesFizDlg->Execute())
            return;
        parts = VegyesFizDlg->Split().Result();
    }
    const BalanceOutcome done = payments.PayBalance(clientId, RegisterId, amount, mode, parts);
    if (!done.ok) {
        reportRefusal(done);
        // Whatever happened (a payment whose commit went unanswered included), the screen shows what
        // the database holds now, so the operator sees whether to pay again.
        showClient(clientId, false);
        return;
    }
    // A negative amount gets this message in addition to the one for the finished payment.
    if (amount.isNegative())
        F_Main->AddMessage(QStringLiteral("ue_negue"), 1, true);
    e_tartozas_befizet->setText(QStringLiteral("0"));
    // Counted from the balance that the payment itself found, not from the one on the screen,
    // which may be older. With -5000 before and 3000 paid, -2000 is shown in dark red; with 5000
    // paid, 0 in green.
    Balance = done.balanceBefore + amount;
    showBalance();
    F_Main->AddMessage(QStringLiteral("ue_kifizet"), 1, true);
    // Coming from the reception desk, the operator goes back there and the lists are not loaded
    // again on this path.
    if (FromReception) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
        return;
    }
    // Puts this screen's own buttons back, since F12 had replaced them with the payment buttons.
    F_Main->ShowFrames(nullptr, FR_tartozasokbutt);
    LoadDebts(clientId);
}

void TFR_tartozasok::StornoBalanceEntry() {
    // Without a current row there is no entry to reverse.
    if (!uepenzQ->isOpen() || uepenzQ->recNo() < 0)
        return;
    const int itemId = uepenzQ->toInt(QStringLiteral("pt_id"));
    BalancePayments payments(*F_Main->DB, CurrentDesk());
    // Booked on the register chosen on this screen, whichever register the entry itself came from.
    const BalanceOutcome done = payments.StornoBalanceEntry(itemId, RegisterId);
    if (!done.ok)
        reportRefusal(done);
    // The screen is read again after success and failure alike. When the edit still names the
    // listed client, showClient renews the balance too. With the edit empty and ListedClient 12,
    // only the lists of client 12 are loaded, so the edit's fields are not filled again.
    const int shown = WholeNumber(e_tartozas_uid->text());
    if (shown != 0 && shown == ListedClient) {
        showClient(shown, false);
        return;
    }
    LoadDebts(ListedClient);
}

// ---- What a row stands for -----------------------------------------------------------------------------

void TFR_tartozasok::ShowSelectedSale(DataSet* list) {
    if (!list->isOpen() || list->recNo() < 0)
        return;
    // The buffet screen is reached through the table of document screens; when it has no entry or
    // no show function, the button does nothing.
    const DocumentScreen* screen = FindDocumentScreen(CashDocument::Buffet);
    if (!screen || !screen->show)
        return;
    CashItem item;
    item.documentId = list->toInt(QStringLiteral("bh_id"));
    // The rows belong to ListedClient, even if the id edit has changed since.
    item.clientId = ListedClient;
    screen->show(item);
}

void TFR_tartozasok::ShowSelectedPass(DataSet* list, int clientId) {
    if (!list->isOpen() || list->recNo() < 0)
        return;
    const DocumentScreen* screen = FindDocumentScreen(CashDocument::Pass);
    if (!screen || !screen->show)
        return;
    // The pass screen opened from here does not return to the reception desk.
    if (auto passes = qobject_cast<TFrameBase*>(FindForm(QStringLiteral("FR_berletkezeles"))))
        passes->FromReception = false;
    CashItem item;
    // The client comes from the caller: F3 passes the id in the edit, F4 the client of the lists.
    item.documentId = list->toInt(QStringLiteral("b_id"));
    item.clientId = clientId;
    screen->show(item);
}

void TFR_tartozasok::ShowSelectedEntry() {
    // Needs the cash desk screen as well as a current row, because that screen displays the entry.
    if (!uepenzQ->isOpen() || uepenzQ->recNo() < 0 || !FR_penztar)
        return;
    FR_penztar->ShowEntry(uepenzQ->toInt(QStringLiteral("pt_id")));
}

// ---- Showing the screen and the register ------------------------------------------------------------

void TFR_tartozasok::FrameShown() {
    if (!F_Main)
        return;
    // Lists that were never opened are skipped; the open ones are read again, as other screens may
    // have changed their rows.
    if (F_Main->Ready) {
        QString err;
        for (DataSet* q : {uepenzQ, bufvQ, bufQ, berlvQ, berlQ})
            if (q->isOpen() && !q->refresh(&err))
                F_Main->ShowDbError(err);
        // Added up anew from the refreshed rows, otherwise the labels would keep the sums of the
        // previous load.
        Sums = DebtLists::Sum(uepenzQ, bufvQ, bufQ, berlvQ, berlQ);
        showSums();
    }
    {
        // Keeps registerChanged from running while the name edit still holds the previous
        // register's name, which it could hand over with the new id.
        QSignalBlocker block(e_tart_penz);
        e_tart_penz->setText(QString::number(F_Main->RegisterId));
    }
    e_tart_penz_name->setText(F_Main->RegisterName);
    RegisterId = F_Main->RegisterId;
    // The register is tested only for a logged-in operator, so showing the screen before login
    // does not lead on to the opening screen.
    if (!F_Main->OperatorLoggedIn())
        return;
    if (FR_pzaras->IsRegisterOpen(RegisterId))
        e_tartozas_uname->setFocus();
    else
        F_Main->ShowFrames(FR_pzaras, FindForm(QStringLiteral("FR_pzaras_butt")));
}

void TFR_tartozasok::registerChanged() {
    // Follows the edit even when nobody is logged in; only the test below is left out then.
    RegisterId = WholeNumber(e_tart_penz->text());
    if (!F_Main || !F_Main->OperatorLoggedIn())
        return;
    // The answer is not needed, since the call itself switches to the opening screen when the
    // register is not open.
    RegisterOpenOrHandedOver(RegisterId, e_tart_penz_name->text());
}

bool TFR_tartozasok::eventFilter(QObject* watched, QEvent* event) {
    // A key that a picker handled stops here and does not reach the edit. The cast relies on the
    // event type tested before it.
    if (event->type() == QEvent::KeyPress && keyDown(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return TFrameBase::eventFilter(watched, event);
}

bool TFR_tartozasok::keyDown(QObject* watched, QKeyEvent* e) {
    // The pickers write the id into the read-only edit, and its textChanged then loads the client
    // or tests the register.
    if (watched == e_tart_penz_name)
        return RegisterPickerKey(e_tart_penz_name, e_tart_penz, e);
    if (watched == e_tartozas_uname)
        return ClientNameKey(e_tartozas_uname, e_tartozas_uid, e, e_tartozas_befizet);
    return false;
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_tartozasokbutt::TFR_tartozasokbutt() : TButtonFrameBase("TFR_tartozasokbutt", "FR_tartozasokbutt") {
    CreateGroup("gb_tartozasmuv", QStringLiteral("[ Tartozások műveletei ]"));
    sb_tartozas_1 = AddKeyButton(1, "sb_tartozas_1", QStringLiteral("F1 - Visszaforgatott büfé"),
                                 [](QObject*) { FR_tartozasok->ShowSelectedSale(FR_tartozasok->bufvQ); });
    sb_tartozas_2 = AddKeyButton(2, "sb_tartozas_2", QStringLiteral("F2 - Egyenlegből büfé"),
                                 [](QObject*) { FR_tartozasok->ShowSelectedSale(FR_tartozasok->bufQ); });
    sb_tartozas_3 =
        AddKeyButton(3, "sb_tartozas_3", QStringLiteral("F3 - Visszaforgatott bérlet"), [](QObject*) {
            FR_tartozasok->ShowSelectedPass(FR_tartozasok->berlvQ,
                                            WholeNumber(FR_tartozasok->e_tartozas_uid->text()));
        });
    sb_tartozas_4 = AddKeyButton(4, "sb_tartozas_4", QStringLiteral("F4 - Egyenlegből bérlet"), [](QObject*) {
        FR_tartozasok->ShowSelectedPass(FR_tartozasok->berlQ, FR_tartozasok->ListedClient);
    });
    sb_tartozas_5 = AddKeyButton(5, "sb_tartozas_5", QStringLiteral("F5 - Pénztár bejegyzés"),
                                 [](QObject*) { FR_tartozasok->ShowSelectedEntry(); });
    sb_tartozas_6 = AddPlainButton(6, "sb_tartozas_6");
    // Nothing is reversed until the question is answered with yes.
    sb_tartozas_7 = AddKeyButton(7, "sb_tartozas_7", QStringLiteral("F7 - Stornó"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("str_penz")))
            FR_tartozasok->StornoBalanceEntry();
    });
    sb_tartozas_8 = AddPlainButton(8, "sb_tartozas_8");
    sb_tartozas_9 = AddKeyButton(9, "sb_tartozas_9", QStringLiteral("F9 - Ügyfél műveletek"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
    });
    sb_tartozas_10 = AddPlainButton(10, "sb_tartozas_10");
    sb_tartozas_11 = AddPlainButton(11, "sb_tartozas_11");
    // Only exchanges the buttons for the payment ones; no money is booked by this key.
    sb_tartozas_12 = AddKeyButton(12, "sb_tartozas_12", QStringLiteral("F12 - Fizet"),
                                  [](QObject*) { F_Main->ShowFrames(nullptr, FR_fiz_tart); });
}
