/*
 * Runs the goods receipt screen: booked receipts with their head and lines above, and below an
 * editor that gathers pending lines and commits them as one receipt. The writes go through
 * ReceiptService; the frame hands it the field values, shows the outcome and then re-reads the
 * lists the write has changed. Moving in the receipt list refreshes the head fields and lines
 * through ShowReceipt. While code fills the pick fields, m_presetting keeps their change handlers
 * from jumping to another field or screen. The button frame holds the keys and calls the screen
 * through the global pointers, so both frames must exist before a key is pressed.
 */
#include "bevtelezes.h"

#include "cashlist.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "forms.h"
#include "goodsui.h"
#include "gridfilter.h"
#include "hulocale.h"
#include "login.h"
#include "main.h"
#include "penztarak.h"
#include "printbevet.h"
#include "productservice.h"
#include "pzaras.h"
#include "raktar.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "termekek.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

TFR_bevtelezes* FR_bevtelezes = nullptr;
TFR_bevetelezes_butt* FR_bevetelezes_butt = nullptr;

namespace {
const QString Root = QStringLiteral("root");

void showPair() {
    F_Main->ShowFrames(FR_bevtelezes, FR_bevetelezes_butt);
}
} // namespace

// Builds the screen from the data sets upwards: the lists come first because the grids take them,
// the edit fields next because the pick fields are bound to them, and the signal connections last,
// so that no handler runs on a half-built screen.
TFR_bevtelezes::TFR_bevtelezes() : TFrameBase("TFR_bevtelezes", "FR_bevtelezes") {
    RegisterListLoader(QStringLiteral("FR_bevtelezes"), QStringLiteral("OpenReceiptDraft"),
                       [this] { OpenReceiptDraft(); });
    RegisterListLoader(QStringLiteral("FR_bevtelezes"), QStringLiteral("LoadReceiptList"),
                       [this] { LoadReceiptList(); });
    // The cash register screen hands the items of goods receipts (types 6 and 11) to this screen.
    RegisterDocumentScreen(CashDocument::Receipt,
                           {[](const CashItem& item) {
                                // The result is ignored here: the screen is shown even when the
                                // receipt is not found.
                                FR_bevtelezes->LocateReceipt(item.documentId);
                                showPair();
                            },
                            [](const CashItem& item) {
                                const bool located = FR_bevtelezes->LocateReceipt(item.documentId);
                                showPair();
                                // The item's own receipt or none: never the row the list stood on.
                                if (!located || FR_bevtelezes->bevetfejQ->recNo() < 0 ||
                                    FR_bevtelezes->bevetfejQ->toInt(QStringLiteral("beh_id")) !=
                                        item.documentId) {
                                    // The row is compared again after showPair, because FrameShown
                                    // re-reads the lists and can leave another receipt current.
                                    F_Main->AddMessage(QStringLiteral("bstr_noid"), 0, true);
                                    return;
                                }
                                // Goes through the key rather than calling StornoReceipt, so the
                                // enabled test and the question of sb_be_8Click apply here too.
                                FR_bevetelezes_butt->PressKey(8);
                            }});

    betempQ = ScreenList(this, "betempQ", "bet_id");
    betypQ = ScreenList(this, "betypQ", "btyp_id");
    bevetfejQ = ScreenList(this, "bevetfejQ", "beh_id");
    bevetQ = ScreenList(this, "bevetQ", "be_id");

    p_bevet_cim = ::Panel(this, "p_bevet_cim", QStringLiteral("Bevételezés"), QRect(0, 0, 676, 20));
    const int H = 21;

    // The receipts: the day filter, the list, the current head and its lines.
    gb_be_lista = GroupBox(this, "gb_be_lista", QStringLiteral("[ Bevételezések ]"), QRect(1, 22, 673, 300));
    cb_be_interval =
        CheckBox(gb_be_lista, "cb_be_interval", QStringLiteral("Dátumra szűrés"), QRect(6, 18, 112, H));
    dtp_be_start = DateTimePicker(gb_be_lista, "dtp_be_start", QRect(120, 18, 100, H));
    dtp_be_stop = DateTimePicker(gb_be_lista, "dtp_be_stop", QRect(224, 18, 100, H));
    dbg_bevetfej = DBGrid(gb_be_lista, "dbg_bevetfej", QRect(6, 44, 330, 250));
    dbg_bevetfej->setDataSet(bevetfejQ);
    dbg_bevetfej->setColumns({{QStringLiteral("beh_id"), QStringLiteral("Id"), 40},
                              {QStringLiteral("btyp_name"), QStringLiteral("Típus"), 80},
                              {QStringLiteral("behd"), QStringLiteral("Dátum"), 110},
                              {QStringLiteral("beh_summa"), QStringLiteral("Összeg"), 75, true, 2},
                              {QStringLiteral("allapot"), QStringLiteral("Állapot"), 70}});
    dbg_bevetfej->setItemDelegate(new ReversalRowDelegate(dbg_bevetfej, QStringLiteral("beh_storno")));
    Label(gb_be_lista, "l_be_login", QStringLiteral("Rögzítette :"), QRect(342, 21, 70, 16));
    e_be_login = Edit(gb_be_lista, "e_be_login", QRect(414, 18, 100, H));
    Label(gb_be_lista, "l_be_date", QStringLiteral("Dátum :"), QRect(342, 45, 70, 16));
    e_be_date = Edit(gb_be_lista, "e_be_date", QRect(414, 42, 130, H));
    Label(gb_be_lista, "l_be_summa", QStringLiteral("Összeg :"), QRect(520, 21, 50, 16));
    e_be_summa = Edit(gb_be_lista, "e_be_summa", QRect(572, 18, 95, H));
    e_be_summa->setAlignment(Qt::AlignRight);
    for (QLineEdit* e : {e_be_login, e_be_date, e_be_summa})
        e->setReadOnly(true);
    dbg_bevet = DBGrid(gb_be_lista, "dbg_bevet", QRect(342, 68, 325, 226));
    dbg_bevet->setDataSet(bevetQ);
    dbg_bevet->setColumns({{QStringLiteral("rakt_name"), QStringLiteral("Raktár"), 70},
                           {QStringLiteral("c_id"), QStringLiteral("Kód"), 35},
                           {QStringLiteral("c_name"), QStringLiteral("Termék"), 90},
                           {QStringLiteral("be_menny"), QStringLiteral("Menny."), 45, true, 2},
                           {QStringLiteral("be_bekerar"), QStringLiteral("Ár"), 50, true, 2},
                           {QStringLiteral("be_bekersum"), QStringLiteral("Érték"), 60, true, 2}});

    // The line editor and the pending receipt.
    gb_be_uj = GroupBox(this, "gb_be_uj", QStringLiteral("[ Új bevételezés ]"), QRect(1, 324, 673, 322));
    // Creates a label with a narrow id field and a wide name field, and stores both through the
    // references in the members that the pick fields are bound to below.
    auto pair = [&](const char* label, const QString& caption, const char* idName, const char* nameName,
                    int y, QLineEdit*& id, QLineEdit*& name) {
        Label(gb_be_uj, label, caption, QRect(6, y + 3, 80, 16));
        id = Edit(gb_be_uj, idName, QRect(88, y, 34, H));
        name = Edit(gb_be_uj, nameName, QRect(124, y, 200, H));
    };
    pair("l_be_cim", QStringLiteral("Típus :"), "e_be_cimid", "e_be_cimname", 18, e_be_cimid, e_be_cimname);
    pair("l_be_penz", QStringLiteral("Pénztár :"), "e_be_penz", "e_be_penz_name", 42, e_be_penz,
         e_be_penz_name);
    pair("l_bevet_rakt", QStringLiteral("Raktár :"), "e_bevet_rakt", "e_bevet_raktname", 78, e_bevet_rakt,
         e_bevet_raktname);
    pair("l_bevet_c", QStringLiteral("Termék :"), "e_bevet_cid", "e_bevet_cname", 102, e_bevet_cid,
         e_bevet_cname);
    auto field = [&](const char* label, const QString& caption, const char* name, int y) {
        Label(gb_be_uj, label, caption, QRect(6, y + 3, 80, 16));
        QLineEdit* e = Edit(gb_be_uj, name, QRect(88, y, 100, H));
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    e_bevet_menny = field("l_bevet_menny", QStringLiteral("Mennyiség :"), "e_bevet_menny", 126);
    e_bevet_bear = field("l_bevet_bear", QStringLiteral("Beszerzési ár :"), "e_bevet_bear", 150);
    e_bevet_ossz = field("l_bevet_ossz", QStringLiteral("Érték :"), "e_bevet_ossz", 174);
    e_bevet_ossz->setReadOnly(true);
    dbg_bevet_temp = DBGrid(gb_be_uj, "dbg_bevet_temp", QRect(340, 18, 327, 270));
    dbg_bevet_temp->setDataSet(betempQ);
    dbg_bevet_temp->setColumns({{QStringLiteral("rakt_name"), QStringLiteral("Raktár"), 80},
                                {QStringLiteral("c_name"), QStringLiteral("Termék"), 120},
                                {QStringLiteral("bet_menny"), QStringLiteral("Menny."), 50, true, 2},
                                {QStringLiteral("bet_bekersum"), QStringLiteral("Érték"), 60, true, 2}});
    Label(gb_be_uj, "l_vegosszesen", QStringLiteral("Összesen :"), QRect(460, 295, 80, 16));
    e_vegosszesen = Edit(gb_be_uj, "e_vegosszesen", QRect(542, 292, 125, H));
    e_vegosszesen->setAlignment(Qt::AlignRight);
    e_vegosszesen->setReadOnly(true);

    // The pick fields: the receipt types, every register, every store, every active product.
    m_type = new PickField(
        e_be_cimid, e_be_cimname, [this] { return betypQ; }, QStringLiteral("btyp_id"),
        QStringLiteral("btyp_name"), this);
    // The source is a function, so the register frame's list is looked up when it is needed and
    // not now. The frames can then be created in any order, and a missing one gives null.
    m_register = new PickField(
        e_be_penz, e_be_penz_name, [] { return FR_penztarak ? FR_penztarak->penztarakQ : nullptr; },
        QStringLiteral("pz_id"), QStringLiteral("pz_name"), this);
    m_store = new PickField(
        e_bevet_rakt, e_bevet_raktname, [] { return FR_raktar ? FR_raktar->raktQ : nullptr; },
        QStringLiteral("rakt_id"), QStringLiteral("rakt_name"), this);
    m_product = new PickField(
        e_bevet_cid, e_bevet_cname, [] { return FR_termekek ? FR_termekek->cikkQ : nullptr; },
        QStringLiteral("c_id"), QStringLiteral("c_name"), this);
    // The store has no handler of its own: its id is simply read when a line is added.
    connect(m_type, &PickField::changed, this, &TFR_bevtelezes::typeChanged);
    connect(m_register, &PickField::changed, this, &TFR_bevtelezes::registerChanged);
    connect(m_product, &PickField::changed, this, &TFR_bevtelezes::productChanged);
    connect(e_bevet_menny, &QLineEdit::textChanged, this, &TFR_bevtelezes::recomputeLineTotal);
    connect(e_bevet_bear, &QLineEdit::textChanged, this, &TFR_bevtelezes::recomputeLineTotal);
    // Returning true consumes the Enter key once it has added the line; other keys return false
    // and reach the field as usual.
    OnEvent(e_bevet_menny, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        FR_bevetelezes_butt->PressKey(5); // F5's action, only while F5 may
        return true;
    });

    // A change of the filter calls reloadList and not LoadReceiptList, so the receipt being viewed
    // stays current if the new range still holds it.
    m_days = new DayFilter(
        cb_be_interval, dtp_be_start, dtp_be_stop, [this] { reloadList(); }, this);
    connect(bevetfejQ, &DataSet::afterScroll, this, &TFR_bevtelezes::ShowReceipt);
    ShowRowWhenEntered(dbg_bevetfej, [this] { ShowReceipt(); });
}

// The registered loaders capture this, so they are replaced by empty ones before the frame is
// gone; a later call would otherwise reach a destroyed object.
TFR_bevtelezes::~TFR_bevtelezes() {
    RegisterListLoader(QStringLiteral("FR_bevtelezes"), QStringLiteral("OpenReceiptDraft"), {});
    RegisterListLoader(QStringLiteral("FR_bevtelezes"), QStringLiteral("LoadReceiptList"), {});
}

// Creates the service on first use and again when the main form's connection object has changed.
// The language is set on every call, since it can change while the connection stays. Callers
// should not keep the reference, because a later call may replace the service.
ReceiptService& TFR_bevtelezes::Service() {
    if (!m_service || &m_service->connection() != F_Main->DB)
        m_service = std::make_unique<ReceiptService>(*F_Main->DB, F_Main->LanguageCode);
    m_service->setLanguageCode(F_Main->LanguageCode);
    return *m_service;
}

// ---- Lists --------------------------------------------------------------------------------------------

void TFR_bevtelezes::OpenReceiptDraft() {
    QString err;
    // The pending lines are read by login name, so they belong to the operator and not to the
    // desk. The types are read only if this went well; otherwise the second call could overwrite
    // the first error.
    SqlSelect(betempQ, ReceiptService::PendingListSql(F_Main->LoginName), err);
    if (err.isEmpty())
        SqlSelect(betypQ, ReceiptService::TypeListSql(F_Main->LanguageCode), err);
    ShowDbErrorText(err);
}

void TFR_bevtelezes::LoadReceiptList() {
    QString err;
    SqlSelect(
        bevetfejQ,
        ReceiptService::ReceiptListSql(F_Main->LanguageCode, m_days->isOn(), m_days->from(), m_days->to()),
        err);
    // ShowReceipt follows even after an error, so the head fields and lines match whatever row the
    // list now has, or are emptied.
    ShowDbErrorText(err);
    ShowReceipt();
}

void TFR_bevtelezes::reloadList() {
    // The day filter can call this while nobody is logged in; the list is then left alone.
    if (!F_Main || !F_Main->OperatorLoggedIn())
        return;
    // The list stays on the receipt it showed when that receipt is still listed.
    const QVariant current = bevetfejQ->value(QStringLiteral("beh_id"));
    // The current id had to be saved before this call, because loading replaces the rows and with
    // them the position.
    LoadReceiptList();
    if (current.isValid() && !bevetfejQ->isEmpty())
        F_Main->LocateInt(bevetfejQ, QStringLiteral("beh_id"), current.toInt());
}

// Brings the head fields and the lines in step with the current row. Without a row it also closes
// bevetQ, so no lines of an earlier receipt remain, and PrintReceipt, which needs that list open,
// does nothing.
void TFR_bevtelezes::ShowReceipt() {
    const bool row = bevetfejQ->isOpen() && bevetfejQ->recNo() >= 0;
    if (!row) {
        e_be_login->clear();
        e_be_date->clear();
        e_be_summa->clear();
        bevetQ->close();
        return;
    }
    e_be_login->setText(bevetfejQ->str(QStringLiteral("beh_login")));
    e_be_date->setText(bevetfejQ->value(QStringLiteral("beh_date"))
                           .toDateTime()
                           .toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")));
    e_be_summa->setText(HuAmount(bevetfejQ->money(QStringLiteral("beh_summa"))));
    QString err;
    SqlSelect(bevetQ, ReceiptService::ReceiptLinesSql(bevetfejQ->toInt(QStringLiteral("beh_id"))), err);
    ShowDbErrorText(err);
}

// Makes the given receipt the current row and tells whether that worked. With the day filter on,
// it first moves the filter to the receipt's own day and reloads if that changed the filter. If
// the receipt is still not found, the list is read once more, but only when it was not reloaded
// already, so one call loads it at most once. An id of 0 stands for no receipt and leaves the list
// where it is.
bool TFR_bevtelezes::LocateReceipt(int receiptId) {
    if (receiptId == 0)
        return false;
    bool reloaded = false;
    if (m_days->isOn()) {
        const QDate day = Service().ReceiptDay(receiptId);
        ShowDbErrorText(Service().lastError());
        if (m_days->setDay(day)) {
            LoadReceiptList();
            reloaded = true;
        }
    }
    // Judges by the row the list really stands on, not by what the search reported.
    auto standsOn = [&] {
        return bevetfejQ->isOpen() && bevetfejQ->recNo() >= 0 &&
               bevetfejQ->toInt(QStringLiteral("beh_id")) == receiptId;
    };
    if (bevetfejQ->isOpen() && !bevetfejQ->isEmpty())
        F_Main->LocateInt(bevetfejQ, QStringLiteral("beh_id"), receiptId);
    if (!standsOn() && !reloaded) {
        // A receipt booked since the list was read (at another desk, or by another screen).
        LoadReceiptList();
        if (bevetfejQ->isOpen() && !bevetfejQ->isEmpty())
            F_Main->LocateInt(bevetfejQ, QStringLiteral("beh_id"), receiptId);
    }
    return standsOn();
}

// The sum comes from the service for this login, not from the grid's rows, so it does not depend
// on what the list shows.
void TFR_bevtelezes::RecomputePendingTotal() {
    PendingTotal = Service().PendingTotal(F_Main->LoginName);
    e_vegosszesen->setText(HuAmount(PendingTotal));
}

// ---- The editor ---------------------------------------------------------------------------------------

void TFR_bevtelezes::recomputeLineTotal() {
    // Runs on each change of the price or the quantity: a price of 120 and a quantity of 2.5 show
    // 300. The field is for display only; AddReceiptItem passes the price and the quantity, not
    // this product.
    e_bevet_ossz->setText(HuAmount(MultiplyExact(EditAmount(e_bevet_bear), EditAmount(e_bevet_menny))));
}

void TFR_bevtelezes::typeChanged() {
    if (m_type->id() == 0) {
        e_be_cimname->clear();
        return;
    }
    // Looks the name up without moving the list's current row. A typed id that is not among the
    // types leaves the name empty, which shows the operator that it is unknown.
    const int row = betypQ->find(QStringLiteral("btyp_id"), m_type->id());
    e_be_cimname->setText(row >= 0 ? betypQ->valueAt(row, QStringLiteral("btyp_name")).toString()
                                   : QString());
}

void TFR_bevtelezes::registerChanged() {
    // Stored before the guards, so a preset register counts as well; CommitReceipt and
    // StornoReceipt use this value and not the field.
    ChosenRegisterId = m_register->id();
    if (m_presetting || !F_Main->OperatorLoggedIn())
        return;
    if (FR_pzaras->IsRegisterOpen(ChosenRegisterId))
        return;
    // A register that is not open: the opening screen takes it over.
    FR_pzaras->RequestedRegisterId = ChosenRegisterId;
    // The wanted register is handed over before the frames change, so that the opening screen
    // finds it when it is shown.
    FR_pzaras->RequestedRegisterName = e_be_penz_name->text();
    F_Main->ShowFrames(FR_pzaras, FindForm(QStringLiteral("FR_pzaras_butt")));
}

void TFR_bevtelezes::productChanged() {
    if (m_presetting)
        return;
    const int product = m_product->id();
    // Proposes the last purchase price with four decimals, though the grids show two. Choosing no
    // product empties the price.
    e_bevet_bear->setText(product == 0 ? QString() : FR_termekek->GetLastPurchasePrice(product).toString(4));
    // Called directly as well, because setText sends no textChanged when the new price has the
    // same text as the old one.
    recomputeLineTotal();
    e_bevet_menny->setFocus();
}

void TFR_bevtelezes::BarcodeRead(const QString& code) {
    DataSet* products = FR_termekek ? FR_termekek->cikkQ : nullptr;
    if (!products || !products->isOpen())
        return;
    // A filter left on the product list would hide rows from the locate below, and a product that
    // exists would be reported as unknown.
    products->setFiltered(false);
    ProductService lookup(*F_Main->DB);
    // The code is looked up in the database, but the product must also be in the loaded list, from
    // which its name is taken. A database error is shown as such and not as an unknown code.
    const int id = lookup.FindProductByBarcode(code);
    if (!lookup.lastError().isEmpty()) {
        ShowDbErrorText(lookup.lastError());
        return;
    }
    if (id == 0 || !products->locate(QStringLiteral("c_id"), id)) {
        // A code that no product carries chooses nothing.
        F_Main->AddMessage(QStringLiteral("vk_nincs"), 0, true, code);
        return;
    }
    m_product->set(id, products->str(QStringLiteral("c_name")));
    // A quantity of 1 with the focus on it lets Enter add the scanned product at once, or lets the
    // operator type another quantity first.
    e_bevet_menny->setText(QStringLiteral("1"));
    e_bevet_menny->setFocus();
}

// ---- The keys ---------------------------------------------------------------------------------------------

void TFR_bevtelezes::AddReceiptItem() {
    // Sends the editor's values as one pending line. If that fails, the fields keep what was typed
    // so that it can be corrected; after a refusal the total is read again as well.
    const GoodsResult r = Service().AddPendingLine(CurrentDesk(), m_store->id(), m_product->id(),
                                                   EditAmount(e_bevet_menny), EditAmount(e_bevet_bear));
    if (!ShowGoodsOutcome(r)) {
        if (r.refused())
            RecomputePendingTotal();
        return;
    }
    {
        // Without this flag, clearing the product would run productChanged, which moves the focus
        // to the quantity. The flag falls back at the end of the block, so the next choice made by
        // the operator is handled normally.
        const QScopedValueRollback<bool> quiet(m_presetting, true);
        m_product->set(0, QString());
        e_bevet_cid->clear();
    }
    e_bevet_bear->clear();
    e_bevet_menny->clear();
    e_bevet_cname->setFocus();
    RereadList(betempQ, [this] { OpenReceiptDraft(); });
    RecomputePendingTotal();
}

void TFR_bevtelezes::DeleteReceiptItem() {
    if (!betempQ->isOpen() || betempQ->recNo() < 0)
        return;
    const GoodsResult r =
        Service().DeletePendingLine(CurrentDesk(), betempQ->toInt(QStringLiteral("bet_id")));
    ShowGoodsOutcome(r);
    // Read again whatever the outcome, so that the list and the total show what is really stored,
    // even when the deletion failed.
    RereadList(betempQ, [this] { OpenReceiptDraft(); });
    RecomputePendingTotal();
}

// Books the pending lines as one receipt of the chosen type, register and payment. A failure
// leaves the editor and the list of pending lines as they are, so the commit can be tried again.
// After a success the lists are refreshed and the editor is emptied for the next receipt.
void TFR_bevtelezes::CommitReceipt(ReceiptPayment payment) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const GoodsResult r = Service().Commit(CurrentDesk(), ChosenRegisterId, m_type->id(), payment);
    // Restored before any outcome is shown, so no message appears under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!r.ok) {
        ShowGoodsOutcome(r);
        return;
    }
    // After the commit: the lists that show what it wrote, then the editor for the next receipt.
    RereadList(betempQ, [this] { OpenReceiptDraft(); });
    reloadList();
    // reloadList returns to the receipt viewed before, so this has to come after it to move on to
    // the new one. It also shifts the day filter when the new receipt falls outside it.
    LocateReceipt(r.id);
    if (FR_raktar)
        FR_raktar->RefreshStockList();
    {
        const QScopedValueRollback<bool> quiet(m_presetting, true);
        m_product->set(0, QString());
        e_bevet_cid->clear();
    }
    e_bevet_bear->clear();
    e_bevet_menny->clear();
    e_bevet_ossz->clear();
    e_vegosszesen->clear();
    PendingTotal = Money();
    // The next receipt starts with type 1, the same preset that FrameShown uses.
    e_be_cimid->setText(QStringLiteral("1"));
    e_be_cimname->setFocus();
    ShowGoodsOutcome(r);
}

void TFR_bevtelezes::StornoReceipt() {
    if (!bevetfejQ->isOpen())
        return;
    // The state is tested by the storno itself, on the locked head.
    const int head = bevetfejQ->recNo() < 0 ? 0 : bevetfejQ->toInt(QStringLiteral("beh_id"));
    // With no current row the id passed is 0 and the service decides on the outcome. The register
    // is the one chosen in the editor, not one taken from the receipt.
    const GoodsResult r = Service().Storno(CurrentDesk(), head, ChosenRegisterId);
    if (!ShowGoodsOutcome(r))
        return;
    reloadList();
    // Called even though reloadList has returned to the same receipt: a search that lands on the
    // current row need not scroll, and the head and lines must be read afresh.
    ShowReceipt();
    if (FR_raktar)
        FR_raktar->RefreshStockList();
}

void TFR_bevtelezes::PrintReceipt() {
    if (!bevetfejQ->isOpen() || !bevetQ->isOpen())
        return;
    F_printbevet->Preview(bevetfejQ, bevetQ, F_Main->GetLngText(QStringLiteral("bev_tit")));
}

void TFR_bevtelezes::GoToPredecessor() {
    // The link field holds the id of another receipt. A link of 0 makes LocateReceipt return at
    // once, so a receipt without a predecessor leaves the list where it is.
    if (bevetfejQ->isOpen() && !bevetfejQ->isEmpty())
        LocateReceipt(bevetfejQ->toInt(QStringLiteral("beh_elozmeny")));
}

void TFR_bevtelezes::GoToSuccessor() {
    if (bevetfejQ->isOpen() && !bevetfejQ->isEmpty())
        LocateReceipt(bevetfejQ->toInt(QStringLiteral("beh_kovetkezmeny")));
}

// ---- Activation ---------------------------------------------------------------------------------------

void TFR_bevtelezes::FrameShown() {
    TF_Main* m = F_Main;
    if (m->Ready && m->OperatorLoggedIn()) {
        // The pending lines and the receipt types share the loader OpenReceiptDraft, which fills
        // both lists, so the first and third calls name the same function for different lists.
        RereadList(betempQ, [this] { OpenReceiptDraft(); });
        RereadList(bevetfejQ, [this] { LoadReceiptList(); });
        RereadList(betypQ, [this] { OpenReceiptDraft(); });
        ShowReceipt();
    }
    {
        // Setting the register would otherwise run the check in registerChanged and could switch
        // to the opening screen in the middle of this method. The check is made below instead,
        // once the fields are filled.
        const QScopedValueRollback<bool> quiet(m_presetting, true);
        e_be_cimid->setText(QStringLiteral("1"));
        m_register->set(m->RegisterId, m->RegisterName);
    }
    typeChanged();
    ChosenRegisterId = m->RegisterId;
    // Without an open register the screen gives way to the opening screen and returns before the
    // store, the total and the focus are set; these follow the next time the frame is shown with
    // the register open. The login root is let through without an open register.
    if (m->OperatorLoggedIn() && m->LoginName != Root && !FR_pzaras->IsRegisterOpen(ChosenRegisterId)) {
        F_Main->ShowFrames(FR_pzaras, FindForm(QStringLiteral("FR_pzaras_butt")));
        return;
    }
    FR_raktar->GetDefaultStore(DefaultStoreId, DefaultStoreName);
    m_store->set(DefaultStoreId, DefaultStoreName);
    if (m->OperatorLoggedIn())
        RecomputePendingTotal();
    e_bevet_cname->setFocus();
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_bevetelezes_butt::TFR_bevetelezes_butt()
    : TButtonFrameBase("TFR_bevetelezes_butt", "FR_bevetelezes_butt") {
    gb_be_muv = CreateGroup("gb_be_muv", QStringLiteral("[ Bevételezés ]"));
    // The filter panel is a button only: the key F1 is not bound on this screen.
    sb_be_1 = AddPlainButton(1, "sb_be_1", QStringLiteral("Szűrés"));
    connect(sb_be_1, &QPushButton::clicked, this,
            [] { FR_filter->ToggleForGrid(FR_bevtelezes->dbg_bevetfej); });
    // The three commit keys differ only in the payment they pass, and they book at once, without a
    // question.
    sb_be_2 = AddKeyButton(2, "sb_be_2", QStringLiteral("F2 - Rögzítés (készpénz)"),
                           [](QObject*) { FR_bevtelezes->CommitReceipt(PaidInCash); });
    sb_be_3 = AddKeyButton(3, "sb_be_3", QStringLiteral("F3 - Rögzítés (fizetés nélkül)"),
                           [](QObject*) { FR_bevtelezes->CommitReceipt(NotPaid); });
    sb_be_4 = AddKeyButton(4, "sb_be_4", QStringLiteral("F4 - Rögzítés (átutalás)"),
                           [](QObject*) { FR_bevtelezes->CommitReceipt(PaidByTransfer); });
    sb_be_5 = AddKeyButton(5, "sb_be_5", QStringLiteral("F5 - Tétel hozzáadása"),
                           [](QObject*) { FR_bevtelezes->AddReceiptItem(); });
    sb_be_6 = AddKeyButton(6, "sb_be_6", QStringLiteral("F6 - Tétel törlése"),
                           [](QObject*) { FR_bevtelezes->DeleteReceiptItem(); });
    sb_be_7 = AddKeyButton(7, "sb_be_7", QStringLiteral("F7 - Nyomtatás"),
                           [](QObject*) { FR_bevtelezes->PrintReceipt(); });
    sb_be_8 = AddKeyButton(8, "sb_be_8", QStringLiteral("F8 - Sztornó"),
                           [this](QObject* sender) { sb_be_8Click(sender); });
    sb_be_10 = AddKeyButton(10, "sb_be_10", QStringLiteral("F10 - Előzmény"),
                            [](QObject*) { FR_bevtelezes->GoToPredecessor(); });
    sb_be_11 = AddKeyButton(11, "sb_be_11", QStringLiteral("F11 - Következmény"),
                            [](QObject*) { FR_bevtelezes->GoToSuccessor(); });
}

void TFR_bevetelezes_butt::sb_be_8Click(QObject*) {
    // The test is made here too, because this can be reached by the key and from the cash register
    // screen and not only by a click, which a disabled button ignores by itself.
    if (!sb_be_8->isEnabled())
        return;
    if (F_Main->AskYesNo(QStringLiteral("str_bevet")))
        FR_bevtelezes->StornoReceipt();
}
