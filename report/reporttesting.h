#pragma once

// Reading a printed PDF back, for tests of print forms: its text through pdftotext, its bar codes
// through pdftoppm and zbarimg, its pages and sizes through pdfinfo (poppler-utils, zbar-tools).
// Built as the library report_testing, which only tests link.

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace rpt::testing {

// The text of the PDF in reading order, pages separated by form feeds; with layout, lines keep the
// horizontal placement of their words. An empty text and the reason when the tool failed.
QString pdfText(const QString& pdfPath, bool layout = true, QString* error = nullptr);

struct FoundBarcode {
    int page = 0; // 1-based
    QString type; // zbar's symbology name ("CODE-39", "CODE-128", "EAN-13", "QR-Code")
    QString data;
};
// Every bar code that zbar finds on the pages rendered at the given resolution.
QList<FoundBarcode> pdfBarcodes(const QString& pdfPath, int dpi = 300, QString* error = nullptr);

struct PdfInfo {
    int pages = 0;
    QList<QSizeF> pageSizes; // millimetres
};
PdfInfo pdfInfo(const QString& pdfPath, QString* error = nullptr);

// Every bar code that zbar finds in a picture file (PNG); page is 1.
QList<FoundBarcode> imageBarcodes(const QString& imagePath, QString* error = nullptr);

} // namespace rpt::testing
