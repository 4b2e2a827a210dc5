// The invoice list driven as an operator drives it: its filters, the colours of reversed and storno
// invoices, F3 into the editor, copies and storno invoices through F5 and F8 with their questions, a
// storno refused when another desk reversed the invoice meanwhile, and the way there from the editor.

#include "screenfixture.h"

#include "dbgrid.h"
#include "pdfcopies.h"
#include "printszla.h"
#include "szlamuv.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QRegularExpression>

namespace {

class InvoiceListTest : public InvoiceScreenTest {
protected:
    // A header written as a plain row, with one line of a pass at 10,000 net and 27 % VAT: its id.
    int addInvoice(int number, int type, int method, int daysAgo, int club = 1) {
        const int id =
            exec(QStringLiteral(
                     "INSERT INTO kv_szla_fej (szla_tipus_id, szla_fiz_mod, szla_szam, szla_kelt, szla_telj, "
                     "szla_hat, szla_vevo_cegnev, szla_vevo_ugyfelcim, szla_kiall_login, kv_klubid) VALUES "
                     "(?, ?, ?, ?, ?, ?, ?, 'Szeged', 'anna', ?)"),
                 {type, method, number, Clock::today().addDays(-daysAgo), Clock::today().addDays(-daysAgo),
                  Clock::today().addDays(-daysAgo), QStringLiteral("Vevő %1").arg(number), club});
        const int pass = addPass();
        exec(QStringLiteral(
                 "INSERT INTO kv_szla_tetelek (a_tetel_fej_id, a_tetel_sorszam, a_tetel_kod, a_tetel_tipus, "
                 "a_tetel_menny, a_tetel_afa, a_tetel_ear_netto, kv_klubid) VALUES (?, 1, ?, 1, 1, 0.27, "
                 "10000, ?)"),
             {id, pass, club});
        exec(QStringLiteral("UPDATE kv_berletek SET b_szamla = ? WHERE b_id = ?"), {id, pass});
        return id;
    }
    void showList() {
        F_Main->ShowFrames(FR_szlamuv, FR_szlamuv_butt);
        kvtest::processEvents();
        env->resetMessageLine();
    }
    // The numbers the list shows, in its order.
    static QList<int> listed() {
        QList<int> n;
        DataSet* q = FR_szlamuv->szlaQ;
        for (int r = 0; q->isOpen() && r < q->recordCount(); ++r)
            n << q->valueAt(r, QStringLiteral("szla_szam")).toInt();
        return n;
    }
    static void selectInvoice(int id) {
        DataSet* q = FR_szlamuv->szlaQ;
        ASSERT_TRUE(q->locate(QStringLiteral("szla_id"), id)) << id;
        FR_szlamuv->dbg_szla->selectRow(q->recNo());
        kvtest::processEvents();
    }
    // The colour a row is painted in (in its type's cell, right of the text).
    static QColor rowColour(int id) {
        DbGrid* g = FR_szlamuv->dbg_szla;
        const int row = FR_szlamuv->szlaQ->find(QStringLiteral("szla_id"), id);
        const QRect cell = g->visualRect(g->model()->index(row, 1));
        return g->viewport()->grab().toImage().pixelColor(QPoint(cell.right() - 3, cell.center().y()));
    }
};

TEST_F(InvoiceListTest, TheFiltersNarrowTheListOfEveryClubAndShowingItTicksTheDateBoxAgain) {
    TFR_szlamuv* s = FR_szlamuv;
    const int a = addInvoice(12, 1, 1, 0), b = addInvoice(112, 2, 2, 40), c = addInvoice(120, 1, 6, 1),
              d = addInvoice(1234, 1, 1, 0), e = addInvoice(5, 1, 1, 0), f = addInvoice(7, 2, 2, 0, 2);
    (void)b, (void)c, (void)f;
    exec(QStringLiteral("UPDATE kv_szla_fej SET szla_allapot = 2, szla_kovetkezmeny = ? WHERE szla_id = ?"),
         {e, d});
    exec(QStringLiteral("UPDATE kv_szla_fej SET szla_allapot = 1, szla_elozmeny = ? WHERE szla_id = ?"),
         {d, e});
    exec(QStringLiteral(
             "INSERT INTO kv_szla_tetelek (a_tetel_fej_id, a_tetel_sorszam, a_tetel_kod, a_tetel_tipus, "
             "a_tetel_menny, a_tetel_afa, a_tetel_ear_netto) VALUES (?, 2, 0, 2, 3, 0.27, 100.5)"),
         {a});
    showList();
    ASSERT_TRUE(s->cb_date_filter->isChecked());
    EXPECT_EQ(listed(), QList<int>({1234, 12, 7, 5}));
    // The gross total is the rounded sum of the unrounded lines: 12,700 + 3 x 127.635.
    s->szlaQ->locate(QStringLiteral("szla_id"), a);
    EXPECT_EQ(s->szlaQ->str(QStringLiteral("brutto")), QStringLiteral("13083"));
    EXPECT_EQ(s->szlaQ->str(QStringLiteral("tipus_nev")), text("szlt_normal"));

    struct Case {
        const char* name;
        bool dates;
        int fromDaysAgo, toDaysAgo;
        const char* type;   // typed into the type picker; nullptr: none
        const char* method; // typed into the method picker
        const char* number;
        QList<int> numbers;
    };
    const Case cases[] = {
        {"today", true, 0, 0, nullptr, nullptr, "", {1234, 12, 7, 5}},
        {"yesterday and today", true, 1, 0, nullptr, nullptr, "", {1234, 120, 12, 7, 5}},
        {"every date", false, 0, 0, nullptr, nullptr, "", {1234, 120, 112, 12, 7, 5}},
        {"every date, health fund type", false, 0, 0, "Eg", nullptr, "", {112, 7}},
        {"every date, cash", false, 0, 0, nullptr, "K", "", {1234, 12, 5}},
        {"every date, number 12", false, 0, 0, nullptr, nullptr, "12", {1234, 120, 112, 12}},
        {"today, ordinary, number 12", true, 0, 0, "Sz", nullptr, "12", {1234, 12}},
        {"a week, not a number", true, 7, 0, nullptr, nullptr, "x1", {1234, 120, 12, 7, 5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Delete in a picker empties it and sets its id to 0.
        for (QLineEdit* name : {s->e_szlam_tipname, s->e_szlam_fmname}) {
            name->setFocus();
            QTest::keyClick(name, Qt::Key_Delete);
        }
        EXPECT_EQ(s->e_szlam_tipid->text(), QStringLiteral("0"));
        s->dt_kelt_tol->setDate(Clock::today().addDays(-k.fromDaysAgo));
        s->dt_kelt_ig->setDate(Clock::today().addDays(-k.toDaysAgo));
        if (s->cb_date_filter->isChecked() != k.dates)
            QTest::mouseClick(s->cb_date_filter, Qt::LeftButton, {},
                              QPoint(5, s->cb_date_filter->height() / 2));
        if (k.type)
            pick(s->e_szlam_tipname, QString::fromUtf8(k.type));
        if (k.method)
            pick(s->e_szlam_fmname, QString::fromUtf8(k.method));
        type(s->e_szlsz_filter, QString::fromUtf8(k.number));
        QTest::keyClick(s->e_szlsz_filter, Qt::Key_Return);
        kvtest::processEvents();
        EXPECT_EQ(listed(), k.numbers);
        EXPECT_EQ(s->l_szla_recnum->text(), QString::number(k.numbers.size()));
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^\\d+\\.\\d{3} s$")).match(s->l_szla_delay->text()).hasMatch())
            << s->l_szla_delay->text().toStdString();
    }
    // The refresh button reads the list again.
    type(s->e_szlsz_filter, QString());
    s->dt_kelt_tol->setDate(Clock::today());
    addInvoice(99, 1, 1, 0);
    QTest::mouseClick(s->sb_kelt_fresh, Qt::LeftButton);
    EXPECT_EQ(listed(), QList<int>({1234, 99, 12, 7, 5}));

    // Unticked, and the screen shown again: ticked, and the list of the dates once more.
    QTest::mouseClick(s->cb_date_filter, Qt::LeftButton, {}, QPoint(5, s->cb_date_filter->height() / 2));
    ASSERT_FALSE(s->cb_date_filter->isChecked());
    EXPECT_EQ(listed(), QList<int>({1234, 120, 112, 99, 12, 7, 5}));
    F_Main->ShowFrames(FR_szla, FR_szla_butt);
    kvtest::processEvents();
    showList();
    EXPECT_TRUE(s->cb_date_filter->isChecked());
    EXPECT_EQ(listed(), QList<int>({1234, 99, 12, 7, 5}));
    EXPECT_EQ(QApplication::focusWidget(), s->dbg_szla);

    // Storno invoices on red, reversed ones on yellow; darker on the selected row; others as the grid is.
    selectInvoice(a);
    EXPECT_EQ(rowColour(e), QColor(255, 0, 0));
    EXPECT_EQ(rowColour(d), QColor(255, 255, 0));
    selectInvoice(e);
    EXPECT_EQ(rowColour(e), QColor(128, 0, 0));
    selectInvoice(d);
    EXPECT_EQ(rowColour(d), QColor(160, 120, 0));
    const QColor plain = rowColour(a);
    EXPECT_NE(plain, QColor(255, 0, 0));
    EXPECT_NE(plain, QColor(255, 255, 0));
}

TEST_F(InvoiceListTest, F3LoadsF5CopiesAndF8ReversesAfterTheirQuestionsAndTheEditorsF11ShowsTheList) {
    TFR_szlamuv* s = FR_szlamuv;
    TFR_szla* e = FR_szla;
    const int ordinary = addInvoice(3, 1, 1, 0), other = addInvoice(4, 1, 1, 0);
    const int reversed = addInvoice(1, 1, 1, 0), storno = addInvoice(2, 1, 1, 0);
    exec(QStringLiteral("UPDATE kv_szla_fej SET szla_allapot = 2, szla_kovetkezmeny = ? WHERE szla_id = ?"),
         {storno, reversed});
    exec(QStringLiteral("UPDATE kv_szla_fej SET szla_allapot = 1, szla_elozmeny = ? WHERE szla_id = ?"),
         {reversed, storno});
    exec(QStringLiteral(
        "INSERT INTO kv_szla_szam (szla_sz_szam, szla_sz_sorszamtip, kv_klubid) VALUES (1, 1, 1), "
        "(2, 1, 1), (3, 1, 1), (4, 1, 1)"));

    // The editor's F11 shows the list; F3 loads the selected invoice, and F10 comes back.
    showEditor();
    key(Qt::Key_F11);
    ASSERT_EQ(F_Main->ContentFrame, s);
    EXPECT_EQ(F_Main->ButtonFrame, FR_szlamuv_butt);
    ASSERT_EQ(listed(), QList<int>({4, 3, 2, 1}));
    selectInvoice(storno);
    key(Qt::Key_F3);
    ASSERT_EQ(F_Main->ContentFrame, e);
    EXPECT_EQ(e->InvoiceId, storno);
    EXPECT_EQ(e->e_szla_szam->text(), QStringLiteral("2"));
    EXPECT_EQ(e->e_vevo->text(), QStringLiteral("Vevő 2"));
    key(Qt::Key_F10);
    ASSERT_EQ(F_Main->ContentFrame, s);

    // F8 on a linked invoice asks nothing and does nothing.
    asked.clear();
    selectInvoice(reversed);
    key(Qt::Key_F8);
    selectInvoice(storno);
    key(Qt::Key_F8);
    EXPECT_TRUE(asked.isEmpty());
    // Answered no: nothing either.
    selectInvoice(ordinary);
    answers = {false, false};
    key(Qt::Key_F8);
    key(Qt::Key_F5);
    EXPECT_EQ(asked, QStringList({text("str_szla"), text("cpy_szla")}));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_szla_fej")), QStringLiteral("4"));

    // F8 answered yes: the storno invoice is made and shown in the editor, the list marks both.
    asked.clear();
    answers = {true};
    key(Qt::Key_F8);
    EXPECT_EQ(asked, QStringList({text("str_szla")}));
    ASSERT_EQ(F_Main->ContentFrame, e);
    const int made = e->InvoiceId;
    EXPECT_NE(made, ordinary);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("szstr_ok")));
    EXPECT_EQ(e->e_szla_szam->text(), QStringLiteral("5"));
    EXPECT_EQ(e->st_bruttosum->text(), QString::fromUtf8("-12\u00a0700"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT(szla_allapot, '/', szla_kovetkezmeny) FROM kv_szla_fej WHERE "
                             "szla_id = ?"),
              {ordinary}),
        QStringLiteral("2/%1").arg(made));
    // Printed (F2), the storno invoice says what it reverses and its total in words begins with the minus.
    PdfCopies pdf;
    InvoiceDeviceOverride() = pdf.device();
    F_Main->InvoiceFormKind = 0;
    F_Main->WriteSetting(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK"), QStringLiteral("0"));
    key(Qt::Key_F2);
    InvoiceDeviceOverride() = {};
    ASSERT_EQ(pdf.count(), 2);
    const QString printed = pdf.text(0);
    for (const QString& expected :
         {text("storno"), text("elozmeny") + QStringLiteral("3"), QStringLiteral("-12700"),
          QStringLiteral("mínusz tizenkétezerhétszáz forint")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
    ASSERT_EQ(F_Main->ContentFrame, s);
    showEditor();
    key(Qt::Key_F10);
    ASSERT_EQ(F_Main->ContentFrame, s);
    EXPECT_EQ(listed(), QList<int>({5, 4, 3, 2, 1}));
    EXPECT_EQ(rowColour(ordinary), QColor(255, 255, 0));

    // F5: a copy of the other invoice, shown in the editor.
    selectInvoice(other);
    env->resetMessageLine();
    key(Qt::Key_F5);
    ASSERT_EQ(F_Main->ContentFrame, e);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("szcpy_ok")));
    EXPECT_EQ(e->e_szla_szam->text(), QStringLiteral("6"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT szla_elozmeny FROM kv_szla_fej WHERE szla_id = ?"), {e->InvoiceId}),
        QString::number(other));

    // The list still shows the copied invoice without links: another desk reverses it meanwhile; F8 here
    // is refused and makes nothing.
    key(Qt::Key_F11);
    ASSERT_EQ(F_Main->ContentFrame, s);
    const int third = addInvoice(7, 1, 1, 0);
    QTest::mouseClick(s->sb_kelt_fresh, Qt::LeftButton);
    selectInvoice(third);
    {
        auto conn = kvtest::OpenRoot();
        DeskInfo elsewhere = CurrentDesk();
        elsewhere.workstation = QStringLiteral("pult2");
        ASSERT_TRUE(InvoiceService(*conn, elsewhere).CopyInvoice(third, -1).ok);
    }
    env->resetMessageLine();
    answers = {true};
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("szla_strnem")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_szla_fej WHERE szla_elozmeny = ?"), {third}),
              QStringLiteral("1"));
    EXPECT_EQ(F_Main->ContentFrame, s);
}

} // namespace
