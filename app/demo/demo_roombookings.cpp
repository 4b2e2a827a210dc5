// The demo club's room bookings, made through the room grid's own operations: Molnár Katalin (9) buys the
// tennis pass at the reception register, and her tennis hour is booked for the next eight weeks as a
// repeated booking of the grid, so that the desk's F5 opens the grid for her.

#include "clock.h"
#include "dataset.h"
#include "demo.h"
#include "passsale.h"
#include "roombookings.h"
#include "roomservice.h"

KV_DEMO_STEP(670, "room bookings: a tennis pass sold and its weekly hour booked for eight weeks") {
    const int client = 9, tennisPass = 10;
    const PassOutcome sold = PassSale(context.db, context.desk)
                                 .SellPass(DemoPassForm(context.db, context.desk, client, 0, tennisPass, 8, 60,
                                                        QDate::currentDate()),
                                           PassPaymentMode::Mode::Cash, PassRounding());
    if (!sold.ok) {
        error = QStringLiteral("tennis pass: %1 %2").arg(sold.messageKey, sold.error);
        return false;
    }
    DataSet q(&context.db);
    RoomRecord court;
    RoomService rooms(context.db);
    if (!q.open(Sql(QStringLiteral("select terem_id from kv_termek where terem_name = 'Teniszpálya'")),
                &error) ||
        q.isEmpty() || !rooms.RoomRow(q.toInt(QStringLiteral("terem_id")), &court)) {
        error = QStringLiteral("no tennis court ") + error + rooms.error();
        return false;
    }
    RecurringBooking weekly;
    weekly.room = RoomGridLayout::Of(court);
    weekly.firstDate = Clock::today().addDays(1);
    weekly.from = QTime(18, 0);
    weekly.to = QTime(19, 0);
    weekly.subRoom = 1;
    weekly.interval = 7;
    weekly.count = 8;
    weekly.clientId = client;
    weekly.colour = 1;
    const RoomSaveResult booked = RoomBookings(context.db, context.desk).SaveRecurring(weekly);
    if (!booked.ok) {
        error = QStringLiteral("weekly tennis hour: %1 %2").arg(booked.messageKey, booked.error);
        return false;
    }
    return true;
}
