#pragma once

// The log screen: every message text that the message line holds, in a larger box. Opened by a
// double click on the message line.

#include "frame.h"

class QGroupBox;
class QPlainTextEdit;

class TFR_log : public TFrameBase {
    Q_OBJECT
public:
    TFR_log();
    QPlainTextEdit* m_log;

protected:
    // Copies the text column of every row of the message line, in grid order, once.
    void FrameShown() override;
};

// Its button frame has no buttons: while the log is shown every function key does nothing.
class TFR_log_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_log_butt();
    QGroupBox* gb_logmuv;
};

extern TFR_log* FR_log;
extern TFR_log_butt* FR_log_butt;
