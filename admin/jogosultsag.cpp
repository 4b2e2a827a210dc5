/*
 * Manages the program's logins: their rows in kv_quicklogin, their links to workstations and the
 * database accounts behind them. LoadLogins opens both lists; a scroll in qlQ runs ShowLogin,
 * which fills the boxes, filters the links to that login and sets PlainPassword, StoredPassword,
 * PasswordUnknown and ShownRightsFlag. The link and account work relies on those four, so it must
 * concern the login on show. Writes to logins and links go through the LoginAdmin of Admin(), and
 * tell() reports its outcome. Methods that change other logins first ask RightsAdminOrRefuse;
 * changing one's own password does not.
 */
#include "jogosultsag.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "deskinfo.h"
#include "forms.h"
#include "login.h"
#include "main.h"
#include "munkaallomas.h"
#include "sqlhelpers.h"
#include "users.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFR_jogosultsag* FR_jogosultsag = nullptr;
TFR_jogosultsagbutt* FR_jogosultsagbutt = nullptr;

namespace {
// The looks of the screen's boxes: read-only (dark grey, white bold text) and input (0xFFD3A8 in the
// blue-green-red order of the stored colours, black regular text).
void setLook(QLineEdit* e, bool input) {
    QPalette p = e->palette();
    // 0xFFD3A8 read as blue FF, green D3, red A8 becomes QColor(0xA8, 0xD3, 0xFF).
    p.setColor(QPalette::Base, input ? QColor(0xA8, 0xD3, 0xFF) : QColor(0x60, 0x60, 0x60));
    p.setColor(QPalette::Text, input ? Qt::black : Qt::white);
    e->setPalette(p);
    QFont f = e->font();
    f.setBold(!input);
    e->setFont(f);
}

// Read-only stops typing into the box, not the key events: eventFilter still sees the presses in
// the name boxes and passes them to a lookup.
QLineEdit* box(QWidget* parent, const char* name, const QRect& geometry) {
    QLineEdit* e = Edit(parent, name, geometry);
    e->setReadOnly(true);
    setLook(e, false);
    SetShowsData(e);
    return e;
}

QLineEdit* password(QWidget* parent, const char* name, const QRect& geometry) {
    QLineEdit* e = Edit(parent, name, geometry);
    e->setMaxLength(16);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

const QString Root = QStringLiteral("root");
} // namespace

// Callers nest: SaveLogin, UpdateLogin and SyncAccountPasswords ask in turn, so a method called
// directly is covered as well. A refusal shows its message here, and the caller just returns.
bool RightsAdminOrRefuse() {
    if (F_Main->RightsAdmin)
        return true;
    F_Main->AddMessage(QStringLiteral("evis_jog"), 0, true);
    return false;
}

TFR_jogosultsag::TFR_jogosultsag() : TFrameBase("TFR_jogosultsag", "FR_jogosultsag") {
    qlQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    qlQ->setObjectName(QStringLiteral("qlQ"));
    qlQ->setKeyField(QStringLiteral("ql_id"));
    lwsQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    lwsQ->setObjectName(QStringLiteral("lwsQ"));
    grantQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    grantQ->setObjectName(QStringLiteral("grantQ"));

    p_jog_cim = ::Panel(this, "p_jog_cim", QStringLiteral("Jogosultságok"), QRect(0, 0, 676, 20));
    gb_jog_login = GroupBox(this, "gb_jog_login", QStringLiteral("[ Felhasználó ]"), QRect(4, 24, 668, 170));
    QWidget* g = gb_jog_login;
    l_j_id = Label(g, "l_j_id", QStringLiteral("Azonosító :"), QRect(10, 24, 110, 16));
    e_j_id = box(g, "e_j_id", QRect(124, 21, 60, 21));
    l_j_name = Label(g, "l_j_name", QStringLiteral("Felhasználónév :"), QRect(10, 50, 110, 16));
    e_j_name = Edit(g, "e_j_name", QRect(124, 47, 180, 21));
    e_j_name->setMaxLength(16);
    l_j_pwd = Label(g, "l_j_pwd", QStringLiteral("Jelszó :"), QRect(10, 76, 110, 16));
    e_j_pwd = password(g, "e_j_pwd", QRect(124, 73, 180, 21));
    l_j_pwd2 = Label(g, "l_j_pwd2", QStringLiteral("Jelszó még egyszer :"), QRect(10, 102, 110, 16));
    e_j_pwd2 = password(g, "e_j_pwd2", QRect(124, 99, 180, 21));
    cb_j_jogmod =
        CheckBox(g, "cb_j_jogmod", QStringLiteral("Jogosultság változtatás"), QRect(124, 128, 180, 17));
    l_j_uid = Label(g, "l_j_uid", QStringLiteral("Ügyfél :"), QRect(330, 24, 90, 16));
    e_j_uid = box(g, "e_j_uid", QRect(424, 21, 60, 21));
    e_j_uname = box(g, "e_j_uname", QRect(488, 21, 170, 21));
    l_j_mu = Label(g, "l_j_mu", QStringLiteral("Munkaállomás :"), QRect(330, 50, 90, 16));
    e_j_muid = box(g, "e_j_muid", QRect(424, 47, 60, 21));
    e_j_muname = box(g, "e_j_muname", QRect(488, 47, 170, 21));
    // Kept for the quick login; this screen shows them nowhere.
    e_j_fingerid = box(g, "e_j_fingerid", QRect(424, 73, 60, 21));
    e_j_fingerid->hide();
    e_j_vonalkod = Edit(g, "e_j_vonalkod", QRect(488, 73, 170, 21));
    e_j_vonalkod->hide();

    dbg_ql = DBGrid(this, "dbg_ql", QRect(4, 200, 430, 444));
    dbg_ql->setDataSet(qlQ);
    dbg_ql->setColumns({{QStringLiteral("ql_name"), QStringLiteral("Felhasználó"), 120},
                        {QStringLiteral("name"), QStringLiteral("Ügyfél"), 200},
                        {QStringLiteral("ql_jogosultsagmod"), QStringLiteral("Jog"), 40}});
    dbg_loginws = DBGrid(this, "dbg_loginws", QRect(440, 200, 232, 280));
    dbg_loginws->setDataSet(lwsQ);
    dbg_loginws->setColumns({{QStringLiteral("mu_name"), QStringLiteral("Munkaállomás"), 200}});

    gb_viscopy = GroupBox(this, "gb_viscopy", QStringLiteral("[ Vízuális jogok másolása ]"),
                          QRect(440, 484, 232, 160));
    l_vcs = Label(gb_viscopy, "l_vcs", QStringLiteral("Forrás :"), QRect(8, 24, 60, 16));
    e_vcs_login = box(gb_viscopy, "e_vcs_login", QRect(8, 42, 50, 21));
    e_vcs_loginname = box(gb_viscopy, "e_vcs_loginname", QRect(62, 42, 160, 21));
    l_vcd = Label(gb_viscopy, "l_vcd", QStringLiteral("Cél :"), QRect(8, 76, 60, 16));
    e_vcd_login = box(gb_viscopy, "e_vcd_login", QRect(8, 94, 50, 21));
    e_vcd_loginname = box(gb_viscopy, "e_vcd_loginname", QRect(62, 94, 160, 21));

    for (QWidget* w : {static_cast<QWidget*>(dbg_ql), static_cast<QWidget*>(dbg_loginws),
                       static_cast<QWidget*>(e_vcs_login), static_cast<QWidget*>(e_vcd_login)}) {
        // eventFilter does the focus work of these four itself, calling ControlEnter for them.
        w->setProperty("ownFocusHandlers", true);
        w->installEventFilter(this);
    }
    for (QLineEdit* e : {e_j_uname, e_j_muname, e_vcs_loginname, e_vcd_loginname})
        e->installEventFilter(this);
    connect(qlQ, &DataSet::afterScroll, this, [this] { ShowLogin(); });
    connect(lwsQ, &DataSet::afterScroll, this, [this] { ShowWorkstationLink(); });

    // Both registrations capture this, so the destructor replaces them with empty functions.
    SessionHooks().setOwnPassword = [this](const QString& password) { return SetOwnPassword(password); };
    RegisterListLoader(QStringLiteral("FR_jogosultsag"), QStringLiteral("LoadLogins"),
                       [this] { LoadLogins(); });
}

TFR_jogosultsag::~TFR_jogosultsag() {
    SessionHooks().setOwnPassword = {};
    RegisterListLoader(QStringLiteral("FR_jogosultsag"), QStringLiteral("LoadLogins"), {});
}

// LoginAdmin is built on the connection object it gets, so a changed F_Main->DB needs a new one;
// the pointer comparison notices it. The session login is set at each call because the operator
// may have changed. F_Main->DB must not be null, and a rebuild loses the last message, so tell()
// has to follow its operation directly.
LoginAdmin& TFR_jogosultsag::Admin() {
    if (!m_admin || m_adminConnection != F_Main->DB) {
        m_admin = std::make_unique<LoginAdmin>(*F_Main->DB);
        m_adminConnection = F_Main->DB;
    }
    m_admin->SetSessionLogin(F_Main->LoginName);
    return *m_admin;
}

// Reports what the last operation left: the program's message key first, else the database's text,
// and nothing when both are empty. That is why callers may run it after success as well.
void TFR_jogosultsag::tell() {
    LoginAdmin& a = Admin();
    if (!a.LastMessageKey().isEmpty())
        F_Main->AddMessage(a.LastMessageKey(), 0, true);
    else if (!a.LastError().isEmpty())
        F_Main->ShowDbError(a.LastError());
}

int TFR_jogosultsag::idOf(const QLineEdit* edit) const {
    return edit->text().trimmed().toInt();
}

// ---- Lists ------------------------------------------------------------------------------------------

void TFR_jogosultsag::LoadLogins() {
    // A list that fails is shown by SqlRun as a database message (and is left closed); the links are not
    // read after a failed list of logins.
    F_Main->SqlText =
        Sql("select q.*, concat(ifnull(u_vezeteknev, ''), ' ', ifnull(u_keresztnev, '')) as name "
            "from kv_quicklogin q left outer join kv_users on u_id = ql_uid order by ql_id");
    // The name of a login without a client is a single space: the outer join keeps the row, and
    // ifnull turns both missing parts into empty texts.
    F_Main->SqlRun(qlQ);
    if (!qlQ->isOpen())
        return;
    // The links of all logins are read at once and ShowLogin filters them. The inner join leaves
    // out a link whose workstation no longer exists.
    F_Main->SqlText = Sql("select lw_loginid, lw_muid, mu_name from kv_login_workstation "
                          "join kv_munkaallomasok on mu_id = lw_muid order by mu_id");
    F_Main->SqlRun(lwsQ);
    // Run again because the links have just been opened and need the filter of the login on show.
    ShowLogin();
}

void TFR_jogosultsag::RefreshLists() {
    if (F_Main->Ready)
        LoadLogins();
}

// The logins list read again, standing on the login of the id (which shows it).
void TFR_jogosultsag::reloadLogins(int id) {
    QString error;
    if (!qlQ->isOpen())
        LoadLogins();
    else if (!qlQ->refresh(&error))
        F_Main->ShowDbError(error);
    // After a delete the id is gone, and ShowLogin shows whatever row the cursor stands on. It is
    // called directly because locate need not move the cursor, and then no scroll would refresh
    // the boxes.
    qlQ->locate(QStringLiteral("ql_id"), id);
    ShowLogin();
}

void TFR_jogosultsag::refreshLinks() {
    QString error;
    if (lwsQ->isOpen() && !lwsQ->refresh(&error))
        F_Main->ShowDbError(error);
    else if (!lwsQ->isOpen())
        LoadLogins();
}

void TFR_jogosultsag::FrameShown() {
    RefreshLists();
}

// ---- Showing a login --------------------------------------------------------------------------------

void TFR_jogosultsag::setNameEditable(bool editable) {
    // The name is open for a new login and locked for a stored one, because accounts and visual
    // rights are looked up by it.
    e_j_name->setReadOnly(!editable);
    setLook(e_j_name, editable);
}

void TFR_jogosultsag::ShowLogin() {
    if (!qlQ->isOpen())
        return;
    // An empty list has no current row; the id is then 0 and the id box is left empty.
    const bool row = qlQ->recNo() >= 0;
    const int id = row ? qlQ->toInt(QStringLiteral("ql_id")) : 0;
    e_j_id->setText(row ? QString::number(id) : QString());
    e_j_name->setText(qlQ->str(QStringLiteral("ql_name")));
    e_j_fingerid->setText(qlQ->str(QStringLiteral("ql_fingerid")));
    e_j_vonalkod->setText(qlQ->str(QStringLiteral("ql_vonalkod")));
    const int client = qlQ->toInt(QStringLiteral("ql_uid"));
    // Client 0 means none: both boxes stay empty. FR_users may also be missing, and then the id is
    // shown without a name.
    e_j_uid->setText(client ? QString::number(client) : QString());
    e_j_uname->setText(client && FR_users ? FR_users->GetClientName(client) : QString());
    // Kept apart from the check box: accounts made by the link keys get the stored flag, so a tick
    // has no effect on them until it is saved.
    ShownRightsFlag = qlQ->toInt(QStringLiteral("ql_jogosultsagmod")) != 0;
    cb_j_jogmod->setChecked(ShownRightsFlag);
    // The login shown becomes the source of a rights copy, and the target is emptied so that it
    // has to be chosen again.
    e_vcs_login->setText(e_j_id->text());
    e_vcs_loginname->setText(e_j_name->text());
    e_vcd_login->clear();
    e_vcd_loginname->clear();
    StoredPassword = qlQ->str(QStringLiteral("ql_pwd"));
    PlainPassword.clear();
    // A stored text that the cipher rejects gives no password: none is made for the login's accounts
    // until one is typed and saved.
    PasswordUnknown =
        !StoredPassword.isEmpty() && !F_Main->lr.TryDecryptString(StoredPassword, &PlainPassword);
    // Whatever a failed decryption left in it must not be taken for a password.
    if (PasswordUnknown)
        PlainPassword.clear();
    e_j_pwd->clear();
    e_j_pwd2->clear();
    setNameEditable(false);
    // For login 7 the filter is " lw_loginid = 7". The workstation boxes are emptied after it, as
    // refiltering can scroll the links and fill them.
    lwsQ->setFilter(QStringLiteral(" lw_loginid = %1").arg(id));
    lwsQ->setFiltered(true);
    e_j_muid->clear();
    e_j_muname->clear();
}

void TFR_jogosultsag::ShowWorkstationLink() {
    const bool row = lwsQ->isOpen() && lwsQ->recNo() >= 0;
    e_j_muid->setText(row ? lwsQ->str(QStringLiteral("lw_muid")) : QString());
    e_j_muname->setText(row ? lwsQ->str(QStringLiteral("mu_name")) : QString());
}

// ---- New, save, delete ------------------------------------------------------------------------------

void TFR_jogosultsag::NewLogin() {
    // The emptied id box is what makes SaveLogin insert. The password fields below go too, or the
    // login shown before would lend its password to the new one.
    for (QLineEdit* e : {e_j_id, e_j_name, e_j_pwd, e_j_pwd2, e_j_uid, e_j_uname, e_j_muid, e_j_muname,
                         e_j_fingerid, e_j_vonalkod})
        e->clear();
    cb_j_jogmod->setChecked(false);
    PlainPassword.clear();
    StoredPassword.clear();
    PasswordUnknown = false;
    ShownRightsFlag = false;
    setNameEditable(true);
    e_j_name->setFocus();
}

// Two empty password boxes pass: UpdateLogin takes them as no change. The message of the first
// test that fails is the one shown.
bool TFR_jogosultsag::ValidateLogin() {
    if (e_j_pwd->text() != e_j_pwd2->text()) {
        F_Main->AddMessage(QStringLiteral("jge_pwd"), 0, true);
        return false;
    }
    if (e_j_name->text().isEmpty()) {
        F_Main->AddMessage(QStringLiteral("jge_login"), 0, true);
        return false;
    }
    // The stored password is single-byte code page 1250 text: another one would come back changed.
    if (!TLbRijndael::CanHold(e_j_pwd->text())) {
        F_Main->AddMessage(QStringLiteral("db_pwdchr"), 0, true);
        return false;
    }
    return true;
}

void TFR_jogosultsag::SaveLogin() {
    if (!RightsAdminOrRefuse())
        return;
    if (ValidateLogin()) {
        if (idOf(e_j_id) != 0)
            UpdateLogin();
        else
            InsertLogin();
    }
    // Emptied after a refused form too, so a password must be typed twice again; the other boxes
    // keep their text.
    e_j_pwd->clear();
    e_j_pwd2->clear();
}

namespace {
LoginForm formOf(const TFR_jogosultsag* s) {
    LoginForm f;
    f.id = s->e_j_id->text().trimmed().toInt();
    f.name = s->e_j_name->text();
    f.fingerId = s->e_j_fingerid->text().trimmed().toInt();
    f.barcode = s->e_j_vonalkod->text();
    f.clientId = s->e_j_uid->text().trimmed().toInt();
    f.rightsFlag = s->cb_j_jogmod->isChecked();
    return f;
}
} // namespace

void TFR_jogosultsag::UpdateLogin() {
    if (!RightsAdminOrRefuse())
        return;
    const LoginForm form = formOf(this);
    // A typed password replaces the row's; without one the row keeps its own.
    const bool typed = !e_j_pwd->text().isEmpty();
    const QString plain = typed ? e_j_pwd->text() : PlainPassword;
    // An unchanged password goes back as the very text it was read as, so a stored text that could
    // not be decrypted survives the save.
    const QString stored = typed ? F_Main->lr.EncryptString(plain) : StoredPassword;
    if (!Admin().UpdateLogin(form, stored)) {
        tell();
        return;
    }
    // Taken over after the row is saved and before the accounts are synchronised, since
    // SyncAccountPasswords reads PlainPassword.
    PlainPassword = plain;
    StoredPassword = stored;
    PasswordUnknown = PasswordUnknown && !typed;
    // An unknown password is never given to the accounts.
    if (!PasswordUnknown)
        SyncAccountPasswords(form.id, form.name);
    reloadLogins(form.id);
    F_Main->AddMessage(QStringLiteral("ql_upd"), 1, true);
}

void TFR_jogosultsag::InsertLogin() {
    if (!RightsAdminOrRefuse())
        return;
    const LoginForm form = formOf(this);
    const QString plain = e_j_pwd->text();
    const QString stored = F_Main->lr.EncryptString(plain);
    const int id = Admin().InsertLogin(form, stored);
    if (id == 0) {
        tell();
        return;
    }
    // The reverse of UpdateLogin's order: NewLogin emptied PlainPassword, and it is the ShowLogin
    // inside reloadLogins that decrypts the new row's password into it. Synchronising first would
    // pass an empty password.
    reloadLogins(id);
    SyncAccountPasswords(id, form.name);
    F_Main->AddMessage(QStringLiteral("ql_sav"), 1, true);
}

void TFR_jogosultsag::SyncAccountPasswords(int loginId, const QString& login) {
    if (!RightsAdminOrRefuse())
        return;
    // An error text is told even when the call reports success.
    if (!Admin().SyncAccountPasswords(loginId, login, PlainPassword) || !Admin().LastError().isEmpty())
        tell();
}

void TFR_jogosultsag::DeleteLogin() {
    if (!RightsAdminOrRefuse())
        return;
    // Kept before the refresh, because reloading fills the id box from another row. The question
    // whether to delete is asked by the F8 button, not here.
    const int id = idOf(e_j_id);
    const bool ok = Admin().DeleteLogin(id, e_j_name->text());
    tell();
    refreshLinks();
    reloadLogins(id);
    if (ok)
        F_Main->AddMessage(QStringLiteral("ql_del"), 1, true);
}

// ---- Accounts and links -----------------------------------------------------------------------------

// Shows why an account statement failed: the program's key or the database's text.
bool TFR_jogosultsag::tellAccounts(bool ok) {
    // The argument was worked out before this call, so Accounts() still holds the outcome of that
    // statement; no other account call may come between.
    const DbAccounts& a = Admin().Accounts();
    if (ok)
        return true;
    if (!a.LastMessageKey().isEmpty())
        F_Main->AddMessage(a.LastMessageKey(), 0, true);
    else
        F_Main->ShowDbError(a.LastError());
    return false;
}

bool TFR_jogosultsag::SetAccountPassword(const QString& login, const QString& host, const QString& password) {
    return RightsAdminOrRefuse() &&
           tellAccounts(Admin().Accounts().SetAccountPassword(login, host, password));
}

bool TFR_jogosultsag::CreateAccount(const QString& login, const QString& host, const QString& password,
                                    bool rightsFlag) {
    if (!RightsAdminOrRefuse())
        return false;
    DbAccounts& a = Admin().Accounts();
    // The flush follows a successful create alone. If the flush fails the result is false, though
    // the account has been made.
    return tellAccounts(a.CreateAccount(login, host, password, rightsFlag) && a.FlushPrivileges());
}

bool TFR_jogosultsag::DropAccount(const QString& login, const QString& host) {
    if (!RightsAdminOrRefuse())
        return false;
    DbAccounts& a = Admin().Accounts();
    return tellAccounts(a.DropAccount(login, host) && a.FlushPrivileges());
}

// PlainPassword and ShownRightsFlag are those of the login on show, so loginId and login must name
// that one.
void TFR_jogosultsag::AddWorkstationLink(int workstationId, const QString& host, int loginId,
                                         const QString& login) {
    if (!RightsAdminOrRefuse())
        return;
    const bool ok =
        Admin().AddWorkstationLink({workstationId, host}, loginId, login, PlainPassword, ShownRightsFlag);
    tell();
    if (ok)
        F_Main->AddMessage(QStringLiteral("ws_add"), 1, true);
}

// The host is taken from the workstation box, so that box must show the workstation of the id.
void TFR_jogosultsag::RemoveWorkstationLink(int workstationId, int loginId) {
    if (!RightsAdminOrRefuse())
        return;
    const bool ok =
        Admin().RemoveWorkstationLink({workstationId, e_j_muname->text()}, loginId, e_j_name->text());
    tell();
    if (ok)
        F_Main->AddMessage(QStringLiteral("ws_del"), 1, true);
}

void TFR_jogosultsag::ToggleWorkstation() {
    if (!RightsAdminOrRefuse())
        return;
    // Refused in both directions: whether the link is added or removed is decided inside
    // LoginAdmin, and adding needs the password for the account.
    if (PasswordUnknown) {
        F_Main->AddMessage(QStringLiteral("ql_pwdunk"), 0, true);
        return;
    }
    const Workstation w{idOf(e_j_muid), e_j_muname->text()};
    const int loginId = idOf(e_j_id);
    const LoginAdmin::Toggled done =
        Admin().ToggleWorkstation(w, loginId, e_j_name->text(), PlainPassword, ShownRightsFlag);
    tell();
    if (done == LoginAdmin::Toggled::Added)
        F_Main->AddMessage(QStringLiteral("ws_add"), 1, true);
    else if (done == LoginAdmin::Toggled::Removed)
        F_Main->AddMessage(QStringLiteral("ws_del"), 1, true);
    refreshLinks();
    ShowWorkstationLink();
}

void TFR_jogosultsag::AllowAllWorkstations() {
    if (!RightsAdminOrRefuse())
        return;
    if (PasswordUnknown) {
        F_Main->AddMessage(QStringLiteral("ql_pwdunk"), 0, true);
        return;
    }
    QList<Workstation> added;
    Admin().AllowAllWorkstations(idOf(e_j_id), e_j_name->text(), PlainPassword, ShownRightsFlag, &added);
    tell();
    // One message a link: three added workstations give three. It follows tell(), so links added
    // before an error are still reported.
    for (int i = 0; i < added.size(); ++i)
        F_Main->AddMessage(QStringLiteral("ws_add"), 1, true);
    refreshLinks();
}

void TFR_jogosultsag::GrantPreLoginAccess(const QString& host) {
    if (!RightsAdminOrRefuse())
        return;
    Admin().GrantPreLoginAccess(host, F_Main->PreLoginUser, F_Main->PreLoginPassword);
    tell();
}

void TFR_jogosultsag::RevokePreLoginAccess(const QString& host) {
    if (!RightsAdminOrRefuse())
        return;
    Admin().RevokePreLoginAccess(host, F_Main->PreLoginUser);
    tell();
}

bool TFR_jogosultsag::SetOwnPassword(const QString& password) {
    // Open to operators without the rights flag, as it changes the session's own account. A
    // separate DbAccounts is used, which leaves the messages kept by Admin() untouched. LastError
    // is cleared first, so after a failure told by a message key no older text remains in it.
    F_Main->LastError.clear();
    DbAccounts own(*F_Main->DB);
    if (own.SetOwnPassword(password)) {
        // The login shown is the operator's own: what its accounts are made with from now on.
        if (e_j_name->text() == F_Main->LoginName && idOf(e_j_id) != 0) {
            // Without this the next link added for that login would make an account with the old
            // password.
            PlainPassword = password;
            StoredPassword = F_Main->lr.EncryptString(password);
            PasswordUnknown = false;
        }
        return true;
    }
    if (!own.LastMessageKey().isEmpty()) {
        F_Main->AddMessage(own.LastMessageKey(), 0, true);
        return false;
    }
    F_Main->LastError = own.LastError();
    F_Main->ShowDbError(F_Main->LastError);
    return false;
}

int TFR_jogosultsag::GetLoginClientId(const QString& login) {
    QString error;
    const int id = LoginClientId(*F_Main->DB, login, &error);
    if (!error.isEmpty())
        F_Main->ShowDbError(error);
    return id;
}

// ---- Rights to controls -----------------------------------------------------------------------------

void TFR_jogosultsag::CopyVisualRights() {
    if (!RightsAdminOrRefuse())
        return;
    // Goes by the two names: ShowLogin fills the source, and a lookup in either box can change it.
    const bool ok = Admin().CopyVisualRights(e_vcs_loginname->text(), e_vcd_loginname->text());
    tell();
    if (ok)
        F_Main->AddMessage(QStringLiteral("vjog_cpy"), 1, true);
}

void TFR_jogosultsag::EditModeOn() {
    if (!RightsAdminOrRefuse() || !qlQ->isOpen())
        return;
    const QString login = qlQ->str(QStringLiteral("ql_name"));
    if (login == F_Main->LoginName) {
        F_Main->AddMessage(QStringLiteral("ownvjog"), 0, true);
        return;
    }
    if (!login.isEmpty()) {
        // Enabling comes first, or controls disabled for the login applied before would stay
        // disabled.
        F_Main->EnableAllComponents();
        F_Main->ApplyVisualPrivileges(login);
        F_Main->RightsEditLogin = login;
        F_Main->l_visualfelhaszn->setText(login);
        // Switched on after the login is set, so the mode does not start without a login to edit.
        F_Main->RightsEditMode = true;
    }
    F_Main->AddMessage(QStringLiteral("vis_on"), 1, true);
}

// No rights test here, so the mode can be left in any case. The operator's own restrictions are
// put back before the mode ends.
void TFR_jogosultsag::EditModeOff() {
    F_Main->EnableAllComponents();
    F_Main->ApplyVisualPrivileges(F_Main->LoginName);
    F_Main->RightsEditLogin.clear();
    F_Main->l_visualfelhaszn->setText(QStringLiteral("-"));
    F_Main->RightsEditMode = false;
    F_Main->AddMessage(QStringLiteral("vis_off"), 1, true);
}

// Shows the effect on the screen without starting the edit mode: RightsEditLogin and
// RightsEditMode stay as they are. OwnRights brings the operator's own view back.
void TFR_jogosultsag::ShowLoginRights() {
    if (!RightsAdminOrRefuse() || !qlQ->isOpen())
        return;
    F_Main->EnableAllComponents();
    F_Main->ApplyVisualPrivileges(qlQ->str(QStringLiteral("ql_name")));
    F_Main->AddMessage(QStringLiteral("vis_load"), 1, true);
}

void TFR_jogosultsag::OwnRights() {
    if (!RightsAdminOrRefuse() || !qlQ->isOpen())
        return;
    F_Main->EnableAllComponents();
    F_Main->ApplyVisualPrivileges(F_Main->LoginName);
    F_Main->AddMessage(QStringLiteral("vis_clear"), 1, true);
}

// ---- Events -----------------------------------------------------------------------------------------

bool TFR_jogosultsag::eventFilter(QObject* watched, QEvent* event) {
    // Focus events return false, so Qt still handles them in the control; a key press in a name
    // box returns what the lookup says, and true swallows the key.
    TF_Main* m = F_Main;
    if (event->type() == QEvent::FocusIn) {
        if (watched == dbg_ql) {
            m->ControlEnter(dbg_ql);
            // Stepping into the list shows its row again, which discards a new login that was
            // typed but not saved.
            ShowLogin();
        } else if (watched == dbg_loginws) {
            m->ControlEnter(dbg_loginws);
            ShowWorkstationLink();
        } else if (watched == e_vcs_login || watched == e_vcd_login) {
            // Entering an id box moves on to the name edit of its side.
            m->ControlEnter(static_cast<QWidget*>(watched));
            (watched == e_vcs_login ? e_vcs_loginname : e_vcd_loginname)->setFocus();
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut && (watched == dbg_ql || watched == dbg_loginws)) {
        m->ControlExit(static_cast<QWidget*>(watched));
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto key = static_cast<QKeyEvent*>(event);
    if (watched == e_j_uname)
        return ClientNameKey(e_j_uname, e_j_uid, key);
    if (watched == e_j_muname) {
        if (!FR_munkaallomas)
            return false;
        // The quick fields are one list on the main form, shared by the lookups, so they are
        // emptied and set anew before QuickLocateKey.
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("mu_id"), 30, true);
        m->AddQuickField(QStringLiteral("mu_name"), 150, true);
        return m->QuickLocateKey(FR_munkaallomas->munkaQ, e_j_muname, e_j_muid, key, QStringLiteral("mu_id"),
                                 QStringLiteral("mu_name"));
    }
    if (watched == e_vcs_loginname || watched == e_vcd_loginname) {
        // Both sides search the same logins list; this picks the name and id box of the side the
        // key came from.
        const bool source = watched == e_vcs_loginname;
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("ql_id"), 30, true);
        m->AddQuickField(QStringLiteral("ql_name"), 150, true);
        return m->QuickLocateKey(qlQ, source ? e_vcs_loginname : e_vcd_loginname,
                                 source ? e_vcs_login : e_vcd_login, key, QStringLiteral("ql_id"),
                                 QStringLiteral("ql_name"));
    }
    return false;
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_jogosultsagbutt::TFR_jogosultsagbutt() : TButtonFrameBase("TFR_jogosultsagbutt", "FR_jogosultsagbutt") {
    gb_jogmuv = CreateGroup("gb_jogmuv", QStringLiteral("[ Jogosultság műveletek ]"));
    auto s = [] { return FR_jogosultsag; };
    sb_jog_1 = AddKeyButton(1, "sb_jog_1", QStringLiteral("F1 - Minden állomás +++"),
                            [s](QObject*) { s()->AllowAllWorkstations(); });
    sb_jog_2 =
        AddKeyButton(2, "sb_jog_2", QStringLiteral("F2 - Mentés"), [s](QObject*) { s()->SaveLogin(); });
    sb_jog_3 = AddKeyButton(3, "sb_jog_3", QStringLiteral("F3 - Munkaállomás +/-"),
                            [s](QObject*) { s()->ToggleWorkstation(); });
    sb_jog_4 = AddKeyButton(4, "sb_jog_4", QStringLiteral("F4 - Új"), [s](QObject*) { s()->NewLogin(); });
    sb_jog_6 = AddKeyButton(6, "sb_jog_6", QStringLiteral("F6 - Vizuális jogok másol"),
                            [s](QObject*) { s()->CopyVisualRights(); });
    // The right is tested before the question, so an operator without it is not asked first;
    // DeleteLogin tests it again.
    sb_jog_8 = AddKeyButton(8, "sb_jog_8", QStringLiteral("F8 - Törlés"), [s](QObject*) {
        if (RightsAdminOrRefuse() && F_Main->AskYesNo(QStringLiteral("del_login")))
            s()->DeleteLogin();
    });
    sb_jog_9 = AddKeyButton(9, "sb_jog_9", QStringLiteral("F9 - Vizuális letiltás mód"),
                            [s](QObject*) { s()->EditModeOn(); });
    sb_jog_10 = AddKeyButton(10, "sb_jog_10", QStringLiteral("F10 - Normál mód"),
                             [s](QObject*) { s()->EditModeOff(); });
    sb_jog_11 = AddKeyButton(11, "sb_jog_11", QStringLiteral("F11 - Tiltások betöltése"),
                             [s](QObject*) { s()->ShowLoginRights(); });
    sb_jog_12 =
        AddKeyButton(12, "sb_jog_12", QStringLiteral("F12 - \"\" "), [s](QObject*) { s()->OwnRights(); });
    SetShowsData(sb_jog_12);
}

void TFR_jogosultsagbutt::FrameShown() {
    // Made at each showing because the login may have changed: for the login "raktar" and the text
    // "tiltások" it reads F12 - "raktar" tiltások. Both parts go into one arg call, so a "%2"
    // inside the login is not replaced.
    sb_jog_12->setText(QStringLiteral("F12 - \"%1\" %2")
                           .arg(F_Main->LoginName, F_Main->GetLngText(QStringLiteral("ldtilt"))));
    TButtonFrameBase::FrameShown();
}
