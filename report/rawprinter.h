#pragma once

// Raw jobs: bytes sent to a named printer unchanged, past any driver (a card printer's escape record
// that encodes the magnetic stripe). One small interface, so tests put a fake in place of CUPS.

#include <QByteArray>
#include <QString>

namespace rpt {

class RawPrinter {
public:
    virtual ~RawPrinter() = default;
    // Queues the data as one job; false, with the reason, when the printer is unknown or refuses it.
    virtual bool send(const QString& printerName, const QByteArray& data, const QString& jobTitle,
                      QString* error) = 0;
};

// The CUPS implementation: a job of the raw format on the named queue (printjob.h), taken only when
// the print system holds it.
class CupsRawPrinter : public RawPrinter {
public:
    bool send(const QString& printerName, const QByteArray& data, const QString& jobTitle,
              QString* error) override;
};

// The raw printer in use: CUPS unless another was set. setRawPrinter(nullptr) restores CUPS; the
// object set is not owned and must outlive its use.
RawPrinter& rawPrinter();
void setRawPrinter(RawPrinter* printer);

} // namespace rpt
