/*
 * Lets an operator drop discount rules from a sale before they are summed. The seller's lookups go
 * through Prices(), which refills lgkQ; ShowOver() then lays the panel over the seller and records
 * its mode. Delete and Escape only change the filter of lgkQ, and Close() runs the routine
 * registered for the mode while that filter still stands. A routine therefore has to be registered
 * before the panel closes, and F_Main must have its database before the first lookup.
 */
#include "listgkedv.h"

#include "controls.h"
#include "dbgrid.h"
#include "framemsg.h"
#include "main.h"
#include "myutil.h"
#include "screenhelpers.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TFR_listgkedv* FR_listgkedv = nullptr;

namespace {
// Built on first use, so a seller can register its routine before the panel exists and whatever
// the order in which global objects are set up.
QHash<int, std::function<void()>>& summers() {
    static QHash<int, std::function<void()>> registry;
    return registry;
}
} // namespace

TFR_listgkedv::TFR_listgkedv() : TFrameBase("TFR_listgkedv", "FR_listgkedv") {
    resize(632, 250);
    lgkQ = ScreenList(this, "lgkQ", "gk_id");

    ::Panel(this, "p_lgk_cim", QStringLiteral("Érvényes kedvezmények"), QRect(0, 0, 632, 20));
    Label(this, "lc_lgk_kezd", QStringLiteral("Kezdete :"), QRect(4, 27, 60, 16));
    e_lgk_kezd = Edit(this, "e_lgk_kezd", QRect(66, 24, 90, 21));
    Label(this, "lc_lgk_veg", QStringLiteral("Vége :"), QRect(162, 27, 50, 16));
    e_lgk_veg = Edit(this, "e_lgk_veg", QRect(212, 24, 90, 21));
    e_lgk_kezd->setReadOnly(true);
    e_lgk_veg->setReadOnly(true);
    m_gkedv_info = Memo(this, "m_gkedv_info", QRect(308, 22, 290, 46));
    m_gkedv_info->setReadOnly(true);
    // Names the keys that gridKey() handles, so the two have to change together.
    m_gkedv_info->setPlainText(
        QStringLiteral("DEL = Kedvezmény kihagyása\nESC = Minden kedvezmény vissza\nENTER = Kész"));
    sb_close = SpeedButton(this, "sb_close", QStringLiteral("X"), QRect(604, 24, 24, 24));
    dbg_lgkedv = DBGrid(this, "dbg_lgkedv", QRect(2, 72, 628, 176));
    dbg_lgkedv->setDataSet(lgkQ);
    // The field names must match PriceService::RuleListFields(), under which a lookup fills lgkQ.
    // The dates have no column because the two edits show them for the current row.
    dbg_lgkedv->setColumns({{QStringLiteral("name"), QStringLiteral("Ügyfél"), 80},
                            {QStringLiteral("ucs_csoport"), QStringLiteral("Csoport"), 80},
                            {QStringLiteral("ck_name"), QStringLiteral("Termék kat."), 80},
                            {QStringLiteral("ccs_name"), QStringLiteral("Termék csop."), 80},
                            {QStringLiteral("pcs_megnevezes"), QStringLiteral("Pont csoport"), 100},
                            {QStringLiteral("gk_szazalek"), QStringLiteral("%"), 60, true, 2},
                            {QStringLiteral("gk_osszeg"), QStringLiteral("Összeg"), 60, true, 2},
                            {QStringLiteral("gk_visszaforgat"), QStringLiteral("Vissza"), 50}});
    dbg_lgkedv->setItemDelegate(
        new FlagColumnDelegate(dbg_lgkedv, {QStringLiteral("gk_visszaforgat")}, false));
    hide();

    connect(lgkQ, &DataSet::afterScroll, this, &TFR_listgkedv::ShowRuleDates);
    connect(sb_close, &QPushButton::clicked, this, &TFR_listgkedv::Close);
    OnEvent(dbg_lgkedv, [this](QEvent* e) { return gridKey(e); });
    // The edits and the memo only show: entering them gives the focus back to the grid.
    for (QWidget* w : {static_cast<QWidget*>(e_lgk_kezd), static_cast<QWidget*>(e_lgk_veg),
                       static_cast<QWidget*>(m_gkedv_info)})
        OnEvent(w, [this](QEvent* e) {
            // Only the grid has a handler for Delete, Escape and Enter, so the focus must not stay
            // on a widget that merely displays.
            if (e->type() == QEvent::FocusIn)
                dbg_lgkedv->setFocus();
            return false;
        });
}

TFR_listgkedv::~TFR_listgkedv() = default;

// A second routine for the same mode replaces the first.
void TFR_listgkedv::RegisterSummer(int mode, std::function<void()> summer) {
    if (summer)
        summers().insert(mode, std::move(summer));
    else
        summers().remove(mode);
}

// The service is built at the first lookup, because the constructor of the panel does not need the
// database yet.
PriceService& TFR_listgkedv::Prices() {
    if (!m_prices) {
        m_prices = std::make_unique<PriceService>(*F_Main->DB);
        m_prices->setRuleList(lgkQ);
    }
    // Set on every call, so a change of language shows in the category names from the next lookup
    // on.
    m_prices->setLanguageCode(F_Main->LanguageCode);
    return *m_prices;
}

namespace {
// The lookup is an argument, so it has finished before lastError() is read here. A failure is
// reported but the value still goes back to the seller unchanged.
template <class T> T shown(PriceService& prices, T value) {
    if (!prices.lastError().isEmpty())
        F_Main->ShowDbError(prices.lastError());
    return value;
}
} // namespace

// The error has to be shown now, since the price lookup that follows clears it.
int TFR_listgkedv::PointsGroupOf(int clientId, bool* found) {
    PriceService& p = Prices();
    return shown(p, p.PointsGroupOf(clientId, found));
}

// When nothing could be priced, lgkQ keeps the rules of the sale before, so look at the outcome's
// priced flag before using KeptRules().
PriceOutcome TFR_listgkedv::GetPassPrice(int clientId, int groupId, int templateId, int pointsGroup) {
    PriceService& p = Prices();
    return shown(p, p.GetPassPrice(clientId, groupId, templateId, pointsGroup));
}

PriceOutcome TFR_listgkedv::GetArticlePrice(int clientId, int productId, int pointsGroup) {
    PriceService& p = Prices();
    return shown(p, p.GetArticlePrice(clientId, productId, pointsGroup));
}

QList<DiscountRule> TFR_listgkedv::KeptRules() const {
    return PriceService::RulesOf(*lgkQ);
}

void TFR_listgkedv::ShowOver(QWidget* seller, int top, int mode) {
    PickerMode = mode;
    if (seller) {
        // setParent() hides the panel and puts it at the parent's origin, so move() and show()
        // must follow it. A seller 1000 wide puts this panel of 632 at (1000 - 632) / 2 = 184.
        setParent(seller);
        move((seller->width() - width()) / 2, top);
    }
    show();
    raise();
    // Posted, not sent, so it is handled only once control is back in the event loop, with the
    // panel already shown. Qt deletes the event.
    QCoreApplication::postEvent(this, new QEvent(WM_FRAMESHOWN));
}

// Adds one condition to the filter and leaves the row in the list. Hiding rule 12 and then rule 15
// gives (gk_id<>12) AND (gk_id<>15). The id is read before the filter changes, as the filter can
// move the current row.
void TFR_listgkedv::HideRule() {
    if (!lgkQ->isOpen() || lgkQ->recNo() < 0)
        return;
    const QString hidden = QStringLiteral(" (gk_id<>%1) ").arg(lgkQ->toInt(QStringLiteral("gk_id")));
    const QString filter = lgkQ->filter().trimmed();
    lgkQ->setFilter(filter.isEmpty() ? hidden : lgkQ->filter() + QStringLiteral(" AND") + hidden);
    lgkQ->setFiltered(true);
}

void TFR_listgkedv::ShowAllRules() {
    lgkQ->setFilter(QString());
    lgkQ->setFiltered(false);
}

// A mode without a routine yields an empty function, and the panel just hides.
void TFR_listgkedv::Close() {
    if (const auto summer = summers().value(PickerMode))
        summer();
    hide();
}

void TFR_listgkedv::ShowRuleDates() {
    if (lgkQ->recNo() < 0)
        return;
    // Any value but 1 blanks both edits, even if the row holds dates.
    const bool dated = lgkQ->toInt(QStringLiteral("gk_interval")) == 1;
    auto day = [this](const char* field) {
        return FormatDateLocale(DateToYMD(lgkQ->date(QString::fromLatin1(field))));
    };
    e_lgk_kezd->setText(dated ? day("gk_start") : QString());
    e_lgk_veg->setText(dated ? day("gk_stop") : QString());
}

// Without the focus on the grid, its keys would not reach gridKey().
void TFR_listgkedv::FrameShown() {
    dbg_lgkedv->setFocus();
}

bool TFR_listgkedv::gridKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Delete:
        HideRule();
        return true;
    case Qt::Key_Escape:
        ShowAllRules();
        return true;
    case Qt::Key_Return:
    // Return is the main key, Enter the one on the keypad.
    case Qt::Key_Enter:
        Close();
        return true;
    default:
        return false;
    }
}
