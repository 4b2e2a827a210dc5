/*
 * Shows the product list with an editing form, and saves, copies, deletes and prices products
 * through a ProductService. Scrolling cikkQ fills the form edits; the save, price, store and bar
 * code operations then read the edits back, so the id edit and not the grid row decides which
 * product is changed, and id 0 stands for a new one. Prices are loaded together and filtered to
 * the shown product, while its store links and bar codes are queried again by id. After a change
 * the affected list is reread and the outcome reported through F_Main. The button frame at the end
 * maps F1 to F12 to these operations through the global FR_termekek.
 */
#include "termekek.h"

#include "clientutil.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "gridfilter.h"
#include "iconlist.h"
#include "inaktivtermekek.h"
#include "login.h"
#include "main.h"
#include "printcikk.h"
#include "quicklocate.h"
#include "raktar.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "termekcsop.h"
#include "users.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Null until the frame is built and assigned. The key handlers of the button frame call through
// this pointer, so it has to be set before one of them can run.
TFR_termekek* FR_termekek = nullptr;
TFR_termekekbutt* FR_termekekbutt = nullptr;

namespace {
// Builds the filter that narrows ckakQ to one product: id 12 gives " car_cikk = 12". Id 0 is
// passed for a new product or when no row is shown.
QString priceFilter(int productId) {
    return QStringLiteral(" car_cikk = %1").arg(productId);
}

} // namespace

// ---- Construction -------------------------------------------------------------------------------------

TFR_termekek::TFR_termekek() : TFrameBase("TFR_termekek", "FR_termekek") {
    // The loader captures this, so the registration must not outlive the frame; the destructor
    // replaces it with an empty one.
    RegisterListLoader(QStringLiteral("FR_termekek"), QStringLiteral("RefreshLists"),
                       [this] { RefreshLists(); });
    cikkQ = ScreenList(this, "cikkQ", "c_id");
    cikkatQ = ScreenList(this, "cikkatQ", "ck_id");
    afaQ = ScreenList(this, "afaQ", "afa_id");
    // No key column is named for the prices. Within the filter of one product a price is found by
    // its category, car_arkat.
    ckakQ = ScreenList(this, "ckakQ", nullptr);
    raktQ = ScreenList(this, "raktQ", "cr_id");
    voncodeQ = ScreenList(this, "voncodeQ", "cv_id");

    p_termek_cim = ::Panel(this, "p_termek_cim", QStringLiteral("Termékek"), QRect(0, 0, 676, 20));
    l_term_recnum = Label(p_termek_cim, "l_term_recnum", QStringLiteral("0"), QRect(500, 2, 80, 16));
    l_term_delay = Label(p_termek_cim, "l_term_delay", QStringLiteral("0"), QRect(590, 2, 80, 16));
    SetShowsData(l_term_recnum);
    SetShowsData(l_term_delay);
    dbg_cikk = DBGrid(this, "dbg_cikk", QRect(1, 22, 673, 226));
    dbg_cikk->setDataSet(cikkQ);
    dbg_cikk->setColumns({{QStringLiteral("c_id"), QStringLiteral("Id"), 55},
                          {QStringLiteral("c_name"), QStringLiteral("Név"), 230},
                          {QStringLiteral("ck_name"), QStringLiteral("Kategória"), 150},
                          {QStringLiteral("ccs_name"), QStringLiteral("Csoport"), 150},
                          {QStringLiteral("afa_text"), QStringLiteral("ÁFA"), 60}});

    // The form: labels on the left, edits from 100; 24 pixels a row from 254.
    const int L = 2, E = 100, Y = 254, S = 24, H = 21;
    // Row 0 starts at 254 and row 3 at 254 + 3 * 24 = 326. With edits 21 high, 3 pixels stay free
    // between rows.
    auto rowY = [&](int row) { return Y + row * S; };
    auto label = [&](const char* name, const QString& caption, int row) {
        Label(this, name, caption, QRect(L, rowY(row) + 3, 96, 16));
    };
    auto edit = [&](const char* name, int x, int row, int width) {
        return Edit(this, name, QRect(x, rowY(row), width, H));
    };
    label("lc_cikk_id", QStringLiteral("Id :"), 0);
    e_cikk_id = edit("e_cikk_id", E, 0, 60);
    e_cikk_id->setReadOnly(true);
    label("lc_cikk_name", QStringLiteral("Név :"), 1);
    e_cikk_name = edit("e_cikk_name", E, 1, 250);
    label("lc_cikk_kat", QStringLiteral("Kategória :"), 2);
    e_cikk_kat = edit("e_cikk_kat", E, 2, 32);
    // An id edit is 32 wide and its name edit starts 34 further right, so the pair ends at 34 +
    // 216 = 250, level with the single edits of that width.
    e_cikk_katname = edit("e_cikk_katname", E + 34, 2, 216);
    label("lc_cikk_cs", QStringLiteral("Csoport :"), 3);
    e_cikk_csid = edit("e_cikk_csid", E, 3, 32);
    e_cikk_csname = edit("e_cikk_csname", E + 34, 3, 216);
    label("lc_cikk_afa", QStringLiteral("ÁFA :"), 4);
    e_cikk_afa = edit("e_cikk_afa", E, 4, 32);
    e_cikk_afaname = edit("e_cikk_afaname", E + 34, 4, 216);
    label("lc_c_gomb", QStringLiteral("Gomb felirat :"), 5);
    e_c_gomb = edit("e_c_gomb", E, 5, 250);
    label("lc_cikk_vonalkod", QStringLiteral("Vonalkód :"), 6);
    e_cikk_vonalkod = edit("e_cikk_vonalkod", E, 6, 150);
    l_ck_vonalkodreal = Label(this, "l_ck_vonalkodreal", QStringLiteral("**"), QRect(E, rowY(7), 250, 24));
    // This font draws Code 39 bars, a code that needs an asterisk as its start and stop character;
    // showBarcodeText() adds both.
    l_ck_vonalkodreal->setFont(QFont(QStringLiteral("Free 3 of 9"), 18));
    SetShowsData(l_ck_vonalkodreal);
    label("lc_cikkminmax", QStringLiteral("Min. / Max. :"), 8);
    e_cikkmin = edit("e_cikkmin", E, 8, 80);
    e_cikkmax = edit("e_cikkmax", E + 84, 8, 80);
    label("lc_cikk_vtsz", QStringLiteral("VTSZ :"), 9);
    e_cikk_vtsz = edit("e_cikk_vtsz", E, 9, 80);
    cb_stand = CheckBox(this, "cb_stand", QStringLiteral("Leltározandó"), QRect(E + 90, rowY(9), 160, H));
    label("lc_ckbt", QStringLiteral("Eszköz típus :"), 10);
    e_ckbt_id = edit("e_ckbt_id", E, 10, 32);
    e_ckbt_name = edit("e_ckbt_name", E + 34, 10, 216);
    label("lc_ckbt_percek", QStringLiteral("Percek :"), 11);
    e_ckbt_percek = edit("e_ckbt_percek", E, 11, 60);
    label("lc_cikk_ikon", QStringLiteral("Ikon :"), 12);
    e_cikk_ikon = edit("e_cikk_ikon", E, 12, 250);
    label("lc_cikk_ikondir", QStringLiteral("Ikon mappa :"), 13);
    e_cikk_ikondir = edit("e_cikk_ikondir", E, 13, 250);
    e_cikk_ikondir->setReadOnly(true);
    BB_IkonList = BitBtn(this, "BB_IkonList", QString(), QRect(360, rowY(0), 60, 60));

    // The prices of the product.
    auto* gbAr = GroupBox(this, "gb_cikk_ar", QStringLiteral("[ Árak ]"), QRect(430, 250, 244, 196));
    dbg_cikk_ak = DBGrid(gbAr, "dbg_cikk_ak", QRect(4, 18, 236, 100));
    dbg_cikk_ak->setDataSet(ckakQ);
    dbg_cikk_ak->setColumns({{QStringLiteral("ak_nev"), QStringLiteral("Árkategória"), 100},
                             {QStringLiteral("car_brutto"), QStringLiteral("Bruttó ár"), 65}});
    Label(gbAr, "lc_cikk_ak", QStringLiteral("Árkategória :"), QRect(4, 125, 80, 16));
    e_cikk_akid = Edit(gbAr, "e_cikk_akid", QRect(84, 122, 30, H));
    e_cikk_akname = Edit(gbAr, "e_cikk_akname", QRect(116, 122, 124, H));
    Label(gbAr, "lc_cikk_ar", QStringLiteral("Bruttó ár :"), QRect(4, 149, 80, 16));
    e_cikk_ar = Edit(gbAr, "e_cikk_ar", QRect(84, 146, 100, H));

    // The stores the product may not be received or moved into.
    auto* gbRakt = GroupBox(this, "gb_cikk_rakt", QStringLiteral("[ Raktárak ]"), QRect(430, 448, 244, 198));
    dbg_cikk_raktarak = DBGrid(gbRakt, "dbg_cikk_raktarak", QRect(4, 18, 236, 100));
    dbg_cikk_raktarak->setDataSet(raktQ);
    dbg_cikk_raktarak->setColumns({{QStringLiteral("cr_raktarid"), QStringLiteral("Id"), 30},
                                   {QStringLiteral("rakt_name"), QStringLiteral("Raktár"), 140},
                                   {QStringLiteral("cr_mozg"), QStringLiteral("M"), 25},
                                   {QStringLiteral("cr_bevet"), QStringLiteral("B"), 25}});
    dbg_cikk_raktarak->setItemDelegate(new FlagColumnDelegate(
        dbg_cikk_raktarak, {QStringLiteral("cr_mozg"), QStringLiteral("cr_bevet")}, true));
    Label(gbRakt, "lc_cikk_r", QStringLiteral("Raktár :"), QRect(4, 125, 80, 16));
    e_cikk_rid = Edit(gbRakt, "e_cikk_rid", QRect(84, 122, 30, H));
    e_cikk_rname = Edit(gbRakt, "e_cikk_rname", QRect(116, 122, 124, H));
    cb_term_mozg = CheckBox(gbRakt, "cb_term_mozg", QStringLiteral("Mozgatható ide"), QRect(4, 146, 236, H));
    cb_term_bev = CheckBox(gbRakt, "cb_term_bev", QStringLiteral("Bevételezhető ide"), QRect(4, 170, 236, H));

    // The pick fields.
    m_category = new PickField(
        e_cikk_kat, e_cikk_katname, [this] { return cikkatQ; }, QStringLiteral("ck_id"),
        QStringLiteral("ck_name"), this);
    // The list is asked for through a function and not stored, because the groups screen may not
    // exist yet when this frame is built. Until it does, the function gives null. The store field
    // below works the same way.
    m_group = new PickField(
        e_cikk_csid, e_cikk_csname, [] { return FR_termekcsop ? FR_termekcsop->cikkcsQ : nullptr; },
        QStringLiteral("ccs_id"), QStringLiteral("ccs_name"), this);
    m_vat = new PickField(
        e_cikk_afa, e_cikk_afaname, [this] { return afaQ; }, QStringLiteral("afa_id"),
        QStringLiteral("afa_text"), this);
    m_device = new PickField(
        e_ckbt_id, e_ckbt_name, [] { return DeviceTypeList(); }, QStringLiteral("mat_id"),
        QStringLiteral("mat_type_name"), this);
    m_priceCategory = new PickField(
        e_cikk_akid, e_cikk_akname, [] { return PriceCategoryList(); }, QStringLiteral("ak_id"),
        QStringLiteral("ak_nev"), this);
    m_store = new PickField(
        e_cikk_rid, e_cikk_rname, [] { return FR_raktar ? FR_raktar->raktQ : nullptr; },
        QStringLiteral("rakt_id"), QStringLiteral("rakt_name"), this);

    // The order matters: ShowProduct() writes the id edit, and the two refreshes after it read the
    // product from that edit. Called first, they would fetch the rows of the product shown before.
    connect(cikkQ, &DataSet::afterScroll, this, [this] {
        ShowProduct();
        RefreshStoreLinks();
        RefreshBarcodes();
        // With no store link there is no row to fill the check boxes from, so they would keep the
        // flags of the previous product.
        if (raktQ->isEmpty()) {
            cb_term_mozg->setChecked(false);
            cb_term_bev->setChecked(false);
        }
    });
    connect(ckakQ, &DataSet::afterScroll, this, &TFR_termekek::ShowPrice);
    connect(raktQ, &DataSet::afterScroll, this, [this] {
        // Without a current row the store edits stay as they are, so a store typed for a new
        // restriction is not wiped when the list turns out empty.
        if (raktQ->recNo() < 0)
            return;
        e_cikk_rname->setText(raktQ->str(QStringLiteral("rakt_name")));
        e_cikk_rid->setText(raktQ->str(QStringLiteral("cr_raktarid")));
        cb_term_mozg->setChecked(raktQ->toInt(QStringLiteral("cr_mozg")) == 1);
        cb_term_bev->setChecked(raktQ->toInt(QStringLiteral("cr_bevet")) == 1);
    });
    connect(e_cikk_vonalkod, &QLineEdit::textChanged, this, &TFR_termekek::showBarcodeText);
    connect(e_cikkmin, &QLineEdit::textChanged, this, &TFR_termekek::showBarcodeText);
    connect(e_cikkmax, &QLineEdit::textChanged, this, &TFR_termekek::showBarcodeText);
    // Tied to the text and not to the picker, so the picture follows a typed name, a picked one
    // and a newly shown product alike.
    connect(e_cikk_ikon, &QLineEdit::textChanged, this, &TFR_termekek::showIcon);
    connect(BB_IkonList, &QPushButton::clicked, this, &TFR_termekek::OpenIconPicker);
    PassFocusOnEnter(e_cikk_id, e_cikk_name);
    // Entering the grid fills the form from the current row again, which also drops what
    // NewProduct() or unsaved typing left in the edits.
    ShowRowWhenEntered(dbg_cikk, [this] { ShowProduct(); });
    ShowRowWhenEntered(dbg_cikk_ak, [this] { ShowPrice(); });
    QuickLocateFromGrid(dbg_cikk, QStringLiteral("c_id"), QStringLiteral("c_name"));
    OnEvent(e_cikk_vonalkod, [this](QEvent* e) { return barcodeKeyPress(e); });
}

TFR_termekek::~TFR_termekek() {
    // Puts an empty function in place of the registered loader; the old one holds a pointer to
    // this frame and would call into a destroyed object.
    RegisterListLoader(QStringLiteral("FR_termekek"), QStringLiteral("RefreshLists"), {});
}

// Creates the service on first use, so F_Main and its DB must exist by then, not when the frame is
// built. The language is set again on each call, so a change of F_Main->LanguageCode reaches a
// service that already exists. The frame keeps ownership; callers only borrow the reference.
ProductService& TFR_termekek::Service() {
    if (!m_service)
        m_service = std::make_unique<ProductService>(*F_Main->DB, F_Main->LanguageCode);
    m_service->setLanguageCode(F_Main->LanguageCode);
    return *m_service;
}

// ---- Operations of other screens ----------------------------------------------------------------------

template <class T> T TFR_termekek::answer(T value) {
    // The argument is evaluated before this body runs, so lastError() here already belongs to the
    // query that produced the value. The value is returned after an error too; callers get
    // whatever the service gave and the operator sees the text.
    ShowDbErrorText(Service().lastError());
    return value;
}

double TFR_termekek::NetFromGross(double gross, int vatId) {
    return answer(Service().NetFromGross(gross, vatId));
}

int TFR_termekek::GetVatId(int productId) {
    return answer(Service().GetVatId(productId));
}

int TFR_termekek::GetMinutes(int productId) {
    return answer(Service().GetMinutes(productId));
}

QString TFR_termekek::GetProductName(int productId) {
    // Before F_Main is Ready the name is simply empty and the service is not touched, so it is not
    // created too early either.
    return F_Main->Ready ? answer(Service().GetProductName(productId)) : QString();
}

Money TFR_termekek::GetLastPurchasePrice(int productId) {
    return answer(Service().GetLastPurchasePrice(productId));
}

// The product list is reread only after a successful write; on an error the text is shown and the
// list keeps its rows.
void TFR_termekek::SetLastPurchasePrice(int productId, Money price) {
    if (!Service().SetLastPurchasePrice(productId, price)) {
        ShowDbErrorText(Service().lastError());
        return;
    }
    refresh(cikkQ);
}

// Opens the four lists that do not depend on the shown product; store links and bar codes are
// fetched per product instead. The first error ends the loop, leaving the later lists and the
// count labels as they were.
void TFR_termekek::RefreshLists() {
    const QString lng = F_Main->LanguageCode;
    QString err;
    for (auto [list, sql] : {std::pair{ckakQ, ProductService::PriceListSql()},
                             std::pair{cikkatQ, ProductService::CategoryListSql(lng)},
                             std::pair{afaQ, ProductService::VatListSql()},
                             std::pair{cikkQ, ProductService::ProductListSql(lng)}}) {
        // cikkQ comes last on purpose: its scroll handler sets the filter of ckakQ and shows
        // category, group and VAT texts, so the lists behind the form should be open before a
        // product row arrives.
        SqlSelect(list, sql, err);
        if (!err.isEmpty()) {
            ShowDbErrorText(err);
            return;
        }
    }
    showListCounts();
}

// Only fills the edit, which redraws the bars through textChanged. Nothing is stored until the
// product is saved or the code is toggled with F12.
void TFR_termekek::BarcodeRead(const QString& code) {
    e_cikk_vonalkod->setText(code);
}

void TFR_termekek::refresh(DataSet* list) {
    // The fallback given to RereadList() loads the whole set of lists, not just this one, and does
    // nothing while no operator is logged in.
    RereadList(list, [this] {
        if (F_Main->OperatorLoggedIn())
            RefreshLists();
    });
    if (list == cikkQ)
        showListCounts();
}

void TFR_termekek::showListCounts() {
    l_term_recnum->setText(QString::number(cikkQ->recordCount()));
    // The time the last opening took, in seconds with three decimals: 0.0421 shows as 0.042.
    l_term_delay->setText(QString::number(cikkQ->lastOpenSeconds(), 'f', 3));
}

// ---- The form ------------------------------------------------------------------------------------------

void TFR_termekek::ShowProduct() {
    // A one-time skip: OpenIconPicker() sets the flag, and the first call after it clears the flag
    // and leaves the form alone. Without this the return from the picker would overwrite the
    // chosen icon and other unsaved edits with the stored row.
    if (IconJustPicked) {
        IconJustPicked = false;
        return;
    }
    // With a closed or empty list the same assignments run with empty texts, so no value of an
    // earlier product stays on the form.
    const bool row = cikkQ->isOpen() && cikkQ->recNo() >= 0;
    auto col = [&](const char* field) { return row ? cikkQ->str(QString::fromLatin1(field)) : QString(); };
    e_cikk_id->setText(col("c_id"));
    e_cikk_name->setText(col("c_name"));
    e_cikk_kat->setText(col("c_kategoria"));
    e_cikk_katname->setText(col("ck_name"));
    e_cikk_csid->setText(col("c_csid"));
    e_cikk_csname->setText(col("ccs_name"));
    e_cikk_afa->setText(col("c_afa"));
    e_cikk_afaname->setText(col("afa_text"));
    e_cikk_vtsz->setText(col("c_vtsz"));
    e_c_gomb->setText(col("c_button"));
    e_cikk_ikon->setText(col("c_icon"));
    e_cikk_vonalkod->setText(col("c_vonalkod"));
    e_cikkmin->setText(row ? AmountText(cikkQ->value(QStringLiteral("c_min"))) : QString());
    e_cikkmax->setText(row ? AmountText(cikkQ->value(QStringLiteral("c_max"))) : QString());
    // Without a row the box is ticked, so a product entered into an empty list starts as one to be
    // counted at stocktaking.
    cb_stand->setChecked(row ? cikkQ->toInt(QStringLiteral("c_stand")) != 0 : true);
    e_ckbt_id->setText(col("c_mach_type"));
    e_ckbt_name->setText(col("mat_type_name"));
    e_ckbt_percek->setText(col("c_percek"));
    // The price query takes no product, so this filter does the narrowing without another query.
    // With no row it becomes " car_cikk = 0".
    ckakQ->setFilter(priceFilter(row ? cikkQ->toInt(QStringLiteral("c_id")) : 0));
    ckakQ->setFiltered(true);
    // Called directly as well, because QLineEdit emits no textChanged when the new text equals the
    // old one, and the picture also depends on the icon folder.
    showIcon();
}

void TFR_termekek::showIcon() {
    ShowIconPicture(BB_IkonList, F_Main->IconDir, e_cikk_ikon->text());
}

void TFR_termekek::showBarcodeText() {
    // The code 1234 becomes *1234*, and an empty edit gives the bare "**" the label starts with.
    l_ck_vonalkodreal->setText(QLatin1Char('*') + e_cikk_vonalkod->text() + QLatin1Char('*'));
}

// Fills the price edits from the current price row, or empties them when the filter leaves none.
// Both the scroll of ckakQ and the price operations call it.
void TFR_termekek::ShowPrice() {
    const bool row = ckakQ->isOpen() && ckakQ->recNo() >= 0;
    e_cikk_ar->setText(row ? AmountText(ckakQ->value(QStringLiteral("car_brutto"))) : QString());
    e_cikk_akid->setText(row ? ckakQ->str(QStringLiteral("car_arkat")) : QString());
    e_cikk_akname->setText(row ? ckakQ->str(QStringLiteral("ak_nev")) : QString());
}

void TFR_termekek::openForProduct(DataSet* list, const Sql& sql) {
    // Without a logged-in operator no query is sent and the list keeps its present content.
    if (!F_Main->OperatorLoggedIn())
        return;
    QString err;
    SqlSelect(list, sql, err);
    ShowDbErrorText(err);
}

// Takes the product from the id edit and not from cikkQ, so after F4, when the edit holds 0 and
// the grid still stands on the old row, the links of product 0 are asked for.
void TFR_termekek::RefreshStoreLinks() {
    openForProduct(raktQ, ProductService::StoreLinkListSql(EditNumber(e_cikk_id)));
}

void TFR_termekek::RefreshBarcodes() {
    openForProduct(voncodeQ, ProductService::BarcodeListSql(EditNumber(e_cikk_id)));
}

// Only prepares the form; nothing is written until F2. The grid does not move, so entering it
// brings the old row back. The store and bar code lists are reread after the id became 0, since
// they query by that edit.
void TFR_termekek::NewProduct() {
    e_cikk_id->setText(QStringLiteral("0"));
    for (QLineEdit* e :
         {e_cikk_name, e_cikk_katname, e_cikk_csname, e_cikk_afaname, e_cikk_ikon, e_cikk_akname, e_cikk_ar,
          e_cikk_vonalkod, e_cikk_vtsz, e_c_gomb, e_ckbt_name, e_ckbt_percek})
        e->clear();
    // These edits hold ids and amounts, so they get 0 and not an empty text, meaning nothing
    // chosen yet.
    for (QLineEdit* e : {e_cikk_kat, e_cikk_csid, e_cikk_afa, e_cikk_akid, e_ckbt_id, e_cikkmin, e_cikkmax})
        e->setText(QStringLiteral("0"));
    ckakQ->setFilter(priceFilter(0));
    ckakQ->setFiltered(true);
    showIcon();
    RefreshStoreLinks();
    RefreshBarcodes();
    e_cikk_name->setFocus();
}

void TFR_termekek::CopyProduct() {
    // Clearing the id is the whole copy: the other edits stay, and the next save sends them with
    // id 0, as a new product.
    e_cikk_id->setText(QStringLiteral("0"));
}

// Apart from the id and the check box the values go over as typed text; judging and converting
// them is left to ProductService.
ProductForm TFR_termekek::formValues() const {
    ProductForm f;
    f.id = EditNumber(e_cikk_id);
    f.name = e_cikk_name->text();
    f.kategoria = e_cikk_kat->text();
    f.csid = e_cikk_csid->text();
    f.afa = e_cikk_afa->text();
    f.icon = e_cikk_ikon->text();
    f.vonalkod = e_cikk_vonalkod->text();
    f.min = e_cikkmin->text();
    f.max = e_cikkmax->text();
    f.button = e_c_gomb->text();
    f.vtsz = e_cikk_vtsz->text();
    f.machType = e_ckbt_id->text();
    f.percek = e_ckbt_percek->text();
    f.stand = cb_stand->isChecked();
    return f;
}

// The service returns a message key, and an empty key means the form is valid. A refusal is shown
// here, so callers need only the result.
bool TFR_termekek::ValidateProduct() {
    QString name;
    const QString key = ProductService::ValidateProduct(formValues(), &name);
    // The name handed back by the check goes into the edit before the verdict is looked at.
    // SaveProduct() reads the form again afterwards, so this is the name it stores. An empty edit
    // is left empty.
    if (!e_cikk_name->text().isEmpty())
        e_cikk_name->setText(name);
    if (key.isEmpty())
        return true;
    F_Main->AddMessage(key, 0, true);
    return false;
}

// Validates, saves, then rereads the list and moves to the saved row by the id the service
// returned. For a new product that id is not the 0 in the edit, so r.id has to be used.
void TFR_termekek::SaveProduct() {
    if (!ValidateProduct())
        return;
    const ProductSaveResult r = Service().SaveProduct(formValues(), F_Main->ClubId);
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey))
        return;
    // On an insert the bar code in the result can differ from the typed one, so the edit takes it
    // over.
    if (r.inserted)
        e_cikk_vonalkod->setText(r.barcode);
    refresh(cikkQ);
    F_Main->LocateInt(cikkQ, QStringLiteral("c_id"), r.id);
    F_Main->AddMessage(r.messageKey, 1, true);
}

// Asks the service and, if something refers to the product, tells the operator where. RefTable
// keeps the name of the referring table after the call.
bool TFR_termekek::IsReferenced(int productId) {
    const bool referenced = Service().IsReferenced(productId, &RefTable);
    if (referenced)
        ShowReferencedBy(RefTable);
    return referenced;
}

// Works on the product in the id edit; id 0 has no stored row, so nothing happens. A successful
// delete rereads prices and products. If the product is referred to, the operator may choose to
// deactivate it; other failures end after their message.
void TFR_termekek::DeleteProduct() {
    const int id = EditNumber(e_cikk_id);
    if (id == 0)
        return;
    const DeleteResult r = Service().DeleteProduct(id);
    RefTable = r.refTable;
    if (ShowDeleteOutcome(r)) {
        refresh(ckakQ);
        refresh(cikkQ);
        // Called directly so that the price edits match the reread list even if no scroll signal
        // came.
        ShowPrice();
        F_Main->AddMessage(r.messageKey, 1, true);
        return;
    }
    // A product that something refers to can be made inactive instead.
    if (r.outcome != DeleteOutcome::Referenced || !F_Main->AskYesNo(QStringLiteral("dc_ref")))
        return;
    // Reached only when the delete was refused because of references and the operator answered
    // yes. The product list is then reread to reflect the new state.
    if (!Service().DeactivateProduct(id))
        ShowDbErrorText(Service().lastError());
    else
        refresh(cikkQ);
}

void TFR_termekek::AddPrice() {
    // Kept in a variable because the reread of ckakQ can move the current row, and the scroll
    // handler then overwrites this edit. The row to find afterwards is the category that was
    // saved.
    const int category = EditNumber(e_cikk_akid);
    Money price;
    if (!ParseAmount(e_cikk_ar->text(), &price))
        price = Money(); // 0 when the edit holds no number
    const PriceResult r = Service().AddPrice(EditNumber(e_cikk_id), category, price);
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey, 3)) // the price keys' refusals show as type 3
        return;
    refresh(ckakQ);
    F_Main->LocateInt(ckakQ, QStringLiteral("car_arkat"), category);
    ShowPrice();
    F_Main->AddMessage(r.messageKey, 1, true);
}

// Removes the price named by the id and category edits, not by the grid row, so a category typed
// by hand is the one deleted. After the reread ShowPrice() moves the edits on to a remaining price
// or empties them.
void TFR_termekek::DeletePrice() {
    const PriceResult r = Service().DeletePrice(EditNumber(e_cikk_id), EditNumber(e_cikk_akid));
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey, 3)) // the price keys' refusals show as type 3
        return;
    refresh(ckakQ);
    ShowPrice();
    F_Main->AddMessage(r.messageKey, 1, true);
}

void TFR_termekek::ToggleWarehouse() {
    // The product is the one in the id edit (the list may stand elsewhere after F4); the store the one
    // in the store edit.
    if (!e_cikk_rid->text().trimmed().isEmpty()) {
        // Both check boxes go along as the wanted flags for this product and store. Only a failure
        // stops here; other outcomes go on to the reread, which shows the stored state. With an
        // empty store edit just the reread happens.
        const ToggleOutcome r =
            Service().ToggleStoreRestriction(EditNumber(e_cikk_id), EditNumber(e_cikk_rid),
                                             cb_term_mozg->isChecked(), cb_term_bev->isChecked());
        if (r == ToggleOutcome::Failed) {
            ShowDbErrorText(Service().lastError());
            return;
        }
    }
    RefreshStoreLinks();
}

void TFR_termekek::ToggleBarcode() {
    // One call serves both directions, and the outcome tells which one took place. Nothing leaves
    // form and list untouched, and a failure shows its text without a reread.
    const ToggleOutcome r = Service().ToggleBarcode(EditNumber(e_cikk_id), e_cikk_vonalkod->text());
    switch (r) {
    case ToggleOutcome::Nothing:
        return;
    case ToggleOutcome::Failed:
        ShowDbErrorText(Service().lastError());
        return;
    case ToggleOutcome::Removed:
        // The edit still holds the code just removed, so the form is filled from the product row
        // again. After an addition the edit may keep its text.
        ShowProduct();
        break;
    case ToggleOutcome::Added:
        break;
    }
    RefreshBarcodes();
}

void TFR_termekek::PrintLabels() {
    // Hands over the whole product list, not only the current product, and does nothing while the
    // list is closed or the print screen does not exist.
    if (cikkQ->isOpen() && F_printcikk)
        F_printcikk->Preview(cikkQ);
}

void TFR_termekek::OpenIconPicker() {
    // Must be set before the picker opens, since the next ShowProduct() call, made on the way
    // back, uses it up.
    IconJustPicked = true;
    FR_IconList->Open(e_cikk_ikondir->text(), this, FR_termekekbutt, e_cikk_ikon);
    F_Main->ShowFrames(FR_IconList, FR_IconList_butt);
}

// ---- Handlers ------------------------------------------------------------------------------------------

void TFR_termekek::FrameShown() {
    if (F_Main->Ready) {
        // A refresh is no scroll: the form keeps what it shows (and, after the icon picker, what was
        // typed) until the grid is entered.
        for (DataSet* list : {ckakQ, cikkatQ, afaQ, cikkQ}) {
            const bool on = list->afterScrollEnabled();
            // With the signal on, the reread of cikkQ would call ShowProduct(), fill the form from
            // the row and use up IconJustPicked before EnterGrid() needs it. The earlier setting
            // is put back and not just switched on.
            list->setAfterScrollEnabled(false);
            refresh(list);
            list->setAfterScrollEnabled(on);
        }
    }
    if (e_cikk_ikondir->text() != F_Main->IconDir)
        e_cikk_ikondir->setText(F_Main->IconDir);
    EnterGrid(dbg_cikk, [this] { ShowProduct(); });
    // Comes after EnterGrid(), because the product is read from the id edit that ShowProduct() may
    // have changed. The reread lists sent no scroll signal, so these two have to be asked for
    // here.
    RefreshStoreLinks();
    RefreshBarcodes();
}

// Returns true when the key is used up and the edit must not see it. The main keyboard's "+" lacks
// KeypadModifier, so it goes on to the shared bar code handling like other keys.
bool TFR_termekek::barcodeKeyPress(QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* event = static_cast<QKeyEvent*>(e);
    // The numeric keypad's "+" lists the product's further bar codes; the one chosen comes into the
    // edit, so that F12 can take it off.
    if (event->key() == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier)) {
        F_Main->ClearQuickFields();
        F_Main->AddQuickField(QStringLiteral("cv_vonalkod"), 150, true);
        F_Main->QuickLocateKey(voncodeQ, e_cikk_vonalkod, nullptr, 0, Qt::NoModifier,
                               QStringLiteral("cv_vonalkod"), QStringLiteral("cv_vonalkod"));
        return true;
    }
    return BarcodeKeyPress(e_cikk_vonalkod, event);
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_termekekbutt::TFR_termekekbutt() : TButtonFrameBase("TFR_termekekbutt", "FR_termekekbutt") {
    gb_termekmuv = CreateGroup("gb_termekmuv", QStringLiteral("[ Termék műveletek ]"));
    auto key = [this](int n, const char* name, const char* caption, void (TFR_termekek::*op)()) {
        // Captures the method pointer by value, since the button outlives this constructor, and
        // looks up FR_termekek only when the key is pressed. The products frame may therefore be
        // created after the buttons.
        return AddKeyButton(n, name, QString::fromUtf8(caption), [op](QObject*) { (FR_termekek->*op)(); });
    };
    sb_term_m1 = AddKeyButton(1, "sb_term_m1", QStringLiteral("F1 - Keresés"), [](QObject*) {
        if (FR_filter)
            FR_filter->ToggleForGrid(FR_termekek->dbg_cikk);
    });
    sb_term_m2 = key(2, "sb_term_m2", "F2 - Mentés", &TFR_termekek::SaveProduct);
    sb_term_m3 = key(3, "sb_term_m3", "F3 - Ár hozzáadás", &TFR_termekek::AddPrice);
    sb_term_m4 = key(4, "sb_term_m4", "F4 - Új", &TFR_termekek::NewProduct);
    sb_term_m5 = key(5, "sb_term_m5", "F5 - Másolás", &TFR_termekek::CopyProduct);
    sb_term_m6 = key(6, "sb_term_m6", "F6 - Ár törlés", &TFR_termekek::DeletePrice);
    sb_term_m7 = key(7, "sb_term_m7", "F7 - Címkék", &TFR_termekek::PrintLabels);
    // The question is asked here and not in DeleteProduct(), so another caller of that method has
    // to confirm the deletion itself.
    sb_term_m8 = AddKeyButton(8, "sb_term_m8", QStringLiteral("F8 - Törlés"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("del_cikk")))
            FR_termekek->DeleteProduct();
    });
    sb_term_m9 = key(9, "sb_term_m9", "F9 - Raktár tiltás", &TFR_termekek::ToggleWarehouse);
    sb_term_m10 = AddKeyButton(10, "sb_term_m10", QStringLiteral("F10 - Inaktív termékek"),
                               [](QObject*) { F_Main->ShowFrames(FR_InaktivTermekek, FR_InaktivTerm_Butt); });
    sb_term_m11 = AddKeyButton(11, "sb_term_m11", QStringLiteral("F11 - Termék csoportok"),
                               [](QObject*) { F_Main->ShowFrames(FR_termekcsop, FR_termekcsopbutt); });
    sb_term_m12 = key(12, "sb_term_m12", "F12 - Vonalkód", &TFR_termekek::ToggleBarcode);
}

// ---- Lists of other subsystems ------------------------------------------------------------------------

DataSet* DeviceTypeList() {
    // The device-type screen keeps the device types in its query btipQ once it is built.
    return ScreenListOrOwn(
        QStringLiteral("FR_berendtip"), QStringLiteral("btipQ"), QStringLiteral("buffet_btipQ"),
        QStringLiteral("mat_id"),
        Sql(QStringLiteral("select mat_id, mat_type_name from kv_machine_type order by mat_type_name")));
}
