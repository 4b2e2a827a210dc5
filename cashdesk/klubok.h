#pragma once

// The clubs screen. Its own work (the clubs' register) comes with the administration; for now it holds
// the clubs' list klubQ, which every club picker of the program runs over (key ki_id, display
// ki_name), opened at login.

#include "frame.h"

class DataSet;

class TFR_klubok : public TFrameBase {
    Q_OBJECT
public:
    TFR_klubok();
    ~TFR_klubok() override;

    DataSet* klubQ;

    // Opens klubQ: every club (kv_klubid) by its id.
    void LoadClubs();
};

extern TFR_klubok* FR_klubok;
