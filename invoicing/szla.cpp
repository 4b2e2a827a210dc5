/*
 * Builds the invoice editor and its function-key frame, and moves an invoice from staged lines to
 * a saved and printed one. Other screens stage lines through the hooks or the desk hand-over, and
 * FrameShown then loads what InvoiceId names: 0 is the new invoice with its staged lines, any
 * other value a saved one. The id edits, dates and days react to textChanged, so a value set by
 * code runs the same chain as a typed one unless its signals are blocked. SaveInvoice collects the
 * edits with Header(), sets InvoiceId from the result, reloads and may print. Database work goes
 * through a short-lived InvoiceService or through queries run by F_Main.
 */
#include "szla.h"

#include "azonugyfelek.h"
#include "cashlist.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "egeszsegpenztar.h"
#include "fizmod.h"
#include "forms.h"
#include "hulocale.h"
#include "main.h"
#include "myutil.h"
#include "printszla.h"
#include "szlatip.h"
#include "users.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

TFR_szla* FR_szla = nullptr;
// The button callbacks read FR_szla at the moment of the press, so it has to point to a live
// editor by then.
TFR_szla_butt* FR_szla_butt = nullptr;

namespace {

// Holds the number of a date row on its "..." button: 0 issue, 1 fulfilment, 2 due.
// sb_szla_kelteClick reads it back to know which edit the calendar writes.
const char TagProperty[] = "tag";

// Read-only stops typing, not setText: an id edit made here still emits textChanged when code
// fills it, and the change handlers rely on that.
QLineEdit* readOnlyEdit(QWidget* parent, const char* name, const QRect& r) {
    QLineEdit* e = Edit(parent, name, r);
    e->setReadOnly(true);
    return e;
}

// What a date edit's display edit shows: the typed date completed in the short form; nothing for an
// empty edit.
QString shownDate(const QString& typed) {
    return typed.trimmed().isEmpty() ? QString() : FormatDateLocale(typed.trimmed());
}

// The date a display edit shows; invalid when it shows none.
QDate dateShown(const QLineEdit* display) {
    // The text comes from FormatDateLocale while typing and from HuShortDate for a saved invoice,
    // so ParseDateStr has to understand both forms.
    const QString shown = display->text().trimmed();
    return shown.isEmpty() ? QDate() : ParseDateStr(shown);
}

// Empty or non-numeric text gives 0, which stands for "nothing chosen" throughout the editor.
int idOf(const QLineEdit* e) {
    return e->text().trimmed().toInt();
}

// The counterpart of idOf: 0 becomes an empty edit, which idOf reads back as 0.
QString idText(int id) {
    return id == 0 ? QString() : QString::number(id);
}

// "#,##0": a whole amount with its thousands grouped.
QString wholeAmount(qint64 amount) {
    return HuLocale().toString(qlonglong(amount));
}

QLabel* totalRow(QWidget* parent, const char* label, const QString& caption, const char* value,
                 const char* huf, int y) {
    // One line of the totals block: caption, right-aligned amount and currency share the given y.
    // The amount's label is returned because LoadTotals rewrites it; it reads "0" until the first
    // load.
    Label(parent, label, caption, QRect(340, y, 140, 16));
    QLabel* v = StaticText(parent, value, QStringLiteral("0"), QRect(484, y, 120, 16));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetShowsData(v);
    Label(parent, huf, QStringLiteral("(HUF)"), QRect(610, y, 50, 16));
    return v;
}

} // namespace

TFR_szla::TFR_szla() : TFrameBase("TFR_szla", "FR_szla") {
    auto query = [this](const char* name) {
        // F_Main or its connection may not exist yet when the frame is built, so the null is
        // accepted here and each loader sets the connection again before its query.
        auto* q = new DataSet(F_Main ? F_Main->DB : nullptr, this);
        q->setObjectName(QString::fromLatin1(name));
        return q;
    };
    tetelQ = query("tetelQ");
    tetelQ->setKeyField(QStringLiteral("a_tetel_id"));
    afaQ = query("afaQ");
    sumQ = query("sumQ");
    fejQ = query("fejQ");
    sorszamQ = query("sorszamQ");

    p_szla = ::Panel(this, "p_szla", QStringLiteral("Számla készítés"), QRect(0, 0, 676, 20));

    gb_szla_fej = GroupBox(this, "gb_szla_fej", QStringLiteral("[ Számla fejléc ]"), QRect(2, 22, 672, 168));
    QGroupBox* g = gb_szla_fej;
    Label(g, "l_szla_szam", QStringLiteral("Sorszám :"), QRect(8, 21, 100, 16));
    e_szla_szam = readOnlyEdit(g, "e_szla_szam", QRect(110, 18, 90, 21));
    e_peldany = readOnlyEdit(g, "e_peldany", QRect(206, 18, 30, 21));
    Label(g, "l_peldany", QStringLiteral(". példány"), QRect(240, 21, 70, 16));
    Label(g, "l_szla_tip", QStringLiteral("Számla típus :"), QRect(8, 45, 100, 16));
    e_szla_tipid = readOnlyEdit(g, "e_szla_tipid", QRect(110, 42, 40, 21));
    e_szla_tipname = Edit(g, "e_szla_tipname", QRect(154, 42, 180, 21));
    Label(g, "l_szla_fm", QStringLiteral("Fizetési mód :"), QRect(8, 69, 100, 16));
    e_szla_fmid = readOnlyEdit(g, "e_szla_fmid", QRect(110, 66, 40, 21));
    e_szla_fmname = Edit(g, "e_szla_fmname", QRect(154, 66, 180, 21));
    e_fiz_napok = Edit(g, "e_fiz_napok", QRect(338, 66, 40, 21));
    Label(g, "l_fiz_napok", QStringLiteral("(nap)"), QRect(382, 69, 40, 16));
    // Creates one date row and hands its three controls back through the pointer references: the
    // typed edit, the calendar button with its tag, and the read-only edit with the completed
    // date. With y = 90 the edits and the button stand at 90 and the caption at 93.
    auto dateRow = [g](const char* label, const QString& caption, int y, const char* edit, const char* button,
                       int tag, const char* shown, QLineEdit*& e, QPushButton*& b, QLineEdit*& s) {
        Label(g, label, caption, QRect(8, y + 3, 100, 16));
        e = Edit(g, edit, QRect(110, y, 80, 21));
        b = SpeedButton(g, button, QStringLiteral("..."), QRect(194, y, 21, 21));
        b->setProperty(TagProperty, tag);
        s = readOnlyEdit(g, shown, QRect(219, y, 115, 21));
    };
    dateRow("l_szla_kelte", QStringLiteral("Kelte :"), 90, "e_szla_kelte", "sb_szla_kelte", 0,
            "e_szla_kelteok", e_szla_kelte, sb_szla_kelte, e_szla_kelteok);
    dateRow("l_szla_telj", QStringLiteral("Teljesítés :"), 114, "e_szla_telj", "sb_szla_telj", 1,
            "e_szla_teljok", e_szla_telj, sb_szla_telj, e_szla_teljok);
    dateRow("l_szla_fizhat", QStringLiteral("Fizetési határidő :"), 138, "e_szla_fizhat", "sb_szla_fizhat", 2,
            "e_szla_fizhatok", e_szla_fizhat, sb_szla_fizhat, e_szla_fizhatok);
    Label(g, "l_szla_megj", QStringLiteral("Megjegyzés :"), QRect(430, 21, 100, 16));
    m_szla_megj = Memo(g, "m_szla_megj", QRect(430, 40, 232, 120));

    gb_elado = GroupBox(this, "gb_elado", QStringLiteral("[ Eladó ]"), QRect(2, 192, 334, 170));
    Label(gb_elado, "l_elado_nev", QStringLiteral("Név :"), QRect(8, 21, 80, 16));
    e_elado_nev = readOnlyEdit(gb_elado, "e_elado_nev", QRect(90, 18, 236, 21));
    Label(gb_elado, "l_elado_cim", QStringLiteral("Cím :"), QRect(8, 45, 80, 16));
    e_elado_cim = readOnlyEdit(gb_elado, "e_elado_cim", QRect(90, 42, 236, 21));
    Label(gb_elado, "l_elado_adoszam", QStringLiteral("Adószám :"), QRect(8, 69, 80, 16));
    e_elado_adoszam = readOnlyEdit(gb_elado, "e_elado_adoszam", QRect(90, 66, 236, 21));
    Label(gb_elado, "l_szamlaszam", QStringLiteral("Számlaszám :"), QRect(8, 93, 80, 16));
    e_szamlaszam = readOnlyEdit(gb_elado, "e_szamlaszam", QRect(90, 90, 236, 21));
    // FillSellerData gets the four edits as one list, so their order here is part of that call:
    // name, address, tax number, account.
    SellerEdits = {e_elado_nev, e_elado_cim, e_elado_adoszam, e_szamlaszam};

    gb_vevo = GroupBox(this, "gb_vevo", QStringLiteral("[ Vevo ]"), QRect(340, 192, 334, 170));
    QGroupBox* v = gb_vevo;
    Label(v, "l_ugyfel", QStringLiteral("Ügyfél :"), QRect(8, 21, 80, 16));
    e_ugyfelid = readOnlyEdit(v, "e_ugyfelid", QRect(90, 18, 40, 21));
    e_ugyfelname = Edit(v, "e_ugyfelname", QRect(134, 18, 192, 21));
    Label(v, "l_tagkod", QStringLiteral("Tagkód :"), QRect(8, 45, 80, 16));
    e_tagkod = Edit(v, "e_tagkod", QRect(90, 42, 120, 21));
    Label(v, "l_ep", QStringLiteral("Eg. pénztár :"), QRect(8, 69, 80, 16));
    e_epid = readOnlyEdit(v, "e_epid", QRect(90, 66, 40, 21));
    e_epname = Edit(v, "e_epname", QRect(134, 66, 192, 21));
    Label(v, "l_vevo", QStringLiteral("Vevő neve :"), QRect(8, 93, 80, 16));
    e_vevo = Edit(v, "e_vevo", QRect(90, 90, 236, 21));
    Label(v, "l_vevo_cim", QStringLiteral("Címe :"), QRect(8, 117, 80, 16));
    e_vevo_cim = Edit(v, "e_vevo_cim", QRect(90, 114, 236, 21));
    Label(v, "l_vevo_szlsz", QStringLiteral("Számlaszám :"), QRect(8, 141, 80, 16));
    e_vevo_szlsz = Edit(v, "e_vevo_szlsz", QRect(90, 138, 236, 21));

    dbg_szla_tetel = DBGrid(this, "dbg_szla_tetel", QRect(2, 366, 672, 174));
    dbg_szla_tetel->setDataSet(tetelQ);
    dbg_szla_tetel->setColumns({{QStringLiteral("a_tetel_sorszam"), QStringLiteral("Sorszám"), 55},
                                {QStringLiteral("tipus"), QStringLiteral("Típus"), 60},
                                {QStringLiteral("a_tetel_kod"), QStringLiteral("Id"), 50},
                                {QStringLiteral("name"), QStringLiteral("Név"), 210},
                                {QStringLiteral("afap"), QStringLiteral("ÁFA %"), 50},
                                {QStringLiteral("netto"), QStringLiteral("Nettó"), 70},
                                {QStringLiteral("afa"), QStringLiteral("ÁFA"), 60},
                                {QStringLiteral("brutto"), QStringLiteral("Bruttó"), 70}});
    dbg_afa = DBGrid(this, "dbg_afa", QRect(2, 544, 330, 100));
    dbg_afa->setDataSet(afaQ);
    dbg_afa->setColumns({{QStringLiteral("afa"), QStringLiteral("ÁFA %"), 70},
                         {QStringLiteral("netto"), QStringLiteral("Nettó"), 100},
                         {QStringLiteral("brutto"), QStringLiteral("Bruttó"), 100}});
    st_nettosum =
        totalRow(this, "l_nettosum", QStringLiteral("Nettó összesen :"), "st_nettosum", "l_nettohuf", 552);
    st_afasum = totalRow(this, "l_afasum", QStringLiteral("ÁFA összesen :"), "st_afasum", "l_afahuf", 578);
    st_bruttosum = totalRow(this, "l_bruttosum", QStringLiteral("Bruttó összesen :"), "st_bruttosum",
                            "l_bruttohuf", 604);

    // The month calendar stands over the header's lower edge, so it belongs to the frame.
    mc = Ctl<QCalendarWidget>(this, "mc", "TMonthCalendar", QRect(0, 0, 250, 170));
    mc->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    mc->setFirstDayOfWeek(Qt::Monday);
    mc->hide();

    // The three buttons share one handler; each lambda captures its own button so that the handler
    // can read the tag.
    for (QPushButton* b : {sb_szla_kelte, sb_szla_telj, sb_szla_fizhat})
        connect(b, &QPushButton::clicked, this, [this, b] { sb_szla_kelteClick(b); });
    // activated comes with Enter or a double click on a day, so a single click or the arrow keys
    // can move the selection without closing the calendar. ClearInvoice may also set the selected
    // date without setting off mcClick.
    connect(mc, &QCalendarWidget::activated, this, &TFR_szla::mcClick);
    // textChanged, unlike textEdited, also fires on setText, but not when the new text equals the
    // old one. Both halves matter: programmatic changes run the chain, and the chain stops where
    // nothing changes.
    connect(e_szla_kelte, &QLineEdit::textChanged, this, &TFR_szla::issueChanged);
    connect(e_szla_telj, &QLineEdit::textChanged, this, &TFR_szla::fulfilmentChanged);
    connect(e_fiz_napok, &QLineEdit::textChanged, this, &TFR_szla::daysChanged);
    connect(e_szla_fizhat, &QLineEdit::textChanged, this, &TFR_szla::dueChanged);
    connect(e_szla_tipid, &QLineEdit::textChanged, this, &TFR_szla::typeChanged);
    connect(e_szla_fmid, &QLineEdit::textChanged, this, &TFR_szla::paymentModeChanged);
    connect(e_ugyfelid, &QLineEdit::textChanged, this, &TFR_szla::clientChanged);
    connect(e_epid, &QLineEdit::textChanged, this, &TFR_szla::fundChanged);
    for (QLineEdit* e : {e_szla_tipname, e_szla_fmname, e_ugyfelname, e_epname})
        e->installEventFilter(this);

    // The hooks are shared by the whole program and their lambdas hold this frame's address, so
    // the destructor has to take them out again.
    InvoiceEditorHooks& hooks = InvoiceHooks();
    hooks.clearInvoice = [this](bool drop) { ClearInvoice(drop); };
    hooks.addPassLine = [this](int pass, int quantity) { AddPassLine(pass, quantity); };
    hooks.addBuffetLine = [this](int line, int product, int quantity) {
        AddBuffetLine(line, product, quantity);
    };
    hooks.setInvoiceType = [this](int type) { SetInvoiceType(type); };
    hooks.setPaymentMode = [this](int mode) { SetPaymentMode(mode); };
    hooks.setCustomer = [this](int client) { SetCustomer(client); };
    hooks.focusAfterShow = [this](bool fund) { FocusAfterShow(fund); };
    hooks.showEditor = [this](QWidget* content, QWidget* buttons) {
        // The way back is stored before the frames change, since F10 and a printed save return to
        // whatever these two hold.
        ReturnFrame = content;
        ReturnButtonFrame = buttons;
        F_Main->ShowFrames(this, FindForm(QStringLiteral("FR_szla_butt")));
    };
    RegisterDeskReceiver(QStringLiteral("FR_szla"), [this](const DeskHandOver& h) { receiveFromDesk(h); });
}

TFR_szla::~TFR_szla() {
    // The hooks and the desk receiver captured this frame; empty ones take their place so that no
    // later call reaches a destroyed object.
    InvoiceHooks() = InvoiceEditorHooks();
    RegisterDeskReceiver(QStringLiteral("FR_szla"), {});
}

InvoiceService TFR_szla::service() const {
    // A new service for each call, with the desk as it is now. lastError() belongs to the
    // instance, so a caller that needs the error text keeps the service in a local variable and
    // asks that same one.
    return InvoiceService(*F_Main->DB, CurrentDesk());
}

// ---- Staging -----------------------------------------------------------------------------------------

void TFR_szla::ClearInvoice(bool dropPending) {
    // Tells FrameShown that the editor has been prepared; otherwise the first showing would clear
    // it again and lose the type, payment mode and customer set by an opening screen.
    m_started = true;
    mc->setSelectedDate(Clock::today());
    InvoiceId = 0;
    NumberingSeries = 0;
    {
        // Clearing must not run the handlers: an emptied e_epid would make fundChanged move the
        // focus to e_vevo, and emptied days would recompute the due date from the old invoice's
        // dates. The inner block ends before the dates are set, because those need their signals.
        const QSignalBlocker a(e_szla_tipid), b(e_szla_fmid), c(e_fiz_napok), d(e_ugyfelid), e(e_epid);
        for (QLineEdit* edit :
             {e_szla_szam, e_szla_tipid, e_szla_tipname, e_szla_fmid, e_szla_fmname, e_fiz_napok, e_ugyfelid,
              e_ugyfelname, e_tagkod, e_epid, e_epname, e_vevo, e_vevo_cim, e_vevo_szlsz, e_peldany})
            edit->clear();
        m_szla_megj->clear();
    }
    if (FR_klubok)
        FR_klubok->FillSellerData(SellerEdits);
    // Today as the issue date; the fulfilment and due dates follow it.
    const QString today = DateToYMD(Clock::today());
    // Each setText also fills the display edit through its handler. All three are set, not just
    // the issue date: if that edit already holds today's date it emits nothing, and a fulfilment
    // or due date left from the previous invoice would stay.
    e_szla_kelte->setText(today);
    e_szla_telj->setText(today);
    e_szla_fizhat->setText(today);
    // The fund's signal was blocked above, so the buyer edits that a fund had locked are opened
    // here.
    setBuyerEditable(true);
    if (dropPending) {
        InvoiceService s = service();
        if (!s.ClearStaged())
            F_Main->ShowDbError(s.lastError());
    }
}

void TFR_szla::showStageResult(const StageResult& r) {
    // A message key, a refusal with a text of its own, takes precedence over the database error.
    // When both are empty nothing is reported.
    if (!r.messageKey.isEmpty())
        F_Main->AddMessage(r.messageKey, 0, true);
    else if (!r.error.isEmpty())
        F_Main->ShowDbError(r.error);
    // The list follows at once when the editor is the screen shown; an opening screen shows it after.
    if (r.ok && isVisible() && InvoiceId == 0)
        LoadLines(0);
}

void TFR_szla::AddPassLine(int passId, int quantity) {
    showStageResult(service().AddPassLine(passId, quantity));
}

void TFR_szla::AddBuffetLine(int lineId, int productId, int quantity) {
    showStageResult(service().AddBuffetLine(lineId, productId, quantity));
}

int TFR_szla::NextLineNumber() {
    return service().NextLineNumber();
}

void TFR_szla::SetInvoiceType(int typeId) {
    // Setting the id runs typeChanged, which brings the series, the type's payment mode and days,
    // and the number preview. A caller that wants another payment mode therefore sets it after the
    // type.
    QString name;
    if (FR_szlatip)
        FR_szlatip->GetTypeName(typeId, name);
    e_szla_tipname->setText(name);
    e_szla_tipid->setText(QString::number(typeId));
}

void TFR_szla::SetPaymentMode(int paymentModeId) {
    QString name;
    int days = 0;
    if (FR_fizmod)
        FR_fizmod->GetPaymentMode(paymentModeId, name, days);
    // A changed id makes paymentModeChanged write the days too. They are written again at the end
    // because an unchanged id emits nothing: days altered by hand under the same mode would
    // otherwise remain.
    e_szla_fmid->setText(QString::number(paymentModeId));
    e_szla_fmname->setText(name);
    e_fiz_napok->setText(QString::number(days));
}

void TFR_szla::SetCustomer(int clientId) {
    QString code;
    if (FR_users && clientId != 0) {
        FR_users->GetMemberCode(clientId, code);
        e_ugyfelname->setText(FR_users->GetClientName(clientId));
    } else {
        e_ugyfelname->clear();
    }
    e_tagkod->setText(code);
    // clientChanged would look the member code up again and move the focus to the fund's name,
    // possibly while the editor is not yet on the screen. The code is already filled above, so the
    // id goes in silently.
    const QSignalBlocker block(e_ugyfelid);
    e_ugyfelid->setText(idText(clientId));
}

void TFR_szla::FocusAfterShow(bool fundName) {
    // Remembered for the next showing, because a screen that prepares the invoice calls this
    // before the editor is visible. FrameShown uses it once and clears it.
    m_focusAfterShow = fundName ? e_epname : e_vevo;
}

void TFR_szla::receiveFromDesk(const DeskHandOver& h) {
    if (h.operation != QLatin1String("Invoice"))
        return;
    // The order counts. Clearing comes first, as it also drops this desk's staged lines and would
    // remove the passes added below; the type comes before the payment mode, since typeChanged
    // overwrites the mode with the type's own.
    ClearInvoice(true);
    SetInvoiceType(h.type);
    SetPaymentMode(h.paymentMode);
    // A client belongs only on a health-fund invoice.
    if (h.focusFund)
        SetCustomer(h.clientId);
    // Each pass in the hand-over becomes a line of quantity 1. A refused pass shows its message
    // and the loop goes on with the next.
    for (int pass : h.items)
        AddPassLine(pass, 1);
    // F10 leads back to the client screen, which is shown without a button frame of its own.
    ReturnFrame = FindForm(QStringLiteral("FR_azon_ugyfelek"));
    ReturnButtonFrame = nullptr;
    FocusAfterShow(h.focusFund);
}

// ---- The invoice -------------------------------------------------------------------------------------

void TFR_szla::ShowInvoice(int invoiceId, QWidget* returnContent, QWidget* returnButtons) {
    // Both fields are set before the frames change: with m_started false, FrameShown would call
    // ClearInvoice and reset InvoiceId to 0 in place of loading this invoice.
    m_started = true;
    InvoiceId = invoiceId;
    ReturnFrame = returnContent;
    ReturnButtonFrame = returnButtons;
    m_focusAfterShow = nullptr;
    F_Main->ShowFrames(this, FindForm(QStringLiteral("FR_szla_butt")));
}

void TFR_szla::LoadLines(int invoiceId) {
    // Fills the whole screen for one invoice, 0 meaning the desk's staged lines. SqlText is one
    // field shared by all queries of F_Main, so each loader sets it directly before its own
    // SqlRun.
    tetelQ->setConnection(F_Main->DB);
    F_Main->SqlText = service().LinesSql(invoiceId, F_Main->LanguageCode, F_Main->InvoiceClassCode);
    F_Main->SqlRun(tetelQ);
    LoadTotals(invoiceId);
    LoadVatGroups(invoiceId);
    LoadHeader(invoiceId);
}

void TFR_szla::LoadTotals(int invoiceId) {
    sumQ->setConnection(F_Main->DB);
    F_Main->SqlText = service().TotalsSql(invoiceId);
    const bool ok = F_Main->SqlRun(sumQ);
    // A failed query shows 0 in the three totals, so the sums of the invoice shown before do not
    // stay on the screen.
    st_nettosum->setText(wholeAmount(ok ? sumQ->toLongLong(QStringLiteral("nettosum")) : 0));
    st_afasum->setText(wholeAmount(ok ? sumQ->toLongLong(QStringLiteral("afasum")) : 0));
    st_bruttosum->setText(wholeAmount(ok ? sumQ->toLongLong(QStringLiteral("bruttosum")) : 0));
}

void TFR_szla::LoadVatGroups(int invoiceId) {
    afaQ->setConnection(F_Main->DB);
    F_Main->SqlText = service().VatGroupsSql(invoiceId);
    F_Main->SqlRun(afaQ);
}

void TFR_szla::LoadHeader(int invoiceId) {
    // A new invoice has no stored header. Returning here keeps what the operator has already typed
    // when the lines are reloaded after an item is added.
    if (invoiceId == 0)
        return;
    fejQ->setConnection(F_Main->DB);
    F_Main->SqlText = service().HeaderSql(invoiceId, F_Main->LanguageCode);
    if (!F_Main->SqlRun(fejQ))
        return;
    const DataSet* f = fejQ;
    auto str = [f](const char* field) { return f->str(QString::fromLatin1(field)); };
    auto num = [f](const char* field) { return f->toInt(QString::fromLatin1(field)); };
    {
        // A saved invoice is shown as stored. Live signals would replace its payment mode and days
        // with the type's present settings, recompute the dates, overwrite the buyer with the
        // fund's present data and move the focus.
        const QSignalBlocker b1(e_szla_tipid), b2(e_szla_fmid), b3(e_fiz_napok), b4(e_ugyfelid), b5(e_epid),
            b6(e_szla_kelte), b7(e_szla_telj), b8(e_szla_fizhat);
        // Set by hand because typeChanged, which otherwise does it, is blocked.
        NumberingSeries = num("tipus_sorszamoszto");
        e_szla_szam->setText(str("szla_szam"));
        // The edit shows one less than the column: a peldany of 3 reads 2.
        e_peldany->setText(QString::number(num("peldany") - 1));
        e_szla_tipid->setText(str("szla_tipus_id"));
        e_szla_tipname->setText(str("tipus_nev"));
        e_szla_fmid->setText(str("szla_fiz_mod"));
        e_szla_fmname->setText(str("fiz_mod"));
        e_fiz_napok->setText(str("fiz_hatido"));
        // Pairs and column names run in parallel, so index 1 is the fulfilment date in both. With
        // the signals blocked nothing fills the display edits, so both edits of a pair are written
        // here; a missing date empties both.
        const std::pair<QLineEdit*, QLineEdit*> dates[] = {
            {e_szla_kelte, e_szla_kelteok}, {e_szla_telj, e_szla_teljok}, {e_szla_fizhat, e_szla_fizhatok}};
        const char* columns[] = {"szla_kelt", "szla_telj", "szla_hat"};
        for (int i = 0; i < 3; ++i) {
            const QDate d = f->date(QString::fromLatin1(columns[i]));
            dates[i].first->setText(d.isValid() ? DateToYMD(d) : QString());
            dates[i].second->setText(d.isValid() ? HuShortDate(d) : QString());
        }
        m_szla_megj->setPlainText(str("szla_megj"));
        e_ugyfelid->setText(idText(num("szla_vevo_id")));
        e_ugyfelname->setText(str("szla_vevo_ugyfelnev"));
        e_tagkod->setText(str("szla_vevo_ugyfelkod"));
        e_epid->setText(idText(num("ep_id")));
        e_epname->setText(str("ep_nev"));
        e_vevo->setText(str("szla_vevo_cegnev"));
        e_vevo_cim->setText(str("szla_vevo_ugyfelcim"));
        e_vevo_szlsz->setText(str("szla_vevo_szlsz"));
    }
    // A fund's buyer data stay locked, as fundChanged would have done had its signal not been
    // blocked.
    setBuyerEditable(num("ep_id") == 0);
    // The seller is the invoice's own club, which the invoice list may show from any workstation.
    if (FR_klubok)
        FR_klubok->FillSellerData(SellerEdits, num("kv_klubid"));
    ShowEditsFromStart(this);
}

void TFR_szla::DeleteLine() {
    // Lines can be removed from a new invoice alone, and a current row is needed: recNo is
    // negative when there is none.
    if (!tetelQ->isOpen() || InvoiceId != 0 || tetelQ->recNo() < 0)
        return;
    // The line is addressed by its number in the list, not by its row position. If the deletion
    // fails, the method leaves before the refresh and list and sums stay as they were.
    InvoiceService s = service();
    if (!s.DeleteLine(tetelQ->toInt(QStringLiteral("a_tetel_sorszam")))) {
        F_Main->ShowDbError(s.lastError());
        return;
    }
    QString error;
    if (!tetelQ->refresh(&error))
        F_Main->ShowDbError(error);
    // The sums come from queries of their own and would still include the deleted line. The header
    // is left alone, as it holds unsaved input.
    LoadTotals(0);
    LoadVatGroups(0);
}

InvoiceHeader TFR_szla::Header() const {
    // Gathers the edits without checking them. The ids come from the read-only id edits, so a name
    // typed but not picked does not change the id by itself. The dates come from the display
    // edits, so the completed date the operator sees is the one saved; an empty display gives an
    // invalid date.
    InvoiceHeader h;
    h.typeId = idOf(e_szla_tipid);
    h.paymentMode = idOf(e_szla_fmid);
    h.fundId = idOf(e_epid);
    h.clientId = idOf(e_ugyfelid);
    h.issue = dateShown(e_szla_kelteok);
    h.fulfilment = dateShown(e_szla_teljok);
    h.due = dateShown(e_szla_fizhatok);
    h.memberCode = e_tagkod->text();
    h.clientName = e_ugyfelname->text();
    h.buyerName = e_vevo->text();
    h.buyerAddress = e_vevo_cim->text();
    h.buyerAccount = e_vevo_szlsz->text();
    h.remark = m_szla_megj->toPlainText();
    return h;
}

bool TFR_szla::SaveInvoice(bool print) {
    // True means that the invoice was saved, whether or not it was printed afterwards. A refusal
    // shows its message, with the number of the refused item when there is one, such as " (12)";
    // otherwise the database error is shown. On failure InvoiceId and the edits are unchanged, so
    // the operator can correct and try again.
    const SaveResult r = service().SaveInvoice(InvoiceId, Header());
    if (!r.ok) {
        if (!r.messageKey.isEmpty())
            F_Main->AddMessage(r.messageKey, 0, true,
                               r.refusedItem ? QStringLiteral(" (%1)").arg(r.refusedItem) : QString());
        else
            F_Main->ShowDbError(r.error);
        return false;
    }
    // From here the editor stands on a saved invoice: DeleteLine refuses, the header is read from
    // the database and newly staged lines no longer replace the list.
    InvoiceId = r.invoiceId;
    LoadLines(InvoiceId);
    F_Main->AddMessage(QStringLiteral("szla_sav"), 1, true);
    if (!print)
        return true;
    // The first run: it counts only when a copy of it printed; an invoice with no paper stays open.
    if (PrintInvoice(InvoiceId, 2) == 0)
        return true;
    // Reached when at least one of the two copies came out, so 1 of 2 counts as a run as well.
    InvoiceService s = service();
    if (!s.CountPrintRun(InvoiceId))
        F_Main->ShowDbError(s.lastError());
    // printRun has already reloaded the header, but before the run was counted; this reads it once
    // more.
    LoadHeader(InvoiceId);
    F_Main->ShowFrames(ReturnFrame, ReturnButtonFrame);
    return true;
}

// Where a run goes: the form to fill, which belongs to its global form object and is just pointed
// to here, and the printer or device.
struct TFR_szla::PrintTarget {
    InvoiceForm* form = nullptr;
    InvoicePrintOutput output;
};

bool TFR_szla::printTarget(PrintTarget* target) {
    TF_Main* m = F_Main;
    // The form must match the setting and also exist. A setting of 2, or a form not created,
    // leaves the pointer null and ends with szla_nyform before the printer is looked up.
    const int kind = m->InvoiceFormKind;
    if (kind == int(InvoiceFormKind::Roll) && F_print_blokk_szla)
        target->form = &F_print_blokk_szla->form;
    else if (kind == int(InvoiceFormKind::A4) && F_print_a4_szla)
        target->form = &F_print_a4_szla->form;
    if (!target->form) {
        m->AddMessage(QStringLiteral("szla_nyform"), 0, true);
        return false;
    }
    QString error;
    if (!ReceiptPrinterOutput(&target->output, &error)) {
        // An empty error means that no printer is set, which has its own message; otherwise the
        // reason is appended to the general printing message.
        if (error.isEmpty())
            m->AddMessage(QStringLiteral("szla_noprn"), 0, true);
        else
            m->AddMessage(QStringLiteral("szla_nyprn"), 0, true, QStringLiteral(" ") + error);
        return false;
    }
    return true;
}

int TFR_szla::printRun(PrintTarget& target, int invoiceId, int copies, int run) {
    TF_Main* m = F_Main;
    // InvoicePrinter keeps a reference to the texts, so they need a named variable that lives
    // until Print has returned; a temporary passed in its place would be gone by then.
    const InvoiceTexts texts = InvoiceTexts::FromLists(m->LngCodes, m->LngTexts);
    InvoicePrinter printer(*m->DB, CurrentDesk(), m->LanguageCode, texts, m->InvoiceClassCode);
    // The lines stay as they are while the copies go.
    dbg_szla_tetel->setEnabled(false);
    const InvoicePrintResult r = printer.Print(*target.form, invoiceId, copies, run, target.output);
    dbg_szla_tetel->setEnabled(true);
    // The copies may have printed all the same, with the amount in digits, so this message is
    // independent of the next one and both can appear for one run.
    if (!r.missingWord.isEmpty())
        m->AddMessage(QStringLiteral("szla_szohiany"), 0, true, QStringLiteral(" (%1)").arg(r.missingWord));
    // A run stops at the first copy that fails, so with 2 asked and 1 printed the reason is shown
    // and 1 is returned.
    if (r.printed < copies)
        m->AddMessage(QStringLiteral("szla_nyprn"), 0, true, QStringLiteral(" ") + r.error);
    // Printing raised the invoice's copy count in the database. The header is reloaded when that
    // invoice is the one in the editor; for another invoice the edits stay untouched.
    if (invoiceId == InvoiceId)
        LoadHeader(invoiceId);
    return r.printed;
}

int TFR_szla::PrintInvoice(int invoiceId, int copies, int run) {
    PrintTarget target;
    // The result is the number of printed copies; 0 covers a missing invoice, a missing form or
    // printer, and a failed first copy. printTarget has already told the operator about its own
    // failures.
    if (invoiceId == 0 || !printTarget(&target))
        return 0;
    return printRun(target, invoiceId, copies, run);
}

void TFR_szla::ReprintInvoice() {
    if (InvoiceId == 0)
        return;
    // Where the copies go is known before a run is counted.
    PrintTarget target;
    if (!printTarget(&target))
        return;
    InvoiceService s = service();
    const CertifiedRun run = s.StartCertifiedRun(InvoiceId);
    // A run can fail in the database, be refused with a message, or come back as number 0, which
    // ends here silently. Printing goes on with a real run number alone.
    if (!run.error.isEmpty()) {
        F_Main->ShowDbError(run.error);
        return;
    }
    if (!run.messageKey.isEmpty()) {
        F_Main->AddMessage(run.messageKey, 0, true);
        return;
    }
    if (run.run == 0)
        return;
    LoadLines(InvoiceId);
    // The printed count is not needed: the run was counted when it started, unlike the first run
    // in SaveInvoice, which is counted after printing.
    printRun(target, InvoiceId, 2, run.run);
}

int TFR_szla::NextCounter(int series) {
    return service().NextCounter(series);
}

void TFR_szla::sb_szla_kelteClick(QPushButton* button) {
    // With the calendar open, a click on any of the three buttons just closes it; a second click
    // opens it for the new row.
    if (mc->isVisible()) {
        mc->hide();
        return;
    }
    CalendarTarget = button->property(TagProperty).toInt();
    // The button's position is relative to the group box, while the calendar is a child of the
    // frame, so the point is translated first. The calendar then opens 40 pixels to the right of
    // the button's left edge, raised over the group boxes.
    const QPoint at = button->mapTo(this, QPoint(0, 0));
    mc->move(at.x() + 40, at.y());
    mc->raise();
    mc->show();
    // With the focus on the calendar, the arrow keys and Enter work at once.
    mc->setFocus();
}

void TFR_szla::mcClick(const QDate& date) {
    QLineEdit* target = CalendarTarget == 0   ? e_szla_kelte
                        : CalendarTarget == 1 ? e_szla_telj
                        : CalendarTarget == 2 ? e_szla_fizhat
                                              : nullptr;
    // setText runs the same handlers as typing: a day picked for row 1 changes the fulfilment date
    // and from there the due date.
    if (target)
        target->setText(DateToYMD(date));
    mc->hide();
}

// ---- Change handlers -------------------------------------------------------------------------------------

namespace {
InvoiceDateEdits dateEdits(const TFR_szla* s) {
    // A snapshot of the four texts as they stand now. The struct is filled by position, so this
    // order has to follow its fields.
    return {s->e_szla_kelte->text(), s->e_szla_telj->text(), s->e_szla_fizhat->text(),
            s->e_fiz_napok->text()};
}
} // namespace

void TFR_szla::issueChanged() {
    // Start of the date chain: the new fulfilment text triggers fulfilmentChanged, which sets the
    // due date, which triggers dueChanged. No handler writes back to an earlier date, so the chain
    // cannot loop, and it ends early if a text comes out the same.
    e_szla_kelteok->setText(shownDate(e_szla_kelte->text()));
    e_szla_telj->setText(LinkInvoiceDates(dateEdits(this), InvoiceDateChange::Issue).fulfilment);
}

void TFR_szla::fulfilmentChanged() {
    // Runs for a typed date as well as for one set by issueChanged. The due date is recomputed
    // from the edits, the days among them, so a due date typed earlier may be replaced.
    e_szla_teljok->setText(shownDate(e_szla_telj->text()));
    e_szla_fizhat->setText(LinkInvoiceDates(dateEdits(this), InvoiceDateChange::Fulfilment).due);
}

void TFR_szla::daysChanged() {
    // New days move the due date alone; the issue and fulfilment dates stay.
    e_szla_fizhat->setText(LinkInvoiceDates(dateEdits(this), InvoiceDateChange::Days).due);
}

void TFR_szla::dueChanged() {
    // End of the chain: just the display follows. A due date typed by hand leaves the days as they
    // are.
    e_szla_fizhatok->setText(shownDate(e_szla_fizhat->text()));
}

void TFR_szla::typeChanged() {
    // Everything that depends on the type starts at zero or empty, so an emptied type, or a
    // missing type screen, never keeps the previous type's values.
    int series = 0, mode = 0, days = 0;
    QString modeName;
    if (FR_szlatip)
        FR_szlatip->GetTypeSettings(idOf(e_szla_tipid), series, mode, modeName, days);
    // Set before the number preview below, which asks for the next number of this series.
    NumberingSeries = series;
    {
        // The days come from the type's settings here, so paymentModeChanged with its own lookup
        // of the mode's days is kept out.
        const QSignalBlocker block(e_szla_fmid);
        e_szla_fmid->setText(idText(mode));
    }
    e_szla_fmname->setText(modeName);
    // Not blocked, so that daysChanged moves the due date to suit the type.
    e_fiz_napok->setText(QString::number(days));
    // A preview of a new invoice's number; a saved invoice keeps showing its own.
    if (InvoiceId == 0)
        e_szla_szam->setText(idOf(e_szla_tipid) ? idText(NextCounter(NumberingSeries)) : QString());
}

void TFR_szla::paymentModeChanged() {
    // Runs when a mode is picked or set by code and brings in its days, which in turn move the due
    // date. The mode's name is not touched here.
    e_fiz_napok->setText(QString::number(FR_fizmod ? FR_fizmod->GetPaymentDays(idOf(e_szla_fmid)) : 0));
}

void TFR_szla::clientChanged() {
    // An emptied client clears the member code and leaves the focus where it is; a chosen one
    // leads on to the fund, the next field to fill.
    const int client = idOf(e_ugyfelid);
    QString code;
    if (client != 0 && FR_users)
        FR_users->GetMemberCode(client, code);
    e_tagkod->setText(code);
    if (client != 0)
        e_epname->setFocus();
}

void TFR_szla::fundChanged() {
    const int fund = idOf(e_epid);
    // Without a fund the buyer is entered by hand, so the three edits are opened and the first
    // gets the focus.
    if (fund == 0) {
        setBuyerEditable(true);
        e_vevo->setFocus();
        return;
    }
    QString name, address, account;
    if (FR_egeszsegpenztar)
        FR_egeszsegpenztar->GetFund(fund, name, address, account);
    // The fund is the buyer: its name, address and account fill the three edits, which are then
    // locked so that they stay in step with the chosen fund. The client comes next.
    e_vevo->setText(name);
    e_vevo_cim->setText(address);
    e_vevo_szlsz->setText(account);
    setBuyerEditable(false);
    e_ugyfelname->setFocus();
}

void TFR_szla::setBuyerEditable(bool editable) {
    // Disabling blocks typing but not setText or text(), so a locked buyer can still be filled by
    // code and is still read by Header().
    for (QLineEdit* e : {e_vevo, e_vevo_cim, e_vevo_szlsz})
        e->setEnabled(editable);
}

void TFR_szla::FrameShown() {
    // A calendar left open when the screen was last left must not reappear.
    mc->hide();
    if (!F_Main->DB || !F_Main->OperatorLoggedIn())
        return;
    // Shown for the first time without an opening screen: a new invoice of this desk (its staged
    // lines kept), with today's dates and the club's seller.
    if (!m_started)
        ClearInvoice(false);
    // Loads for new and saved invoices alike: with InvoiceId 0 it lists the lines that were staged
    // while the editor was hidden.
    LoadLines(InvoiceId);
    // A remembered focus serves one showing; after that the editor starts at the type's name
    // again. It is read before it is cleared.
    QWidget* focus = m_focusAfterShow ? m_focusAfterShow.data() : e_szla_tipname;
    m_focusAfterShow = nullptr;
    focus->setFocus();
}

bool TFR_szla::eventFilter(QObject* watched, QEvent* event) {
    // Key presses alone matter to the pickers, and this test is also what makes the cast to
    // QKeyEvent below valid.
    if (event->type() != QEvent::KeyPress)
        return TFrameBase::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    TF_Main* m = F_Main;
    // The picker sees the key first; true means it used the key, which then does not reach the
    // edit. An unused key goes on to the base filter. The pickers get the id edit too, and a
    // change of its text starts the matching handler.
    if (watched == e_ugyfelname)
        return ClientNameKey(e_ugyfelname, e_ugyfelid, key) || TFrameBase::eventFilter(watched, event);
    if (watched == e_szla_tipname)
        return TFR_szlatip::QuickLocateType(e_szla_tipname, e_szla_tipid, key) ||
               TFrameBase::eventFilter(watched, event);
    if (watched == e_szla_fmname)
        return TFR_fizmod::QuickLocatePaymentMode(e_szla_fmname, e_szla_fmid, key) ||
               TFrameBase::eventFilter(watched, event);
    // The fund picker is put together here. Its field list is shared in F_Main, so it is cleared
    // first, or columns of another picker would remain in it. The chosen ep_id goes with e_epid
    // and the name with e_epname.
    if (watched == e_epname && FR_egeszsegpenztar) {
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("ep_id"), 40, true);
        m->AddQuickField(QStringLiteral("ep_nev"), 130, true);
        if (m->QuickLocateKey(FR_egeszsegpenztar->epQ, e_epname, e_epid, key, QStringLiteral("ep_id"),
                              QStringLiteral("ep_nev")))
            return true;
    }
    return TFrameBase::eventFilter(watched, event);
}

// ---- The button frame ------------------------------------------------------------------------------------

TFR_szla_butt::TFR_szla_butt() : TButtonFrameBase("TFR_szla_butt", "FR_szla_butt") {
    CreateGroup("gb_szla_butt", QStringLiteral("[ Számla készítés ]"));
    // The frames are looked up by name at the press, not when the buttons are built, so a frame
    // created later is found too. A null second name shows the content without a button frame.
    auto show = [](const char* content, const char* buttons) {
        F_Main->ShowFrames(FindForm(QString::fromLatin1(content)),
                           buttons ? FindForm(QString::fromLatin1(buttons)) : nullptr);
    };
    sb_szla_1 = AddKeyButton(1, "sb_szla_1", QStringLiteral("F1 - Számla mentés"),
                             [](QObject*) { FR_szla->SaveInvoice(false); });
    sb_szla_2 = AddKeyButton(2, "sb_szla_2", QStringLiteral("F2 - Mentés / nyomtatás"),
                             [](QObject*) { FR_szla->SaveInvoice(true); });
    sb_szla_3 = AddKeyButton(3, "sb_szla_3", QStringLiteral("F3 - Hiteles másolat"),
                             [](QObject*) { FR_szla->ReprintInvoice(); });
    sb_szla_4 = AddKeyButton(4, "sb_szla_4", QStringLiteral("F4 - Új"), [](QObject*) {
        // ClearInvoice empties the edits and the staged lines but not the grid; LoadLines(0) then
        // refreshes the list, the totals and the VAT groups.
        FR_szla->ClearInvoice(true);
        FR_szla->LoadLines(0);
    });
    sb_szla_5 = AddKeyButton(5, "sb_szla_5", QStringLiteral("F5 - Fizetési módok"),
                             [show](QObject*) { show("FR_fizmod", "FR_fizmod_butt"); });
    sb_szla_6 = AddKeyButton(6, "sb_szla_6", QStringLiteral("F6 - Egészségpénztárak"),
                             [show](QObject*) { show("FR_egeszsegpenztar", "FR_egeszsegpenztar_butt"); });
    sb_szla_7 = AddPlainButton(7, "sb_szla_7");
    sb_szla_8 = AddKeyButton(8, "sb_szla_8", QStringLiteral("F8 - Tétel töröl"),
                             [](QObject*) { FR_szla->DeleteLine(); });
    sb_szla_9 = AddKeyButton(9, "sb_szla_9", QStringLiteral("F9 - Ügyfél műveletek"),
                             [show](QObject*) { show("FR_azon_ugyfelek", nullptr); });
    sb_szla_10 = AddKeyButton(10, "sb_szla_10", QStringLiteral("F10 - Vissza"), [](QObject*) {
        // Leaves without saving or clearing: the edits and staged lines stay as they are. The
        // target is read at the press, so it is the screen that opened the editor last.
        F_Main->ShowFrames(FR_szla->ReturnFrame, FR_szla->ReturnButtonFrame);
    });
    sb_szla_11 = AddKeyButton(11, "sb_szla_11", QStringLiteral("F11 - Számlák listája"),
                              [show](QObject*) { show("FR_szlamuv", "FR_szlamuv_butt"); });
    sb_szla_12 = AddKeyButton(12, "sb_szla_12", QStringLiteral("F12 - Számla típusok"),
                              [show](QObject*) { show("FR_szlatip", "FR_szlatip_butt"); });
}
