/*
 * Gives login tests real database accounts and a main form set up like the demo workstation. The
 * accounts are created once per process on first use and dropped by a GoogleTest environment.
 * Before each test, the demo rows, the quick-login entries and the main form's fields are reset
 * through a root connection; afterwards the timers, login and fields are put back. The remaining
 * helpers drive the login frame with key events, and read the database and files to check the
 * outcome. Message boxes are answered automatically and collected in boxes, so a test can check
 * them without blocking.
 */
#include "loginenv.h"

#include "dbconnection.h"
#include "dialogs.h"
#include "login.h"
#include "main.h"
#include "msgbox.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <stdexcept>
#include <unistd.h>

namespace kvtest {

namespace {

// Makes an SQL string literal under MySQL's default escape rules: a\b'c becomes 'a\\b''c'.
QString quoted(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// The name goes in unescaped, so it must hold no quote or backslash; the generated names are
// letters and digits.
QString account(const QString& user) {
    return QStringLiteral("'%1'@'localhost'").arg(user);
}

// The quick-login entry of an account with its password stored as the program stores it.
QString quickLoginRow(const Account& a, int rightsAdmin) {
    // Deleting first leaves one entry per account however often this runs. Encryption goes through
    // the main form, so F_Main must exist by then.
    return QStringLiteral("DELETE FROM kv_quicklogin WHERE ql_name = %1;"
                          "INSERT INTO kv_quicklogin (ql_name, ql_pwd, ql_fingerid, ql_vonalkod, "
                          "ql_jogosultsagmod) VALUES (%1, %2, 0, %3, %4);")
        .arg(quoted(a.user), quoted(F_Main->lr.EncryptString(a.password)),
             quoted(QStringLiteral("BC-") + a.user))
        .arg(rightsAdmin);
}

} // namespace

// The object is never deleted, so references and Account addresses taken from it stay valid until
// the process ends.
LoginAccounts& LoginAccounts::get() {
    static LoginAccounts* accounts = new LoginAccounts();
    return *accounts;
}

LoginAccounts::LoginAccounts() {
    // The process id keeps test programs running side by side on one server apart: with pid 4711
    // the accounts are kvrec4711, kvman4711 and kvmnt4711.
    const int pid = getpid();
    reception = {QStringLiteral("kvrec%1").arg(pid), QStringLiteral("Rec-%1-jelszó").arg(pid)};
    manager = {QStringLiteral("kvman%1").arg(pid), QStringLiteral("Man-%1-pw").arg(pid)};
    maintainer = {QStringLiteral("kvmnt%1").arg(pid), QStringLiteral("Mnt-%1-pw").arg(pid)};
    const QString db = TestDb::get().name();
    QString script, drop;
    for (const Account* a : {&reception, &manager, &maintainer}) {
        drop += QStringLiteral("DROP USER IF EXISTS %1;").arg(account(a->user));
        // An account left by an earlier process with the same id would make CREATE USER fail,
        // hence the drop before it.
        script += QStringLiteral("DROP USER IF EXISTS %1; CREATE USER %1 IDENTIFIED BY %2;")
                      .arg(account(a->user), quoted(a->password));
    }
    // The grants of the demo's operators; the maintainer may change the schema.
    for (const Account* a : {&reception, &manager})
        script +=
            QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE TEMPORARY TABLES, LOCK TABLES, "
                           "EXECUTE ON `%1`.* TO %2;")
                .arg(db, account(a->user));
    script += QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO %2;").arg(db, account(maintainer.user));
    QString out;
    if (!TestDb::get().runScript(script, &out, QStringLiteral("mysql")))
        throw std::runtime_error("cannot create the login test accounts: " + out.toStdString());
    struct DropAccounts : ::testing::Environment {
        QString script;
        void TearDown() override { TestDb::get().runScript(script, nullptr, QStringLiteral("mysql")); }
    };
    auto env = new DropAccounts;
    // GoogleTest owns the registered environment and deletes it, so it is allocated here and not
    // freed.
    env->script = drop;
    ::testing::AddGlobalTestEnvironment(env);
}

void LoginAccounts::resetPassword(const Account& a) const {
    // Rights are decided by address, not by name: pass a member of this object, because a copy of
    // manager would get 0. Server password and quick-login entry are both rewritten from the same
    // Account, so they agree.
    const int rights = &a == &manager || &a == &maintainer ? 1 : 0;
    MainFormEnv::sql(
        QStringLiteral("ALTER USER %1 IDENTIFIED BY %2;").arg(account(a.user), quoted(a.password)) +
        quickLoginRow(a, rights));
}

void LoginTest::SetUp() {
    MainFormTest::SetUp();
    accounts = &LoginAccounts::get();
    root = OpenRoot();

    // The demo club as scripts/run loads it, the operators' quick-login entries, empty log tables.
    QString script =
        QStringLiteral("DELETE FROM kv_pzaras; DELETE FROM kv_penztarak; DELETE FROM kv_raktarak; "
                       "DELETE FROM kv_klubid; DELETE FROM kv_login_log; DELETE FROM kv_date_log;");
    QFile demo(SourceDir() + QStringLiteral("/db/demo/01_demo_club.sql"));
    if (!demo.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read db/demo/01_demo_club.sql");
    // The demo script follows the deletes in one script, so its rows go into emptied tables.
    script += QString::fromUtf8(demo.readAll());
    script += quickLoginRow(accounts->reception, 0) + quickLoginRow(accounts->manager, 1) +
              quickLoginRow(accounts->maintainer, 1);
    rootSql(script);

    // The workstation of the demo (what scripts/run writes into its ini file).
    F_Main->RegisterId = 1;
    F_Main->RegisterName = QStringLiteral("Recepció pénztár");
    F_Main->StoreId = 1;
    F_Main->StoreName = QStringLiteral("Büfé raktár");
    F_Main->ClubId = 1;
    F_Main->ClubName = QStringLiteral("Kelvorat Demo Klub");
    F_Main->BuffetMode = false;
    F_Main->DbHost = TestDb::get().entry();
    F_Main->DbReadOnly = false;
    F_Main->UpgradeLockSeconds = 60;
    QDir(homeFile(QStringLiteral("update"))).removeRecursively();

    // The shutdown test of the main form detaches the lost-connection handler; attached again as the
    // main form's constructor attaches it.
    QObject::disconnect(F_Main->DB, &DbConnection::connectionLost, F_Main, nullptr);
    // The disconnect before this removes every link of the signal to the main form, so repeated
    // SetUp calls don't stack handlers and one lost connection gives one call.
    QObject::connect(F_Main->DB, &DbConnection::connectionLost, F_Main, [] { F_Main->DBLostConnectError(); });

    F_Main->ShowFrames(FR_login, FR_loginbutt);
    processEvents();
    for (QLineEdit* e : {FR_login->e_user, FR_login->e_pwd, FR_login->e_pwd1, FR_login->e_pwd2})
        e->clear();
    m_boxHandler = std::make_unique<Dialogs::ScopedHandler>([this](const Dialogs::Request& r) {
        // Clicking OK may bring up a further message in the same box, so the loop records and
        // presses again while it is visible. The limit of 10 ends the loop if the box never
        // closes.
        for (int presses = 0; r.dialog == f_msg && f_msg->isVisible() && presses < 10; ++presses) {
            boxes << f_msg->windowTitle() + QLatin1Char('|') + f_msg->m_msg->toPlainText();
            f_msg->bb_ok->click();
        }
        return true;
    });
    env->resetMessageLine();
}

void LoginTest::TearDown() {
    // The handler's lambda captures this, so it goes before the fixture does.
    m_boxHandler.reset();
    // Both timers stop before events are processed below, so neither fires into a half-reset form.
    F_Main->db_reconn->stop();
    F_Main->kv_timer->stop();
    env->logout();
    F_Main->DisableModuleButtons();
    F_Main->RightsAdmin = false;
    F_Main->BuffetMode = false;
    F_Main->DbReadOnly = false;
    F_Main->DB->setReadOnly(false);
    F_Main->RegisterId = F_Main->StoreId = F_Main->ClubId = 0;
    F_Main->RegisterName.clear();
    F_Main->StoreName.clear();
    F_Main->ClubName.clear();
    F_Main->ShowFrames(FR_login, FR_loginbutt);
    processEvents();
    QDir(homeFile(QStringLiteral("update"))).removeRecursively();
}

void LoginTest::typeInto(QWidget* control, const QString& text) {
    for (const QChar c : text) {
        // Only ASCII letters and digits get a real key code: 'a' gives Key_A, while 'ó' in the
        // reception password gives Key_unknown. The character itself travels as the event's text,
        // which also keeps its case.
        const Qt::Key key =
            c.unicode() < 128 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, control, key, QString(c), Qt::NoModifier);
    }
}

void LoginTest::typeLogin(const QString& user, const QString& password) {
    FR_login->e_user->clear();
    FR_login->e_pwd->clear();
    typeInto(FR_login->e_user, user);
    typeInto(FR_login->e_pwd, password);
    // F1 submits the form, so both fields must be filled before it.
    press(Qt::Key_F1, Qt::NoModifier, FR_login->e_pwd);
}

void LoginTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget* to) {
    QTest::keyClick(to ? to : FR_login->e_pwd, key, modifiers);
    processEvents();
}

QString LoginTest::text(const char* key) {
    return F_Main->GetLngText(QString::fromLatin1(key));
}

// Returns the first column of the first row. A failed query or an empty result fails the test and
// gives an invalid QVariant; an SQL NULL is returned without a failure.
QVariant LoginTest::scalar(const QString& select) const {
    QSqlQuery* q = nullptr;
    QString error;
    if (!root->run(Sql(select), &q, &error) || !q->next()) {
        ADD_FAILURE() << "no value: " << select.toStdString() << " " << error.toStdString();
        return QVariant();
    }
    return q->value(0);
}

// Each row becomes one text, with NULL shown as empty: (1, NULL, 'x') gives "1||x". A failed query
// also returns an empty list, but marks the test as failed.
QStringList LoginTest::rows(const QString& select) const {
    QSqlQuery* q = nullptr;
    QString error;
    QStringList out;
    if (!root->run(Sql(select), &q, &error)) {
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

QString LoginTest::homeFile(const QString& relative) const {
    return QDir(F_Main->ExeDir).filePath(relative);
}

void LoginTest::writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(bytes);
}

// A missing file and an empty one both give an empty array, so check existence separately where it
// matters.
QByteArray LoginTest::readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace kvtest
