#pragma once

// Bar codes drawn as vectors from libzint. Internal to the report layer.

#include "report.h"

#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace rpt {

// The bars of one encoded symbol in the symbol's own units (quiet zones included), ready to be
// scaled into a control.
struct BarcodeShape {
    double width = 0, height = 0;
    std::vector<QRectF> bars;
    bool twoDimensional = false; // kept square when drawn
    QString text;                // the encoded text
    QString error;               // why it could not be encoded (then there are no bars)
};

namespace detail {
// Encodes the text; an empty text gives null (nothing is drawn).
std::shared_ptr<const BarcodeShape> encodeBarcode(Symbology symbology, const QString& text);
} // namespace detail

} // namespace rpt
