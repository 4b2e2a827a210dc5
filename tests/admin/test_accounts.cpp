// The accounts that the logins screen makes: exactly the grants of the rights flag, a plain account that
// works the club (its units, their tokens, temporary tables) and a flag account that keeps other logins
// with the least server privileges.

#include "adminfixture.h"

#include "transaction.h"

namespace {
const QString PlainPassword = QStringLiteral("Pw-plain-1");
const QString FlagPassword = QStringLiteral("Pw-flag-1");
} // namespace

TEST_F(AdminTest, F3GivesEachAccountExactlyTheGrantsOfItsFlagAndAPlainOneWorksTheClub) {
    showWorkstations();
    for (const char* host : {"localhost", "ws1"})
        newWorkstation(QString::fromLatin1(host));
    showLogins();
    const QString plain = login("p"), flag = login("f");
    newLogin(plain, PlainPassword, false);
    newLogin(flag, FlagPassword, true);
    for (const QString& name : {plain, flag}) {
        chooseLogin(name);
        for (const char* host : {"localhost", "ws1"}) {
            env->resetMessageLine();
            toggle(QString::fromLatin1(host));
            EXPECT_EQ(messages(), said({{1, "ws_add"}}));
        }
    }

    const QString db = dbPattern();
    for (const char* host : {"localhost", "ws1"}) {
        const QString h = QString::fromLatin1(host);
        EXPECT_EQ(
            grants(plain, h),
            QStringList({QStringLiteral("GRANT USAGE ON *.* TO `%1`@`%2`").arg(plain, h),
                         QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO `%2`@`%3`").arg(db, plain, h)}));
        EXPECT_EQ(
            grants(flag, h),
            QStringList({QStringLiteral("GRANT RELOAD, PROCESS, CREATE USER ON *.* TO `%1`@`%2` WITH GRANT "
                                        "OPTION")
                             .arg(flag, h),
                         QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO `%2`@`%3` WITH GRANT OPTION")
                             .arg(db, flag, h)}));
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from kv_login_workstation")), QStringLiteral("4"));

    // The plain login logs in, books a unit (its commit token stays for a day), works with temporary
    // tables as the statistics do, and its next login purges the tokens older than a day.
    logIn(plain, PlainPassword);
    ASSERT_EQ(F_Main->LoginName, plain);
    EXPECT_FALSE(F_Main->RightsAdmin);
    QString error;
    const int tokensBefore = value(QStringLiteral("select count(*) from kv_unit_token")).toInt();
    ASSERT_TRUE(RunInTransaction(
        *F_Main->DB,
        [](Transaction&) {
            return F_Main->DB->run(Sql("insert into kv_nevek (nev_id, nev) values (0, 'Tokenke')"));
        },
        error))
        << error.toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) from kv_unit_token")).toInt(), tokensBefore + 1);
    for (const char* statement : {"create temporary table kv_tmp_rank (r_uid int, r_sum decimal(15,4))",
                                  "insert into kv_tmp_rank select u_id, u_egyenleg from kv_users",
                                  "select count(*) from kv_tmp_rank", "drop temporary table kv_tmp_rank"})
        EXPECT_TRUE(F_Main->DB->run(Sql(statement), nullptr, &error))
            << statement << ": " << error.toStdString();
    exec(QStringLiteral("UPDATE kv_unit_token SET ut_time = NOW() - INTERVAL 25 HOUR"));
    logIn(plain, PlainPassword);
    ASSERT_EQ(F_Main->LoginName, plain);
    EXPECT_EQ(value(QStringLiteral("select count(*) from kv_unit_token")), QStringLiteral("0"));
}

TEST_F(AdminTest, AFlagLoginMadeByTheScreenKeepsOtherLoginsAndWorkstationsButCannotWriteTheGrantTables) {
    showWorkstations();
    newWorkstation(QStringLiteral("localhost"));
    showLogins();
    const QString admin = login("a"), other = login("b");
    newLogin(admin, FlagPassword, true);
    toggle(QStringLiteral("localhost"));

    // The flag login at work: a login of its own with the flag, at this workstation.
    logIn(admin, FlagPassword);
    ASSERT_EQ(F_Main->LoginName, admin);
    ASSERT_TRUE(F_Main->RightsAdmin);
    showLogins();
    newLogin(other, QStringLiteral("first-pw"), true);
    toggle(QStringLiteral("localhost"));
    EXPECT_TRUE(logsIn(other, QStringLiteral("first-pw")));
    EXPECT_EQ(grants(other, QStringLiteral("localhost")).size(), 2);

    // A new password reaches the account.
    chooseLogin(other);
    typeInto(FR_jogosultsag->e_j_pwd, QStringLiteral("second-pw"));
    typeInto(FR_jogosultsag->e_j_pwd2, QStringLiteral("second-pw"));
    env->resetMessageLine();
    key(Qt::Key_F2);
    EXPECT_EQ(messages(), said({{1, "ql_upd"}}));
    EXPECT_TRUE(logsIn(other, QStringLiteral("second-pw")));
    EXPECT_FALSE(logsIn(other, QStringLiteral("first-pw")));

    // Deleted, with its account.
    chooseLogin(other);
    env->resetMessageLine();
    key(Qt::Key_F8);
    EXPECT_EQ(messages(), said({{2, "del_login"}, {1, "ql_del"}}));
    EXPECT_TRUE(rows(QStringLiteral("select Host from mysql.user where User = ?"), {other}).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("select ql_id from kv_quicklogin where ql_name = ?"), {other}).isEmpty());

    // A new workstation: the pre-login account may read the login texts there.
    showWorkstations();
    env->resetMessageLine();
    newWorkstation(QStringLiteral("ws9"));
    EXPECT_EQ(messages(), said({{1, "mu_sav"}}));
    EXPECT_EQ(grants(env->preLoginUser(), QStringLiteral("ws9")).size(), 6);

    // The grant tables stay out of its reach.
    QString error;
    EXPECT_FALSE(F_Main->DB->run(
        Sql("insert into mysql.db (Host, Db, User, Select_priv) values ('%', 'kv', 'x', 'Y')"), nullptr,
        &error));
    EXPECT_EQ(F_Main->DB->lastErrorCode(), 1142) << error.toStdString();
    EXPECT_FALSE(F_Main->DB->run(Sql("grant all privileges on *.* to 'x'@'y'"), nullptr, &error));
}

// Names that cannot be an account's user or host are refused with a message before any statement is
// sent, by the screens and by the account statements alike.
TEST_F(AdminTest, NamesThatCannotBeAccountsAreRefusedBeforeAnyStatement) {
    int sent = 0;
    F_Main->DB->setStatementHook([&](DbConnection::HookPoint, const Sql&) {
        ++sent;
        return false;
    });
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* key;
        bool workstations = false; // on the workstations screen, else on the logins screen
    };
    DbAccounts accounts(*F_Main->DB);
    accounts.SetSessionLogin(QStringLiteral("root"));
    const Case cases[] = {
        {"a quote in a new login", [&] { newLogin(QStringLiteral("a'b"), QStringLiteral("pw"), false); },
         "acc_name"},
        {"an at sign in a new login", [&] { newLogin(QStringLiteral("x@y"), QStringLiteral("pw"), false); },
         "acc_name"},
        {"a leading dash in a new login",
         [&] { newLogin(QStringLiteral("-x"), QStringLiteral("pw"), false); }, "acc_name"},
        {"a blank in a workstation", [&] { newWorkstation(QStringLiteral("ws 1")); }, "acc_host", true},
        {"an account of a quoted login",
         [&] {
             accounts.CreateAccount(QStringLiteral("a'b"), QStringLiteral("ws1"), QStringLiteral("pw"), true);
         },
         "acc_name"},
        {"an account at a blank host",
         [&] { accounts.CreateAccount(login("c"), QStringLiteral("ws 1"), QStringLiteral("pw"), false); },
         "acc_host"},
        {"a password of a login with an at sign",
         [&] {
             accounts.SetAccountPassword(QStringLiteral("x@y"), QStringLiteral("ws1"), QStringLiteral("pw"));
         },
         "acc_name"},
        {"a drop of a dashed login",
         [&] { accounts.DropAccount(QStringLiteral("-x"), QStringLiteral("ws1")); }, "acc_name"},
        {"a pre-login grant at a blank host",
         [&] {
             accounts.GrantPreLoginAccess(QStringLiteral("ws 1"), env->preLoginUser(), QStringLiteral("pw"));
         },
         "acc_host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.workstations)
            showWorkstations();
        else
            showLogins();
        env->resetMessageLine();
        sent = 0;
        c.run();
        EXPECT_EQ(sent, 0);
        if (messages().isEmpty())
            EXPECT_EQ(accounts.LastMessageKey(), QString::fromLatin1(c.key));
        else
            EXPECT_EQ(messages(), said({{0, c.key}}));
    }
    F_Main->DB->setStatementHook({});
    EXPECT_EQ(value(QStringLiteral("select count(*) from kv_quicklogin")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from kv_munkaallomasok")), QStringLiteral("0"));
}
