#pragma once

// The print forms of the register closings (TF_pzaras), openings (TF_printnyitas) and summary closings
// (TF_print_osszpz): A4 previews of one row with its denomination counts. The detail band lists the
// counts (count, denomination, count times face value); the summary band reads the row that is printed.

#include "frame.h"
#include "report.h"

class DataSet;

class TF_pzaras : public TFormBase {
    Q_OBJECT
public:
    TF_pzaras();
    rpt::Report report;
    // Lays the closing out: <items> the counts (pp_megnevezes, pzt_menny, ossz), <row> the closing as
    // the list shows it, <registerCaption> the register's name and id ("Recepció (1)").
    void Prepare(DataSet* items, DataSet* row, const QString& title, const QString& registerCaption);
    // The preview, as a modal dialog of the dialogs seam.
    void Preview(QWidget* parent = nullptr);
};

class TF_printnyitas : public TFormBase {
    Q_OBJECT
public:
    TF_printnyitas();
    rpt::Report report;
    void Prepare(DataSet* items, DataSet* row, const QString& title, const QString& registerCaption);
    void Preview(QWidget* parent = nullptr);
};

class TF_print_osszpz : public TFormBase {
    Q_OBJECT
public:
    TF_print_osszpz();
    rpt::Report report;
    // <items> the counts of the summary closing (pzto_menny, pp_megnevezes, ossz), <row> the summary
    // closing as its list shows it.
    void Prepare(DataSet* items, DataSet* row, const QString& title);
    void Preview(QWidget* parent = nullptr);
};

extern TF_pzaras* F_pzaras;
extern TF_printnyitas* F_printnyitas;
extern TF_print_osszpz* F_print_osszpz;

// Shows a laid-out report in the preview dialog through the dialogs seam (tests answer it).
void PreviewThroughDialogs(const rpt::Report& report, QWidget* parent);
