/*
 * Tells whether a register is open, reading its state through a cash book made anew for each call,
 * and offers the same test as a session hook.
 */
#include "pzaras.h"

#include "cashbook.h"
#include "login.h"
#include "main.h"

TFR_pzaras* FR_pzaras = nullptr;

TFR_pzaras::TFR_pzaras() : TFrameBase("TFR_pzaras", "FR_pzaras") {
    SessionHooks().isRegisterOpen = [this](int registerId) { return IsRegisterOpen(registerId); };
}

bool TFR_pzaras::IsRegisterOpen(int registerId) {
    if (!F_Main->DB)
        return false;
    CashBook book(*F_Main->DB, CurrentDesk());
    switch (book.ReadRegisterState(registerId)) {
    case CashBook::RegisterState::Open:
        return true;
    // Answered without a message, unlike the two cases below, which go on to "pzny_err".
    case CashBook::RegisterState::Closed:
        return false;
    case CashBook::RegisterState::Failed:
        F_Main->ShowDbError(book.lastError());
        break;
    case CashBook::RegisterState::NeverOpened:
        break;
    }
    F_Main->AddMessage(QStringLiteral("pzny_err"), 0, true);
    return false;
}
