// Passwords with quotes, backslashes, percent signs, accents and the full 16 characters: each reaches
// the account as typed, when the account is made, when an administrator saves a new one and when the
// operator changes his own, and no log line holds one.

#include "adminfixture.h"

#include "lbcipher.h"

#include <QFile>

TEST_F(AdminTest, EveryPasswordLogsInAfterASaveAndAfterTheOwnChangeAndNoLogHoldsOne) {
    const QStringList passwords = {QStringLiteral("it's-Ő'1"), QStringLiteral("back\\slash\\2"),
                                   QStringLiteral("100%-and_3"), QStringLiteral("Árvíztűrő-4"),
                                   QStringLiteral("Sixteen-Chars-16")};
    ASSERT_EQ(passwords.last().size(), 16);
    auto errorLog = [] {
        QFile f(F_Main->DbErrorLogFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const qsizetype errorLogAtStart = errorLog().size();
    showWorkstations();
    newWorkstation(QStringLiteral("localhost"));

    for (int i = 0; i < passwords.size(); ++i) {
        SCOPED_TRACE(i);
        const QString name = login("w") + QString::number(i);
        const QString made = passwords[i], saved = passwords[(i + 1) % passwords.size()],
                      own = passwords[(i + 2) % passwords.size()];
        env->loginAsRoot();
        F_Main->RightsAdmin = true;
        showLogins();
        newLogin(name, made, false);
        toggle(QStringLiteral("localhost"));
        EXPECT_TRUE(logsIn(name, made));

        // Saved by the administrator: the account takes the new password.
        chooseLogin(name);
        typeInto(FR_jogosultsag->e_j_pwd, saved);
        typeInto(FR_jogosultsag->e_j_pwd2, saved);
        key(Qt::Key_F2);
        EXPECT_TRUE(logsIn(name, saved));
        EXPECT_FALSE(logsIn(name, made));

        // Changed by the operator himself on the login frame.
        logIn(name, saved);
        ASSERT_EQ(F_Main->LoginName, name);
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        kvtest::processEvents();
        typeInto(FR_login->e_pwd1, own);
        typeInto(FR_login->e_pwd2, own);
        key(Qt::Key_F2);
        EXPECT_TRUE(logsIn(name, own));
        EXPECT_EQ(F_Main->lr.DecryptString(
                      value(QStringLiteral("select ql_pwd from kv_quicklogin where ql_name = ?"), {name})),
                  own);
    }

    // A save whose account is gone fails, and tells the database's text.
    env->loginAsRoot();
    F_Main->RightsAdmin = true;
    showLogins();
    const QString gone = login("w0");
    exec(QStringLiteral("DROP USER '%1'@'localhost';").arg(gone));
    chooseLogin(gone);
    typeInto(FR_jogosultsag->e_j_pwd, passwords[0]);
    typeInto(FR_jogosultsag->e_j_pwd2, passwords[0]);
    const qsizetype before = messages().size();
    key(Qt::Key_F2);
    const auto shown = messages().mid(before);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].first, 3);
    EXPECT_EQ(shown[1], std::make_pair(1, text("ql_upd")));

    // The logs show the statements, with every password masked.
    const QString logs = env->readLog() + errorLog().mid(errorLogAtStart);
    EXPECT_TRUE(logs.contains(
        QStringLiteral("SET PASSWORD;ALTER USER '%1'@'localhost' IDENTIFIED BY '***'").arg(gone)));
    EXPECT_TRUE(logs.contains(QStringLiteral("SET PASSWORD;SET PASSWORD = PASSWORD('***')")));
    EXPECT_TRUE(logs.contains(QStringLiteral("IDENTIFIED BY '***'")));
    for (const QString& p : passwords) {
        QString escaped = p;
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\''), QStringLiteral("\\'"));
        for (const QString& form : {p, escaped, F_Main->lr.EncryptString(p)})
            EXPECT_FALSE(logs.contains(form)) << form.toStdString();
    }
}
