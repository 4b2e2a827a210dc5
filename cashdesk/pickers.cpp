/*
 * Serves the screens that have a register edit: a key typed in the name edit is looked up in the
 * list of FR_penztarak, and a register that is not open is passed to FR_pzaras.
 */
#include "pickers.h"

#include "forms.h"
#include "main.h"
#include "penztarak.h"
#include "pzaras.h"
#include "users.h"

#include <QKeyEvent>

bool RegisterPickerKey(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key) {
    if (!F_Main || !FR_penztarak)
        return false;
    F_Main->ClearQuickFields();
    F_Main->AddQuickField(QStringLiteral("pz_id"), 30, true);
    F_Main->AddQuickField(QStringLiteral("pz_name"), 150, true);
    return F_Main->QuickLocateKey(FR_penztarak->penztarakQ, nameEdit, idEdit, key, QStringLiteral("pz_id"),
                                  QStringLiteral("pz_name"));
}

bool RegisterOpenOrHandedOver(int registerId, const QString& registerName) {
    if (FR_pzaras->IsRegisterOpen(registerId))
        return true;
    // Set before ShowFrames, so that the opening screen finds them when it comes up.
    FR_pzaras->RequestedRegisterId = registerId;
    FR_pzaras->RequestedRegisterName = registerName;
    F_Main->ShowFrames(FR_pzaras, FindForm(QStringLiteral("FR_pzaras_butt")));
    return false;
}
