/*
 * Gathers the desk's data from the main form and finds the client linked to a login name.
 */
#include "deskinfo.h"

#include "dataset.h"
#include "dbconnection.h"
#include "main.h"

DeskInfo CurrentDesk() {
    DeskInfo desk;
    if (!F_Main)
        return desk;
    desk.login = F_Main->LoginName;
    desk.clubId = F_Main->ClubId;
    desk.registerId = F_Main->RegisterId;
    desk.storeId = F_Main->StoreId;
    desk.workstation = F_Main->WorkstationName;
    return desk;
}

int LoginClientId(DbConnection& connection, const QString& login, QString* error) {
    DataSet q(&connection);
    QString err;
    if (!q.open(Sql(QStringLiteral("select ql_uid from kv_quicklogin where ql_name = ?"),
                    {login.isNull() ? QStringLiteral("") : login}),
                &err)) {
        if (error)
            *error = err;
        return 0;
    }
    // Both cases can return 0, so the cleared error text is what tells a login without a client
    // from a failed query.
    if (error)
        error->clear();
    return q.isEmpty() ? 0 : q.toInt(QStringLiteral("ql_uid"));
}
