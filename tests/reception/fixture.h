#pragma once

// The reception's screens on the main form of the program: the test database with the controller
// tables emptied, an operator logged in with the module buttons enabled, the message texts of the
// reception loaded, and the operator's hands (keys to the window, typing into edits).

#include "ctlsimprocess.h"
#include "dataset.h"
#include "dbconnection.h"
#include "dialogs.h"
#include "forms.h"
#include "login.h"
#include "main.h"
#include "mainformenv.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <functional>
#include <thread>

class ReceptionTest : public kvtest::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        static bool seeded = false;
        if (!seeded) {
            QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/06_reception_controllers.sql"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            seeded = true;
        }
        kvtest::MainFormEnv::sql(QStringLiteral("DELETE FROM kv_vezerlo_chn; DELETE FROM kv_vezerlo_proxy; "
                                                "DELETE FROM kv_vezerlo; DELETE FROM kv_termek;"
                                                "DELETE FROM kv_cikk; DELETE FROM kv_machine_type; DELETE "
                                                "FROM kv_foglalas; DELETE FROM kv_hetiorarend;"
                                                "DELETE FROM kv_users;"));
        env->loginAsOperator();
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        F_Main->EnableModuleButtons();
        F_Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(F_Main));
    }
    void TearDown() override {
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        kvtest::processEvents();
        F_Main->DisableModuleButtons();
        env->logout();
    }

    // Runs a statement as root on a connection of its own; the id it inserted.
    static int exec(const QString& sql, const QVariantList& values = {}) {
        auto db = kvtest::OpenRoot();
        QString err;
        EXPECT_TRUE(db->run(Sql(sql, values), nullptr, &err))
            << sql.toStdString() << ": " << err.toStdString();
        DataSet q(db.get());
        q.open(Sql(QStringLiteral("SELECT LAST_INSERT_ID() AS id")));
        return q.toInt(QStringLiteral("id"));
    }
    // The first column of the first row, read on a connection of its own ("" without a row).
    static QString value(const QString& sql, const QVariantList& values = {}) {
        auto db = kvtest::OpenRoot();
        DataSet q(db.get());
        QString err;
        EXPECT_TRUE(q.open(Sql(sql, values), &err)) << err.toStdString();
        return q.isEmpty() ? QString() : q.value(0).toString();
    }
    static int count(const QString& table, const QString& where = QStringLiteral("1"),
                     const QVariantList& v = {}) {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), v).toInt();
    }

    static int addDeviceType(const QString& name, int delay = 0, int operating = 0, int alarm = 0) {
        return exec(
            QStringLiteral("INSERT INTO kv_machine_type (mat_type_name, mat_delay, mat_uzem, mat_riaszt) "
                           "VALUES (?, ?, ?, ?)"),
            {name, delay, operating, alarm});
    }
    static int addController(const QString& ip, int port, int channels = 4, int club = 1) {
        return exec(
            QStringLiteral(
                "INSERT INTO kv_vezerlo (vh_ip, vh_port, vh_channels, kv_klubid) VALUES (?, ?, ?, ?)"),
            {ip, port, channels, club});
    }
    static void addChannel(int controller, int channel, int type) {
        exec(QStringLiteral(
                 "INSERT INTO kv_vezerlo_chn (vch_vh_id, vch_channel, vch_chn_type) VALUES (?, ?, ?)"),
             {controller, channel, type});
    }

    // The operator's hands.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyRelease(F_Main, k, modifiers);
        kvtest::processEvents();
    }
    static void type(QLineEdit* edit, const QString& text) {
        edit->clear();
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        kvtest::processEvents();
    }
    static void show(const char* content, const char* buttons) {
        F_Main->ShowFrames(FindForm(QString::fromLatin1(content)),
                           buttons ? FindForm(QString::fromLatin1(buttons)) : nullptr);
        kvtest::processEvents();
    }
    // Runs the event loop until the condition holds.
    static bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
        return kvtest::WaitFor(condition, ms);
    }

    QString text(const char* key) const { return F_Main->GetLngText(QString::fromLatin1(key)); }
    QString delref(const char* table) const {
        return QStringLiteral("%1 (%2)").arg(text("delref"), QString::fromLatin1(table));
    }
    std::pair<int, QString> lastMessage() const {
        const auto m = env->messages();
        return m.isEmpty() ? std::make_pair(-1, QString()) : m.last();
    }
};

// A unit of work of one desk whose connection is killed while it waits for rows that another desk
// holds: the unit runs on a connection of its own in a thread; the holder lets go at release() (or at
// the end), and the unit, run again on a new connection, ends.
class KilledWhileWaiting {
public:
    KilledWhileWaiting(const Sql& hold, std::function<void(DbConnection&)> unit)
        : m_holder(kvtest::OpenRoot()) {
        QString err;
        m_held = m_holder->run(Sql("START TRANSACTION"), nullptr, &err) && m_holder->run(hold, nullptr, &err);
        EXPECT_TRUE(m_held) << err.toStdString();
        m_thread = std::thread([this, unit] {
            auto db = kvtest::OpenRoot();
            DataSet q(db.get());
            q.open(Sql("SELECT CONNECTION_ID() AS id"));
            m_connection = q.toInt(QStringLiteral("id"));
            unit(*db);
        });
    }
    ~KilledWhileWaiting() { release(); }

    // Waits until the unit runs the statement that begins with <statement> and waits, kills its
    // connection, and waits until the unit runs it again on another connection. False when either wait
    // times out.
    bool KillAt(const QString& statement) {
        if (!m_held || !kvtest::WaitFor([&] { return m_connection != 0 && waiting(statement, true); }))
            return false;
        QString err;
        auto root = kvtest::OpenRoot();
        root->run(Sql(QStringLiteral("KILL %1").arg(m_connection.load())), nullptr, &err);
        return kvtest::WaitFor([&] { return waiting(statement, false); });
    }
    void release() {
        if (m_released)
            return;
        m_released = true;
        QString ignore;
        m_holder->run(Sql("ROLLBACK"), nullptr, &ignore);
        m_thread.join();
    }

private:
    // Whether the statement runs on the unit's first connection (or on another one), seen from a third.
    bool waiting(const QString& statement, bool first) const {
        auto db = kvtest::OpenRoot();
        DataSet q(db.get());
        q.open(Sql(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.processlist WHERE id <> "
                                  "CONNECTION_ID() AND id %1 ? AND info LIKE ?")
                       .arg(first ? QStringLiteral("=") : QStringLiteral("<>")),
                   {m_connection.load(), statement + QLatin1Char('%')}));
        return q.toInt(QStringLiteral("n")) == 1;
    }
    std::unique_ptr<DbConnection> m_holder;
    bool m_held = false;
    bool m_released = false;
    std::atomic<int> m_connection{0};
    std::thread m_thread;
};

// The controller simulator's program.
inline QString CtlSimProgram() {
    return QStringLiteral(KV_CTLSIM);
}
