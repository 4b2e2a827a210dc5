#pragma once

// The consumption ranking (TFR_fogyasztas with TFR_fogyasztas_butt): the clients who spent something on
// passes or at the buffet in a period, ordered by passes or by buffet, or only the chosen client;
// F9 goes to the reception desk. Every change of the period, the order or the client rebuilds the two
// temporary tables on the operator's connection and lists them (ConsumptionRanking). The reception
// desk's F8 opens it on the desk's client.

#include "frame.h"

class DataSet;
class DbGrid;
class KvPanel;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFR_fogyasztas : public TFrameBase {
    Q_OBJECT
public:
    TFR_fogyasztas();

    KvPanel* p_fogy_cim;
    QGroupBox* gb_fogy_beall;
    QLineEdit *e_fogy_uid, *e_fogy_uname;
    QDateEdit *dtp_fogy_tol, *dtp_fogy_ig;
    QRadioButton *rb_berlet, *rb_bufe;
    DataSet* fogyQ;
    DbGrid* dbg_fogy;

    // Rebuilds the two tables and lists them; the first statement that fails is shown and the list
    // is left empty.
    void Refresh();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void e_fogy_uidChange();
    DataSet* m_scratch;
    bool m_showing = false;
};

class TFR_fogyasztas_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_fogyasztas_butt();
    QPushButton* sb_napifogy_9;
};

extern TFR_fogyasztas* FR_fogyasztas;
extern TFR_fogyasztas_butt* FR_fogyasztas_butt;
