#pragma once

// The CRM contact card: every field of one contact, new (F1) and save (F2). It shows the contact
// ContactId (set by the list's double click) every time it is shown; after an insert it holds the
// new contact's id, so that a second save updates that contact.

#include "crmcontacts.h"
#include "frame.h"

#include <QList>
#include <QString>
#include <memory>

class DataSet;
class KvPanel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFR_CRM_Ugyfel : public TFrameBase {
    Q_OBJECT
public:
    TFR_CRM_Ugyfel();
    ~TFR_CRM_Ugyfel() override;

    KvPanel* p_crmu_cim;
    QLineEdit *e_uid, *e_unevelotag, *e_uvezeteknev, *e_ukeresztnev, *e_szul_datum, *e_ueletkor,
        *e_szul_varos, *e_magassag, *e_suly, *e_orszag, *e_varos, *e_irsz, *e_ut, *e_hsz, *e_tel, *e_fax,
        *e_mobil, *e_email, *e_web, *e_munkatel, *e_munkahely, *e_munkacim, *e_adoszam, *e_tagkod,
        *e_szamlaszam, *e_users_media, *e_users_mediaid;
    QRadioButton *rb_ferfi, *rb_no;
    DataSet* ugyfelQ;

    int ContactId = 0; // the contact to show

    // Reads the contact ContactId and shows it; a failed read is shown and leaves the card as it was.
    void LoadContact();
    // The boxes from ugyfelQ's row (every box empty and "Férfi" without a row).
    void ShowContactFields();
    void NewContact();
    // Updates the contact of the id box, or inserts a new one when it is 0.
    void SaveContact();

    CrmContactService& Service();

protected:
    void FrameShown() override;

private:
    struct Box {
        QString column;
        QLineEdit* edit;
        bool number;
    };
    void showAge();
    QList<Box> m_boxes;
    std::unique_ptr<CrmContactService> m_service;
};

class TFR_CRM_UgyfelButt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_CRM_UgyfelButt();

    QPushButton *sb_crmu_1, *sb_crmu_2;
};

extern TFR_CRM_Ugyfel* FR_CRM_Ugyfel;
extern TFR_CRM_UgyfelButt* FR_CRM_UgyfelButt;
