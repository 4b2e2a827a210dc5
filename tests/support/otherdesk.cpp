/*
 * Runs a piece of work on its own database connection in its own thread, so a test can have two
 * sessions compete. The thread publishes its session number before the work begins, which lets
 * finish() kill that session from the test's thread when the time runs out.
 */
#include "otherdesk.h"

#include "testdb.h"

#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace kvtest {

OtherDesk::OtherDesk(std::function<void(DbConnection& db)> work) {
    m_thread = QThread::create([this, work = std::move(work)] {
        auto db = OpenRoot();
        m_session = db->serverConnectionId();
        work(*db);
        m_done = true;
    });
    m_thread->start();
}

OtherDesk::~OtherDesk() {
    // A QThread must have ended before it is deleted.
    if (!m_waited)
        finish();
    delete m_thread;
}

bool OtherDesk::finish(int timeoutMs) {
    // Set first, so the destructor does not wait again.
    m_waited = true;
    if (m_thread->wait(QDeadlineTimer(timeoutMs)))
        return true;
    ADD_FAILURE() << "the other desk did not end within " << timeoutMs << " ms: it is cut off";
    if (const qlonglong session = m_session.load()) {
        QString err;
        if (!OpenRoot()->run(Sql(QStringLiteral("KILL CONNECTION ?"), {session}), nullptr, &err))
            ADD_FAILURE() << "cannot cut off the other desk: " << err.toStdString();
    }
    if (!m_thread->wait(QDeadlineTimer(10000))) {
        // Not waiting in the database: nothing ends it but the end of its thread.
        m_thread->terminate();
        // terminate() may take effect later, so the end is awaited.
        m_thread->wait();
    }
    return false;
}

} // namespace kvtest
