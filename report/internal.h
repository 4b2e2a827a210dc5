#pragma once

// Helpers shared by the parts of the report layer. Internal.

#include <QFont>
#include <QPageLayout>
#include <QSizeF>

class QPaintDevice;

namespace rpt::detail {

// Texts are measured at this resolution, whatever device they are painted on later.
inline constexpr double MeasureDpi = 1200.0;
inline constexpr double MeasureDotsPerMm = MeasureDpi / 25.4;
const QPaintDevice* measureDevice();
// The height in millimetres that a text takes when wrapped within the width.
double wrappedHeight(const QString& text, const QFont& font, double width, int flags);
// The page layout of a page of the given size in millimetres as laid out, the painting origin at the
// paper's top-left corner: the paper turned when landscape, else the paper as the page is (also one
// wider than long).
QPageLayout pageLayoutFor(const QSizeF& sizeMm, bool landscape);

} // namespace rpt::detail
