/*
 * Shows the discount rules in a grid with an edit form below it, and saves, copies and deletes
 * them through DiscountRuleService. Moving in the grid calls ShowRule, which fills the form from
 * the current row; formValues collects the form again for SaveRule. The id edit decides what a
 * save does: 0 inserts, another id updates that rule. After a save or delete the list is reread
 * and the form refilled from it, so the screen shows stored values. The second class is the button
 * frame, whose keys act on this screen through the global pointers.
 */
#include "kedvezmenyek.h"

#include "arkepzes.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "gridfilter.h"
#include "login.h"
#include "main.h"
#include "pontkiosztas.h"
#include "quicklocate.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "termekcsop.h"
#include "termekek.h"
#include "ugyfelcsop.h"
#include "users.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFR_kedvezmenyek* FR_kedvezmenyek = nullptr;
TFR_kedvezmenyekbutt* FR_kedvezmenyekbutt = nullptr;

namespace {
QString idText(int id) {
    return QString::number(id);
}
} // namespace

TFR_kedvezmenyek::TFR_kedvezmenyek() : TFrameBase("TFR_kedvezmenyek", "FR_kedvezmenyek") {
    // The loader captures this, so the destructor has to replace it before the frame is gone.
    RegisterListLoader(QStringLiteral("FR_kedvezmenyek"), QStringLiteral("LoadDiscounts"),
                       [this] { LoadDiscounts(); });
    ikedvQ = ScreenList(this, "ikedvQ", "gk_id");

    ::Panel(this, "p_ik_cim", QStringLiteral("Kedvezmények"), QRect(0, 0, 676, 20));
    dbg_ikedv = DBGrid(this, "dbg_ikedv", QRect(1, 22, 673, 300));
    dbg_ikedv->setDataSet(ikedvQ);
    dbg_ikedv->setColumns({{QStringLiteral("start"), QStringLiteral("Kezdete"), 75},
                           {QStringLiteral("stop"), QStringLiteral("Vége"), 75},
                           {QStringLiteral("gk_szazalek"), QStringLiteral("%"), 55, true, 2},
                           {QStringLiteral("gk_osszeg"), QStringLiteral("Összeg"), 70, true, 2},
                           {QStringLiteral("name"), QStringLiteral("Ügyfél"), 130},
                           {QStringLiteral("ucs_csoport"), QStringLiteral("Csoport"), 110},
                           {QStringLiteral("gk_visszaforgat"), QStringLiteral("Vissza"), 50},
                           {QStringLiteral("gk_login"), QStringLiteral("Rögzítette"), 80}});
    dbg_ikedv->setItemDelegate(new FlagColumnDelegate(dbg_ikedv, {QStringLiteral("gk_visszaforgat")}, false));

    // Form rows are S pixels apart starting at Y, with labels 3 pixels lower to line up with the
    // text. Row 5 puts its edit at 330 + 5 * 24 = 450 and its label at 453.
    const int L = 4, E = 130, Y = 330, S = 24, H = 21;
    auto label = [&](const char* name, const QString& caption, int x, int row) {
        Label(this, name, caption, QRect(x, Y + row * S + 3, 124, 16));
    };
    auto edit = [&](const char* name, int x, int row, int width) {
        return Edit(this, name, QRect(x, Y + row * S, width, H));
    };
    label("lc_ik_id", QStringLiteral("Id :"), L, 0);
    e_ik_id = edit("e_ik_id", E, 0, 60);
    e_ik_id->setReadOnly(true);
    label("lc_ik_start", QStringLiteral("Kezdete :"), L, 1);
    dtp_ik_start = DateTimePicker(this, "dtp_ik_start", QRect(E, Y + S, 110, H));
    label("lc_ik_stop", QStringLiteral("Vége :"), L, 2);
    dtp_ik_stop = DateTimePicker(this, "dtp_ik_stop", QRect(E, Y + 2 * S, 110, H));
    cb_interval =
        CheckBox(this, "cb_interval", QStringLiteral("Időszakhoz kötött"), QRect(E + 120, Y + S, 180, H));
    label("lc_ik_sz", QStringLiteral("Százalék :"), L, 3);
    e_ik_sz = edit("e_ik_sz", E, 3, 80);
    label("lc_ik_ossz", QStringLiteral("Összeg :"), L, 4);
    e_ik_ossz = edit("e_ik_ossz", E, 4, 80);
    cb_ik_visszaforgat = CheckBox(this, "cb_ik_visszaforgat", QStringLiteral("Visszaforgatás"),
                                  QRect(E + 120, Y + 3 * S, 180, H));
    label("lc_ik_u", QStringLiteral("Ügyfél :"), L, 5);
    e_ik_uid = edit("e_ik_uid", E, 5, 40);
    e_ik_uname = edit("e_ik_uname", E + 42, 5, 200);
    label("lc_ik_ucs", QStringLiteral("Ügyfélcsoport :"), L, 6);
    e_ik_ucsid = edit("e_ik_ucsid", E, 6, 40);
    e_ik_ucsname = edit("e_ik_ucsname", E + 42, 6, 200);
    label("lc_gk_ak", QStringLiteral("Árkategória :"), L, 7);
    e_gk_akid = edit("e_gk_akid", E, 7, 40);
    e_gkakname = edit("e_gkakname", E + 42, 7, 200);
    label("lc_gk_ckcs", QStringLiteral("Termékcsoport :"), L, 8);
    e_gk_ckcsid = edit("e_gk_ckcsid", E, 8, 40);
    e_gk_ckcsop = edit("e_gk_ckcsop", E + 42, 8, 200);
    label("lc_gk_ckat", QStringLiteral("Termék kategória :"), L, 9);
    e_gk_ckatid = edit("e_gk_ckatid", E, 9, 40);
    e_gk_ckat = edit("e_gk_ckat", E + 42, 9, 200);
    label("lc_gk_pcs", QStringLiteral("Pont csoport :"), L, 10);
    e_gk_pcsid = edit("e_gk_pcsid", E, 10, 40);
    e_gk_pcsmegnevezes = edit("e_gk_pcsmegnevezes", E + 42, 10, 200);

    // The pick fields: the id edits are read-only and pass the focus to their name edits, whose keys
    // open the pop-up over another screen's list.
    e_ik_uid->setReadOnly(true);
    PassFocusOnEnter(e_ik_uid, e_ik_uname);
    // The client has no PickField like the other links: key presses in its name edit arrive in
    // eventFilter, which passes them to ClientNameKey.
    e_ik_uname->installEventFilter(this);
    // Each of these list functions reads the other screen's global pointer when it is called and
    // gives null while that screen does not exist, so the screens can be created in any order.
    m_group = new PickField(
        e_ik_ucsid, e_ik_ucsname, [] { return FR_ugyfelcsop ? FR_ugyfelcsop->ucsopQ : nullptr; },
        QStringLiteral("ucs_id"), QStringLiteral("ucs_csoport"), this);
    m_category = new PickField(
        e_gk_akid, e_gkakname, [] { return FR_arkepzes ? FR_arkepzes->arkatQ : nullptr; },
        QStringLiteral("ak_id"), QStringLiteral("ak_nev"), this);
    m_productGroup = new PickField(
        e_gk_ckcsid, e_gk_ckcsop, [] { return FR_termekcsop ? FR_termekcsop->cikkcsQ : nullptr; },
        QStringLiteral("ccs_id"), QStringLiteral("ccs_name"), this);
    m_productCategory = new PickField(
        e_gk_ckatid, e_gk_ckat, [] { return FR_termekek ? FR_termekek->cikkatQ : nullptr; },
        QStringLiteral("ck_id"), QStringLiteral("ck_name"), this);
    m_pointsGroup = new PickField(
        e_gk_pcsid, e_gk_pcsmegnevezes,
        [] { return FR_PontKiosztas ? FR_PontKiosztas->csoportokQ : nullptr; }, QStringLiteral("pcs_id"),
        QStringLiteral("pcs_megnevezes"), this);
    // Read-only to the keyboard; names still change through setText. A name typed by hand would
    // not change the id beside it, and the id is what gets saved.
    for (QLineEdit* e : {e_ik_uname, e_ik_ucsname, e_gkakname, e_gk_ckcsop, e_gk_ckat, e_gk_pcsmegnevezes})
        e->setReadOnly(true);
    PassFocusOnEnter(e_ik_id, dtp_ik_start);

    // Changing either date binds the rule to its days.
    connect(dtp_ik_start, &QDateEdit::dateChanged, this, [this] { cb_interval->setChecked(true); });
    connect(dtp_ik_stop, &QDateEdit::dateChanged, this, [this] { cb_interval->setChecked(true); });
    // The signals are already connected, so setting a date can tick cb_interval. Clearing the box
    // must come after both dates, or an empty form would start as a rule bound to today.
    dtp_ik_start->setDate(Clock::today());
    dtp_ik_stop->setDate(Clock::today());
    cb_interval->setChecked(false);

    // A row change refills the whole form, so unsaved input is replaced, including a copy made
    // with F5.
    connect(ikedvQ, &DataSet::afterScroll, this, &TFR_kedvezmenyek::ShowRule);
    ShowRowWhenEntered(dbg_ikedv, [this] { ShowRule(); });
}

// An empty function takes the loader's place under the same name, so that no call can reach a
// destroyed frame.
TFR_kedvezmenyek::~TFR_kedvezmenyek() {
    RegisterListLoader(QStringLiteral("FR_kedvezmenyek"), QStringLiteral("LoadDiscounts"), {});
}

// Created on first use, because F_Main->DB is dereferenced here and not needed while the frame is
// being built. The service stays bound to that connection for as long as the frame lives.
DiscountRuleService& TFR_kedvezmenyek::Service() {
    if (!m_service)
        m_service = std::make_unique<DiscountRuleService>(*F_Main->DB);
    return *m_service;
}

void TFR_kedvezmenyek::LoadDiscounts() {
    QString err;
    SqlSelect(ikedvQ, DiscountRuleService::ListSql(), err);
    ShowDbErrorText(err);
}

// Fills the form from the list's current row and looks up the names behind its ids. It runs on row
// changes and again after a save or delete, when the row's content may differ even if the position
// does not.
void TFR_kedvezmenyek::ShowRule() {
    TF_Main* m = F_Main;
    // With a closed list or no current row, as after deleting the last rule, the form is emptied
    // so that no old values remain to be saved.
    if (!ikedvQ->isOpen() || ikedvQ->recNo() < 0) {
        for (QLineEdit* e :
             {e_ik_id, e_ik_sz, e_ik_ossz, e_ik_uid, e_ik_uname, e_ik_ucsid, e_ik_ucsname, e_gk_akid,
              e_gkakname, e_gk_ckcsid, e_gk_ckcsop, e_gk_ckatid, e_gk_ckat, e_gk_pcsid, e_gk_pcsmegnevezes})
            e->clear();
        dtp_ik_start->setDate(Clock::today());
        dtp_ik_stop->setDate(Clock::today());
        cb_interval->setChecked(false);
        cb_ik_visszaforgat->setChecked(false);
        return;
    }
    auto id = [this](const char* field) { return ikedvQ->toInt(QString::fromLatin1(field)); };
    // Id 0 means the rule is not bound to that kind of thing, so it gives an empty name without a
    // lookup. A rule bound to group 7 alone asks for one name, with "ucs_id = ?" and 7. Column,
    // table and key become part of the statement and must be constants from the code; the value is
    // bound.
    auto lookup = [m](const QString& column, const char* table, const char* key, int value) {
        return value == 0
                   ? QString()
                   : m->LookupValue(column, QString::fromLatin1(table),
                                    Sql(QStringLiteral("%1 = ?").arg(QString::fromLatin1(key)), {value}));
    };
    e_ik_id->setText(ikedvQ->str(QStringLiteral("gk_id")));
    const QDate start = ikedvQ->date(QStringLiteral("gk_start"));
    const QDate stop = ikedvQ->date(QStringLiteral("gk_stop"));
    // A missing date is shown as today, and a save would then store today. Setting the dates can
    // tick cb_interval, so the stored gk_interval is applied further down; in the opposite order a
    // rule with gk_interval 0 could appear date-bound and be saved that way.
    dtp_ik_start->setDate(start.isValid() ? start : Clock::today());
    dtp_ik_stop->setDate(stop.isValid() ? stop : Clock::today());
    e_ik_sz->setText(AmountText(ikedvQ->value(QStringLiteral("gk_szazalek"))));
    e_ik_ossz->setText(AmountText(ikedvQ->value(QStringLiteral("gk_osszeg"))));
    const int client = id("gk_user");
    e_ik_uid->setText(idText(client));
    // The name is built from two columns, so LookupField is told the alias to read, which the
    // lookup helper above has no parameter for.
    e_ik_uname->setText(
        client == 0
            ? QString()
            : m->LookupField(
                  QStringLiteral("concat(ifnull(u_vezeteknev, ''), ' ', ifnull(u_keresztnev, '')) as name"),
                  QStringLiteral("kv_users"), Sql(QStringLiteral("u_id = ?"), {client}),
                  QStringLiteral("name")));
    const int group = id("gk_ucsop");
    m_group->set(group, lookup(QStringLiteral("ucs_csoport"), "kv_ucsoportok", "ucs_id", group));
    cb_interval->setChecked(id("gk_interval") != 0);
    cb_ik_visszaforgat->setChecked(id("gk_visszaforgat") != 0);
    const int category = id("gk_arkat");
    m_category->set(category, lookup(QStringLiteral("ak_nev"), "kv_arkategoriak", "ak_id", category));
    const int productGroup = id("gk_cikkcsop");
    m_productGroup->set(productGroup,
                        lookup(QStringLiteral("ccs_name"), "kv_cikkcsop", "ccs_id", productGroup));
    const int productCategory = id("gk_cikkat");
    QString categoryName = lookup(QStringLiteral("ck_name"), "kv_cikkkat", "ck_id", productCategory);
    m->GetLngText(categoryName, categoryName); // the category's name is a message key
    m_productCategory->set(productCategory, categoryName);
    const int points = id("gk_pontcsop");
    m_pointsGroup->set(points,
                       lookup(QStringLiteral("pcs_megnevezes"), "kv_pontcsoportok", "pcs_id", points));
}

// Prepares an empty form without touching the database or the list's current row. Id 0 makes the
// next save an insert, and the link ids are set to 0, meaning any. The interval box is cleared
// after the dates because they can tick it.
void TFR_kedvezmenyek::NewRule() {
    e_ik_id->setText(QStringLiteral("0"));
    dtp_ik_start->setDate(Clock::today());
    dtp_ik_stop->setDate(Clock::today());
    e_ik_sz->clear();
    e_ik_ossz->clear();
    e_ik_uid->setText(QStringLiteral("0"));
    e_ik_uname->clear();
    m_group->set(0, QString());
    cb_interval->setChecked(false);
    cb_ik_visszaforgat->setChecked(false);
    m_category->set(0, QString());
    m_productGroup->set(0, QString());
    m_productCategory->set(0, QString());
    m_pointsGroup->set(0, QString());
    dtp_ik_start->setFocus();
}

// Only the id changes; the other fields keep what is shown, so the next save inserts them as a new
// rule and the original row stays as it was.
void TFR_kedvezmenyek::CopyRule() {
    e_ik_id->setText(QStringLiteral("0"));
}

// Percentage, amount and link ids are passed on as raw text, since the service does the parsing.
// The names are left out: they are for display and are looked up again from the ids.
DiscountRuleForm TFR_kedvezmenyek::formValues() const {
    DiscountRuleForm f;
    f.id = EditNumber(e_ik_id);
    f.start = dtp_ik_start->date();
    f.stop = dtp_ik_stop->date();
    f.interval = cb_interval->isChecked();
    f.percent = e_ik_sz->text();
    f.amount = e_ik_ossz->text();
    f.rebate = cb_ik_visszaforgat->isChecked();
    f.client = e_ik_uid->text();
    f.clientGroup = e_ik_ucsid->text();
    f.category = e_gk_akid->text();
    f.productGroup = e_gk_ckcsid->text();
    f.productCategory = e_gk_ckatid->text();
    f.pointsGroup = e_gk_pcsid->text();
    return f;
}

// On a failure or refusal the method returns before the list is reread, so the typed values stay
// in the form for correction.
void TFR_kedvezmenyek::SaveRule() {
    const RegisterSaveResult r = Service().SaveRule(formValues(), CurrentDesk());
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey))
        return;
    // The order matters: a newly inserted rule can be located by r.id only once the list has been
    // reread. ShowRule then replaces the typed texts with stored values; an amount typed as "abc"
    // beside 10 percent comes back as the stored 0.
    RereadList(ikedvQ, [this] { LoadDiscounts(); });
    F_Main->LocateInt(ikedvQ, QStringLiteral("gk_id"), r.id);
    ShowRule();
    F_Main->AddMessage(r.messageKey, 1, true);
}

// Deletes the rule whose id is in the form, without asking; the question belongs to the F8 button,
// so another caller must ask for itself. After the reread ShowRule moves the form to the row that
// is now current, or empties it if none is left.
void TFR_kedvezmenyek::DeleteRule() {
    const RegisterSaveResult r = Service().DeleteRule(EditNumber(e_ik_id));
    if (!ShowSaveOutcome(r.ok, r.error, QString()))
        return;
    RereadList(ikedvQ, nullptr);
    ShowRule();
    F_Main->AddMessage(r.messageKey, 1, true);
}

// Nothing is reread until the main window is ready, and the loader passed here queries only with
// an operator logged in. The grid is entered in either case, with ShowRule to bring the form in
// line with its row.
void TFR_kedvezmenyek::FrameShown() {
    if (F_Main->Ready)
        RereadList(ikedvQ, [this] {
            if (F_Main->OperatorLoggedIn())
                LoadDiscounts();
        });
    EnterGrid(dbg_ikedv, [this] { ShowRule(); });
}

// The type test must come before the cast to QKeyEvent. The result of ClientNameKey is returned as
// is: true stops the key there, false lets the edit handle it. Other events go to the base class.
bool TFR_kedvezmenyek::eventFilter(QObject* watched, QEvent* event) {
    if (watched == e_ik_uname && event->type() == QEvent::KeyPress)
        return ClientNameKey(e_ik_uname, e_ik_uid, static_cast<QKeyEvent*>(event));
    return TFrameBase::eventFilter(watched, event);
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_kedvezmenyekbutt::TFR_kedvezmenyekbutt()
    : TButtonFrameBase("TFR_kedvezmenyekbutt", "FR_kedvezmenyekbutt") {
    // The handlers capture nothing and use the global pointers when a key is pressed, so this
    // frame may be created before FR_kedvezmenyek, but that screen must exist by the first key
    // press.
    CreateGroup("gb_ikmuv", QStringLiteral("[ Kedvezmény műveletek ]"));
    sb_ik1 = AddKeyButton(1, "sb_ik1", QStringLiteral("F1 - Keresés"), [](QObject*) {
        if (FR_filter)
            FR_filter->ToggleForGrid(FR_kedvezmenyek->dbg_ikedv);
    });
    sb_ik2 = AddKeyButton(2, "sb_ik2", QStringLiteral("F2 - Mentés"),
                          [](QObject*) { FR_kedvezmenyek->SaveRule(); });
    sb_ik4 =
        AddKeyButton(4, "sb_ik4", QStringLiteral("F4 - Új"), [](QObject*) { FR_kedvezmenyek->NewRule(); });
    sb_ik5 = AddKeyButton(5, "sb_ik5", QStringLiteral("F5 - Másolás"),
                          [](QObject*) { FR_kedvezmenyek->CopyRule(); });
    sb_ik8 = AddKeyButton(8, "sb_ik8", QStringLiteral("F8 - Törlés"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("del_kedv")))
            FR_kedvezmenyek->DeleteRule();
    });
    // Switches the screen and its button frame together, to the frame whose csoportokQ list the
    // points group field picks from.
    sb_ik11 = AddKeyButton(11, "sb_ik11", QStringLiteral("F11 - Hűségpontok"),
                           [](QObject*) { F_Main->ShowFrames(FR_PontKiosztas, FR_PontKiosztas_Butt); });
}
