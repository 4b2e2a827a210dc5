// The demo's instructors' pay, set through the fee setup's own operations: Erős Tamás (40) by a normal
// fee per held class, Fitt Kinga (41) and Lendület Zoltán (42) by fee bands of their classes' head counts.

#include "demo.h"
#include "feebands.h"

KV_DEMO_STEP(670, "instructors' fees: one normal fee, two by bands") {
    FeeBands fees(context.db);
    if (!fees.SaveNormalFee(40, 6000)) {
        error = QStringLiteral("normal fee: ") + fees.error();
        return false;
    }
    struct Band {
        int instructor, from, to, amount;
    } const bands[] = {
        {41, 1, 5, 3000}, {41, 6, 12, 4500}, {41, 13, 20, 6000}, {42, 1, 8, 3500}, {42, 9, 15, 5500}};
    for (const Band& b : bands)
        if (fees.SaveBand(b.instructor, b.from, b.to, b.amount, 0) != FeeBands::BandSave::Saved) {
            error = QStringLiteral("band %1-%2 of %3: %4")
                        .arg(b.from)
                        .arg(b.to)
                        .arg(b.instructor)
                        .arg(fees.error());
            return false;
        }
    return true;
}
