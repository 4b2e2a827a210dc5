#pragma once

// The clubs screen. Its own work (the clubs' register) comes with the administration; for now it holds
// the clubs' list klubQ, which every club picker of the program runs over (key ki_id, display
// ki_name), opened at login.

#include "frame.h"

class DataSet;
class QKeyEvent;

class TFR_klubok : public TFrameBase {
    Q_OBJECT
public:
    TFR_klubok();
    ~TFR_klubok() override;

    DataSet* klubQ;

    // Opens klubQ: every club (kv_klubid) by its id.
    void LoadClubs();
    // The club picker of an edit pair: a key in the name edit quick-locates over klubQ (ki_id 30,
    // ki_name 150) and puts the club's name and id into the edits. True when the key was handled.
    static bool QuickLocateClub(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key);
};

extern TFR_klubok* FR_klubok;
