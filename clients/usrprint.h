#pragma once

// The client print screen: label sheets of the clients that a filter chooses, and the card of one
// client (the card client) on the card printer, with its magnetic stripe. Reached from the client
// screen's print key and the reception desk's, which put the client into the card-client box first
// and, on a workstation that prints only cards (MAGNETPRINTER), print his card at once.

#include "frame.h"
#include "labels.h"
#include "sql.h"

#include <QImage>
#include <QString>

class DataSet;
class DbGrid;
class KvPanel;
class KvRadioGroup;
class QEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TFR_usrprint : public TFrameBase {
    Q_OBJECT
public:
    TFR_usrprint();

    // ---- Controls --------------------------------------------------------------------------------
    KvPanel* p_usrprint_cim;
    QGroupBox* gb_magnet;
    QLabel* i_arckep;
    QLineEdit *e_magnet_uid, *e_magnet_uname, *e_umagnet, *e_mc_ukat, *e_mc_ukat_chr, *e_mc_ukat_name;
    QLineEdit *e_etikett_oszlop, *e_etsorok, *e_kihagyott, *e_uesel;
    QGroupBox* gb_szures;
    QLineEdit *e_kezd_sor, *e_kezd_oszlop, *e_uid_tol, *e_uid_ig, *e_eucsopid, *e_eucsopname, *e_usr_katid,
        *e_usr_katname, *e_kat_chr, *e_vezeteknev, *e_keresztnev;
    KvRadioGroup *rg_irany, *rg_order, *rg_szures;
    DbGrid* dbg_ugyf_etikett;
    DataSet *prnuQ, *etikett_tempQ, *iranyQ, *orderQ, *szuresQ;

    // ---- State -------------------------------------------------------------------------------------
    int CardClientId = 0;
    QString CardSurname, CardFirstName, CardClientName;
    QString CardNumber; // the client id (UID_EQ_MAGNET) or his card id
    QString CardCategoryId, CardCategoryName, CardCategoryCode;
    QString CardPhotoFile;
    QImage PhotoBitmap; // null: the card has no photo
    int StartRow = 0, StartColumn = 1;
    int SkippedLabels = 0;
    Sql LabelSelect;
    QString CardText;

    // ---- Operations --------------------------------------------------------------------------------
    // Puts the client into the card-client box and loads him (again, when he is there already).
    void SetCardClient(int clientId);
    // Loads the client of e_magnet_uid: the current-client record, the label filter's id, the card's
    // texts and photo.
    void ShowCardClient();
    void NormalizeStartPosition(bool rowChanged);
    // The count, the list and the label statement of the filter.
    void BuildLabelQueries();
    // The filter that the boxes and choices hold.
    LabelFilter Filter() const;
    // F7: the sheet of the chosen clients in the print preview (nothing is written to the database).
    void PrintLabels();
    // F5: the card client's card on the card printer; nothing when no card printer is set (-1).
    void PrintMagneticCard();
    // The client's card, printed at once (the print keys of the client screen and the reception desk).
    void PrintMagneticCard(int clientId);
    // The card of the card client, and the same turned for the printer.
    QImage ComposeCardImage();
    static QImage RotateCardImage(const QImage& card);
    // Refills a choice list from the message texts <prefix>1, <prefix>2 ... of the current language,
    // in the order of their numbers; no item is chosen afterwards.
    void FillChoicesFromTexts(KvRadioGroup* group, DataSet* texts, const QString& prefix);

    // ---- Handlers -----------------------------------------------------------------------------------
    void e_magnet_uidChange();
    void e_kezd_sorChange();
    void e_kezd_oszlopChange();
    void e_uid_tolChange();
    void e_eucsopidChange();
    void e_usr_katidChange();
    void rg_orderClick();
    void rg_iranyClick();
    void rg_szuresClick();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    bool keyDown(QObject* watched, QKeyEvent* event);
    void clearFilterBoxes(bool group);
};

class TFR_usrprint_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_usrprint_butt();

    QPushButton *sb_uet_2, *sb_uet_5, *sb_uet_7, *sb_uet_9;

    void sb_uet_2Click(QObject* sender);
    void sb_uet_5Click(QObject* sender);
    void sb_uet_7Click(QObject* sender);
    void sb_uet_9Click(QObject* sender);
};

extern TFR_usrprint* FR_usrprint;
extern TFR_usrprint_butt* FR_usrprint_butt;
