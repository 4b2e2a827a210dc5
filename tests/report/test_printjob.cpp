// Print forms through a real print server (cupsd of the tests' own, PDF queues): every paper reaches
// the printer as its own size, turned only when the form is laid out landscape; a job the server
// refuses is a failure with the server's reason, in the preview too; and after a job is taken the
// print system is asked whether it holds it.

#include "fixture.h"
#include "preview.h"
#include "printjob.h"
#include "privatecups.h"
#include "rawprinter.h"

#include <QBuffer>
#include <QPushButton>

namespace {

class PrintJobTest : public ReportTest {
protected:
    void SetUp() override {
        cups = std::make_unique<kvtest::PrivateCups>();
        if (!cups->isRunning())
            GTEST_SKIP() << "no print server of the test's own: " << cups->error().toStdString();
        ASSERT_TRUE(cups->addPdfQueue(QStringLiteral("kvtest"))) << cups->error().toStdString();
    }
    void TearDown() override { cups.reset(); }

    // A one-line form on the page.
    static void form(rpt::Report& r, const rpt::PageSetup& page, const QString& line) {
        r.setTitle(QStringLiteral("Próba"));
        r.setPage(page);
        r.title().height(10).text(line, {0, 0, 0, 8}).name(QStringLiteral("sor"));
    }

    std::unique_ptr<kvtest::PrivateCups> cups;
};

} // namespace

TEST(PrintJobMedia, ThePaperIsThePageAsItComesOutOfThePrinter) {
    struct Case {
        QSizeF page;
        bool landscape;
        const char* media;
    } const cases[] = {
        {{79.1, 72.2}, false, "Custom.79.1x72.2mm"}, // a slip wider than long is that paper
        {{210, 297}, false, "A4"},
        {{297, 210}, true, "A4"},                       // a landscape list: A4 turned
        {{297, 210}, false, "Custom.297x210mm"},        // a wide page not laid out turned is no A4
        {{86.02, 54.86}, true, "Custom.54.86x86.02mm"}, // a card turned for a landscape job
    };
    for (const Case& c : cases) {
        const rpt::JobMedia m = rpt::JobMediaOf(c.page, c.landscape);
        EXPECT_EQ(m.media, QString::fromLatin1(c.media)) << c.media;
        EXPECT_EQ(m.landscape, c.landscape) << c.media;
    }
}

TEST_F(PrintJobTest, EachPaperReachesThePrinterAsItsOwnSizeTurnedOnlyWhenLaidOutLandscape) {
    struct Case {
        const char* name;
        rpt::PageSetup page;
        QSizeF paper;
        bool turned;
    };
    rpt::PageSetup card;
    card.width = 54.86;
    card.height = 86.02;
    card.margins(0, 0, 0, 0);
    const Case cases[] = {
        {"the entry slip's roll", rpt::PageSetup::roll(79.1, 72.2).margins(8, 0, 0, 0), {79.1, 72.2}, false},
        {"A4", rpt::PageSetup::a4(10), {210, 297}, false},
        {"A4 laid out landscape", rpt::PageSetup::a4(10).setLandscape(), {210, 297}, true},
        {"a card", card, {54.86, 86.02}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rpt::Report r;
        form(r, c.page, QStringLiteral("Sor: %1").arg(QString::fromUtf8(c.name)));
        QString error;
        ASSERT_TRUE(r.print(QStringLiteral("kvtest"), 1, &error)) << error.toStdString();
        ASSERT_TRUE(cups->waitIdle(QStringLiteral("kvtest")));
        const auto got = cups->printed(QStringLiteral("kvtest"));
        ASSERT_TRUE(got.ok) << got.error.toStdString();
        EXPECT_NEAR(got.paper.width(), c.paper.width(), 0.5);
        EXPECT_NEAR(got.paper.height(), c.paper.height(), 0.5);
        // Not turned: the page stands on the paper as laid out (a turned one may be turned by a
        // rotation of the page or of its content, as the print system's filters choose).
        if (!c.turned) {
            EXPECT_EQ(got.rotation, 0);
        }
        EXPECT_TRUE(got.text.contains(QStringLiteral("Sor: %1").arg(QString::fromUtf8(c.name))))
            << got.text.toStdString();
        QFile::remove(cups->output(QStringLiteral("kvtest")));
    }
}

TEST_F(PrintJobTest, AJobTheServerRefusesIsAFailureWithItsReasonAndATakenOneIsHeld) {
    rpt::Report r;
    form(r, rpt::PageSetup::a4(10), QStringLiteral("Zárás"));
    int printed = 0;
    r.setAfterPrint([&](int) { ++printed; });

    // Taken: the print system holds the job; a job number it never gave is no job.
    int job = 0;
    QString error;
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(rpt::writePdf(r.layout(), &pdf, &error)) << error.toStdString();
    ASSERT_TRUE(rpt::SubmitPdfJob(QStringLiteral("kvtest"), pdf.data(), QStringLiteral("Zárás"),
                                  rpt::JobMediaOf({210, 297}, false), 1, &error, &job))
        << error.toStdString();
    EXPECT_TRUE(rpt::PrintJobExists(QStringLiteral("kvtest"), job));
    QString why;
    EXPECT_FALSE(rpt::PrintJobExists(QStringLiteral("kvtest"), job + 1000, &why));
    EXPECT_FALSE(why.isEmpty());
    ASSERT_TRUE(cups->waitIdle(QStringLiteral("kvtest")));

    // A queue that takes no jobs: the form, the preview's print button and a raw job all fail with
    // the server's reason.
    ASSERT_TRUE(cups->reject(QStringLiteral("kvtest"))) << cups->error().toStdString();
    EXPECT_FALSE(r.print(QStringLiteral("kvtest"), 1, &error));
    EXPECT_TRUE(error.contains(QLatin1String("not accepting jobs"))) << error.toStdString();
    EXPECT_EQ(printed, 0);
    {
        rpt::PreviewDialog dialog(r, QStringLiteral("kvtest"));
        dialog.printButton()->click();
        EXPECT_TRUE(dialog.message().contains(QLatin1String("not accepting jobs")))
            << dialog.message().toStdString();
        EXPECT_FALSE(dialog.message().startsWith(QLatin1String("Printed")));
    }
    EXPECT_FALSE(rpt::CupsRawPrinter().send(QStringLiteral("kvtest"),
                                            "\x1b"
                                            "Dm;2;1\r",
                                            QString(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("not accepting jobs"))) << error.toStdString();

    // A queue gone from the server.
    ASSERT_TRUE(cups->remove(QStringLiteral("kvtest"))) << cups->error().toStdString();
    EXPECT_FALSE(r.print(QStringLiteral("kvtest"), 1, &error));
    EXPECT_EQ(error, QStringLiteral("The printer \"kvtest\" is not installed"));
    EXPECT_EQ(printed, 0);
}
