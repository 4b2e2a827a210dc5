#pragma once

// The stocktaking form: an A4 portrait list of one stocktaking, its date, maker and store over its
// lines (product, group, counted, book, difference and its value at sale price) and the total value
// of the differences.

#include "frame.h"

#include <QString>
#include <memory>

class DataSet;
namespace rpt {
class Report;
}

class TF_PrintStand : public TFormBase {
    Q_OBJECT
public:
    TF_PrintStand();
    ~TF_PrintStand() override;

    // The form bound to the stocktaking list (its current row), the lines and the total (sumdiff).
    rpt::Report& Stocktaking(DataSet* heads, DataSet* lines, DataSet* total, const QString& title);
    void Preview(DataSet* heads, DataSet* lines, DataSet* total, const QString& title);

private:
    std::unique_ptr<rpt::Report> m_report;
};

extern TF_PrintStand* F_PrintStand;
