// The database session of the main form: the operator's login with his own database account, the
// logout, the password change, the reconnection after a lost connection, the quick login and a few
// small session helpers.

#include "main.h"

#include "dataset.h"
#include "dbconnection.h"
#include "forms.h"
#include "login.h"
#include "msgbox.h"
#include "sqlhelpers.h"
#include "transaction.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace {
// Every screen loads its lists, in the order of the loader table, each followed by the step.
void runListLoaders(const std::function<void()>& step) {
    for (const ListLoaderName& entry : ListLoaderTable()) {
        if (const ListLoader load =
                FindListLoader(QString::fromLatin1(entry.frame), QString::fromLatin1(entry.loader)))
            load();
        step();
    }
}
} // namespace

bool TF_Main::OperatorLoggedIn() const {
    return DB && DB->isOpen() && !LoginName.isEmpty() && LoginName != PreLoginUser;
}

void TF_Main::insertLoginLog(int direction) {
    SqlText = Sql("insert into kv_login_log (loginlog_id, loginlog_login, loginlog_direction, loginlog_date, "
                  "loginlog_munkaall, kv_klubid) values (0, ?, ?, NOW(), ?, ?)",
                  {LoginName, direction, WorkstationName, ClubId});
    SqlRun(loginlogQ);
}

bool TF_Main::InsertDateLog() {
    SqlText = Sql("insert into kv_date_log (dl_id, dl_date, dl_munkaall, kv_klubid) values (0, NOW(), ?, ?)",
                  {WorkstationName, ClubId});
    return SqlRun(dlogQ);
}

// The name of the workstation's register, store or club in the settings against the database: a box
// tells the operator when they differ; an id that the database does not know tells nothing.
void TF_Main::checkWorkstationName(const char* select, int id, const QString& column, const QString& name,
                                   const char* messageKey) {
    SqlText = Sql(QString::fromLatin1(select), {id});
    if (SqlRun(custQ) && custQ->str(column) != name && f_msg)
        f_msg->AddMessage(QStringLiteral("error"), QString::fromLatin1(messageKey), true, 19, 400);
}

void TF_Main::Login() {
    if (!FR_login)
        return;
    // Without a user name nobody can log in (the client library would take the name of the
    // computer's user): the session that is open stays open.
    if (FR_login->e_user->text().isEmpty()) {
        AddMessage(QStringLiteral("db_loginer"), 3, true);
        return;
    }
    Logout();
    SetLoginName(QString());
    LoginPassword.clear();
    l_felhasznalo->setText(QStringLiteral("-"));
    RightsEditMode = false;
    RightsEditLogin.clear();
    RightsAdmin = false;
    l_visualfelhaszn->setText(QStringLiteral("-"));

    // The operator's own database account on the chosen database.
    const QString user = FR_login->e_user->text();
    const QString password = FR_login->e_pwd->text();
    QString error;
    DB->setReadOnly(DbReadOnly);
    const bool opened = DB->open(DbParams::fromEntry(DbHost, user, password), &error);
    if (!opened) {
        DB->close();
        if (!error.isEmpty())
            AddMessage(error, 3, false);
        AddMessage(QStringLiteral("db_loginer"), 3, true);
        return;
    }
    // Started while the database was down: the texts come with the first connection.
    if (!TextsLoaded())
        LoadTexts();
    AddMessage(QStringLiteral("db_loginok"), 1, true);
    InsertDateLog();
    ReadDbVersion();
    FR_login->l_dbver->setText(DbVersion);
    SetLoginName(user);
    LoginPassword = password;
    l_felhasznalo->setText(LoginName);
    FR_login->e_user->clear();
    FR_login->e_pwd->clear();
    // Nothing typed before the login stays in the password change, and the focus is not left there
    // for a key meant for a screen.
    FR_login->e_pwd1->clear();
    FR_login->e_pwd2->clear();
    if (QWidget* focused = FR_login->focusWidget())
        focused->clearFocus();

    RunDbUpgrade(DbUpgradeFile);
    ImportComponentTexts();
    ImportMessageTexts();
    UnpackListUpdate();
    InstallVersionLog();
    insertLoginLog(1);
    // The commit tokens of earlier units are needed only for the moment after their COMMIT.
    QString purgeError;
    if (!PurgeUnitTokens(*DB, &purgeError))
        ShowDbError(purgeError);

    // The login runs without returning to the message loop: the bar is repainted at every step.
    QProgressBar* bar = FR_login->init_pb;
    bar->setValue(0);
    bar->show();
    auto step = [bar] {
        bar->setValue(qMin(bar->value() + 1, bar->maximum()));
        bar->repaint();
    };

    SqlText = Sql("select ql_jogosultsagmod as jog from kv_quicklogin where ql_name = ?", {LoginName});
    if (SqlRun(custQ) && custQ->toInt(QStringLiteral("jog")) == 1)
        RightsAdmin = true;
    step();

    if (BuffetMode) {
        // A buffet workstation sells at once; its module buttons stay disabled.
        ShowFrames(FindForm(QStringLiteral("FR_bufe")), FindForm(QStringLiteral("FR_bufebutt")));
    } else {
        EnableAllComponents();
        step();
        ApplyVisualPrivileges(LoginName);
        step();
    }

    runListLoaders(step);
    bar->hide();

    const SessionServices& hooks = SessionHooks();
    if (hooks.isRegisterOpen && !hooks.isRegisterOpen(RegisterId))
        ShowFrames(FindForm(QStringLiteral("FR_pzaras")), FindForm(QStringLiteral("FR_pzaras_butt")));

    checkWorkstationName("select pz_name from kv_penztarak where pz_id = ?", RegisterId,
                         QStringLiteral("pz_name"), RegisterName, "defpze");
    checkWorkstationName("select rakt_name from kv_raktarak where rakt_id = ?", StoreId,
                         QStringLiteral("rakt_name"), StoreName, "defrke");
    checkWorkstationName("select ki_name from kv_klubid where ki_id = ?", ClubId, QStringLiteral("ki_name"),
                         ClubName, "defklube");

    kv_timer->start();
}

void TF_Main::Logout() {
    DisableModuleButtons();
    kv_timer->stop();
    // A session that ends does not come back on its own.
    db_reconn->stop();
    QThread::msleep(200);
    if (!DB->isOpen())
        return;
    if (!LoginName.isEmpty() && LoginName != PreLoginUser)
        insertLoginLog(0);
    DB->close();
}

void TF_Main::ChangePassword() {
    if (!FR_login)
        return;
    // A read-only database (a replica) cannot take the change of an account.
    if (!DB->isOpen() || LoginName.isEmpty() || LoginName == PreLoginUser || DB->readOnly()) {
        AddMessage(QStringLiteral("db_cantchg"), 0, true);
        return;
    }
    const QString password = FR_login->e_pwd1->text();
    if (password != FR_login->e_pwd2->text()) {
        AddMessage(QStringLiteral("db_2pwdni"), 0, true);
        return;
    }
    // An account without a password would let anyone in; F2 pressed by mistake right after a login
    // (both edits empty) must not do that.
    if (password.isEmpty()) {
        AddMessage(QStringLiteral("db_pwdempty"), 0, true);
        return;
    }
    // The quick login keeps the password as single-byte code page 1250 text: one it cannot hold would
    // come back as another password.
    if (!TLbRijndael::CanHold(password)) {
        AddMessage(QStringLiteral("db_pwdchr"), 0, true);
        return;
    }
    SqlText = Sql("select ql_id from kv_quicklogin where ql_name = ?", {LoginName});
    if (!SqlRun(custQ))
        return;
    const int quickLoginId = custQ->toInt(QStringLiteral("ql_id"));

    const SessionServices& hooks = SessionHooks();
    if (!hooks.setOwnPassword || !hooks.setOwnPassword(password))
        return; // the account keeps its password; the failure is shown
    // The account has the new password: the reconnection and the quick logins use it from now on.
    LoginPassword = password;
    for (Squicklogin& q : QuickLogins)
        if (q.LoginName == LoginName)
            q.Password = password;
    if (!SqlModify(custQ,
                   Sql("update kv_quicklogin set ql_pwd = ? where ql_id = ?",
                       {Secret(lr.EncryptString(password)), quickLoginId}),
                   LastError)) {
        ShowDbError(LastError);
        return;
    }
    FR_login->e_pwd1->clear();
    FR_login->e_pwd2->clear();
    AddMessage(QStringLiteral("db_pwdok"), 1, true);
}

// Quick login by fingerprint (F4). Clients' and operators' fingerprint ids are numbers of one key
// space on the fingerprint server, so before an operator's entry logs in, the database is asked
// whether a client holds the same id: a client's finger must never open an operator's account. The
// question is asked with the entry's own account on a connection and a data set of their own (before
// the login nothing else is connected), leaving the shared query and LastError as they were; when it
// cannot be answered, nobody logs in.
void TF_Main::QuickLoginByFinger() {
    if (!FR_login)
        return;
    const int fingerId = FingerIdentify();
    // -1: no finger identified; 0 is the id of an entry without a finger, which never matches.
    if (fingerId <= 0)
        return;
    const auto entry = std::find_if(QuickLogins.cbegin(), QuickLogins.cend(),
                                    [fingerId](const Squicklogin& q) { return q.FingerId == fingerId; });
    if (entry == QuickLogins.cend())
        return;
    const Squicklogin login = *entry;

    const QString keptError = LastError;
    auto keepError = qScopeGuard([this, &keptError] { LastError = keptError; });
    DbConnection check;
    check.setReadOnly(DbReadOnly);
    QString error;
    if (login.LoginName.isEmpty() ||
        !check.open(DbParams::fromEntry(DbHost, login.LoginName, login.Password), &error)) {
        if (!error.isEmpty())
            AddMessage(error, 3, false);
        AddMessage(QStringLiteral("db_loginer"), 3, true);
        return;
    }
    bool heldByClient = false;
    {
        DataSet fingerQ(&check);
        heldByClient = SqlSelect(
            &fingerQ, Sql("select u_id from kv_users where u_finger = ? limit 1", {fingerId}), error);
    }
    check.close();
    if (!heldByClient && !error.isEmpty()) {
        AddMessage(error, 3, false);
        AddMessage(QStringLiteral("fr_nochk"), 0, true);
        return;
    }
    if (heldByClient) {
        AddMessage(QStringLiteral("fr_cliid"), 0, true);
        return;
    }
    keepError.dismiss();
    FR_login->e_user->setText(login.LoginName);
    FR_login->e_pwd->setText(login.Password);
    Login();
}

void TF_Main::QuickLoginByBarcode(const QString& code) {
    if (!FR_login || code.isEmpty())
        return;
    for (const Squicklogin& q : std::as_const(QuickLogins)) {
        if (q.Barcode == code) {
            FR_login->e_user->setText(q.LoginName);
            FR_login->e_pwd->setText(q.Password);
            Login();
            return;
        }
    }
}

void TF_Main::ReadDbVersion() {
    if (!SqlSelect(lngQ, Sql("select max(ver_id) as id from kv_version"), LastError) ||
        lngQ->isNull(QStringLiteral("id"))) {
        if (!LastError.isEmpty())
            ShowDbError(LastError);
        DbVersion.clear();
        return;
    }
    const int id = lngQ->toInt(QStringLiteral("id"));
    if (SqlSelect(lngQ, Sql("select ver_num from kv_version where ver_id = ?", {id}), LastError)) {
        DbVersion = lngQ->str(QStringLiteral("ver_num"));
        return;
    }
    if (!LastError.isEmpty())
        ShowDbError(LastError);
    DbVersion.clear();
}

bool TF_Main::ShowProcessList() {
    DataSet* query = SessionHooks().processListQuery ? SessionHooks().processListQuery() : nullptr;
    SqlText = Sql("SHOW PROCESSLIST");
    return SqlRun(query ? query : lastQ);
}

bool TF_Main::NameExists(const QString& name) {
    SqlText = Sql("select count(*) as c from kv_nevek where nev = ?", {name});
    return SqlRun(custQ) && custQ->toInt(QStringLiteral("c")) != 0;
}

void TF_Main::DeleteName(const QString& name) {
    SqlText = Sql("delete from kv_nevek where nev = ?", {name});
    SqlRun(custQ);
}

void TF_Main::InsertName(const QString& name) {
    if (name.isEmpty())
        return;
    SqlText = Sql("insert into kv_nevek (nev_id, nev) values (0, ?)", {name});
    SqlRun(custQ);
}

void TF_Main::DBLostConnectError() {
    DB->close();
    db_reconn->start();
}

void TF_Main::db_reconnTimer() {
    db_reconn->stop();
    if (DB->isOpen())
        return;
    // Nobody to reconnect after a logout.
    if (LoginName.isEmpty())
        return;
    DbParams params = DB->params();
    params.user = LoginName;
    params.password = LoginPassword;
    QString error;
    if (DB->open(params, &error)) {
        AddMessage(QStringLiteral("db_reconok"), 1, true);
        // What the screens showed may have changed meanwhile, and an operation cut off by the loss may
        // or may not have been stored: every list and balance is read again.
        runListLoaders([] {});
        return;
    }
    DB->close();
    AddMessage(error, 3, false);
    AddMessage(QStringLiteral("db_loginer"), 3, true);
    db_reconn->start();
}
