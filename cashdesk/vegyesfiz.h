#pragma once

// The mixed payment: a sale or a pay-in split over several means of payment. The pass sale, the
// buffet sale and the debt pay-in prepare the dialog with their total and their kind, run it, and on
// OK book one cash item of each type whose amount is not 0. The dialog books nothing itself.
//
// The split is a class of its own (MixedPaymentSplit) so that the rule is the same wherever it runs;
// the dialog TVegyesFizDlg only shows it.

#include "frame.h"
#include "money.h"

#include <QList>
#include <QString>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;

// Which selling routine splits: it decides the cash item types.
enum MixedPaymentKind : int { MixedPass = 0, MixedBuffet = 1, MixedDebt = 2 };

class MixedPaymentSplit {
public:
    // The six parts, in the order in which OK adds them to the result.
    enum Part : int { HolidayCheque, Cash, HealthFund, Voucher, BankCard, Transfer, PartCount };

    // The cash item type that a part yields for a kind; 0 for a kind other than 0, 1 or 2.
    static int TypeFor(int kind, Part part);
    // A part's text as an amount: a whole number without its sign; anything else (decimals included)
    // counts as 0.
    static qint64 WholeAmount(const QString& text);

    // Sets the split up for one payment: every part "0", the result emptied.
    void Prepare(Money total, int kind);
    // A part's text changed.
    void SetText(Part part, const QString& text);
    QString Text(Part part) const { return m_texts[part]; }

    Money Total() const { return m_total; }
    int Kind() const { return m_kind; }
    Money Sum() const;
    Money Remaining() const { return m_total - Sum(); }
    // OK is allowed exactly when the parts add up to the total.
    bool CanConfirm() const { return Sum() == m_total; }

    // OK: one entry per part in order (zero parts included), of the type the part yields for the kind;
    // nothing for an unknown kind.
    void Confirm();
    // The amount of the first entry of that type; 0 when there is none (after Cancel, before OK).
    Money GetAmount(int type) const;
    const QList<std::pair<int, Money>>& Result() const { return m_result; }

private:
    Money m_total;
    int m_kind = 0;
    QString m_texts[PartCount];
    QList<std::pair<int, Money>> m_result;
};

// The dialog "Vegyes fizetés". Callers: Prepare, then Execute (through the dialogs seam); when it gives
// true, GetAmount for each type they book.
class TVegyesFizDlg : public TDialogBase {
    Q_OBJECT
public:
    TVegyesFizDlg();

    QLineEdit *e_udules, *e_keszpenz, *e_egeszseg, *e_utalvany, *e_bankkartya, *e_utalasos;
    QLabel *kv_OsszAr, *kv_maradek;
    QPushButton *OKBtn, *CancelBtn;

    void Prepare(Money total, int kind);
    // Runs the dialog modally; true when it closed with OK.
    bool Execute();
    Money GetAmount(int type) const { return m_split.GetAmount(type); }
    const MixedPaymentSplit& Split() const { return m_split; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recalculate();
    QLineEdit* edit(MixedPaymentSplit::Part part) const;
    MixedPaymentSplit m_split;
};

extern TVegyesFizDlg* VegyesFizDlg;
