#pragma once

// The running main form of the core tests: every form and frame created once per test binary, as the
// program creates them, with a home folder of its own whose installation settings name a read-only
// pre-login account on the test database, and the main form shown (start-up done, login frame up).

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

class QWidget;

namespace kvtest {

class MainFormEnv {
public:
    // Creates everything on first use.
    static MainFormEnv& get();

    QString home() const { return m_home.path(); }
    QString preLoginUser() const { return m_preUser; }
    QString operatorUser() const { return m_opUser; }
    QString operatorPassword() const { return m_opPassword; }

    // Reconnects the main form as root or as the ordinary operator account (what a login does to the
    // connection and the login name) or closes the connection.
    void loginAsRoot();
    void loginAsOperator();
    void logout();

    // Empties the message line and its repeat state; the main form's log goes to a new file.
    void resetMessageLine();
    // The rows of the message line: (type, text).
    QList<std::pair<int, QString>> messages() const;
    QString readLog() const;
    // The message line and the log as start-up left them.
    const QList<std::pair<int, QString>>& startMessages() const { return m_startMessages; }
    const QString& startLog() const { return m_startLog; }

    // Runs SQL as root on the test database; fails the test on error.
    static void sql(const QString& text);

private:
    MainFormEnv();
    QTemporaryDir m_home;
    QString m_preUser, m_prePassword, m_opUser, m_opPassword;
    int m_logNumber = 0;
    QList<std::pair<int, QString>> m_startMessages;
    QString m_startLog;
};

// The fixture of the tests that drive the main form: the core's seams point at it (other tests of the
// binary change them), the message line is empty and the log is a new file.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    MainFormEnv* env = nullptr;
};

// Processes posted events (frames' 6025 and 6026) until none is left.
void processEvents();

} // namespace kvtest
