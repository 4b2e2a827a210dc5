#pragma once

// The goods receipt form: an A4 portrait list of one receipt, its head (date, maker, state, type,
// total) over its lines (product, store, purchase price, quantity, line total, product id).

#include "frame.h"

#include <QString>
#include <memory>

class DataSet;
namespace rpt {
class Report;
}

class TF_printbevet : public TFormBase {
    Q_OBJECT
public:
    TF_printbevet();
    ~TF_printbevet() override;

    // The form bound to the receipt list (its current row is the head) and the head's lines.
    rpt::Report& Receipt(DataSet* heads, DataSet* lines, const QString& title);
    // Previews the form; its print button prints it.
    void Preview(DataSet* heads, DataSet* lines, const QString& title);

private:
    std::unique_ptr<rpt::Report> m_report;
};

extern TF_printbevet* F_printbevet;
