/*
 * Encodes a text with libzint and copies the result into a shape that no longer depends on the
 * library. The text is cleaned and checked first, then encoded, and the library's symbol is freed
 * at the end. Callers get null for an empty text, a shape with an error and no bars when encoding
 * fails, or a shape with bars and size.
 */
#include "barcode.h"

#include <zint.h>

namespace rpt::detail {

namespace {
// Both EAN kinds map to one libzint symbology, which chooses the variant by the number of digits.
int zintSymbology(Symbology s) {
    switch (s) {
    case Symbology::Code39:
        return BARCODE_CODE39;
    case Symbology::Code128:
        return BARCODE_CODE128;
    case Symbology::Ean13:
    case Symbology::Ean8:
        return BARCODE_EANX;
    case Symbology::Interleaved2of5:
        return BARCODE_C25INTER;
    case Symbology::QrCode:
        return BARCODE_QRCODE;
    case Symbology::DataMatrix:
        return BARCODE_DATAMATRIX;
    }
    return BARCODE_CODE128;
}
} // namespace

std::shared_ptr<const BarcodeShape> encodeBarcode(Symbology symbology, const QString& input) {
    QString text = input.trimmed();
    if (symbology == Symbology::Code39) {
        // A Code 39 font prints the start and stop characters from the asterisks at the ends; the
        // encoder adds them itself.
        if (text.startsWith(QLatin1Char('*')))
            text.remove(0, 1);
        // "*000123*" becomes "000123"; "*" and "**" become empty and give null below.
        if (text.endsWith(QLatin1Char('*')))
            text.chop(1);
        // Plain Code 39 has no lower-case letters.
        text = text.toUpper();
    }
    if (text.isEmpty())
        return nullptr;
    auto shape = std::make_shared<BarcodeShape>();
    shape->text = text;
    shape->twoDimensional = symbology == Symbology::QrCode || symbology == Symbology::DataMatrix;
    if ((symbology == Symbology::Ean13 && text.size() > 13) ||
        (symbology == Symbology::Ean8 && text.size() > 8)) {
        shape->error = QStringLiteral("too many digits for the bar code");
        return shape;
    }
    zint_symbol* sym = ZBarcode_Create();
    if (!sym) {
        shape->error = QStringLiteral("out of memory");
        return shape;
    }
    sym->symbology = zintSymbology(symbology);
    sym->show_hrt = 0;
    sym->input_mode = UNICODE_MODE;
    sym->output_options |= BARCODE_QUIET_ZONES;
    // Two-dimensional codes carry texts beyond ASCII as UTF-8 and say so, so readers need not guess.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    // 26 is the ECI number of UTF-8.
    if (shape->twoDimensional && !ascii)
        sym->eci = 26;
    const QByteArray utf8 = text.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym, reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), 0);
    // Codes below ZINT_ERROR are warnings, and their symbol is still used.
    if (rc >= ZINT_ERROR || !sym->vector) {
        shape->error = QString::fromUtf8(sym->errtxt);
    } else {
        // For EAN the text is read back from the library: 400638133393 becomes 4006381333931.
        if (symbology == Symbology::Ean13 || symbology == Symbology::Ean8)
            shape->text = QString::fromUtf8(reinterpret_cast<const char*>(sym->text)); // with the check digit
        shape->width = sym->vector->width;
        shape->height = sym->vector->height;
        for (zint_vector_rect* r = sym->vector->rectangles; r; r = r->next)
            shape->bars.emplace_back(r->x, r->y, r->width, r->height);
    }
    // Frees the rectangles and texts too, so all that is needed has been copied by now.
    ZBarcode_Delete(sym);
    return shape;
}

} // namespace rpt::detail
