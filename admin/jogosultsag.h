#pragma once

// The logins screen: the operators' logins (kv_quicklogin) with their database accounts, one per
// workstation a login may work on (kv_login_workstation), and the lists of controls disabled for a
// login (kv_visual_priv): copied from one login to another, and edited by clicks in the main window
// while the editing mode is on. Reached by Ctrl+F4.
//
// Every key that changes logins, accounts, workstations or rights, and every operation behind one,
// needs the session's rights flag (RightsAdmin): without it the operation shows "evis_jog" and does
// nothing else. The account statements run on the operator's own connection: they need the privileges
// that the rights flag gives a login's accounts (see DbAccounts).
//
// The login also calls: LoadLogins (the two lists, at every login), SetOwnPassword (the password change
// of the login frame, through SessionHooks) and GetLoginClientId (the goods receipt).

#include "frame.h"
#include "logins.h"

#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Shows "evis_jog" and gives false unless the session's login carries the rights flag.
bool RightsAdminOrRefuse();

class TFR_jogosultsag : public TFrameBase {
    Q_OBJECT
public:
    TFR_jogosultsag();
    ~TFR_jogosultsag() override;

    KvPanel* p_jog_cim;
    QGroupBox* gb_jog_login;
    QLabel *l_j_id, *l_j_name, *l_j_pwd, *l_j_pwd2, *l_j_uid, *l_j_mu;
    QLineEdit *e_j_id, *e_j_name, *e_j_pwd, *e_j_pwd2, *e_j_uid, *e_j_uname, *e_j_muid, *e_j_muname,
        *e_j_fingerid, *e_j_vonalkod;
    QCheckBox* cb_j_jogmod;
    DbGrid* dbg_ql;
    DbGrid* dbg_loginws;
    QGroupBox* gb_viscopy;
    QLabel *l_vcs, *l_vcd;
    QLineEdit *e_vcs_login, *e_vcs_loginname, *e_vcd_login, *e_vcd_loginname;

    DataSet* qlQ;    // every login, with the linked client's name ("name")
    DataSet* lwsQ;   // every link: lw_loginid, lw_muid, mu_name
    DataSet* grantQ; // the screen's statements

    // The login shown: its password in plain text (deciphered, or just typed) and as stored, and its
    // rights flag as its row holds it (which decides the grants of the accounts made for it).
    QString PlainPassword;
    QString StoredPassword;
    bool ShownRightsFlag = false;
    // The stored password could not be deciphered: no account is made for the login (F1, F3) until a
    // password is typed and saved.
    bool PasswordUnknown = false;

    // ---- Called by the login and other screens ----------------------------------------------------
    void LoadLogins();
    // Changes the password of the account the session is connected with; true when it changed.
    bool SetOwnPassword(const QString& password);
    int GetLoginClientId(const QString& login);
    void GrantPreLoginAccess(const QString& host);
    void RevokePreLoginAccess(const QString& host);

    // ---- The button frame's operations -------------------------------------------------------------
    void NewLogin();
    void SaveLogin();
    void DeleteLogin();
    void AllowAllWorkstations();
    void ToggleWorkstation();
    void CopyVisualRights();
    // F9: the editing mode for the login of the list's current row; F10 back to the normal mode; F11
    // the list of the current row's login in force; F12 the operator's own list in force.
    void EditModeOn();
    void EditModeOff();
    void ShowLoginRights();
    void OwnRights();

    // ---- Helpers -----------------------------------------------------------------------------------
    void ShowLogin();
    bool ValidateLogin();
    void UpdateLogin();
    void InsertLogin();
    void SyncAccountPasswords(int loginId, const QString& login);
    bool SetAccountPassword(const QString& login, const QString& host, const QString& password);
    bool CreateAccount(const QString& login, const QString& host, const QString& password, bool rightsFlag);
    bool DropAccount(const QString& login, const QString& host);
    void AddWorkstationLink(int workstationId, const QString& host, int loginId, const QString& login);
    void RemoveWorkstationLink(int workstationId, int loginId);
    void ShowWorkstationLink();
    void RefreshLists();

    // The screen's operations on the session's connection.
    LoginAdmin& Admin();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows what the operations left: the program's key or the database's text.
    void tell();
    bool tellAccounts(bool ok);
    void setNameEditable(bool editable);
    void refreshLinks();
    void reloadLogins(int id);
    int idOf(const QLineEdit* edit) const;
    std::unique_ptr<LoginAdmin> m_admin;
    DbConnection* m_adminConnection = nullptr;
};

class TFR_jogosultsagbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_jogosultsagbutt();

    QGroupBox* gb_jogmuv;
    QPushButton *sb_jog_1, *sb_jog_2, *sb_jog_3, *sb_jog_4, *sb_jog_6, *sb_jog_8, *sb_jog_9, *sb_jog_10,
        *sb_jog_11, *sb_jog_12;

protected:
    // The caption of F12 names the session's login.
    void FrameShown() override;
};

extern TFR_jogosultsag* FR_jogosultsag;
extern TFR_jogosultsagbutt* FR_jogosultsagbutt;
