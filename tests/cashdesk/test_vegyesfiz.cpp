// The mixed payment: the split's rule (whole amounts without their sign, OK exactly at the total, the
// types of each kind) and the dialog driven as an operator through the dialogs seam.

#include "dialogs.h"
#include "vegyesfiz.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using P = MixedPaymentSplit;

// Each case takes a fresh split through the whole cycle: Prepare with total and kind, SetText for
// the six parts, Confirm, then GetAmount by type. Only the types a case lists are compared, so a
// zero in its list is a deliberate check that the type stays empty.
TEST(MixedPaymentSplit, PartsAreWholeAmountsWithoutSignAndOkNeedsTheExactTotal) {
    struct Case {
        const char* name;
        const char* total;
        int kind;
        // The position is the part: the loop below casts the index to P::Part, so these texts must
        // keep the order of that enum.
        const char* texts[P::PartCount]; // holiday cheque, cash, health fund, voucher, bank card, transfer
        bool ok;
        const char* remaining;
        std::vector<std::pair<int, int>> amounts; // type, amount after OK
    };
    // The same part lands under a different type for each kind: cash of a buffet payment comes
    // back as type 2, cash of a debt as type 4. Texts that are not whole numbers count as 0
    // instead of being rounded or cut: "2500.5" beside "2500" leaves 5000 - 2500 = 2500 open, and
    // were "1e3" read as 1000, its case would exceed the total of 5000.
    const Case cases[] = {
        {"buffet: cash and card",
         "12500",
         MixedBuffet,
         {"0", "10000", "0", "0", "2500", "0"},
         true,
         "0",
         {{2, 10000}, {7, 2500}, {26, 0}, {8, 0}, {20, 0}, {19, 0}}},
        {"a minus sign counts as none",
         "12500",
         MixedBuffet,
         {"0", "10000", "0", "0", "-2500", "0"},
         true,
         "0",
         {{7, 2500}}},
        {"a fractional total is never matched",
         "12500.5",
         MixedPass,
         {"0", "12500", "0", "0", "0", "0"},
         false,
         "0.5",
         {}},
        {"decimals count as 0", "5000", MixedDebt, {"0", "2500", "0", "0", "2500.5", "0"}, false, "2500", {}},
        {"text counts as 0",
         "5000",
         MixedDebt,
         {"öt", "5000", "", " ", "1e3", "0x10"},
         true,
         "0",
         {{4, 5000}}},
        {"pass: every part",
         "600",
         MixedPass,
         {"100", "100", "100", "100", "100", "100"},
         true,
         "0",
         {{25, 100}, {1, 100}, {10, 100}, {18, 100}, {9, 100}, {17, 100}, {4, 0}, {2, 0}}},
        {"debt: every part",
         "60",
         MixedDebt,
         {"10", "10", "10", "10", "10", "10"},
         true,
         "0",
         {{27, 10}, {4, 10}, {13, 10}, {22, 10}, {12, 10}, {21, 10}, {1, 0}}},
        {"an unknown kind yields nothing",
         "10",
         3,
         {"0", "10", "0", "0", "0", "0"},
         true,
         "0",
         {{1, 0}, {2, 0}, {4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P split;
        split.Prepare(Money::fromString(QString::fromLatin1(c.total)), c.kind);
        // Every total in the table is above zero, so with nothing entered yet the split cannot
        // match it.
        EXPECT_FALSE(split.CanConfirm());
        for (int p = 0; p < P::PartCount; ++p)
            split.SetText(P::Part(p), QString::fromUtf8(c.texts[p]));
        EXPECT_EQ(split.CanConfirm(), c.ok);
        EXPECT_EQ(split.Remaining(), Money::fromString(QString::fromLatin1(c.remaining)));
        split.Confirm();
        // The zeros for types of other kinds show that nothing leaks across: the pass case expects
        // types 4 and 2 to stay empty although all six parts were filled.
        for (auto [type, amount] : c.amounts)
            EXPECT_EQ(split.GetAmount(type), Money::fromInt(amount)) << "type " << type;
        // The next Prepare empties the result again.
        split.Prepare(Money::fromInt(1), c.kind);
        // The range 1 to 27 takes in every type listed in the cases, 27 being the highest.
        for (int type = 1; type <= 27; ++type)
            EXPECT_TRUE(split.GetAmount(type).isZero());
    }
}

// The operator's hands on the dialog while it runs.
void typeInto(QLineEdit* e, const QString& text) {
    // Prepare leaves "0" in an edit, so the old text must go first; otherwise typing 10000 would
    // give "010000".
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

// One dialog object serves all three rounds, so amounts or texts left over from an earlier round
// would show up in the later checks.
TEST(MixedPaymentDialog, OkClosesOnlyAtTheTotalAndCancelLeavesNothing) {
    TVegyesFizDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Vegyes fizetés"));

    // OK at the total.
    dlg.Prepare(Money::fromInt(12500), MixedBuffet);
    // Right after Prepare the remainder is written without a thousands separator; the grouped form
    // appears once an edit has been typed into.
    EXPECT_EQ(dlg.kv_maradek->text(), QStringLiteral("12500"));
    QStringList seen;
    {
        // The handler plays the operator while Execute is running, so it has to be installed
        // before that call. The block ends its life before the next round installs its own.
        Dialogs::ScopedHandler operatorAnswers([&](const Dialogs::Request& r) {
            EXPECT_EQ(r.kind, Dialogs::Kind::Modal);
            EXPECT_FALSE(dlg.OKBtn->isEnabled());
            typeInto(dlg.e_keszpenz, QStringLiteral("10000"));
            seen << dlg.kv_OsszAr->text() << dlg.kv_maradek->text();
            EXPECT_FALSE(dlg.OKBtn->isEnabled());
            // The sign is dropped, so 10000 + 2500 reaches 12500 and leaves 0; a signed sum would
            // be 7500 and OK would stay disabled.
            typeInto(dlg.e_bankkartya, QStringLiteral("-2500"));
            seen << dlg.kv_OsszAr->text() << dlg.kv_maradek->text();
            EXPECT_TRUE(dlg.OKBtn->isEnabled());
            QTest::keyClick(dlg.e_bankkartya, Qt::Key_Return); // the default button
            return true;
        });
        EXPECT_TRUE(dlg.Execute());
    }
    // The labels group thousands with a no-break space, which an ordinary space in the expected
    // text would not equal.
    const QString sep = QString(QChar(0xA0));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("10") + sep + QStringLiteral("000"),
                                 QStringLiteral("2") + sep + QStringLiteral("500"),
                                 QStringLiteral("12") + sep + QStringLiteral("500"), QStringLiteral("0")}));
    EXPECT_EQ(dlg.GetAmount(2), Money::fromInt(10000));
    EXPECT_EQ(dlg.GetAmount(7), Money::fromInt(2500));
    EXPECT_TRUE(dlg.GetAmount(4).isZero());

    // A fractional total: OK never enables, a click on it does nothing, only Cancel closes.
    dlg.Prepare(Money::fromString(QStringLiteral("12500.5")), MixedPass);
    // The 10000 typed in the first round is gone: Prepare resets the edits as well as the result.
    EXPECT_EQ(dlg.e_keszpenz->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg.kv_maradek->text(), QStringLiteral("12500,5"));
    {
        Dialogs::ScopedHandler operatorAnswers([&](const Dialogs::Request&) {
            // The closest whole amount still leaves 0.5 open, so no entry can enable OK.
            typeInto(dlg.e_keszpenz, QStringLiteral("12500"));
            EXPECT_FALSE(dlg.OKBtn->isEnabled());
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
            EXPECT_TRUE(dlg.isVisible());
            QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
            return false;
        });
        EXPECT_FALSE(dlg.Execute());
    }
    // This also proves that types 2 and 7, filled in the first round, were emptied.
    for (int type = 1; type <= 27; ++type)
        EXPECT_TRUE(dlg.GetAmount(type).isZero()) << type;

    // Closed without an answer (Escape): no OK either.
    dlg.Prepare(Money::fromInt(100), MixedDebt);
    {
        Dialogs::ScopedHandler operatorAnswers([&](const Dialogs::Request&) {
            // The transfer alone covers the total of 100, so the split is complete and only the
            // way of closing keeps it from being booked.
            typeInto(dlg.e_utalasos, QStringLiteral("100"));
            QTest::keyClick(dlg.e_utalasos, Qt::Key_Escape);
            return false;
        });
        EXPECT_FALSE(dlg.Execute());
    }
    EXPECT_TRUE(dlg.GetAmount(21).isZero());
}

} // namespace
