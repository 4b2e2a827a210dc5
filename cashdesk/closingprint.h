#pragma once

// The print forms of the register closings (TF_pzaras), openings (TF_printnyitas) and summary closings
// (TF_print_osszpz): A4 previews of one row with its denomination counts. The detail band lists the
// counts (count, denomination, count times face value); the summary band reads the row that is printed.

#include "frame.h"
#include "report.h"

class DataSet;

// A print form of one row with its denomination counts.
class ClosingPrintForm : public TFormBase {
    Q_OBJECT
public:
    rpt::Report report;
    // Binds the report: <items> the counts (the detail band), <row> the printed row as its list shows it
    // (the summary band, at its current row), <caption> the first line of the column header where the
    // form has one to fill (qr_penztar: the register's name and id, "Recepció (1)").
    void Prepare(DataSet* items, DataSet* row, const QString& title, const QString& caption = QString());
    // The preview, as a modal dialog of the dialogs seam.
    void Preview(QWidget* parent = nullptr);

protected:
    ClosingPrintForm(const char* className, const char* instanceName);
};

// A register closing: the counts (pzt_menny, pp_megnevezes, ossz) and the closing's amounts.
class TF_pzaras : public ClosingPrintForm {
    Q_OBJECT
public:
    TF_pzaras();
};

// A register opening: its counts and its amount against the cash the last closing left.
class TF_printnyitas : public ClosingPrintForm {
    Q_OBJECT
public:
    TF_printnyitas();
};

// A summary closing: its counts (pzto_menny, pp_megnevezes, ossz) and the day's amounts.
class TF_print_osszpz : public ClosingPrintForm {
    Q_OBJECT
public:
    TF_print_osszpz();
};

extern TF_pzaras* F_pzaras;
extern TF_printnyitas* F_printnyitas;
extern TF_print_osszpz* F_print_osszpz;

// Shows a laid-out report in the preview dialog through the dialogs seam (tests answer it).
void PreviewThroughDialogs(const rpt::Report& report, QWidget* parent);
