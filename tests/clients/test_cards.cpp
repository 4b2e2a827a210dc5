// Client cards: the composed picture (background, photo, the three text cells, colour), its quarter
// turn, the stripe record, and the card printer's two jobs: the picture printed to a PDF at 300 dots
// an inch and the stripe record sent raw to the same printer.

#include "cardimage.h"
#include "cardprinters.h"
#include "privatecups.h"
#include "reporttesting.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The rows of a rectangle that hold a pixel other than white.
bool inked(const QImage& img, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

int firstInkedRow(const QImage& img, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return y;
    return -1;
}

QImage solid(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

TEST(Card, TheCardHoldsBackgroundPhotoAndTextCells) {
    CardFace face;
    QImage background = solid(1200, 700, qRgb(200, 230, 255)); // larger than the card: cut off
    background.setPixel(0, 0, qRgb(1, 2, 3));
    face.background = background;
    QImage photo = solid(400, 300, qRgb(0, 160, 0)); // only its top-left 320 x 240 is copied
    photo.setPixel(319, 239, qRgb(9, 9, 9));
    photo.setPixel(320, 0, qRgb(250, 0, 250));
    face.photo = photo;
    face.text = CardText(QStringLiteral("B"), QStringLiteral("1042"));
    face.surname = QStringLiteral("Kovács");
    face.firstName = QStringLiteral("Éva");
    face.color = QColor(255, 0, 0);
    EXPECT_EQ(face.text, QStringLiteral("B1042"));

    const QImage card = ComposeCardImage(face);
    ASSERT_EQ(card.size(), QSize(1016, 648));
    EXPECT_EQ(card.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(card.pixel(1015, 647), qRgb(200, 230, 255));
    // The photo fills 656-975 x 40-279, unscaled.
    EXPECT_EQ(card.pixel(656, 40), qRgb(0, 160, 0));
    EXPECT_EQ(card.pixel(975, 279), qRgb(9, 9, 9));
    EXPECT_EQ(card.pixel(976, 40), qRgb(200, 230, 255));
    EXPECT_EQ(card.pixel(655, 40), qRgb(200, 230, 255));
    EXPECT_EQ(card.pixel(656, 280), qRgb(200, 230, 255));

    // Without a background the card is white; the text cells start at 220, 280 and 340 (their tops,
    // not the baselines), in the card colour.
    face.background = QImage();
    face.photo = QImage();
    const QImage plain = ComposeCardImage(face);
    const struct {
        int top;
        QString text;
    } lines[] = {{220, face.text}, {280, face.surname}, {340, face.firstName}};
    for (const auto& l : lines) {
        const QRect cell(80, l.top, 600, 56);
        const int ink = firstInkedRow(plain, cell);
        EXPECT_GE(ink, l.top) << l.text.toStdString();
        EXPECT_LT(ink, l.top + 20) << l.text.toStdString(); // the capitals begin near the cell's top
    }
    EXPECT_FALSE(inked(plain, QRect(0, 0, 1016, 218)));
    EXPECT_FALSE(inked(plain, QRect(0, 0, 78, 648)));
    bool red = false;
    for (int y = 220; y < 276 && !red; ++y)
        for (int x = 80; x < 400 && !red; ++x)
            red = plain.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_TRUE(red);

    // Empty texts draw nothing.
    EXPECT_FALSE(inked(ComposeCardImage(CardFace()), QRect(0, 0, 1016, 648)));
}

TEST(Card, TheQuarterTurnIsClockwise) {
    QImage card = solid(1016, 648, qRgb(255, 255, 255));
    card.setPixel(0, 0, qRgb(10, 0, 0));
    card.setPixel(1015, 647, qRgb(20, 0, 0));
    card.setPixel(1015, 0, qRgb(30, 0, 0));
    card.setPixel(0, 647, qRgb(40, 0, 0));
    card.setPixel(100, 7, qRgb(50, 0, 0));
    const QImage turned = RotateCardImage(card.convertToFormat(QImage::Format_RGB888));
    ASSERT_EQ(turned.size(), QSize(648, 1016));
    EXPECT_EQ(turned.pixel(647, 0), qRgb(10, 0, 0));
    EXPECT_EQ(turned.pixel(0, 1015), qRgb(20, 0, 0));
    EXPECT_EQ(turned.pixel(647, 1015), qRgb(30, 0, 0));
    EXPECT_EQ(turned.pixel(0, 0), qRgb(40, 0, 0));
    EXPECT_EQ(turned.pixel(647 - 7, 100), qRgb(50, 0, 0));
    EXPECT_TRUE(RotateCardImage(QImage()).isNull());
}

TEST(Card, TheStripeRecordIsEscapeNumberReturn) {
    EXPECT_EQ(CardStripeRecord(QStringLiteral("1042")), QByteArray::fromHex("1B446D3B323B313034320D"));
}

TEST(Card, ThePrinterGetsThePictureAndThenTheStripe) {
    QTemporaryDir dir;
    kvtest::PdfCardPrinter printer(dir.path());
    kvtest::RecordingRawPrinter raw;
    rpt::setRawPrinter(&raw);
    CardFace face;
    face.text = QStringLiteral("B1042");
    const QImage portrait = RotateCardImage(ComposeCardImage(face));
    QString err;
    EXPECT_TRUE(printer.PrintCard(QStringLiteral("Kartya"), portrait, CardPrinter::Orientation::Portrait,
                                  CardStripeRecord(QStringLiteral("1042")), &err))
        << err.toStdString();
    rpt::setRawPrinter(nullptr);

    // One card page of 648 x 1016 dots at 300 dots an inch, and the stripe to the same printer.
    const rpt::testing::PdfInfo info = rpt::testing::pdfInfo(printer.pdf(1), &err);
    ASSERT_EQ(info.pages, 1) << err.toStdString();
    EXPECT_NEAR(info.pageSizes[0].width(), 648 * 25.4 / 300, 0.2);
    EXPECT_NEAR(info.pageSizes[0].height(), 1016 * 25.4 / 300, 0.2);
    EXPECT_EQ(printer.jobs, QStringList{QStringLiteral("Kartya")});
    ASSERT_EQ(raw.jobs.size(), 1);
    EXPECT_EQ(raw.jobs[0].first, QStringLiteral("Kartya"));
    EXPECT_EQ(raw.jobs[0].second, QByteArray::fromHex("1B446D3B323B313034320D"));
}

TEST(Card, TheSystemsCardPrinterSendsTheCardOnItsOwnPaperOrSaysWhyNot) {
    kvtest::PrivateCups cups;
    if (!cups.isRunning())
        GTEST_SKIP() << "no print server of the test's own: " << cups.error().toStdString();
    ASSERT_TRUE(cups.addPdfQueue(QStringLiteral("Kartya"))) << cups.error().toStdString();
    CardPrinter printer; // the system's: a job of the print system
    CardFace face;
    face.text = QStringLiteral("B1042");
    const QImage portrait = RotateCardImage(ComposeCardImage(face));
    QString err;
    const std::unique_ptr<QPrinter> device = printer.OpenPrinter(QStringLiteral("Kartya"), &err);
    ASSERT_NE(device, nullptr) << err.toStdString();
    const double dotsPerMm = qMax(1, device->resolution()) / 25.4;
    const QSizeF card(portrait.width() / dotsPerMm, portrait.height() / dotsPerMm);
    // Portrait and landscape jobs alike go on the card itself.
    for (const auto orientation : {CardPrinter::Orientation::Portrait, CardPrinter::Orientation::Landscape}) {
        SCOPED_TRACE(int(orientation));
        ASSERT_TRUE(printer.PrintCard(QStringLiteral("Kartya"), portrait, orientation, {}, &err))
            << err.toStdString();
        ASSERT_TRUE(cups.waitIdle(QStringLiteral("Kartya")));
        const auto got = cups.printed(QStringLiteral("Kartya"));
        ASSERT_TRUE(got.ok) << got.error.toStdString();
        EXPECT_NEAR(got.paper.width(), card.width(), 0.5);
        EXPECT_NEAR(got.paper.height(), card.height(), 0.5);
        QFile::remove(cups.output(QStringLiteral("Kartya")));
    }

    // A card printer that takes no jobs: the card fails with the server's reason, and no stripe goes.
    kvtest::RecordingRawPrinter raw;
    rpt::setRawPrinter(&raw);
    ASSERT_TRUE(cups.reject(QStringLiteral("Kartya"))) << cups.error().toStdString();
    EXPECT_FALSE(printer.PrintCard(QStringLiteral("Kartya"), portrait, CardPrinter::Orientation::Portrait,
                                   CardStripeRecord(QStringLiteral("1042")), &err));
    rpt::setRawPrinter(nullptr);
    EXPECT_TRUE(err.contains(QLatin1String("not accepting jobs"))) << err.toStdString();
    EXPECT_TRUE(raw.jobs.isEmpty());
}
