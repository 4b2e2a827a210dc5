#pragma once

// The pass template labels: an A4 portrait sheet in two columns, one framed label per template of the
// list (as the list is filtered at that moment) with its name and its bar code in Code 39.

#include "frame.h"

#include <memory>

class DataSet;
namespace rpt {
class Report;
}

class TF_pbm : public TFormBase {
    Q_OBJECT
public:
    TF_pbm();
    ~TF_pbm() override;

    // The label sheet bound to a template list (bmQ: bm_name, vonalkod).
    rpt::Report& Labels(DataSet* templates);
    // Previews the labels of the list; its print button prints them.
    void Preview(DataSet* templates);

private:
    std::unique_ptr<rpt::Report> m_report;
};

extern TF_pbm* F_pbm;
