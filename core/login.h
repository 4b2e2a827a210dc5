#pragma once

// The login screen: the database choice, the user name and password, the password change, the
// versions and the workstation name, the version log; its button frame logs in (F1), changes the
// password (F2) and logs in by fingerprint (F4). The logic behind the keys is the main form's
// (TF_Main::Login, ChangePassword, QuickLoginByFinger).

#include "frame.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

class TFR_login : public TFrameBase {
    Q_OBJECT
public:
    TFR_login();

    QGroupBox* gb_login;
    QComboBox* cb_logindb;
    QLineEdit* e_user;
    QLineEdit* e_pwd;
    QGroupBox* gb_chgpwd;
    QLineEdit* e_pwd1;
    QLineEdit* e_pwd2;
    QLabel* l_prgver;
    QLabel* l_dbver;
    QLabel* l_munkaall;
    QTextEdit* re_vlog;
    QProgressBar* init_pb;

protected:
    // The progress bar goes to 0 and is hidden; the version log is loaded (kept as it was when the
    // file cannot be read).
    void FrameShown() override;
};

class TFR_loginbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_loginbutt();

    QPushButton* sb_login;
    QPushButton* sb_chgpwd;
    QPushButton* sb_login4;

    void sb_loginClick(QObject* sender);
    void sb_chgpwdClick(QObject* sender);
    void sb_login4Click(QObject* sender);
};

extern TFR_login* FR_login;
extern TFR_loginbutt* FR_loginbutt;
