#pragma once

// The client screens driven as an operator drives them: the main form of the program on the test
// database, an operator logged in, the client lists loaded as the login loads them, and keys sent to
// the window.

#include "dataset.h"
#include "dialogs.h"
#include "login.h"
#include "main.h"
#include "mainformenv.h"
#include "sqlhelpers.h"
#include "testdb.h"
#include "ugyfelcsop.h"
#include "users.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QVariant>

class ClientScreenTest : public kvtest::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        static bool seeded = false;
        if (!seeded) {
            // The core's fixture loads only the core's texts again: the client register's texts too.
            const QDir seeds(kvtest::SourceDir() + QStringLiteral("/db/seed"));
            for (const QString& name :
                 seeds.entryList({QStringLiteral("03_clients*.sql")}, QDir::Files, QDir::Name)) {
                QFile f(seeds.filePath(name));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            }
            seeded = true;
        }
        kvtest::MainFormEnv::sql(
            QStringLiteral("DELETE FROM kv_ucsusers; DELETE FROM kv_bufe_temp; DELETE FROM kv_ucsoportok;"
                           "DELETE FROM kv_users; DELETE FROM kv_media; DELETE FROM kv_arkategoriak;"));
        env->loginAsOperator();
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        F_Main->ClubId = 3;
        F_Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(F_Main));
    }
    void TearDown() override {
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        kvtest::processEvents();
        FR_users->usrQ->close();
        FR_users->uuQ->close();
        FR_ugyfelcsop->ucsopQ->close();
        env->logout();
    }

    // What the login does for these screens, then the client screen with its keys.
    void showClientScreen() {
        FR_users->OpenLists();
        FR_ugyfelcsop->OpenList();
        F_Main->ShowFrames(FR_users, FR_usersbutt);
        kvtest::processEvents();
        env->resetMessageLine();
    }

    static int exec(const QString& sql, const QVariantList& values = {}) {
        auto db = kvtest::OpenRoot();
        QString err;
        EXPECT_TRUE(db->run(Sql(sql, values), nullptr, &err)) << err.toStdString();
        DataSet q(db.get());
        q.open(Sql(QStringLiteral("SELECT LAST_INSERT_ID() AS id")));
        return q.toInt(QStringLiteral("id"));
    }
    static int addClient(const QString& surname, const QString& given, const QString& balance = "0") {
        return exec(
            QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_egyenleg) VALUES (?, ?, ?)"),
            {surname, given, balance});
    }
    // One row of a table read on a connection of its own, its columns by name.
    static QVariantMap row(const QString& sql, const QVariantList& values = {}) {
        auto db = kvtest::OpenRoot();
        DataSet q(db.get());
        QString err;
        EXPECT_TRUE(q.open(Sql(sql, values), &err)) << err.toStdString();
        QVariantMap m;
        if (q.isEmpty())
            return m;
        for (const QString& f : q.fieldNames())
            m.insert(f, q.value(f));
        return m;
    }
    static QString value(const QString& sql, const QVariantList& values = {}) {
        const QVariantMap m = row(sql, values);
        return m.isEmpty() ? QString() : m.first().toString();
    }

    // The operator's hands: keys to the window (the function keys act on their release), text typed
    // into an edit after emptying it.
    void key(Qt::Key k) {
        QTest::keyRelease(F_Main, k);
        kvtest::processEvents();
    }
    static void keys(QWidget* w, const QString& text) {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        kvtest::processEvents();
    }
    static void type(QWidget* edit, const QString& text) {
        if (auto e = qobject_cast<QLineEdit*>(edit))
            e->clear();
        keys(edit, text);
    }
    // Waits for the list-to-form read to show the client.
    static bool formShows(int clientId) {
        return QTest::qWaitFor([&] { return FR_users->e_uid->text() == QString::number(clientId); }, 3000);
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
