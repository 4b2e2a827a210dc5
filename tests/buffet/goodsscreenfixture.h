/*
 * Brings the goods screens into one known state for each test and plays the operator's part. SetUp
 * builds on the base fixture, keeps the ids of the new rows in the members and points the
 * workstation at register 1 and the buffet store. A test then books stock through stockUp, opens a
 * screen pair with showModule and creates an Operator before a step that raises a dialog. TearDown
 * closes the goods data sets before it hands over to the base.
 */
#pragma once

// The goods receipt, stocktaking and transfer screens driven as an operator drives them: the buffet
// screens' fixture with the goods texts, two stores (the workstation's is the buffet), three counted
// products, the workstation's register 1 open and register 2 closed, the operator's login linked to a
// client, and every print preview written to a PDF file of the test's folder.

#include "screenfixture.h"

#include "bevtelezes.h"
#include "preview.h"
#include "pzaras.h"
#include "report.h"
#include "reporttesting.h"
#include "standolas.h"
#include "standuj.h"
#include "stockcheck.h"
#include "termekmozgas.h"

#include <QTableWidget>

class GoodsScreenTest : public BuffetScreenTest {
protected:
    // The base goes first because it empties the product, group and store tables that this part
    // fills again.
    void SetUp() override {
        BuffetScreenTest::SetUp();
        // Shared by the tests of one process, so the seed files run once. A failed ASSERT leaves
        // SetUp before the flag is set, and the next test starts again with the first file.
        static bool seeded = false;
        if (!seeded) {
            for (const char* name : {"04_cashdesk_cashbook.sql", "07_buffet_goods.sql"}) {
                QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/") + QString::fromLatin1(name));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            }
            seeded = true;
        }
        // NOW() is the same throughout one statement, so the opening and the closing of register 2
        // carry equal times and differ just in their order of insertion.
        kvtest::MainFormEnv::sql(QStringLiteral(
            "DELETE FROM kv_bevet_temp; DELETE FROM kv_standelteres; DELETE FROM kv_logintart;"
            "DELETE FROM kv_ptetel; DELETE FROM kv_pzaras; DELETE FROM kv_penztarak; DELETE FROM "
            "kv_quicklogin;"
            "INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES (1, 'Recepció', 3), (2, 'Büfé', 3);"
            "INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) VALUES (NOW(), 1, 1, 3),"
            " (NOW(), 1, 2, 3), (NOW(), 0, 2, 3);"
            "INSERT INTO kv_arkategoriak (ak_id, ak_nev, ak_default) VALUES (1, 'Normál', 1);"));
        // Loaded a second time because the base read the texts before the seed files above had
        // run.
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        client = addClient(QStringLiteral("Pénztáros"), QStringLiteral("Panna"));
        exec(QStringLiteral("INSERT INTO kv_quicklogin (ql_name, ql_uid) VALUES (?, ?)"),
             {F_Main->LoginName, client});
        group = addGroup(QStringLiteral("Italok"));
        cola = addProduct(QStringLiteral("Kóla"), group, QStringLiteral("5990001"));
        water = addProduct(QStringLiteral("Víz"), group, QStringLiteral("5990002"));
        bar = addProduct(QStringLiteral("Szelet"), group, QStringLiteral("5990003"));
        // Without a WHERE this reaches the whole table, which holds just the three products added
        // above.
        exec(QStringLiteral("UPDATE kv_cikk SET c_stand = 1, c_utolsobeker = 120"));
        // Cola alone gets a price; water and bar stay without a price row.
        exec(QStringLiteral("INSERT INTO kv_cikkarak (car_cikk, car_arkat, car_brutto) VALUES (?, 1, 300)"),
             {cola});
        buffet = addStore(QStringLiteral("Büfé"));
        back = addStore(QStringLiteral("Hátsó raktár"));
        F_Main->RegisterId = 1;
        F_Main->RegisterName = QStringLiteral("Recepció");
        F_Main->StoreId = buffet;
        F_Main->StoreName = QStringLiteral("Büfé");
        F_Main->StocktakeShowQuantities = true;
        F_Main->StocktakeZeroRows = false;
        F_Main->TransferBelowZero = true;
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override {
        // The base closes its own product, group and store sets, not these.
        for (DataSet* q : {FR_bevtelezes->betempQ, FR_bevtelezes->bevetfejQ, FR_bevtelezes->bevetQ,
                           FR_bevtelezes->betypQ, FR_standolas->standQ, FR_standolas->standlQ,
                           FR_termekmozgas->rmheadQ, FR_termekmozgas->rmtetelQ})
            q->close();
        BuffetScreenTest::TearDown();
    }

    // What the login loads for these screens, then the screen pair through its module button.
    void showModule(QPushButton* module) {
        loadLists();
        FR_bevtelezes->OpenReceiptDraft();
        FR_bevtelezes->LoadReceiptList();
        FR_standolas->LoadStocktakingList();
        FR_termekmozgas->OpenTransfers();
        FR_termekmozgas->OpenTransferItems();
        // A disabled button ignores the click, so it is enabled first.
        module->setEnabled(true);
        QTest::mouseClick(module, Qt::LeftButton);
        kvtest::processEvents();
        // Clears what opening the screen reported, so that a test reads the messages of its own
        // steps.
        env->resetMessageLine();
    }

    // Stock as a goods receipt of type 2 of its own books it.
    void stockUp(int store, int product, const char* qty) {
        // Books on a second connection in two steps, a pending line and its commit, under the
        // login "setup" instead of the operator's. A failed ASSERT leaves just this helper, and
        // the test goes on.
        auto db = kvtest::OpenRoot();
        ReceiptService svc(*db);
        DeskInfo d;
        d.login = QStringLiteral("setup");
        d.clubId = 3;
        ASSERT_TRUE(
            svc.AddPendingLine(d, store, product, Money::fromString(QString::fromLatin1(qty)), Money()).ok);
        ASSERT_TRUE(svc.Commit(d, 1, 2, NotPaid).ok);
    }
    static Money stock(int store, int product) {
        return Money::fromVariant(
            value(QStringLiteral("SELECT rm_menny FROM kv_raktmenny WHERE rm_rakt = ? AND rm_cikk = ?"),
                  {store, product}));
    }

    // Answers every question with <yes>; a print preview is written to <pdf> (its path returned).
    struct Operator {
        explicit Operator(GoodsScreenTest* test, bool yes = true)
            : handler([this, test, yes](const Dialogs::Request& r) {
                  if (r.kind == Dialogs::Kind::Question) {
                      questions << r.text;
                      return yes;
                  }
                  // Null for a dialog that is not a print preview; such a dialog falls through to
                  // the false below.
                  auto* preview = qobject_cast<rpt::PreviewDialog*>(r.dialog);
                  if (r.kind == Dialogs::Kind::Modal && preview) {
                      // The counter belongs to the test, so a second Operator goes on with
                      // print2.pdf and does not overwrite print1.pdf.
                      pdf = test->out.filePath(QStringLiteral("print%1.pdf").arg(++test->prints));
                      QString err;
                      EXPECT_TRUE(rpt::writePdf(preview->document(), pdf, &err)) << err.toStdString();
                  }
                  return false;
              }) {}
        // Declared before the handler, so these strings are built earlier and destroyed later than
        // the handler that writes to them.
        QStringList questions;
        QString pdf;
        Dialogs::ScopedHandler handler;
    };
    static QString pdfText(const QString& pdf) {
        QString err;
        const QString text = rpt::testing::pdfText(pdf, false, &err);
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        return text;
    }

    // The folder goes away with the test object, so a returned PDF path is good just within its
    // test.
    QTemporaryDir out;
    int prints = 0;
    int client = 0, group = 0, cola = 0, water = 0, bar = 0, buffet = 0, back = 0;
};
