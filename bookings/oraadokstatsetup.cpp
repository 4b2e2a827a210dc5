/*
 * Shows the instructors' normal fees in one grid and a single instructor's headcount fee bands in
 * another, with edit fields above them, and writes the edits through FeeBands. Moving in the upper
 * grid copies its row into the fields and reads that instructor's bands; moving in the lower grid
 * fills the band fields. The fields are the shared state: saving and deleting take ids and amounts
 * from them, not from the grids. After a successful write the list concerned is read again. The
 * button frame reaches the screen through the global FR_OraadokStatSetup, which must be set before
 * a key is pressed.
 */
#include "oraadokstatsetup.h"

#include "bookingsui.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "main.h"
#include "screenhelpers.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

TFR_OraadokStatSetup* FR_OraadokStatSetup = nullptr;
TFR_OraadokStatSetup_Butt* FR_OraadokStatSetup_Butt = nullptr;

TFR_OraadokStatSetup::TFR_OraadokStatSetup() : TFrameBase("TFR_OraadokStatSetup", "FR_OraadokStatSetup") {
    normalQ = ScreenList(this, "normalQ", "u_id");
    reszletesQ = ScreenList(this, "reszletesQ", "dj_id");
    usersQ = ScreenList(this, "usersQ", "u_id");

    p_tss_cim =
        ::Panel(this, "p_tss_cim", QStringLiteral("Óraadók statisztika beállítások"), QRect(0, 0, 676, 20));
    gb_tss_dijszabas = GroupBox(this, "gb_tss_dijszabas", QStringLiteral("[ Díjszabások megállapítása ]"),
                                QRect(0, 22, 676, 112));
    const int H = 21;
    Label(gb_tss_dijszabas, "lc_tss_name", QStringLiteral("Edző :"), QRect(8, 23, 56, 16));
    e_tss_name = Edit(gb_tss_dijszabas, "e_tss_name", QRect(66, 20, 210, H));
    e_tss_id = Edit(gb_tss_dijszabas, "e_tss_id", QRect(280, 20, 50, H));
    Label(gb_tss_dijszabas, "lc_tss_normal", QStringLiteral("Normál összeg :"), QRect(344, 23, 110, 16));
    e_tss_normal = Edit(gb_tss_dijszabas, "e_tss_normal", QRect(456, 20, 90, H));
    e_tss_normal->setText(QStringLiteral("0"));

    gb_tss_kategoria = GroupBox(gb_tss_dijszabas, "gb_tss_kategoria", QStringLiteral("[ Kategória ]"),
                                QRect(8, 48, 660, 56));
    Label(gb_tss_kategoria, "lc_tss_tol", QStringLiteral("Létszámtól :"), QRect(8, 25, 84, 16));
    e_tss_letszam_tol = Edit(gb_tss_kategoria, "e_tss_letszam_tol", QRect(94, 22, 60, H));
    Label(gb_tss_kategoria, "lc_tss_ig", QStringLiteral("Létszámig :"), QRect(168, 25, 80, 16));
    e_tss_letszam_ig = Edit(gb_tss_kategoria, "e_tss_letszam_ig", QRect(250, 22, 60, H));
    Label(gb_tss_kategoria, "lc_tss_osszeg", QStringLiteral("Összeg :"), QRect(324, 25, 66, 16));
    e_tss_osszeg = Edit(gb_tss_kategoria, "e_tss_osszeg", QRect(392, 22, 90, H));
    Label(gb_tss_kategoria, "lc_kat_id", QStringLiteral("Id :"), QRect(500, 25, 30, 16));
    e_kat_id = Edit(gb_tss_kategoria, "e_kat_id", QRect(532, 22, 60, H));
    // The id is never typed: it comes from the band scrolled to, or is the 0 that NewFeeBand sets,
    // and it tells SaveFeeBand and DeleteFeeBand which band is meant.
    e_kat_id->setReadOnly(true);
    for (QLineEdit* e : {e_tss_name, e_tss_id, e_kat_id})
        SetShowsData(e);

    dbg_normal = DBGrid(this, "dbg_normal", QRect(0, 138, 676, 210));
    dbg_normal->setDataSet(normalQ);
    dbg_normal->setColumns({{QStringLiteral("u_id"), QStringLiteral("Id"), 40},
                            {QStringLiteral("edzo"), QStringLiteral("Edző neve"), 250},
                            {QStringLiteral("normal"), QStringLiteral("Normál összeg"), 110}});
    dbg_user_dij = DBGrid(this, "dbg_user_dij", QRect(0, 352, 676, 294));
    dbg_user_dij->setDataSet(reszletesQ);
    dbg_user_dij->setColumns({{QStringLiteral("dj_id"), QStringLiteral("Id"), 40},
                              {QStringLiteral("edzo"), QStringLiteral("Név"), 250},
                              {QStringLiteral("dj_fotol"), QStringLiteral("Létszámtól"), 90},
                              {QStringLiteral("dj_foig"), QStringLiteral("Létszámig"), 90},
                              {QStringLiteral("dj_penz"), QStringLiteral("Összeg"), 100}});

    // Ties the id and name fields to one choice from usersQ, taking u_id for the one and name for
    // the other. The list is fetched through a function, and usersQ itself is opened only in
    // FrameShown.
    m_instructor = new PickField(
        e_tss_id, e_tss_name, [this] { return usersQ; }, QStringLiteral("u_id"), QStringLiteral("name"),
        this);
    // Narrows the choice to users whose uk_id is 5 or 6, although usersQ reads the whole table.
    m_instructor->setQuickFilter(QStringLiteral("uk_id=6 or uk_id=5"));
    connect(m_instructor, &PickField::changed, this, &TFR_OraadokStatSetup::e_tss_idChange);
    connect(normalQ, &DataSet::afterScroll, this, &TFR_OraadokStatSetup::normalQAfterScroll);
    connect(reszletesQ, &DataSet::afterScroll, this, &TFR_OraadokStatSetup::reszletesQAfterScroll);
}

FeeBands& TFR_OraadokStatSetup::service() {
    // Built at first use, so F_Main->DB is not dereferenced while the frame is being constructed.
    // The same object is kept afterwards, which is why error() can be asked for in a second call
    // after a save or delete has failed.
    if (!m_service)
        m_service = std::make_unique<FeeBands>(*F_Main->DB);
    return *m_service;
}

void TFR_OraadokStatSetup::FrameShown() {
    QString err;
    usersQ->setConnection(F_Main->DB);
    // A failed read is reported but does not stop the showing: the normal fees are still loaded
    // below.
    if (!usersQ->open(Sql(QStringLiteral("select * from kw_dolgozok order by name")), &err))
        F_Main->ShowDbError(err);
    LoadNormalFees();
}

void TFR_OraadokStatSetup::LoadNormalFees() {
    QString err;
    normalQ->setConnection(F_Main->DB);
    if (!normalQ->open(FeeBands::NormalFeesSql(), &err))
        F_Main->ShowDbError(err);
}

void TFR_OraadokStatSetup::LoadFeeBands() {
    const int instructor = EditNumber(e_tss_id);
    // With no instructor chosen the query is not run and the lower grid keeps what it had.
    if (instructor == 0)
        return;
    QString err;
    reszletesQ->setConnection(F_Main->DB);
    if (!reszletesQ->open(FeeBands::BandsSql(instructor), &err))
        F_Main->ShowDbError(err);
}

void TFR_OraadokStatSetup::normalQAfterScroll() {
    // The signal can come while the set is closed or stands on no row; the fields then keep their
    // contents instead of being filled from a missing record.
    if (!normalQ->isOpen() || normalQ->recNo() < 0)
        return;
    e_tss_normal->setText(normalQ->str(QStringLiteral("normal")));
    e_tss_name->setText(normalQ->str(QStringLiteral("edzo")));
    e_tss_id->setText(normalQ->str(QStringLiteral("u_id")));
    // The band fields are emptied before the bands are read, not after. An instructor without
    // bands then does not inherit the previous one's band id, and the values that
    // reszletesQAfterScroll fills in for the first band are not wiped again.
    NewFeeBand();
    LoadFeeBands();
}

void TFR_OraadokStatSetup::reszletesQAfterScroll() {
    if (!reszletesQ->isOpen() || reszletesQ->recNo() < 0)
        return;
    // The id is taken over with the values, so the next F3 or F4 acts on the band that is shown.
    e_kat_id->setText(reszletesQ->str(QStringLiteral("dj_id")));
    e_tss_letszam_tol->setText(reszletesQ->str(QStringLiteral("dj_fotol")));
    e_tss_letszam_ig->setText(reszletesQ->str(QStringLiteral("dj_foig")));
    e_tss_osszeg->setText(reszletesQ->str(QStringLiteral("dj_penz")));
}

void TFR_OraadokStatSetup::e_tss_idChange() {
    // Changes of the id before the main window is ready must not start a query.
    if (F_Main->Ready)
        LoadFeeBands();
}

void TFR_OraadokStatSetup::SaveNormalFee() {
    // Kept in a local because LoadNormalFees reopens normalQ, and the scroll that follows can put
    // another instructor's id into e_tss_id. The locate below still looks for the one saved.
    const int instructor = EditNumber(e_tss_id);
    if (instructor == 0)
        return;
    // The amount comes from the edit field, so what is typed there counts even if the grid row
    // shows another figure.
    if (!service().SaveNormalFee(instructor, EditNumber(e_tss_normal))) {
        F_Main->ShowDbError(service().error());
        return;
    }
    LoadNormalFees();
    // The list read again stands on the instructor just saved.
    normalQ->locate(QStringLiteral("u_id"), instructor);
}

void TFR_OraadokStatSetup::NewFeeBand() {
    // Id 0 stands for a band not stored yet: SaveFeeBand passes it on as it is, and DeleteFeeBand
    // does nothing with it.
    e_kat_id->setText(QStringLiteral("0"));
    e_tss_letszam_tol->clear();
    e_tss_letszam_ig->clear();
    e_tss_osszeg->clear();
    e_tss_letszam_tol->setFocus();
}

void TFR_OraadokStatSetup::SaveFeeBand() {
    // The arguments are the instructor, the headcount from and to, the amount and the band id, in
    // that order. They are all numbers read from fields, so the compiler would not notice two of
    // them swapped.
    switch (service().SaveBand(EditNumber(e_tss_id), EditNumber(e_tss_letszam_tol),
                               EditNumber(e_tss_letszam_ig), EditNumber(e_tss_osszeg),
                               EditNumber(e_kat_id))) {
    case FeeBands::BandSave::Saved:
        LoadFeeBands();
        break;
    case FeeBands::BandSave::Nothing:
        break;
    // The grid is not read again here, so the refused limits stay in the fields and can be
    // corrected.
    case FeeBands::BandSave::Overlap:
        F_Main->AddMessage(QStringLiteral("dij_atfed"), 0, true);
        break;
    // The list is read again although nothing was saved, so that a band which no longer exists
    // does not stay in the grid.
    case FeeBands::BandSave::Gone:
        F_Main->AddMessage(QStringLiteral("dij_nincs"), 0, true);
        LoadFeeBands();
        break;
    case FeeBands::BandSave::Failed:
        F_Main->ShowDbError(service().error());
        break;
    }
}

void TFR_OraadokStatSetup::DeleteFeeBand() {
    // Id 0 is a band just started with F2; there is nothing stored to delete.
    const int band = EditNumber(e_kat_id);
    if (band == 0)
        return;
    if (!service().DeleteBand(band)) {
        F_Main->ShowDbError(service().error());
        return;
    }
    LoadFeeBands();
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_OraadokStatSetup_Butt::TFR_OraadokStatSetup_Butt()
    : TButtonFrameBase("TFR_OraadokStatSetup_Butt", "FR_OraadokStatSetup_Butt") {
    CreateGroup("gb_oraadokstatbeallmuv", QStringLiteral("[ Óraadók stat. beáll. műveletek ]"));
    // The key actions look up the global frame pointer when pressed and capture nothing, so this
    // frame can be constructed before the other one.
    sb_tss_1 = AddKeyButton(1, "sb_tss_1", QStringLiteral("F1 - Normál össz. mentés"),
                            [](QObject*) { FR_OraadokStatSetup->SaveNormalFee(); });
    sb_tss_2 = AddKeyButton(2, "sb_tss_2", QStringLiteral("F2 - Új kategória"),
                            [](QObject*) { FR_OraadokStatSetup->NewFeeBand(); });
    sb_tss_3 = AddKeyButton(3, "sb_tss_3", QStringLiteral("F3 - Kategória mentés"),
                            [](QObject*) { FR_OraadokStatSetup->SaveFeeBand(); });
    sb_tss_4 = AddKeyButton(4, "sb_tss_4", QStringLiteral("F4 - Kategória törlés"),
                            [](QObject*) { FR_OraadokStatSetup->DeleteFeeBand(); });
    sb_tss_12 = AddKeyButton(12, "sb_tss_12", QStringLiteral("F12 - Vissza"),
                             ShowScreenKey("FR_OraadokStat", "FR_OraadokStat_Butt"));
}
