#pragma once

// The bookers of a class on A4 (TF_printcsoplista), previewed from the group booking (F7): the room,
// the class type and its times above a list of the bookings with their ids and clients; printed also
// when the class has no booker.

#include "frame.h"
#include "report.h"

class DataSet;

class TF_printcsoplista : public TFormBase {
    Q_OBJECT
public:
    TF_printcsoplista();
    rpt::Report qr_csoplista;
    // Binds the bookers (f_id, f_user, name) and fills the room, the class type and the two times
    // ("HH:MM").
    void Prepare(DataSet* bookers, const QString& room, const QString& classType, const QString& from,
                 const QString& to);
};

extern TF_printcsoplista* F_printcsoplista;
