#pragma once

#include <QString>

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
