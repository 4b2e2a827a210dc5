// The logins' units of work with the desk's connection cut at every point: the rows all or nothing,
// reported as it happened, and after the operation or one run again links and accounts agree; and two
// desks at once.

#include "adminfixture.h"

#include "killhelper.h"
#include "logins.h"

#include <QThread>
#include <functional>

namespace {

// Table-driven checks of login administration against a live database. Each case restores a known
// state, runs one LoginAdmin operation under the kill helper, then reads the affected rows back as
// text and compares them with the text expected for success or failure. Links in
// kv_login_workstation and accounts in mysql.user are read separately and must name the same
// hosts. The second test gives two threads a connection each and lets them run competing
// operations, judging the result by how many succeeded and by the rows left.
struct UnitCase {
    const char* name;
    // Has to undo whatever an earlier run or case left, because the names stay the same throughout
    // the table.
    std::function<void()> setup;
    // Returns the operation's own verdict, which decides whether the rows are compared with before
    // or after. The error text only serves the failure message.
    std::function<bool(QString& error)> operation;
    std::function<QString()> rows; // the rows the operation writes, as text
    // Expected text of rows() when the operation reports failure; it must match what setup leaves,
    // since a failed unit may change nothing.
    QString before;
    QString after;
};

} // namespace

class AdminUnitsTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        desk = kvtest::OpenRoot();
        exec(QStringLiteral("INSERT INTO kv_munkaallomasok (mu_name) VALUES ('ws1'), ('ws2');"));
        // The ids are read back by name because the insert leaves them to the database; link() and
        // the operations need id and name together.
        ws1 = {value(QStringLiteral("select mu_id from kv_munkaallomasok where mu_name = 'ws1'")).toInt(),
               QStringLiteral("ws1")};
        ws2 = {value(QStringLiteral("select mu_id from kv_munkaallomasok where mu_name = 'ws2'")).toInt(),
               QStringLiteral("ws2")};
    }

    int addLogin(const QString& name) {
        exec(QStringLiteral("INSERT INTO kv_quicklogin (ql_name, ql_pwd) VALUES ('%1', '')").arg(name));
        return value(QStringLiteral("select ql_id from kv_quicklogin where ql_name = ?"), {name}).toInt();
    }
    // The hosts of the login's links and of its accounts: they agree when both lists are the same.
    QString linkHosts(const QString& name) const {
        // Sorted and joined with commas, so two links read "ws1,ws2" whatever order they were made
        // in, and the text can be compared directly with accountHosts().
        return rows(QStringLiteral(
                        "select mu_name from kv_login_workstation join kv_munkaallomasok on mu_id = "
                        "lw_muid join kv_quicklogin on ql_id = lw_loginid where ql_name = ? order by 1"),
                    {name})
            .join(QLatin1Char(','));
    }
    QString accountHosts(const QString& name) const {
        return rows(QStringLiteral("select Host from mysql.user where User = ? order by 1"), {name})
            .join(QLatin1Char(','));
    }
    // Makes the account and the link of the login at the workstation, as F3 leaves them.
    void link(int loginId, const QString& name, const Workstation& w) {
        // The account is dropped and created anew, so the helper also works when one is left from
        // an earlier run. The first arg() call fills %1 and %2 together, the next two fill %3 and
        // %4.
        exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'; CREATE USER '%1'@'%2' IDENTIFIED BY 'pw';"
                            "INSERT IGNORE INTO kv_login_workstation (lw_loginid, lw_muid) VALUES (%3, %4);")
                 .arg(name, w.name)
                 .arg(loginId)
                 .arg(w.id));
    }
    // Replaces the login's rows with count new ones, so a count of 0 only clears them. The
    // component name carries the owner: visualRows(x, 2) gives sb_x_0 and sb_x_1, and after a copy
    // that prefix still tells whose rows they were.
    void visualRows(const QString& name, int count) {
        exec(QStringLiteral("DELETE FROM kv_visual_priv WHERE vp_loginname = '%1';").arg(name));
        for (int i = 0; i < count; ++i)
            exec(QStringLiteral("INSERT INTO kv_visual_priv (vp_component, vp_classname, vp_parents, "
                                "vp_loginname) VALUES ('sb_%1_%2', 'TSpeedButton', 'F_Main;FR_x', '%1');")
                     .arg(name)
                     .arg(i));
    }
    QString visualOf(const QString& name) const {
        return rows(QStringLiteral(
                        "select vp_component from kv_visual_priv where vp_loginname = ? order by 1"),
                    {name})
            .join(QLatin1Char(','));
    }

    std::unique_ptr<DbConnection> desk;
    Workstation ws1, ws2;
};

TEST_F(AdminUnitsTest, EveryLinkLoginAndCopyOperationIsWholeAtEveryKillPointAndLinksAgreeWithAccounts) {
    LoginAdmin admin(*desk);
    const QString operatorName = login("o");
    // InsertLogin is given no source login; the rows it copies to the new login are those of the
    // login set here.
    admin.SetSessionLogin(operatorName);
    const QString linked = login("l"), deleted = login("d"), made = login("n"), target = login("t");
    const int linkedId = addLogin(linked);
    const QString pw = QStringLiteral("pw-%1").arg(linkedId);
    auto count = [&](const QString& sql, const QVariantList& values) { return value(sql, values); };

    const UnitCase cases[] = {
        {"AddWorkstationLink",
         [&] {
             exec(QStringLiteral("DELETE FROM kv_login_workstation; DROP USER IF EXISTS '%1'@'ws1';")
                      .arg(linked));
         },
         [&](QString& error) {
             const bool ok = admin.AddWorkstationLink(ws1, linkedId, linked, pw, true);
             error = admin.LastError();
             return ok;
         },
         [&] { return linkHosts(linked); }, QString(), QStringLiteral("ws1")},
        {"RemoveWorkstationLink",
         [&] {
             // The ws1 account has to go along with the links: the preceding case leaves one, and
             // without its link the host comparison after each run would fail.
             exec(QStringLiteral("DELETE FROM kv_login_workstation; DROP USER IF EXISTS '%1'@'ws1';")
                      .arg(linked));
             link(linkedId, linked, ws2);
         },
         [&](QString& error) {
             const bool ok = admin.RemoveWorkstationLink(ws2, linkedId, linked);
             error = admin.LastError();
             return ok;
         },
         [&] { return linkHosts(linked); }, QStringLiteral("ws2"), QString()},
        {"DeleteLogin",
         [&] {
             // Links go first, since the subselect finds them through the login row that the
             // second statement deletes.
             exec(QStringLiteral(
                      "DELETE FROM kv_login_workstation WHERE lw_loginid IN (SELECT ql_id FROM "
                      "kv_quicklogin WHERE ql_name = '%1'); DELETE FROM kv_quicklogin WHERE ql_name = "
                      "'%1';")
                      .arg(deleted));
             const int id = addLogin(deleted);
             link(id, deleted, ws1);
             link(id, deleted, ws2);
         },
         [&](QString& error) {
             // Looked up at each call, because setup deletes and inserts the login again and an id
             // taken when the table was built would no longer fit.
             const int id =
                 count(QStringLiteral("select ql_id from kv_quicklogin where ql_name = ?"), {deleted})
                     .toInt();
             const bool ok = admin.DeleteLogin(id, deleted);
             error = admin.LastError();
             return ok;
         },
         [&] {
             // Login count, then linked hosts: "1|ws1,ws2" before and "0|" after. A login deleted
             // with its links left, or the reverse, matches neither text.
             return count(QStringLiteral("select count(*) from kv_quicklogin where ql_name = ?"), {deleted}) +
                    QLatin1Char('|') + linkHosts(deleted);
         },
         QStringLiteral("1|ws1,ws2"), QStringLiteral("0|")},
        {"InsertLogin with the operator's disabled controls",
         [&] {
             // A login left by an earlier successful run would make the insert be refused as a
             // duplicate name.
             exec(QStringLiteral("DELETE FROM kv_quicklogin WHERE ql_name = '%1';").arg(made));
             // One row already stands under the new login's name before the login exists; the
             // insert must replace it, not add to it.
             visualRows(made, 1);
             visualRows(operatorName, 3);
         },
         [&](QString& error) {
             LoginForm form;
             form.name = made;
             form.rightsFlag = true;
             const bool ok = admin.InsertLogin(form, QStringLiteral("stored")) != 0;
             // A refusal such as a taken name is reported through the message key, so both texts
             // are joined for the failure message.
             error = admin.LastError() + admin.LastMessageKey();
             return ok;
         },
         [&] {
             // Counts rows by the owner prefix in the component name. "1|3|0" means one login, the
             // operator's three rows copied and the earlier row gone; "0|0|1" is the untouched
             // state.
             const QString list = visualOf(made);
             return count(QStringLiteral("select count(*) from kv_quicklogin where ql_name = ?"), {made}) +
                    QStringLiteral("|%1|%2")
                        .arg(list.count(QStringLiteral("sb_") + operatorName))
                        .arg(list.count(QStringLiteral("sb_") + made));
         },
         QStringLiteral("0|0|1"), QStringLiteral("1|3|0")},
        {"CopyVisualRights",
         [&] {
             exec(QStringLiteral("DELETE FROM kv_quicklogin WHERE ql_name = '%1';").arg(target));
             addLogin(target);
             // The target starts with two rows of its own, so a copy that only added would give
             // "3|2" instead of the expected "3|0".
             visualRows(target, 2);
             visualRows(operatorName, 3);
         },
         [&](QString& error) {
             const bool ok = admin.CopyVisualRights(operatorName, target);
             error = admin.LastError();
             return ok;
         },
         [&] {
             return QString::number(visualOf(target).count(QStringLiteral("sb_") + operatorName)) +
                    QLatin1Char('|') +
                    QString::number(visualOf(target).count(QStringLiteral("sb_") + target));
         },
         QStringLiteral("0|2"), QStringLiteral("3|0")},
    };

    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::ForEachKillPoint(*desk, c.setup, c.operation, [&](const kvtest::KillRun& run) {
            const QString state = c.rows();
            // Both directions are checked: a reported success needs the complete new state, a
            // reported failure the complete old one. A partial write matches neither.
            EXPECT_EQ(state, run.ok ? c.after : c.before) << run.describe().toStdString();
            // Once more after a failure: done then, and every link stands for an account.
            if (!run.ok) {
                // No setup runs in between, so the repeat starts from exactly what the failed
                // attempt left.
                QString again;
                EXPECT_TRUE(c.operation(again))
                    << run.describe().toStdString() << " again: " << again.toStdString();
                EXPECT_EQ(c.rows(), c.after) << run.describe().toStdString();
            }
            // Both logins are compared after every run, whichever case is active, so each setup
            // must leave links and accounts paired for both of them.
            for (const QString& name : {linked, deleted})
                EXPECT_EQ(linkHosts(name), accountHosts(name))
                    << name.toStdString() << " " << run.describe().toStdString();
        });
    }
}

// Two desks at once: the same link added twice stands once for one account; a login's name saved twice
// is one login; copies onto one login leave one copy, never both.
TEST_F(AdminUnitsTest, TwoDesksAtOnceLeaveOneLinkOneLoginAndOneCopy) {
    const QString name = login("2"), first = login("s1"), second = login("s2"), target = login("tg");
    const int id = addLogin(name);
    addLogin(target);
    visualRows(first, 4);
    visualRows(second, 7);
    // Runs a here and b in a second thread, and returns how many of the two succeeded. If keys is
    // given, it receives both message keys as "a's|b's".
    auto atOnce = [](const std::function<bool(LoginAdmin&)>& a, const std::function<bool(LoginAdmin&)>& b,
                     QString* keys) {
        bool okA = false, okB = false;
        QString keyB;
        QThread* other = QThread::create([&] {
            // Each side opens its own connection and LoginAdmin inside its own thread; only okB
            // and keyB are handed across.
            auto c = kvtest::OpenRoot();
            LoginAdmin admin(*c);
            okB = b(admin);
            keyB = admin.LastMessageKey();
        });
        other->start();
        auto c = kvtest::OpenRoot();
        LoginAdmin admin(*c);
        okA = a(admin);
        // Must come before okB and keyB are read and before the delete: the other thread writes
        // them through references to this frame, and a QThread may not be deleted while running.
        other->wait();
        delete other;
        if (keys)
            *keys = admin.LastMessageKey() + QLatin1Char('|') + keyB;
        return int(okA) + int(okB);
    };
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        exec(QStringLiteral("DELETE FROM kv_login_workstation; DROP USER IF EXISTS '%1'@'ws1';").arg(name));
        auto add = [&](LoginAdmin& a) {
            return a.AddWorkstationLink(ws1, id, name, QStringLiteral("pw"), false);
        };
        // Both desks must report success: the one that finds the link already there is not
        // refused, and still only one link and one account remain.
        EXPECT_EQ(atOnce(add, add, nullptr), 2);
        EXPECT_EQ(linkHosts(name), QStringLiteral("ws1"));
        EXPECT_EQ(accountHosts(name), QStringLiteral("ws1"));

        // A new name each round, so that the insert in one round is not refused because of the
        // login made in the round before.
        const QString twice = login("x") + QString::number(round);
        auto insert = [&](LoginAdmin& a) {
            LoginForm form;
            form.name = twice;
            return a.InsertLogin(form, QString()) != 0;
        };
        QString keys;
        EXPECT_EQ(atOnce(insert, insert, &keys), 1);
        // Either desk may win. The winner's key is empty and the loser's is ql_usrex, so the
        // joined text has the key on one side of the bar only.
        EXPECT_TRUE(keys == QStringLiteral("|ql_usrex") || keys == QStringLiteral("ql_usrex|"))
            << keys.toStdString();
        EXPECT_EQ(value(QStringLiteral("select count(*) from kv_quicklogin where ql_name = ?"), {twice}),
                  QStringLiteral("1"));

        // Clears the copy of the previous round, so the rows found below come from this round's
        // two copies.
        visualRows(target, 0);
        EXPECT_EQ(atOnce([&](LoginAdmin& a) { return a.CopyVisualRights(first, target); },
                         [&](LoginAdmin& a) { return a.CopyVisualRights(second, target); }, nullptr),
                  2);
        const QString copy = visualOf(target);
        // Whichever copy came last must stand alone: 4 rows from first or 7 from second.
        // Interleaved copies leaving all 11 rows, or part of one set, fail both sides.
        EXPECT_TRUE((copy.count(QStringLiteral("sb_") + first) == 4 && !copy.contains(second)) ||
                    (copy.count(QStringLiteral("sb_") + second) == 7 && !copy.contains(first)))
            << copy.toStdString();
    }
}
