// The workstations screen: the pre-login account's grants follow the register (saved, renamed,
// deleted), a workstation that a login works on stays, and the grants stop at the first that fails.

#include "adminfixture.h"

class WorkstationsTest : public AdminTest {
protected:
    // The tables the pre-login account may read at the host.
    QStringList preLoginTables(const QString& host) const {
        QStringList tables;
        static const QRegularExpression grant(QStringLiteral("^GRANT SELECT ON `[^`]+`\\.`(\\w+)` TO "));
        for (const QString& line : grants(env->preLoginUser(), host)) {
            const auto m = grant.match(line);
            if (m.hasMatch())
                tables << m.captured(1);
        }
        tables.sort();
        return tables;
    }
    QString idOf(const QString& name) const {
        return value(QStringLiteral("select mu_id from kv_munkaallomasok where mu_name = ?"), {name});
    }
    // The workstation's row chosen in the grid.
    void choose(const QString& name) {
        ASSERT_TRUE(FR_munkaallomas->munkaQ->locate(QStringLiteral("mu_name"), name));
        kvtest::processEvents();
        ASSERT_EQ(FR_munkaallomas->e_be_mname->text(), name);
    }
    static QStringList allTables() {
        return {QStringLiteral("kv_lng"), QStringLiteral("kv_lng_text"), QStringLiteral("kv_nyelvek"),
                QStringLiteral("kv_quicklogin"), QStringLiteral("kv_version")};
    }
};

TEST_F(WorkstationsTest, ThePreLoginGrantsFollowTheRegisterAndALinkedWorkstationStays) {
    // F4 then F2 with an empty name writes nothing.
    showWorkstations();
    env->resetMessageLine();
    newWorkstation(QString());
    EXPECT_EQ(messages(), said({{0, "mu_nerr"}}));
    EXPECT_EQ(value(QStringLiteral("select count(*) from kv_munkaallomasok")), QStringLiteral("0"));

    // Saved: the pre-login account may read its five tables there.
    env->resetMessageLine();
    newWorkstation(QStringLiteral("ws1"));
    EXPECT_EQ(messages(), said({{1, "mu_sav"}}));
    EXPECT_EQ(preLoginTables(QStringLiteral("ws1")), allTables());
    EXPECT_EQ(FR_munkaallomas->e_be_mid->text(), idOf(QStringLiteral("ws1")));

    // A login works there.
    const QString name = login("m");
    showLogins();
    newLogin(name, QStringLiteral("pw-m"), false);
    toggle(QStringLiteral("ws1"));
    ASSERT_EQ(grants(name, QStringLiteral("ws1")).size(), 2);

    // Renamed: the grants move with the name; the login's account stays at the old host.
    showWorkstations();
    choose(QStringLiteral("ws1"));
    FR_munkaallomas->e_be_mname->clear();
    typeInto(FR_munkaallomas->e_be_mname, QStringLiteral("ws2"));
    env->resetMessageLine();
    key(Qt::Key_F2);
    EXPECT_EQ(messages(), said({{1, "mu_upd"}}));
    EXPECT_EQ(preLoginTables(QStringLiteral("ws2")), allTables());
    EXPECT_TRUE(preLoginTables(QStringLiteral("ws1")).isEmpty());
    EXPECT_EQ(grants(name, QStringLiteral("ws1")).size(), 2);
    EXPECT_TRUE(grants(name, QStringLiteral("ws2")).isEmpty());

    // While the login is linked the workstation stays; unlinked, it goes and its grants with it.
    env->resetMessageLine();
    key(Qt::Key_F8);
    const QList<std::pair<int, QString>> refused = {
        {2, text("del_mu")}, {0, text("delref") + QStringLiteral(" (kv_login_workstation)")}};
    EXPECT_EQ(messages(), refused);
    EXPECT_EQ(preLoginTables(QStringLiteral("ws2")), allTables());
    showLogins();
    chooseLogin(name);
    toggle(QStringLiteral("ws2"));
    showWorkstations();
    choose(QStringLiteral("ws2"));
    env->resetMessageLine();
    key(Qt::Key_F8);
    EXPECT_EQ(messages(), said({{2, "del_mu"}, {1, "mu_del"}}));
    EXPECT_TRUE(idOf(QStringLiteral("ws2")).isEmpty());
    EXPECT_TRUE(preLoginTables(QStringLiteral("ws2")).isEmpty());
}

TEST_F(WorkstationsTest, ThePreLoginGrantStopsAtTheFirstTableItCannotGrant) {
    // The third table is missing for a moment.
    exec(QStringLiteral("RENAME TABLE kv_version TO kv_version_away;"));
    showWorkstations();
    env->resetMessageLine();
    newWorkstation(QStringLiteral("ws3"));
    exec(QStringLiteral("RENAME TABLE kv_version_away TO kv_version;"));
    ASSERT_EQ(messages().size(), 2);
    EXPECT_EQ(messages()[0].first, 3);
    EXPECT_TRUE(messages()[0].second.contains(QLatin1String("kv_version")))
        << messages()[0].second.toStdString();
    EXPECT_EQ(messages()[1], std::make_pair(1, text("mu_sav")));
    EXPECT_EQ(preLoginTables(QStringLiteral("ws3")),
              QStringList({QStringLiteral("kv_lng"), QStringLiteral("kv_lng_text")}));
    EXPECT_FALSE(idOf(QStringLiteral("ws3")).isEmpty());

    // Saved again, the workstation gets them all.
    env->resetMessageLine();
    key(Qt::Key_F2);
    EXPECT_EQ(preLoginTables(QStringLiteral("ws3")), allTables());
}
