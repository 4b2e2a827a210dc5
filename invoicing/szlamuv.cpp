/*
 * Runs the screen that lists invoices and starts work on the selected one. A refresh, a filter
 * change or showing the frame leads to LoadInvoices, which turns the filter controls into one
 * select and fills szlaQ. The grid, the row colours, CurrentInvoiceId and the key buttons read
 * that data set, so its current row decides which invoice a key acts on. Storno and copy both go
 * through CopyInvoice, which differs only by sign, reloads the list and opens the result in the
 * editor. The button frame reaches the list through the global FR_szlamuv, which has to be set
 * before a key is pressed.
 */
#include "szlamuv.h"

#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "fizmod.h"
#include "forms.h"
#include "invoiceservice.h"
#include "login.h"
#include "main.h"
#include "rowcolors.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "szla.h"
#include "szlatip.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

TFR_szlamuv* FR_szlamuv = nullptr;
TFR_szlamuv_butt* FR_szlamuv_butt = nullptr;

TFR_szlamuv::TFR_szlamuv() : TFrameBase("TFR_szlamuv", "FR_szlamuv") {
    // The registered loader captures this, so the registration must not outlive the frame; the
    // destructor replaces it with an empty one under the same two names.
    RegisterListLoader(QStringLiteral("FR_szlamuv"), QStringLiteral("LoadInvoices"),
                       [this] { LoadInvoices(); });
    szlaQ = ScreenList(this, "szlaQ", "szla_id");
    const int H = 21;

    gb_szla_kelte = GroupBox(this, "gb_szla_kelte", QStringLiteral("[ Számla kelte ]"), QRect(2, 2, 300, 98));
    dt_kelt_tol = DateTimePicker(gb_szla_kelte, "dt_kelt_tol", QRect(8, 20, 100, H));
    Label(gb_szla_kelte, "l_kelt_tol", QStringLiteral("- tól"), QRect(112, 23, 40, 16));
    dt_kelt_ig = DateTimePicker(gb_szla_kelte, "dt_kelt_ig", QRect(8, 46, 100, H));
    Label(gb_szla_kelte, "l_kelt_ig", QStringLiteral("- ig"), QRect(112, 49, 40, 16));
    dt_kelt_tol->setDate(Clock::today());
    dt_kelt_ig->setDate(Clock::today());
    sb_kelt_fresh =
        SpeedButton(gb_szla_kelte, "sb_kelt_fresh", QStringLiteral("Frissítés"), QRect(160, 20, 130, H));
    cb_date_filter =
        CheckBox(gb_szla_kelte, "cb_date_filter", QStringLiteral("Dátum szűrés"), QRect(160, 48, 130, 18));
    cb_date_filter->setChecked(true);

    gb_szla_szures =
        GroupBox(this, "gb_szla_szures", QStringLiteral("[ Számla szűrés ]"), QRect(306, 2, 368, 98));
    Label(gb_szla_szures, "l_szlam_tip", QStringLiteral("Számla típus :"), QRect(8, 23, 110, 16));
    e_szlam_tipid = Edit(gb_szla_szures, "e_szlam_tipid", QRect(120, 20, 40, H));
    e_szlam_tipname = Edit(gb_szla_szures, "e_szlam_tipname", QRect(164, 20, 196, H));
    Label(gb_szla_szures, "l_szlam_fm", QStringLiteral("Fizetési mód :"), QRect(8, 47, 110, 16));
    e_szlam_fmid = Edit(gb_szla_szures, "e_szlam_fmid", QRect(120, 44, 40, H));
    e_szlam_fmname = Edit(gb_szla_szures, "e_szlam_fmname", QRect(164, 44, 196, H));
    Label(gb_szla_szures, "l_szlsz_filter", QStringLiteral("Számla sorszáma :"), QRect(8, 71, 110, 16));
    e_szlsz_filter = Edit(gb_szla_szures, "e_szlsz_filter", QRect(120, 68, 100, H));
    // The id edits are read-only, so a filter id changes only from code, such as the quick locate
    // in eventFilter. That change still emits textChanged, which reloads the list.
    for (QLineEdit* e : {e_szlam_tipid, e_szlam_fmid})
        e->setReadOnly(true);
    PassFocusOnEnter(e_szlam_tipid, e_szlam_tipname);
    PassFocusOnEnter(e_szlam_fmid, e_szlam_fmname);

    l_szla_recnum = Label(this, "l_szla_recnum", QString(), QRect(4, 104, 200, 16));
    l_szla_delay = Label(this, "l_szla_delay", QString(), QRect(210, 104, 200, 16));
    SetShowsData(l_szla_recnum);
    SetShowsData(l_szla_delay);

    dbg_szla = DBGrid(this, "dbg_szla", QRect(2, 124, 672, 522));
    dbg_szla->setDataSet(szlaQ);
    // The select must also return szla_id, szla_allapot, szla_elozmeny and szla_kovetkezmeny. They
    // have no column here, but the row colours, CurrentInvoiceId and the storno key read them by
    // name.
    dbg_szla->setColumns({{QStringLiteral("szla_szam"), QStringLiteral("Sorszám"), 50},
                          {QStringLiteral("tipus_nev"), QStringLiteral("Típus név"), 70},
                          {QStringLiteral("szla_kelt"), QStringLiteral("Kelte"), 65},
                          {QStringLiteral("szla_vevo_id"), QStringLiteral("Id"), 45},
                          {QStringLiteral("szla_vevo_cegnev"), QStringLiteral("Vevő (cég)"), 110},
                          {QStringLiteral("ugyfn"), QStringLiteral("Vevő (ügyfél)"), 110},
                          {QStringLiteral("ugyfid"), QStringLiteral("Tagkód"), 45},
                          {QStringLiteral("brutto"), QStringLiteral("Bruttó Össz."), 80},
                          {QStringLiteral("szla_kiall_login"), QStringLiteral("Kiállította"), 60}});
    // Storno invoices on red (maroon when selected), reversed ones on yellow (dark yellow).
    dbg_szla->setItemDelegate(new RowColorDelegate(
        [this](int row, bool selected) {
            // The colour comes from the row being painted, not from the current row. With
            // szla_allapot 1 an unselected row is red; with 0, or another value without a case,
            // the invalid QColor carries no colour.
            switch (szlaQ->valueAt(row, QStringLiteral("szla_allapot")).toInt()) {
            case 1:
                return selected ? QColor(128, 0, 0) : QColor(255, 0, 0);
            case 2:
                return selected ? QColor(160, 120, 0) : QColor(255, 255, 0);
            default:
                return QColor();
            }
        },
        dbg_szla));

    // Shared by the filter signals. It does nothing while FrameShown is setting up the controls or
    // while no operator is logged in; FrameShown does its own load afterwards.
    auto reload = [this] {
        if (!m_showing && F_Main->OperatorLoggedIn())
            LoadInvoices();
    };
    connect(sb_kelt_fresh, &QPushButton::clicked, this, reload);
    // The clicked signal comes from the user's click and not from setChecked, so ticking the box
    // from code starts no select.
    connect(cb_date_filter, &QCheckBox::clicked, this, reload);
    connect(e_szlam_tipid, &QLineEdit::textChanged, this, reload);
    connect(e_szlam_fmid, &QLineEdit::textChanged, this, reload);
    // The number is applied on Enter, not on each digit typed. The two date edits have no
    // connection at all: a changed date takes effect at the next reload, for example by the
    // refresh button.
    connect(e_szlsz_filter, &QLineEdit::returnPressed, this, reload);
    for (QLineEdit* e : {e_szlam_tipname, e_szlam_fmname})
        e->installEventFilter(this);
}

TFR_szlamuv::~TFR_szlamuv() {
    // Drops the lambda that holds this, so that a later call by name cannot reach a destroyed
    // frame.
    RegisterListLoader(QStringLiteral("FR_szlamuv"), QStringLiteral("LoadInvoices"), {});
}

void TFR_szlamuv::LoadInvoices() {
    InvoiceListFilter f;
    // With the box unticked, from and to keep the defaults of InvoiceListFilter and the dates on
    // the screen play no part.
    if (cb_date_filter->isChecked()) {
        f.from = dt_kelt_tol->date();
        f.to = dt_kelt_ig->date();
    }
    f.typeId = EditNumber(e_szlam_tipid);
    f.paymentMode = EditNumber(e_szlam_fmid);
    f.number = EditNumber(e_szlsz_filter);
    QString error;
    SqlSelect(szlaQ, InvoiceService::InvoiceListSql(f, F_Main->LanguageCode), error);
    // After a failed select the list is closed, so rows of the earlier filters don't stand under
    // the new ones. CurrentInvoiceId then returns 0 and the count label shows 0.
    if (!error.isEmpty()) {
        szlaQ->close();
        ShowDbErrorText(error);
    }
    l_szla_recnum->setText(QString::number(szlaQ->isOpen() ? szlaQ->recordCount() : 0));
    // The screen times its own select.
    l_szla_delay->setText(QStringLiteral("%1 s").arg(szlaQ->lastOpenSeconds(), 0, 'f', 3));
}

int TFR_szlamuv::CurrentInvoiceId() const {
    // The row test comes before the field read: an open list without a current row also gives 0,
    // which the callers take as "no invoice".
    return szlaQ->isOpen() && szlaQ->recNo() >= 0 ? szlaQ->toInt(QStringLiteral("szla_id")) : 0;
}

void TFR_szlamuv::CopyInvoice(int invoiceId, int sign) {
    // Id 0 is what CurrentInvoiceId returns without a row, so the keys can pass its result on
    // unchecked.
    if (invoiceId == 0)
        return;
    InvoiceService svc(*F_Main->DB, CurrentDesk());
    const SaveResult r = svc.CopyInvoice(invoiceId, sign);
    // A refusal carries a message key, a database failure only the error text. A non-zero
    // refusedItem is added to the message, for example " (12)" for item 12. Either way the method
    // ends before the list and the editor are touched.
    if (!r.ok) {
        if (!r.messageKey.isEmpty())
            F_Main->AddMessage(r.messageKey, 0, true,
                               r.refusedItem ? QStringLiteral(" (%1)").arg(r.refusedItem) : QString());
        else
            ShowDbErrorText(r.error);
        return;
    }
    F_Main->AddMessage(sign < 0 ? QStringLiteral("szstr_ok") : QStringLiteral("szcpy_ok"), 1, true);
    // The reload has to precede locate, because the new invoice is not in the rows read earlier.
    // The filters still apply, so it may be missing from the list; the editor is therefore given
    // r.invoiceId and not the current row.
    LoadInvoices();
    szlaQ->locate(QStringLiteral("szla_id"), r.invoiceId);
    if (FR_szla)
        FR_szla->ShowInvoice(r.invoiceId, this, FR_szlamuv_butt);
}

// Each showing turns the date filter on again, while the dates, type, payment method and number
// stay as they were left. The list is read afresh, so invoices saved in the meantime appear if
// they match.
void TFR_szlamuv::FrameShown() {
    m_showing = true;
    cb_date_filter->setChecked(true);
    m_showing = false;
    if (F_Main->Ready && F_Main->OperatorLoggedIn())
        LoadInvoices();
    dbg_szla->setFocus();
}

// Each name edit is paired with its own id edit. A key used by the quick locate is consumed by
// returning true; other keys go on to the base class and to the edit itself.
bool TFR_szlamuv::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == e_szlam_tipname && TFR_szlatip::QuickLocateType(e_szlam_tipname, e_szlam_tipid, key))
            return true;
        if (watched == e_szlam_fmname &&
            TFR_fizmod::QuickLocatePaymentMode(e_szlam_fmname, e_szlam_fmid, key))
            return true;
    }
    return TFrameBase::eventFilter(watched, event);
}

// ---- The button frame ------------------------------------------------------------------------------------

TFR_szlamuv_butt::TFR_szlamuv_butt() : TButtonFrameBase("TFR_szlamuv_butt", "FR_szlamuv_butt") {
    CreateGroup("gb_szlamuv_butt", QStringLiteral("[ Számlák listája műveletek ]"));
    sb_szlamuv_3 = AddKeyButton(3, "sb_szlamuv_3", QStringLiteral("F3 - Számla betöltése"), [](QObject*) {
        // The frame pair is passed along so that F10 in the editor comes back to this list.
        if (const int id = FR_szlamuv->CurrentInvoiceId(); id != 0 && FR_szla)
            FR_szla->ShowInvoice(id, FR_szlamuv, FR_szlamuv_butt);
    });
    sb_szlamuv_5 = AddKeyButton(5, "sb_szlamuv_5", QStringLiteral("F5 - Számla másolása"), [](QObject*) {
        // The id is read after the question is answered, so the copy is made of the row that is
        // current at that moment.
        if (F_Main->AskYesNo(QStringLiteral("cpy_szla")) && FR_szlamuv->szlaQ->isOpen())
            FR_szlamuv->CopyInvoice(FR_szlamuv->CurrentInvoiceId(), 1);
    });
    sb_szlamuv_6 = AddPlainButton(6, "sb_szlamuv_6");
    sb_szlamuv_7 = AddPlainButton(7, "sb_szlamuv_7");
    sb_szlamuv_8 = AddKeyButton(8, "sb_szlamuv_8", QStringLiteral("F8 - Számla stornó"), [](QObject*) {
        DataSet* q = FR_szlamuv->szlaQ;
        // This test has to come before the fields are read, and it also spares the operator a
        // question when there is no row.
        if (!q->isOpen() || q->recNo() < 0)
            return;
        // An invoice with a predecessor or a successor is not reversed; the storno tests it again.
        if (q->toInt(QStringLiteral("szla_elozmeny")) != 0 ||
            q->toInt(QStringLiteral("szla_kovetkezmeny")) != 0)
            return;
        // The list is tested again because it may have been closed while the question was open.
        // The sign -1 makes CopyInvoice a storno; 1 would make a plain copy.
        if (F_Main->AskYesNo(QStringLiteral("str_szla")) && q->isOpen())
            FR_szlamuv->CopyInvoice(FR_szlamuv->CurrentInvoiceId(), -1);
    });
    sb_szlamuv_11 = AddKeyButton(11, "sb_szlamuv_11", QStringLiteral("F11 - Számlázás"), [](QObject*) {
        // Unlike F3 this passes no invoice id, so the row selected in the list has no effect on
        // the editor.
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_szla")), FindForm(QStringLiteral("FR_szla_butt")));
    });
}
