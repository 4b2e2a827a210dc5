#pragma once

// The sales list of the buffet: the sale heads filtered by buyer, seller login, days and club, the
// lines of the current one, the reversal of a sale (F8), the storno chain (F10, F11), an invoice from
// the selected sales (F3, while the invoice editor is there) and the way back to the buffet (F12).
// Other screens show a sale here (ShowSale) and hand the storno of a buffet cash item to it.

#include "buffetservice.h"
#include "frame.h"

#include <QList>
#include <utility>

class DataSet;
class DbGrid;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFR_bufelista : public TFrameBase {
    Q_OBJECT
public:
    TFR_bufelista();
    ~TFR_bufelista() override;

    DataSet *blQ, *bltQ;
    DbGrid *dbg_bl, *dbg_bufelist_teteles;
    QLineEdit *e_bl_vasarloid, *e_bl_vasarloname, *e_bl_eladname, *e_bl_klubid, *e_bl_klubname;
    QDateEdit *dtp_bl_start, *dtp_bl_stop;
    QCheckBox* cb_bl_interval;
    QLabel *l_bl_recnum, *l_bl_delay;
    QPlainTextEdit* m_akprio;

    // The parts of the sale reversed last (type, amount).
    QList<std::pair<int, Money>> Parts;

    void OpenList();
    void OpenSaleLines(int saleId);
    // Shows the sale in the list (its day as the day filter); true when the list stands on it (the
    // buyer, seller and club filters may hide it).
    bool ShowSale(int saleId);
    void GoToPrevious();
    void GoToNext();
    // Reverses the sale under the cursor; true when it was reversed.
    bool StornoSale();
    void InvoiceFromSales();
    bool GetItemNetAndVat(int lineId, float& vatPercent, double& netPrice);
    Money GetAmountOfType(int type) const { return BuffetService::GetAmountOfType(Parts, type); }
    int FindCashItem(int saleId, int type);

    BuffetService& Service();

protected:
    void FrameShown() override;

private:
    void followList();
    bool m_showing = false; // ShowSale is setting the filters: one reopening at its end
    std::unique_ptr<BuffetService> m_service;
};

class TFR_bufelista_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_bufelista_butt();

    QPushButton *sb_bufl_1, *sb_bufl_3, *sb_bufl_8, *sb_bufl_9, *sb_bufl_10, *sb_bufl_11, *sb_bufl_12;

    // F8: the question, then the reversal of the sale under the cursor; nothing while the storno button
    // is disabled (the operator's rights), whoever calls it.
    void sb_bufl_8Click(QObject* sender = nullptr);

protected:
    void FrameShown() override;
};

extern TFR_bufelista* FR_bufelista;
extern TFR_bufelista_butt* FR_bufelista_butt;
