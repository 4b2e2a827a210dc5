/*
 * Shows the inactive products in one grid and the selected product's prices in another, and makes
 * a product active again on request. LoadLists reads both lists whole; moving through the products
 * then only changes a filter on the price rows already loaded. ReactivateProduct leaves the write
 * to ProductService and rereads the product list. The button frame acts through the global frame
 * pointers, so these must be set before its keys are used.
 */
#include "inaktivtermekek.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "main.h"
#include "productservice.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "termekek.h"

#include <QGroupBox>
#include <QPushButton>

TFR_InaktivTermekek* FR_InaktivTermekek = nullptr;
TFR_InaktivTerm_Butt* FR_InaktivTerm_Butt = nullptr;

TFR_InaktivTermekek::TFR_InaktivTermekek() : TFrameBase("TFR_InaktivTermekek", "FR_InaktivTermekek") {
    // The constructor accepts a null F_Main and builds the datasets without a connection; loading
    // and reactivating need it set.
    inaktivcikkQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    inaktivcikkQ->setObjectName(QStringLiteral("inaktivcikkQ"));
    inaktivcikkQ->setKeyField(QStringLiteral("c_id"));
    ckarakQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    ckarakQ->setObjectName(QStringLiteral("ckarakQ"));
    ::Panel(this, "p_inaktiv_cim", QStringLiteral("Inaktív termékek"), QRect(0, 0, 676, 20));
    dbg_cikk = DBGrid(this, "dbg_cikk", QRect(1, 22, 673, 400));
    dbg_cikk->setDataSet(inaktivcikkQ);
    dbg_cikk->setColumns({{QStringLiteral("c_id"), QStringLiteral("Id"), 55},
                          {QStringLiteral("c_name"), QStringLiteral("Név"), 230},
                          {QStringLiteral("ck_name"), QStringLiteral("Kategória"), 150},
                          {QStringLiteral("ccs_name"), QStringLiteral("Csoport"), 150},
                          {QStringLiteral("afa_text"), QStringLiteral("ÁFA"), 60}});
    dbg_cikk_ak = DBGrid(this, "dbg_cikk_ak", QRect(1, 426, 320, 220));
    dbg_cikk_ak->setDataSet(ckarakQ);
    dbg_cikk_ak->setColumns({{QStringLiteral("ak_nev"), QStringLiteral("Árkategória"), 200},
                             {QStringLiteral("car_brutto"), QStringLiteral("Bruttó ár"), 100}});
    connect(inaktivcikkQ, &DataSet::afterScroll, this, [this] {
        // Without a current row the id is 0, so the last product's prices do not stay on view. For
        // product 42 the filter reads " car_cikk = 42".
        const int id = inaktivcikkQ->recNo() >= 0 ? inaktivcikkQ->toInt(QStringLiteral("c_id")) : 0;
        ckarakQ->setFilter(QStringLiteral(" car_cikk = %1").arg(id));
        ckarakQ->setFiltered(true);
    });
}

void TFR_InaktivTermekek::LoadLists() {
    // The prices first, so that the product list's first row filters them as it opens.
    QString err;
    SqlSelect(ckarakQ, ProductService::PriceListSql(), err);
    // Both selects share err, and this one runs only while it is empty, so the message below
    // belongs to the first failure.
    if (err.isEmpty())
        SqlSelect(inaktivcikkQ, ProductService::InactiveListSql(F_Main->LanguageCode), err);
    if (!err.isEmpty())
        F_Main->ShowDbError(err);
}

void TFR_InaktivTermekek::ReactivateProduct() {
    // The key also works before the list is loaded and when it is empty; there is no product to
    // take then.
    if (!inaktivcikkQ->isOpen() || inaktivcikkQ->recNo() < 0)
        return;
    ProductService svc(*F_Main->DB, F_Main->LanguageCode);
    // On failure the list is not reread, so the product stays selected and the operator can try
    // again.
    if (!svc.ReactivateProduct(inaktivcikkQ->toInt(QStringLiteral("c_id")))) {
        ShowDbErrorText(svc.lastError());
        return;
    }
    RereadList(inaktivcikkQ, nullptr);
}

// Each activation with an operator logged in reads both lists afresh. Without one nothing is read,
// but the grid still takes the focus.
void TFR_InaktivTermekek::FrameShown() {
    if (F_Main->OperatorLoggedIn())
        LoadLists();
    dbg_cikk->setFocus();
}

TFR_InaktivTerm_Butt::TFR_InaktivTerm_Butt()
    : TButtonFrameBase("TFR_InaktivTerm_Butt", "FR_InaktivTerm_Butt") {
    gb_inaktivmuv = CreateGroup("gb_inaktivmuv", QStringLiteral("[ Inaktív termékek ]"));
    sb_inaktivterm_1 = AddKeyButton(1, "sb_inaktivterm_1", QStringLiteral("F1 - Aktív termék"),
                                    [](QObject*) { FR_InaktivTermekek->ReactivateProduct(); });
    // The first argument sets the key, not the number in the button's name: this one answers to
    // F2.
    sb_inaktivterm_12 = AddKeyButton(2, "sb_inaktivterm_12", QStringLiteral("F2 - Vissza"),
                                     [](QObject*) { F_Main->ShowFrames(FR_termekek, FR_termekekbutt); });
}
