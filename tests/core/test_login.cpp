// The login frame driven as an operator drives it: his own database account, the login and logout
// rows, the buffet workstation, the register and name checks, the password change, the reconnection
// after a lost connection, the quick login by bar code, the database choice and the demo club's
// screens after a login.

#include "dataset.h"
#include "dbconnection.h"
#include "dialogs.h"
#include "forms.h"
#include "lbcipher.h"
#include "login.h"
#include "loginenv.h"
#include "main.h"
#include "msgbox.h"
#include "sqlhelpers.h"
#include "testdb.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <optional>

using kvtest::processEvents;

namespace {

using Rows = QList<std::pair<int, QString>>;
using Row = std::pair<int, QString>;

class LoginFrameTest : public kvtest::LoginTest {
protected:
    QString contentName() const {
        return F_Main->ContentFrame ? F_Main->ContentFrame->objectName() : QString();
    }
    QString buttonName() const { return F_Main->ButtonFrame ? F_Main->ButtonFrame->objectName() : QString(); }
    // Not the opposite of modulesDisabled(): with some buttons on and some off both return false,
    // so a test that means "all off" has to ask modulesDisabled().
    bool modulesEnabled() const {
        for (QPushButton* b : F_Main->ModuleButtons())
            if (!b->isEnabled())
                return false;
        return true;
    }
    bool modulesDisabled() const {
        for (QPushButton* b : F_Main->ModuleButtons())
            if (b->isEnabled())
                return false;
        return true;
    }
    // Back to the login frame with nobody logged in.
    void backToLoginFrame() {
        // The order matters: logging out and showing the frame can themselves leave messages, so
        // the message line and the collected boxes are emptied last. The next case of a table then
        // starts from nothing.
        F_Main->Logout();
        env->logout();
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        processEvents();
        env->resetMessageLine();
        boxes.clear();
    }
    // The table name goes into the statement as it stands, so pass literals.
    int countRows(const char* table) const {
        return scalar(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))).toInt();
    }
};

// Runs the message loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int ms) {
    // The condition is tested before the deadline, so one that already holds succeeds even with no
    // time left. Events are processed here because the application's timers fire from this
    // thread's loop; a plain sleep would keep the awaited change from happening.
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QTest::qSleep(20);
    }
    return true;
}

// Replaces every loader of the login's table for the life of the object and restores them after.
class RecordingLoaders {
public:
    // RegisterListLoader hands back the loader it replaces, and these are kept in table order. The
    // callback is copied into each replacement, so whatever it captures by reference has to
    // outlive this object.
    explicit RecordingLoaders(std::function<void(const ListLoaderName&)> record) {
        for (const ListLoaderName& e : ListLoaderTable())
            m_previous.append(RegisterListLoader(QString::fromLatin1(e.frame), QString::fromLatin1(e.loader),
                                                 [record, e] { record(e); }));
    }
    ~RecordingLoaders() {
        // Walks the table in the constructor's order, so the index pairs each name with the loader
        // it had before.
        int i = 0;
        for (const ListLoaderName& e : ListLoaderTable())
            RegisterListLoader(QString::fromLatin1(e.frame), QString::fromLatin1(e.loader), m_previous[i++]);
    }

private:
    // One entry per row of ListLoaderTable(), in the same order.
    QList<ListLoader> m_previous;
};

TEST_F(LoginFrameTest, AWrongPasswordShowsTheDatabaseTextWritesNothingAndTheRightOneLogsIn) {
    const kvtest::Account& a = accounts->reception;
    typeLogin(a.user, QStringLiteral("wrong"));
    const Rows shown = messages();
    // A refused login gives two messages: first the server's own text, then the general one.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].first, 3);
    EXPECT_TRUE(shown[0].second.contains(QStringLiteral("Access denied"))) << shown[0].second.toStdString();
    EXPECT_EQ(shown[1], Row(3, text("db_loginer")));
    EXPECT_FALSE(F_Main->DB->isOpen());
    EXPECT_TRUE(F_Main->LoginName.isEmpty());
    EXPECT_EQ(F_Main->l_felhasznalo->text(), QStringLiteral("-"));
    // Both edits keep their text after a refusal, so the operator can correct it; a successful
    // login empties them.
    EXPECT_EQ(FR_login->e_user->text(), a.user);
    EXPECT_EQ(FR_login->e_pwd->text(), QStringLiteral("wrong"));
    EXPECT_FALSE(F_Main->kv_timer->isActive());
    EXPECT_EQ(countRows("kv_login_log"), 0);
    EXPECT_EQ(countRows("kv_date_log"), 0);
    EXPECT_TRUE(modulesDisabled());

    // Without a user name nobody logs in, not even the account of the computer's own user (root on
    // this server, which needs no password here).
    env->resetMessageLine();
    // Just the general message follows here, without a server text before it as in the refusal
    // above.
    typeLogin(QString(), QString());
    EXPECT_EQ(messages(), (Rows{{3, text("db_loginer")}}));
    EXPECT_FALSE(F_Main->DB->isOpen());

    env->resetMessageLine();
    typeLogin(a);
    EXPECT_TRUE(F_Main->DB->isOpen());
    EXPECT_EQ(F_Main->DB->params().user, a.user);
    EXPECT_EQ(F_Main->LoginName, a.user);
    EXPECT_EQ(messages(), (Rows{{1, text("db_loginok")}}));
    // One row in each table, although this was the third attempt: the two failed ones left none.
    EXPECT_EQ(countRows("kv_login_log"), 1);
    EXPECT_EQ(countRows("kv_date_log"), 1);

    // F1 with the fields empty while he is logged in changes nothing but the message: he stays logged
    // in with every module (no logout row).
    env->resetMessageLine();
    ASSERT_TRUE(FR_login->e_user->text().isEmpty());
    press(Qt::Key_F1, Qt::NoModifier, FR_login);
    EXPECT_EQ(messages(), (Rows{{3, text("db_loginer")}}));
    EXPECT_TRUE(F_Main->OperatorLoggedIn());
    EXPECT_EQ(F_Main->LoginName, a.user);
    EXPECT_TRUE(modulesEnabled());
    EXPECT_EQ(countRows("kv_login_log"), 1);
}

TEST_F(LoginFrameTest, ASecondLoginLogsTheFirstOperatorOutAndEveryScreenLoadsItsListsInOrder) {
    QStringList ran;
    QList<int> progress;
    int barHidden = 0;
    // Runs in place of each real loader, so it sees the progress bar as it stands at that moment:
    // its value and whether it is hidden.
    RecordingLoaders recorder([&](const ListLoaderName& e) {
        ran << QString::fromLatin1(e.frame) + QStringLiteral("::") + QString::fromLatin1(e.loader);
        progress << FR_login->init_pb->value();
        barHidden += FR_login->init_pb->isHidden() ? 1 : 0;
    });
    const kvtest::Account& a = accounts->reception;
    const kvtest::Account& b = accounts->manager;
    // Commit tokens of earlier units: the login removes those older than a day.
    rootSql(QStringLiteral("DELETE FROM kv_unit_token; INSERT INTO kv_unit_token (ut_token, ut_time) VALUES "
                           "('old', NOW() - INTERVAL 25 HOUR), ('recent', NOW() - INTERVAL 23 HOUR);"));
    typeLogin(a);
    EXPECT_EQ(rows(QStringLiteral("select ut_token from kv_unit_token")),
              QStringList{QStringLiteral("recent")});

    // The loaders of the table, in order, each after the bar moved one step: the rights, the enabled
    // controls and the operator's restrictions come first.
    const QList<ListLoaderName>& table = ListLoaderTable();
    // The count is fixed on purpose in both checks: a loader added to or removed from the table
    // has to be followed here and in the progress limit below.
    ASSERT_EQ(table.size(), 43);
    ASSERT_EQ(ran.size(), 43);
    for (int i = 0; i < table.size(); ++i) {
        EXPECT_EQ(ran[i], QString::fromLatin1(table[i].frame) + QStringLiteral("::") +
                              QString::fromLatin1(table[i].loader));
        // The first loader sees 3, the next 4, and so on until 43 at index 40; the last two, 41
        // and 42, stay at 43 because of the limit.
        EXPECT_EQ(progress[i], qMin(3 + i, 43)) << i;
    }
    EXPECT_EQ(barHidden, 0);
    EXPECT_TRUE(FR_login->init_pb->isHidden());

    // The operator's session: the login frame stays, emptied, with the database's version.
    EXPECT_EQ(F_Main->ContentFrame, FR_login);
    EXPECT_EQ(F_Main->LoginName, a.user);
    EXPECT_EQ(F_Main->LoginPassword, a.password);
    EXPECT_EQ(F_Main->l_felhasznalo->text(), a.user);
    EXPECT_TRUE(FR_login->e_user->text().isEmpty());
    EXPECT_TRUE(FR_login->e_pwd->text().isEmpty());
    EXPECT_EQ(FR_login->l_dbver->text(), QStringLiteral("1.1"));
    EXPECT_TRUE(F_Main->kv_timer->isActive());
    EXPECT_EQ(F_Main->kv_timer->interval(), 60000);
    EXPECT_FALSE(F_Main->RightsAdmin);
    EXPECT_TRUE(modulesEnabled());

    // No logout comes before this login, so the logout row of the first operator expected below
    // has to be written by the login itself.
    typeLogin(b);
    EXPECT_EQ(F_Main->LoginName, b.user);
    EXPECT_TRUE(F_Main->RightsAdmin);
    // The columns are joined with "|": workstation, club id and 1 for a date that is set. In front
    // of them stand the login and the direction, 1 for a login and 0 for a logout. The first
    // operator's logout must come before the second one's login, since the rows are ordered by id.
    const QString tail = QStringLiteral("|TESTWS|1|1");
    EXPECT_EQ(rows(QStringLiteral("select loginlog_login, loginlog_direction, loginlog_munkaall, kv_klubid, "
                                  "loginlog_date is not null from kv_login_log order by loginlog_id")),
              (QStringList{a.user + QStringLiteral("|1") + tail, a.user + QStringLiteral("|0") + tail,
                           b.user + QStringLiteral("|1") + tail}));
    // Two rows against three in the login log: a login adds one here, the logout between them does
    // not.
    EXPECT_EQ(rows(QStringLiteral("select dl_munkaall, kv_klubid, dl_date is not null from kv_date_log")),
              (QStringList{QStringLiteral("TESTWS|1|1"), QStringLiteral("TESTWS|1|1")}));

    // The logout button: the logout row, the connection closed, the timer off, the modules disabled.
    F_Main->sb_sESC->click();
    processEvents();
    EXPECT_EQ(rows(QStringLiteral("select loginlog_login, loginlog_direction from kv_login_log order by "
                                  "loginlog_id desc limit 1")),
              QStringList{b.user + QStringLiteral("|0")});
    EXPECT_FALSE(F_Main->DB->isOpen());
    EXPECT_FALSE(F_Main->kv_timer->isActive());
    EXPECT_TRUE(modulesDisabled());
    EXPECT_TRUE(F_Main->LoginName.isEmpty());
    EXPECT_FALSE(F_Main->RightsAdmin);
}

TEST_F(LoginFrameTest, BuffetWorkstationsAndClosedRegistersGetTheirScreenAfterTheLogin) {
    struct Case {
        const char* what;
        bool buffet;
        const char* registerRows; // the register's openings and closings, newest last
        const char* content;
        const char* buttons;
        bool modulesEnabled;
        bool noOpening;
    };
    const Case cases[] = {
        {"buffet workstation, register open", true, "1", "FR_bufe", "FR_bufebutt", false, false},
        {"buffet workstation, register closed", true, "1,0", "FR_pzaras", "FR_pzaras_butt", false, false},
        {"reception, register closed", false, "1,0", "FR_pzaras", "FR_pzaras_butt", true, false},
        {"reception, register never opened", false, "", "FR_pzaras", "FR_pzaras_butt", true, true},
        {"reception, register open again", false, "1,0,1", "FR_login", "FR_loginbutt", true, false},
    };
    // Every case rewrites the register's history, logs the same operator in and compares the
    // screen that comes up. The operator counts as logged in and the main timer runs in all of
    // them; the screen and the module buttons are what differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The history starts empty for each case. "1,0" becomes two inserts, an opening and then a
        // closing, while an empty string yields no insert at all, which stands for a register that
        // was never opened.
        QString script = QStringLiteral("DELETE FROM kv_pzaras;");
        for (const QString& open :
             QString::fromLatin1(c.registerRows).split(QLatin1Char(','), Qt::SkipEmptyParts))
            script += QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid) "
                                     "VALUES (NOW(), %1, 1, 1);")
                          .arg(open);
        rootSql(script);
        // Has to be set before the login, which picks the screen by it. The last case sets it to
        // false, so the mode does not leak out of this test.
        F_Main->BuffetMode = c.buffet;
        typeLogin(accounts->reception);
        EXPECT_TRUE(F_Main->OperatorLoggedIn());
        EXPECT_EQ(contentName(), QString::fromLatin1(c.content));
        EXPECT_EQ(buttonName(), QString::fromLatin1(c.buttons));
        EXPECT_EQ(modulesEnabled(), c.modulesEnabled);
        // A false modulesEnabled() proves just one disabled button; on a buffet workstation all of
        // them have to be off.
        if (!c.modulesEnabled) {
            EXPECT_TRUE(modulesDisabled());
        }
        // The message about a missing opening belongs to the empty history alone. A register that
        // was opened and then closed gets the same screen without it.
        EXPECT_EQ(messages().contains(Row(0, text("pzny_err"))), c.noOpening);
        EXPECT_TRUE(F_Main->kv_timer->isActive());
        backToLoginFrame();
    }
}

TEST_F(LoginFrameTest, NamesOfTheWorkstationsRegisterStoreAndClubAreCheckedAfterTheLists) {
    struct Case {
        const char* what;
        QString registerName, storeName, clubName;
        int clubId;
        QStringList keys;
    };
    const QString reg = QStringLiteral("Recepció pénztár"), store = QStringLiteral("Büfé raktár"),
                  club = QStringLiteral("Kelvorat Demo Klub");
    // The upper-case variants show that the names are compared with regard to case. With club 99
    // there is no stored name to compare, so a wrong club name raises no box, while the register
    // and the store are still found correct.
    const Case cases[] = {
        {"all as in the database", reg, store, club, 1, {}},
        {"another register name", QStringLiteral("Recepció"), store, club, 1, {QStringLiteral("defpze")}},
        {"another store name", reg, QStringLiteral("Raktár"), club, 1, {QStringLiteral("defrke")}},
        {"another club name", reg, store, QStringLiteral("Klub"), 1, {QStringLiteral("defklube")}},
        {"a club the database does not know", reg, store, QStringLiteral("Klub"), 99, {}},
        {"all three differ",
         reg.toUpper(),
         store.toUpper(),
         club.toUpper(),
         1,
         {QStringLiteral("defpze"), QStringLiteral("defrke"), QStringLiteral("defklube")}},
    };
    // The boxes come after the last list loaded and before the main timer starts.
    int boxesWhileLoading = -1;
    QList<bool> timerAtBox;
    // The table's last loader is swapped for a probe that notes how many boxes have appeared so
    // far. The expected 0 means none came during loading; the starting value of -1 would mean that
    // the probe did not run.
    const ListLoaderName& last = ListLoaderTable().last();
    const ListLoader previous =
        RegisterListLoader(QString::fromLatin1(last.frame), QString::fromLatin1(last.loader),
                           [&] { boxesWhileLoading = int(boxes.size()); });
    // One message window can hold several messages in turn: it stays visible after OK and shows
    // the next one. The loop therefore presses OK until the window closes, and the limit of ten
    // presses keeps a window that does not close from hanging the test.
    Dialogs::ScopedHandler box([&](const Dialogs::Request& r) {
        for (int presses = 0; r.dialog == f_msg && f_msg->isVisible() && presses < 10; ++presses) {
            timerAtBox << F_Main->kv_timer->isActive();
            boxes << f_msg->windowTitle() + QLatin1Char('|') + f_msg->m_msg->toPlainText();
            f_msg->bb_ok->click();
        }
        return true;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        F_Main->RegisterName = c.registerName;
        F_Main->StoreName = c.storeName;
        F_Main->ClubName = c.clubName;
        F_Main->ClubId = c.clubId;
        // backToLoginFrame() empties the boxes but knows nothing of this list, so it is emptied
        // here.
        timerAtBox.clear();
        typeLogin(accounts->reception);
        // Boxes are expected in the order register, store, club, each as window title, "|" and
        // text. For the last case that makes three entries, and timerAtBox has to hold as many.
        QStringList expected;
        for (const QString& key : c.keys)
            expected << F_Main->GetLngText(QStringLiteral("error")) + QLatin1Char('|') +
                            F_Main->GetLngText(key);
        EXPECT_EQ(boxes, expected);
        EXPECT_EQ(boxesWhileLoading, 0);
        EXPECT_EQ(timerAtBox.size(), c.keys.size());
        // The timer was off at each box, yet it runs once the login has returned.
        EXPECT_FALSE(timerAtBox.contains(true));
        EXPECT_TRUE(F_Main->kv_timer->isActive());
        backToLoginFrame();
    }
    // The probe refers to local variables of this test, so the previous loader has to be back
    // before they go out of scope.
    RegisterListLoader(QString::fromLatin1(last.frame), QString::fromLatin1(last.loader), previous);
}

TEST_F(LoginFrameTest, PasswordChangeSucceedsOnlyWithTheAccountAndThenStoresTheQuickLoginPassword) {
    // Who is logged in when F2 is pressed. WithoutQuickLogin is a real operator account that has
    // no row in kv_quicklogin.
    enum class Who { Nobody, PreLogin, Operator, WithoutQuickLogin };
    // Which of the two steps the server refuses: changing the account's password, or storing the
    // enciphered one in the quick-login entry afterwards.
    enum class Fault { None, Account, Store };
    struct Case {
        const char* what;
        Who who;
        QString pwd1, pwd2;
        Fault fault;
        const char* message; // a key; "db" for the database's text; nullptr for none
        bool changed;        // the account has the new password
        bool stored;         // the quick-login entry holds it
    };
    // A quote, a backslash and a double quote would break an SQL text that is not escaped. The
    // number put in for %1 gives each case its own password, so one left over from an earlier case
    // cannot pass for the new one.
    const QString fancy = QStringLiteral("Új'jel\\szó\"-%1");
    // Accented capitals and symbols that are single bytes of code page 1250 but valid UTF-8 as a pair.
    const QString codePage = QStringLiteral("Ő€12-Ö°C");
    const Case cases[] = {
        {"nobody logged in", Who::Nobody, fancy.arg(1), fancy.arg(1), Fault::None, "db_cantchg", false,
         false},
        {"the pre-login account", Who::PreLogin, fancy.arg(2), fancy.arg(2), Fault::None, "db_cantchg", false,
         false},
        {"the two differ", Who::Operator, fancy.arg(3), fancy.arg(4), Fault::None, "db_2pwdni", false, false},
        {"no quick-login entry", Who::WithoutQuickLogin, fancy.arg(5), fancy.arg(5), Fault::None, nullptr,
         false, false},
        {"the server refuses the account change", Who::Operator, fancy.arg(6), fancy.arg(6), Fault::Account,
         "db", false, false},
        {"storing the enciphered password fails", Who::Operator, fancy.arg(7), fancy.arg(7), Fault::Store,
         "db", true, false},
        {"changed", Who::Operator, fancy.arg(8), fancy.arg(8), Fault::None, "db_pwdok", true, true},
        {"changed with code page 1250 characters", Who::Operator, codePage, codePage, Fault::None, "db_pwdok",
         true, true},
        // F2 with both edits empty (just after a login): no account without a password.
        {"an empty password", Who::Operator, QString(), QString(), Fault::None, "db_pwdempty", false, false},
        {"a character the code page lacks", Who::Operator, QStringLiteral("jelszó-Ж"),
         QStringLiteral("jelszó-Ж"), Fault::None, "db_pwdchr", false, false},
    };
    const kvtest::Account& a = accounts->reception;
    const QString account = QStringLiteral("'%1'@'localhost'").arg(a.user);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored quick-login entry is reset along with the account: the cases that follow a
        // successful change expect the old password in both. The list in memory is then read again
        // to agree with the table.
        accounts->resetPassword(a);
        F_Main->QuickLogins.clear();
        F_Main->LoadQuickLogins(root.get());
        switch (c.who) {
        case Who::Nobody:
            break;
        case Who::PreLogin:
            // It may read little: the register check shows the register screen.
            typeLogin(F_Main->PreLoginUser, F_Main->PreLoginPassword);
            ASSERT_EQ(F_Main->LoginName, F_Main->PreLoginUser);
            // The password edits sit on the login frame, so it has to be brought back before F2
            // can reach them.
            F_Main->ShowFrames(FR_login, FR_loginbutt);
            processEvents();
            break;
        case Who::Operator:
            typeLogin(a);
            ASSERT_EQ(F_Main->LoginName, a.user);
            break;
        case Who::WithoutQuickLogin:
            typeLogin(env->operatorUser(), env->operatorPassword());
            ASSERT_EQ(F_Main->LoginName, env->operatorUser());
            break;
        }
        // Faults are put in after the login, which needs the account and its entry intact. With
        // the account renamed under the open session, the password statement finds no account to
        // change and fails.
        if (c.fault == Fault::Account)
            rootSql(QStringLiteral("RENAME USER %1 TO 'kvaway'@'localhost';").arg(account));
        if (c.fault == Fault::Store)
            rootSql(
                QStringLiteral("CREATE TRIGGER kv_test_nostore BEFORE UPDATE ON kv_quicklogin FOR EACH ROW "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'ql_pwd is not stored';"));
        env->resetMessageLine();
        // For "the two differ" the entries end in 3 and 4 and are otherwise equal, so a comparison
        // that stops early would miss it.
        typeInto(FR_login->e_pwd1, c.pwd1);
        typeInto(FR_login->e_pwd2, c.pwd2);
        press(Qt::Key_F2, Qt::NoModifier, FR_login->e_pwd2);
        // Both faults are undone before the first check. An ASSERT that fails further down leaves
        // the function at once and would otherwise leave a renamed account or the trigger to the
        // following tests, and the logins tried below need the account under its own name.
        if (c.fault == Fault::Account)
            rootSql(QStringLiteral("RENAME USER 'kvaway'@'localhost' TO %1;").arg(account));
        if (c.fault == Fault::Store)
            rootSql(QStringLiteral("DROP TRIGGER kv_test_nostore;"));

        const Rows shown = messages();
        // Without a quick-login entry the key is nullptr: nothing is changed and nothing is said.
        if (!c.message) {
            EXPECT_TRUE(shown.isEmpty());
        } else if (QByteArray(c.message) == "db") {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].first, 3);
            // For the storing fault the message must carry the trigger's own text, which shows
            // that the failure came from the update of kv_quicklogin and not from the account.
            if (c.fault == Fault::Store) {
                EXPECT_TRUE(shown[0].second.contains(QStringLiteral("ql_pwd is not stored")));
            }
        } else {
            // Success is shown as type 1, a refusal made by the program as type 0, and an error
            // text of the server as type 3.
            const int type = QByteArray(c.message) == "db_pwdok" ? 1 : 0;
            EXPECT_EQ(shown, (Rows{{type, text(c.message)}}));
        }

        // What the account, the stored entry and the session hold now.
        const kvtest::Account& who = c.who == Who::WithoutQuickLogin
                                         ? kvtest::Account{env->operatorUser(), env->operatorPassword()}
                                         : a;
        QString error;
        // The two attempts together show that exactly one password opens the account: the new one
        // after a change, the old one otherwise. For the empty password the first attempt must
        // fail, so the account has not been left open.
        EXPECT_EQ(kvtest::Open(who.user, c.pwd1, &error) != nullptr, c.changed) << error.toStdString();
        EXPECT_EQ(kvtest::Open(who.user, who.password, &error) != nullptr, !c.changed) << error.toStdString();
        // The reception's entry is read whoever was logged in, so the cases with another account
        // or with nobody also show that they leave it alone.
        const QString stored =
            scalar(QStringLiteral("select ql_pwd from kv_quicklogin where ql_name = '%1'").arg(a.user))
                .toString();
        EXPECT_EQ(F_Main->lr.DecryptString(stored), c.stored ? c.pwd1 : a.password);
        if (c.who == Who::Operator) {
            // The session follows the account and not the stored entry. When storing fails, the
            // row still holds the old password while LoginPassword and the list in memory already
            // have the new one, because that is what the server now accepts.
            EXPECT_EQ(F_Main->LoginPassword, c.changed ? c.pwd1 : a.password);
            for (const Squicklogin& q : std::as_const(F_Main->QuickLogins))
                if (q.LoginName == a.user) {
                    EXPECT_EQ(q.Password, c.changed ? c.pwd1 : a.password);
                }
        }
        const bool success = c.message && QByteArray(c.message) == "db_pwdok";
        // The edits are emptied after a success; a refused change keeps what was typed. An empty
        // entry reads as empty in either case, hence the second condition.
        EXPECT_EQ(FR_login->e_pwd1->text().isEmpty(), success || c.pwd1.isEmpty());

        // The log shows the account statement masked, never a password or its stored form.
        const QString log = env->readLog();
        // The statement is looked for when it reached the server, whether it failed or worked.
        // Entries that differ, are empty or cannot be written in the code page are turned down
        // before that and are not checked here.
        if (c.who == Who::Operator && (c.fault != Fault::None || c.changed)) {
            EXPECT_TRUE(log.contains(c.pwd1.isEmpty()
                                         ? QStringLiteral("SET PASSWORD;SET PASSWORD = PASSWORD('###')")
                                         : QStringLiteral("SET PASSWORD;SET PASSWORD = PASSWORD('***')")));
        }
        // Every text contains the empty string, so the check would fail for an empty password.
        if (!c.pwd1.isEmpty()) {
            EXPECT_FALSE(log.contains(c.pwd1));
            EXPECT_FALSE(log.contains(F_Main->lr.EncryptString(c.pwd1)));
        }
        // A refused change leaves its text in the edits, and it must not mix with what the next
        // case types.
        FR_login->e_pwd1->clear();
        FR_login->e_pwd2->clear();
        backToLoginFrame();
    }
    accounts->resetPassword(a);
    // This account has no quick-login row, so its password is set by a statement. The test expects
    // it unchanged, so this matters when that case has failed.
    env->sql(QStringLiteral("ALTER USER '%1'@'localhost' IDENTIFIED BY '%2';")
                 .arg(env->operatorUser(), env->operatorPassword()));
}

TEST_F(LoginFrameTest, ALostConnectionIsRestoredAndRetriedEveryThreeSecondsUntilTheServerTakesIt) {
    const kvtest::Account& a = accounts->reception;
    const QString account = QStringLiteral("'%1'@'localhost'").arg(a.user);
    // A destructor does the unlocking because a failing ASSERT returns from the middle of the
    // test; the account would then stay locked for the tests after it. Unlocking an account that
    // is not locked changes nothing.
    struct Unlock {
        QString account;
        ~Unlock() { kvtest::MainFormEnv::sql(QStringLiteral("ALTER USER %1 ACCOUNT UNLOCK;").arg(account)); }
    } unlock{account};
    // The server gives each connection its own id, so a different number shows that a new
    // connection was opened. 0 stands for a query that failed.
    auto connectionId = [] {
        DataSet q(F_Main->DB);
        QString error;
        return SqlSelect(&q, Sql("select connection_id() as id"), error) ? q.toInt(QStringLiteral("id")) : 0;
    };
    typeLogin(a);
    ASSERT_TRUE(F_Main->OperatorLoggedIn());

    // Killed on the server, the connection is opened again at once and the screen's query runs.
    const int first = connectionId();
    rootSql(QStringLiteral("KILL %1;").arg(first));
    env->resetMessageLine();
    // This query is the first to meet the killed connection. It must return its result as if
    // nothing had happened: no message, and no reconnection timer left running.
    F_Main->ReadDbVersion();
    EXPECT_EQ(F_Main->DbVersion, QStringLiteral("1.1"));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(F_Main->DB->isOpen());
    EXPECT_FALSE(F_Main->db_reconn->isActive());
    EXPECT_NE(connectionId(), first);

    // While the server refuses the account, the reconnection tries every 3 seconds and says so.
    rootSql(QStringLiteral("ALTER USER %1 ACCOUNT LOCK; KILL %2;").arg(account).arg(connectionId()));
    // The lock is set before the kill, since a lock acts on new connections and not on the open
    // one. In the opposite order the immediate reopening could still succeed. Now the query fails,
    // the reopening is refused and the timer takes over.
    F_Main->ReadDbVersion();
    EXPECT_FALSE(F_Main->DB->isOpen());
    EXPECT_TRUE(F_Main->db_reconn->isActive());
    EXPECT_EQ(F_Main->db_reconn->interval(), 3000);
    // Messages of the attempt just made are dropped, so those awaited next come from the timer.
    env->resetMessageLine();
    // Two periods of 3 seconds leave room for at least one try, even on a slow machine.
    ASSERT_TRUE(waitFor([&] { return !messages().isEmpty(); }, 6000));
    const Rows shown = messages();
    // The same pair as for a wrong password: the server's reason first, then the general text. The
    // timer must go on after it.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].first, 3);
    EXPECT_TRUE(shown[0].second.contains(QStringLiteral("locked"))) << shown[0].second.toStdString();
    EXPECT_EQ(shown[1], Row(3, text("db_loginer")));
    EXPECT_TRUE(F_Main->db_reconn->isActive());
    EXPECT_FALSE(F_Main->DB->isOpen());

    // The server takes the account again: the next try succeeds, the message line says so, and every
    // screen reads its lists again (what they show may have changed meanwhile).
    int reloaded = 0;
    // Built in place, because a temporary object would put the real loaders back when it is
    // destroyed. The optional lets the recording end in the middle of the test.
    std::optional<RecordingLoaders> loaders(std::in_place, [&](const ListLoaderName&) { ++reloaded; });
    rootSql(QStringLiteral("ALTER USER %1 ACCOUNT UNLOCK;").arg(account));
    env->resetMessageLine();
    ASSERT_TRUE(waitFor([] { return F_Main->DB->isOpen(); }, 6000));
    EXPECT_EQ(messages(), (Rows{{1, text("db_reconok")}}));
    // One full round: each loader of the table has run once, not once per failed try.
    EXPECT_EQ(reloaded, ListLoaderTable().size());
    loaders.reset();
    EXPECT_FALSE(F_Main->db_reconn->isActive());
    EXPECT_TRUE(F_Main->kv_timer->isActive());
    // The connection comes back under the operator's own account, so his session goes on without a
    // new login.
    EXPECT_EQ(F_Main->DB->params().user, a.user);
    F_Main->ReadDbVersion();
    EXPECT_EQ(F_Main->DbVersion, QStringLiteral("1.1"));

    // A logout ends the reconnection too.
    rootSql(QStringLiteral("ALTER USER %1 ACCOUNT LOCK; KILL %2;").arg(account).arg(connectionId()));
    F_Main->ReadDbVersion();
    ASSERT_TRUE(F_Main->db_reconn->isActive());
    // The logout is pressed while there is no connection, so it has to work without the server and
    // also stop the timer; a later try would otherwise log the operator in again.
    F_Main->sb_sESC->click();
    EXPECT_FALSE(F_Main->db_reconn->isActive());
    EXPECT_FALSE(F_Main->DB->isOpen());
}

TEST_F(LoginFrameTest, TextsMissedAtAStartWithoutDatabaseComeWithTheFirstLogin) {
    // What a start while the database is down leaves: no message texts (the read fails), and the
    // component texts of the design.
    ASSERT_FALSE(F_Main->DB->isOpen());
    // With the connection closed the read reports failure and leaves the texts empty, so the
    // lookup of a key below gives an empty string.
    EXPECT_FALSE(F_Main->LoadMessageTexts(F_Main->LanguageCode));
    EXPECT_FALSE(F_Main->TextsLoaded());
    EXPECT_TRUE(F_Main->GetLngText(QStringLiteral("KVLogin")).isEmpty());
    // A marker in place of the real title. The login has to overwrite it, which shows that the
    // component texts are loaded again along with the message texts.
    FR_login->gb_login->setTitle(QStringLiteral("design"));

    // Meanwhile the message line and a question show the key rather than nothing.
    env->resetMessageLine();
    F_Main->AddMessage(QStringLiteral("KVLogin"), 1, true);
    EXPECT_EQ(messages(), (Rows{{1, QStringLiteral("KVLogin")}}));
    QStringList asked;
    {
        // The handler answers the question with no and keeps what would have been shown. The
        // caption falls back to its key in the same way as the text, hence "kerdes|del_user".
        Dialogs::ScopedHandler answer([&asked](const Dialogs::Request& r) {
            asked << r.caption + QLatin1Char('|') + r.text;
            return false;
        });
        F_Main->AskYesNo(QStringLiteral("del_user"));
    }
    EXPECT_EQ(asked, QStringList{QStringLiteral("kerdes|del_user")});

    // The server is up at the login: the texts come with it.
    typeLogin(accounts->reception);
    ASSERT_TRUE(F_Main->OperatorLoggedIn());
    EXPECT_TRUE(F_Main->TextsLoaded());
    // Just the last message is compared. Its text is written out because looking it up by key
    // would also pass while the texts are still missing.
    EXPECT_EQ(messages().last(), Row(1, QStringLiteral("Sikeres bejelentkezés.")));
    env->resetMessageLine();
    F_Main->AddMessage(QStringLiteral("KVLogin"), 1, true);
    EXPECT_EQ(messages(), (Rows{{1, QStringLiteral("Kérem, jelentkezzen be!")}}));
    EXPECT_EQ(FR_login->gb_login->title(), QStringLiteral("[ Bejelentkezés ]"));
}

TEST_F(LoginFrameTest, ABarCodeOfAQuickLoginEntryLogsInOnlyOnTheLoginFrame) {
    // The entries are read over the root connection, since nobody is logged in yet and the
    // application's own connection is closed.
    F_Main->QuickLogins.clear();
    F_Main->LoadQuickLogins(root.get());
    const kvtest::Account& a = accounts->reception;
    F_Main->BarcodeReaderData(QStringLiteral("bc-") + a.user); // another case: no entry
    // One character more than a real code: the whole code has to match. Neither this one nor the
    // lower-case one opens a connection or shows a message.
    F_Main->BarcodeReaderData(QStringLiteral("BC-") + a.user + QStringLiteral("x"));
    EXPECT_FALSE(F_Main->DB->isOpen());
    EXPECT_TRUE(messages().isEmpty());

    F_Main->BarcodeReaderData(QStringLiteral("BC-") + a.user);
    EXPECT_EQ(F_Main->LoginName, a.user);
    EXPECT_TRUE(F_Main->OperatorLoggedIn());

    F_Main->sb_sF2->click();
    processEvents();
    ASSERT_EQ(contentName(), QStringLiteral("FR_users"));
    // The manager's code is a valid one, so the unchanged login name shows that the screen decides
    // here and not the code.
    F_Main->BarcodeReaderData(QStringLiteral("BC-") + accounts->manager.user);
    EXPECT_EQ(F_Main->LoginName, a.user);
}

TEST_F(LoginFrameTest, TheChosenDatabaseColoursTheMessageLineAndAReadOnlyOneKeepsLogsAndUpdateFiles) {
    const QList<S_dbs> saved = F_Main->Databases;
    const QString caption = F_Main->MessagesCaption;
    // The second entry leads to the same test database and differs in the read-only flag, so rows
    // missing below are due to the flag and not to another server. The combo box gets its items in
    // the order of this list, because the chosen index selects the entry.
    F_Main->Databases.append(S_dbs{kvtest::TestDb::get().entry(), QStringLiteral("Replika"), true});
    F_Main->Databases.append(S_dbs{QStringLiteral("/nowhere/sock:none"), QStringLiteral("Harmadik"), false});
    FR_login->cb_logindb->addItem(QStringLiteral("Replika"));
    FR_login->cb_logindb->addItem(QStringLiteral("Harmadik"));
    auto colour = [] { return F_Main->dg_msg->palette().color(QPalette::Base); };

    // The choice takes effect at once, before any login: flag, host, title and colour all follow
    // it.
    FR_login->cb_logindb->setCurrentIndex(1);
    EXPECT_TRUE(F_Main->DbReadOnly);
    EXPECT_EQ(F_Main->DbHost, kvtest::TestDb::get().entry());
    EXPECT_EQ(F_Main->gb_uzenetek->title(), caption + QStringLiteral(" (O)"));
    EXPECT_EQ(colour(), QColor(0xFF, 0xFF, 0x00));

    // A read-only database: no log rows, the language file waits for a writable one, no password
    // change.
    const QString file = homeFile(QStringLiteral("update/kv_lng_text.csv"));
    writeFile(file, "\"HU\";\"db_fresh\";\"replaced\"\r\n");
    typeLogin(accounts->reception);
    EXPECT_TRUE(F_Main->OperatorLoggedIn());
    // The flag of the chosen entry has reached the connection itself.
    EXPECT_TRUE(F_Main->DB->readOnly());
    EXPECT_EQ(countRows("kv_login_log"), 0);
    EXPECT_EQ(countRows("kv_date_log"), 0);
    EXPECT_TRUE(QFile::exists(file));
    // The file staying in place is not enough: its text must not have been written to the table
    // either.
    EXPECT_NE(scalar(QStringLiteral("select lt_text from kv_lng_text where lt_lngcode = 'HU' and lt_code = "
                                    "'db_fresh'"))
                  .toString(),
              QStringLiteral("replaced"));
    env->resetMessageLine();
    typeInto(FR_login->e_pwd1, QStringLiteral("x"));
    typeInto(FR_login->e_pwd2, QStringLiteral("x"));
    press(Qt::Key_Return, Qt::NoModifier, FR_login->e_pwd2); // Enter in the second edit changes it
    EXPECT_EQ(messages(), (Rows{{0, text("db_cantchg")}}));
    // The old password still opens the account, so the refusal came before anything was changed.
    EXPECT_TRUE(kvtest::Open(accounts->reception.user, accounts->reception.password) != nullptr);
    FR_login->e_pwd1->clear();
    FR_login->e_pwd2->clear();
    backToLoginFrame();

    // This entry is chosen but not logged in to, so its unreachable host does no harm. It shows
    // the third colour: green for the first database, yellow for a read-only one, light blue for
    // another writable one.
    FR_login->cb_logindb->setCurrentIndex(2);
    EXPECT_FALSE(F_Main->DbReadOnly);
    EXPECT_EQ(F_Main->gb_uzenetek->title(), caption);
    EXPECT_EQ(colour(), QColor(0xA6, 0xCA, 0xF0));
    FR_login->cb_logindb->setCurrentIndex(0);
    EXPECT_EQ(colour(), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(F_Main->DbHost, saved[0].Host);
    // Index 0 is selected again before the items go, so removing them does not touch the current
    // choice. The higher index goes first, since removing item 1 would move item 2 into its place.
    FR_login->cb_logindb->removeItem(2);
    FR_login->cb_logindb->removeItem(1);
    F_Main->Databases = saved;
}

TEST_F(LoginFrameTest, AfterALoginOnTheDemoClubTheModuleButtonsSwitchTheScreensAndEnterChainsTheEdits) {
    // Enter moves from the user name to the password and logs in from there.
    F_Main->activateWindow();
    FR_login->e_user->setFocus();
    typeInto(FR_login->e_user, accounts->reception.user);
    QTest::keyClick(FR_login->e_user, Qt::Key_Return);
    EXPECT_EQ(F_Main->focusWidget(), FR_login->e_pwd);
    // Something typed into the password change before the login does not survive it.
    FR_login->e_pwd1->setText(QStringLiteral("typed-before"));
    FR_login->e_pwd2->setText(QStringLiteral("typed-before"));
    typeInto(FR_login->e_pwd, accounts->reception.password);
    // Enter here does the work of F1, so the whole login has run by the time the events are
    // processed.
    QTest::keyClick(FR_login->e_pwd, Qt::Key_Return);
    processEvents();
    ASSERT_TRUE(F_Main->OperatorLoggedIn());
    EXPECT_TRUE(FR_login->e_pwd1->text().isEmpty());
    EXPECT_TRUE(FR_login->e_pwd2->text().isEmpty());
    // The focus must not land in the password change after a login, where the next Enter would
    // move towards changing the password.
    EXPECT_NE(F_Main->focusWidget(), FR_login->e_pwd1);
    EXPECT_NE(F_Main->focusWidget(), FR_login->e_pwd2);
    FR_login->e_pwd1->setFocus();
    QTest::keyClick(FR_login->e_pwd1, Qt::Key_Return);
    EXPECT_EQ(F_Main->focusWidget(), FR_login->e_pwd2);

    EXPECT_TRUE(modulesEnabled());
    F_Main->sb_sF2->click();
    processEvents();
    EXPECT_EQ(contentName(), QStringLiteral("FR_users"));
    EXPECT_EQ(buttonName(), QStringLiteral("FR_usersbutt"));
    // The keys are sent to the main window, so they have to work whichever screen is showing: here
    // from FR_users to FR_penztar and then to FR_pzaras.
    press(Qt::Key_F6, Qt::ShiftModifier, F_Main);
    EXPECT_EQ(contentName(), QStringLiteral("FR_penztar"));
    EXPECT_EQ(buttonName(), QStringLiteral("FR_penztarbutt"));
    press(Qt::Key_F1, Qt::ControlModifier, F_Main);
    EXPECT_EQ(contentName(), QStringLiteral("FR_pzaras"));
    // Leaves the session from a screen other than the login frame: the login frame comes back, the
    // connection closes and the module buttons go off.
    press(Qt::Key_Escape, Qt::ShiftModifier, F_Main);
    EXPECT_EQ(contentName(), QStringLiteral("FR_login"));
    EXPECT_FALSE(F_Main->DB->isOpen());
    EXPECT_TRUE(modulesDisabled());
}

TEST_F(LoginFrameTest, F5SavesTheVersionLogOnlyForTheMaintenanceLoginOrRoot) {
    const QString file = F_Main->VersionLogFile;
    writeFile(file, "1.1: first\n");
    F_Main->ShowFrames(FR_login, FR_loginbutt); // shown again: the frame loads the file
    processEvents();
    EXPECT_EQ(FR_login->re_vlog->toPlainText(), QStringLiteral("1.1: first\n"));

    typeLogin(accounts->reception);
    FR_login->re_vlog->setPlainText(QStringLiteral("edited"));
    // The editor accepts the text from any operator, but F5 must leave the file as it was for this
    // one.
    press(Qt::Key_F5, Qt::NoModifier, FR_login->re_vlog);
    EXPECT_EQ(readFile(file), QByteArray("1.1: first\n"));

    // Logs in over the reception's session without a logout first. The name is asserted, because
    // without it the save below would be tested for the wrong operator.
    typeLogin(QStringLiteral("root"), QString());
    ASSERT_EQ(F_Main->LoginName, QStringLiteral("root"));
    FR_login->re_vlog->setPlainText(QStringLiteral("edited"));
    press(Qt::Key_F5, Qt::NoModifier, FR_login->re_vlog);
    EXPECT_EQ(readFile(file), QByteArray("edited"));
    // The login frame loads this file whenever it is shown, so it must not stay behind for other
    // tests.
    QFile::remove(file);
}

TEST_F(LoginFrameTest, TheNameListAndTheProcessListWorkOnTheOperatorsConnection) {
    typeLogin(accounts->reception);
    // The quote and the backslash need escaping in the insert, the search and the delete alike;
    // the accented letters check the character set on the way there and back.
    const QString name = QStringLiteral("O'Brien\\ Ádám");
    const int before = countRows("kv_nevek");
    EXPECT_FALSE(F_Main->NameExists(name));
    F_Main->InsertName(name);
    // An empty name is skipped, so the count below rises by one and not by two.
    F_Main->InsertName(QString());
    EXPECT_EQ(countRows("kv_nevek"), before + 1);
    EXPECT_TRUE(F_Main->NameExists(name));
    // The beginning of a stored name is not a match: the search takes the name as a whole.
    EXPECT_FALSE(F_Main->NameExists(QStringLiteral("O'Brien")));
    F_Main->DeleteName(name);
    EXPECT_FALSE(F_Main->NameExists(name));
    EXPECT_EQ(countRows("kv_nevek"), before);

    // The list is read with the operator's own rights. The server shows an account its own
    // connections even without further privileges, so his row must be among them.
    EXPECT_TRUE(F_Main->ShowProcessList());
    // The list lands in the update screen's query.
    DataSet* list = SessionHooks().processListQuery ? SessionHooks().processListQuery() : F_Main->lastQ;
    bool own = false;
    for (int r = 0; r < list->recordCount(); ++r)
        own = own || list->valueAt(r, QStringLiteral("User")).toString() == accounts->reception.user;
    EXPECT_TRUE(own);

    backToLoginFrame();
    // After the logout there is no connection, and both calls answer false instead of raising an
    // error.
    EXPECT_FALSE(F_Main->NameExists(QStringLiteral("x")));
    EXPECT_FALSE(F_Main->ShowProcessList());
}

} // namespace
