// Locker keys and towels lent out at the demo desk, through the lending itself: a few clients hold a
// key, one a key and a towel, and one gave his key back.

#include "demo.h"
#include "lendables.h"

KV_DEMO_STEP(620, "locker keys and towels lent out") {
    struct Lend {
        int product;
        const char* serial;
        int client;
    };
    // Men's keys are product 90, women's 91, towels 10.
    const Lend lends[] = {{90, "12", 1}, {91, "7", 3},   {10, "T1", 3}, {90, "3", 6},
                          {91, "21", 9}, {90, "30", 12}, {91, "2", 13}};
    LendingService service(context.db);
    for (const Lend& l : lends) {
        if (service.IssueItem(context.desk, l.product, l.client, QString::fromLatin1(l.serial)) !=
            LendingService::Outcome::Done) {
            error = QStringLiteral("key %1 of product %2: %3")
                        .arg(QString::fromLatin1(l.serial))
                        .arg(l.product)
                        .arg(service.error());
            return false;
        }
    }
    if (service.TakeBackItem(context.desk, 90, 12, QStringLiteral("30")) != LendingService::Outcome::Done) {
        error = service.error();
        return false;
    }
    return true;
}
