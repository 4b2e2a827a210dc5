/*
 * Brings the main form to a known state before each reception test and supplies the helpers that
 * write rows, read them back and act as the operator. Set-up seeds the database once, empties the
 * tables, logs in and waits for an active window; tear-down returns to the login screen and logs
 * out. The row helpers use root connections of their own, apart from the program's, so a test
 * checks what really reached the database. The operator helpers process events before returning,
 * so their effects can be checked at once.
 */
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
#include <functional>

class ReceptionTest : public kvtest::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // Shared by the tests of one run. It turns true only after the seed went in, so a failed
        // opening of the file is tried again by the next test.
        static bool seeded = false;
        if (!seeded) {
            QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/06_reception_controllers.sql"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            seeded = true;
        }
        // Channels carry a controller's id and go before the controllers. Clients go last; a
        // derived fixture has to remove its own rows that refer to them beforehand.
        kvtest::MainFormEnv::sql(QStringLiteral("DELETE FROM kv_vezerlo_chn; DELETE FROM kv_vezerlo_proxy; "
                                                "DELETE FROM kv_vezerlo; DELETE FROM kv_termek;"
                                                "DELETE FROM kv_cikk; DELETE FROM kv_machine_type; DELETE "
                                                "FROM kv_foglalas; DELETE FROM kv_hetiorarend;"
                                                "DELETE FROM kv_users;"));
        env->loginAsOperator();
        // Comes after the seed, because text() answers from the texts the form has loaded.
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        F_Main->EnableModuleButtons();
        F_Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(F_Main));
    }
    // Leaves the test's rows in place; the next set-up deletes them.
    void TearDown() override {
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        kvtest::processEvents();
        F_Main->DisableModuleButtons();
        env->logout();
    }

    // Runs a statement as root on a connection of its own; the id it inserted.
    static int exec(const QString& sql, const QVariantList& values = {}) {
        // The id below has to be asked on this same connection, as LAST_INSERT_ID() is kept per
        // connection. It is 0 when no id was generated, and the first row's id after an insert of
        // several rows.
        auto db = kvtest::OpenRoot();
        QString err;
        // EXPECT and not ASSERT, which can't be used in a function that returns a value.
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
        // A NULL also becomes an empty string, so it looks the same as no row.
        return q.isEmpty() ? QString() : q.value(0).toString();
    }
    static int count(const QString& table, const QString& where = QStringLiteral("1"),
                     const QVariantList& v = {}) {
        // Table and condition are put into the statement as text; only the values for its question
        // marks are bound.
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
        // Sends the release alone, with no press before it.
        QTest::keyRelease(F_Main, k, modifiers);
        kvtest::processEvents();
    }
    static void type(QLineEdit* edit, const QString& text) {
        // Replaces the old content; the characters then arrive as single key events, so the edit's
        // own key handling sees them. Qt's letter keys have the codes of the capitals, hence a
        // goes out as Key_A with the text a.
        edit->clear();
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        kvtest::processEvents();
    }
    // Without a button form the content is shown alone.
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
        // With no message the type is -1, so a comparison with an expected message fails instead
        // of reading from an empty list.
        return m.isEmpty() ? std::make_pair(-1, QString()) : m.last();
    }
};

// The controller simulator's program.
inline QString CtlSimProgram() {
    // KV_CTLSIM has to expand to a string literal, as QStringLiteral takes nothing else.
    return QStringLiteral(KV_CTLSIM);
}
