// The invoice service: staging apart per desk and its refusals, the line numbers, the totals, the
// checks of a save in their order and the refusals of its unit, what a save writes, and the date
// linkage of the editor.

#include "fixture.h"

#include "transaction.h"

namespace {

// The key of the staging area is login, workstation and club together. Each of the three other
// desks differs from the first in exactly one of these, so a query that forgets one part of the
// key would show the first desk's line to one of them and fail here.
TEST_F(InvoiceTest, StagedLinesAreKeptApartPerLoginWorkstationAndClub) {
    const int pass = addPass();
    InvoiceService mine(*db, desk);
    ASSERT_TRUE(mine.AddPassLine(pass, 1).ok);
    const DeskInfo others[] = {deskOf(QStringLiteral("bela"), desk.workstation, desk.clubId),
                               deskOf(desk.login, QStringLiteral("pult2"), desk.clubId),
                               deskOf(desk.login, desk.workstation, 2)};
    for (const DeskInfo& other : others) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(other.login, other.workstation).arg(other.clubId).toStdString());
        InvoiceService svc(*db, other);
        EXPECT_EQ(staged(other), QString());
        EXPECT_EQ(svc.NextLineNumber(), 1);
        // The same pass, not invoiced yet, may be staged at another desk; a save decides.
        ASSERT_TRUE(svc.AddPassLine(pass, 1).ok);
        EXPECT_EQ(staged(other), QStringLiteral("1:%1").arg(pass));
        EXPECT_EQ(svc.NextLineNumber(), 2);
        // Clearing must use the same three-part key as reading. If it were wider, the first desk's
        // line would vanish here, which the second check after it would show.
        ASSERT_TRUE(svc.ClearStaged());
        EXPECT_EQ(staged(other), QString());
        EXPECT_EQ(staged(desk), QStringLiteral("1:%1").arg(pass));
    }
}

// Two reasons for a refusal are told apart: the item already carries an invoice id (szla_ber for a
// pass, szla_buf for a buffet line), or this desk has already staged it (szla_dupl). A caller gets
// the reason as a message key, not as an exception.
TEST_F(InvoiceTest, StagingRefusesAnItemOnAnInvoiceOrStagedAlreadyAndStagesNothing) {
    InvoiceService svc(*db, desk);
    const int stagedPass = addPass(), stagedLine = addSaleLine();
    ASSERT_TRUE(svc.AddPassLine(stagedPass, 1).ok);
    ASSERT_TRUE(svc.AddBuffetLine(stagedLine, product, 1).ok);
    const int invoicedPass = addPass(), invoicedLine = addSaleLine();
    // The marks are written directly, and the test adds no invoice with id 99. A refusal therefore
    // depends on b_szamla being non-zero on the item itself, not on finding the header it points
    // to.
    exec(Sql(QStringLiteral("UPDATE kv_berletek SET b_szamla = 99 WHERE b_id = ?"), {invoicedPass}));
    exec(Sql(QStringLiteral("UPDATE kv_bufe SET b_szamla = 99 WHERE b_id = ?"), {invoicedLine}));
    struct Case {
        bool pass;
        int item;
        const char* key;
    };
    const Case cases[] = {{true, invoicedPass, "szla_ber"},
                          {false, invoicedLine, "szla_buf"},
                          {true, stagedPass, "szla_dupl"},
                          {false, stagedLine, "szla_dupl"}};
    // Comparing the whole staged list with this snapshot catches a refusal that comes too late,
    // after a row has been added or an existing line has been changed.
    const QString before = staged(desk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const StageResult r = c.pass ? svc.AddPassLine(c.item, 1) : svc.AddBuffetLine(c.item, product, 1);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messageKey, QLatin1String(c.key));
        EXPECT_EQ(staged(desk), before);
    }
}

TEST_F(InvoiceTest, AStagedLineTakesItsItemsRateAndNetRoundedToTwoDecimalsAndDeletingOneLeavesAGap) {
    InvoiceService svc(*db, desk);
    const int passes[] = {addPass("10000.4567", vat5), addPass(), addPass()};
    for (int p : passes)
        ASSERT_TRUE(svc.AddPassLine(p, 1).ok);
    const int line = addSaleLine("123.456", vat27, 3);
    ASSERT_TRUE(svc.AddBuffetLine(line, product, 3).ok);
    EXPECT_EQ(
        text(QStringLiteral("SELECT CONCAT(a_tetel_afa, '/', a_tetel_ear_netto, '/', a_tetel_menny) FROM "
                            "kv_szla_tetelek WHERE a_tetel_sorszam = 1")),
        QStringLiteral("0.05/10000.46/1"));
    EXPECT_EQ(
        text(QStringLiteral("SELECT CONCAT(a_tetel_afa, '/', a_tetel_ear_netto, '/', a_tetel_menny) FROM "
                            "kv_szla_tetelek WHERE a_tetel_sorszam = 4")),
        QStringLiteral("0.27/123.46/3"));

    ASSERT_TRUE(svc.DeleteLine(2));
    EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(a_tetel_sorszam ORDER BY a_tetel_sorszam) FROM "
                                  "kv_szla_tetelek")),
              QStringLiteral("1,3,4"));
    // The next number is the greatest in use plus one, not the count of lines plus one. With 1, 3
    // and 4 left, counting would give 4, which is taken; the greatest plus one gives 5.
    EXPECT_EQ(svc.NextLineNumber(), 5);
    ASSERT_TRUE(svc.AddPassLine(passes[1], 1).ok);
    // Passes and buffet lines have ids from different tables, so equal ids can occur. The kind has
    // to be part of the condition to find the right line.
    EXPECT_EQ(count(QStringLiteral("SELECT a_tetel_sorszam FROM kv_szla_tetelek WHERE a_tetel_kod = ? AND "
                                   "a_tetel_tipus = 1"),
                    {passes[1]}),
              5);
}

// Net, VAT and gross are each summed unrounded and rounded once at the end. As a result the shown
// net and VAT need not add up to the shown gross, and code that derives one from the other two
// would break these expectations.
TEST_F(InvoiceTest, ATotalIsTheRoundedSumOfUnroundedLineValues) {
    InvoiceService svc(*db, desk);
    // One line of net 10.50 at 5 %: net 11, VAT 0.525 gives 1, gross 11.025 gives 11 (not 11 + 1).
    ASSERT_TRUE(svc.AddPassLine(addPass("10.50", vat5), 1).ok);
    InvoiceTotals t;
    // Id 0 stands for the lines this desk has staged and not yet saved; a saved invoice is read by
    // its own id.
    ASSERT_TRUE(svc.ReadTotals(0, &t));
    EXPECT_EQ(t.net, 11);
    EXPECT_EQ(t.vat, 1);
    EXPECT_EQ(t.gross, 11);

    // Three lines of 0.40 at 27 %: each line shows 0 but the sums are 1, 0 and 2 (1.2, 0.324, 1.524).
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(svc.AddBuffetLine(addSaleLine("0.40"), product, 1).ok);
    DataSet groups(db.get());
    ASSERT_TRUE(groups.open(svc.VatGroupsSql(0)));
    // The four lines fall into two groups by rate, the 5 % group first, so the last row is the 27
    // % one. Its gross of 2 differs from net plus VAT, 1 + 0.
    ASSERT_EQ(groups.recordCount(), 2);
    groups.last();
    EXPECT_EQ(groups.str(QStringLiteral("afa")), QStringLiteral("27%"));
    EXPECT_EQ(groups.toInt(QStringLiteral("netto")), 1);
    EXPECT_EQ(groups.toInt(QStringLiteral("afaertek")), 0);
    EXPECT_EQ(groups.toInt(QStringLiteral("brutto")), 2);
    // The invoice totals come from the unrounded lines again and not from the groups. For net, the
    // group figures 11 and 1 happen to give the same 12, but for VAT the exact sum is 0.849 and
    // for gross 12.549, each rounded a single time.
    ASSERT_TRUE(svc.ReadTotals(0, &t));
    EXPECT_EQ(t.net, 12);   // 10.50 + 1.20
    EXPECT_EQ(t.vat, 1);    // 0.525 + 0.324
    EXPECT_EQ(t.gross, 13); // 11.025 + 1.524

    // The lines with their kind and item name in the language, and the product's VAT class code.
    exec(Sql(QStringLiteral("INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES "
                            "('EN', 'c_berlet', 'Pass'), ('EN', 'c_bufe', 'Buffet')")));
    DataSet lines(db.get());
    // The third argument is the VAT class code given to pass lines, which have no product to take
    // one from. The joined text reads as Pass, the name Havi bérlet, 9311 and 5%.
    ASSERT_TRUE(lines.open(svc.LinesSql(0, QStringLiteral("EN"), QStringLiteral("9311"))));
    ASSERT_EQ(lines.recordCount(), 4);
    EXPECT_EQ(lines.str(QStringLiteral("tipus")) + lines.str(QStringLiteral("name")) +
                  lines.str(QStringLiteral("vtsz")) + lines.str(QStringLiteral("afap")),
              QStringLiteral("PassHavi bérlet93115%"));
    // A buffet line shows its product's own code, 2201, in place of the one passed in. The final 1
    // is the gross of this single line: 0.40 at 27 % is 0.508, rounded up. Three such lines shown
    // as 1 each still total 2 in their group.
    lines.last();
    EXPECT_EQ(lines.str(QStringLiteral("tipus")) + lines.str(QStringLiteral("name")) +
                  lines.str(QStringLiteral("vtsz")) + lines.str(QStringLiteral("brutto")),
              QStringLiteral("BuffetÁsványvíz22011"));
}

// A save reports the first check that fails and stops there, so a user sees one message at a time.
// The header is kept between steps, and each change usually mends just the field complained of
// last, which brings the next check to light. Reordering the checks in the service changes the key
// of some step.
TEST_F(InvoiceTest, TheChecksOfASaveComeInTheirOrder) {
    InvoiceService svc(*db, desk);
    // A saved invoice without lines, printed once: every check can fail on it in turn.
    const int printed =
        insert(QStringLiteral("INSERT INTO kv_szla_fej (szla_tipus_id, szla_fiz_mod, szla_ossz_print, "
                              "kv_klubid) VALUES (1, 1, 1, 1)"));
    const int fund =
        insert(QStringLiteral("INSERT INTO kv_ep (ep_nev, ep_cim) VALUES ('Vitalitás', 'Pécs')"));
    InvoiceHeader h;
    struct Step {
        std::function<void()> change;
        const char* key; // of the save after the change
    };
    // The lambdas hold the header by reference, so changes add up and the steps work only in this
    // order. The first one changes nothing and shows what an empty header gives.
    const Step steps[] = {
        {[] {}, "sze_tip"},
        {[&] { h.typeId = 1; }, "sze_fm"},
        {[&] { h.paymentMode = 1; }, "sze_kelt"},
        {[&] { h.issue = QDate(2026, 3, 2); }, "sze_telj"},
        {[&] { h.fulfilment = h.issue; }, "sze_fizh"},
        {[&] { h.due = h.issue.addDays(8); }, "sze_vevo"},
        {[&] { h.buyerName = QStringLiteral("Kovács Kft."); }, "sze_cim"},
        {[&] { h.buyerAddress = QStringLiteral("Szeged"); }, "sze_1tet"},
        {[&] {
             // The line is attached straight to the saved invoice, because staging would put it
             // among the desk's new lines. The invoice has been marked as printed from the start,
             // yet that refusal appears only now: the check for at least one line comes before it.
             exec(Sql(QStringLiteral(
                          "INSERT INTO kv_szla_tetelek (a_tetel_fej_id, a_tetel_sorszam, a_tetel_tipus, "
                          "a_tetel_menny) VALUES (?, 1, 1, 1)"),
                      {printed}));
         },
         "sze_apsz"},
        {[&] {
             // Removing the print mark lets the save reach the fund checks. A fund needs both a
             // client and a member code, so sze_ep stays after the client alone is set. The
             // reverse, a client without a fund, gives sze_nep, and with neither of them the save
             // goes through.
             exec(Sql(QStringLiteral("UPDATE kv_szla_fej SET szla_ossz_print = 0 WHERE szla_id = ?"),
                      {printed}));
             h.fundId = fund;
         },
         "sze_ep"},
        {[&] { h.clientId = 7; }, "sze_ep"}, // the member code is missing too
        {[&] { h.fundId = 0; }, "sze_nep"},
        {[&] { h.clientId = 0; }, ""},
    };
    for (const Step& s : steps) {
        s.change();
        const SaveResult r = svc.SaveInvoice(printed, h);
        EXPECT_EQ(r.messageKey, QLatin1String(s.key));
        // An empty key has the terminating zero as its first character, so success is expected
        // just for the last step.
        EXPECT_EQ(r.ok, *s.key == 0) << r.error.toStdString();
    }
    // The last save rewrote the header with this desk's login and workstation.
    EXPECT_EQ(
        text(QStringLiteral("SELECT CONCAT(szla_kiall_login, '/', szla_workstation, '/', szla_vevo_cegnev) "
                            "FROM kv_szla_fej WHERE szla_id = ?"),
             {printed}),
        QStringLiteral("anna/pult1/Kovács Kft."));
}

// Re-saving has limits that depend on the stored invoice, not on the desk doing it. Club and
// number stay as first given, while type, payment mode, remark, login and workstation follow the
// latest save.
TEST_F(InvoiceTest, ASavedInvoiceChangesOnlyWhileUnprintedWithinItsSeriesAndKeepsItsClubAndNumber) {
    InvoiceService svc(*db, desk);
    const SaveResult first = saveOne(svc, addPass(), 0);
    ASSERT_TRUE(first.ok) << first.error.toStdString() << first.messageKey.toStdString();
    // This new type takes its numbers from series 1, like type 1. Changing between the two is
    // allowed since the number already given stays unique within that series.
    const int shared = insert(QStringLiteral("INSERT INTO kv_szla_tipus (tipus_nev, tipus_fizmod, "
                                             "tipus_sorszamoszto) VALUES ('Előleg', 1, 1)"));

    // Another desk of another club re-saves it: its club, lines and number stay.
    const DeskInfo other = deskOf(QStringLiteral("bela"), QStringLiteral("iroda"), 2);
    InvoiceService there(*db, other);
    InvoiceHeader h = header(shared, 6);
    h.remark = QStringLiteral("javítva");
    const SaveResult again = there.SaveInvoice(first.invoiceId, h);
    ASSERT_TRUE(again.ok) << again.error.toStdString() << again.messageKey.toStdString();
    // The fourth value is club 1, although the saving desk belongs to club 2. Taking the club from
    // the desk here would move number 1 into another club's sequence.
    EXPECT_EQ(text(QStringLiteral(
                       "SELECT CONCAT_WS('/', szla_tipus_id, szla_fiz_mod, szla_szam, kv_klubid, "
                       "szla_kiall_login, szla_workstation, szla_megj) FROM kv_szla_fej WHERE szla_id = ?"),
                   {first.invoiceId}),
              QStringLiteral("%1/6/1/1/bela/iroda/javítva").arg(shared));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_szla_tetelek WHERE a_tetel_fej_id = ?"),
                    {first.invoiceId}),
              1);

    // A type of another series would repeat a number of that series: refused, nothing written.
    const SaveResult other2 = there.SaveInvoice(first.invoiceId, header(2, 2));
    EXPECT_EQ(other2.messageKey, QStringLiteral("sze_sorv"));
    EXPECT_EQ(
        count(QStringLiteral("SELECT szla_tipus_id FROM kv_szla_fej WHERE szla_id = ?"), {first.invoiceId}),
        shared);

    // Printed elsewhere after the editor's check but before the save's unit: the unit refuses.
    exec(Sql(QStringLiteral("UPDATE kv_szla_fej SET szla_ossz_print = 0 WHERE szla_id = ?"),
             {first.invoiceId}));
    // A second connection plays the other desk. The mark is set when the service sends its locking
    // read of the header, so an earlier check has seen the invoice as unprinted and only a check
    // repeated under the lock can notice the change.
    auto printer = kvtest::OpenRoot();
    db->setStatementHook([&](DbConnection::HookPoint, const Sql& sql) {
        if (sql.text().contains(QLatin1String("for update")) &&
            sql.text().contains(QLatin1String("kv_szla_fej")))
            printer->run(Sql(QStringLiteral("UPDATE kv_szla_fej SET szla_ossz_print = 1 WHERE szla_id = ?"),
                             {first.invoiceId}));
        return false;
    });
    const SaveResult late = there.SaveInvoice(first.invoiceId, header(1, 1));
    // The hook refers to local variables of this test, so it is removed before they go out of
    // scope, and before the reads below.
    db->setStatementHook({});
    EXPECT_EQ(late.messageKey, QStringLiteral("sze_apsz"));
    // Payment mode 6 from the earlier re-save is still there; the refused header asked for 1.
    EXPECT_EQ(
        count(QStringLiteral("SELECT szla_fiz_mod FROM kv_szla_fej WHERE szla_id = ?"), {first.invoiceId}),
        6);
}

// One save has to change several tables together: the header, its lines, the marks on passes,
// buffet lines and sales, the number register and the counter of the series. Each is read back
// separately, since a missing one would leave an item open to a second invoice or a number without
// its record.
TEST_F(InvoiceTest, ASaveAttachesTheLinesMarksEveryItemAndSaleAndRecordsItsNumber) {
    InvoiceService svc(*db, desk);
    const int pass = addPass(), lineA = addSaleLine(), lineB = addSaleLine();
    // Two sales, and a line of the second sale that stays off the invoice.
    const int otherLine = insert(QStringLiteral("INSERT INTO kv_bufe (b_head, b_cikk) VALUES (?, ?)"),
                                 {headOf(lineB), product});
    ASSERT_TRUE(svc.AddPassLine(pass, 1).ok);
    ASSERT_TRUE(svc.AddBuffetLine(lineA, product, 1).ok);
    ASSERT_TRUE(svc.AddBuffetLine(lineB, product, 1).ok);
    InvoiceHeader h = header(2, 2);
    const int fund =
        insert(QStringLiteral("INSERT INTO kv_ep (ep_nev, ep_cim) VALUES ('Vitalitás', 'Pécs')"));
    h.fundId = fund;
    h.clientId = 12;
    h.memberCode = QStringLiteral("T-12");
    h.clientName = QStringLiteral("Kiss Anna");
    const SaveResult r = svc.SaveInvoice(0, h);
    ASSERT_TRUE(r.ok) << r.error.toStdString() << r.messageKey.toStdString();
    EXPECT_EQ(r.number, 1);
    // The staged lines themselves become the invoice's lines and keep their numbers 1 to 3, so the
    // desk is left with an empty list for the next invoice.
    EXPECT_EQ(staged(desk), QString());
    EXPECT_EQ(
        text(QStringLiteral("SELECT CONCAT_WS('/', szla_tipus_id, szla_fiz_mod, szla_epid, szla_szam, "
                            "szla_kelt, szla_vevo_id, szla_vevo_ugyfelkod, szla_kiall_login, kv_klubid) FROM "
                            "kv_szla_fej WHERE szla_id = ?"),
             {r.invoiceId}),
        QStringLiteral("2/2/%1/1/2026-03-02/12/T-12/anna/1").arg(fund));
    EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(a_tetel_sorszam ORDER BY a_tetel_sorszam) FROM "
                                  "kv_szla_tetelek WHERE a_tetel_fej_id = ?"),
                   {r.invoiceId}),
              QStringLiteral("1,2,3"));
    EXPECT_EQ(count(QStringLiteral("SELECT b_szamla FROM kv_berletek WHERE b_id = ?"), {pass}), r.invoiceId);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kv_bufe WHERE b_id IN (?, ?) AND b_szamla = ?"),
                    {lineA, lineB, r.invoiceId}),
              2);
    // Marking goes by the lines on the invoice, not by their sale. This line shares a sale with
    // one that was invoiced and must remain at 0, so that it can still be invoiced later, even
    // though the sale's head does get the mark.
    EXPECT_EQ(count(QStringLiteral("SELECT b_szamla FROM kv_bufe WHERE b_id = ?"), {otherLine}), 0);
    // Every sale of the invoice's lines is marked, not only the first.
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM kv_bufehead WHERE bh_id IN (?, ?) AND bh_szamla = ?"),
              {headOf(lineA), headOf(lineB), r.invoiceId}),
        2);
    EXPECT_EQ(text(QStringLiteral("SELECT CONCAT_WS('/', szla_sz_szam, szla_sz_sorszamtip, kv_klubid) FROM "
                                  "kv_szla_szam WHERE szla_sz_szla_id = ?"),
                   {r.invoiceId}),
              QStringLiteral("1/2/1"));
    // The counter holds the last number given, not the next one. After the first invoice of series
    // 2 in club 1 it is 1.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT szs_utolso FROM kv_szla_sorozat WHERE szs_sorszamtip = 2 AND kv_klubid = 1")),
              1);
}

// The link runs one way: issue to fulfilment to due, and the days also feed the due date. A change
// is never carried backwards, so editing a later date leaves the earlier ones as typed.
TEST_F(InvoiceTest, TheIssueDateLeadsTheFulfilmentDateWhichLeadsTheDueDate) {
    // The four texts are issue date, fulfilment date, due date and days, as they stand in the
    // editor. The second member names the field just edited, which decides how far the change is
    // carried.
    struct Case {
        InvoiceDateEdits before;
        InvoiceDateChange changed;
        InvoiceDateEdits after;
    };
    using C = InvoiceDateChange;
    const Case cases[] = {
        // A new issue date becomes the fulfilment date; the due date follows with the days.
        {{"20260302", "20260101", "20260101", "8"}, C::Issue, {"20260302", "20260302", "20260310", "8"}},
        // A fulfilment date moves the due date; the issue date stays.
        {{"20260302", "20260227", "20260302", "3"}, C::Fulfilment, {"20260302", "20260227", "20260302", "3"}},
        {{"20260302", "20260228", "", "1"}, C::Fulfilment, {"20260302", "20260228", "20260301", "1"}},
        // New days, counted from the fulfilment date; days that are no number count 0.
        {{"20260302", "20260305", "20260101", "30"}, C::Days, {"20260302", "20260305", "20260404", "30"}},
        {{"20260302", "20260305", "20260101", "x"}, C::Days, {"20260302", "20260305", "20260305", "x"}},
        // A date typed short is completed (day 1), a day beyond the month's end is its last day.
        {{"202603", "", "", "0"}, C::Issue, {"202603", "202603", "20260301", "0"}},
        {{"20260231", "", "", "0"}, C::Issue, {"20260231", "20260231", "20260228", "0"}},
        // A due date typed by hand stays until the fulfilment date or the days change.
        {{"20260302", "20260302", "20261224", "8"}, C::Due, {"20260302", "20260302", "20261224", "8"}},
        // No fulfilment date, no due date.
        {{"", "20260302", "20260310", "8"}, C::Issue, {"", "", "", "8"}},
    };
    for (const Case& c : cases) {
        // Copied dates keep the text as typed, while computed ones are written in full: 202603 is
        // copied unchanged to fulfilment, but the due date becomes 20260301. Counting crosses
        // month ends, so 27 February 2026 plus 3 days is 2 March.
        const InvoiceDateEdits got = LinkInvoiceDates(c.before, c.changed);
        EXPECT_EQ(got, c.after) << c.before.issue.toStdString() << " " << int(c.changed) << " -> "
                                << got.issue.toStdString() << "/" << got.fulfilment.toStdString() << "/"
                                << got.due.toStdString();
    }
    // Missing month and day both become 1. A month typed as 00 is not missing but wrong, so it
    // gives an invalid date, as empty text does.
    EXPECT_EQ(InvoiceDateOf(QStringLiteral("2026")), QDate(2026, 1, 1));
    EXPECT_FALSE(InvoiceDateOf(QStringLiteral("20260015")).isValid());
    EXPECT_FALSE(InvoiceDateOf(QString()).isValid());
}

} // namespace
