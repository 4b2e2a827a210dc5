#pragma once

#include <QString>

class DbConnection;

// Who books and where: the operator's login and the workstation's club, cash register and store. The
// screens take it from the main form (CurrentDesk); the domain operations take it as an argument, so
// that tests, benchmarks and the demo builder book as any desk would.
struct DeskInfo {
    QString login;       // the operator's login name (LoginName)
    int clubId = 0;      // the workstation's club (KLUB)
    int registerId = 0;  // the workstation's cash register (PENZTAR)
    int storeId = 0;     // the workstation's store (RAKTAR)
    QString workstation; // the workstation's name
};

// The desk of the running main form; an empty desk when there is none.
DeskInfo CurrentDesk();

// The client linked to a login (ql_uid of its quick-login row): the party of the cash items that the
// operator books for the club (a goods receipt paid out). 0 when the login has none; on a database
// error 0 with the text in *error.
int LoginClientId(DbConnection& connection, const QString& login, QString* error = nullptr);
