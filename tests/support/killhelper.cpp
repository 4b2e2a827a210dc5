/*
 * Cuts a desk's database session at a counted statement and repeats an operation once for each
 * place where it can be cut. The desk connection calls the hook around its statements; the hook
 * numbers them, records each point and, on a match with the armed one, kills the session through a
 * second root connection. ForEachKillPoint drives this: a recording run supplies the points, then
 * each is armed in turn between the caller's setup and check.
 */
#include "killhelper.h"

#include "dataset.h"
#include "testdb.h"

#include <QCoreApplication>

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace kvtest {

namespace {
const char* atName(KillAt at) {
    switch (at) {
    case KillAt::None:
        return "no kill";
    case KillAt::BeforeStatement:
        return "before statement";
    case KillAt::BeforeCommit:
        return "before COMMIT";
    case KillAt::AfterCommit:
        return "after COMMIT";
    }
    return "?";
}
} // namespace

QString KillPoint::describe() const {
    if (at == KillAt::None)
        return QStringLiteral("no kill");
    // The statement is filled in last, so a %1 within its text is left alone. An unreachable point
    // 3 reads "after COMMIT 3, server unreachable (...)".
    return QStringLiteral("%1 %2%3 (%4)")
        .arg(QLatin1String(atName(at)))
        .arg(ordinal)
        .arg(unreachable ? QStringLiteral(", server unreachable") : QString())
        .arg(statement.left(120));
}

QString KillRun::describe() const {
    return QStringLiteral("%1: %2%3")
        .arg(point.describe(), ok ? QStringLiteral("reported success") : QStringLiteral("reported failure"),
             error.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(error));
}

KillSwitch::KillSwitch(DbConnection& desk) : m_desk(desk) {
    // The killer works as root on the desk's own server.
    DbParams params = desk.params();
    params.user = QStringLiteral("root");
    params.password.clear();
    // A session of its own, since the killer must outlive the desk's session and watch it
    // disappear.
    m_root = std::make_unique<DbConnection>();
    QString err;
    if (!m_root->open(params, &err))
        ADD_FAILURE() << "the kill switch cannot connect as root: " << err.toStdString();
    m_desk.setStatementHook(
        [this](DbConnection::HookPoint point, const Sql& sql) { return hook(point, sql); });
}

// Disarming comes first, as it may have to unlock the account and reconnect the desk. The hook
// holds this object's address, so it must be removed before the object goes.
KillSwitch::~KillSwitch() {
    disarm();
    m_desk.setStatementHook({});
}

void KillSwitch::arm(const KillPoint& point) {
    disarm();
    m_target = point;
    m_fired = false;
    m_count = 0;
    m_passed.clear();
    // Known now, so that the hook need not ask the server in the middle of a unit.
    m_desk.serverConnectionId();
    if (point.unreachable && m_account.isEmpty()) {
        DataSet q(&m_desk);
        QString err;
        if (q.open(Sql(QStringLiteral("SELECT CURRENT_USER() AS a")), &err)) {
            const QString account = q.str(QStringLiteral("a"));
            // The last @ is the separator, because a user name may contain one itself:
            // a@b@localhost splits into a@b and localhost. An anonymous account, with nothing
            // before the @, is not accepted.
            const qsizetype at = account.lastIndexOf(QLatin1Char('@'));
            if (at > 0)
                m_account = QStringLiteral("'%1'@'%2'").arg(account.left(at), account.mid(at + 1));
        }
        if (m_account.isEmpty() || m_account.startsWith(QLatin1String("'root'@")))
            ADD_FAILURE() << "an unreachable point needs a desk with an account of its own: "
                          << err.toStdString() << m_account.toStdString();
    }
    // Set last, so that the account query above is not counted as a statement of the operation.
    m_armed = true;
}

// Counting stops before anything else, so a reconnect here is neither recorded nor cut. After a
// point without a lock the desk is left as the operation left it. With a lock, the account has to
// be opened before the desk can log in.
void KillSwitch::disarm() {
    m_armed = false;
    if (!m_locked)
        return;
    lockDesk(false);
    QString err;
    if (!m_desk.isOpen() && !m_desk.reconnect(&err))
        ADD_FAILURE() << "the desk cannot connect again: " << err.toStdString();
}

bool KillSwitch::lockDesk(bool lock) {
    QString err;
    // Account statements take no placeholders; the name is the server's own CURRENT_USER().
    if (!m_root->run(Sql(QStringLiteral("ALTER USER %1 ACCOUNT %2")
                             .arg(m_account, lock ? QStringLiteral("LOCK") : QStringLiteral("UNLOCK"))),
                     nullptr, &err)) {
        ADD_FAILURE() << "ALTER USER " << m_account.toStdString() << " failed: " << err.toStdString();
        return false;
    }
    // Changed only once the server has accepted the statement, so after a failed unlock the next
    // disarm() tries again.
    m_locked = lock;
    return true;
}

// A unit of START TRANSACTION, UPDATE and COMMIT passes four points: before statement 1, before
// statement 2, before COMMIT 3 and after COMMIT 3. The answer to a COMMIT takes no new number,
// which is why both COMMIT points share one. The return value tells the connection whether to
// treat the answer as lost.
bool KillSwitch::hook(DbConnection::HookPoint point, const Sql& sql) {
    if (!m_armed)
        return false;
    KillPoint here;
    if (point == DbConnection::HookPoint::CommitAnswer) {
        here.at = KillAt::AfterCommit;
        here.ordinal = m_count; // the COMMIT's own number
    } else {
        here.at = point == DbConnection::HookPoint::Commit ? KillAt::BeforeCommit : KillAt::BeforeStatement;
        here.ordinal = ++m_count;
    }
    here.statement = sql.rendered();
    m_passed << here;
    // One cut per arming: statements sent after it, such as those of a new session, are still
    // recorded but never killed.
    if (m_fired || m_target.at != here.at || m_target.ordinal != here.ordinal)
        return false;
    // Locking an account leaves its open sessions alone and only refuses new ones, so the kill is
    // still needed. It comes after the lock so that no new login can succeed in between.
    if (m_target.unreachable && here.at == KillAt::AfterCommit)
        lockDesk(true);
    killNow();
    m_fired = true;
    return here.at == KillAt::AfterCommit; // the answer to that COMMIT is lost with its session
}

void KillSwitch::killNow() {
    const qlonglong id = m_desk.serverConnectionId();
    if (id <= 0) {
        ADD_FAILURE() << "the desk connection's session id is not known";
        return;
    }
    QString err;
    if (!m_root->run(Sql(QStringLiteral("KILL CONNECTION ?"), {id}), nullptr, &err)) {
        ADD_FAILURE() << "KILL " << id << " failed: " << err.toStdString();
        return;
    }
    // KILL only marks the session; wait until the server has really dropped it.
    DataSet q(m_root.get());
    QElapsedTimer timer;
    timer.start();
    // Asks about once a millisecond for at most ten seconds; a count of 0 means that the session
    // has left the process list.
    while (timer.elapsed() < 10000) {
        if (!q.open(
                Sql(QStringLiteral("select count(*) as n from information_schema.processlist where id = ?"),
                    {id}),
                &err)) {
            ADD_FAILURE() << "cannot watch the killed session: " << err.toStdString();
            return;
        }
        if (q.toInt(QStringLiteral("n")) == 0)
            return;
        QThread::msleep(1);
    }
    ADD_FAILURE() << "the server did not drop session " << id;
}

QList<KillRun> ForEachKillPoint(DbConnection& desk, const std::function<void()>& setup,
                                const std::function<bool(QString& error)>& operation,
                                const std::function<void(const KillRun& run)>& check,
                                const KillOptions& options) {
    QList<KillRun> runs;
    KillSwitch kill(desk);

    // The run without a kill finds the points.
    setup();
    // A default point has KillAt::None, which the hook never assigns to a passed statement, so
    // this run records without cutting.
    kill.arm(KillPoint());
    KillRun plain;
    plain.ok = operation(plain.error);
    kill.disarm();
    EXPECT_EQ(desk.transactionDepth(), 0) << "the operation left a transaction open";
    check(plain);
    runs << plain;
    // A copy, because each later arm() empties the switch's own list.
    QList<KillPoint> points = kill.passed();
    EXPECT_FALSE(points.isEmpty()) << "the operation sent no statement on the desk connection";
    if (options.unreachableAfterCommit) {
        // The loop reads from a second copy, since appending to the list being walked would
        // invalidate its iterators. A single unit of three statements gives four points, a fifth
        // with this option, and so six runs in all.
        const QList<KillPoint> plainPoints = points;
        for (KillPoint p : plainPoints)
            if (p.at == KillAt::AfterCommit) {
                p.unreachable = true;
                points << p;
            }
    }

    for (const KillPoint& point : points) {
        setup();
        // Armed after the setup and disarmed before the check, so the statements of neither shift
        // the count. Disarming also lets a locked-out desk connect again before the check reads
        // the database.
        kill.arm(point);
        KillRun run;
        run.point = point;
        run.ok = operation(run.error);
        run.fired = kill.fired();
        kill.disarm();
        EXPECT_TRUE(run.fired) << "the operation did not reach " << point.describe().toStdString()
                               << " again (it must send the same statements from the same fixture)";
        EXPECT_EQ(desk.transactionDepth(), 0) << run.describe().toStdString();
        check(run);
        runs << run;
    }
    return runs;
}

std::unique_ptr<DbConnection> OpenLockableDesk() {
    // The process id keeps test binaries that run at the same time from sharing an account, so one
    // cannot lock out another's desk.
    const QString user = QStringLiteral("kvdesk%1").arg(QCoreApplication::applicationPid());
    static bool created = false;
    QString out;
    if (!created) {
        // The flag keeps the script's result, so a failed creation is tried again at the next
        // call. The caller gets a null pointer then, with the test already marked as failed.
        created = TestDb::get().runScript(QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'localhost';"
                                                         " GRANT ALL ON `%2`.* TO '%1'@'localhost';")
                                              .arg(user, TestDb::get().name()),
                                          &out);
        if (!created) {
            ADD_FAILURE() << "cannot create the desk's account: " << out.toStdString();
            return nullptr;
        }
    }
    QString err;
    auto desk = Open(user, QString(), &err);
    if (!desk)
        ADD_FAILURE() << "cannot connect as " << user.toStdString() << ": " << err.toStdString();
    return desk;
}

} // namespace kvtest
