#pragma once

#include "dbconnection.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace kvtest {

// The units-of-work kill helper: it cuts a desk's database connection at a chosen moment of an
// operation, the way a network failure or a server restart would, so that a test can check that the
// operation booked all or nothing and reported what really happened.
//
// The cut is real: a second root connection sends KILL <id> for the desk connection's session and
// waits until the server has dropped it. The moment is chosen through the statement hook of
// DbConnection (its test seam), counting the statements the desk connection sends from the moment the
// switch is armed:
//
//   BeforeStatement n   the session is killed just before the n-th statement is sent (a unit's START
//                       TRANSACTION, its reads and writes, its commit token; statements outside units
//                       count too);
//   BeforeCommit n      just before a unit's COMMIT (the n-th statement sent is that COMMIT);
//   AfterCommit n       just after the server ran that COMMIT, before its answer is taken: the session
//                       is killed and the answer counts as lost.
//
// An AfterCommit point may also leave the server unreachable for the desk (KillPoint::unreachable):
// before the kill its account is locked, so the new session that would ask whether the unit committed
// cannot be opened, and the operation cannot know its outcome. The account is unlocked and the desk
// connected again when the switch is disarmed. The desk must log in with an account of its own for
// this (OpenLockableDesk); root cannot be locked out while the killer works as root.
//
// Typical use, for an operation on the desk connection `desk`:
//
//   kvtest::ForEachKillPoint(
//       desk,
//       [&] { /* put the fixture back: rows, balances */ },
//       [&](QString& error) { bool ok = svc.AddToBalance(id, amount); error = svc.lastError(); return ok; },
//       [&](const kvtest::KillRun& run) {
//           // all or nothing, and reported as it happened:
//           EXPECT_EQ(balanceOf(id), run.ok ? before + amount : before) << run.describe();
//       });
//
// ForEachKillPoint first runs the operation without a kill (the check sees it with point.ordinal 0)
// and records every point it passes; then, for every point, it calls the setup, arms the switch at that
// point, runs the operation and calls the check. The number of statements is found by that first run,
// so callers never count them; the operation must send the same statements every time it runs from
// the same fixture. The helper itself fails the test when an armed point was never reached or when the
// desk connection is left inside a transaction.
//
// Everything runs on the calling thread, which must be the thread of the desk connection. A second desk
// may book meanwhile on its own connection in another thread; it is never killed.

enum class KillAt { None, BeforeStatement, BeforeCommit, AfterCommit };

struct KillPoint {
    KillAt at = KillAt::None;
    int ordinal = 0;   // 1-based number of the statement sent since the switch was armed; 0: no kill
    QString statement; // the statement at that point, as the log shows it
    // AfterCommit only: the desk cannot connect again until the switch is disarmed.
    bool unreachable = false;
    QString describe() const;
};

// One run of the operation: where it was cut, whether the cut happened, and what it reported.
struct KillRun {
    KillPoint point;
    bool fired = false;
    bool ok = false;
    QString error;
    QString describe() const;
};

// The switch on one desk connection. While it lives, it owns the connection's statement hook.
class KillSwitch {
public:
    explicit KillSwitch(DbConnection& desk);
    ~KillSwitch();
    KillSwitch(const KillSwitch&) = delete;
    KillSwitch& operator=(const KillSwitch&) = delete;

    // Starts counting statements from now and cuts the connection at the point (KillAt::None only
    // records).
    void arm(const KillPoint& point);
    // Stops counting; nothing more is cut. A desk locked out by an unreachable point is let in again
    // and connected.
    void disarm();
    // Whether the armed point was reached and the session killed.
    bool fired() const { return m_fired; }
    // Every point passed since arm(): a BeforeStatement or BeforeCommit point per statement, and an
    // AfterCommit point after each COMMIT.
    const QList<KillPoint>& passed() const { return m_passed; }

    // Kills the desk's current session now from the root connection and waits until the server has
    // dropped it.
    void killNow();

private:
    bool hook(DbConnection::HookPoint point, const Sql& sql);
    bool lockDesk(bool lock);

    DbConnection& m_desk;
    QString m_account; // the desk's account as ALTER USER names it, for an unreachable point
    bool m_locked = false;
    std::unique_ptr<DbConnection> m_root;
    KillPoint m_target;
    bool m_armed = false;
    bool m_fired = false;
    int m_count = 0;
    QList<KillPoint> m_passed;
};

struct KillOptions {
    // After the runs of every point, each AfterCommit point once more with the server unreachable
    // (the desk must be a lockable account).
    bool unreachableAfterCommit = false;
};

// Runs the operation once without a kill and once for every point it passed (see above). Returns the
// runs made, the first one without a kill.
QList<KillRun> ForEachKillPoint(DbConnection& desk, const std::function<void()>& setup,
                                const std::function<bool(QString& error)>& operation,
                                const std::function<void(const KillRun& run)>& check,
                                const KillOptions& options = KillOptions());

// A connection to the test database with an account of its own that a kill switch can lock out
// (created once per test process, with every right on the test database).
std::unique_ptr<DbConnection> OpenLockableDesk();

} // namespace kvtest
