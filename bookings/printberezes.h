#pragma once

// The pay list of an instructor (TF_PrintBerezes) on A4: the period, the instructor and who made it,
// one line per row of the pay detail, the total, the summary's figures of the instructor and one memo
// line per amount paid ("2 * 3000 Ft = 6000 Ft"). Filled and previewed by the instructor statistics.

#include "frame.h"
#include "report.h"

#include <QStringList>

class DataSet;

// What the pay list shows beside its detail rows.
struct PayrollHead {
    QString from, to; // "YYYYMMDD"
    QString instructor;
    QString madeBy; // the operator's login
    int total = 0;
    // The summary's figures of the instructor: all, held and not held classes, visitors and their
    // average, as the summary shows them.
    QString classes, held, notHeld, visitors, average;
    QStringList memo;
};

class TF_PrintBerezes : public TFormBase {
    Q_OBJECT
public:
    TF_PrintBerezes();
    rpt::Report qr_berezes;
    // Binds the detail rows (dt, nap, tol, ig, terem, ot_name, letszam, dj_penz) and fills the rest.
    void Prepare(DataSet* detail, const PayrollHead& head);
};

extern TF_PrintBerezes* F_PrintBerezes;
