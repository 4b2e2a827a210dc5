#pragma once

#include "dbconnection.h"

#include <QThread>
#include <atomic>
#include <functional>

namespace kvtest {

// Another desk: its work runs at once on a database connection of its own (as root) in a thread of its
// own. A test that waits for it waits at most the time-out it names: a desk still at work then is cut
// off (its session killed, so that a statement waiting for a lock ends at once) and the test fails;
// it never hangs on a unit that does not end.
class OtherDesk {
public:
    explicit OtherDesk(std::function<void(DbConnection& db)> work);
    // Waits for it as finish() does, when the test has not.
    ~OtherDesk();
    OtherDesk(const OtherDesk&) = delete;
    OtherDesk& operator=(const OtherDesk&) = delete;

    // Waits until the work has ended; true when it ended within <timeoutMs>. Otherwise the test fails
    // and the desk is cut off.
    bool finish(int timeoutMs = 30000);
    bool finished() const { return m_done.load(); }

private:
    QThread* m_thread = nullptr;
    std::atomic<bool> m_done{false};
    std::atomic<qlonglong> m_session{0};
    bool m_waited = false;
};

} // namespace kvtest
