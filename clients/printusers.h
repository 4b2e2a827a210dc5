#pragma once

// The label sheet form of clients: an A4 page of labels in columns, each label a band with the
// client's text line just above its middle and his bar code (Code 39) just below it. Laid out from the
// label settings (section MARGO) at start-up and whenever the settings frame changes one of them.

#include "frame.h"
#include "report.h"

class DataSet;
class WorkstationSettings;

class TF_printusers : public TFormBase {
    Q_OBJECT
public:
    TF_printusers();

    rpt::Report qr;
    rpt::Band* print_users_detail = nullptr;
    rpt::Control* dbt_etikett = nullptr;  // field pu_etikett
    rpt::Control* dbt_vonalkod = nullptr; // field pu_barcode, Code 39

    // Sets the page, the columns, the label band, the fonts and the places of the two controls from the
    // settings; returns the labels in one column (LabelRowsPerSheet).
    int LayOut(const WorkstationSettings& settings);
    // LayOut from the main form's settings, storing the result in its LabelRowsPerSheet: start-up and
    // the settings frame call it.
    void ApplySettings();

    // The sheet of these rows (pu_id, pu_etikett, pu_barcode), laid out.
    rpt::Document Sheet(DataSet* rows, QString* error = nullptr);
};

extern TF_printusers* F_printusers;
