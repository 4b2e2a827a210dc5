#pragma once

// The debt screen: one client's balance with what moved it (his balance cash items, the rebates
// credited to it and the purchases made on it) and a computed total; it takes money into the balance
// in any means of payment or pays money out of it (the keys of the debt payment frame, F12), and
// reverses a balance cash item (F7). Opened for a client from the reception desk, the client screen
// and the pass screen, which set the client id edit (emptied first, so that the same client loads
// again); opened from the reception desk (FromReception) it returns there after a payment.

#include "balances.h"
#include "frame.h"
#include "money.h"

#include <QString>

class DataSet;
class DbGrid;
class KvPanel;
class QEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// The colour of a row of the passes bought on the balance: state 1 red, state 2 yellow; otherwise
// invalid (the grid's own).
QColor PassStateColor(int state);

class TFR_tartozasok : public TFrameBase {
    Q_OBJECT
public:
    TFR_tartozasok();

    KvPanel* p_tartozasok;
    QGroupBox* gb_tart_ugyfel;
    QLineEdit *e_tartozas_uid, *e_tartozas_uname, *e_tartcim, *e_tart_vonal;
    QLabel* l_tartvonalkod; // the bar code between two "*"
    QLabel* i_tart_arckep;  // the photo
    QLineEdit *e_tartozas_egyenleg, *e_tartozas_befizet;
    QLineEdit *e_tart_penz, *e_tart_penz_name;
    QGroupBox *gb_tart_penz, *gb_tart_bufv, *gb_tart_buf, *gb_tart_berlv, *gb_tart_berl;
    DataSet *uepenzQ, *bufvQ, *bufQ, *berlvQ, *berlQ;
    DbGrid *dbg_, *dbg_bufv, *DBGrid2, *DBGrid3, *DBGrid4;
    QLabel *kv_penzsum, *kv_bufvsum, *kv_bufsum, *kv_berlvsum, *kv_berl_sum, *kv_ue_sum;

    // The screen's state.
    Money Balance;        // the shown client's balance, kept up to date by this screen's payments
    int RegisterId = 0;   // the register payments are booked on
    int ListedClient = 0; // the client whose lists are loaded
    DebtSums Sums;        // the sums of the lists

    // Pays the pay-in edit's amount into the shown client's balance, or out of it when negative (the
    // keys of the debt payment frame, with a balance payment mode).
    void PayBalance(int mode);
    // Reverses the balance item selected in the balance item list (nothing while it is closed).
    void StornoBalanceEntry();
    // Loads the five lists and their sums for a client.
    void LoadDebts(int clientId);

    // The keys of the button frame that open what a selected row stands for.
    void ShowSelectedSale(DataSet* list);
    void ShowSelectedPass(DataSet* list, int clientId);
    void ShowSelectedEntry();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clientChanged();
    // Shows the client's data and balance; <proposal> also fills the pay-in edit.
    void showClient(int clientId, bool proposal);
    void showBalance();
    void showSums();
    void setPhoto(const QString& file);
    void registerChanged();
    bool keyDown(QObject* watched, QKeyEvent* e);
    void reportRefusal(const BalanceOutcome& outcome);
};

class TFR_tartozasokbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_tartozasokbutt();

    QPushButton *sb_tartozas_1, *sb_tartozas_2, *sb_tartozas_3, *sb_tartozas_4, *sb_tartozas_5,
        *sb_tartozas_6, *sb_tartozas_7, *sb_tartozas_8, *sb_tartozas_9, *sb_tartozas_10, *sb_tartozas_11,
        *sb_tartozas_12;
};

extern TFR_tartozasok* FR_tartozasok;
extern TFR_tartozasokbutt* FR_tartozasokbutt;
