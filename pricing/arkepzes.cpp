/*
 * Runs the price category screen: a grid of categories beside an edit form, and a button frame
 * whose keys act on that form. Moving in the grid copies the row into the fields; saving and
 * deleting read the fields, not the grid, so the id field decides which category is meant. The
 * database work is left to a service, and after a success the list is read again, the fields are
 * refilled and the message is shown. The button frame reaches the screen through the global
 * pointer, which must be set before a key is used.
 */
#include "arkepzes.h"

#include "clientservice.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "login.h"
#include "main.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TFR_arkepzes* FR_arkepzes = nullptr;
TFR_arkepzes_butt* FR_arkepzes_butt = nullptr;

namespace {
// Shows an amount without decimals, for the two limit fields.
QString whole(const DataSet* q, const char* field) {
    return q->money(QString::fromLatin1(field)).toString(0);
}
} // namespace

TFR_arkepzes::TFR_arkepzes() : TFrameBase("TFR_arkepzes", "FR_arkepzes") {
    // The loader captures this frame, so the destructor has to replace it.
    RegisterListLoader(QStringLiteral("FR_arkepzes"), QStringLiteral("LoadPriceCategories"),
                       [this] { LoadPriceCategories(); });
    arkatQ = ScreenList(this, "arkatQ", "ak_id");

    ::Panel(this, "p_arkat_cim", QStringLiteral("Árkategóriák"), QRect(0, 0, 676, 20));
    dbg_arkat = DBGrid(this, "dbg_arkat", QRect(1, 22, 330, 400));
    dbg_arkat->setDataSet(arkatQ);
    dbg_arkat->setColumns({{QStringLiteral("ak_nev"), QStringLiteral("Név"), 160},
                           {QStringLiteral("ak_priority"), QStringLiteral("Prioritás"), 50},
                           {QStringLiteral("ak_default"), QStringLiteral("Alapértelmezett"), 80}});
    dbg_arkat->setItemDelegate(new FlagColumnDelegate(dbg_arkat, {QStringLiteral("ak_default")}, false));

    // Row n of the form starts at Y + n * S, so the purchase limit in row 3 is at 30 + 3 * 26 =
    // 108. Labels sit 3 pixels lower to line up with the text in the fields.
    const int L = 340, E = 470, Y = 30, S = 26, H = 21;
    auto label = [&](const char* name, const QString& caption, int row) {
        Label(this, name, caption, QRect(L, Y + row * S + 3, 128, 16));
    };
    label("lc_arkatid", QStringLiteral("Id :"), 0);
    e_arkatid = Edit(this, "e_arkatid", QRect(E, Y, 60, H));
    e_arkatid->setReadOnly(true);
    label("lc_arkatname", QStringLiteral("Név :"), 1);
    e_arkatname = Edit(this, "e_arkatname", QRect(E, Y + S, 200, H));
    cb_arkatdef =
        CheckBox(this, "cb_arkatdef", QStringLiteral("Alapértelmezett"), QRect(E, Y + 2 * S, 200, H));
    label("lc_negegy", QStringLiteral("Vásárlási limit :"), 3);
    e_negegy = Edit(this, "e_negegy", QRect(E, Y + 3 * S, 100, H));
    label("lc_maxtart", QStringLiteral("Tartozási limit :"), 4);
    e_maxtart = Edit(this, "e_maxtart", QRect(E, Y + 4 * S, 100, H));
    label("lc_akpri", QStringLiteral("Prioritás :"), 5);
    e_akpri = Edit(this, "e_akpri", QRect(E, Y + 5 * S, 60, H));
    m_akprio = Memo(this, "m_akprio", QRect(L, Y + 6 * S + 6, 330, 110));
    m_akprio->setReadOnly(true);
    m_akprio->setPlainText(QStringLiteral(
        "Az ügyfél a saját árkategóriájában vásárol. Ha nincs saját árkategóriája, a csoportjai közül "
        "a legnagyobb prioritású árkategória érvényes, ha az sincs, az alapértelmezett."));

    // Connected after the fields are created, because ShowCategory writes to them.
    connect(arkatQ, &DataSet::afterScroll, this, &TFR_arkepzes::ShowCategory);
    PassFocusOnEnter(e_arkatid, e_arkatname);
    ShowRowWhenEntered(dbg_arkat, [this] { ShowCategory(); });
    QuickLocateFromGrid(dbg_arkat, QStringLiteral("ak_id"), QStringLiteral("ak_nev"));
}

TFR_arkepzes::~TFR_arkepzes() {
    // An empty loader replaces the one that captured this frame, so no later call reaches a
    // destroyed object.
    RegisterListLoader(QStringLiteral("FR_arkepzes"), QStringLiteral("LoadPriceCategories"), {});
}

// Created at first use, so the main window's database is needed only then and not while the frame
// is being built.
PriceCategoryService& TFR_arkepzes::Service() {
    if (!m_service)
        m_service = std::make_unique<PriceCategoryService>(*F_Main->DB);
    return *m_service;
}

int TFR_arkepzes::GetDefaultPriceCategory() {
    // The leading colons are needed: without them the name would find this method, which hides the
    // free function.
    return ::GetDefaultPriceCategory(*F_Main->DB);
}

void TFR_arkepzes::LoadPriceCategories() {
    QString err;
    SqlSelect(arkatQ, PriceCategoryService::ListSql(), err);
    ShowDbErrorText(err);
}

void TFR_arkepzes::ShowCategory() {
    // Without a current row the fields are emptied and the box is unchecked, so no values of an
    // earlier category stay behind.
    const bool row = arkatQ->isOpen() && arkatQ->recNo() >= 0;
    e_arkatid->setText(row ? arkatQ->str(QStringLiteral("ak_id")) : QString());
    e_arkatname->setText(row ? arkatQ->str(QStringLiteral("ak_nev")) : QString());
    e_akpri->setText(row ? arkatQ->str(QStringLiteral("ak_priority")) : QString());
    e_negegy->setText(row ? whole(arkatQ, "ak_negmax") : QString());
    e_maxtart->setText(row ? whole(arkatQ, "ak_negtart") : QString());
    cb_arkatdef->setChecked(row && arkatQ->toInt(QStringLiteral("ak_default")) != 0);
}

// Id 0 detaches the form from the row still selected in the grid. Nothing is stored until
// SaveCategory, and moving to another row discards the entry.
void TFR_arkepzes::NewCategory() {
    e_arkatid->setText(QStringLiteral("0"));
    e_arkatname->clear();
    e_akpri->setText(QStringLiteral("1"));
    e_negegy->setText(QStringLiteral("0"));
    e_maxtart->setText(QStringLiteral("0"));
    cb_arkatdef->setChecked(false);
    e_arkatname->setFocus();
}

// Only the id changes; the name, limits, priority and default flag stay as the starting values of
// the copy.
void TFR_arkepzes::CopyCategory() {
    e_arkatid->setText(QStringLiteral("0"));
}

void TFR_arkepzes::SaveCategory() {
    const PriceCategoryForm form{EditNumber(e_arkatid), e_arkatname->text(), cb_arkatdef->isChecked(),
                                 e_negegy->text(),      e_maxtart->text(),   e_akpri->text()};
    const RegisterSaveResult r = Service().SaveCategory(form, F_Main->ClubId);
    // A refused save returns before the list is read again, so what the operator typed stays in
    // the fields.
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey))
        return;
    RereadList(arkatQ, [this] { LoadPriceCategories(); });
    // The id comes from the result because the form of a new category still holds 0. ShowCategory
    // then fills in the stored values even if the grid did not move.
    F_Main->LocateInt(arkatQ, QStringLiteral("ak_id"), r.id);
    ShowCategory();
    F_Main->AddMessage(r.messageKey, 1, true);
}

bool TFR_arkepzes::IsReferenced(int categoryId) {
    const bool referenced = Service().IsReferenced(categoryId, &RefTable);
    if (referenced)
        ShowReferencedBy(RefTable);
    return referenced;
}

void TFR_arkepzes::DeleteCategory() {
    // Takes the id in the field, which is 0 after F4 or F5 even while a row is selected in the
    // grid. It asks no question itself; the F8 button does that first.
    const DeleteResult r = Service().DeleteCategory(EditNumber(e_arkatid));
    RefTable = r.refTable;
    if (!ShowDeleteOutcome(r))
        return;
    RereadList(arkatQ, nullptr);
    ShowCategory();
    F_Main->AddMessage(r.messageKey, 1, true);
}

// Until the main window is ready the list is left alone, and the loader runs only with an operator
// logged in. The grid is entered in either case.
void TFR_arkepzes::FrameShown() {
    if (F_Main->Ready)
        RereadList(arkatQ, [this] {
            if (F_Main->OperatorLoggedIn())
                LoadPriceCategories();
        });
    EnterGrid(dbg_arkat, [this] { ShowCategory(); });
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_arkepzes_butt::TFR_arkepzes_butt() : TButtonFrameBase("TFR_arkepzes_butt", "FR_arkepzes_butt") {
    // The handlers look up FR_arkepzes when pressed and capture nothing, so this frame can be
    // built before the screen.
    CreateGroup("gb_arkmuv", QStringLiteral("[ Árkategória műveletek ]"));
    sb_ark_muv2 = AddKeyButton(2, "sb_ark_muv2", QStringLiteral("F2 - Mentés"),
                               [](QObject*) { FR_arkepzes->SaveCategory(); });
    sb_ark_muv4 = AddKeyButton(4, "sb_ark_muv4", QStringLiteral("F4 - Új"),
                               [](QObject*) { FR_arkepzes->NewCategory(); });
    sb_ark_muv5 = AddKeyButton(5, "sb_ark_muv5", QStringLiteral("F5 - Másolás"),
                               [](QObject*) { FR_arkepzes->CopyCategory(); });
    sb_ark_muv8 = AddKeyButton(8, "sb_ark_muv8", QStringLiteral("F8 - Törlés"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("del_arkat")))
            FR_arkepzes->DeleteCategory();
    });
}
