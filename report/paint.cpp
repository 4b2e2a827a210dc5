// Painting laid-out pages onto PDF files, printers and the preview, and the outputs of a report.

#include "barcode.h"
#include "internal.h"
#include "preview.h"
#include "printjob.h"
#include "report.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace rpt {

namespace {

// Gives the kind word in the lines of dump(). The switch has no default, so a compiler that checks
// enum switches can point out a new kind; until it is added here it shows as "?".
const char* kindName(Control::Kind k) {
    switch (k) {
    case Control::Kind::Text:
        return "text";
    case Control::Kind::Image:
        return "image";
    case Control::Kind::Barcode:
        return "barcode";
    case Control::Kind::Line:
        return "line";
    case Control::Kind::Box:
        return "box";
    }
    return "?";
}

// Needs it.barcode set, which both callers check. r is in the painter's units, while the shape has
// a grid of its own, shape.width by shape.height, that is scaled to fit r.
void paintBarcode(QPainter& p, const Item& it, const QRectF& r) {
    const BarcodeShape& shape = *it.barcode;
    if (!shape.error.isEmpty() || shape.bars.empty() || shape.width <= 0 || shape.height <= 0) {
        // What could not be encoded is printed as text, so the label still says what it is for.
        p.setPen(it.color);
        p.setFont(it.font);
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, shape.text);
        return;
    }
    QRectF bars = r;
    double textHeight = 0;
    // The text takes its line from the bottom of r, measured on the device being painted so that
    // it matches the drawn font. With r 100 high and a line of 30, the bars get 70; a line taller
    // than r leaves them 0, not a negative height.
    if (it.showText) {
        textHeight = QFontMetricsF(it.font, p.device()).height();
        bars.setHeight(qMax(0.0, r.height() - textHeight));
    }
    // A two-dimensional code must keep its proportions, so the smaller scale serves both
    // directions and the rest becomes margin. A 20x20 shape in 300x200 gets side 10, so it is
    // 200x200 and starts 50 from the left.
    if (shape.twoDimensional) {
        const double side = qMin(bars.width() / shape.width, bars.height() / shape.height);
        const QSizeF size(shape.width * side, shape.height * side);
        bars = QRectF(bars.x() + (bars.width() - size.width()) / 2,
                      bars.y() + (bars.height() - size.height()) / 2, size.width(), size.height());
    }
    // Other codes are stretched in each direction on its own to fill the area. After the step
    // above both scales are equal for a two-dimensional shape.
    const double sx = bars.width() / shape.width, sy = bars.height() / shape.height;
    for (const QRectF& b : shape.bars)
        p.fillRect(QRectF(bars.x() + b.x() * sx, bars.y() + b.y() * sy, b.width() * sx, b.height() * sy),
                   it.color);
    if (it.showText) {
        p.setPen(it.color);
        p.setFont(it.font);
        p.drawText(QRectF(r.x(), r.bottom() - textHeight, r.width(), textHeight),
                   Qt::AlignHCenter | Qt::AlignTop, shape.text);
    }
}

void paintImage(QPainter& p, const Item& it, const QRectF& r, double sx, double sy) {
    const QImage& img = it.image;
    switch (it.fit) {
    case ImageFit::Stretch:
        p.drawImage(r, img);
        break;
    // The whole image is shown, centred, with its proportions kept. An image of 400x200 in a
    // 100x100 rectangle gets scale 0.25, so it is 100x50 with 25 free above and below. Both image
    // sides must be above zero; paintPage skips null images.
    case ImageFit::Fit: {
        const double scale = qMin(r.width() / img.width(), r.height() / img.height());
        const QSizeF size(img.width() * scale, img.height() * scale);
        p.drawImage(QRectF(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2,
                           size.width(), size.height()),
                    img);
        break;
    }
    // The image keeps its natural size at 96 pixels per inch, anchored at the top left, and what
    // reaches beyond r is cut off. An image 96 pixels wide takes 25.4 mm, which is 300 units on a
    // 300 dpi device.
    case ImageFit::Clip: {
        const double mmPerPixel = 25.4 / 96.0;
        const QRectF natural(r.topLeft(),
                             QSizeF(img.width() * mmPerPixel * sx, img.height() * mmPerPixel * sy));
        // The clip must end with this image, or it would also cut the items painted after it.
        // Intersecting keeps a clip the painter already had.
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        p.drawImage(natural, img);
        p.restore();
        break;
    }
    }
}

} // namespace

// The width of the code in the units of its shape, or 0 when there is no shape or the text could
// not be encoded.
double BarcodeModules(Symbology symbology, const QString& text) {
    const auto shape = detail::encodeBarcode(symbology, text);
    return shape && shape->error.isEmpty() ? shape->width : 0;
}

// The rectangle is in the painter's own units, not millimetres. False means only that no shape
// came back; a shape that carries an error is painted as its text and still returns true.
bool PaintBarcode(QPainter& painter, const QRectF& rect, Symbology symbology, const QString& text,
                  const QColor& color) {
    Item it;
    it.kind = Control::Kind::Barcode;
    it.barcode = detail::encodeBarcode(symbology, text);
    if (!it.barcode)
        return false;
    it.color = color;
    it.font = painter.font();
    paintBarcode(painter, it, rect);
    return true;
}

// Item rectangles are in millimetres from the page corner and are mapped by the device's logical
// resolution: at 300 dpi, 10 mm becomes about 118.1 units. Items are painted in list order, so
// later ones cover earlier ones.
void paintPage(QPainter& p, const Page& page) {
    const QPaintDevice* dev = p.device();
    const double sx = dev->logicalDpiX() / 25.4, sy = dev->logicalDpiY() / 25.4;
    auto map = [&](const QRectF& r) {
        return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
    };
    p.save();
    for (const Item& it : page.items) {
        const QRectF r = map(it.rect);
        switch (it.kind) {
        case Control::Kind::Box:
            if (it.background.isValid())
                p.fillRect(r, it.background);
            // Each side is a bit of its own, so any combination can be drawn. The square cap
            // lengthens a line by half its width at both ends, which fills the corner where two
            // sides meet. Unlike a Line, a width of 0 draws nothing here.
            if (it.sides && it.penWidth > 0) {
                QPen pen(it.color, it.penWidth * sx);
                pen.setCapStyle(Qt::SquareCap);
                p.setPen(pen);
                if (it.sides & Top)
                    p.drawLine(r.topLeft(), r.topRight());
                if (it.sides & Bottom)
                    p.drawLine(r.bottomLeft(), r.bottomRight());
                if (it.sides & Left)
                    p.drawLine(r.topLeft(), r.bottomLeft());
                if (it.sides & Right)
                    p.drawLine(r.topRight(), r.bottomRight());
            }
            break;
        case Control::Kind::Line: {
            // A width of 0 is a cosmetic pen in Qt, one device pixel wide, so such a line still
            // shows; negative widths are raised to 0. The line is the rectangle's diagonal, so a
            // height of 0 makes it horizontal.
            QPen pen(it.color, qMax(it.penWidth * sx, 0.0));
            p.setPen(pen);
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case Control::Kind::Text:
            if (it.background.isValid())
                p.fillRect(r, it.background);
            // The background is already filled at this point, so an empty text still shows its
            // coloured area. Leaving before the save below keeps save and restore paired.
            if (it.text.isEmpty())
                break;
            p.setPen(it.color);
            p.setFont(it.font);
            if (it.clip) {
                p.save();
                p.setClipRect(r, Qt::IntersectClip);
            }
            p.drawText(r, int(it.align) | (it.wrap ? int(Qt::TextWordWrap) : 0), it.text);
            if (it.clip)
                p.restore();
            break;
        case Control::Kind::Image:
            if (!it.image.isNull())
                paintImage(p, it, r, sx, sy);
            break;
        case Control::Kind::Barcode:
            if (it.barcode)
                paintBarcode(p, it, r);
            break;
        }
    }
    p.restore();
}

namespace {

// The document must have at least one page, since the first sets the layout; both writePdf
// functions return before this otherwise. The layout is set before begin() because that opens the
// first page.
bool paintPdf(const Document& document, QPdfWriter& writer) {
    writer.setCreator(QStringLiteral("Kelvorat"));
    writer.setTitle(document.title);
    writer.setPageLayout(
        detail::pageLayoutFor(document.pages.front().size, document.pages.front().landscape));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (size_t i = 0; i < document.pages.size(); ++i) {
        if (i > 0) {
            // A new layout applies to the page that newPage() starts, so it has to come first.
            // This lets pages of different size or orientation share one document.
            writer.setPageLayout(detail::pageLayoutFor(document.pages[i].size, document.pages[i].landscape));
            writer.newPage();
        }
        paintPage(painter, document.pages[i]);
    }
    return painter.end();
}

} // namespace

// A document without pages succeeds without creating or touching the file.
bool writePdf(const Document& document, const QString& path, QString* error) {
    if (document.pages.empty())
        return true;
    QPdfWriter writer(path);
    // Besides the painter's own result, a file must exist at the path afterwards for the call to
    // succeed.
    if (!paintPdf(document, writer) || !QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("The PDF file \"%1\" cannot be written").arg(path);
        return false;
    }
    return true;
}

bool writePdf(const Document& document, QIODevice* device, QString* error) {
    if (document.pages.empty())
        return true;
    QPdfWriter writer(device);
    if (!paintPdf(document, writer)) {
        if (error)
            *error = QStringLiteral("The PDF of \"%1\" cannot be made").arg(document.title);
        return false;
    }
    return true;
}

bool printDocument(const Document& document, QPrinter& printer, QString* error) {
    if (document.pages.empty())
        return true;
    const QString title = document.title.isEmpty() ? QStringLiteral("Kelvorat") : document.title;
    // Only a named system printer takes this way. Output to a file, or a printer without a name,
    // is painted directly further below.
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty()) {
        // A printer of the system: the document goes to the print system as a PDF job of our own,
        // on its true paper, and is printed only once the print system holds the job.
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        if (!writePdf(document, &pdf, error))
            return false;
        const Page& first = document.pages.front();
        // The paper of the job is taken from the first page alone, and the copies are left to the
        // print system, at least one.
        return SubmitPdfJob(printer.printerName(), pdf.data(), title, JobMediaOf(first.size, first.landscape),
                            qMax(1, printer.copyCount()), error);
    }
    // Item positions count from the corner of the paper, not from the printable area.
    printer.setFullPage(true);
    printer.setDocName(title);
    printer.setPageLayout(
        detail::pageLayoutFor(document.pages.front().size, document.pages.front().landscape));
    // Used in error messages only; output to a file has no printer name, so the file name stands
    // in.
    const QString who = printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName();
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("The printer \"%1\" cannot be opened").arg(who);
        return false;
    }
    for (size_t i = 0; i < document.pages.size(); ++i) {
        if (i > 0) {
            printer.setPageLayout(detail::pageLayoutFor(document.pages[i].size, document.pages[i].landscape));
            if (!printer.newPage()) {
                painter.end();
                if (error)
                    *error = QStringLiteral("The printer \"%1\" stopped the job").arg(who);
                return false;
            }
        }
        paintPage(painter, document.pages[i]);
    }
    // The painter is ended first, as that completes the job; only then does the printer state tell
    // whether it went through.
    if (!painter.end() || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted) {
        if (error)
            *error = QStringLiteral("The printer \"%1\" did not take the job").arg(who);
        return false;
    }
    return true;
}

// ---- Documents -----------------------------------------------------------------------------------

QString Document::dump() const {
    // One line per page and one per item, such as: page 1 210.0x297.0. Line breaks in texts are
    // escaped to keep that form. The strings go into a single arg() call, so a "%1" inside a text
    // is not taken for a placeholder.
    QString out;
    auto num = [](double v) { return QString::number(v, 'f', 1); };
    for (size_t p = 0; p < pages.size(); ++p) {
        out += QStringLiteral("page %1 %2x%3\n")
                   .arg(p + 1)
                   .arg(num(pages[p].size.width()), num(pages[p].size.height()));
        for (const Item& it : pages[p].items) {
            QString text = it.text;
            text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            out += QStringLiteral("%1 %2 %3 %4 %5,%6 %7x%8 \"%9\"\n")
                       .arg(p + 1)
                       .arg(it.band, it.control.isEmpty() ? QStringLiteral("-") : it.control,
                            QLatin1String(kindName(it.kind)), num(it.rect.x()), num(it.rect.y()),
                            num(it.rect.width()), num(it.rect.height()), text);
        }
    }
    return out;
}

// An item that belongs to a control is found by the control's name only; the band name finds just
// the items without one. The pointers lead into this document's pages and are valid only while
// those stay unchanged.
std::vector<const Item*> Document::items(const QString& name) const {
    std::vector<const Item*> found;
    for (const Page& p : pages)
        for (const Item& it : p.items)
            if (it.control == name || (it.control.isEmpty() && it.band == name))
                found.push_back(&it);
    return found;
}

QStringList Document::texts(const QString& controlName) const {
    QStringList t;
    // items() can also match by band name; those items have no control and are left out here.
    for (const Item* it : items(controlName))
        if (!it->control.isEmpty())
            t << it->text;
    return t;
}

// ---- Outputs of a report ----------------------------------------------------------------------------

bool Report::printToPdf(const QString& path, QString* error) const {
    Document doc;
    if (!layout(&doc, error))
        return false;
    return writePdf(doc, path, error);
}

bool Report::print(const QString& printerName, int copies, QString* error) const {
    if (printerName.trimmed().isEmpty()) {
        if (error)
            *error =
                QStringLiteral("No printer is chosen for \"%1\"").arg(m_title.isEmpty() ? m_name : m_title);
        return false;
    }
    // Each copy is laid out anew and sent as a job of its own, so a failure at copy 3 leaves the
    // first two submitted. A count of 0 or less prints one copy.
    for (int copy = 1; copy <= qMax(1, copies); ++copy) {
        Document doc;
        if (!layout(&doc, error))
            return false;
        // An empty layout sends no job and does not call m_afterPrint, yet is not a failure.
        if (doc.pages.empty())
            continue;
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        if (!writePdf(doc, &pdf, error))
            return false;
        const Page& first = doc.pages.front();
        if (!SubmitPdfJob(printerName, pdf.data(),
                          doc.title.isEmpty() ? QStringLiteral("Kelvorat") : doc.title,
                          JobMediaOf(first.size, first.landscape), 1, error))
            return false;
        // Reached only once the job was submitted; the number counts from 1.
        if (m_afterPrint)
            m_afterPrint(copy);
    }
    return true;
}

// The count here comes on top of the one set in the printer: with copies 2 and a printer copy
// count of 3, a named system printer gets two jobs of three copies each.
bool Report::print(QPrinter& printer, int copies, QString* error) const {
    for (int copy = 1; copy <= qMax(1, copies); ++copy) {
        Document doc;
        if (!layout(&doc, error))
            return false;
        if (!printDocument(doc, printer, error))
            return false;
        // printDocument also returns true for a document without pages, so that case is ruled out
        // here before reporting a printed copy.
        if (m_afterPrint && !doc.pages.empty())
            m_afterPrint(copy);
    }
    return true;
}

int Report::preview(QWidget* parent, const QString& printerName) const {
    // The dialog works on this report itself, which must stay alive until exec() returns with the
    // dialog's result code.
    PreviewDialog dialog(*this, printerName, parent);
    return dialog.exec();
}

} // namespace rpt
