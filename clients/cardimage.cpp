/*
 * Draws a client card in landscape, turns such a picture clockwise into a portrait page, and
 * builds the text line and stripe record that go with it. The functions share no state, so the
 * caller hands the composed picture on to the rotation.
 */
#include "cardimage.h"

#include "myutil.h"

#include <QFont>
#include <QPainter>
#include <cstring>

QImage ComposeCardImage(const CardFace& face) {
    QImage card(CardWidth, CardHeight, QImage::Format_RGB888);
    card.fill(Qt::white);
    QPainter p(&card);
    if (!face.background.isNull())
        p.drawImage(QPoint(0, 0), face.background); // unscaled; what lies beyond the card is cut off
    if (!face.photo.isNull())
        p.drawImage(QPoint(656, 40), face.photo, QRect(0, 0, 320, 240));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(56); // 42 points at 96 dots an inch
    font.setBold(true);
    p.setFont(font);
    p.setPen(face.color);
    const struct {
        const QString& text;
        int top;
    } lines[] = {{face.text, 220}, {face.surname, 280}, {face.firstName, 340}};
    for (const auto& l : lines)
        if (!l.text.isEmpty())
            p.drawText(QRect(80, l.top, CardWidth - 80, CardHeight - l.top), Qt::AlignLeft | Qt::AlignTop,
                       l.text);
    // The painter must let go of the picture before it is returned.
    p.end();
    return card;
}

QImage RotateCardImage(const QImage& card) {
    if (card.isNull())
        return QImage();
    // The loop below copies three bytes per pixel, which is right only in this format.
    const QImage src = card.convertToFormat(QImage::Format_RGB888);
    const int w = src.width(), h = src.height();
    QImage out(h, w, QImage::Format_RGB888);
    if (out.isNull())
        return QImage();
    for (int y = 0; y < h; ++y) {
        const uchar* in = src.constScanLine(y);
        // Row y becomes column h - 1 - y: on a 1016 x 648 card, pixel (0, 0) goes to (647, 0) and
        // (1015, 647) to (0, 1015).
        const int tx = h - 1 - y;
        for (int x = 0; x < w; ++x)
            std::memcpy(out.scanLine(x) + 3 * tx, in + 3 * x, 3);
    }
    return out;
}

QString CardText(const QString& categoryCode, const QString& cardNumber) {
    return categoryCode + cardNumber;
}

QByteArray CardStripeRecord(const QString& cardNumber) {
    // The pass-through record without its 16-bit length word: ESC, the data, CR.
    return BuildPrinterEscape(QByteArray("Dm;2;") + cardNumber.toLatin1()).mid(2);
}
