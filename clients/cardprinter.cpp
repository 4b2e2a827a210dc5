/*
 * Prints a composed card picture through the report layer and then sends the stripe record raw to
 * the same printer. The queue's default orientation is read from CUPS separately, and the caller
 * passes an orientation into the print call. Callers reach the printer object through
 * cardPrinter(), which prefers a replacement held in a pointer shared by the whole process.
 */
#include "cardprinter.h"

#include "rawprinter.h"
#include "report.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <cups/cups.h>

namespace {
CardPrinter* g_cardPrinter = nullptr;
} // namespace

QStringList CardPrinter::Printers() const {
    return rpt::printerNames();
}

// The result is set to Unchanged before anything can fail, so it is defined even when false is
// returned.
bool CardPrinter::DefaultOrientation(const QString& printer, Orientation* orientation, QString* error) const {
    *orientation = Orientation::Unchanged;
    const QByteArray name = printer.toUtf8();
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // dest points into the dests array, so each way out frees the array only after the last use of
    // dest.
    cups_dest_t* dest = cupsGetDest(name.constData(), nullptr, count, dests);
    if (!dest) {
        cupsFreeDests(count, dests);
        if (error)
            *error = QStringLiteral("The printer \"%1\" cannot be opened: %2")
                         .arg(printer, QString::fromUtf8(cupsLastErrorString()));
        return false;
    }
    int value = 0;
    // An option stored with the queue wins; only without one is the printer's own default looked
    // up. The value stays 0 when neither gives a number, which ends as Unchanged.
    if (const char* option = cupsGetOption("orientation-requested", dest->num_options, dest->options)) {
        value = QByteArray(option).toInt();
    } else if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "orientation-requested"))
            value = ippGetInteger(a, 0);
        cupsFreeDestInfo(info);
    } else {
        cupsFreeDests(count, dests);
        if (error)
            *error = QStringLiteral("The settings of the printer \"%1\" cannot be read: %2")
                         .arg(printer, QString::fromUtf8(cupsLastErrorString()));
        return false;
    }
    cupsFreeDests(count, dests);
    // IPP: 3 portrait, 4 landscape; reversed and unset orientations leave the job as it is.
    if (value == 3)
        *orientation = Orientation::Portrait;
    else if (value == 4)
        *orientation = Orientation::Landscape;
    return true;
}

std::unique_ptr<QPrinter> CardPrinter::OpenPrinter(const QString& printer, QString* error) const {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("The printer \"%1\" is not installed").arg(printer);
        return nullptr;
    }
    // PrintCard derives the page size from this device's resolution, so the mode chosen here
    // affects the printed size.
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

// False does not mean that nothing was printed: when only the stripe fails, the picture job has
// already gone out, and a repeated call prints it again.
bool CardPrinter::PrintCard(const QString& printer, const QImage& picture, Orientation orientation,
                            const QByteArray& stripe, QString* error) {
    std::unique_ptr<QPrinter> device = OpenPrinter(printer, error);
    if (!device)
        return false;
    // The page is the card in the printer's dots: one pixel of the picture on one dot.
    const double dpi = qMax(1, device->resolution());
    // Millimetres from dots: at 300 dpi, 648 pixels give 54.86 mm and 1016 give 86.02 mm. The
    // lower bound of 1 on dpi prevents a division by zero.
    const double w = picture.width() * 25.4 / dpi, h = picture.height() * 25.4 / dpi;
    rpt::Report card(QStringLiteral("TF_card"));
    card.setTitle(QStringLiteral("Kelvorat card"));
    rpt::PageSetup page;
    page.width = w;
    page.height = h;
    page.margins(0, 0, 0, 0);
    // Portrait and Unchanged are treated alike; the page keeps the picture's own proportions.
    if (orientation == Orientation::Landscape)
        page.setLandscape(true);
    card.setPage(page);
    // A landscape job turns the page, not the picture, which then runs over the page's bottom edge.
    card.title().height(page.pageSize().height());
    card.title()
        .image(picture, QRectF(0, 0, w, h))
        .picture(rpt::ImageFit::Stretch)
        .name(QStringLiteral("card"));
    if (!card.print(*device, 1, error))
        return false;
    if (stripe.isEmpty())
        return true;
    return rpt::rawPrinter().send(printer, stripe, QStringLiteral("Kelvorat card stripe"), error);
}

// The replacement is looked up on each call, so a reference kept from before setCardPrinter still
// means the former object.
CardPrinter& cardPrinter() {
    static CardPrinter system;
    return g_cardPrinter ? *g_cardPrinter : system;
}

void setCardPrinter(CardPrinter* printer) {
    g_cardPrinter = printer;
}
