// Today's entries at the demo desk, through the entry road itself: two clients came and left, a
// personal-trainer pass's first visit with its ticket, and two clients are still inside.

#include "demo.h"
#include "entrydesk.h"
#include "entryrecords.h"

namespace {

bool enter(DemoContext& context, int clientId, int passId, QString& error, int* entryId = nullptr) {
    EntryRecords records(context.db, context.desk);
    const int id = records.RecordEntry(clientId, passId, 1);
    if (id == 0)
        error = QStringLiteral("entry of client %1: %2%3").arg(clientId).arg(records.key(), records.error());
    if (entryId)
        *entryId = id;
    return id != 0;
}

bool leave(DemoContext& context, int clientId, QString& error) {
    EntryDesk desk(context.db, context.desk);
    if (desk.ExitClient(clientId) == EntryDesk::ExitOutcome::Done)
        return true;
    error = QStringLiteral("exit of client %1: %2%3").arg(clientId).arg(desk.key(), desk.error());
    return false;
}

} // namespace

KV_DEMO_STEP(600, "reception: today's entries, a trainer's ticket and two clients inside") {
    if (!enter(context, 1, 101, error) || !leave(context, 1, error) || !enter(context, 2, 102, error) ||
        !leave(context, 2, error))
        return false;
    // The personal trainer's first session: the ticket carries the pass's price.
    EntryDesk desk(context.db, context.desk);
    const DeskLoad load = desk.Load(15);
    if (!load.ok || load.passes.empty()) {
        error = QStringLiteral("the trainer pass is not usable: ") + load.error;
        return false;
    }
    EnterRequest request;
    request.clientId = 15;
    request.pass = load.passes.front();
    if (desk.EnterClient(request).entryId == 0 || desk.WriteIndividualTicket(15, 40) == 0) {
        error = desk.key() + desk.error();
        return false;
    }
    return leave(context, 15, error) && enter(context, 3, 103, error) && enter(context, 9, 105, error);
}
