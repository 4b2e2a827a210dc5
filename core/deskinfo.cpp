#include "deskinfo.h"

#include "main.h"

DeskInfo CurrentDesk() {
    DeskInfo desk;
    if (!F_Main)
        return desk;
    desk.login = F_Main->LoginName;
    desk.clubId = F_Main->ClubId;
    desk.registerId = F_Main->RegisterId;
    desk.storeId = F_Main->StoreId;
    desk.workstation = F_Main->WorkstationName;
    return desk;
}
