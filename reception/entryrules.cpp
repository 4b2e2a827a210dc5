/*
 * Decides from plain values, with no database access, whether a client may enter or leave and how
 * a pass row is coloured. EntryRule stops at the first refusal and leans on WindowFits for the
 * daily hours, while ExitRule gathers every objection. Nothing is kept between calls, so the same
 * arguments give the same answer.
 */
#include "entryrules.h"

#include <limits>

namespace {

struct HourMinute {
    int hour = 0;
    int minute = 0;
};

// "0630" becomes 6 and 30; a part that is not a number becomes 0.
HourMinute Split(const QString& hhmm) {
    return {hhmm.mid(0, 2).toInt(), hhmm.mid(2, 2).toInt()};
}

} // namespace

// Only the pair 0000 and 0000 means no window; 0000 to 0600 is a real one.
bool HasWindow(const QString& from, const QString& to) {
    const QString f = from.trimmed(), t = to.trimmed();
    return !f.isEmpty() && !t.isEmpty() && !(f == QLatin1String("0000") && t == QLatin1String("0000"));
}

bool WindowFits(const QString& from, const QString& to, int h, int m) {
    if (!HasWindow(from, to))
        return true;
    const HourMinute s = Split(from.trimmed()), e = Split(to.trimmed());
    // The four cases are: an hour strictly between, both ends in one hour, the opening hour, the
    // closing hour. With 0630 to 1415, 6:29 fails the third and 14:15 passes the fourth.
    return (s.hour < h && h < e.hour) || (h == s.hour && h == e.hour && s.minute <= m && m <= e.minute) ||
           (h == s.hour && s.hour < e.hour && m >= s.minute) || (s.hour < h && h == e.hour && m <= e.minute);
}

EntryRuling EntryRule(const UsablePass* pass, const ClientState& client, const QDateTime& deskNow,
                      bool peakNow) {
    EntryRuling r;
    // Returns a copy of r, so the detail has to be filled in before this is called.
    auto refuse = [&r](EntryVerdict v, const char* key) {
        r.verdict = v;
        r.key = QString::fromLatin1(key);
        return r;
    };
    if (client.inside)
        return refuse(EntryVerdict::Inside, "am_inclub");
    // Past this test pass is not null, which all the checks below rely on.
    if (client.usablePasses <= 0 || !pass)
        return refuse(EntryVerdict::NoPass, "am_nhasber");
    if (pass->groupId != 0 && pass->groupLimit != 0 && pass->groupUsed >= pass->groupLimit)
        return refuse(EntryVerdict::GroupLimit, "bbelepcs");
    if (pass->from.isValid() && deskNow < QDateTime(pass->from, QTime(0, 0)))
        return refuse(EntryVerdict::NotStarted, "er_megn");
    const QTime t = deskNow.time();
    if (!WindowFits(pass->windowFrom, pass->windowTo, t.hour(), t.minute())) {
        const QString f = pass->windowFrom.trimmed(), e = pass->windowTo.trimmed();
        r.detail =
            QStringLiteral(" (%1:%2 - %3:%4) ").arg(f.mid(0, 2), f.mid(2, 2), e.mid(0, 2), e.mid(2, 2));
        return refuse(EntryVerdict::OutsideWindow, "bm_ervti");
    }
    if (pass->offPeak && peakNow)
        return refuse(EntryVerdict::PeakTime, "csakcsucs");
    if (pass->instalment && !pass->active)
        return refuse(EntryVerdict::InstalmentOff, "e_reszlki");
    if (client.companyCodeRequired && client.companyCodeEmpty)
        return refuse(EntryVerdict::NoCompanyCode, "cegkod");
    // A group that asks for both gets the signature once the company code is there.
    if (client.signatureRequired) {
        r.verdict = EntryVerdict::SignatureNeeded;
        return r;
    }
    return r;
}

ExitRuling ExitRule(const ExitState& s) {
    ExitRuling r;
    // Debt is always listed, but blocks leaving only outside the tolerance, so reasons may be
    // non-empty while allowed is true.
    const bool inDebt = s.balance.isNegative();
    if (!s.inside)
        r.reasons << QStringLiteral("am_ninclub");
    if (inDebt)
        r.reasons << QStringLiteral("aok_tartt");
    if (s.holdsItems)
        r.reasons << QStringLiteral("am_hasku");
    if (s.openCart)
        r.reasons << QStringLiteral("am_hasbuf");
    r.allowed = s.inside && (!inDebt || s.withinTolerance) && !s.holdsItems && !s.openCart;
    return r;
}

QColor PassRowColour(const UsablePass& p, const QDateTime& now, bool selected) {
    if (p.from.isValid() && now < QDateTime(p.from, QTime(0, 0)))
        return selected ? QColor(0x80, 0x80, 0x80) : QColor(0xC0, 0xC0, 0xC0);
    // Whole days to the last day, truncated toward zero.
    const qint64 daysLeft =
        p.to.isValid() ? now.secsTo(QDateTime(p.to, QTime(0, 0))) / 86400 : std::numeric_limits<int>::max();
    // A zero total is caught before the division. The result is cut down: 5 of 12 gives 41.
    const qint64 percentLeft = p.total == 0 ? 100 : qint64(p.left) * 100 / p.total;
    // Both measures must pass: 20 days with 10 % left fails here and at the next step, and ends
    // red.
    if (daysLeft > 14 && percentLeft > 40)
        return selected ? QColor(0x00, 0x80, 0x00) : QColor(0x00, 0xFF, 0x00);
    if (daysLeft > 7 && percentLeft > 20)
        return selected ? QColor(0xA0, 0x78, 0x00) : QColor(0xFF, 0xFF, 0x00);
    return selected ? QColor(0xAA, 0x00, 0x00) : QColor(0xFF, 0x00, 0x00);
}
