#include "login.h"

#include "controls.h"
#include "main.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

TFR_login* FR_login = nullptr;
TFR_loginbutt* FR_loginbutt = nullptr;

TFR_login::TFR_login() : TFrameBase("TFR_login", "FR_login") {
    gb_login = GroupBox(this, "gb_login", QStringLiteral("[ Bejelentkezés ]"), QRect(16, 40, 310, 130));
    Label(gb_login, "l_logindb", QStringLiteral("Adatbázis:"), QRect(10, 26, 90, 20));
    cb_logindb = ComboBox(gb_login, "cb_logindb", QRect(104, 24, 194, 24));
    Label(gb_login, "l_user", QStringLiteral("Felhasználó:"), QRect(10, 60, 90, 20));
    e_user = Edit(gb_login, "e_user", QRect(104, 58, 194, 24));
    Label(gb_login, "l_pwd", QStringLiteral("Jelszó:"), QRect(10, 94, 90, 20));
    e_pwd = Edit(gb_login, "e_pwd", QRect(104, 92, 194, 24));
    e_pwd->setEchoMode(QLineEdit::Password);

    gb_chgpwd =
        GroupBox(this, "gb_chgpwd", QStringLiteral("[ Jelszó változtatás ]"), QRect(346, 40, 310, 130));
    Label(gb_chgpwd, "l_pwd1", QStringLiteral("Új jelszó:"), QRect(10, 44, 90, 20));
    e_pwd1 = Edit(gb_chgpwd, "e_pwd1", QRect(104, 42, 194, 24));
    e_pwd1->setEchoMode(QLineEdit::Password);
    Label(gb_chgpwd, "l_pwd2", QStringLiteral("Még egyszer:"), QRect(10, 78, 90, 20));
    e_pwd2 = Edit(gb_chgpwd, "e_pwd2", QRect(104, 76, 194, 24));
    e_pwd2->setEchoMode(QLineEdit::Password);

    Label(this, "l_prgver_cim", QStringLiteral("Program verzió:"), QRect(16, 190, 130, 20));
    l_prgver = StaticText(this, "l_prgver", QString(), QRect(150, 190, 170, 20));
    Label(this, "l_dbver_cim", QStringLiteral("Adatbázis verzió:"), QRect(16, 214, 130, 20));
    l_dbver = StaticText(this, "l_dbver", QString(), QRect(150, 214, 170, 20));
    Label(this, "l_munkaall_cim", QStringLiteral("Munkaállomás:"), QRect(16, 238, 130, 20));
    l_munkaall = StaticText(this, "l_munkaall", QString(), QRect(150, 238, 170, 20));

    re_vlog = RichEdit(this, "re_vlog", QRect(16, 272, 640, 330));
    init_pb = ProgressBar(this, "init_pb", QRect(16, 612, 640, 20));
    init_pb->setRange(0, 43);
    init_pb->hide();
}

void TFR_login::FrameShown() {
    init_pb->setValue(0);
    init_pb->hide();
    if (!F_Main)
        return;
    QFile f(F_Main->VersionLogFile);
    if (f.open(QIODevice::ReadOnly))
        re_vlog->setPlainText(QString::fromUtf8(f.readAll()));
}

TFR_loginbutt::TFR_loginbutt() : TButtonFrameBase("TFR_loginbutt", "FR_loginbutt") {
    CreateGroup("gb_loginmuv", QStringLiteral("[ Bejelentkezés ]"));
    sb_login = AddKeyButton(1, "sb_login", QStringLiteral("F1 - Bejelentkezés"),
                            [this](QObject* s) { sb_loginClick(s); });
    sb_chgpwd = AddKeyButton(2, "sb_chgpwd", QStringLiteral("F2 - Jelszó váltás"),
                             [this](QObject* s) { sb_chgpwdClick(s); });
    sb_login4 = AddKeyButton(4, "sb_login4", QStringLiteral("F4 - Ujjlenyomat"),
                             [this](QObject* s) { sb_login4Click(s); });
}

void TFR_loginbutt::sb_loginClick(QObject*) {
    F_Main->Login();
}

void TFR_loginbutt::sb_chgpwdClick(QObject*) {
    F_Main->ChangePassword();
}

void TFR_loginbutt::sb_login4Click(QObject*) {
    F_Main->QuickLoginByFinger();
}
