// Storno invoices and copies: each one unit that numbers the new invoice in the desk's club, links it
// and its predecessor, and moves the items; refused when the old invoice changed under it; whole or
// nothing under two desks and lost connections.

#include "fixture.h"

#include "killhelper.h"

namespace {

class StornoTest : public InvoiceTest {
protected:
    void SetUp() override {
        InvoiceTest::SetUp();
        vat0 = insert(QStringLiteral("INSERT INTO kv_afa (afa_percent, afa_text) VALUES (0, 'TAM')"));
    }
    // An invoice of a pass and a buffet line at the desk: its id.
    int invoice(InvoiceService& svc, int pass, int line) {
        const SaveResult r = saveOne(svc, pass, line);
        EXPECT_TRUE(r.ok) << r.error.toStdString() << r.messageKey.toStdString();
        return r.invoiceId;
    }
    // "state/predecessor/successor/number/club" of an invoice.
    QString head(int id) {
        return text(QStringLiteral("SELECT CONCAT_WS('/', szla_allapot, szla_elozmeny, szla_kovetkezmeny, "
                                   "szla_szam, kv_klubid) FROM kv_szla_fej WHERE szla_id = ?"),
                    {id});
    }
    // "line:item:type:quantity:rate:net" of every line, by line number.
    QString lines(int id) {
        return text(
            QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', a_tetel_sorszam, a_tetel_kod, a_tetel_tipus, "
                           "a_tetel_menny, a_tetel_afa, a_tetel_ear_netto) ORDER BY a_tetel_sorszam) FROM "
                           "kv_szla_tetelek WHERE a_tetel_fej_id = ?"),
            {id});
    }
    int holderOfPass(int pass) {
        return count(QStringLiteral("SELECT b_szamla FROM kv_berletek WHERE b_id = ?"), {pass});
    }
    int holderOfLine(int line) {
        return count(QStringLiteral("SELECT b_szamla FROM kv_bufe WHERE b_id = ?"), {line});
    }
    int counter(int series, int club) {
        return count(QStringLiteral(
                         "SELECT szs_utolso FROM kv_szla_sorozat WHERE szs_sorszamtip = ? AND kv_klubid = ?"),
                     {series, club});
    }

    int vat0 = 0;
};

TEST_F(StornoTest, AStornoIsTheNextNumberWithEveryQuantityNegatedLinkedBothWaysAndFreesTheItems) {
    InvoiceService svc(*db, desk);
    const int pass = addPass("10000", vat0), line = addSaleLine("0", vat0, 3);
    const int reversed = invoice(svc, pass, line);
    invoice(svc, addPass(), 0); // number 2
    InvoiceTotals totals;
    ASSERT_TRUE(svc.ReadTotals(reversed, &totals));
    ASSERT_EQ(totals.gross, 10000);

    exec(Sql(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2026-05-04 10:30:00')")));
    const SaveResult r = svc.CopyInvoice(reversed, -1);
    exec(Sql(QStringLiteral("SET timestamp = DEFAULT")));
    ASSERT_TRUE(r.ok) << r.error.toStdString() << r.messageKey.toStdString();
    const int storno = r.invoiceId;
    EXPECT_EQ(r.number, 3);
    EXPECT_EQ(head(storno), QStringLiteral("1/%1/0/3/1").arg(reversed));
    EXPECT_EQ(head(reversed), QStringLiteral("2/0/%1/1/1").arg(storno));
    EXPECT_EQ(lines(storno),
              QStringLiteral("1:%1:1:-1:0.00:10000.00,2:%2:2:-1:0.00:0.00").arg(pass).arg(line));
    EXPECT_EQ(lines(reversed),
              QStringLiteral("1:%1:1:1:0.00:10000.00,2:%2:2:1:0.00:0.00").arg(pass).arg(line));
    ASSERT_TRUE(svc.ReadTotals(storno, &totals));
    EXPECT_EQ(totals.gross, -10000);
    // The buyer and the type are the old invoice's; the dates are the day of the storno, the issuer this
    // desk.
    EXPECT_EQ(text(QStringLiteral(
                       "SELECT CONCAT_WS('/', n.szla_tipus_id, n.szla_fiz_mod, n.szla_vevo_cegnev, "
                       "n.szla_vevo_ugyfelcim, n.szla_kelt, n.szla_hat, n.szla_kiall_login, n.szla_print) "
                       "FROM kv_szla_fej n WHERE n.szla_id = ?"),
                   {storno}),
              QStringLiteral("1/1/Kovács Kft./Budapest, Fő utca 1./2026-05-04/2026-05-04/anna/0"));
    // Its items may be invoiced again; the sale's mark stays.
    EXPECT_EQ(holderOfPass(pass), 0);
    EXPECT_EQ(holderOfLine(line), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT bh_szamla FROM kv_bufehead WHERE bh_id = ?"), {headOf(line)}),
              reversed);
    EXPECT_TRUE(saveOne(svc, pass, line).ok);

    // Neither the reversed invoice nor its storno can be reversed again.
    for (int id : {reversed, storno}) {
        const SaveResult again = svc.CopyInvoice(id, -1);
        EXPECT_FALSE(again.ok);
        EXPECT_EQ(again.messageKey, QStringLiteral("szla_strnem"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_szla_fej")), 4);
    EXPECT_EQ(counter(1, 1), 4);
    // An unknown invoice and id 0 do nothing and say nothing.
    for (int id : {0, storno + 1000}) {
        const SaveResult none = svc.CopyInvoice(id, -1);
        EXPECT_FALSE(none.ok);
        EXPECT_TRUE(none.messageKey.isEmpty() && none.error.isEmpty()) << none.error.toStdString();
    }
}

TEST_F(StornoTest, ACopyHoldsTheItemsAndLeavesAReversedInvoiceReversed) {
    InvoiceService svc(*db, desk);
    InvoiceService branch(*db, deskOf(QStringLiteral("bela"), QStringLiteral("fiok1"), 2));
    const int pass = addPass(), line = addSaleLine();
    const int original = invoice(svc, pass, line);

    // A copy made at a desk of another club: that club's number and id; it holds the items.
    const SaveResult copy = branch.CopyInvoice(original, 1);
    ASSERT_TRUE(copy.ok) << copy.error.toStdString() << copy.messageKey.toStdString();
    EXPECT_EQ(copy.number, 1);
    EXPECT_EQ(head(copy.invoiceId), QStringLiteral("0/%1/0/1/2").arg(original));
    EXPECT_EQ(head(original), QStringLiteral("0/0/%1/1/1").arg(copy.invoiceId));
    EXPECT_EQ(lines(copy.invoiceId), lines(original));
    EXPECT_EQ(holderOfPass(pass), copy.invoiceId);
    EXPECT_EQ(holderOfLine(line), copy.invoiceId);
    EXPECT_EQ(counter(1, 2), 1);
    EXPECT_EQ(counter(1, 1), 1);
    // The items cannot be invoiced a third time, nor copied again from the original.
    EXPECT_EQ(svc.AddPassLine(pass, 1).messageKey, QStringLiteral("szla_ber"));
    const SaveResult twice = svc.CopyInvoice(original, 1);
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(twice.messageKey, QStringLiteral("szla_ber"));
    EXPECT_EQ(twice.refusedItem, pass);
    // A copy and a copied invoice cannot be reversed.
    EXPECT_EQ(svc.CopyInvoice(copy.invoiceId, -1).messageKey, QStringLiteral("szla_strnem"));
    EXPECT_EQ(svc.CopyInvoice(original, -1).messageKey, QStringLiteral("szla_strnem"));

    // A reversed invoice copied: it stays reversed with its storno, the copy takes its freed items.
    const int pass2 = addPass(), line2 = addSaleLine();
    const int reversed = invoice(svc, pass2, line2);
    const SaveResult storno = svc.CopyInvoice(reversed, -1);
    ASSERT_TRUE(storno.ok);
    const SaveResult again = svc.CopyInvoice(reversed, 1);
    ASSERT_TRUE(again.ok) << again.error.toStdString() << again.messageKey.toStdString();
    EXPECT_EQ(head(reversed), QStringLiteral("2/0/%1/2/1").arg(storno.invoiceId));
    EXPECT_EQ(head(again.invoiceId), QStringLiteral("0/%1/0/4/1").arg(reversed));
    EXPECT_EQ(holderOfPass(pass2), again.invoiceId);
    EXPECT_EQ(holderOfLine(line2), again.invoiceId);
    // A storno invoice copied keeps its state: the copy has its negative lines.
    const SaveResult ofStorno = svc.CopyInvoice(storno.invoiceId, 1);
    EXPECT_FALSE(ofStorno.ok); // its items are held by the copy made above
    EXPECT_EQ(ofStorno.messageKey, QStringLiteral("szla_ber"));
    EXPECT_EQ(head(storno.invoiceId), QStringLiteral("1/%1/0/3/1").arg(reversed));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_szla_fej")), 5);
}

TEST_F(StornoTest, TwoDesksReversingOneInvoiceAtOnceMakeOneStorno) {
    InvoiceService here(*db, desk);
    const int reversed = invoice(here, addPass(), addSaleLine());
    const DeskInfo second = deskOf(QStringLiteral("bela"), QStringLiteral("pult2"), 1);
    // The first desk holds the invoice's row until the second desk's storno waits for it.
    const auto [first, other] =
        atTwoDesks(second, [&](InvoiceService& svc) { return svc.CopyInvoice(reversed, -1); });
    ASSERT_TRUE(first.ok) << first.error.toStdString() << first.messageKey.toStdString();
    EXPECT_FALSE(other.ok);
    EXPECT_EQ(other.messageKey, QStringLiteral("szla_strnem"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_szla_fej WHERE szla_allapot = 1")), 1);
    EXPECT_EQ(head(reversed), QStringLiteral("2/0/%1/1/1").arg(first.invoiceId));
    EXPECT_EQ(counter(1, 1), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_szla_szam")), 2);
}

TEST_F(StornoTest, AStornoOrACopyCutAtAnyStatementIsWholeOrNothingAndUsesNoNumberForNothing) {
    const int pass = addPass(), line = addSaleLine();
    InvoiceService svc(*db, desk);
    for (int sign : {-1, 1}) {
        SCOPED_TRACE(sign < 0 ? "storno" : "copy");
        int old = 0;
        kvtest::ForEachKillPoint(
            *db,
            [&] {
                emptyInvoices();
                auto root = kvtest::OpenRoot();
                ASSERT_TRUE(root->run(Sql(QStringLiteral("DELETE FROM kv_szla_sorozat"))));
                InvoiceService stager(*root, desk);
                old = invoice(stager, pass, line);
            },
            [&](QString& error) {
                const SaveResult r = svc.CopyInvoice(old, sign);
                error = r.error + r.messageKey;
                return r.ok;
            },
            [&](const kvtest::KillRun& run) {
                const int invoices = count(QStringLiteral("SELECT count(*) FROM kv_szla_fej"));
                if (run.ok) {
                    ASSERT_EQ(invoices, 2) << run.describe().toStdString();
                    const int made = count(
                        QStringLiteral("SELECT szla_id FROM kv_szla_fej WHERE szla_elozmeny = ?"), {old});
                    EXPECT_EQ(head(made), QStringLiteral("%1/%2/0/2/1").arg(sign < 0 ? 1 : 0).arg(old))
                        << run.describe().toStdString();
                    EXPECT_EQ(head(old), QStringLiteral("%1/0/%2/1/1").arg(sign < 0 ? 2 : 0).arg(made));
                    EXPECT_EQ(lines(made), QStringLiteral("1:%1:1:%3:0.27:10000.00,2:%2:2:%3:0.27:200.00")
                                               .arg(pass)
                                               .arg(line)
                                               .arg(sign));
                    EXPECT_EQ(holderOfPass(pass), sign < 0 ? 0 : made);
                    EXPECT_EQ(holderOfLine(line), sign < 0 ? 0 : made);
                    EXPECT_EQ(counter(1, 1), 2);
                    EXPECT_EQ(
                        count(QStringLiteral("SELECT count(*) FROM kv_szla_szam WHERE szla_sz_szam = 2 AND "
                                             "szla_sz_szla_id = ?"),
                              {made}),
                        1);
                } else {
                    EXPECT_EQ(invoices, 1) << run.describe().toStdString();
                    EXPECT_EQ(head(old), QStringLiteral("0/0/0/1/1")) << run.describe().toStdString();
                    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_szla_tetelek")), 2);
                    EXPECT_EQ(holderOfPass(pass), old);
                    EXPECT_EQ(holderOfLine(line), old);
                    EXPECT_EQ(counter(1, 1), 1);
                    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_szla_szam")), 1);
                }
            });
    }
}

} // namespace
