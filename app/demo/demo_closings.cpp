// Yesterday at the demo club's buffet register (register 2): opened in the morning with its counted
// float, a day of cash entries, closed in the evening with its counts and the float left for the next
// opening; then the club's summary closing of that day. Each is booked through the operations
// themselves, with the server's clock set to the moment of yesterday at which a cashier would have
// done it.

#include "clock.h"
#include "closings.h"
#include "demo.h"

namespace {
template <class Store> bool failed(const Store& store, QString& error) {
    error = store.lastMessageKey().isEmpty() ? store.lastError() : store.lastMessageKey();
    return false;
}
} // namespace

KV_DEMO_STEP(410, "cash desk: yesterday's shift at the buffet register and the day's summary closing") {
    const int reg = 2;
    const QDate yesterday = Clock::today().addDays(-1);
    DemoClock clock(context.db);
    RegisterClosing registers(context.db, context.desk);
    QList<DenominationCount> counts;

    // 7:00, a float of 20 000 Ft.
    if (!clock.at(yesterday, QTime(7, 0), error) ||
        !DenominationCounts(context.db, {{10000, 1}, {5000, 1}, {1000, 5}}, &counts, error))
        return false;
    if (registers.OpenRegister(reg, Money::fromInt(20000), counts) == 0)
        return failed(registers, error);

    struct Entry {
        QTime time;
        int client;
        int amount;
        const char* text;
    };
    const Entry entries[] = {
        {QTime(9, 12), 4, 3000, "Asztalfoglalás előlege"},
        {QTime(11, 40), 2, -2400, "Takarítószer vásárlás (számlával)"},
        {QTime(14, 5), 8, 1500, "Elveszett tagsági kártya pótlása"},
        {QTime(16, 30), 5, -1200, "Jégkocka beszerzés"},
        {QTime(18, 45), 11, 12000, "Terembérlés születésnapi zsúrra"},
    };
    CashBook book(context.db, context.desk);
    for (const Entry& e : entries) {
        if (!clock.at(yesterday, e.time, error))
            return false;
        if (book.AddManualCash(reg, e.client, Money::fromInt(e.amount), QString::fromUtf8(e.text), 0) == 0)
            return failed(book, error);
    }

    // 20:00, 32 900 Ft counted; 20 000 Ft stays for the next opening.
    if (!clock.at(yesterday, QTime(20, 0), error) ||
        !DenominationCounts(context.db, {{20000, 1}, {10000, 1}, {2000, 1}, {500, 1}, {200, 2}}, &counts,
                            error))
        return false;
    if (registers.CloseRegister(reg, Money::fromInt(20000), counts) == 0)
        return failed(registers, error);

    // 20:30, the day of the club: 12 900 Ft goes to the safe, 20 000 Ft stays in the register.
    if (!clock.at(yesterday, QTime(20, 30), error) ||
        !DenominationCounts(context.db, {{10000, 1}, {2000, 1}, {500, 1}, {200, 2}}, &counts, error))
        return false;
    SummaryClosing summary(context.db, context.desk);
    if (summary.Close(context.desk.clubId, yesterday, Money::fromInt(20000), counts) == 0)
        return failed(summary, error);
    return true;
}
