// The administrator's SQL console driven from the keyboard: typed SQL, the result lines, the table
// keys, scripts, message texts and the language tools; and that it serves the maintenance login alone,
// with the operator's rights on its buttons.

#include "adminfixture.h"

#include "admin.h"
#include "dbgrid.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace {

using Rows = QList<std::pair<int, QString>>;

// A statement goes from the memo mQ into the history lb_cmds and its rows into the data set adminQ
// behind the grid; some keys also write the rows as text into m_datas. The tests type into the
// memo or choose a table in lb_tables, press a key, and then compare these places with the message
// line and the database.
class ConsoleTest : public AdminTest {
protected:
    // The memo, history and result lines are emptied before the console is shown, so that the
    // tests can compare their whole content and not just what was added.
    void SetUp() override {
        AdminTest::SetUp();
        FR_admin->lb_cmds->clear();
        FR_admin->mQ->clear();
        FR_admin->m_datas->clear();
        showConsole();
        env->resetMessageLine();
    }

    void showConsole() {
        key(Qt::Key_F1, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(F_Main->ContentFrame, FR_admin);
        ASSERT_EQ(F_Main->ButtonFrame, FR_adminbutt);
    }
    // Types the SQL into the memo as it stands (replacing what it held).
    static void type(const QString& sql) {
        // Sent key by key, so the text passes through the memo's own key handling as an operator's
        // typing does.
        FR_admin->mQ->clear();
        FR_admin->mQ->setFocus();
        QTest::keyClicks(FR_admin->mQ, sql);
    }
    static void ctrlEnter() {
        // Sent to the memo itself, because Ctrl+Enter belongs to it, unlike the function keys.
        QTest::keyClick(FR_admin->mQ, Qt::Key_Return, Qt::ControlModifier);
        kvtest::processEvents();
    }
    static QStringList history() {
        QStringList out;
        for (int i = 0; i < FR_admin->lb_cmds->count(); ++i)
            out << FR_admin->lb_cmds->item(i)->text();
        return out;
    }
    // Splitting an empty text would give one empty line, so no text is returned as an empty list.
    static QStringList lines() {
        const QString t = FR_admin->m_datas->toPlainText();
        return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
    }
    static void chooseTable(const QString& name) {
        const QList<QListWidgetItem*> found = FR_admin->lb_tables->findItems(name, Qt::MatchExactly);
        // Guards the first() below, which must not be called on an empty list, and shows that the
        // server listed the name exactly once.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        FR_admin->lb_tables->setCurrentItem(found.first());
    }
    // The message of a statement that succeeded: level 1 with a fixed text.
    static Rows ok() { return {{1, QStringLiteral("Parancs OK!")}}; }
};

TEST_F(ConsoleTest, CtrlEnterRunsTheMemoAndKeepsItInTheHistoryAlsoWhenItFails) {
    type(QStringLiteral("select 1"));
    QTest::keyClick(FR_admin->mQ, Qt::Key_Return);
    EXPECT_EQ(FR_admin->mQ->toPlainText(), QStringLiteral("select 1\n")); // Enter alone: a new line
    EXPECT_TRUE(history().isEmpty());

    // The blanks at both ends are typed on purpose: the history must hold the statement without
    // them.
    type(
        QStringLiteral("  select u_id, u_vezeteknev from kv_users where u_id < 0 union select 7, 'seven'  "));
    FR_admin->m_datas->setPlainText(QStringLiteral("kept"));
    ctrlEnter();
    EXPECT_EQ(history(),
              QStringList{"select u_id, u_vezeteknev from kv_users where u_id < 0 union select 7, 'seven'"});
    EXPECT_EQ(messages(), ok());
    // The first select finds no user below 0 and the union adds one literal row, so one row with
    // two columns is expected.
    EXPECT_EQ(FR_admin->adminQ->recordCount(), 1);
    EXPECT_EQ(FR_admin->DBGrid1->dataModel()->columnCount(), 2);
    EXPECT_EQ(lines(), QStringList{"kept"}); // Ctrl+Enter leaves the result lines alone

    env->resetMessageLine();
    type(QStringLiteral("select * from no_such_table"));
    ctrlEnter();
    // A failed command is kept as well, so it can be fetched back from the history and corrected.
    EXPECT_EQ(history().constLast(), QStringLiteral("select * from no_such_table"));
    ASSERT_EQ(messages().size(), 1);
    // Errors of the server come with level 3 and carry its own text, which names the table.
    EXPECT_EQ(messages()[0].first, 3);
    EXPECT_TRUE(messages()[0].second.contains(QStringLiteral("no_such_table")));
}

TEST_F(ConsoleTest, F5WritesTheResultLinesOnlyBelowAHundredRows) {
    struct Case {
        int rows;
        bool written;
    };
    // 99 and 100 stand on the two sides of the limit; 0 stands for a statement that has no result
    // set.
    for (const Case c : {Case{99, true}, Case{100, false}, Case{0, true}}) {
        SCOPED_TRACE(c.rows);
        FR_admin->m_datas->setPlainText(QStringLiteral("before"));
        env->resetMessageLine();
        type(c.rows ? QStringLiteral("select seq * 2 from seq_1_to_%1").arg(c.rows)
                    : QStringLiteral("update kv_lng_text set lt_text = lt_text where 1 = 0"));
        key(Qt::Key_F5);
        EXPECT_EQ(messages(), ok());
        QStringList expected;
        for (int i = 1; i <= c.rows; ++i)
            expected << QString::number(i * 2);
        // Below the limit the old lines are replaced, with nothing in the case of the update; at
        // 100 rows the earlier text stays.
        EXPECT_EQ(lines(), c.written ? expected : QStringList{"before"});
        if (c.rows)
            EXPECT_EQ(FR_admin->adminQ->recordCount(), c.rows); // the grid has every row
    }
    // A failure stops before the lines.
    FR_admin->m_datas->setPlainText(QStringLiteral("before"));
    env->resetMessageLine();
    // An unknown column makes the statement fail, so the old lines stay and the only message is
    // the error.
    type(QStringLiteral("select nothing_here"));
    key(Qt::Key_F5);
    EXPECT_EQ(lines(), QStringList{"before"});
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(ConsoleTest, F12ByClickChecksEveryListedTableAndItsKeyDoesNothing) {
    const QString db = kvtest::TestDb::get().name();
    const QString three = db + QStringLiteral("_three");
    // A database of its own makes the list short and known, and one MyISAM table shows that the
    // check is not tied to InnoDB. It is dropped first in case an earlier run left it behind.
    exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`; CREATE TABLE `%1`.t_a (x INT); "
                        "CREATE TABLE `%1`.t_b (x INT) ENGINE=MyISAM; CREATE TABLE `%1`.t_c (x INT);")
             .arg(three));
    // The change of database is typed into the console, because the table list follows the current
    // database of the connection that the console uses.
    type(QStringLiteral("use `%1`").arg(three));
    ctrlEnter();
    showConsole(); // shown again: the tables listed again
    EXPECT_EQ(FR_admin->lb_tables->count(), 3);

    FR_admin->m_datas->setPlainText(QStringLiteral("before"));
    // The F12 key must leave the lines alone; only a click on its button runs the check.
    key(Qt::Key_F12);
    EXPECT_EQ(lines(), QStringList{"before"});
    QTest::mouseClick(FR_adminbutt->sb_admin_12, Qt::LeftButton);
    // Each line is one row of CHECK TABLE with its four columns joined by semicolons: table,
    // operation, message type and message text.
    EXPECT_EQ(lines(), (QStringList{three + ".t_a;check;status;OK", three + ".t_b;check;status;OK",
                                    three + ".t_c;check;status;OK"}));

    // Back to the test's database before the other is dropped, since dropping the current one
    // would leave the session without a default database.
    type(QStringLiteral("use `%1`").arg(db));
    ctrlEnter();
    exec(QStringLiteral("DROP DATABASE `%1`").arg(three));
}

TEST_F(ConsoleTest, MessageTextsAreStoredExactlyAsTypedAndNeedEveryField) {
    TFR_admin* s = FR_admin;
    EXPECT_EQ(s->e_lng->text(), QStringLiteral("hu"));
    // The process id keeps the message code apart from the real codes and from those of a run
    // going on at the same time.
    const QString key6 = QStringLiteral("kvt%1").arg(QCoreApplication::applicationPid());
    s->e_lngcode->setText(key6);
    // An apostrophe, a semicolon, double quotes and backslashes, the last one at the very end:
    // each would break or change a statement that the text was pasted into.
    s->e_text->setText(QStringLiteral("Ne'm; \"idéz\" C:\\mappa\\"));
    this->key(Qt::Key_F6);
    EXPECT_EQ(messages(), ok());
    EXPECT_EQ(value(QStringLiteral("select lt_text from kv_lng_text where lt_lngcode = 'hu' and lt_code = ?"),
                    {key6}),
              QStringLiteral("Ne'm; \"idéz\" C:\\mappa\\"));

    env->resetMessageLine();
    s->e_text->setText(QStringLiteral("it's \\ changed"));
    this->key(Qt::Key_F7);
    EXPECT_EQ(messages(), ok());
    EXPECT_EQ(value(QStringLiteral("select lt_text from kv_lng_text where lt_lngcode = 'hu' and lt_code = ?"),
                    {key6}),
              QStringLiteral("it's \\ changed"));

    // Each field is emptied in turn and both keys are tried on it; the text is put back
    // afterwards, so exactly one field is missing in every case.
    for (QLineEdit* empty : {s->e_lng, s->e_lngcode, s->e_text}) {
        const QString kept = empty->text();
        empty->clear();
        for (Qt::Key k : {Qt::Key_F6, Qt::Key_F7}) {
            env->resetMessageLine();
            this->key(k);
            EXPECT_EQ(messages(), (Rows{{0, QStringLiteral("Minden mezőt ki kell tölteni!")}}));
        }
        empty->setText(kept);
    }
    // Still the single row of the first F6: none of the refused keys inserted another.
    EXPECT_EQ(value(QStringLiteral("select count(*) from kv_lng_text where lt_code = ?"), {key6}),
              QStringLiteral("1"));
    exec(QStringLiteral("DELETE FROM kv_lng_text WHERE lt_code = '%1'").arg(key6));
}

TEST_F(ConsoleTest, TableKeysActOnlyOnATableThatTheServerListed) {
    // Nothing chosen: nothing runs and nothing is said.
    FR_admin->lb_tables->setCurrentItem(nullptr);
    for (Qt::Key k : {Qt::Key_F9, Qt::Key_F10, Qt::Key_F11})
        key(k);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(messages().isEmpty());

    chooseTable(QStringLiteral("kv_irattar"));
    // These two rows show at the end that the table was not dropped or emptied by any of the keys.
    exec(QStringLiteral("DELETE FROM kv_irattar; INSERT INTO kv_irattar (it_utvonal, it_megnevezes) VALUES "
                        "('/a', 'A'), ('/b', 'B')"));
    key(Qt::Key_F10);
    key(Qt::Key_F11);
    // F10 and F11 run statements that go into the history, with the table name in backticks.
    EXPECT_EQ(history(), (QStringList{"select * from `kv_irattar`", "show columns from `kv_irattar`"}));
    // The lines of F11 replace those of F10 and hold only the column names out of what SHOW
    // COLUMNS returns.
    EXPECT_EQ(lines(), (QStringList{"it_id", "it_utvonal", "it_megnevezes"}));
    key(Qt::Key_F9);
    EXPECT_EQ(history().size(), 2); // REPAIR TABLE leaves the history
    EXPECT_EQ(messages(), (Rows{{1, "Parancs OK!"}, {1, "Parancs OK!"}, {1, "Parancs OK!"}}));
    // Column 2 of the REPAIR TABLE result is the message type; the statement itself succeeds, so
    // the message line says OK although nothing was repaired.
    EXPECT_EQ(FR_admin->adminQ->value(2).toString(), QStringLiteral("note")); // InnoDB: no repair

    // A name the server did not list runs nowhere.
    FR_admin->lb_tables->addItem(QStringLiteral("kv_irattar`; drop table kv_irattar; --"));
    // The added item closes the backtick and appends a statement of its own. It is in the list
    // widget but was never listed by the server, and the keys must go by the latter.
    FR_admin->lb_tables->setCurrentRow(FR_admin->lb_tables->count() - 1);
    for (Qt::Key k : {Qt::Key_F9, Qt::Key_F10, Qt::Key_F11})
        key(k);
    EXPECT_EQ(history().size(), 2);
    // Both rows are still there, so the appended drop never reached the server.
    EXPECT_EQ(value(QStringLiteral("select count(*) from kv_irattar")), QStringLiteral("2"));
    exec(QStringLiteral("DELETE FROM kv_irattar"));
}

TEST_F(ConsoleTest, AScriptRunsStatementByStatementToItsFirstError) {
    const QString key6 = QStringLiteral("kvs%1").arg(QCoreApplication::applicationPid());
    // The first text and the comment contain semicolons that must not split the script. The fourth
    // part, the insert into a missing table, fails, and the last one would leave a row behind if
    // the script went on.
    FR_admin->mQ->setPlainText(QStringLiteral("insert into kv_lng_text (lt_lngcode, lt_code, lt_text) values "
                                              "('hu', '%1a', 'one; two');\n"
                                              "-- a comment; with a semicolon\n"
                                              "insert into kv_lng_text values ('hu', '%1b', 'it''s');\n"
                                              "insert into no_such_table values (1);\n"
                                              "insert into kv_lng_text values ('hu', '%1c', 'never')")
                                   .arg(key6));
    key(Qt::Key_F8);
    // The error comes up as a dialog, a single one, which shows that the script stopped there.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("no_such_table")));
    // What ran before the error stays stored, as the script is not undone as a whole; the row
    // ending in c is absent because its statement never ran.
    EXPECT_EQ(
        rows(QStringLiteral("select concat(lt_code, '=', lt_text) from kv_lng_text where lt_code like ? "
                            "order by lt_code"),
             {key6 + QLatin1Char('%')}),
        (QStringList{key6 + "a=one; two", key6 + "b=it's"}));
    // A script leaves neither an entry in the history nor a word on the message line.
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(messages().isEmpty());
    exec(QStringLiteral("DELETE FROM kv_lng_text WHERE lt_code LIKE '%1%'").arg(key6));
}

TEST_F(ConsoleTest, ATypedAccountStatementKeepsItsPasswordOutOfTheLogs) {
    const QString account = login("pw");
    // The doubled apostrophe belongs to the password, so the literal ends only after the q and not
    // at the first quote inside it.
    const QString statement =
        QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'Titok-9x''q'").arg(account);
    type(statement);
    ctrlEnter();
    EXPECT_EQ(messages(), ok());
    // The account exists, so the password is masked in what is logged and the statement itself
    // reaches the server.
    EXPECT_EQ(value(QStringLiteral("select count(*) from mysql.user where User = ?"), {account}),
              QStringLiteral("1"));
    // The second run is there to produce a failure, since the error log and the error message are
    // further places where the statement could appear.
    ctrlEnter(); // again: the account is there, the server refuses it
    EXPECT_EQ(messages().constLast().first, 3);
    QFile dbErrors(F_Main->DbErrorLogFile);
    ASSERT_TRUE(dbErrors.open(QIODevice::ReadOnly));
    const QString errors = QString::fromUtf8(dbErrors.readAll());
    // The account's name proves that the failure was logged; without this the search for the
    // password could succeed on an empty file.
    EXPECT_TRUE(errors.contains(account));
    const QString log = env->readLog();
    EXPECT_TRUE(log.contains(QStringLiteral("IDENTIFIED BY '***'")));
    // All four places are searched: the program's log, the error log, the message of the success
    // and that of the failure.
    for (const QString& text : {log, errors, messages()[0].second, messages().constLast().second})
        EXPECT_FALSE(text.contains(QStringLiteral("Titok"))) << text.toStdString();
}

TEST_F(ConsoleTest, NothingRunsForAnotherOperatorNorThroughADisabledButton) {
    const QString key6 = QStringLiteral("kvd%1").arg(QCoreApplication::applicationPid());
    // All that F6 and the memo need is filled in first, so each of them would leave a row if it
    // ran.
    FR_admin->e_lngcode->setText(key6);
    FR_admin->e_text->setText(QStringLiteral("x"));
    chooseTable(QStringLiteral("kv_irattar"));
    FR_admin->lb_tables->setCurrentRow(0);
    type(QStringLiteral("insert into kv_lng_text values ('hu', '%1', 'typed')").arg(key6));
    const QString memo = FR_admin->mQ->toPlainText();
    const QList<QPushButton*> module = F_Main->ModuleButtons();
    // Disabled beforehand, because F4 would enable them again and so give itself away.
    F_Main->DisableModuleButtons();
    // Looks at every trace a key could leave: history, messages, result lines, dialogs, the memo,
    // the module buttons and the table. It is used for both halves of the test.
    auto nothingHappened = [&] {
        EXPECT_TRUE(history().isEmpty());
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(lines().isEmpty());
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_EQ(FR_admin->mQ->toPlainText(), memo);
        EXPECT_FALSE(module.first()->isEnabled());
        EXPECT_EQ(value(QStringLiteral("select count(*) from kv_lng_text where lt_code = ?"), {key6}),
                  QStringLiteral("0"));
    };

    // The console left on view after another operator logged in.
    env->loginAsOperator();
    // The console stays on view through the change of login, so its keys and buttons have to check
    // the operator each time.
    ASSERT_FALSE(F_Main->AdministrationAllowed());
    env->resetMessageLine();
    ctrlEnter();
    // Every function key is tried, and so are the button, Ctrl+Enter and the double clicks, as
    // each is a separate way into the console.
    for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
        key(Qt::Key(k));
    QTest::mouseClick(FR_adminbutt->sb_admin_12, Qt::LeftButton);
    // The history is empty here, so its signal carries a null item.
    for (QListWidget* list : {FR_admin->lb_tables, FR_admin->lb_cmds})
        emit list->itemDoubleClicked(list->currentItem());
    nothingHappened();

    // Root again, with the rights taking the buttons of F5, F6 and F12.
    env->loginAsRoot();
    env->resetMessageLine();
    // The login would allow the console now, so only the disabled buttons can hold these functions
    // back.
    for (QPushButton* b : {FR_adminbutt->sb_admin_5, FR_adminbutt->sb_admin_6, FR_adminbutt->sb_admin_12})
        SetRightsDisabled(b, true);
    key(Qt::Key_F5);
    key(Qt::Key_F6);
    FR_adminbutt->sb_admin_12->click();
    // Qt's click() does nothing on a disabled button, so the signal is also emitted directly to
    // reach the code behind it.
    emit FR_adminbutt->sb_admin_12->clicked();
    for (QPushButton* b : {FR_adminbutt->sb_admin_5, FR_adminbutt->sb_admin_6, FR_adminbutt->sb_admin_12})
        SetRightsDisabled(b, false);
    // The buttons are usable again by now, but nothing that was asked for while they were disabled
    // may have run, not even late.
    nothingHappened();
}

TEST_F(ConsoleTest, DoubleClicksCopyATableNameOrAnEarlierCommandIntoTheMemo) {
    type(QStringLiteral("select * from"));
    chooseTable(QStringLiteral("kv_irattar"));
    // Done twice to show that a table name is appended on a line of its own and does not replace
    // the memo.
    for (int i = 0; i < 2; ++i)
        emit FR_admin->lb_tables->itemDoubleClicked(FR_admin->lb_tables->currentItem());
    EXPECT_EQ(FR_admin->mQ->toPlainText(), QStringLiteral("select * from\nkv_irattar\nkv_irattar"));

    type(QStringLiteral("select 2"));
    ctrlEnter();
    type(QStringLiteral("select 3"));
    ctrlEnter();
    // Row 0 is the oldest command. Unlike a table name it replaces the memo, so "select 3" is
    // gone.
    FR_admin->lb_cmds->setCurrentRow(0);
    emit FR_admin->lb_cmds->itemDoubleClicked(FR_admin->lb_cmds->currentItem());
    EXPECT_EQ(FR_admin->mQ->toPlainText(), QStringLiteral("select 2"));
}

TEST_F(ConsoleTest, LanguageToolsWorkOnTheCurrentLanguage) {
    const QString kept = F_Main->LanguageCode;
    // A made-up code, so the rows written under it can be counted and deleted without touching a
    // real language.
    F_Main->LanguageCode = QStringLiteral("XX");
    key(Qt::Key_F1);
    // F1 writes one row for each control that CollectLanguageControls returns.
    EXPECT_EQ(value(QStringLiteral("select count(*) from kv_lng where l_lngcode = 'XX'")),
              QString::number(TF_Main::CollectLanguageControls().size()));
    EXPECT_EQ(value(QStringLiteral("select count(*) from kv_lng where l_lngcode = 'XX' and l_component = "
                                   "'sb_admin_12' and l_caption = 'F12 - Check all table'")),
              QStringLiteral("1"));
    // The exported rows are removed, and a text is stored that the program has not loaded yet.
    exec(QStringLiteral("DELETE FROM kv_lng WHERE l_lngcode = 'XX'; "
                        "INSERT INTO kv_lng_text VALUES ('XX', 'kvtx', 'loaded')"));
    key(Qt::Key_F3);
    // The text is found only because F3 read the table again for the current language.
    EXPECT_EQ(F_Main->GetLngText(QStringLiteral("kvtx")), QStringLiteral("loaded"));
    F_Main->LanguageCode = kept;
    // F3 replaced the texts in memory, so setting the code back is not enough: the original
    // language is loaded again for the tests that follow.
    F_Main->LoadMessageTexts(kept);
    exec(QStringLiteral("DELETE FROM kv_lng_text WHERE lt_lngcode = 'XX'"));

    // Disabled first, so that the enabled state afterwards can only come from F4.
    F_Main->DisableModuleButtons();
    key(Qt::Key_F4);
    for (QPushButton* b : F_Main->ModuleButtons())
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // One message for each tool, in the order F1, F3, F4.
    EXPECT_EQ(messages(), (Rows{{1, "Exporting!"}, {1, "Loading!"}, {1, "Enabling!"}}));
}

// Checks the splitter alone, without the console or a database. A statement keeps its inner
// comments and loses only the blanks around it and its closing semicolon.
TEST(SqlScript, SplitsAtSemicolonsOutsideQuotesAndComments) {
    struct Case {
        const char* script;
        QStringList statements;
    };
    const Case cases[] = {
        {"select 1; select 2", {"select 1", "select 2"}},
        {"select 'a;b'; select \"c;d\"; select `e;f`", {"select 'a;b'", "select \"c;d\"", "select `e;f`"}},
        {"select 'it''s;' ; select 'x\\';y'", {"select 'it''s;'", "select 'x\\';y'"}},
        {"select 1 -- no; split\n; select 2 # nor; here\n",
         {"select 1 -- no; split", "select 2 # nor; here"}},
        {"select 1 /* a ; b */ + 1;", {"select 1 /* a ; b */ + 1"}},
        {"select 1--2;", {"select 1--2"}},
        {" ; -- only a comment\n ;\n\n", {}},
        {"/*!40101 set names utf8 */;", {"/*!40101 set names utf8 */"}},
        {"select 'unclosed;", {"select 'unclosed;"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitSqlScript(QString::fromUtf8(c.script)), c.statements) << c.script;
}

} // namespace
