// The logins screen's logins: saving checks the name and the passwords, a new login starts with the
// operator's disabled controls, a stored password that cannot be read makes no account, F1 links what
// is not linked yet, and "root" keeps its accounts and links.

#include "adminfixture.h"

#include "lbcipher.h"
#include "users.h"

// One screen and one set of rows serve the whole test. Four refused saves come first, then a good
// one, then a second save of the same login, so each part builds on the state the part before it
// left.
TEST_F(AdminTest, SavingALoginChecksNameAndPasswordsAndANewLoginStartsWithTheOperatorsList) {
    const QString name = login("s"), taken = login("t");
    // 'root' has two disabled controls, sb_sF2 and sb_sF3. The sb_sF4 row already stands under the
    // new name before that login exists. The list checked after the save is exactly sb_sF2 and
    // sb_sF3, so a new login must drop rows left under its name as well as copy the operator's.
    exec(QStringLiteral(
             "INSERT INTO kv_quicklogin (ql_name, ql_pwd) VALUES ('%1', '');"
             "INSERT INTO kv_visual_priv (vp_component, vp_classname, vp_parents, vp_loginname) VALUES "
             "('sb_sF2', 'TSpeedButton', 'F_Main;gb_modulok', 'root'), "
             "('sb_sF3', 'TSpeedButton', 'F_Main;gb_modulok', 'root'), "
             "('sb_sF4', 'TSpeedButton', 'F_Main;gb_modulok', '%2');")
             .arg(taken, name));
    showLogins();
    struct Case {
        const char* what;
        QString name, password, again;
        const char* key;
    };
    // Each of the first four cases breaks one rule and keeps the others. "saved" has to stay last:
    // it uses the same name as the first and fourth cases, which would be a name already taken
    // once it had run.
    const Case cases[] = {
        {"the passwords differ", name, QStringLiteral("pw-1"), QStringLiteral("pw-2"), "jge_pwd"},
        {"no name", QString(), QStringLiteral("pw-1"), QStringLiteral("pw-1"), "jge_login"},
        {"a name another login has", taken, QStringLiteral("pw-1"), QStringLiteral("pw-1"), "ql_usrex"},
        {"a character the stored password cannot hold", name, QStringLiteral("jelszó-Ж"),
         QStringLiteral("jelszó-Ж"), "db_pwdchr"},
        {"saved", name, QStringLiteral("pw-1"), QStringLiteral("pw-1"), "ql_sav"},
    };
    TFR_jogosultsag* s = FR_jogosultsag;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        key(Qt::Key_F4);
        typeInto(s->e_j_name, c.name);
        typeInto(s->e_j_pwd, c.password);
        typeInto(s->e_j_pwd2, c.again);
        env->resetMessageLine();
        key(Qt::Key_F2);
        // Exactly one message is expected for each F2: type 1 with ql_sav for the good save, type
        // 0 with the key of the broken rule for a refusal.
        EXPECT_EQ(messages(), said({{QByteArray(c.key) == "ql_sav" ? 1 : 0, c.key}}));
        // Both password boxes are emptied after a refusal too, so each case has to type its
        // passwords again.
        EXPECT_TRUE(s->e_j_pwd->text().isEmpty());
        EXPECT_TRUE(s->e_j_pwd2->text().isEmpty());
    }
    // Two rows: the login inserted at the start and the one saved by the last case. A refused case
    // that still wrote its row would make it three.
    EXPECT_EQ(value(QStringLiteral("select count(*) from kv_quicklogin")), QStringLiteral("2"));
    // The new login is shown, its name no more editable; it holds its password and the operator's list.
    EXPECT_EQ(s->e_j_name->text(), name);
    EXPECT_TRUE(s->e_j_name->isReadOnly());
    EXPECT_EQ(s->e_j_id->text(),
              value(QStringLiteral("select ql_id from kv_quicklogin where ql_name = ?"), {name}));
    // The column holds the encrypted text, so it is compared after decryption.
    EXPECT_EQ(F_Main->lr.DecryptString(
                  value(QStringLiteral("select ql_pwd from kv_quicklogin where ql_name = ?"), {name})),
              QStringLiteral("pw-1"));
    EXPECT_EQ(
        rows(QStringLiteral("select vp_component from kv_visual_priv where vp_loginname = ? order by 1"),
             {name}),
        QStringList({QStringLiteral("sb_sF2"), QStringLiteral("sb_sF3")}));

    // A client and the flag saved later; the password stays when none is typed.
    const QString client = [&] {
        exec(QStringLiteral(
            "INSERT INTO kv_users (u_vezeteknev, u_keresztnev) VALUES ('Zsombori', 'Emese');"));
        // The highest id picks the client just inserted, even if an older one has the same family
        // name.
        return value(QStringLiteral("select max(u_id) from kv_users where u_vezeteknev = 'Zsombori'"));
    }();
    FR_users->OpenLists();
    pick(s->e_j_uname, QStringLiteral("Zsombori"));
    // The later checks compare the stored client with this id, so a failed pick ends the test
    // here.
    ASSERT_EQ(s->e_j_uid->text(), client);
    s->cb_j_jogmod->setChecked(true);
    env->resetMessageLine();
    // No F4 came before this F2, so the saved login is still the one shown and the save is an
    // update: ql_upd, not ql_sav.
    key(Qt::Key_F2);
    EXPECT_EQ(messages(), said({{1, "ql_upd"}}));
    // The helper joins the columns of a row with a bar: client 7 with the flag ticked reads "7|1".
    EXPECT_EQ(
        rows(QStringLiteral("select ql_uid, ql_jogosultsagmod from kv_quicklogin where ql_name = ?"), {name}),
        QStringList{client + QStringLiteral("|1")});
    EXPECT_EQ(F_Main->lr.DecryptString(
                  value(QStringLiteral("select ql_pwd from kv_quicklogin where ql_name = ?"), {name})),
              QStringLiteral("pw-1"));
    EXPECT_EQ(s->GetLoginClientId(name), client.toInt());
    // 0 is the answer for a login that has no client.
    EXPECT_EQ(s->GetLoginClientId(taken), 0);
    EXPECT_EQ(s->e_j_uname->text(), QStringLiteral("Zsombori Emese"));
}

TEST_F(AdminTest, AStoredPasswordTheCipherCannotReadMakesNoAccountUntilANewOneIsSaved) {
    const QString name = login("u");
    // The stored text is plain words and not output of the cipher, so decrypting it fails when the
    // login is chosen.
    exec(QStringLiteral("INSERT INTO kv_munkaallomasok (mu_name) VALUES ('ws1');"
                        "INSERT INTO kv_quicklogin (ql_name, ql_pwd) VALUES ('%1', 'not a stored password');")
             .arg(name));
    FR_munkaallomas->OpenWorkstations();
    showLogins();
    chooseLogin(name);
    TFR_jogosultsag* s = FR_jogosultsag;
    EXPECT_TRUE(s->PasswordUnknown);
    // F1 and F3 both make database accounts, which need the password in clear. With an unreadable
    // one each key must stop with ql_pwdunk.
    for (Qt::Key k : {Qt::Key_F1, Qt::Key_F3}) {
        pick(s->e_j_muname, QStringLiteral("ws1"));
        env->resetMessageLine();
        key(k);
        EXPECT_EQ(messages(), said({{0, "ql_pwdunk"}}));
    }
    // Saved without a password: still unknown, and no account got an empty one.
    key(Qt::Key_F2);
    EXPECT_TRUE(s->PasswordUnknown);
    // The unreadable text stays as it was. Overwriting it on a save without a password would turn
    // an unknown password into a wrong one.
    EXPECT_EQ(value(QStringLiteral("select ql_pwd from kv_quicklogin where ql_name = ?"), {name}),
              QStringLiteral("not a stored password"));
    // mysql.user is the server's own table of accounts, so this also catches an account made
    // without a link in the program's tables.
    EXPECT_TRUE(rows(QStringLiteral("select Host from mysql.user where User = ?"), {name}).isEmpty());

    // A password typed and saved: F3 makes the account with it.
    typeInto(s->e_j_pwd, QStringLiteral("pw-new"));
    typeInto(s->e_j_pwd2, QStringLiteral("pw-new"));
    key(Qt::Key_F2);
    // The flag falls only with the save that stores a readable password; the F2 without one left
    // it set.
    EXPECT_FALSE(s->PasswordUnknown);
    env->resetMessageLine();
    toggle(QStringLiteral("ws1"));
    EXPECT_EQ(messages(), said({{1, "ws_add"}}));
    EXPECT_EQ(rows(QStringLiteral("select Host from mysql.user where User = ?"), {name}),
              QStringList{QStringLiteral("ws1")});
}

TEST_F(AdminTest, F1LinksOnlyWhatIsNotLinkedAndF3KeepsTheLinksOfRoot) {
    const QString name = login("a");
    exec(QStringLiteral("INSERT INTO kv_munkaallomasok (mu_name) VALUES ('ws1'), ('ws2'), ('ws3');"
                        "INSERT INTO kv_quicklogin (ql_name, ql_pwd) VALUES ('root', '');"));
    FR_munkaallomas->OpenWorkstations();
    showLogins();
    newLogin(name, QStringLiteral("pw-a"), false);
    // ws2 is linked beforehand so that F1 meets a mix: three workstations less one linked leaves
    // two to add, hence two ws_add messages below.
    toggle(QStringLiteral("ws2"));
    env->resetMessageLine();
    key(Qt::Key_F1);
    EXPECT_EQ(messages(), said({{1, "ws_add"}, {1, "ws_add"}}));
    EXPECT_EQ(rows(QStringLiteral("select Host from mysql.user where User = ? order by 1"), {name}),
              QStringList({QStringLiteral("ws1"), QStringLiteral("ws2"), QStringLiteral("ws3")}));
    // The screen's list of links must agree with the server: one row for each of the three
    // workstations.
    EXPECT_EQ(FR_jogosultsag->lwsQ->recordCount(), 3);
    // Again: nothing left to link, nothing made twice.
    env->resetMessageLine();
    key(Qt::Key_F1);
    EXPECT_TRUE(messages().isEmpty());

    // F3 on a linked workstation of "root" changes nothing.
    exec(QStringLiteral(
        "INSERT INTO kv_login_workstation (lw_loginid, lw_muid) SELECT ql_id, mu_id FROM kv_quicklogin, "
        "kv_munkaallomasok WHERE ql_name = 'root' AND mu_name = 'ws1';"));
    FR_jogosultsag->LoadLogins();
    chooseLogin(QStringLiteral("root"));
    env->resetMessageLine();
    toggle(QStringLiteral("ws1"));
    EXPECT_TRUE(messages().isEmpty());
    // The missing message alone would not prove that the link survived, so the table is counted
    // too.
    EXPECT_EQ(value(QStringLiteral(
                  "select count(*) from kv_login_workstation join kv_quicklogin on ql_id = lw_loginid "
                  "where ql_name = 'root'")),
              QStringLiteral("1"));
}

// Only a session of "root" changes a "root" account: its password, its take-over when it is made again,
// its drop.
TEST_F(AdminTest, TheAccountsOfRootChangeOnlyForASessionOfRoot) {
    // The process id makes the host name unique, for example kvh4711. The test therefore changes
    // an account of its own and not a "root" account the server already has, and parallel runs do
    // not meet.
    const QString host = QStringLiteral("kvh%1").arg(QCoreApplication::applicationPid());
    exec(QStringLiteral("CREATE USER 'root'@'%1' IDENTIFIED BY 'root-pw';").arg(host));
    // The stored hash stands for the password: it differs after a change and the result is empty
    // once the account is gone.
    auto rootAccount = [&] {
        return value(
            QStringLiteral("select authentication_string from mysql.user where User = 'root' and Host = ?"),
            {host});
    };
    const QString before = rootAccount();
    DbAccounts accounts(*F_Main->DB);
    int sent = 0;
    // Counts the statements that would change or drop an account. Returning false lets them run,
    // as the successful calls under "root" show with the hook still set.
    F_Main->DB->setStatementHook([&](DbConnection::HookPoint, const Sql& sql) {
        sent += sql.text().startsWith(QLatin1String("ALTER")) || sql.text().startsWith(QLatin1String("DROP"));
        return false;
    });
    accounts.SetSessionLogin(login("x"));
    EXPECT_FALSE(accounts.SetAccountPassword(QStringLiteral("root"), host, QStringLiteral("other")));
    EXPECT_EQ(accounts.LastMessageKey(), QStringLiteral("er_rootp"));
    // The account already exists, so this call is the take-over: making it again would give it the
    // new password.
    EXPECT_FALSE(accounts.CreateAccount(QStringLiteral("root"), host, QStringLiteral("other"), false));
    EXPECT_EQ(accounts.LastMessageKey(), QStringLiteral("er_rootp"));
    EXPECT_FALSE(accounts.DropAccount(QStringLiteral("root"), host));
    EXPECT_EQ(accounts.LastMessageKey(), QStringLiteral("er_rootp"));
    // An unchanged hash could also come from a statement the server rejected. Zero sent shows that
    // the refusal comes before any ALTER or DROP.
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(rootAccount(), before);

    // The same object and account, with only the session login changed, so the login alone decides
    // between refusal and success.
    accounts.SetSessionLogin(QStringLiteral("root"));
    EXPECT_TRUE(accounts.SetAccountPassword(QStringLiteral("root"), host, QStringLiteral("other")));
    EXPECT_NE(rootAccount(), before);
    EXPECT_TRUE(accounts.DropAccount(QStringLiteral("root"), host));
    // The hook refers to a local counter and the connection outlives this test, so it must be
    // taken off before the test returns.
    F_Main->DB->setStatementHook({});
    EXPECT_TRUE(rootAccount().isEmpty());
}
