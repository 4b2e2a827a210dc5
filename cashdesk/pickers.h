#pragma once

// What the cash desk's screens share around their register edits: the quick-locate picker over the
// registers screen's list, and the hand-over of a register that is not open to the register opening
// screen. (The client picker is ClientNameKey of the client screen, users.h.)

#include <QString>

class QKeyEvent;
class QWidget;

// The register picker of a name edit (pz_id 30, pz_name 150): the key into <idEdit>. Whether the
// key was handled.
bool RegisterPickerKey(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key);

// True while the register is open; otherwise the register opening screen is asked to open it and is
// shown, and the answer is false.
bool RegisterOpenOrHandedOver(int registerId, const QString& registerName);
