// The database session of the main form: what start-up and shutdown need of it. The operator's
// login, the password change, the reconnection and the quick logins are completed with the login
// screen's logic.

#include "main.h"

#include "dataset.h"
#include "dbconnection.h"
#include "sqlhelpers.h"

#include <QTimer>

bool TF_Main::OperatorLoggedIn() const {
    return DB && DB->isOpen() && !LoginName.isEmpty() && LoginName != PreLoginUser;
}

// Logs in with the user name and password of the login frame (F1, Enter in the password edit, or a
// quick login). Filled in by the login.
void TF_Main::Login() {}

// Changes the operator's password to the text of the login frame's first new-password edit (F2).
// Filled in by the login.
void TF_Main::ChangePassword() {}

// Quick login by fingerprint (F4). Filled in with the fingerprint wrapper.
void TF_Main::QuickLoginByFinger() {}

// Clears the fingerprint control's server address (every later fingerprint call sets it again).
// Filled in with the fingerprint wrapper.
void TF_Main::FingerDisconnect() {}

// Ends the session (the pre-login session at start-up too): the module buttons are disabled, the main
// timer stops and the connection is closed. LoginName and LoginPassword stay as they are.
// The login adds the logout row of the login log for an operator.
void TF_Main::Logout() {
    DisableModuleButtons();
    kv_timer->stop();
    if (DB->isOpen())
        DB->close();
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
