// The individual-ticket slip through a real print server (cupsd of the test's own, a PDF queue): it
// reaches the printer as its own paper, 79.1 mm wide and 72.2 mm long, not turned; a receipt printer
// that takes no jobs makes the print fail with the server's reason.

#include "entryfixture.h"
#include "printeblokk.h"
#include "privatecups.h"

#include <QFile>

namespace {

class SlipQueueTest : public EntryTest {};

TEST_F(SlipQueueTest, TheSlipReachesTheReceiptPrinterAsItsOwnPaperOrSaysWhyNot) {
    kvtest::PrivateCups cups;
    if (!cups.isRunning())
        GTEST_SKIP() << "no print server of the test's own: " << cups.error().toStdString();
    ASSERT_TRUE(cups.addPdfQueue(QStringLiteral("Blokk"))) << cups.error().toStdString();
    EntrySlip slip;
    slip.passName = "Személyi edzés 10";
    slip.trainer = "Edző Ede";
    slip.date = "2024.03.15.";
    slip.clientId = 4711;
    slip.clientName = "Kiss Anna";
    slip.left = 9;
    slip.validTo = "2024.04.14";
    F_print_eblokk->Prepare(slip);

    // The setting names the printer, or gives its place in today's list.
    for (const QString& setting : {QStringLiteral("Blokk"), QStringLiteral("0")}) {
        SCOPED_TRACE(setting.toStdString());
        QString error;
        ASSERT_TRUE(F_print_eblokk->PrintOnReceiptPrinter(setting, &error)) << error.toStdString();
        ASSERT_TRUE(cups.waitIdle(QStringLiteral("Blokk")));
        const auto got = cups.printed(QStringLiteral("Blokk"));
        ASSERT_TRUE(got.ok) << got.error.toStdString();
        EXPECT_NEAR(got.paper.width(), 79.1, 0.5);
        EXPECT_NEAR(got.paper.height(), 72.2, 0.5);
        EXPECT_EQ(got.rotation, 0);
        EXPECT_TRUE(got.text.simplified().contains(QStringLiteral("Kiss Anna"))) << got.text.toStdString();
        QFile::remove(cups.output(QStringLiteral("Blokk")));
    }

    ASSERT_TRUE(cups.reject(QStringLiteral("Blokk"))) << cups.error().toStdString();
    QString error;
    EXPECT_FALSE(F_print_eblokk->PrintOnReceiptPrinter(QStringLiteral("Blokk"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("not accepting jobs"))) << error.toStdString();
}

} // namespace
