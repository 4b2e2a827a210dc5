// The outputs of a report: PDF files read back, printers chosen by name, copies, the preview and raw
// jobs.

#include "fixture.h"

#include "dialogs.h"
#include "preview.h"
#include "rawprinter.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>

TEST_F(ReportTest, HungarianAccentsLandInThePdfInEveryStyle) {
    // The names travel through the database as well, so the test covers the path from a column to
    // the page besides the texts written in the code.
    exec(Sql("create table rpt_nevek (id int primary key, nev varchar(60))"));
    exec(Sql("insert into rpt_nevek values (1, ?), (2, ?)",
             {QStringLiteral("Árvíztűrő tükörfúrógép"), QStringLiteral("ŐSZI ŰRHAJÓS")}));
    auto ds = select(Sql("select nev from rpt_nevek order by id"));
    rpt::Report r;
    r.setTitle(QStringLiteral("Ügyfél etikett nyomtatás"));
    r.setDataSet(ds.get());
    auto& t = r.title().height(30);
    // The letters ő and ű are not in Latin-1, so they are the first to be lost when a step assumes
    // a Western character set. They are tried in several styles because a bold or italic face
    // brings its own glyphs.
    t.text(QStringLiteral("őŐűŰáÁ"), {0, 0, 0, 8}).font(rpt::font(14));
    t.text(QStringLiteral("éÉíÍóÓöÖúÚüÜ"), {0, 10, 0, 8}).font(rpt::font(12, rpt::Bold | rpt::Italic));
    t.expr(QStringLiteral("TITLE"), {0, 20, 0, 8}).font(rpt::font(10, rpt::Bold));
    r.detail().height(6).field(QStringLiteral("nev"), {0, 0, 0, 6}).font(rpt::font(10, rpt::Italic));
    QString error;
    ASSERT_TRUE(r.printToPdf(file("hu.pdf"), &error)) << qPrintable(error);
    const QString text = rpt::testing::pdfText(file("hu.pdf"), false, &error);
    ASSERT_FALSE(text.isEmpty()) << qPrintable(error);
    for (const char* s :
         {"őŐűŰáÁ", "éÉíÍóÓöÖúÚüÜ", "Ügyfél etikett nyomtatás", "Árvíztűrő tükörfúrógép", "ŐSZI ŰRHAJÓS"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << qPrintable(text);
}

TEST_F(ReportTest, BarcodesOfEverySymbologyReadBackAsTheirText) {
    // The reader does not give back the input in all cases. Code 39 drops the asterisks and turns
    // "abc" into capitals. EAN-13 gains its check digit: the weighted sum of 599123456789 is 34 +
    // 3 x 34 = 136, and 4 is missing to 140.
    struct Case {
        rpt::Symbology symbology;
        const char* input;
        const char* type;
        const char* read;
    } cases[] = {
        {rpt::Symbology::Code39, "*KV-1042*", "CODE-39", "KV-1042"},
        {rpt::Symbology::Code39, "abc 12", "CODE-39", "ABC 12"},
        {rpt::Symbology::Code128, "Kelvorat/42", "CODE-128", "Kelvorat/42"},
        {rpt::Symbology::Ean13, "599123456789", "EAN-13", "5991234567894"},
        {rpt::Symbology::QrCode, "KV:1042:Ügyfél", "QR-Code", "KV:1042:Ügyfél"},
    };
    rpt::Report r;
    // Five codes at steps of 45 mm end at 4 x 45 + 30 = 210, so they fit in the band and on one A4
    // page.
    auto& t = r.title().height(250);
    double y = 0;
    for (const Case& c : cases) {
        auto& code = t.text(QString::fromUtf8(c.input), {20, y, 100, 30}).barcode(c.symbology, true);
        code.font(rpt::font(9));
        // The 30 mm boxes are placed 45 mm apart, which leaves clear space between neighbouring
        // codes.
        y += 45;
    }
    QString error;
    ASSERT_TRUE(r.printToPdf(file("codes.pdf"), &error)) << qPrintable(error);
    auto found = rpt::testing::pdfBarcodes(file("codes.pdf"), 300, &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    QStringList read, expected;
    for (const auto& f : found)
        read << f.type + QLatin1Char(':') + f.data;
    for (const Case& c : cases)
        expected << QString::fromUtf8(c.type) + QLatin1Char(':') + QString::fromUtf8(c.read);
    // Both lists are sorted, since the codes need not be found from top to bottom. Type and text
    // stay joined, so a right text read as the wrong symbology still fails.
    read.sort();
    expected.sort();
    EXPECT_EQ(read, expected);
    // The text under the bars is there too.
    const QString text = rpt::testing::pdfText(file("codes.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("KV-1042")));
    EXPECT_TRUE(text.contains(QStringLiteral("5991234567894")));

    // A text that Code 39 cannot hold prints as text instead of bars; an empty one prints nothing.
    rpt::Report bad;
    bad.title()
        .height(20)
        .text(QStringLiteral("ü#1"), {0, 0, 60, 15})
        .barcode(rpt::Symbology::Code39)
        .name(QStringLiteral("b"));
    // Goes into the same title band as the control above and covers the same place, which does no
    // harm as an empty code draws nothing.
    bad.title().text(QString(), {0, 0, 60, 15}).barcode(rpt::Symbology::Code39).name(QStringLiteral("empty"));
    ASSERT_TRUE(bad.printToPdf(file("bad.pdf"), &error)) << qPrintable(error);
    // The fallback text is already in capitals: "ü#1" was converted for Code 39 before the
    // character was refused.
    EXPECT_TRUE(rpt::testing::pdfText(file("bad.pdf")).contains(QStringLiteral("Ü#1")));
    EXPECT_TRUE(rpt::testing::pdfBarcodes(file("bad.pdf")).isEmpty());
    // An empty code leaves no item in the document at all, not an item with an empty text.
    EXPECT_TRUE(bad.layout().items(QStringLiteral("empty")).empty());
}

TEST_F(ReportTest, PicturesFromBlobsFilesAndTheFormItself) {
    // The three pictures have different pixel sizes, 40x30, 20x10 and 16x16, so they can be told
    // apart in the PDF by size alone.
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "PNG"));
    QImage signature(20, 10, QImage::Format_RGB32);
    signature.fill(Qt::blue);
    ASSERT_TRUE(signature.save(file("123.jpg"), "JPG"));
    exec(Sql("create table rpt_kepek (id int primary key, kep longblob, fajl varchar(200))"));
    // The second row has a null blob and a path to a file that was not created. The layout must
    // skip both and not fail.
    exec(Sql("insert into rpt_kepek values (1, ?, ?), (2, null, ?)",
             {png, file("123.jpg"), file("nincs.jpg")}));
    auto ds = select(Sql("select kep, fajl from rpt_kepek order by id"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    rpt::Report r;
    r.setDataSet(ds.get());
    auto& d = r.detail().height(25);
    // The same kind of control serves both sources: here the column holds the bytes of the
    // picture, in the next one the path of a file.
    d.field(QStringLiteral("kep"), {0, 0, 30, 20}).picture(rpt::ImageFit::Fit).name(QStringLiteral("photo"));
    d.field(QStringLiteral("fajl"), {40, 0, 30, 20})
        .picture(rpt::ImageFit::Stretch)
        .name(QStringLiteral("sign"));
    d.image(icon, {80, 0, 5, 5}).name(QStringLiteral("icon"));
    const rpt::Document doc = r.layout();
    EXPECT_EQ(doc.items(QStringLiteral("photo")).size(), 1u); // the second row has no picture
    EXPECT_EQ(doc.items(QStringLiteral("sign")).size(), 1u);  // nor a file that exists
    // The icon belongs to the form and not to a row, so it prints with both rows.
    EXPECT_EQ(doc.items(QStringLiteral("icon")).size(), 2u);
    // The item keeps the picture in its own pixels. Fitting it into the 30 x 20 mm box is left to
    // the painting, so no detail is lost in the layout.
    EXPECT_EQ(doc.items(QStringLiteral("photo"))[0]->image.size(), QSize(40, 30));

    QString error;
    ASSERT_TRUE(r.printToPdf(file("pics.pdf"), &error)) << qPrintable(error);
    // Needs the pdfimages tool from Poppler on the path. If it cannot be started, waitForFinished
    // returns false and the test stops there.
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file("pics.pdf")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString list = QString::fromUtf8(p.readAllStandardOutput());
    // Width and height are neighbouring columns of the listing. The white space required on both
    // sides keeps 40 from matching inside a longer number.
    EXPECT_TRUE(list.contains(QRegularExpression(QStringLiteral("\\s40\\s+30\\s")))) << qPrintable(list);
    EXPECT_TRUE(list.contains(QRegularExpression(QStringLiteral("\\s20\\s+10\\s")))) << qPrintable(list);
    EXPECT_TRUE(list.contains(QRegularExpression(QStringLiteral("\\s16\\s+16\\s")))) << qPrintable(list);
}

TEST_F(ReportTest, LandscapeTurnsThePage) {
    rpt::Report r;
    r.setPage(rpt::PageSetup::a4(12.7).setLandscape());
    r.title()
        .height(10)
        .text(QStringLiteral("Fekvő"), {0, 0, 0, 8})
        .align(Qt::AlignRight)
        .name(QStringLiteral("t"));
    const rpt::Document doc = r.layout();
    EXPECT_EQ(doc.pages[0].size, QSizeF(297, 210));
    // The width of 0 is resolved after the page has been turned, so the text ends at the margin of
    // the 297 mm side: 284.3 mm.
    EXPECT_DOUBLE_EQ(doc.items(QStringLiteral("t"))[0]->rect.right(), 297 - 12.7);
    QString error;
    ASSERT_TRUE(r.printToPdf(file("land.pdf"), &error)) << qPrintable(error);
    const auto info = rpt::testing::pdfInfo(file("land.pdf"));
    ASSERT_EQ(info.pageSizes.size(), 1);
    EXPECT_NEAR(info.pageSizes[0].width(), 297, 0.2);
    EXPECT_NEAR(info.pageSizes[0].height(), 210, 0.2);
}

TEST_F(ReportTest, UnknownPrinterGivesAClearErrorAndPrintsNothing) {
    rpt::Report r(QStringLiteral("TF_print_eblokk"));
    r.setTitle(QStringLiteral("Belépő"));
    r.title().height(10).text(QStringLiteral("x"), {0, 0, 10, 5});
    // Counts the calls made after a print. It must stay at 0, because a failed attempt may not be
    // booked as a printed copy.
    int printed = 0;
    r.setAfterPrint([&](int) { ++printed; });
    QString error;
    EXPECT_FALSE(r.print(QStringLiteral("Nincs ilyen nyomtató"), 2, &error));
    EXPECT_EQ(error, QStringLiteral("The printer \"Nincs ilyen nyomtató\" is not installed"));
    // An empty name is a case of its own with its own message, which names the report by its title
    // and not by TF_print_eblokk.
    EXPECT_FALSE(r.print(QString(), 1, &error));
    EXPECT_EQ(error, QStringLiteral("No printer is chosen for \"Belépő\""));
    EXPECT_EQ(printed, 0);
}

TEST(ReportPrinters, SettingsReadAsIndexOrNameAgainstTodaysList) {
    const QStringList printers = {QStringLiteral("Blokk"), QStringLiteral("Kártya"),
                                  QStringLiteral("Iroda A4")};
    // A number is an index from 0, with spaces around it ignored. -1 and an empty text mean that
    // no printer is chosen, which is no error. A name is matched without regard to case but
    // returned as installed. An index or a name that is not in the list gives an empty result and
    // an error.
    struct Case {
        const char* setting;
        const char* name;
        bool error;
    } cases[] = {
        {"1", "Kártya", false},          {" 0 ", "Blokk", false}, {"-1", "", false}, {"3", "", true},
        {"iroda a4", "Iroda A4", false}, {"Régi", "", true},      {"", "", false},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(rpt::printerFromSetting(QString::fromUtf8(c.setting), printers, &error),
                  QString::fromUtf8(c.name))
            << c.setting;
        EXPECT_EQ(!error.isEmpty(), c.error) << c.setting << ": " << qPrintable(error);
    }
    QString error;
    rpt::printerFromSetting(QStringLiteral("5"), printers, &error);
    EXPECT_EQ(error, QStringLiteral("There is no printer number 5; 3 printers are installed"));
}

TEST_F(ReportTest, EachCopyIsLaidOutAgainAfterTheCallbackOfThePrintBefore) {
    // An invoice: two copies, each printed copy counted, the next copy showing the new count.
    int copyNumber = 1;
    rpt::Report r(QStringLiteral("TF_print_a4_szla"));
    r.setTitle(QStringLiteral("Számla"));
    // The function holds a reference to copyNumber and is called during the layout. The new number
    // can therefore reach the second copy only if that copy is laid out after the callback has
    // run.
    r.title().height(10).value([&](const rpt::Context&) { return QStringLiteral("%1 / 2").arg(copyNumber); },
                               {0, 0, 40, 8});
    // A QPrinter that writes PDF takes the place of a device, so the printing path runs in full
    // and its result can be read back.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("copy1.pdf"));
    QList<int> calls;
    // Runs between the copies and gives the next one a file name of its own, otherwise copy 2
    // would overwrite copy 1. The name set after the last copy is not used.
    r.setAfterPrint([&](int copy) {
        calls << copy;
        ++copyNumber;
        printer.setOutputFileName(file(QStringLiteral("copy%1.pdf").arg(copy + 1)));
    });
    QString error;
    ASSERT_TRUE(r.print(printer, 2, &error)) << qPrintable(error);
    // The callback receives the number of the copy just finished, counted from 1.
    EXPECT_EQ(calls, QList<int>({1, 2}));
    EXPECT_EQ(squeezed(rpt::testing::pdfText(file("copy1.pdf"))), QStringLiteral("1/2"));
    EXPECT_EQ(squeezed(rpt::testing::pdfText(file("copy2.pdf"))), QStringLiteral("2/2"));
    // A PDF file is no printed copy.
    ASSERT_TRUE(r.printToPdf(file("file.pdf"), &error));
    EXPECT_EQ(calls.size(), 2);
}

TEST_F(ReportTest, PreviewSavesTheDocumentAsPdfWhereTheOperatorChooses) {
    createPayments();
    auto ds = select(Sql("select nev from rpt_befiz order by id"));
    rpt::Report r(QStringLiteral("qr"));
    r.setDataSet(ds.get());
    r.detail().height(8).field(QStringLiteral("nev"), {0, 0, 50, 8});
    rpt::PreviewDialog dialog(r);
    // Without a title of its own the report is named by its name; the operator's file name is offered
    // from it.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("qr"));
    ASSERT_TRUE(dialog.pdfButton()->isEnabled());

    // Runs the same dialog once with the file accepted and once cancelled, to show that cancelling
    // writes nothing and reports nothing.
    struct Case {
        const char* name;
        bool accept;
    } cases[] = {{"zaras.pdf", true}, {"megsem.pdf", false}};
    for (const Case& c : cases) {
        QString offered;
        // Answers the file dialog in place of the operator for as long as this object lives, which
        // is one round of the loop.
        Dialogs::ScopedHandler answer([&](const Dialogs::Request& req) {
            auto chooser = qobject_cast<QFileDialog*>(req.dialog);
            EXPECT_NE(chooser, nullptr);
            // EXPECT_NE does not leave the function, and the ASSERT macros cannot be used in one
            // that returns a value, so the null case needs its own way out.
            if (!chooser)
                return false;
            // Read before another file is selected, while it still holds the name offered by the
            // preview.
            offered = chooser->selectedFiles().value(0);
            if (!c.accept) {
                chooser->reject();
                return false;
            }
            chooser->selectFile(file(QString::fromLatin1(c.name)));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(chooser, "accept");
            return true;
        });
        // Kept to show that a cancelled save leaves the earlier message standing, including one
        // from the successful save of the round before.
        const QString before = dialog.message();
        EXPECT_EQ(dialog.savePdf(), c.accept) << c.name;
        EXPECT_TRUE(offered.endsWith(QStringLiteral("/qr.pdf"))) << offered.toStdString();
        EXPECT_EQ(QFileInfo::exists(file(QString::fromLatin1(c.name))), c.accept) << c.name;
        if (c.accept) {
            EXPECT_EQ(dialog.message(), QStringLiteral("Elmentve: ") + file(QString::fromLatin1(c.name)));
            const QString text = rpt::testing::pdfText(file(QString::fromLatin1(c.name)));
            EXPECT_TRUE(text.contains(QStringLiteral("Tag 100"))) << text.toStdString();
        } else {
            EXPECT_EQ(dialog.message(), before);
        }
    }
}

TEST_F(ReportTest, PreviewShowsThePagesAndTellsWhyItCannotPrint) {
    createPayments();
    auto ds = select(Sql("select nev from rpt_befiz order by id"));
    rpt::Report r;
    r.setTitle(QStringLiteral("Lista"));
    r.setDataSet(ds.get());
    r.detail().height(8).field(QStringLiteral("nev"), {0, 0, 50, 8});
    int printed = 0;
    r.setAfterPrint([&](int) { ++printed; });
    rpt::PreviewDialog dialog(r, QStringLiteral("Nincs ilyen nyomtató"));
    dialog.show();
    // A page has 297 - 2 x 10 = 277 mm for rows, which is 34 rows of 8 mm. A hundred rows
    // therefore fill 34 + 34 + 32 on three pages.
    EXPECT_EQ(dialog.pageCount(), 3);
    EXPECT_EQ(dialog.message(), QStringLiteral("3 oldal"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lista"));
    // The pages are painted: the view holds dark text on white paper.
    const QImage shot = dialog.grab().toImage();
    bool dark = false;
    // Looks at every second pixel in both directions and stops at the first dark one, which is
    // enough for text and keeps the scan short.
    for (int y = 0; y < shot.height() && !dark; y += 2)
        for (int x = 0; x < shot.width() && !dark; x += 2)
            dark = qGray(shot.pixel(x, y)) < 40;
    EXPECT_TRUE(dark);
    dialog.printButton()->click();
    // The reason appears in the dialog itself, which stays open, so the operator can still save a
    // PDF or close it.
    EXPECT_EQ(dialog.message(), QStringLiteral("The printer \"Nincs ilyen nyomtató\" is not installed"));
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(dialog.isVisible());
    dialog.closeButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    // Closing without a successful print counts as rejected, so a caller can tell from the result
    // that nothing was printed.
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));

    // A form that cannot be laid out says why and offers no printing.
    rpt::Report broken;
    broken.setDataSet(ds.get());
    // The expression breaks off after the bracket, so the layout fails when the dialog is created.
    // The dialog must still open, with the reason as its message.
    broken.detail().height(5).expr(QStringLiteral("SUM("), {0, 0, 10, 5});
    rpt::PreviewDialog shown(broken);
    EXPECT_FALSE(shown.printButton()->isEnabled());
    EXPECT_TRUE(shown.message().contains(QStringLiteral("unexpected end"))) << qPrintable(shown.message());
}

namespace {
// Records the printer name and the bytes of a job and reports success without touching a device.
// The job title and the error text are ignored.
struct FakeRawPrinter : rpt::RawPrinter {
    QList<QPair<QString, QByteArray>> jobs;
    bool send(const QString& printer, const QByteArray& data, const QString&, QString*) override {
        jobs.append({printer, data});
        return true;
    }
};
} // namespace

TEST(ReportRawPrinter, TestsReplaceCupsWhichRefusesAnUnknownQueue) {
    FakeRawPrinter fake;
    // The replacement is global and kept as a pointer. It has to be taken back before the local
    // object goes out of scope, or later jobs would go to a destroyed printer.
    rpt::setRawPrinter(&fake);
    QString error;
    // The escape byte stands in a literal of its own because a hex escape takes as many hex digits
    // as follow, and the D after it would be read as one.
    const QByteArray record = QByteArray("\x1b") + "Dm;2;1042" + "\r";
    EXPECT_TRUE(rpt::rawPrinter().send(QStringLiteral("Kártya"), record, QStringLiteral("card"), &error));
    rpt::setRawPrinter(nullptr);
    ASSERT_EQ(fake.jobs.size(), 1);
    EXPECT_EQ(fake.jobs[0].first, QStringLiteral("Kártya"));
    EXPECT_EQ(fake.jobs[0].second, record);

    // Passing a null pointer brought back the CUPS printer, so the sends below go the real way and
    // must fail on the name.
    EXPECT_NE(dynamic_cast<rpt::CupsRawPrinter*>(&rpt::rawPrinter()), nullptr);
    EXPECT_FALSE(rpt::rawPrinter().send(QStringLiteral("Nincs-ilyen-sor"), record, QString(), &error));
    EXPECT_EQ(error, QStringLiteral("The printer \"Nincs-ilyen-sor\" is not installed"));
    EXPECT_FALSE(rpt::rawPrinter().send(QString(), record, QString(), &error));
    EXPECT_FALSE(error.isEmpty());
}
