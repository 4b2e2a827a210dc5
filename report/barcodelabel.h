#pragma once

// A label that shows its text as a bar code, as a label set in a bar-code font does on a Windows
// desk: the text keeps the asterisks that start and stop a Code 39 symbol ("*000000123*"), and the
// label paints the bars (with the report layer's encoder) instead of the characters.

#include "report.h"

#include <QLabel>

class BarcodeLabel : public QLabel {
    Q_OBJECT
public:
    explicit BarcodeLabel(QWidget* parent = nullptr, rpt::Symbology symbology = rpt::Symbology::Code39);

    rpt::Symbology symbology() const { return m_symbology; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    rpt::Symbology m_symbology;
};
