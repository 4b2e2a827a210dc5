/*
 * Runs the screen where lendable items are listed, edited, saved and deleted, together with its
 * function key buttons. Moving in the grid fills the edit fields through ShowItem; Save and Delete
 * read those fields back, hand the work to the LendingService and then reload the list. An item is
 * identified by its product id and serial number together, so both must be present before either
 * action. The button frame reaches the screen through the global FR_kiadhatok.
 */
#include "kiadhatok.h"

#include "controllerservice.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "deleteguard.h"
#include "gridfilter.h"
#include "klubok.h"
#include "login.h"
#include "main.h"
#include "termekek.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TFR_kiadhatok* FR_kiadhatok = nullptr;
// The key handlers of the button frame use FR_kiadhatok without a null test, so it must be set
// before a key is pressed.
TFR_kiadhatok_butt* FR_kiadhatok_butt = nullptr;

TFR_kiadhatok::TFR_kiadhatok() : TFrameBase("TFR_kiadhatok", "FR_kiadhatok") {
    // The loader captures this, so the destructor has to replace it under the same two names.
    RegisterListLoader(QStringLiteral("FR_kiadhatok"), QStringLiteral("RefreshList"),
                       [this] { RefreshList(); });
    kiadQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    kiadQ->setObjectName(QStringLiteral("kiadQ"));

    p_kiadhatok_cim =
        ::Panel(this, "p_kiadhatok_cim", QStringLiteral("Kiadható termékek"), QRect(0, 0, 676, 20));
    gb_kia = GroupBox(this, "gb_kia", QStringLiteral("[ Kiadható termékek ]"), QRect(0, 22, 676, 624));
    dbg_kia = DBGrid(gb_kia, "dbg_kia", QRect(4, 16, 402, 602));
    dbg_kia->setDataSet(kiadQ);
    dbg_kia->setColumns({{QStringLiteral("c_name"), QStringLiteral("Termék"), 150},
                         {QStringLiteral("ka_gyariszam"), QStringLiteral("Sorozatszám"), 90},
                         {QStringLiteral("ka_proxy"), QStringLiteral("Proxy ID"), 90},
                         {QStringLiteral("kv_klubid"), QStringLiteral("Klub id"), 50}});
    const int E = 530;
    auto label = [this](const char* name, const QString& caption, int y) {
        Label(gb_kia, name, caption, QRect(412, y + 3, 116, 16));
    };
    label("lc_kia_cikk", QStringLiteral("Cikk :"), 18);
    e_kia_cid = Edit(gb_kia, "e_kia_cid", QRect(E, 18, 36, 21));
    e_kia_cname = Edit(gb_kia, "e_kia_cname", QRect(E + 38, 18, 102, 21));
    label("lc_kia_serial", QStringLiteral("Sorozatszám :"), 42);
    e_kia_serial = Edit(gb_kia, "e_kia_serial", QRect(E, 42, 140, 21));
    rb_kia_ferfi = Ctl<QRadioButton>(gb_kia, "rb_kia_ferfi", "TRadioButton", QRect(E, 66, 140, 19));
    rb_kia_ferfi->setText(QStringLiteral("Férfinak "));
    rb_kia_no = Ctl<QRadioButton>(gb_kia, "rb_kia_no", "TRadioButton", QRect(E, 86, 140, 19));
    rb_kia_no->setText(QStringLiteral("Nőnek"));
    rb_nonem = Ctl<QRadioButton>(gb_kia, "rb_nonem", "TRadioButton", QRect(E, 106, 140, 19));
    rb_nonem->setText(QStringLiteral("Nemtelen"));
    // Matches gender 0, which ShowItem also falls back to when there is no row.
    rb_kia_ferfi->setChecked(true);
    label("lc_proxy", QStringLiteral("Proxy ID :"), 128);
    e_proxy = Edit(gb_kia, "e_proxy", QRect(E, 128, 140, 21));
    label("lc_kia_klub", QStringLiteral("Klub :"), 152);
    e_kia_klubid = Edit(gb_kia, "e_kia_klubid", QRect(E, 152, 36, 21));
    e_kia_klubname = Edit(gb_kia, "e_kia_klubname", QRect(E + 38, 152, 102, 21));
    // These four cannot be typed into; product and club are chosen through the key presses that
    // eventFilter catches on the name fields. Serial and proxy stay editable.
    for (QLineEdit* e : {e_kia_cid, e_kia_cname, e_kia_klubid, e_kia_klubname}) {
        e->setReadOnly(true);
        SetShowsData(e);
        e->installEventFilter(this);
    }

    // Connected last, because ShowItem writes to the controls created above.
    connect(kiadQ, &DataSet::afterScroll, this, &TFR_kiadhatok::ShowItem);
}

TFR_kiadhatok::~TFR_kiadhatok() {
    // An empty function takes the loader's place, so that no later reload calls into the destroyed
    // frame.
    RegisterListLoader(QStringLiteral("FR_kiadhatok"), QStringLiteral("RefreshList"), {});
}

// Created at first use, when F_Main and its DB must exist, and then kept: error() has to be asked
// of the same object whose call failed.
LendingService& TFR_kiadhatok::Service() {
    if (!m_service)
        m_service = std::make_unique<LendingService>(*F_Main->DB);
    return *m_service;
}

void TFR_kiadhatok::RefreshList() {
    // The left join keeps an item whose product row is missing; it is then listed without a name.
    F_Main->SqlText =
        Sql(QStringLiteral("select ka_cid, ka_gyariszam, ka_nem, ka_kiadva, ka.kv_klubid, ka_proxy, "
                           "c_name from kv_kiadhato ka left join kv_cikk on c_id = ka_cid "
                           "order by ka_cid, %1")
                .arg(SerialOrder(QStringLiteral("ka_gyariszam"))));
    F_Main->SqlRun(kiadQ);
}

void TFR_kiadhatok::ShowItem() {
    // A closed list leaves the fields as they are, while an open one without a current row clears
    // them.
    if (!kiadQ->isOpen())
        return;
    const bool row = kiadQ->recNo() >= 0 && kiadQ->recordCount() > 0;
    e_kia_cid->setText(row ? kiadQ->str(QStringLiteral("ka_cid")) : QString());
    e_kia_cname->setText(row ? kiadQ->str(QStringLiteral("c_name")) : QString());
    e_kia_serial->setText(row ? kiadQ->str(QStringLiteral("ka_gyariszam")) : QString());
    e_proxy->setText(row ? kiadQ->str(QStringLiteral("ka_proxy")) : QString());
    // 0 selects the men's button, 1 the women's, and any other value the neutral one.
    const int gender = row ? kiadQ->toInt(QStringLiteral("ka_nem")) : 0;
    (gender == 0 ? rb_kia_ferfi : gender == 1 ? rb_kia_no : rb_nonem)->setChecked(true);
}

void TFR_kiadhatok::NewItem() {
    e_kia_cid->clear();
    e_kia_cname->clear();
    e_kia_serial->clear();
    rb_kia_ferfi->setChecked(true);
    e_kia_cname->setFocus();
}

// Both outputs are filled even when the answer is false, so callers must test the result. Only the
// first missing part is reported: with both absent, the message is about the product.
bool TFR_kiadhatok::readKey(int& productId, QString& serial) {
    productId = EditNumber(e_kia_cid->text());
    serial = e_kia_serial->text().trimmed();
    if (productId == 0)
        F_Main->AddMessage(QStringLiteral("e_kiacid"), 0, true);
    else if (serial.isEmpty())
        F_Main->AddMessage(QStringLiteral("e_kiserial"), 0, true);
    return productId != 0 && !serial.isEmpty();
}

// A list not yet open is loaded with the full query; an open one is only refreshed, and a failure
// there is shown to the user.
void TFR_kiadhatok::refreshed() {
    if (!kiadQ->isOpen())
        return RefreshList();
    QString err;
    if (!kiadQ->refresh(&err))
        F_Main->ShowDbError(err);
}

void TFR_kiadhatok::Save() {
    int product = 0;
    QString serial;
    if (!readKey(product, serial))
        return;
    // Only saving needs a club; deleting is content with product and serial.
    const int club = EditNumber(e_kia_klubid->text());
    if (club == 0)
        return F_Main->AddMessage(QStringLiteral("klb_nerr"), 0, true);
    // The neutral button is not passed: it is what remains when neither of the two is checked.
    const int gender = LendingService::GenderOf(rb_kia_ferfi->isChecked(), rb_kia_no->isChecked());
    const LendingService::Outcome outcome =
        Service().SaveItem(product, serial, gender, club, e_proxy->text().trimmed());
    // Leaves before the reload, so what the user typed is still in the fields for another try.
    if (outcome == LendingService::Outcome::Failed)
        return F_Main->ShowDbError(Service().error());
    refreshed();
    // The saved item becomes the current row (the list compares serials as the database does).
    for (int row = 0; row < kiadQ->recordCount(); ++row) {
        // The search uses the local product and serial, not the fields, since a reload may refill
        // those through ShowItem. "ab12" finds a row stored as "AB12". Without a match the current
        // row stays where the reload left it.
        if (kiadQ->valueAt(row, QStringLiteral("ka_cid")).toInt() == product &&
            kiadQ->valueAt(row, QStringLiteral("ka_gyariszam"))
                    .toString()
                    .compare(serial, Qt::CaseInsensitive) == 0) {
            kiadQ->moveTo(row);
            break;
        }
    }
    F_Main->AddMessage(outcome == LendingService::Outcome::Updated ? QStringLiteral("kia_upd")
                                                                   : QStringLiteral("kia_save"),
                       1, true);
}

void TFR_kiadhatok::refuseDelete(const QString& table) {
    F_Main->AddMessage(FormatDelRef(F_Main->GetLngText(QStringLiteral("delref")), table), 0, false);
}

// An empty table name from the service means that nothing refers to the product. On true the
// message has already been shown, so the caller only has to stop.
bool TFR_kiadhatok::ItemInUse(int productId) {
    const QString table = Service().ItemInUse(productId);
    if (!table.isEmpty())
        refuseDelete(table);
    return !table.isEmpty();
}

// Asks for no confirmation itself; the F8 handler does that before calling.
void TFR_kiadhatok::Delete() {
    int product = 0;
    QString serial;
    if (!readKey(product, serial))
        return;
    QString table;
    // A refusal and a failure both return here, so the reload and the success message below follow
    // only the remaining outcomes.
    switch (Service().DeleteItem(product, serial, &table)) {
    case LendingService::Outcome::Referenced:
        return refuseDelete(table);
    case LendingService::Outcome::Failed:
        return F_Main->ShowDbError(Service().error());
    default:
        break;
    }
    refreshed();
    // Called directly, so the fields follow the list even if the refresh reported no scroll; after
    // the last item is gone they are emptied.
    ShowItem();
    F_Main->AddMessage(QStringLiteral("kia_del"), 1, true);
}

void TFR_kiadhatok::FrameShown() {
    // The list is left alone until the main form is ready, but the focus is set either way.
    if (F_Main->Ready)
        refreshed();
    e_kia_cname->setFocus();
}

bool TFR_kiadhatok::eventFilter(QObject* watched, QEvent* event) {
    // Focus landing on an id field is passed to the name field beside it, where the key presses
    // are handled.
    if (event->type() == QEvent::FocusIn) {
        if (watched == e_kia_cid)
            e_kia_cname->setFocus();
        else if (watched == e_kia_klubid)
            e_kia_klubname->setFocus();
    } else if (event->type() == QEvent::KeyPress) {
        // The cast is valid because the event type was tested just before.
        auto* key = static_cast<QKeyEvent*>(event);
        // The locate call's answer becomes the filter's: true keeps the key from the edit field.
        if (watched == e_kia_klubname)
            return TFR_klubok::QuickLocateClub(e_kia_klubname, e_kia_klubid, key);
        // Without the product frame there is no list to search, and the key goes on to the base
        // class.
        if (watched == e_kia_cname && FR_termekek) {
            // The lendable product categories only.
            F_Main->ClearQuickFields();
            // The quick fields and filter are held by F_Main, not by this frame, so they are set
            // up anew for each key before the locate runs.
            F_Main->SetQuickFilter(QStringLiteral("c_kategoria=3 or c_kategoria=4"));
            F_Main->AddQuickField(QStringLiteral("c_id"), 30, true);
            F_Main->AddQuickField(QStringLiteral("c_name"), 150, true);
            return F_Main->QuickLocateKey(FR_termekek->cikkQ, e_kia_cname, e_kia_cid, key,
                                          QStringLiteral("c_id"), QStringLiteral("c_name"));
        }
    }
    return TFrameBase::eventFilter(watched, event);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_kiadhatok_butt::TFR_kiadhatok_butt() : TButtonFrameBase("TFR_kiadhatok_butt", "FR_kiadhatok_butt") {
    CreateGroup("gb_kiammuv", QStringLiteral("[ Öltözokulcs muveletek ]"));
    sb_kiam_1 = AddKeyButton(1, "sb_kiam_1", QStringLiteral("F1 - Keresés"),
                             [](QObject*) { FR_filter->ToggleForGrid(FR_kiadhatok->dbg_kia); });
    sb_kiam_2 =
        AddKeyButton(2, "sb_kiam_2", QStringLiteral("F2 - Mentés"), [](QObject*) { FR_kiadhatok->Save(); });
    sb_kiam_4 =
        AddKeyButton(4, "sb_kiam_4", QStringLiteral("F4 - Új"), [](QObject*) { FR_kiadhatok->NewItem(); });
    sb_kiam_8 = AddKeyButton(8, "sb_kiam_8", QStringLiteral("F8 - Töröl"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("del_kiad")))
            FR_kiadhatok->Delete();
    });
}
