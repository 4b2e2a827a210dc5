// The loyalty award of the last four weeks, through the award itself: at least two entries a week
// with one missed, so the clients who came every day, every other or every third day gain a point.

#include "demo.h"
#include "loyalty.h"

#include "clock.h"

KV_DEMO_STEP(350, "loyalty points of the last four weeks") {
    AwardRule rule;
    rule.minimumPerWeek = 2;
    rule.missable = 1;
    rule.to = Clock::today();
    rule.from = rule.to.addDays(-28);
    LoyaltyService service(context.db);
    if (service.AwardPoints(rule) != LoyaltyService::Outcome::Awarded) {
        error = service.lastError();
        return false;
    }
    return true;
}
