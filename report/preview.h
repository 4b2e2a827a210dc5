#pragma once

// The print preview: the laid-out pages of a report, a print button and a close button.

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
    QPushButton* closeButton() const { return m_close; }

public slots:
    bool printReport();

private:
    const Report& m_report;
    QString m_printer;
    Document m_document;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace rpt
