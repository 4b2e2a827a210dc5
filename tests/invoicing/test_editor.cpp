// The invoice editor driven as an operator drives it: opened by every selling screen and the reception
// desk with their lines, type, method, client, return pair and focus; its pickers, dates and calendar;
// a saved invoice with its number; F8, F2, F4 and F10; a loaded invoice naming its own club as seller.

#include "screenfixture.h"

#include "dbgrid.h"

#include <QCalendarWidget>
#include <QItemSelectionModel>
#include <algorithm>
#include <functional>

namespace {

using InvoiceEditorTest = InvoiceScreenTest;

// Puts a comma-separated list in text order and drops empty parts, so lists can be compared
// whatever order the lines were staged in: "2:9,1:5" becomes "1:5,2:9". The order is that of text,
// not of numbers ("1:10" before "1:9"), which does no harm as long as both sides of a comparison
// go through here.
QString sorted(const QString& list) {
    QStringList l = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::sort(l.begin(), l.end());
    return l.join(QLatin1Char(','));
}

// Driven by a table: each row of openings opens the editor in its own way, then one loop checks
// the same fields for all of them. The rows share one database and one editor, so the loop first
// dirties the editor, and an opening that leaves old data behind fails.
TEST_F(InvoiceEditorTest, EveryOpeningScreenStagesItsLinesAndSetsTheEditorUp) {
    TFR_szla* e = FR_szla;
    QWidget* desk = FindForm(QStringLiteral("FR_azon_ugyfelek"));
    const int cashPass = addPass();
    QList<int> cashLines, saleLines;
    // One sale with two items gives two line ids in cashLines. Lines are staged by item, not by
    // sale, so the cash desk opening expects both of them.
    const int cashSale = addSale({2, 1}, &cashLines);
    const int listed = addPass(), onInvoice = addPass();
    // Any b_szamla other than empty is enough to count as invoiced here; no invoice 99 is created.
    exec(QStringLiteral("UPDATE kv_berletek SET b_szamla = 99 WHERE b_id = ?"), {onInvoice});
    const int sale = addSale({3}, &saleLines);
    // The client's money rows at the desk: passes paid in cash, by card (invoiced already) and by a
    // health fund, and a buffet sale.
    const int deskCash = addPass(), deskCard = addPass(), deskFund = addPass();
    exec(QStringLiteral("UPDATE kv_berletek SET b_szamla = 5 WHERE b_id = ?"), {deskCard});
    // Four money rows for the same client, yet the desk openings below expect just deskCash and
    // deskFund. The card pass has its b_szamla set above, and the buffet sale is not among the
    // expected lines either.
    for (const auto& [type, source] :
         {std::pair{1, deskCash}, std::pair{9, deskCard}, std::pair{10, deskFund}, std::pair{2, sale}})
        exec(QStringLiteral(
                 "INSERT INTO kv_penz_info (pi_uid, pi_cash, pi_type, pi_okid) VALUES (?, 1000, ?, ?)"),
             {client, type, source});

    // Builds the opening of the reception desk for one pair of replies. The replies are captured
    // by value because the closure runs later, in the loop, when the argument is gone. They are
    // set just before Alt+S, in the order of the questions: {true, false} says yes to the health
    // fund and no to cash, which gives type 2 and method 2.
    auto atDesk = [&](QList<bool> replies) {
        return [this, replies] {
            F_Main->CurrentClientId = client;
            F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
            kvtest::processEvents();
            answers = replies;
            QTest::keyClick(F_Main, Qt::Key_S, Qt::AltModifier);
            QTest::qWait(200);
            kvtest::processEvents();
        };
    };
    // What one opening must leave behind. A type or method of 0 stands for an empty id field, not
    // for the text "0", and clientNamed tells whether the client's id and member code are filled
    // in.
    struct Opening {
        const char* name;
        std::function<void()> open;
        QString lines;
        QStringList questions;
        int type, method;
        bool clientNamed;
        QWidget *returnContent, *returnButtons, *focus;
        QString message; // the last message of the opening ("" none)
    };
    // The table is built in full before the first opening runs, so the expected ids and texts are
    // fixed here, while the lambdas act only when the loop calls them.
    const Opening openings[] = {
        {"cash desk F3",
         [&] {
             TFR_penztar* s = FR_penztar;
             s->AddPassCash(1, client, Money::fromInt(12700), QStringLiteral("-"), cashPass);
             s->AddBuffetCash(1, client, Money::fromInt(500), QStringLiteral("-"), cashSale);
             key(Qt::Key_F6, Qt::ShiftModifier);
             // Every row is selected so that F3 takes the pass and both buffet lines together,
             // three staged lines in all.
             s->dbg_ptetel->selectAll();
             key(Qt::Key_F3);
         },
         QStringLiteral("2:%1,2:%2,1:%3").arg(cashLines[0]).arg(cashLines[1]).arg(cashPass),
         {},
         0,
         0,
         false,
         FR_penztar,
         FR_penztarbutt,
         e->e_szla_tipname,
         QString()},
        {"pass list F3: the pass on an invoice already is refused, the other staged",
         [&] {
             FR_berletkezeles->OpenFor(client, 0, 0, false, false, false);
             kvtest::processEvents();
             // A failed ASSERT inside a lambda leaves only the lambda, not the test; the loop's
             // own check of ContentFrame comes after it.
             ASSERT_EQ(F_Main->ContentFrame, FR_berletkezeles);
             DataSet* q = FR_berletkezeles->berletQ;
             QItemSelectionModel* sel = FR_berletkezeles->dbg_berletek->selectionModel();
             sel->clearSelection();
             // The two passes are looked up by id, because the client has other passes from the
             // setup above. Select without Clear adds each row to the selection, so both stay
             // selected for F3.
             for (int r = 0; r < q->recordCount(); ++r)
                 if (q->valueAt(r, QStringLiteral("b_id")).toInt() == listed ||
                     q->valueAt(r, QStringLiteral("b_id")).toInt() == onInvoice)
                     sel->select(FR_berletkezeles->dbg_berletek->model()->index(r, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
             key(Qt::Key_F3);
         },
         QStringLiteral("1:%1").arg(listed),
         {},
         0,
         0,
         false,
         FR_berletkezeles,
         FR_berletkezelesbutt,
         e->e_szla_tipname,
         text("szla_ber")},
        {"sales list F3",
         [&] {
             F_Main->ShowFrames(FR_bufelista, FR_bufelista_butt);
             kvtest::processEvents();
             FR_bufelista->ShowSale(sale);
             FR_bufelista->dbg_bl->selectionModel()->clearSelection();
             // ShowSale moves the data set to the sale; the grid's selection is then set to that
             // same record, so that F3 works on this one line.
             FR_bufelista->dbg_bl->selectRow(FR_bufelista->blQ->recNo());
             key(Qt::Key_F3);
         },
         QStringLiteral("2:%1").arg(saleLines[0]),
         {},
         0,
         0,
         false,
         FR_bufelista,
         FR_bufelista_butt,
         e->e_szla_tipname,
         QString()},
        {"desk, health fund, not in cash",
         atDesk({true, false}),
         QStringLiteral("1:%1,1:%2").arg(deskCash).arg(deskFund),
         {text("epszla"), text("kpfiz")},
         2,
         2,
         true,
         desk,
         nullptr,
         e->e_epname,
         QString()},
        {"desk, health fund, in cash",
         atDesk({true, true}),
         QStringLiteral("1:%1,1:%2").arg(deskCash).arg(deskFund),
         {text("epszla"), text("kpfiz")},
         2,
         1,
         true,
         desk,
         nullptr,
         e->e_epname,
         QString()},
        {"desk, ordinary, in cash",
         atDesk({false, true}),
         QStringLiteral("1:%1,1:%2").arg(deskCash).arg(deskFund),
         {text("epszla"), text("kpfiz")},
         1,
         1,
         false,
         desk,
         nullptr,
         e->e_vevo,
         QString()},
        {"desk, ordinary, not in cash",
         atDesk({false, false}),
         QStringLiteral("1:%1,1:%2").arg(deskCash).arg(deskFund),
         {text("epszla"), text("kpfiz")},
         1,
         6,
         false,
         desk,
         nullptr,
         e->e_vevo,
         QString()},
    };
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.name);
        // Another invoice was being made: the opening starts a new one.
        e->e_vevo->setText(QStringLiteral("előző vevő"));
        // A leftover staged line of the same login and workstation, with a code that no opening
        // expects. If the opening did not remove it, it would turn up in staged() and break the
        // comparison with o.lines.
        exec(QStringLiteral(
                 "INSERT INTO kv_szla_tetelek (a_tetel_sorszam, a_tetel_kod, a_tetel_tipus, a_tetel_login, "
                 "a_tetel_workstation, kv_klubid) VALUES (1, 424242, 1, ?, 'pult1', 1)"),
             {F_Main->LoginName});
        // Questions and messages of the previous opening are dropped, so that what is compared
        // below comes from this one alone.
        asked.clear();
        env->resetMessageLine();
        o.open();
        // Fatal, unlike the checks after it: if the editor is not on screen, they would read
        // fields that this opening never set.
        ASSERT_EQ(F_Main->ContentFrame, e);
        EXPECT_EQ(F_Main->ButtonFrame, FR_szla_butt);
        EXPECT_EQ(sorted(staged()), sorted(o.lines));
        EXPECT_EQ(asked, o.questions);
        EXPECT_EQ(e->e_szla_tipid->text(), o.type ? QString::number(o.type) : QString());
        EXPECT_EQ(e->e_szla_fmid->text(), o.method ? QString::number(o.method) : QString());
        EXPECT_EQ(e->e_ugyfelid->text(), o.clientNamed ? QString::number(client) : QString());
        EXPECT_EQ(e->e_tagkod->text(), o.clientNamed ? QStringLiteral("EP-17") : QString());
        // Empty although a buyer was typed at the top of the loop, which shows that the header was
        // reset as well as the lines.
        EXPECT_EQ(e->e_vevo->text(), QString());
        EXPECT_EQ(e->ReturnFrame, o.returnContent);
        EXPECT_EQ(e->ReturnButtonFrame, o.returnButtons);
        EXPECT_EQ(QApplication::focusWidget(), o.focus);
        // Only the beginning is compared, so the message may go on after the fixed text. An
        // opening with an empty message is not checked here.
        if (!o.message.isEmpty()) {
            EXPECT_TRUE(lastMessage().second.startsWith(o.message)) << lastMessage().second.toStdString();
        }
        // The number of lines is the commas plus one: "2:a,2:b,1:c" has two commas and three
        // lines. This holds because no opening in the table expects an empty list.
        EXPECT_EQ(e->tetelQ->recordCount(), int(o.lines.count(QLatin1Char(',')) + 1));
        // F10 goes back to the opening screen.
        key(Qt::Key_F10);
        EXPECT_EQ(F_Main->ContentFrame, o.returnContent);
    }

    // The health funds' F6 shows the editor as it stands.
    F_Main->ShowFrames(FR_egeszsegpenztar, FR_egeszsegpenztar_butt);
    kvtest::processEvents();
    key(Qt::Key_F6);
    EXPECT_EQ(F_Main->ContentFrame, e);
    EXPECT_EQ(F_Main->ButtonFrame, FR_szla_butt);
}

// Follows one invoice from the pickers to the saved row, then a second one that is refused. The
// steps build on each other: the type brings a method, the second method replaces it, and the fund
// and the client picked afterwards are what the saved row must contain.
TEST_F(InvoiceEditorTest, ThePickersFillTheHeaderAFundLocksTheBuyerAndF1SavesWithTheNextNumber) {
    TFR_szla* e = FR_szla;
    const int pass = addPass();
    InvoiceHooks().addPassLine(pass, 1);
    showEditor();
    EXPECT_EQ(QApplication::focusWidget(), e->e_szla_tipname);
    EXPECT_EQ(e->e_elado_nev->text(), QStringLiteral("Lendület Sport Kft."));
    EXPECT_EQ(e->e_szamlaszam->text(), QStringLiteral("11700000-1"));
    // One pass of 10,000 net with 27 % VAT: 12,700. The thousands are separated by a no-break
    // space, so a plain space in the expected text would not match.
    EXPECT_EQ(e->st_bruttosum->text(), QString::fromUtf8("12\u00a0700"));

    // The type brings its payment method, days and a preview of the number.
    pick(e->e_szla_tipname, QStringLiteral("Eg"));
    EXPECT_EQ(e->e_szla_tipid->text(), QStringLiteral("2"));
    EXPECT_EQ(e->e_szla_fmid->text(), QStringLiteral("2"));
    EXPECT_EQ(e->e_szla_fmname->text(), text("fizm_epkartya"));
    EXPECT_EQ(e->e_szla_szam->text(), QStringLiteral("1"));
    EXPECT_EQ(e->NumberingSeries, 2);
    // Another method, with days of its own.
    exec(QStringLiteral("UPDATE kv_fiz_mod SET fiz_hatido = 8 WHERE fiz_id = 1"));
    // The row was changed behind the program's back, so the payment methods are loaded again
    // before one is picked.
    FR_fizmod->LoadPaymentModes();
    // The type has already put a method's name here; it is emptied so that the typed letter stands
    // alone.
    e->e_szla_fmname->clear();
    pick(e->e_szla_fmname, QStringLiteral("K"));
    ASSERT_EQ(e->e_szla_fmid->text(), QStringLiteral("1")) << e->e_szla_fmname->text().toStdString();
    EXPECT_EQ(e->e_szla_fmname->text(), text("fizm_kp"));
    EXPECT_EQ(e->e_fiz_napok->text(), QStringLiteral("8"));
    EXPECT_EQ(e->e_szla_fizhat->text(), Clock::today().addDays(8).toString(QStringLiteral("yyyyMMdd")));

    // A fund fills the buyer from its data and locks it; the focus goes to the client.
    e->e_vevo->setText(QStringLiteral("Kézzel írt"));
    pick(e->e_epname, QStringLiteral("Vit"));
    EXPECT_EQ(e->e_epid->text(), QString::number(fund));
    EXPECT_EQ(e->e_vevo->text(), QStringLiteral("Vitalitás Pénztár"));
    EXPECT_EQ(e->e_vevo_cim->text(), QStringLiteral("Pécs, Rákóczi út 3."));
    EXPECT_EQ(e->e_vevo_szlsz->text(), QStringLiteral("10400000-5"));
    EXPECT_FALSE(e->e_vevo->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), e->e_ugyfelname);
    // The client brings his member code; the focus goes to the fund.
    pick(e->e_ugyfelname, QStringLiteral("Kiss"));
    EXPECT_EQ(e->e_ugyfelid->text(), QString::number(client));
    EXPECT_EQ(e->e_tagkod->text(), QStringLiteral("EP-17"));
    EXPECT_EQ(QApplication::focusWidget(), e->e_epname);

    key(Qt::Key_F1);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("szla_sav")));
    ASSERT_NE(e->InvoiceId, 0);
    EXPECT_EQ(e->e_szla_szam->text(), QStringLiteral("1"));
    // One string compares all the header fields at once. CONCAT_WS leaves out NULL values, so a
    // field that was not saved makes the string shorter and the comparison fails.
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT_WS('/', szla_tipus_id, szla_fiz_mod, szla_epid, szla_vevo_id, "
                             "szla_vevo_ugyfelkod, szla_vevo_cegnev, szla_hat - szla_telj) FROM kv_szla_fej "
                             "WHERE szla_id = ?"),
              {e->InvoiceId}),
        QStringLiteral("2/1/%1/%2/EP-17/Vitalitás Pénztár/8").arg(fund).arg(client));
    // The line now belongs to the saved invoice and is staged no more, while the editor goes on
    // showing it as the invoice's own line.
    EXPECT_EQ(staged(), QString());
    EXPECT_EQ(e->tetelQ->recordCount(), 1);

    // The fund taken away: the buyer may be typed again, and a client without a fund is refused.
    key(Qt::Key_F4);
    // A new pass, as the first one is on the invoice just saved.
    InvoiceHooks().addPassLine(addPass(), 1);
    showEditor();
    pick(e->e_szla_tipname, QStringLiteral("Sz"));
    ASSERT_EQ(e->e_szla_tipid->text(), QStringLiteral("1"));
    pick(e->e_epname, QStringLiteral("Vit"));
    e->e_epname->setFocus();
    QTest::keyClick(e->e_epname, Qt::Key_Delete);
    // Delete in the picker sets the id to "0" rather than emptying it. The buyer fields are
    // unlocked but keep the fund's text until something else is typed.
    EXPECT_EQ(e->e_epid->text(), QStringLiteral("0"));
    EXPECT_TRUE(e->e_vevo->isEnabled());
    EXPECT_EQ(e->e_vevo->text(), QStringLiteral("Vitalitás Pénztár"));
    pick(e->e_ugyfelname, QStringLiteral("Kiss"));
    type(e->e_vevo, QStringLiteral("Kiss Anna"));
    key(Qt::Key_F1);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("sze_nep")));
    // The refused save changes nothing: there is still no invoice, and the line stays staged. Each
    // staged line has one colon, so counting colons counts lines.
    EXPECT_EQ(e->InvoiceId, 0);
    EXPECT_EQ(staged().count(QLatin1Char(':')), 1);
}

TEST_F(InvoiceEditorTest, TheDatesFollowEachOtherAndTheCalendarFillsItsTarget) {
    TFR_szla* e = FR_szla;
    showEditor();
    // The days are typed before the issue date, so that the date has something to add: 2 March
    // plus 8 days gives 10 March as the due date, and the fulfilment date takes over the issue
    // date.
    type(e->e_fiz_napok, QStringLiteral("8"));
    type(e->e_szla_kelte, QStringLiteral("20260302"));
    EXPECT_EQ(e->e_szla_kelteok->text(), QStringLiteral("2026. 03. 02."));
    EXPECT_EQ(e->e_szla_telj->text(), QStringLiteral("20260302"));
    EXPECT_EQ(e->e_szla_fizhat->text(), QStringLiteral("20260310"));
    EXPECT_EQ(e->e_szla_fizhatok->text(), QStringLiteral("2026. 03. 10."));
    // A due date typed by hand stays while the issue date is not changed.
    type(e->e_szla_fizhat, QStringLiteral("20261224"));
    EXPECT_EQ(e->e_szla_fizhatok->text(), QStringLiteral("2026. 12. 24."));

    // The calendar of the fulfilment date: shown beside its button, a double click writes the date.
    QTest::mouseClick(e->sb_szla_telj, Qt::LeftButton);
    ASSERT_TRUE(e->mc->isVisible());
    EXPECT_EQ(e->CalendarTarget, 1);
    // The button's position is translated into the editor's coordinates, 40 pixels to the right of
    // its left edge, because the calendar is placed relative to the editor.
    EXPECT_EQ(e->mc->pos(), e->sb_szla_telj->mapTo(e, QPoint(40, 0)));
    e->mc->setSelectedDate(QDate(2026, 4, 1));
    e->mc->setFocus();
    // Setting the date only selects it; Return is what activates it, as a double click does. The
    // key goes to whichever widget has the focus, since the calendar passes the focus on to a view
    // inside it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(e->mc->isVisible());
    EXPECT_EQ(e->e_szla_telj->text(), QStringLiteral("20260401"));
    EXPECT_EQ(e->e_szla_teljok->text(), QStringLiteral("2026. 04. 01."));
    // The due date is counted from the fulfilment date: 1 April plus 8 days. The new date replaces
    // the 24 December typed by hand, and the issue date is not touched.
    EXPECT_EQ(e->e_szla_fizhat->text(), QStringLiteral("20260409"));
    EXPECT_EQ(e->e_szla_kelte->text(), QStringLiteral("20260302"));

    // An emptied issue date is no date: the save refuses it after the type and the method.
    InvoiceHooks().addPassLine(addPass(), 1);
    InvoiceHooks().setInvoiceType(1);
    e->e_szla_kelte->clear();
    EXPECT_EQ(e->e_szla_kelteok->text(), QString());
    key(Qt::Key_F1);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("sze_kelt")));
}

TEST_F(InvoiceEditorTest, F8DeletesTheSelectedStagedLineF2SavesWithoutPrintingAndALoadedInvoiceNamesItsClub) {
    TFR_szla* e = FR_szla;
    const int passes[] = {addPass(), addPass(), addPass()};
    for (int p : passes)
        InvoiceHooks().addPassLine(p, 1);
    showEditor();
    ASSERT_EQ(e->tetelQ->recordCount(), 3);
    // Positions count from 0, so this is the second line, the one of passes[1].
    e->tetelQ->moveTo(1);
    key(Qt::Key_F8);
    // Compared without sorting, so the remaining lines must also keep their order. The net total
    // below is two passes at 10,000 each.
    EXPECT_EQ(staged(), QStringLiteral("1:%1,1:%2").arg(passes[0]).arg(passes[2]));
    EXPECT_EQ(e->tetelQ->recordCount(), 2);
    EXPECT_EQ(e->st_nettosum->text(), QString::fromUtf8("20\u00a0000"));

    InvoiceHooks().setInvoiceType(1);
    type(e->e_vevo, QStringLiteral("Kovacs Kft."));
    type(e->e_vevo_cim, QStringLiteral("Szeged"));
    // No invoice form is set: saved, not printed.
    F_Main->InvoiceFormKind = -1;
    key(Qt::Key_F2);
    const auto messages = env->messages();
    // Guards the index size() - 2 below. The save reports its success first, and the missing form
    // is reported after it, so a failed print does not undo the save.
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages[messages.size() - 2], std::make_pair(1, text("szla_sav")));
    EXPECT_EQ(messages.last(), std::make_pair(0, text("szla_nyform")));
    const int saved = e->InvoiceId;
    ASSERT_NE(saved, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT szla_ossz_print FROM kv_szla_fej WHERE szla_id = ?"), {saved}),
              QStringLiteral("0"));
    // The deleted line leaves a gap: the others keep the numbers 1 and 3 they were staged with and
    // are not renumbered by the save.
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(a_tetel_sorszam ORDER BY a_tetel_sorszam) FROM "
                                   "kv_szla_tetelek WHERE a_tetel_fej_id = ?"),
                    {saved}),
              QStringLiteral("1,3"));
    // F8 leaves a saved invoice's lines alone.
    key(Qt::Key_F8);
    EXPECT_EQ(e->tetelQ->recordCount(), 2);

    // An invoice of the other club, loaded here: its own seller, number and buyer.
    DeskInfo branch = CurrentDesk();
    branch.clubId = 2;
    InvoiceService there(*F_Main->DB, branch);
    ASSERT_TRUE(there.AddPassLine(addPass(), 1).ok);
    InvoiceHeader h;
    h.typeId = 1;
    h.paymentMode = 1;
    h.issue = h.fulfilment = h.due = QDate(2026, 3, 2);
    h.buyerName = QStringLiteral("Győri Bt.");
    h.buyerAddress = QStringLiteral("Győr");
    const SaveResult r = there.SaveInvoice(0, h);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The id has to be set before the editor is shown, because showing it is what loads the
    // invoice.
    e->InvoiceId = r.invoiceId;
    showEditor();
    EXPECT_EQ(e->e_elado_nev->text(), QStringLiteral("Lendület Fiók Kft."));
    EXPECT_EQ(e->e_elado_cim->text(), QStringLiteral("Győr, Híd utca 2."));
    EXPECT_EQ(e->e_elado_adoszam->text(), QStringLiteral("87654321-2-08"));
    // This club's first number, although an invoice of the same type was saved for club 1 above:
    // each club counts for itself.
    EXPECT_EQ(e->e_szla_szam->text(), QStringLiteral("1"));
    EXPECT_EQ(e->e_peldany->text(), QStringLiteral("0"));
    EXPECT_EQ(e->e_vevo->text(), QStringLiteral("Győri Bt."));
    EXPECT_EQ(e->e_szla_kelteok->text(), QStringLiteral("2026. 03. 02."));
    EXPECT_EQ(e->e_szla_tipname->text(), text("szlt_normal"));

    // F4: a new invoice of this desk, its seller this workstation's club.
    key(Qt::Key_F4);
    // Nothing of the loaded invoice may remain, above all not its seller. The list of lines is
    // empty because the two staged lines went into the invoice saved earlier.
    EXPECT_EQ(e->InvoiceId, 0);
    EXPECT_EQ(e->e_elado_nev->text(), QStringLiteral("Lendület Sport Kft."));
    EXPECT_EQ(e->e_vevo->text(), QString());
    EXPECT_EQ(e->tetelQ->recordCount(), 0);
    EXPECT_EQ(e->e_szla_kelte->text(), Clock::today().toString(QStringLiteral("yyyyMMdd")));
}

} // namespace
