#pragma once

// The logins and workstations screens driven as an administrator drives them, on the main form and the
// test database: root's session with the rights flag, the administration's tables empty, keys sent to
// the window, every question answered Yes and every box OK through the dialogs seam.
//
// Accounts belong to the whole server: every login a test makes is named "kva<process id><tag>", and
// the fixture drops each account of such a name, the test's pre-login account at every host but the
// one the main form uses, and "root" at the host "kvh<process id>", when the test ends, also when it
// failed.

#include "dataset.h"
#include "dbconnection.h"
#include "dialogs.h"
#include "jogosultsag.h"
#include "login.h"
#include "main.h"
#include "mainformenv.h"
#include "msgbox.h"
#include "munkaallomas.h"
#include "testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// Texts as texts in the failures' output.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

class AdminTest : public kvtest::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        static bool seeded = false;
        if (!seeded) {
            // The core's fixture loads only the core's texts again: these screens' texts too.
            QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/12_admin_logins.sql"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            seeded = true;
        }
        kvtest::MainFormEnv::sql(QStringLiteral(
            "DELETE FROM kv_login_workstation; DELETE FROM kv_munkaallomasok; DELETE FROM kv_visual_priv;"
            "DELETE FROM kv_quicklogin;"));
        env->loginAsRoot();
        root = kvtest::OpenRoot();
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        F_Main->DbHost = kvtest::TestDb::get().entry();
        F_Main->RightsAdmin = true;
        F_Main->EnableModuleButtons();
        F_Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(F_Main));
        FR_munkaallomas->OpenWorkstations();
        FR_jogosultsag->LoadLogins();
        m_boxes = std::make_unique<Dialogs::ScopedHandler>([this](const Dialogs::Request& r) {
            questions << r.text;
            for (int presses = 0; r.dialog == f_msg && f_msg->isVisible() && presses < 10; ++presses)
                f_msg->bb_ok->click();
            return answerYes;
        });
    }

    void TearDown() override {
        m_boxes.reset();
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        kvtest::processEvents();
        F_Main->kv_timer->stop();
        F_Main->RightsEditMode = false;
        F_Main->RightsEditLogin.clear();
        F_Main->RightsAdmin = false;
        env->loginAsRoot();
        // Every control free of the rights again, as a fresh login leaves it.
        kvtest::MainFormEnv::sql(QStringLiteral("DELETE FROM kv_visual_priv;"));
        F_Main->EnableAllComponents();
        F_Main->DisableModuleButtons();
        env->logout();
        dropAccounts();
    }

    // A login name of this process (at most 16 characters, as its edit takes).
    static QString login(const char* tag) {
        return QStringLiteral("kva%1%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(tag));
    }

    // Drops the accounts of this process's logins and of its pre-login account at the hosts tests
    // used, and gives the pre-login account back what the main form needs at "localhost".
    void dropAccounts() {
        QString script;
        for (const QString& account :
             rows(QStringLiteral(
                      "select concat(quote(User), '@', quote(Host)) from mysql.user where User like '%1%%' "
                      "or (User = '%2' and Host <> 'localhost') or (User = 'root' and Host = 'kvh%3')")
                      .arg(login(""), env->preLoginUser())
                      .arg(QCoreApplication::applicationPid())))
            script += QStringLiteral("DROP USER %1;").arg(account);
        for (const char* t : {"kv_lng", "kv_lng_text", "kv_version", "kv_quicklogin", "kv_nyelvek"})
            script += QStringLiteral("GRANT SELECT ON `%1`.%2 TO '%3'@'localhost';")
                          .arg(kvtest::TestDb::get().name(), QString::fromLatin1(t), env->preLoginUser());
        QString out;
        if (!kvtest::TestDb::get().runScript(script, &out, QStringLiteral("mysql")))
            ADD_FAILURE() << out.toStdString();
    }

    // The rows of a query run as root, each "a|b|c".
    QStringList rows(const QString& select, const QVariantList& values = {}) const {
        QSqlQuery* q = nullptr;
        QString error;
        QStringList out;
        if (!root->run(Sql(select, values), &q, &error)) {
            ADD_FAILURE() << select.toStdString() << " " << error.toStdString();
            return out;
        }
        while (q->next()) {
            QStringList fields;
            for (int c = 0; c < q->record().count(); ++c)
                fields << q->value(c).toString();
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
    QString value(const QString& select, const QVariantList& values = {}) const {
        const QStringList r = rows(select, values);
        return r.isEmpty() ? QString() : r.first();
    }
    void exec(const QString& sql) const { kvtest::MainFormEnv::sql(sql); }

    // The grants of an account as root reads them, without the password's hash; empty when there is no
    // such account.
    QStringList grants(const QString& user, const QString& host) const {
        QSqlQuery* q = nullptr;
        QStringList out;
        if (!root->run(Sql(QStringLiteral("SHOW GRANTS FOR '%1'@'%2'").arg(user, host)), &q))
            return out;
        while (q->next())
            out << q->value(0).toString().remove(
                QRegularExpression(QStringLiteral(" IDENTIFIED BY PASSWORD '[^']*'")));
        return out;
    }
    static QString dbPattern() {
        return QString(kvtest::TestDb::get().name()).replace(QLatin1Char('_'), QStringLiteral("\\_"));
    }
    // Whether the account logs in with the password.
    static bool logsIn(const QString& user, const QString& password) {
        return kvtest::Open(user, password) != nullptr;
    }

    // ---- The operator's hands --------------------------------------------------------------------
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyRelease(F_Main, k, mods);
        kvtest::processEvents();
    }
    // Types the text key by key into the control that has the focus (a pop-up that a key opened takes
    // the keys after it).
    static void typeInto(QWidget* control, const QString& text) {
        control->setFocus();
        kvtest::processEvents();
        for (const QChar c : text) {
            const Qt::Key k =
                c.unicode() < 128 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), k, QString(c), Qt::NoModifier);
            kvtest::processEvents();
        }
    }
    // Picks a row in a name edit's pop-up: its first letter opens the pop-up, the rest narrows it,
    // Enter takes the row.
    static void pick(QLineEdit* nameEdit, const QString& text) {
        typeInto(nameEdit, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        kvtest::processEvents();
    }
    void showLogins() { key(Qt::Key_F4, Qt::ControlModifier); }
    void showWorkstations() {
        key(Qt::Key_F3, Qt::ControlModifier);
        key(Qt::Key_F6);
    }
    // F4, the name, password, flag, F2 on the logins screen.
    void newLogin(const QString& name, const QString& password, bool flag) {
        TFR_jogosultsag* s = FR_jogosultsag;
        key(Qt::Key_F4);
        typeInto(s->e_j_name, name);
        typeInto(s->e_j_pwd, password);
        typeInto(s->e_j_pwd2, password);
        s->cb_j_jogmod->setChecked(flag);
        key(Qt::Key_F2);
    }
    // F4, the name, F2 on the workstations screen.
    void newWorkstation(const QString& name) {
        key(Qt::Key_F4);
        typeInto(FR_munkaallomas->e_be_mname, name);
        key(Qt::Key_F2);
    }
    // The login's row chosen in the logins grid.
    void chooseLogin(const QString& name) {
        ASSERT_TRUE(FR_jogosultsag->qlQ->locate(QStringLiteral("ql_name"), name)) << name.toStdString();
        kvtest::processEvents();
    }
    // The workstation picked in the pop-up, then F3.
    void toggle(const QString& host) {
        pick(FR_jogosultsag->e_j_muname, host);
        ASSERT_EQ(FR_jogosultsag->e_j_muname->text(), host);
        key(Qt::Key_F3);
    }
    // Logs in through the login frame as an operator does.
    void logIn(const QString& user, const QString& password) {
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        kvtest::processEvents();
        FR_login->e_user->setText(user);
        FR_login->e_pwd->setText(password);
        F_Main->Login();
        kvtest::processEvents();
    }

    QList<std::pair<int, QString>> messages() const { return env->messages(); }
    // The message line's texts of the keys, in order, with their types.
    static QList<std::pair<int, QString>> said(std::initializer_list<std::pair<int, const char*>> keys) {
        QList<std::pair<int, QString>> out;
        for (const auto& k : keys)
            out.append({k.first, F_Main->MessageText(QString::fromLatin1(k.second))});
        return out;
    }
    static QString text(const char* key) { return F_Main->MessageText(QString::fromLatin1(key)); }

    std::unique_ptr<DbConnection> root;
    QStringList questions;
    bool answerYes = true;

private:
    std::unique_ptr<Dialogs::ScopedHandler> m_boxes;
};
