#pragma once

// The print preview: the laid-out pages of a report, a print button, a button that saves the document
// as a PDF file and a close button, in the interface language.

#include "report.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

namespace rpt {

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    // Lays the report out at once. Printing goes to the named printer, or to the system's default one
    // when the name is empty; each printed copy runs the report's after-print callback.
    explicit PreviewDialog(const Report& report, const QString& printerName = QString(),
                           QWidget* parent = nullptr);

    const Document& document() const { return m_document; }
    int pageCount() const { return m_document.pageCount(); }
    // The line under the pages: the page count, a layout or printer error, or that the report was printed.
    QString message() const;
    QPushButton* printButton() const { return m_print; }
    QPushButton* pdfButton() const { return m_pdf; }
    QPushButton* closeButton() const { return m_close; }

public slots:
    bool printReport();
    // Asks for a file name (a file dialog run through the dialog seam) and writes the document there.
    bool savePdf();

private:
    const Report& m_report;
    QString m_printer;
    Document m_document;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_pdf = nullptr;
    QPushButton* m_close = nullptr;
};

// Shows the report in the preview, run through the dialog seam, titled by the print form's caption:
// the given one, else the report's title, else its name.
void ShowPreview(const Report& report, QWidget* parent, const QString& caption = QString());

} // namespace rpt
