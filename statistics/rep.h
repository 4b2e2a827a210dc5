#pragma once

// The printed list of a list statistic: one report for every definition, filled at run time from the
// definition and the rows of the statistics screen's list. A4, margins of 12.7 mm, Arial 10.
//
// Design bands (layout pixels): page header qr_header 28 (date and time, title), title qr_title 61
// (the caption "Filter settings" and the filter lines), outer group header qr_topgroupheader 48 (a grey
// bar from 21 down), inner group header qr_groupheader 48 (the column headers at top 30), detail
// qr_detail 19, inner group footer qr_gfooter 24 (light grey; grplabel right-aligned at 480,
// qrgsumexpr at 528), outer group footer qr_topgfooter 24 (grey; topglabel at 506, qrtopgsumexpr at
// 576), summary qr_summary 45, page footer qr_footer 28 (the page number with ". oldal").
//
// The inner group header prints the column headers, so a list without groups has one inner group over
// all its rows.

#include "frame.h"
#include "report.h"

#include <QList>
#include <QString>
#include <utility>

class DataSet;
struct StatDefinition;

class TF_rep : public TFormBase {
    Q_OBJECT
public:
    TF_rep();

    rpt::Report qr;

    // One line of the title band.
    struct FilterLine {
        QString caption;
        QString value;
    };

    // The group bands of a list just loaded: heights, group expressions and footer texts.
    void SetUpGroups(const StatDefinition& d);
    // The run-time objects of a print of the report's rows: column headers, detail texts and pictures
    // (signatureSize pixels square), the summary (from the summary query's rows when it is given and
    // open, else report expressions), the filter lines (the grid filter's when gridFiltered, then the
    // panels'), the group fields, and the page orientation. False with the reason when the summary
    // query lacks a summary field.
    bool Build(const StatDefinition& d, DataSet* sumQ, bool gridFiltered, const QList<FilterLine>& gridLines,
               const QList<FilterLine>& panelLines, int signatureSize, QString* error);
    // One line of the title band at top y + 40: the caption at 20 (Arial 10 bold), the value at 200.
    void AddFilterLine(int y, const QString& caption, const QString& value);
    // Frees what Build made.
    void ClearRunTime();

private:
    // Records a control made for one print.
    rpt::Control& runTime(rpt::Band& band, rpt::Control& control);
    QList<std::pair<rpt::Band*, rpt::Control*>> m_runTime;
};

extern TF_rep* F_rep;
