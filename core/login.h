#pragma once

// The login screen: the database choice, the user name and password, the password change, the
// versions and the workstation name, the version log and the supplier's contact details; its button
// frame logs in (F1), changes the password (F2) and logs in by fingerprint (F4). The logic behind the
// keys is the main form's (TF_Main::Login, ChangePassword, QuickLoginByFinger).
//
// Also what the login calls in screens of other subsystems without knowing their classes: the list
// loaders that every screen runs at login, and a few operations of single screens. A screen registers
// its own when it is created; whatever is not registered is skipped.

#include "frame.h"

#include <QList>
#include <QString>
#include <functional>

class DataSet;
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
    QLabel* img_logo;
    QLabel* l_weboldallogin;
    QLabel* l_emaillogin;
    QLabel* l_telefonlogin;
    QLabel* l_faxlogin;

    // The supplier's contact details shown on the frame.
    static const char WebPage[];
    static const char EmailAddress[];

    // The database chosen in cb_logindb (index -1: none) becomes the main form's DbHost and
    // DbReadOnly for the next login; the message line shows the choice by its colour and the message
    // group's caption by " (O)" for a read-only database.
    void cb_logindbChange(int index);
    // F5 in the version log saves it to the version log file, only for the maintenance login, "root"
    // or "-" while logged in.
    void re_vlogKeyDown(int key);
    void l_weboldalloginClick();
    void l_emailloginClick();
    void img_logoClick();

protected:
    // The progress bar goes to 0 and is hidden; the version log is loaded (kept as it was when the
    // file cannot be read).
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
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

// ---- The screens' list loaders ------------------------------------------------------------------

// One list loader of a screen: the instance name of its content frame and the loader's name.
struct ListLoaderName {
    const char* frame;
    const char* loader;
};

// The loaders that every login runs, in their order, behind the login frame's progress bar.
const QList<ListLoaderName>& ListLoaderTable();

using ListLoader = std::function<void()>;

// Registers the loader of a screen under its frame's instance name and the loader's name from the
// table ("FR_users", "OpenLists"); a screen calls it in its constructor. Returns the loader that was
// registered before (empty when none); an empty loader removes the registration.
ListLoader RegisterListLoader(const QString& frame, const QString& loader, ListLoader fn);
// The loader registered under these names; empty when none is.
ListLoader FindListLoader(const QString& frame, const QString& loader);

// ---- Operations of single screens that the session calls ----------------------------------------

struct SessionServices {
    // TFR_pzaras::IsRegisterOpen: whether the register is open (false with "pzny_err" shown when it
    // has no opening record). Unset: the register is not checked.
    std::function<bool(int registerId)> isRegisterOpen;
    // TFR_jogosultsag::SetOwnPassword: changes the password of the database account in use; true when
    // it was changed (a failure is shown by it). Unset: the password cannot be changed.
    std::function<bool(const QString& newPassword)> setOwnPassword;
    // The update screen's process-list query, on which TF_Main::ShowProcessList runs. Unset: the main
    // form's general query.
    std::function<DataSet*()> processListQuery;
};

SessionServices& SessionHooks();
