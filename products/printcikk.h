#pragma once

// The product labels: an A4 portrait sheet in two columns, one framed label per product of the list
// (as the list is filtered at that moment) with its bar code in Code 39 over its name and group.

#include "frame.h"

#include <QFont>
#include <QString>
#include <memory>

class DataSet;
namespace rpt {
class Report;
}

// The frame of a label sheet: A4 portrait with 10 mm margins in two columns (the gap between them in
// millimetres), a page header with the date and time at the left, the page number at the right and a
// line under them, and the title band with the report's title centred in the font.
void SetUpLabelSheet(rpt::Report& report, const QString& title, double columnGap, const QFont& titleFont,
                     double titleHeight);

class TF_printcikk : public TFormBase {
    Q_OBJECT
public:
    TF_printcikk();
    ~TF_printcikk() override;

    // The label sheet bound to a product list (cikkQ: vonalkod, c_name, ccs_name).
    rpt::Report& Labels(DataSet* products);
    // Previews the labels of the list; its print button prints them.
    void Preview(DataSet* products);

private:
    std::unique_ptr<rpt::Report> m_report;
};

extern TF_printcikk* F_printcikk;
