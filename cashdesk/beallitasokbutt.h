#pragma once

// The button frame of the settings screen. Each key shows the screen pair of one kind of setting; the
// screens that are built so far have their key in the table of beallitasokbutt.cpp, and each screen
// built later adds its row there.

#include "frame.h"

class QGroupBox;

class TFR_beallitasokbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_beallitasokbutt();

    QGroupBox* gb_beallmuv;
};

extern TFR_beallitasokbutt* FR_beallitasokbutt;
