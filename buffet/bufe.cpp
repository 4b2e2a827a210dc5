/*
 * Runs the buffet till: a client, group and product are picked, priced and put as a line into the
 * client's cart, which is then sold in one of several payment modes. The id edits drive the
 * screen: a change of their text runs the matching handler, and code that must fill them silently
 * blocks their signals. Picking a product leads through ComputePrice and ApplyGlobalDiscounts to
 * Sums and Quantity, which AddItem hands to the BuffetService; after each change FilterCart
 * rereads the cart and the totals. The group and product lists belong to other screens, so filters
 * set on them here are removed when the screen is hidden.
 */
#include "bufe.h"

#include "bufelista.h"
#include "clientservice.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "fizbutt.h"
#include "forms.h"
#include "hulocale.h"
#include "listgkedv.h"
#include "login.h"
#include "main.h"
#include "pickers.h"
#include "productgroups.h"
#include "productservice.h"
#include "pzaras.h"
#include "raktar.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "termekcsop.h"
#include "termekek.h"
#include "users.h"
#include "vegyesfiz.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Both pointers are null until the frames are created. The button frame's actions reach the screen
// through FR_bufe, and the quantity field reaches the F2 button through FR_bufebutt, so both must
// exist before a key is handled.
TFR_bufe* FR_bufe = nullptr;
TFR_bufebutt* FR_bufebutt = nullptr;

namespace {

// "#,": thousands grouped, no decimals; "0" for 0.
QString WholeText(Money amount) {
    // The amount is rounded before the division because integer division only cuts: 1999.60
    // becomes 2000 this way, where cutting alone would give 1999.
    return HuLocale().toString(qlonglong(amount.rounded(0).units() / Money::Scale));
}

// Builds the filter for products the buffet offers; group 0 means every group. Group 7 gives
// "c_csid=7 and (…categories…) AND (…active…)". The parentheses around the OR parts matter, since
// AND binds tighter and a product of another group would otherwise slip through. A null c_inaktiv
// counts as active.
QString ProductFilter(int groupId) {
    const QString categories = QStringLiteral("(c_kategoria=1 OR c_kategoria=2 OR c_kategoria=4)");
    const QString active = QStringLiteral("(c_inaktiv = 0 OR c_inaktiv is null)");
    return groupId ? QStringLiteral("c_csid=%1 and %2 AND %3").arg(groupId).arg(categories, active)
                   : QStringLiteral("%1 AND %2").arg(categories, active);
}

// The list is owned by the product group screen and shared with it, so its filter and its current
// row are common to both. Null while that screen does not exist; callers have to test for it.
DataSet* GroupList() {
    return FR_termekcsop ? FR_termekcsop->cikkcsQ : nullptr;
}
// Shared with the product screen in the same way as the group list, and null while that screen
// does not exist.
DataSet* ProductList() {
    return FR_termekek ? FR_termekek->cikkQ : nullptr;
}
} // namespace

TFR_bufe::TFR_bufe() : TFrameBase("TFR_bufe", "FR_bufe") {
    // The loader captures this screen, so the destructor replaces it with an empty one under the
    // same two names; the names must stay equal in both places.
    RegisterListLoader(QStringLiteral("FR_bufe"), QStringLiteral("OpenCart"), [this] { OpenCart(); });
    bufeQ = ScreenList(this, "bufeQ", "bt_id");
    const int H = 21;

    // Lays out one label, id and name row. The id edit is read-only to the user but still changes
    // through setText, and its textChanged signal is what the handlers connected below listen to.
    auto pair = [&](QWidget* parent, const char* label, const QString& caption, const char* idName,
                    const char* nameName, int x, int y, QLineEdit*& id, QLineEdit*& name,
                    int nameWidth = 170) {
        Label(parent, label, caption, QRect(x, y + 3, 70, 16));
        id = Edit(parent, idName, QRect(x + 72, y, 40, H));
        id->setReadOnly(true);
        name = Edit(parent, nameName, QRect(x + 114, y, nameWidth, H));
    };
    Label(this, "l_bufe_kulcs", QStringLiteral("Kulcs :"), QRect(4, 7, 70, 16));
    e_bufe_kulcs = Edit(this, "e_bufe_kulcs", QRect(76, 4, 120, H));
    pair(this, "l_bufe_u", QStringLiteral("Ügyfél :"), "e_bufe_uid", "e_bufe_uname", 4, 28, e_bufe_uid,
         e_bufe_uname, 210);
    pair(this, "l_buf_penz", QStringLiteral("Pénztár :"), "e_buf_penzid", "e_buf_penzname", 4, 52,
         e_buf_penzid, e_buf_penzname);
    pair(this, "l_bufe_rakt", QStringLiteral("Raktár :"), "e_bufe_rakt", "e_bufe_raktname", 4, 76,
         e_bufe_rakt, e_bufe_raktname);
    pair(this, "l_bufe_cs", QStringLiteral("Csoport :"), "e_bufe_csid", "e_bufe_csname", 4, 100, e_bufe_csid,
         e_bufe_csname);
    pair(this, "l_bufe_c", QStringLiteral("Termék :"), "e_bufe_cid", "e_bufe_cname", 4, 124, e_bufe_cid,
         e_bufe_cname);

    gb_bufe_ar = GroupBox(this, "gb_bufe_ar", QStringLiteral("[ Ár ]"), QRect(300, 0, 374, 150));
    auto priceEdit = [&](const char* label, const QString& caption, const char* name, int x, int y,
                         int w = 60) {
        Label(gb_bufe_ar, label, caption, QRect(x, y + 3, 84, 16));
        QLineEdit* e = Edit(gb_bufe_ar, name, QRect(x + 86, y, w, H));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    Label(gb_bufe_ar, "l_buf_ak", QStringLiteral("Árkategória :"), QRect(6, 21, 84, 16));
    e_buf_akid = Edit(gb_bufe_ar, "e_buf_akid", QRect(92, 18, 34, H));
    e_buf_akid->setReadOnly(true);
    e_buf_akname = Edit(gb_bufe_ar, "e_buf_akname", QRect(128, 18, 240, H));
    e_buf_akname->setReadOnly(true);
    e_buf_kev = priceEdit("l_buf_kev", QStringLiteral("Kedv. % :"), "e_buf_kev", 6, 42);
    e_buf_kevo = priceEdit("l_buf_kevo", QStringLiteral("Kedv. Ft :"), "e_buf_kevo", 190, 42);
    e_buf_vkev = priceEdit("l_buf_vkev", QStringLiteral("Visszaf. % :"), "e_buf_vkev", 6, 66);
    e_buf_vkevo = priceEdit("l_buf_vkevo", QStringLiteral("Visszaf. Ft :"), "e_buf_vkevo", 190, 66);
    e_buf_akar = priceEdit("l_buf_akar", QStringLiteral("Kat. ár :"), "e_buf_akar", 6, 90);
    e_bufe_vissza = priceEdit("l_bufe_vissza", QStringLiteral("Visszaforg. :"), "e_bufe_vissza", 190, 90);
    kv_bufe_ar = priceEdit("l_bufe_ar", QStringLiteral("Egységár :"), "kv_bufe_ar", 6, 114);
    for (QLineEdit* e :
         {e_bufe_uid, e_bufe_uname, e_buf_penzid, e_buf_penzname, e_bufe_rakt, e_bufe_raktname, e_bufe_csid,
          e_bufe_csname, e_bufe_cid, e_bufe_cname, e_buf_akid, e_buf_akname, e_buf_kev, e_buf_kevo,
          e_buf_vkev, e_buf_vkevo, e_buf_akar, e_bufe_vissza, kv_bufe_ar})
        SetShowsData(e);

    Label(this, "l_bufe_menny", QStringLiteral("Mennyiség :"), QRect(4, 155, 70, 16));
    kv_bufe_menny = Edit(this, "kv_bufe_menny", QRect(76, 152, 80, H));
    kv_bufe_menny->setAlignment(Qt::AlignRight);
    kv_bufe_mar = Label(this, "kv_bufe_mar", QString(), QRect(160, 152, 130, H));
    kv_bufe_mar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The touch panels: 5 buttons to a row, 4 rows, each with its scroll buttons.
    auto panel = [&](const char* name, const char* prefix, int x, QList<QPushButton*>& buttons,
                     QPushButton*& up, QPushButton*& down, const char* upName, const char* downName) {
        QWidget* p = ::Panel(this, name, QString(), QRect(x, 178, 336, 316));
        for (int i = 0; i < 20; ++i) {
            // Buttons are named from 1 but placed from 0. For i = 7 in the group panel the name is
            // "bbcs8", column 2 and row 1, so it stands at x 158, y 80.
            const QByteArray n = QByteArray(prefix) + QByteArray::number(i + 1);
            QPushButton* b =
                SpeedButton(p, n.constData(), QString(), QRect(2 + (i % 5) * 78, 2 + (i / 5) * 78, 76, 76));
            // A button stays hidden until buildButtons gives it a row of the list, so an unused
            // one can't be pressed with an empty Tag.
            b->hide();
            buttons << b;
        }
        up = SpeedButton(this, upName, QStringLiteral("▲"), QRect(x + 100, 496, 60, 22));
        down = SpeedButton(this, downName, QStringLiteral("▼"), QRect(x + 170, 496, 60, 22));
        return p;
    };
    p_ccsop = panel("p_ccsop", "bbcs", 0, GroupButtons, sb_cikkcsop_fel, sb_cikkcsop_le, "sb_cikkcsop_fel",
                    "sb_cikkcsop_le");
    p_pcikk =
        panel("p_pcikk", "bbc", 338, ProductButtons, sb_cikk_fel, sb_cikk_le, "sb_cikk_fel", "sb_cikk_le");
    for (QPushButton* b : GroupButtons)
        connect(b, &QPushButton::clicked, this, [this, b] { GroupButtonClick(b); });
    for (QPushButton* b : ProductButtons)
        connect(b, &QPushButton::clicked, this, [this, b] { ProductButtonClick(b); });
    connect(sb_cikkcsop_fel, &QPushButton::clicked, this, [this] { ScrollGroups(-1); });
    connect(sb_cikkcsop_le, &QPushButton::clicked, this, [this] { ScrollGroups(1); });
    connect(sb_cikk_fel, &QPushButton::clicked, this, [this] { ScrollProducts(-1); });
    connect(sb_cikk_le, &QPushButton::clicked, this, [this] { ScrollProducts(1); });

    dbg_bufe = DBGrid(this, "dbg_bufe", QRect(2, 520, 440, 126));
    dbg_bufe->setDataSet(bufeQ);
    dbg_bufe->setColumns({{QStringLiteral("c_name"), QStringLiteral("Termék"), 230},
                          {QStringLiteral("bt_menny"), QStringLiteral("Menny."), 70, true, 2},
                          {QStringLiteral("bt_brutto"), QStringLiteral("Ár"), 100, true, 2}});
    Label(this, "l_bufe_sum", QStringLiteral("Összesen :"), QRect(450, 524, 80, 16));
    kv_bufe_sum = Label(this, "kv_bufe_sum", QStringLiteral("0"), QRect(450, 542, 220, 40));
    kv_bufe_sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l_bufe_kerekitett =
        Label(this, "l_bufe_kerekitett", QStringLiteral("Kerekítve :"), QRect(450, 590, 80, 16));
    kv_bufe_kerekitett = Label(this, "kv_bufe_kerekitett", QStringLiteral("0"), QRect(530, 586, 140, 25));
    kv_bufe_kerekitett->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* l : {kv_bufe_mar, kv_bufe_sum, kv_bufe_kerekitett})
        SetShowsData(l);

    // Pick lists.
    OnEvent(e_bufe_uname, [this](QEvent* e) {
        return e->type() == QEvent::KeyPress &&
               ClientNameKey(e_bufe_uname, e_bufe_uid, static_cast<QKeyEvent*>(e), e_bufe_cname);
    });
    OnEvent(e_buf_penzname, [this](QEvent* e) {
        return e->type() == QEvent::KeyPress &&
               RegisterPickerKey(e_buf_penzname, e_buf_penzid, static_cast<QKeyEvent*>(e));
    });
    // The id edits are read-only, so Enter on them moves on to the name edit, where the picking is
    // done.
    PassFocusOnEnter(e_bufe_uid, e_bufe_uname);
    PassFocusOnEnter(e_buf_penzid, e_buf_penzname);
    m_store = new PickField(
        e_bufe_rakt, e_bufe_raktname, [] { return FR_raktar ? FR_raktar->raktQ : nullptr; },
        QStringLiteral("rakt_id"), QStringLiteral("rakt_name"), this);
    m_group = new PickField(e_bufe_csid, e_bufe_csname, GroupList, QStringLiteral("ccs_id"),
                            QStringLiteral("ccs_name"), this);
    // Keeps the picker to groups marked for the buffet; FrameShown puts the same condition on the
    // shared group list that feeds the touch buttons.
    m_group->setQuickFilter(QStringLiteral("ccs_bufe=1"));
    m_product = new PickField(e_bufe_cid, e_bufe_cname, ProductList, QStringLiteral("c_id"),
                              QStringLiteral("c_name"), this);
    m_product->setQuickFilter(ProductFilter(0));
    // A locker key typed finds its holder, whatever client the lending screen shows.
    m_keyHolder = new QLineEdit(this);
    m_keyHolder->hide();
    // The picker is tested on each key press because it is plugged in from outside; while none is
    // set, the field takes keys like an ordinary edit.
    OnEvent(e_bufe_kulcs, [this](QEvent* e) {
        return e->type() == QEvent::KeyPress && LockerKeyPicker() &&
               LockerKeyPicker()(e_bufe_kulcs, m_keyHolder, static_cast<QKeyEvent*>(e));
    });
    connect(m_keyHolder, &QLineEdit::textChanged, this, [this] {
        if (EditNumber(m_keyHolder) != 0)
            e_bufe_uid->setText(QString::number(EditNumber(m_keyHolder)));
    });
    // From here on a changed id text runs its handler. Qt emits textChanged only when the text
    // really differs, so code that needs the reaction for an unchanged id, such as the same
    // product chosen twice, calls the handler itself.
    connect(e_bufe_uid, &QLineEdit::textChanged, this, [this] { clientChosen(); });
    connect(e_buf_penzid, &QLineEdit::textChanged, this, [this] { registerChosen(); });
    connect(e_bufe_rakt, &QLineEdit::textChanged, this, [this] { StoreId = EditNumber(e_bufe_rakt); });
    connect(e_bufe_csid, &QLineEdit::textChanged, this, [this] { groupChosen(); });
    connect(e_bufe_cid, &QLineEdit::textChanged, this, [this] { productChosen(); });
    connect(kv_bufe_menny, &QLineEdit::textChanged, this, [this] { quantityChanged(); });
    // Returning true keeps the key from the edit. Enter adds the line and returns to the product
    // name, Up and Down walk the cart, and of the keys that carry text only digits, minus, point
    // and Backspace get through. Keys without text, such as Left or Home, keep their usual effect.
    OnEvent(kv_bufe_menny, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            FR_bufebutt->PressKey(2); // F2's action, only while F2 may
            e_bufe_cname->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            if (bufeQ->isOpen())
                k->key() == Qt::Key_Up ? bufeQ->prior() : bufeQ->next();
            return true;
        }
        const QString t = k->text();
        if (t.isEmpty() || k->key() == Qt::Key_Backspace)
            return false;
        return !(t.at(0).isDigit() || t == QLatin1String("-") || t == QLatin1String("."));
    });
    // Every move in the cart, by arrow key, by the grid or by AddItem locating its new line,
    // brings that line's stored values into the fields.
    connect(bufeQ, &DataSet::afterScroll, this, [this] { ShowCartLine(); });
    // Lets the discount list have the sale price worked out again from the rules that are kept.
    // The callback holds this screen, so the destructor takes it back.
    TFR_listgkedv::RegisterSummer(TFR_listgkedv::BuffetSale, [this] { ApplyGlobalDiscounts(); });
}

TFR_bufe::~TFR_bufe() {
    RegisterListLoader(QStringLiteral("FR_bufe"), QStringLiteral("OpenCart"), {});
    TFR_listgkedv::RegisterSummer(TFR_listgkedv::BuffetSale, {});
}

// Returns the one static picker by reference, so that whoever provides it assigns to the result.
// It starts empty, and being static it outlives the screen.
TFR_bufe::LockerKeyPickerFn& TFR_bufe::LockerKeyPicker() {
    static LockerKeyPickerFn picker;
    return picker;
}

// Hands the payment frame its actions. The frame may not exist yet when this screen is first
// shown, so the call is made both from FrameShown and from F12; once payCash is set, further calls
// do nothing.
void TFR_bufe::RegisterPayments() {
    if (!FR_fiz_bufe || FR_fiz_bufe->Routines().payCash)
        return;
    BuffetPaymentRoutines r;
    r.payCash = [this] { PayCash(); };
    r.payByCard = [this] { PayByCard(); };
    r.payByHealthFund = [this] { PayByHealthFund(); };
    r.payByTransfer = [this] { PayByTransfer(); };
    r.payByVoucher = [this] { PayByVoucher(); };
    r.payByHolidayCheque = [this] { PayByHolidayCheque(); };
    r.payFromBalance = [this] { PayFromBalance(); };
    r.payMixed = [this] { PayMixed(); };
    FR_fiz_bufe->SetRoutines(r);
}

// Creates the service on first use and again when F_Main->DB points to another connection. Fetch
// it through this call each time: a kept reference would dangle once the service has been
// replaced.
BuffetService& TFR_bufe::Service() {
    if (!m_service || &m_service->connection() != F_Main->DB)
        m_service = std::make_unique<BuffetService>(*F_Main->DB);
    return *m_service;
}

// ---- The cart -----------------------------------------------------------------------------------------

void TFR_bufe::OpenCart() {
    // Reads the cart lines of all clients and lets the filter narrow them to ClientId, so changing
    // the client needs only a new filter. The left joins keep a line visible even if its product,
    // price category or store row is gone. Totals are not touched here; FilterCart does that.
    QString err;
    SqlSelect(bufeQ,
              Sql(QStringLiteral("select kv_bufe_temp.*, c_name, c_csid, ak_nev, rakt_name from kv_bufe_temp"
                                 " left outer join kv_cikk on c_id = bt_cikk"
                                 " left outer join kv_arkategoriak on ak_id = bt_arkat"
                                 " left outer join kv_raktarak on rakt_id = bt_raktar order by bt_id")),
              err);
    ShowDbErrorText(err);
    if (bufeQ->isOpen()) {
        bufeQ->setFilter(QStringLiteral(" bt_userid = %1 ").arg(ClientId));
        bufeQ->setFiltered(true);
    }
}

// The common last step after a change of client, a new or deleted line and a refused sale.
// ClientId is taken from the field first, because both the filter and RefreshTotals work with it.
// Client 0 matches no client's lines.
void TFR_bufe::FilterCart() {
    ClientId = EditNumber(e_bufe_uid);
    if (bufeQ->isOpen()) {
        // The carts of other desks show too: the list is read again before it is filtered.
        QString err;
        bufeQ->refresh(&err);
        ShowDbErrorText(err);
        bufeQ->setFilter(QStringLiteral(" bt_userid = %1 ").arg(ClientId));
        bufeQ->setFiltered(true);
    }
    RefreshTotals();
}

// The totals come from the service and not from the rows on the screen. If they can't be read, all
// three amounts become 0, so no total of the previous client or cart stays on display or goes into
// a mixed payment.
void TFR_bufe::RefreshTotals() {
    const CartTotals t = Service().Totals(ClientId);
    if (!t.ok)
        ShowDbErrorText(Service().lastError());
    CartTotal = t.ok ? t.total : Money();
    CartRebate = t.ok ? t.rebate : Money();
    RoundedTotal = t.ok ? t.rounded() : Money();
    kv_bufe_sum->setText(WholeText(CartTotal));
    kv_bufe_kerekitett->setText(QString::number(RoundedTotal.units() / Money::Scale));
}

bool TFR_bufe::HasOpenCart(int clientId) {
    return Service().HasOpenCart(clientId);
}

// Prices the product in the fields for the client in the fields: VAT, minutes, points group,
// category price and finally the discounts. Client 0 skips the points lookup and is priced with
// points group 0. The results land in members, from which AddItem later builds the line.
void TFR_bufe::ComputePrice() {
    const int client = EditNumber(e_bufe_uid);
    ProductId = EditNumber(e_bufe_cid);
    ProductService products(*F_Main->DB);
    VatId = products.GetVatId(ProductId);
    Minutes = products.GetMinutes(ProductId);
    bool known = true;
    const int points = client ? FR_listgkedv->PointsGroupOf(client, &known) : 0;
    if (!known)
        return;
    const PriceOutcome p = FR_listgkedv->GetArticlePrice(client, ProductId, points);
    CategoryId = p.category;
    Sums = DiscountSums();
    Sums.categoryPrice = p.price;
    int rules = 0;
    if (FR_listgkedv->lgkQ->isOpen()) {
        // The filter is dropped so that recordCount counts every rule of this price and not just
        // those an earlier filter let through.
        FR_listgkedv->lgkQ->setFilter(QString());
        FR_listgkedv->lgkQ->setFiltered(false);
        FR_listgkedv->lgkQ->first();
        rules = FR_listgkedv->lgkQ->recordCount();
    }
    // The discounts are applied before the list of rules is offered, so the fields already show a
    // complete price behind it and stay right if nothing is changed there.
    ApplyGlobalDiscounts();
    e_buf_akid->setText(QString::number(CategoryId));
    e_buf_akname->setText(F_Main->LookupValue(QStringLiteral("ak_nev"), QStringLiteral("kv_arkategoriak"),
                                              Sql(QStringLiteral("ak_id = ?"), {CategoryId})));
    // The list opens only when there are at least two rules to choose between; a single rule has
    // already been applied above.
    if (rules > 1 && ProductId != 0)
        FR_listgkedv->ShowOver(this, 312, TFR_listgkedv::BuffetSale);
}

// Starts from the category price and not from the discounted one, so running it again after the
// kept rules have changed does not discount twice. With lgkQ closed there are no rules to pass on.
// It ends with the quantity selected, ready for typing.
void TFR_bufe::ApplyGlobalDiscounts() {
    // Copied before Sums is replaced below, since the same price is still needed for the
    // e_buf_akar field.
    const Money price = Sums.categoryPrice;
    const QList<DiscountRule> rules =
        FR_listgkedv->lgkQ->isOpen() ? FR_listgkedv->KeptRules() : QList<DiscountRule>();
    Sums = BuffetService::ApplyGlobalDiscounts(price, rules);
    e_buf_kev->setText(AmountText(Sums.percent.toVariant()));
    e_buf_kevo->setText(AmountText(Sums.amount.toVariant()));
    e_buf_vkev->setText(AmountText(Sums.rebatePercent.toVariant()));
    e_buf_vkevo->setText(AmountText(Sums.rebateAmount.toVariant()));
    e_buf_akar->setText(AmountText(price.toVariant()));
    if (Sums.negative)
        F_Main->AddMessage(QStringLiteral("e_negar"), 1, true);
    // Comes after the new Sums are in place, because setting the quantity also recomputes the line
    // amount from Sums.price and Sums.rebate.
    setQuantityText(QStringLiteral("1"));
    kv_bufe_ar->setText(AmountText(Sums.price.toVariant()));
    e_bufe_vissza->setText(AmountText(Sums.rebate.toVariant()));
    kv_bufe_menny->setFocus();
    kv_bufe_menny->selectAll();
}

// The explicit call is needed for unchanged text: going from "1" to "1" emits no signal, yet the
// line amount must follow a new price. When the text does change, the handler runs twice with the
// same result.
void TFR_bufe::setQuantityText(const QString& text) {
    kv_bufe_menny->setText(text);
    quantityChanged();
}

// Text that does not parse as an amount leaves Quantity at its last good value. A product with
// minutes is always counted as one piece: with 3 typed, the line amount and the stored line still
// use 1.
void TFR_bufe::quantityChanged() {
    Money q;
    if (Money::parse(kv_bufe_menny->text().trimmed(), &q))
        Quantity = q;
    if (Minutes != 0)
        Quantity = Money::fromInt(1);
    showLineAmount();
}

// Multiplies the unit price and the unit rebate by the quantity: 3 pieces at 250 give a LineGross
// of 750. Only the label is rounded to whole units; LineGross keeps the product as calculated.
void TFR_bufe::showLineAmount() {
    LineGross = MultiplyExact(Quantity, Sums.price);
    LineRebate = MultiplyExact(Quantity, Sums.rebate);
    kv_bufe_mar->setText(WholeText(LineGross));
}

// Puts the current choice into the cart. Product, store, VAT, minutes, category and sums are
// members filled earlier by the pricing or by the cart line shown, so nothing is priced again
// here; only the client is read from its field.
void TFR_bufe::AddItem() {
    CartLineInput l;
    l.clientId = EditNumber(e_bufe_uid);
    l.productId = ProductId;
    l.storeId = StoreId;
    l.vatId = VatId;
    l.minutes = Minutes;
    l.category = CategoryId;
    l.quantity = Quantity;
    l.sums = Sums;
    const AddItemResult r = Service().AddItem(CurrentDesk(), l, F_Main->ProductBelowZero);
    // A refusal arrives as a message key, any other failure as an error text. Either way the
    // fields stay filled, so the same line can be corrected and added again.
    if (!r.ok) {
        if (!r.messageKey.isEmpty())
            F_Main->AddMessage(r.messageKey, 0, true);
        else
            ShowDbErrorText(r.error);
        return;
    }
    // The list has to be reread before locating, as the new line is not in it yet. Landing on the
    // line then runs ShowCartLine.
    FilterCart();
    F_Main->LocateInt(bufeQ, QStringLiteral("bt_id"), r.lineId);
}

// Does nothing without a current row. The line is deleted by its bt_id, after which the cart and
// totals are read again.
void TFR_bufe::DeleteItem() {
    if (!bufeQ->isOpen() || bufeQ->recNo() < 0)
        return;
    if (!Service().DeleteItem(bufeQ->toInt(QStringLiteral("bt_id")))) {
        ShowDbErrorText(Service().lastError());
        return;
    }
    FilterCart();
}

// Shows the current cart line as it was stored, without pricing it again. It runs on every scroll
// of bufeQ, including scrolls caused by a refresh or filter while another screen is in front;
// those are ignored.
void TFR_bufe::ShowCartLine() {
    if (F_Main->ContentFrame != this || !bufeQ->isOpen())
        return;
    // The flag and the blocker together keep productChosen away. Otherwise filling in the product
    // would price it anew, overwrite the stored sums and reset the quantity to 1.
    m_showingLine = true;
    const QSignalBlocker block(e_bufe_cid);
    const bool row = bufeQ->recNo() >= 0 && !bufeQ->isEmpty();
    m_store->set(DefaultStoreId, DefaultStoreName);
    // Assigned directly as well, because the store field sends no signal when it already holds the
    // default store.
    StoreId = DefaultStoreId;
    if (row) {
        ProductId = bufeQ->toInt(QStringLiteral("bt_cikk"));
        VatId = bufeQ->toInt(QStringLiteral("bt_afa"));
        e_bufe_cid->setText(QString::number(ProductId));
        e_bufe_cname->setText(bufeQ->str(QStringLiteral("c_name")));
        {
            // Without the blocker groupChosen would narrow the product list and rebuild the
            // product buttons on every step through the cart.
            const QSignalBlocker g(e_bufe_csid);
            const int group = bufeQ->toInt(QStringLiteral("c_csid"));
            e_bufe_csid->setText(QString::number(group));
            e_bufe_csname->setText(F_Main->LookupValue(QStringLiteral("ccs_name"),
                                                       QStringLiteral("kv_cikkcsop"),
                                                       Sql(QStringLiteral("ccs_id = ?"), {group})));
        }
        CategoryId = bufeQ->toInt(QStringLiteral("bt_arkat"));
        e_buf_akid->setText(QString::number(CategoryId));
        e_buf_akname->setText(bufeQ->str(QStringLiteral("ak_nev")));
        // Prices and discounts are those saved with the line, so a price or rule changed since
        // then does not alter what is shown.
        Sums = DiscountSums();
        Sums.price = bufeQ->money(QStringLiteral("bt_ebrutto"));
        Sums.rebate = bufeQ->money(QStringLiteral("bt_visszaear"));
        Sums.percent = bufeQ->money(QStringLiteral("bt_kedv"));
        Sums.amount = bufeQ->money(QStringLiteral("bt_kedvo"));
        Sums.rebatePercent = bufeQ->money(QStringLiteral("bt_vkedv"));
        Sums.rebateAmount = bufeQ->money(QStringLiteral("bt_vkedvo"));
        Sums.categoryPrice = bufeQ->money(QStringLiteral("bt_akar"));
        // Blocked because quantityChanged would parse the displayed text back and, for a product
        // with minutes, force the stored quantity to 1. The line amount is therefore computed by
        // the explicit call further down.
        const QSignalBlocker q(kv_bufe_menny);
        Quantity = bufeQ->money(QStringLiteral("bt_menny"));
        kv_bufe_menny->setText(AmountText(Quantity.toVariant()));
    } else {
        ProductId = VatId = CategoryId = 0;
        // The product edit is still blocked here but the group edit is not: emptying a filled
        // group runs groupChosen, which opens the product list to all groups again.
        for (QLineEdit* e : {e_bufe_cid, e_bufe_cname, e_bufe_csid, e_bufe_csname, e_buf_akid, e_buf_akname})
            e->clear();
        Sums = DiscountSums();
        Quantity = Money();
        const QSignalBlocker q(kv_bufe_menny);
        kv_bufe_menny->setText(QStringLiteral("0"));
    }
    kv_bufe_ar->setText(AmountText(Sums.price.toVariant()));
    e_bufe_vissza->setText(AmountText(Sums.rebate.toVariant()));
    e_buf_kev->setText(AmountText(Sums.percent.toVariant()));
    e_buf_kevo->setText(AmountText(Sums.amount.toVariant()));
    e_buf_vkev->setText(AmountText(Sums.rebatePercent.toVariant()));
    e_buf_vkevo->setText(AmountText(Sums.rebateAmount.toVariant()));
    e_buf_akar->setText(AmountText(Sums.categoryPrice.toVariant()));
    showLineAmount();
    m_showingLine = false;
}

// Returns the screen to the state before a sale. The order counts: fields and members are emptied
// first, then the product list is widened, and the client goes last because that step rereads the
// cart and the totals.
void TFR_bufe::ClearSaleForm() {
    e_bufe_kulcs->clear();
    // Emptied before the client id, so clientChosen finds neither id nor name and skips the name
    // lookup.
    e_bufe_uname->clear();
    {
        // Blocked so that emptying the product does not start a pricing for product 0 and the
        // group is handled only once, by the call below.
        const QSignalBlocker g(e_bufe_csid), p(e_bufe_cid), q(kv_bufe_menny);
        for (QLineEdit* e :
             {e_bufe_csid, e_bufe_csname, e_bufe_cid, e_bufe_cname, kv_bufe_menny, kv_bufe_ar, e_bufe_vissza,
              e_buf_kev, e_buf_kevo, e_buf_vkev, e_buf_vkevo, e_buf_akar, e_buf_akid, e_buf_akname})
            e->clear();
    }
    kv_bufe_mar->clear();
    kv_bufe_sum->clear();
    kv_bufe_kerekitett->clear();
    ProductId = VatId = CategoryId = Minutes = 0;
    Sums = DiscountSums();
    Quantity = LineGross = LineRebate = CartTotal = CartRebate = RoundedTotal = Money();
    // Drops the rules of the last product, so a later ApplyGlobalDiscounts can't apply them to
    // something else.
    FR_listgkedv->lgkQ->close();
    // The product list follows the emptied group: every product of the buffet again.
    groupChosen();
    // Emptying the client filters the cart to nobody and refreshes the totals.
    e_bufe_uid->clear();
}

// ---- Choices ------------------------------------------------------------------------------------------

void TFR_bufe::clientChosen() {
    // The name is looked up when there is an id, or when a name is left over that no longer
    // belongs to one. With both empty there is nothing to replace and the database is not asked.
    // The cart then follows the client.
    const int id = EditNumber(e_bufe_uid);
    if (id != 0 || !e_bufe_uname->text().isEmpty())
        e_bufe_uname->setText(ClientService(*F_Main->DB).GetClientName(id));
    FilterCart();
}

// The check runs only while this screen is in front and a register is chosen. FrameShown blocks
// this signal when it fills in the register, because it makes the check itself.
void TFR_bufe::registerChosen() {
    RegisterId = EditNumber(e_buf_penzid);
    if (F_Main->ContentFrame == this && RegisterId != 0)
        RegisterOpenOrHandedOver(RegisterId, e_buf_penzname->text());
}

// Applies one filter in two places: to the shared product list, which feeds the touch buttons, and
// to the product picker, which has a filter of its own. Both must agree, or buttons and picker
// would offer different products.
void TFR_bufe::groupChosen() {
    DataSet* products = ProductList();
    const int group = EditNumber(e_bufe_csid);
    if (products) {
        products->setFilter(ProductFilter(group));
        products->setFiltered(true);
    }
    m_product->setQuickFilter(ProductFilter(group));
    if (F_Main->BuffetButtons && group != 0) {
        // Scrolling starts from the top, since an offset left from a long group could lie past the
        // end of a short one and show no buttons.
        ProductRowOffset = 0;
        BuildProductButtons();
    }
}

// Reacts to a product chosen by the user. While ShowCartLine is filling the fields it stays out,
// so a stored line keeps its price.
void TFR_bufe::productChosen() {
    if (m_showingLine)
        return;
    ComputePrice();
    // ComputePrice also sets the quantity, but it can return before that point when the points
    // group is not known, so the reset is repeated here.
    setQuantityText(QStringLiteral("1"));
    // The quantity is typed over: "2" gives 2, not 12.
    kv_bufe_menny->setFocus();
    kv_bufe_menny->selectAll();
}

void TFR_bufe::BarcodeRead(const QString& code) {
    DataSet* products = ProductList();
    if (!products || !products->isOpen())
        return;
    // The scanned product may belong to a group other than the chosen one, so the filter is lifted
    // before the row is located.
    products->setFilter(QString());
    products->setFiltered(false);
    const int id = ProductService(*F_Main->DB).FindProductByBarcode(code);
    if (id == 0 || !products->locate(QStringLiteral("c_id"), id)) {
        F_Main->AddMessage(QStringLiteral("vk_nincs"), 0, true, code);
        return;
    }
    // Group and name are read before m_group->set, because that can run groupChosen, whose new
    // filter may move the list to another row.
    const int group = products->toInt(QStringLiteral("c_csid"));
    const QString name = products->str(QStringLiteral("c_name"));
    m_group->set(group, F_Main->LookupValue(QStringLiteral("ccs_name"), QStringLiteral("kv_cikkcsop"),
                                            Sql(QStringLiteral("ccs_id = ?"), {group})));
    {
        // With the signal blocked, pricing runs exactly once through the call below, even when the
        // same product is scanned twice in a row and its id does not change.
        const QSignalBlocker b(e_bufe_cid);
        m_product->set(id, name);
    }
    ComputePrice();
}

// ---- Touch panels -------------------------------------------------------------------------------------

void TFR_bufe::buildButtons(DataSet* list, QList<QPushButton*>& buttons, int offset, int& lastRow,
                            bool groups) {
    // Fills one touch panel from a list, starting at row offset * 5. A closed list leaves the
    // buttons as they are; otherwise all are emptied first, so none keeps the id of a row that has
    // scrolled away.
    if (!list || !list->isOpen())
        return;
    for (QPushButton* b : buttons) {
        b->setText(QString());
        b->setIcon(QIcon());
        b->setProperty("Tag", 0);
        b->hide();
    }
    const QString caption = groups ? QStringLiteral("ccs_button") : QStringLiteral("c_button");
    const QString hint = groups ? QStringLiteral("ccs_name") : QStringLiteral("c_name");
    const QString key = groups ? QStringLiteral("ccs_id") : QStringLiteral("c_id");
    const QString icon = groups ? QStringLiteral("ccs_ikon") : QStringLiteral("c_icon");
    // The rows are read without moving the list, so no scroll handler runs meanwhile.
    for (int i = 0; i < buttons.size(); ++i) {
        // The offset counts rows of five buttons, not records: with offset 2 the 20 buttons show
        // records 10 to 29.
        const int row = offset * 5 + i;
        if (row >= list->recordCount())
            break;
        QPushButton* b = buttons[i];
        b->setText(list->valueAt(row, caption).toString());
        b->setToolTip(list->valueAt(row, hint).toString());
        // The record's key travels in the Tag property; the click handlers read the group or
        // product id back from it.
        b->setProperty("Tag", list->valueAt(row, key).toInt());
        const QString file = list->hasField(icon) ? list->valueAt(row, icon).toString() : QString();
        // Stored names use the separators of the system that wrote them ("italok\\kola.bmp").
        const QString path = IconFilePath(F_Main->IconDir, file);
        // The empty name is tested separately because a path made from it could be the icon
        // directory itself, which exists but is no picture.
        if (!file.isEmpty() && QFileInfo::exists(path))
            b->setIcon(QIcon(path));
        b->show();
    }
    // The upper limit for scrolling, counted from 0: 23 records give 4, and offset 4 shows the
    // last three, records 20 to 22.
    lastRow = list->recordCount() / 5;
}

void TFR_bufe::BuildGroupButtons() {
    buildButtons(GroupList(), GroupButtons, GroupRowOffset, GroupLastRow, true);
}

void TFR_bufe::BuildProductButtons() {
    buildButtons(ProductList(), ProductButtons, ProductRowOffset, ProductLastRow, false);
}

// Moves by one row of five, so records 0 to 19 become 5 to 24. The offset stays between 0 and
// GroupLastRow, which the last build computed; at either end the same buttons are simply drawn
// again.
void TFR_bufe::ScrollGroups(int step) {
    if (!F_Main->BuffetButtons)
        return;
    if ((step < 0 && GroupRowOffset > 0) || (step > 0 && GroupRowOffset < GroupLastRow))
        GroupRowOffset += step;
    BuildGroupButtons();
}

// Works like ScrollGroups on the product panel; its limit changes with the chosen group, and
// groupChosen sets the offset back to 0.
void TFR_bufe::ScrollProducts(int step) {
    if (!F_Main->BuffetButtons)
        return;
    if ((step < 0 && ProductRowOffset > 0) || (step > 0 && ProductRowOffset < ProductLastRow))
        ProductRowOffset += step;
    BuildProductButtons();
}

// Setting the group runs groupChosen through the id field, which filters the products and rebuilds
// their buttons. The product is then emptied with its signal blocked, so no price is calculated
// for product 0.
void TFR_bufe::GroupButtonClick(QPushButton* button) {
    m_group->set(button->property("Tag").toInt(), button->text());
    const QSignalBlocker b(e_bufe_cid);
    e_bufe_cid->setText(QStringLiteral("0"));
    e_bufe_cname->clear();
}

// The signal is blocked and productChosen called directly, so pressing the same product again
// still prices it, and a different one is not priced twice. The name is in place before the
// pricing starts.
void TFR_bufe::ProductButtonClick(QPushButton* button) {
    {
        const QSignalBlocker b(e_bufe_cid);
        e_bufe_cid->setText(QString::number(button->property("Tag").toInt()));
        e_bufe_cname->setText(button->text());
    }
    productChosen();
}

// ---- Payments -----------------------------------------------------------------------------------------

void TFR_bufe::paySale(int mode, const QList<std::pair<int, Money>>& parts) {
    // Sells the whole cart of the client in one mode; parts is filled only for a mixed payment.
    // SaleId is zeroed first, so after a refused sale it does not still name the previous one.
    SaleId = 0;
    SaleRequest q;
    q.clientId = EditNumber(e_bufe_uid);
    q.registerId = RegisterId;
    q.mode = mode;
    q.parts = parts;
    q.roundTotal = F_Main->RoundTotal;
    q.roundEveryTotal = F_Main->RoundEveryTotal;
    q.stockBelowZero = F_Main->ProductBelowZero;
    const SaleResult r = Service().Sell(CurrentDesk(), q);
    if (!r.ok) {
        // Nothing was sold: the cart stays as it is.
        if (!r.messageKey.isEmpty())
            F_Main->AddMessage(r.messageKey, 0, true);
        else
            ShowDbErrorText(r.error);
        FilterCart();
        return;
    }
    SaleId = r.saleId;
    auto report = [](const QString& key, Money amount) {
        F_Main->AddMessage(F_Main->GetLngText(key) + QLatin1Char(' ') + WholeText(amount) + QLatin1Char(' ') +
                               F_Main->GetLngText(QStringLiteral("penznem")),
                           1, false);
    };
    // A balance payment is reported from the sale's own amount; the loop below reports the parts
    // that were booked, one message for each.
    if (mode == BuffetMode::Balance)
        report(BuffetMode::PaidKeyOf(mode), r.amount);
    for (const BookedPart& p : r.parts) {
        // Finds the payment mode whose cash type equals that of the booked part, to pick the right
        // message. A type that matches no mode is reported as cash.
        int partMode = BuffetMode::Cash;
        for (int m = BuffetMode::Cash; m <= BuffetMode::HolidayCheque; ++m)
            if (BuffetMode::CashTypeOf(m) == p.type)
                partMode = m;
        report(BuffetMode::PaidKeyOf(partMode), p.amount);
    }
    // The sale list is reread only if it has been opened already, and the stock list is refreshed
    // because the sale takes goods from the store.
    if (FR_bufelista && FR_bufelista->blQ->isOpen())
        RereadList(FR_bufelista->blQ, [] { FR_bufelista->OpenList(); });
    if (FR_raktar)
        FR_raktar->RefreshStockList();
    ClearSaleForm();
    // A sale started from the client screen goes back there. Otherwise this screen stays and its
    // own buttons replace the payment buttons.
    if (FromReception)
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
    else
        F_Main->ShowFrames(nullptr, FR_bufebutt);
}

void TFR_bufe::PayCash() {
    paySale(BuffetMode::Cash);
}
void TFR_bufe::PayByCard() {
    paySale(BuffetMode::Card);
}
void TFR_bufe::PayByHealthFund() {
    paySale(BuffetMode::HealthFund);
}
void TFR_bufe::PayByTransfer() {
    paySale(BuffetMode::Transfer);
}
void TFR_bufe::PayByVoucher() {
    paySale(BuffetMode::Voucher);
}
void TFR_bufe::PayByHolidayCheque() {
    paySale(BuffetMode::HolidayCheque);
}

void TFR_bufe::PayFromBalance() {
    paySale(BuffetMode::Balance);
}

void TFR_bufe::PayMixed() {
    // MixedPayment is true only while the split is being asked and booked, so each way out has to
    // reset it. An empty cart, seen from the displayed sum, ends here without opening the dialog.
    MixedPayment = true;
    const QString shown = kv_bufe_sum->text().trimmed();
    if (shown.isEmpty() || shown == QLatin1String("0")) {
        MixedPayment = false;
        return;
    }
    // This request is not sold; it only carries the mode and the two rounding settings into
    // AmountToBook. They are the same ones paySale uses, so the dialog splits the amount the sale
    // will book.
    SaleRequest q;
    q.mode = BuffetMode::Mixed;
    q.roundTotal = F_Main->RoundTotal;
    q.roundEveryTotal = F_Main->RoundEveryTotal;
    const Money amount = BuffetService::AmountToBook(CartTotal, q);
    VegyesFizDlg->Prepare(amount, MixedBuffet);
    // Cancelling the dialog leaves the cart as it is, since nothing has been sent to the service
    // yet.
    if (!VegyesFizDlg->Execute()) {
        MixedPayment = false;
        return;
    }
    paySale(BuffetMode::Mixed, VegyesFizDlg->Split().Result());
    MixedPayment = false;
}

// ---- Activation ---------------------------------------------------------------------------------------

void TFR_bufe::FrameShown() {
    // Prepares the screen each time it comes to the front: payment actions, scroll offsets, the
    // login's register, group filter, default store, cart, and then a preselected group if there
    // is only one.
    RegisterPayments();
    GroupRowOffset = GroupLastRow = ProductRowOffset = ProductLastRow = 0;
    MixedPayment = false;
    {
        const QSignalBlocker b(e_buf_penzid);
        e_buf_penzid->setText(QString::number(F_Main->RegisterId));
        e_buf_penzname->setText(F_Main->RegisterName);
    }
    RegisterId = F_Main->RegisterId;
    // For any login but root, a register that fails the check ends the preparation here, before
    // the lists, store and cart are set up.
    if (F_Main->LoginName != QLatin1String("root") &&
        !RegisterOpenOrHandedOver(RegisterId, F_Main->RegisterName))
        return;
    if (DataSet* groups = GroupList()) {
        groups->setFilter(QStringLiteral("ccs_bufe=1"));
        groups->setFiltered(true);
    }
    // Buttons left from the last visit may belong to another group, so all are hidden; product
    // buttons come back once a group is chosen.
    for (QPushButton* b : GroupButtons + ProductButtons)
        b->setVisible(false);
    if (F_Main->BuffetButtons)
        BuildGroupButtons();
    if (FR_raktar)
        FR_raktar->GetDefaultStore(DefaultStoreId, DefaultStoreName);
    m_store->set(DefaultStoreId, DefaultStoreName);
    StoreId = DefaultStoreId;
    FilterCart();

    DataSet q(F_Main->DB);
    QString err;
    // One query answers two questions: limit 1 returns a single group, while the subselect gives
    // the number of all buffet groups. Only when n is 1 is that group chosen in advance; with 3
    // groups the user has to pick.
    SqlSelect(&q,
              Sql(QStringLiteral(
                  "select ccs_id, ccs_name, (select count(*) from kv_cikkcsop where ccs_bufe = 1) as n"
                  " from kv_cikkcsop where ccs_bufe = 1 limit 1")),
              err);
    ShowDbErrorText(err);
    if (q.isOpen() && !q.isEmpty() && q.toInt(QStringLiteral("n")) == 1) {
        m_group->set(q.toInt(QStringLiteral("ccs_id")), q.str(QStringLiteral("ccs_name")));
        // Called explicitly because on a second visit the group id is unchanged and sends no
        // signal, although FrameHidden has removed the product filter and the buttons have just
        // been hidden.
        groupChosen();
    } else if (DataSet* products = ProductList()) {
        products->setFilter(QString());
        products->setFiltered(false);
    }

    // With rounding on, the rounded total is the figure to pay, so the exact sum above it turns
    // small and grey; with rounding off, the sum stands alone in large black type.
    l_bufe_kerekitett->setVisible(F_Main->RoundTotal);
    kv_bufe_kerekitett->setVisible(F_Main->RoundTotal);
    QFont f = kv_bufe_sum->font();
    f.setPointSize(F_Main->RoundTotal ? 17 : 30);
    kv_bufe_sum->setFont(f);
    kv_bufe_sum->setStyleSheet(F_Main->RoundTotal ? QStringLiteral("color: #808080")
                                                  : QStringLiteral("color: black"));
    kv_bufe_sum->setFixedHeight(F_Main->RoundTotal ? 25 : 40);
    FR_listgkedv->lgkQ->close();
    e_bufe_cname->setFocus();
}

// Takes this screen's filters off the shared lists; otherwise the group and product screens would
// go on showing only what the buffet had selected.
void TFR_bufe::FrameHidden() {
    for (DataSet* list : {GroupList(), ProductList()})
        if (list) {
            list->setFilter(QString());
            list->setFiltered(false);
        }
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_bufebutt::TFR_bufebutt() : TButtonFrameBase("TFR_bufebutt", "FR_bufebutt") {
    // The actions use the global frame pointers when a key is pressed and capture nothing, so this
    // frame may be built before the screens it leads to.
    CreateGroup("gb_bufebutt", QStringLiteral("[ Büfé ]"));
    sb_buf_1 = AddKeyButton(1, "sb_buf_1", QStringLiteral("F1 - Kedvezmény indoklás"), [](QObject*) {
        FR_listgkedv->ShowOver(FR_bufe, 312, TFR_listgkedv::BuffetSale);
    });
    sb_buf_2 = AddKeyButton(2, "sb_buf_2", QStringLiteral("F2 - Tétel felvisz"),
                            [](QObject*) { FR_bufe->AddItem(); });
    sb_buf_3 = NameKeyButton(3, "sb_buf_3");
    sb_buf_4 = NameKeyButton(4, "sb_buf_4");
    sb_buf_5 = NameKeyButton(5, "sb_buf_5");
    sb_buf_6 = NameKeyButton(6, "sb_buf_6");
    sb_buf_7 = NameKeyButton(7, "sb_buf_7");
    sb_buf_8 = AddKeyButton(8, "sb_buf_8", QStringLiteral("F8 - Tétel töröl"),
                            [](QObject*) { FR_bufe->DeleteItem(); });
    sb_buf_9 = AddKeyButton(9, "sb_buf_9", QStringLiteral("F9 - Ügyfél műveletek"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
    });
    sb_buf_10 = NameKeyButton(10, "sb_buf_10");
    sb_buf_11 = AddKeyButton(11, "sb_buf_11", QStringLiteral("F11 - Büfé lista"), [](QObject*) {
        // Carries the current client's name and id over to the sale list before that screen is
        // shown.
        SetScreenEditText(QStringLiteral("FR_bufelista"), QStringLiteral("e_bl_vasarloname"),
                          FR_bufe->e_bufe_uname->text());
        SetScreenEditText(QStringLiteral("FR_bufelista"), QStringLiteral("e_bl_vasarloid"),
                          QString::number(EditNumber(FR_bufe->e_bufe_uid)));
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_bufelista")),
                           FindForm(QStringLiteral("FR_bufelista_butt")));
    });
    sb_buf_12 = AddKeyButton(12, "sb_buf_12", QStringLiteral("F12 - Fizetés"), [](QObject*) {
        // Repeated here because the payment frame may have been created only after this screen was
        // shown, and its buttons need the actions before they appear.
        FR_bufe->RegisterPayments();
        F_Main->ShowFrames(nullptr, FR_fiz_bufe);
    });
}
