// The demo club's cash desk: a morning of manual cash entries on the reception's register (register 1,
// opened by the demo's SQL), booked through the cash book as the reception desk would book them, one
// of them typed wrong and reversed.

#include "cashbook.h"
#include "demo.h"

KV_DEMO_STEP(400, "cash desk: a morning of manual entries") {
    CashBook book(context.db, context.desk);
    const int reg = context.desk.registerId;
    struct Entry {
        int client;
        const char* amount;
        const char* text;
    };
    const Entry entries[] = {
        {6, "5000", "Kölcsön visszafizetése"},
        {3, "2000", "Elveszett szekrénykulcs pótlása"},
        {9, "-1500", "Postaköltség (ajánlott levél)"},
        {1, "-3200", "Tisztítószer vásárlás, Kovács Péter hozta"},
        {13, "10000", "Téves összeg"},
        {13, "1000", "Törölköző bérlés havidíja"},
    };
    int wrong = 0;
    for (const Entry& e : entries) {
        const int id = book.AddManualCash(reg, e.client, Money::fromString(QString::fromLatin1(e.amount)),
                                          QString::fromUtf8(e.text), 0);
        if (id == 0) {
            error = book.lastMessageKey().isEmpty() ? book.lastError() : book.lastMessageKey();
            return false;
        }
        if (QString::fromUtf8(e.text) == QStringLiteral("Téves összeg"))
            wrong = id;
    }
    if (book.StornoManualEntry(wrong, reg) == 0) {
        error = book.lastMessageKey().isEmpty() ? book.lastError() : book.lastMessageKey();
        return false;
    }
    return true;
}
