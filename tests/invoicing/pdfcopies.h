#pragma once

// PDF files in the place of the receipt printer: each printed copy a file of its own, in the order they
// were printed, read back with pdftotext and pdfinfo.

#include "reporttesting.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

class PdfCopies {
public:
    // The device of an invoice print: every copy asked for gets a new file.
    std::function<QPrinter*(int copy)> device() {
        return [this](int) {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(m_dir.filePath(QStringLiteral("copy%1.pdf").arg(m_printers.size() + 1)));
            m_printers.push_back(std::move(p));
            return m_printers.back().get();
        };
    }
    int count() const { return int(m_printers.size()); }
    QString file(int i) const { return m_printers.at(size_t(i))->outputFileName(); }
    // The text of copy i (from 0), its words in reading order.
    QString text(int i, bool layout = true) const { return rpt::testing::pdfText(file(i), layout); }
    rpt::testing::PdfInfo info(int i) const { return rpt::testing::pdfInfo(file(i)); }
    void clear() { m_printers.clear(); }

private:
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QPrinter>> m_printers;
};
