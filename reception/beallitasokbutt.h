#pragma once

// The settings screen's button frame: the hub from which the administration screens are reached. Its
// keys are one table (Keys), each entry showing a screen pair by instance name; keys that other parts
// of the program bring join the table.

#include "frame.h"

class QPushButton;

class TFR_beallitasokbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_beallitasokbutt();

    // One key: its button, caption and the screen pair it shows.
    struct Key {
        int key;
        const char* button;
        const char* caption;
        const char* content;
        const char* buttons;
    };
    static const QList<Key>& Keys();

    QPushButton* Button(int key) const;
};

extern TFR_beallitasokbutt* FR_beallitasokbutt;
