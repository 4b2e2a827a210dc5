#include "standins.h"

#include "applog.h"
#include "dataset.h"
#include "dbconnection.h"
#include "deskinfo.h"
#include "login.h"
#include "main.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlField>

#define KV_DEFINE_STANDIN(kind, cls, instance)                                                               \
    cls* instance = nullptr;                                                                                 \
    cls::cls() : KV_STANDIN_BASE_##kind(#cls, #instance) {                                                   \
        kvStandinSize_##kind(this);                                                                          \
    }

namespace {
void kvStandinSize_CONTENT(QWidget*) {}
void kvStandinSize_BUTTONS(QWidget*) {}
void kvStandinSize_FORM(QWidget*) {}
void kvStandinSize_DIALOG(QWidget*) {}
} // namespace

KV_STANDINS(KV_DEFINE_STANDIN)

bool IsStandIn(const QString& instanceName) {
#define KV_STANDIN_NAME(kind, cls, instance) QStringLiteral(#instance),
    static const QSet<QString> names{KV_STANDINS(KV_STANDIN_NAME)};
#undef KV_STANDIN_NAME
    return names.contains(instanceName);
}

// ---- The least forms that the login calls --------------------------------------------------------

TFR_jogosultsag* FR_jogosultsag = nullptr;

TFR_jogosultsag::TFR_jogosultsag() : TFrameBase("TFR_jogosultsag", "FR_jogosultsag") {
    SessionHooks().setOwnPassword = [this](const QString& password) { return SetOwnPassword(password); };
}

int TFR_jogosultsag::GetLoginClientId(const QString& login) {
    if (!F_Main->DB)
        return 0;
    QString error;
    const int id = LoginClientId(*F_Main->DB, login, &error);
    if (!error.isEmpty())
        F_Main->ShowDbError(error);
    return id;
}

bool TFR_jogosultsag::SetOwnPassword(const QString& newPassword) {
    F_Main->LastError.clear();
    DbConnection* db = F_Main->DB;
    // The server takes no placeholder here: the password goes into the text as a literal that the
    // driver escapes, and the statement never reaches a log as it stands.
    QSqlField field(QStringLiteral("password"), QMetaType::fromType<QString>());
    field.setValue(newPassword.isNull() ? QString(QLatin1String("")) : newPassword);
    const QString literal = db->database().driver()->formatValue(field);
    const Sql statement = Sql::secretText(QStringLiteral("SET PASSWORD = PASSWORD(%1)").arg(literal));
    const QString logged = newPassword.isEmpty() ? QStringLiteral("SET PASSWORD = PASSWORD('###')")
                                                 : QStringLiteral("SET PASSWORD = PASSWORD('***')");
    WriteLog(F_Main->LogFile, F_Main->LoginName, QStringLiteral("SET PASSWORD"), logged);
    QString error;
    if (db->run(statement, nullptr, &error))
        return true;
    F_Main->LastError = error.isEmpty() ? QStringLiteral("SET PASSWORD") : error;
    WriteLog(F_Main->DbErrorLogFile, F_Main->LoginName, QStringLiteral("SET PASSWORD"), logged);
    F_Main->ShowDbError(F_Main->LastError);
    return false;
}
