#pragma once

// The fixture of the login tests: operators with MariaDB accounts of their own on the private server
// (created once per test binary, dropped at its end), the demo club's rows (club, open register,
// store) as scripts/run loads them, the workstation set to them, and the login frame on screen. Tests
// drive the login frame as an operator does: type into e_user and e_pwd, press F1.

#include "dialogs.h"
#include "mainformenv.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class DbConnection;

namespace kvtest {

struct Account {
    QString user;
    QString password;
};

class LoginAccounts {
public:
    static LoginAccounts& get();
    // A receptionist and a manager (may manage rights) with the demo's grants and quick-login entries
    // (bar codes "BC-<user>"), and a maintainer with every right on the database (DDL), also with an
    // entry.
    Account reception, manager, maintainer;
    // Sets an account's password as root (and its stored quick-login password to match).
    void resetPassword(const Account& account) const;

private:
    LoginAccounts();
};

class LoginTest : public MainFormTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Types the user name and password into the login frame and presses F1.
    void typeLogin(const QString& user, const QString& password);
    void typeLogin(const Account& account) { typeLogin(account.user, account.password); }
    // Types a text into a control key by key (any characters, accents too).
    static void typeInto(QWidget* control, const QString& text);
    // Presses and releases a key on a control of the main form (the focused edit of the login frame by
    // default).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* to = nullptr);
    // The message line from the last login on: (type, text).
    QList<std::pair<int, QString>> messages() const { return env->messages(); }
    // The text of a message key in the current language.
    static QString text(const char* key);

    // One value of a query run as root; the rows of a query as "a|b|c" lines.
    QVariant scalar(const QString& select) const;
    QStringList rows(const QString& select) const;
    // SQL as root through the client (several statements, DDL, accounts).
    static void rootSql(const QString& script) { MainFormEnv::sql(script); }
    // Files of the program's home (the update folder and the others).
    QString homeFile(const QString& relative) const;
    static void writeFile(const QString& path, const QByteArray& bytes);
    static QByteArray readFile(const QString& path);

    // The message boxes shown ("title|text"), each answered with OK.
    QStringList boxes;
    LoginAccounts* accounts = nullptr;
    std::unique_ptr<DbConnection> root;

private:
    std::unique_ptr<Dialogs::ScopedHandler> m_boxHandler;
};

} // namespace kvtest
