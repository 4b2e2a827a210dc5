#pragma once

// The chart print of a chart statistic: an A4 portrait page with margins of 10 mm, the chart's title
// centred above its picture (Arial 14 bold italic) and the picture centred under it.

#include "frame.h"
#include "report.h"

#include <QImage>

class TF_grafprint : public TFormBase {
    Q_OBJECT
public:
    TF_grafprint();

    rpt::Report qr_graph;

    void SetTitle(const QString& title);
    // The picture the print shows (its pixels are layout pixels).
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }

private:
    QImage m_picture;
};

extern TF_grafprint* F_grafprint;
