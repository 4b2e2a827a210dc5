/*
 * Lends items to a client and takes them back at the current club. kintQ holds the club's items
 * that are out, sorozatszamokQ the free ones that suit the client, and five read-only edits hold
 * the item and client to act on. Pickers and grid moves write the id edits, whose textChanged
 * fills in the names, narrows kintQ and reloads the free items. F5 and F6 read the edits, let
 * LendingService do the write and then reload the lists. Because reloading can rewrite the edits,
 * the client is taken from them once and passed along.
 */
#include "oltozokulcs.h"

#include "bufe.h"
#include "controllerservice.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "deskinfo.h"
#include "forms.h"
#include "gridfilter.h"
#include "kiadhatok.h"
#include "login.h"
#include "main.h"
#include "termekek.h"
#include "users.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFR_oltozokulcs* FR_oltozokulcs = nullptr;
TFR_oltozokulcsbutt* FR_oltozokulcsbutt = nullptr;

// Finds the desk by its form name, so no header of it is needed here; does nothing while there is
// no main window.
void ShowReceptionDesk() {
    if (F_Main)
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
}

TFR_oltozokulcs::TFR_oltozokulcs() : TFrameBase("TFR_oltozokulcs", "FR_oltozokulcs") {
    // The loader captures this, so the destructor has to replace it with an empty one.
    RegisterListLoader(QStringLiteral("FR_oltozokulcs"), QStringLiteral("RefreshList"),
                       [this] { RefreshList(); });
    // The buffet's locker-key field picks with this screen's picker.
    TFR_bufe::LockerKeyPicker() = [](QWidget* keyEdit, QWidget* uidEdit, const QKeyEvent* key) {
        return LockerKeyPicker(keyEdit, uidEdit, key);
    };
    // Without a main window the datasets are created with no connection.
    DbConnection* db = F_Main ? F_Main->DB : nullptr;
    kintQ = new DataSet(db, this);
    kintQ->setObjectName(QStringLiteral("kintQ"));
    sorozatszamokQ = new DataSet(db, this);
    sorozatszamokQ->setObjectName(QStringLiteral("sorozatszamokQ"));

    p_oltozokulcs_cim =
        ::Panel(this, "p_oltozokulcs_cim", QStringLiteral("Kiad / Visszavesz"), QRect(0, 0, 676, 20));
    gb_kint = GroupBox(this, "gb_kint", QStringLiteral("[ Kiadott termékek ]"), QRect(0, 22, 676, 624));
    dbg_kint = DBGrid(gb_kint, "dbg_kint", QRect(4, 16, 402, 602));
    dbg_kint->setDataSet(kintQ);
    dbg_kint->setColumns({{QStringLiteral("c_name"), QStringLiteral("Termék"), 150},
                          {QStringLiteral("kit_gyariszam"), QStringLiteral("Sorozatszám"), 90},
                          {QStringLiteral("name"), QStringLiteral("Ügyfél"), 150}});
    const int E = 530;
    Label(gb_kint, "lc_kint_cikk", QStringLiteral("Cikk :"), QRect(412, 21, 116, 16));
    e_kint_cid = Edit(gb_kint, "e_kint_cid", QRect(E, 18, 36, 21));
    e_kint_cname = Edit(gb_kint, "e_kint_cname", QRect(E + 38, 18, 102, 21));
    Label(gb_kint, "lc_kint_serial", QStringLiteral("Sorozatszám :"), QRect(412, 45, 116, 16));
    e_kint_serial = Edit(gb_kint, "e_kint_serial", QRect(E, 42, 140, 21));
    Label(gb_kint, "lc_kint_ugyfel", QStringLiteral("Ügyfél :"), QRect(412, 69, 116, 16));
    e_kint_uid = Edit(gb_kint, "e_kint_uid", QRect(E, 66, 36, 21));
    e_kint_uname = Edit(gb_kint, "e_kint_uname", QRect(E + 38, 66, 102, 21));
    // Filled only by the pickers, by moving in the grid and by the reception desk.
    for (QLineEdit* e : {e_kint_cid, e_kint_cname, e_kint_serial, e_kint_uid, e_kint_uname}) {
        e->setReadOnly(true);
        SetShowsData(e);
        e->installEventFilter(this);
    }

    // Connected after all five edits exist, because these slots write or read them. Moving in the
    // grid fills the edits, and the edits in turn filter the grid; m_showing breaks that circle.
    connect(kintQ, &DataSet::afterScroll, this, &TFR_oltozokulcs::ShowLentItem);
    connect(e_kint_uid, &QLineEdit::textChanged, this, &TFR_oltozokulcs::e_kint_uidChange);
    connect(e_kint_cid, &QLineEdit::textChanged, this, &TFR_oltozokulcs::e_kint_cidChange);
}

// Both hooks are kept outside this object and would otherwise still be callable after it is gone.
TFR_oltozokulcs::~TFR_oltozokulcs() {
    RegisterListLoader(QStringLiteral("FR_oltozokulcs"), QStringLiteral("RefreshList"), {});
    TFR_bufe::LockerKeyPicker() = {};
}

// Created at first use, when F_Main and its DB must exist. The same instance is kept, so
// Service().error() after a failed call gives the text of that call.
LendingService& TFR_oltozokulcs::Service() {
    if (!m_service)
        m_service = std::make_unique<LendingService>(*F_Main->DB);
    return *m_service;
}

// Counts the client's items in every club, while kintQ lists those of this club.
bool TFR_oltozokulcs::ClientHasItems(int clientId) {
    return Service().ClientHasItems(clientId);
}

// m_openFor has to be set before the frames are shown, since FrameShown uses it once and sets it
// back to 0, which stands for no client waiting.
void TFR_oltozokulcs::OpenFor(int clientId) {
    // The showing re-runs the list, whose row then fills the edits: the client is written again after
    // that (emptied first, so that the same client loads again), which narrows the list to him.
    m_openFor = clientId;
    showClient(clientId);
    F_Main->ShowFrames(this, FR_oltozokulcsbutt);
}

// QLineEdit emits textChanged only for a text that differs. With 12 shown and 12 asked for,
// setText alone would do nothing; clearing first makes it a change, and the name, the filter and
// the free items are loaded again.
void TFR_oltozokulcs::showClient(int clientId) {
    e_kint_uid->clear();
    e_kint_uid->setText(QString::number(clientId));
}

// Works on the lending screen's own kintQ, so it opens the list if that screen has not done so
// yet. The chosen row gives its serial to keyEdit and its holder's id to uidEdit. Without the
// screen or the main window it returns false and leaves the key unhandled.
bool TFR_oltozokulcs::LockerKeyPicker(QWidget* keyEdit, QWidget* uidEdit, const QKeyEvent* key,
                                      QWidget* returnControl) {
    if (!FR_oltozokulcs || !F_Main)
        return false;
    DataSet* q = FR_oltozokulcs->kintQ;
    if (!q->isOpen())
        FR_oltozokulcs->RefreshList();
    // Every key out of the club, whoever the lending screen showed last.
    q->setFiltered(false);
    // The columns are shared by the pickers of F_Main, so those of the previous one are cleared
    // first.
    F_Main->ClearQuickFields();
    F_Main->AddQuickField(QStringLiteral("kit_gyariszam"), 90, true);
    F_Main->AddQuickField(QStringLiteral("c_name"), 180, true);
    F_Main->AddQuickField(QStringLiteral("name"), 180, true);
    F_Main->AddQuickField(QStringLiteral("kit_uid"), 30, false);
    return F_Main->QuickLocateKey(q, keyEdit, uidEdit, key, QStringLiteral("kit_uid"),
                                  QStringLiteral("kit_gyariszam"), returnControl);
}

// Limited to the current club, unlike the list of TFR_kiadott. The order goes into the text
// through arg, while the club is bound as a value.
void TFR_oltozokulcs::RefreshList() {
    F_Main->SqlText =
        Sql(QStringLiteral("select kit_cikk, kit_gyariszam, kit_uid, kit.kv_klubid, c_name, "
                           "concat(ifnull(u_vezeteknev, ''), ' ', ifnull(u_keresztnev, '')) as name "
                           "from kv_kiadott_termekek kit left join kv_cikk on c_id = kit_cikk "
                           "left join kv_users on u_id = kit_uid where kit.kv_klubid = ? order by %1")
                .arg(SerialOrder(QStringLiteral("kit_gyariszam"))),
            {F_Main->ClubId});
    // An empty list is no failure; an error is shown by SqlRun.
    F_Main->SqlRun(kintQ);
    // An empty list has no row to fill the edits from, so the product and serial of the former row
    // are cleared by a direct call.
    if (kintQ->isEmpty())
        ShowLentItem();
}

// The gender is compared with ka_nem as it is, so it must use the codes of
// LendingService::GenderOf: 1 loads the items marked 1 and those marked 2. The list can go stale
// when another desk lends an item, which is why IssueItem checks again.
void TFR_oltozokulcs::LoadFreeItems(int gender) {
    if (!F_Main->Ready)
        return;
    F_Main->SqlText =
        Sql(QStringLiteral("select ka_cid, ka_gyariszam, c_name from kv_kiadhato ka "
                           "left join kv_cikk on c_id = ka_cid "
                           "where (ka_nem = ? or ka_nem = 2) and ka_kiadva = 0 and ka.kv_klubid = ? "
                           "order by %1")
                .arg(SerialOrder(QStringLiteral("ka_gyariszam"))),
            {gender, F_Main->ClubId});
    F_Main->SqlRun(sorozatszamokQ);
}

void TFR_oltozokulcs::FilterByClient() {
    if (!kintQ->isOpen())
        return;
    const int client = EditNumber(e_kint_uid->text());
    if (client == 0) {
        kintQ->setFilter(QString());
        kintQ->setFiltered(false);
        return;
    }
    // Client 12 gives the filter "kit_uid=12". The text is set before filtering is switched on, so
    // that the former client's filter is not applied in between.
    kintQ->setFilter(QStringLiteral("kit_uid=%1").arg(client));
    kintQ->setFiltered(true);
}

// Writing the client id runs e_kint_uidChange, which filters kintQ and can move its current row,
// and that would call this method again through afterScroll. m_showing stops the inner call.
void TFR_oltozokulcs::ShowLentItem() {
    if (!kintQ->isOpen() || m_showing)
        return;
    m_showing = true;
    if (kintQ->recordCount() > 0 && kintQ->recNo() >= 0) {
        // The id is written before the name, because its change handler sets the name as well and
        // the row's own text should stand; the product below follows the same order.
        e_kint_uid->setText(kintQ->str(QStringLiteral("kit_uid")));
        e_kint_uname->setText(kintQ->str(QStringLiteral("name")));
        e_kint_cid->setText(kintQ->str(QStringLiteral("kit_cikk")));
        e_kint_cname->setText(kintQ->str(QStringLiteral("c_name")));
        e_kint_serial->setText(kintQ->str(QStringLiteral("kit_gyariszam")));
    } else {
        // The client stays: he may have nothing out yet and be about to get his first item.
        e_kint_cid->clear();
        e_kint_cname->clear();
        e_kint_serial->clear();
    }
    m_showing = false;
}

// For 0 the name, the filter and the free items stay as they are, so the moment of emptying in
// showClient loads nothing.
void TFR_oltozokulcs::e_kint_uidChange() {
    const int client = EditNumber(e_kint_uid->text());
    if (client == 0)
        return;
    e_kint_uname->setText(FR_users ? FR_users->GetClientName(client) : QString());
    FilterByClient();
    LoadFreeItems(FR_users ? FR_users->GetSex(client) : 0);
}

// Runs also when the serial picker writes the product id, which is how the name follows a chosen
// serial; for 0 the name is emptied.
void TFR_oltozokulcs::e_kint_cidChange() {
    const int product = EditNumber(e_kint_cid->text());
    e_kint_cname->setText(product != 0 && FR_termekek ? FR_termekek->GetProductName(product) : QString());
}

// One message is shown, for the first gap in the order client, product, serial. With client 12 and
// the other two empty it is "e_kintc". The outputs are filled in even when the result is false.
bool TFR_oltozokulcs::readEdits(int& productId, int& clientId, QString& serial) {
    productId = EditNumber(e_kint_cid->text());
    clientId = EditNumber(e_kint_uid->text());
    serial = e_kint_serial->text().trimmed();
    const char* missing = clientId == 0      ? "e_kintuf"
                          : productId == 0   ? "e_kintc"
                          : serial.isEmpty() ? "e_kints"
                                             : nullptr;
    if (missing)
        F_Main->AddMessage(QString::fromLatin1(missing), 0, true);
    return !missing;
}

// The client comes as a parameter because RefreshList can put another row's client into the edit.
// The catalogue screen's list is refreshed if it is open already.
void TFR_oltozokulcs::afterWrite(int clientId) {
    RefreshList();
    LoadFreeItems(FR_users ? FR_users->GetSex(clientId) : 0);
    if (FR_kiadhatok && FR_kiadhatok->kiadQ->isOpen()) {
        QString err;
        if (!FR_kiadhatok->kiadQ->refresh(&err))
            F_Main->ShowDbError(err);
    }
}

void TFR_oltozokulcs::IssueKey() {
    int product = 0, client = 0;
    QString serial;
    if (!readEdits(product, client, serial))
        return;
    // Done leaves for the desk, while a refusal keeps this screen and its edits, so that another
    // item can be chosen. The default branch takes Failed, the outcome that comes with a database
    // text.
    switch (Service().IssueItem(CurrentDesk(), product, client, serial)) {
    case LendingService::Outcome::Done:
        afterWrite(client);
        ShowReceptionDesk();
        return;
    case LendingService::Outcome::AlreadyHeld:
        return; // he holds it: nothing to do
    case LendingService::Outcome::OutWithOther:
        F_Main->AddMessage(QStringLiteral("e_kintout"), 0, true);
        // The free list was stale: read it again.
        LoadFreeItems(FR_users ? FR_users->GetSex(client) : 0);
        return;
    case LendingService::Outcome::NotLendable:
        F_Main->AddMessage(QStringLiteral("e_kintnl"), 0, true);
        return;
    default:
        F_Main->ShowDbError(Service().error());
        return;
    }
}

void TFR_oltozokulcs::TakeBackKey() {
    int product = 0, client = 0;
    QString serial;
    if (!readEdits(product, client, serial))
        return;
    switch (Service().TakeBackItem(CurrentDesk(), product, client, serial)) {
    case LendingService::Outcome::Done:
        break;
    case LendingService::Outcome::NotHeld:
        F_Main->AddMessage(QStringLiteral("e_kintnh"), 0, true);
        return;
    default:
        F_Main->ShowDbError(Service().error());
        return;
    }
    // The lists are reloaded before the next item is looked up, since the one just returned would
    // still be among the rows.
    afterWrite(client);
    // His next item, if any, ready to be taken back.
    kintQ->first();
    // Called directly so that the edits match the first row whether or not first() moved.
    ShowLentItem();
    // Uses the client read at the start, as the edits may have changed since. While he still holds
    // something the screen stays open for the next return.
    if (!ClientHasItems(client))
        ShowReceptionDesk();
}

void TFR_oltozokulcs::FrameShown() {
    // Refreshed before the waiting client is written, because the refreshed row can overwrite the
    // client edit.
    if (F_Main->Ready) {
        QString err;
        for (DataSet* q : {kintQ, sorozatszamokQ})
            if (q->isOpen() && !q->refresh(&err))
                F_Main->ShowDbError(err);
    }
    if (m_openFor != 0) {
        showClient(m_openFor);
        m_openFor = 0;
    }
    e_kint_serial->setFocus();
}

bool TFR_oltozokulcs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // The ids pass the focus on: to the client's name, and from the product to the serial.
        if (watched == e_kint_uid)
            e_kint_uname->setFocus();
        else if (watched == e_kint_cid || watched == e_kint_cname)
            e_kint_serial->setFocus();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == e_kint_uname)
            return ClientNameKey(e_kint_uname, e_kint_uid, key);
        // The picker runs over the free items and writes the serial together with its product id,
        // since the two make up an item. While that list is not open the key goes on to the edit
        // itself.
        if (watched == e_kint_serial) {
            if (!sorozatszamokQ->isOpen())
                return false;
            F_Main->ClearQuickFields();
            F_Main->AddQuickField(QStringLiteral("ka_gyariszam"), 100, true);
            F_Main->AddQuickField(QStringLiteral("c_name"), 120, true);
            return F_Main->QuickLocateKey(sorozatszamokQ, e_kint_serial, e_kint_cid, key,
                                          QStringLiteral("ka_cid"), QStringLiteral("ka_gyariszam"), nullptr,
                                          true);
        }
    }
    return TFrameBase::eventFilter(watched, event);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_oltozokulcsbutt::TFR_oltozokulcsbutt() : TButtonFrameBase("TFR_oltozokulcsbutt", "FR_oltozokulcsbutt") {
    // The key handlers read FR_oltozokulcs when pressed, so the screen need not exist while the
    // buttons are being built.
    CreateGroup("gb_oltozmuv", QStringLiteral("[ Öltözokulcs muveletek ]"));
    sb_oltoz_1 = AddKeyButton(1, "sb_oltoz_1", QStringLiteral("F1 - Keresés"),
                              [](QObject*) { FR_filter->ToggleForGrid(FR_oltozokulcs->dbg_kint); });
    sb_oltoz_5 = AddKeyButton(5, "sb_oltoz_5", QStringLiteral("F5 - Kiad"),
                              [](QObject*) { FR_oltozokulcs->IssueKey(); });
    sb_oltoz_6 = AddKeyButton(6, "sb_oltoz_6", QStringLiteral("F6 - Visszavesz"),
                              [](QObject*) { FR_oltozokulcs->TakeBackKey(); });
    // Shows the desk with the current client of F_Main untouched, unlike F9 of the lent-items
    // list, which takes over the row's holder.
    sb_oltoz_9 = AddKeyButton(9, "sb_oltoz_9", QStringLiteral("F9 - Ügyfél műveletek"),
                              [](QObject*) { ShowReceptionDesk(); });
}
