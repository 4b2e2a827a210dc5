#pragma once

// The register opening and closing screen. Its own work (the count panel, the openings and closings,
// the list) comes later; for now it holds what the login and the selling screens ask of it: the open
// test and the register that a selling screen hands over for the next opening.

#include "frame.h"

#include <QString>

class TFR_pzaras : public TFrameBase {
    Q_OBJECT
public:
    TFR_pzaras();

    // A register handed over by a selling screen whose register is not open: the next activation of
    // this screen opens on it once and then sets them back to 0 and "".
    int RequestedRegisterId = 0;
    QString RequestedRegisterName;

    // Whether the register's newest opening or closing row is an opening: the same state that the
    // cash book tests before it books (CashBook::ReadRegisterState). Without any row, or when the read
    // fails (the database message shown first), "pzny_err" is shown and the answer is false.
    bool IsRegisterOpen(int registerId);
};

extern TFR_pzaras* FR_pzaras;
