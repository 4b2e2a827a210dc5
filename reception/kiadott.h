#pragma once

// The lent-items list ("Kiadott termékek"): the items out in every club, narrowed by client and
// product (0: any). The reception desk shows its client's items from the same list: it calls
// Filter(client, 0) and binds its own grid to kiatQ. F9 makes the holder of the current row the
// current client and shows the desk.

#include "frame.h"
#include "sql.h"

class DataSet;
class DbGrid;
class KvPanel;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFR_kiadott : public TFrameBase {
    Q_OBJECT
public:
    TFR_kiadott();

    KvPanel* p_kiadott_cim;
    QGroupBox* gb_kiat;
    DbGrid* dbg_kiat;
    DataSet* kiatQ; // c_name, kit_gyariszam, kit_uid, nev
    QLineEdit *e_kiadott_uid, *e_kiadott_uname, *e_kiadott_cid, *e_kiadott_cname;

    // Opens kiatQ with the items out of the client and of the product (0: any). The select's result.
    bool Filter(int clientId, int productId);
    // The select of Filter.
    static Sql FilterSql(int clientId, int productId);

    void e_kiadott_uidChange();
    void e_kiadott_cidChange();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TFR_kiadott_but : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_kiadott_but();

    QPushButton *sb_kite_1, *sb_kite_9;
};

extern TFR_kiadott* FR_kiadott;
extern TFR_kiadott_but* FR_kiadott_but;
