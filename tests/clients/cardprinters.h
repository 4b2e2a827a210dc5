#pragma once

// The card printer and the raw printer of the card tests: a card printer among two printers whose
// picture jobs go to PDF files at 300 dots an inch, and a raw printer that records its jobs.

#include "cardprinter.h"
#include "rawprinter.h"

#include <QList>
#include <QPrinter>
#include <QStringList>
#include <memory>

namespace kvtest {

class RecordingRawPrinter : public rpt::RawPrinter {
public:
    bool send(const QString& printer, const QByteArray& data, const QString&, QString*) override {
        jobs.append({printer, data});
        return true;
    }
    QList<std::pair<QString, QByteArray>> jobs;
};

// A card printer among two printers whose picture jobs go to PDF files at 300 dots an inch.
class PdfCardPrinter : public CardPrinter {
public:
    explicit PdfCardPrinter(const QString& folder) : m_folder(folder) {}
    QStringList Printers() const override { return {QStringLiteral("Irodai"), QStringLiteral("Kartya")}; }
    bool DefaultOrientation(const QString& printer, Orientation* o, QString* error) const override {
        if (!orientationError.isEmpty()) {
            *error = orientationError;
            return false;
        }
        Q_UNUSED(printer);
        *o = Orientation::Portrait;
        return true;
    }
    std::unique_ptr<QPrinter> OpenPrinter(const QString& printer, QString*) const override {
        jobs << printer;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QStringLiteral("%1/card%2.pdf").arg(m_folder).arg(jobs.size()));
        p->setResolution(300);
        return p;
    }
    QString pdf(int job) const { return QStringLiteral("%1/card%2.pdf").arg(m_folder).arg(job); }
    mutable QStringList jobs; // the printer of every picture job
    QString orientationError;

private:
    QString m_folder;
};

} // namespace kvtest
