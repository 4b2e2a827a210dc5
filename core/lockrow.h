#pragma once

#include <QString>

class DbConnection;

// A lock that puts one kind of work of every workstation in turn (the database upgrade, a group's
// member import), on one server and on the nodes of a cluster alike: a row of kv_lock per lock name,
// taken with a write in a short unit of its own, so that two workstations taking it at once on two
// nodes meet at the row (one of them runs its unit again and finds it taken). The server's named locks
// would hold on one node only.
//
// The lock belongs to this object, not to a database session: a connection opened again keeps it. Its
// holder renews the lease while it works (renew(); inside a unit of work the renewal joins the unit,
// which then commits only while the lock is still its own) and gives the lock back when it is done (or
// when the object goes). A holder that vanished without giving it back holds it until its lease runs
// out. On a database marked read-only nothing is written, and nothing needs the lock: it counts as
// taken.
class LockRow {
public:
    LockRow(DbConnection& connection, const QString& name, int leaseSeconds);
    ~LockRow();
    LockRow(const LockRow&) = delete;
    LockRow& operator=(const LockRow&) = delete;

    enum class Result { Taken, Busy, Failed };
    // Takes the lock, waiting up to <waitSeconds> while another holder keeps it: Busy when it still
    // does then, Failed (with error()) when the database could not be asked.
    Result take(int waitSeconds);
    // Moves the end of the lease on; false when the lock is not (or no longer) this object's: its lease
    // ran out and another holder took it, or the write failed (error()).
    bool renew();
    // Gives the lock back; a failure leaves it to its lease.
    void release();
    bool held() const { return m_held; }
    const QString& name() const { return m_name; }
    const QString& error() const { return m_error; }

private:
    DbConnection& m_connection;
    QString m_name;
    int m_lease;
    QString m_owner;
    bool m_held = false;
    QString m_error;
};
