#pragma once

// The timetable weighting pair that the settings screen shows: a content frame without controls and a
// button frame whose group holds twelve blank buttons. Showing the button frame clears the
// function-key table; nothing else happens.

#include "frame.h"

class TFR_orasuly : public TFrameBase {
    Q_OBJECT
public:
    TFR_orasuly();
};

class TFR_orasuly_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_orasuly_butt();
};

extern TFR_orasuly* FR_orasuly;
extern TFR_orasuly_butt* FR_orasuly_butt;
