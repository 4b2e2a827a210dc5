#pragma once

// The CRM module's contact list: the contacts of one surname initial under a letter bar, a double
// click to a contact's card; its button frame leads to the card, the questionnaires, the e-mail
// composer and the document archive. The main form's "cF7 CRM" button (Ctrl+F7) shows the pair.

#include "clientlist.h"
#include "frame.h"

#include <QList>

class CrmContactList;
class DataSet;
class DbGrid;
class KvPanel;
class QGroupBox;
class QPushButton;

class TFR_CRM : public TFrameBase {
    Q_OBJECT
public:
    TFR_CRM();

    KvPanel* p_crm_cim;
    KvPanel* p_szuro; // the letter bar
    DbGrid* dbg_users;
    DataSet* usrQ; // the contacts of the current initial
    QList<S_betuk> Betuk;

    // Rebuilds the letter buttons from the contacts' initials (a failure is shown and leaves no
    // button).
    void BuildLetterBar();
    // Reloads the list for the letter of a key (accent keys of the Hungarian keyboard folded), forced
    // or only when the letter changes.
    void FilterByInitial(int key, bool force);
    // The double-clicked contact's card.
    void dbg_usersDblClick();

    CrmContactList& List() { return *m_list; }

protected:
    // Letter bar, then the list of the current letter.
    void FrameShown() override;

private:
    void rebuildLetterButtons();
    CrmContactList* m_list;
};

class TFR_CRM_Butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_CRM_Butt();

    QPushButton *sb_crm_1, *sb_crm_2, *sb_crm_3, *sb_crm_4, *sb_crm_5;
};

extern TFR_CRM* FR_CRM;
extern TFR_CRM_Butt* FR_CRM_Butt;
