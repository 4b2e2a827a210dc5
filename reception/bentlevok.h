#pragma once

// The people inside (TFR_bentlevok with TFR_bent_butt): the rows of kv_bentlevok with the client, his
// balance and the pass of his stay, of one club or of every club; loaded at login (LoadInsideList)
// and whenever the screen is shown.

#include "frame.h"

class DataSet;
class DbGrid;
class KvPanel;
class QLabel;
class QLineEdit;
class QPushButton;

class TFR_bentlevok : public TFrameBase {
    Q_OBJECT
public:
    TFR_bentlevok();
    ~TFR_bentlevok() override;

    KvPanel* p_bentlevok_cim;
    DataSet* bentQ;
    DbGrid* dbg_bent;
    QLabel* l_bent_recnum;
    QLineEdit *e_bentl_klubname, *e_bentl_klubid;

    // (Re)opens the list with the club filter and shows the row count.
    void LoadInsideList();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TFR_bent_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_bent_butt();
    QPushButton *sb_bent_1, *sb_bent_9;
};

extern TFR_bentlevok* FR_bentlevok;
extern TFR_bent_butt* FR_bent_butt;
