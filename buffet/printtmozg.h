#pragma once

// The transfer form: an A4 portrait list of one transfer, its creation time, maker and state in the
// page header over its lines (product id and name, source and target store, quantity).

#include "frame.h"

#include <memory>

class DataSet;
namespace rpt {
class Report;
}

class TF_print_tmozg : public TFormBase {
    Q_OBJECT
public:
    TF_print_tmozg();
    ~TF_print_tmozg() override;

    // The form bound to the transfer list (its current row) and the transfer's lines.
    rpt::Report& Transfer(DataSet* heads, DataSet* lines);
    void Preview(DataSet* heads, DataSet* lines);

private:
    std::unique_ptr<rpt::Report> m_report;
};

extern TF_print_tmozg* F_print_tmozg;
