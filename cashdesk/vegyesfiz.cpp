/*
 * Splits one total over six means of payment and lets the user confirm only when the parts match
 * it exactly. Prepare must come before Execute, because it sets the total and kind and empties the
 * previous result. While the dialog runs, a changed edit makes recalculate copy all six texts into
 * the split, which supplies the sum, the remainder and the state of OK. OK freezes the texts into
 * typed amounts, which callers then read with GetAmount.
 */
#include "vegyesfiz.h"

#include "clientutil.h"
#include "controls.h"
#include "dialogs.h"
#include "hulocale.h"
#include "main.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TVegyesFizDlg* VegyesFizDlg = nullptr;

// ---- The split ----------------------------------------------------------------------------------------

int MixedPaymentSplit::TypeFor(int kind, Part part) {
    // Rows: the parts in order; columns: pass, buffet, debt.
    static const int types[PartCount][3] = {
        {25, 26, 27}, // holiday cheque
        {1, 2, 4},    // cash
        {10, 8, 13},  // health fund card
        {18, 20, 22}, // voucher
        {9, 7, 12},   // bank card
        {17, 19, 21}, // transfer
    };
    // Guards the table index; PartCount is refused too, since it is a count and not a part.
    if (kind < 0 || kind > 2 || part < 0 || part >= PartCount)
        return 0;
    // The rows must stay in the order of Part and the columns in that of MixedPaymentKind. Bank
    // card (row 4) for a debt (column 2) gives 12.
    return types[part][kind];
}

qint64 MixedPaymentSplit::WholeAmount(const QString& text) {
    bool ok = false;
    // Spaces around the number are accepted, but an empty text, "12,5" or "1 000" fails to parse
    // and counts as 0.
    const qint64 v = text.trimmed().toLongLong(&ok);
    // Whole numbers of the size of a register's day; anything beyond is no amount either.
    if (!ok || v > 999999999999LL || v < -999999999999LL)
        return 0;
    // "-500" counts as 500. The limit above keeps both the negation and a sum of six parts far
    // from overflow.
    return v < 0 ? -v : v;
}

void MixedPaymentSplit::Prepare(Money total, int kind) {
    m_total = total;
    m_kind = kind;
    for (QString& t : m_texts)
        t = QStringLiteral("0");
    // Without this, GetAmount after a cancelled dialog would still give the amounts of the
    // previous payment.
    m_result.clear();
}

void MixedPaymentSplit::SetText(Part part, const QString& text) {
    if (part >= 0 && part < PartCount)
        m_texts[part] = text;
}

// Computed from the texts at each call, so it cannot lag behind them.
Money MixedPaymentSplit::Sum() const {
    Money sum;
    for (const QString& t : m_texts)
        sum += Money::fromInt(WholeAmount(t));
    return sum;
}

void MixedPaymentSplit::Confirm() {
    // Emptied first, so that confirming twice does not append the parts again.
    m_result.clear();
    // Without this return an unknown kind would yield six entries of type 0.
    if (m_kind < 0 || m_kind > 2)
        return;
    for (int p = 0; p < PartCount; ++p)
        m_result.append({TypeFor(m_kind, Part(p)), Money::fromInt(WholeAmount(m_texts[p]))});
}

// The types in the table are all different, so at most one entry matches. A result of 0 does not
// tell a part left at zero from a type of another kind.
Money MixedPaymentSplit::GetAmount(int type) const {
    for (const auto& [t, amount] : m_result)
        if (t == type)
            return amount;
    return Money();
}

// ---- The dialog ---------------------------------------------------------------------------------------

namespace {
QString grouped(Money amount) {
    // Rounding comes before the integer division, which would otherwise just cut the fraction off:
    // 99.60 becomes 100, not 99.
    return HuLocale().toString(qint64(amount.rounded(0).units() / Money::Scale));
}
} // namespace

TVegyesFizDlg::TVegyesFizDlg() : TDialogBase("TVegyesFizDlg", "VegyesFizDlg") {
    setWindowTitle(QStringLiteral("Vegyes fizetés"));
    setFixedSize(380, 290);
    const int L = 12, E = 220, W = 140, S = 28;
    auto row = [&](const char* label, const char* name, const QString& caption, int i) {
        Label(this, label, caption, QRect(L, 15 + S * i, 200, 16));
        QLineEdit* e = Edit(this, name, QRect(E, 12 + S * i, W, 21));
        // Set before textChanged is connected, because recalculate reads all six edits and the
        // later ones do not exist yet.
        e->setText(QStringLiteral("0"));
        e->setAlignment(Qt::AlignRight);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] { recalculate(); });
        return e;
    };
    e_udules = row("l_udules", "e_udules", QStringLiteral("Üdülési csekkel fizetés :"), 0);
    e_keszpenz = row("l_keszpenz", "e_keszpenz", QStringLiteral("Készpénzes fizetés :"), 1);
    e_egeszseg = row("l_egeszseg", "e_egeszseg", QStringLiteral("Egészségpénztáras fizetés :"), 2);
    e_utalvany = row("l_utalvany", "e_utalvany", QStringLiteral("Utalványos fizetés :"), 3);
    e_bankkartya = row("l_bankkartya", "e_bankkartya", QStringLiteral("Bankkártyás fizetés :"), 4);
    e_utalasos = row("l_utalasos", "e_utalasos", QStringLiteral("Utalásos fizetés :"), 5);
    Label(this, "l_osszar", QStringLiteral("Összesen :"), QRect(L, 15 + S * 6 + 6, 200, 16));
    kv_OsszAr = StaticText(this, "kv_OsszAr", QStringLiteral("0"), QRect(E, 15 + S * 6 + 6, W, 16));
    kv_OsszAr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label(this, "l_maradek", QStringLiteral("Fennmaradó összeg :"), QRect(L, 15 + S * 7 + 6, 200, 16));
    kv_maradek = StaticText(this, "kv_maradek", QStringLiteral("0"), QRect(E, 15 + S * 7 + 6, W, 16));
    kv_maradek->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    OKBtn = BitBtn(this, "OKBtn", QStringLiteral("OK"), QRect(100, 250, 85, 27));
    CancelBtn = BitBtn(this, "CancelBtn", QStringLiteral("Mégse"), QRect(195, 250, 85, 27));
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (!OKBtn->isEnabled())
            return;
        // The amounts must be fixed before accept() ends the modal run, since the caller reads
        // them right after it.
        m_split.Confirm();
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    SetControlEnabled(OKBtn, false);
}

// Gives an edit for any value: Transfer and the end marker PartCount both reach the last return.
QLineEdit* TVegyesFizDlg::edit(MixedPaymentSplit::Part part) const {
    switch (part) {
    case MixedPaymentSplit::HolidayCheque:
        return e_udules;
    case MixedPaymentSplit::Cash:
        return e_keszpenz;
    case MixedPaymentSplit::HealthFund:
        return e_egeszseg;
    case MixedPaymentSplit::Voucher:
        return e_utalvany;
    case MixedPaymentSplit::BankCard:
        return e_bankkartya;
    case MixedPaymentSplit::Transfer:
    case MixedPaymentSplit::PartCount:
        break;
    }
    return e_utalasos;
}

void TVegyesFizDlg::Prepare(Money total, int kind) {
    m_split.Prepare(total, kind);
    for (int p = 0; p < MixedPaymentSplit::PartCount; ++p) {
        QLineEdit* e = edit(MixedPaymentSplit::Part(p));
        // Unblocked, the first reset would run recalculate while later edits still hold the
        // previous payment's texts. The labels and OK are therefore set by hand below.
        QSignalBlocker block(e);
        e->setText(QStringLiteral("0"));
    }
    // OK stays off until an edit changes, even for a total of 0.
    SetControlEnabled(OKBtn, false);
    kv_OsszAr->setText(QStringLiteral("0"));
    kv_maradek->setText(BalanceText(total));
}

bool TVegyesFizDlg::Execute() {
    // The caption in the interface language (a dialog's own caption is no component text).
    if (F_Main && F_Main->HasLngText(QStringLiteral("vf_cim")))
        setWindowTitle(F_Main->GetLngText(QStringLiteral("vf_cim")));
    // The dialog is reused, so an earlier OK must not pass for the answer of this run.
    setResult(QDialog::Rejected);
    Dialogs::RunModal(this);
    return result() == QDialog::Accepted;
}

void TVegyesFizDlg::recalculate() {
    // With a total of 10000, cash 6000 and bank card 3000 leave 1000 and OK off; bank card 4000
    // leaves 0 and turns it on. Overpaying gives a negative remainder and keeps OK off.
    for (int p = 0; p < MixedPaymentSplit::PartCount; ++p)
        m_split.SetText(MixedPaymentSplit::Part(p), edit(MixedPaymentSplit::Part(p))->text());
    kv_OsszAr->setText(grouped(m_split.Sum()));
    kv_maradek->setText(grouped(m_split.Remaining()));
    SetControlEnabled(OKBtn, m_split.CanConfirm());
}

bool TVegyesFizDlg::eventFilter(QObject* watched, QEvent* event) {
    // A click into an edit selects its whole text (after the click has placed the cursor).
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::FocusIn) {
        // The edit is also the timer's context, so the call is dropped if the edit is destroyed
        // first.
        if (auto e = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
    }
    return TDialogBase::eventFilter(watched, event);
}
