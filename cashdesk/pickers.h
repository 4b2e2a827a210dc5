#pragma once

// What the cash desk's screens share around their register and client edits: the quick-locate
// pickers over the registers screen's list and the client list, and the hand-over of a register that
// is not open to the register opening screen.

#include <QString>

class QKeyEvent;
class QWidget;

// The register picker of a name edit (pz_id 30, pz_name 150): the key into <idEdit>. Whether the
// key was handled.
bool RegisterPickerKey(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key);
// The client picker of a name edit (u_id 40, u_tgsid 80, uk_chrcode 30, name 150, cim 150), the
// client list first filtered by a typed initial: the client's id into <idEdit>, the focus afterwards
// to <returnControl> (the name edit when null). Whether the key was handled.
bool ClientPickerKey(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key,
                     QWidget* returnControl = nullptr);

// True while the register is open; otherwise the register opening screen is asked to open it and is
// shown, and the answer is false.
bool RegisterOpenOrHandedOver(int registerId, const QString& registerName);
