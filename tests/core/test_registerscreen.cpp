// The register-screen base on a register of a test table: list, show current, new, save with the
// required edits, delete after the question and the delete guard.

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "login.h"
#include "main.h"
#include "mainformenv.h"
#include "registerscreen.h"
#include "sqlhelpers.h"
#include "testdb.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using kvtest::MainFormEnv;
using kvtest::processEvents;

namespace {

// Runs a register screen through the main form's function keys against a small table, and checks
// the edits, the message line and the rows in the database. The screen class only describes its
// table, edits, message keys and guard tables in a layout; listing, saving and deleting come from
// its base, reached through the buttons of a second frame that holds a pointer to the screen. The
// fixture rebuilds the tables and logs in before it creates and shows both frames. What was stored
// is read back separately from the screen's own query, so a row shown but not written would be
// noticed.
class TFR_tesztreg : public TRegisterFrame {
public:
    QLineEdit *e_id, *e_name, *e_code;
    QCheckBox* cb_active;
    TFR_tesztreg() : TRegisterFrame("TFR_tesztreg", "FR_tesztreg") {
        query->setObjectName(QStringLiteral("regQ"));
        grid->setObjectName(QStringLiteral("dbg_reg"));
        SetControlClass(grid, "TDBGrid");
        grid->setGeometry(10, 200, 650, 400);
        // The edits have to exist before the layout is filled, because the layout takes their
        // pointers.
        e_id = Edit(this, "e_id", QRect(10, 40, 60, 24));
        e_id->setReadOnly(true);
        e_name = Edit(this, "e_name", QRect(10, 70, 200, 24));
        e_code = Edit(this, "e_code", QRect(10, 100, 100, 24));
        cb_active = CheckBox(this, "cb_active", QStringLiteral("Aktív"), QRect(10, 130, 100, 24));
        RegisterLayout layout;
        layout.table = QStringLiteral("kvt_reg");
        layout.keyColumn = QStringLiteral("r_id");
        layout.orderBy = QStringLiteral("r_name");
        layout.idEdit = e_id;
        // Each entry ties a column to its control and kind. The last member is the message key for
        // a required edit that is empty; an empty key leaves the field optional, so a save without
        // a code passes.
        layout.fields = {
            {QStringLiteral("r_name"), e_name, RegisterField::Text, QStringLiteral("reg_noname")},
            {QStringLiteral("r_code"), e_code, RegisterField::Integer, QString()},
            {QStringLiteral("r_active"), cb_active, RegisterField::Flag, QString()}};
        layout.savedKey = QStringLiteral("reg_saved");
        layout.deletedKey = QStringLiteral("reg_deleted");
        layout.confirmKey = QStringLiteral("reg_delete");
        // The order matters: when both tables hold references, the refusal names the first one
        // listed here.
        layout.guards = {{QStringLiteral("kvt_regref1"), QStringLiteral("rr_reg")},
                         {QStringLiteral("kvt_regref2"), QStringLiteral("rq_reg")}};
        SetRegister(layout);
    }
};

class TFR_tesztregbutt : public TButtonFrameBase {
public:
    // The numbers 2, 4 and 8 match the function keys that the tests send for save, new and delete.
    TFR_tesztregbutt(TFR_tesztreg* screen) : TButtonFrameBase("TFR_tesztregbutt", "FR_tesztregbutt") {
        CreateGroup("gb_tesztreg", QStringLiteral("[ Teszt műveletek ]"));
        AddSaveButton(this, screen, 2, "sb_reg2", QStringLiteral("F2 - Mentés"));
        AddNewButton(this, screen, 4, "sb_reg4", QStringLiteral("F4 - Új"));
        AddDeleteButton(this, screen, 8, "sb_reg8", QStringLiteral("F8 - Törlés"));
    }
};

class RegisterScreenTest : public kvtest::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // Dropping first gives each test the same two rows with fixed ids, whatever an earlier
        // test left. The names are chosen so that name order (Anna, Béla) differs from id order
        // (1, 2). The escaped underscore in the LIKE pattern is literal: reg_saved is removed,
        // while a code such as region would stay.
        MainFormEnv::sql(QStringLiteral(
            "DROP TABLE IF EXISTS kvt_regref1, kvt_regref2, kvt_reg;"
            "CREATE TABLE kvt_reg (r_id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, r_name VARCHAR(50) NOT "
            "NULL, "
            "r_code INT NOT NULL DEFAULT 0, r_active TINYINT NOT NULL DEFAULT 0) ENGINE=InnoDB;"
            "CREATE TABLE kvt_regref1 (rr_id INT AUTO_INCREMENT PRIMARY KEY, rr_reg INT) ENGINE=InnoDB;"
            "CREATE TABLE kvt_regref2 (rq_id INT AUTO_INCREMENT PRIMARY KEY, rq_reg INT) ENGINE=InnoDB;"
            "INSERT INTO kvt_reg (r_id, r_name, r_code, r_active) VALUES (1, 'Béla', 5, 1), (2, 'Anna', 7, "
            "0);"
            "DELETE FROM kv_lng_text WHERE lt_code LIKE 'reg\\_%';"
            "INSERT INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES ('HU', 'reg_noname', 'Adja meg a "
            "nevet!'),"
            "('HU', 'reg_saved', 'Mentve.'), ('HU', 'reg_deleted', 'Törölve.'), ('HU', 'reg_delete', "
            "'Törli?');"));
        env->loginAsOperator();
        // Has to follow the insert above, so that the new reg_ texts are among those loaded.
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        screen = std::make_unique<TFR_tesztreg>();
        buttons = std::make_unique<TFR_tesztregbutt>(screen.get());
        screen->setParent(F_Main);
        buttons->setParent(F_Main);
        F_Main->ShowFrames(screen.get(), buttons.get());
        processEvents();
        // Clears what login and showing the frames may have reported, since a test compares the
        // whole message list and not just its last entry.
        env->resetMessageLine();
    }
    void TearDown() override {
        // The login frames replace the test's own before the fixture's members are destroyed, so
        // the main form is not left showing deleted frames.
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        processEvents();
        env->logout();
    }
    void key(Qt::Key k) {
        // Only the release is sent, and to the main form rather than to an edit, so the key
        // reaches the button through the form.
        QTest::keyRelease(F_Main, k);
        processEvents();
    }
    QString text(const char* key) const { return F_Main->GetLngText(QString::fromLatin1(key)); }
    // Reads the table over its own connection, ordered by id, so a newly inserted row comes last.
    // A failed select gives an empty list, which the size checks then report.
    static QList<QStringList> table() {
        auto db = kvtest::OpenRoot();
        DataSet ds(db.get());
        QString err;
        QList<QStringList> rows;
        if (SqlSelect(&ds, Sql("select r_id, r_name, r_code, r_active from kvt_reg order by r_id"), err))
            for (int r = 0; r < ds.recordCount(); ++r)
                rows << QStringList{ds.valueAt(r, 0).toString(), ds.valueAt(r, 1).toString(),
                                    ds.valueAt(r, 2).toString(), ds.valueAt(r, 3).toString()};
        return rows;
    }
    // Members are destroyed in reverse order, so the buttons go before the screen they point to.
    std::unique_ptr<TFR_tesztreg> screen;
    std::unique_ptr<TFR_tesztregbutt> buttons;
};

TEST_F(RegisterScreenTest, ListShowsTheCurrentRowAndNewAndSaveWriteThroughTheKeys) {
    // Shown: the list is open in its order and the current row stands in the edits.
    ASSERT_TRUE(screen->query->isOpen());
    EXPECT_EQ(screen->query->recordCount(), 2);
    // Id 2 comes first because the list is ordered by name.
    EXPECT_EQ(screen->e_name->text(), QStringLiteral("Anna"));
    EXPECT_EQ(screen->e_id->text(), QStringLiteral("2"));
    EXPECT_EQ(screen->e_code->text(), QStringLiteral("7"));
    EXPECT_FALSE(screen->cb_active->isChecked());
    screen->query->next();
    EXPECT_EQ(screen->e_name->text(), QStringLiteral("Béla"));
    EXPECT_TRUE(screen->cb_active->isChecked());

    // F4 empties the edits; F2 without the required name refuses with the screen's message.
    key(Qt::Key_F4);
    EXPECT_TRUE(screen->e_id->text().isEmpty());
    EXPECT_TRUE(screen->e_name->text().isEmpty());
    key(Qt::Key_F2);
    EXPECT_EQ(env->messages(), (QList<std::pair<int, QString>>{{0, text("reg_noname")}}));
    EXPECT_EQ(table().size(), 2);

    // A new row: inserted with a new id (the next the server gives, not always 3), the list moves to it.
    screen->e_name->setText(QStringLiteral("Cili's \"x\" \\ új"));
    screen->e_code->setText(QStringLiteral("12"));
    screen->cb_active->setChecked(true);
    key(Qt::Key_F2);
    // Stops the test here if the insert failed, as the lines below index the third row.
    ASSERT_EQ(table().size(), 3);
    const QString newId = table()[2][0];
    EXPECT_GT(newId.toInt(), 2);
    // The apostrophe, quotes and backslash must come back unchanged, which shows that the value is
    // not damaged on its way into the statement.
    EXPECT_EQ(table()[2], (QStringList{newId, "Cili's \"x\" \\ új", "12", "1"}));
    EXPECT_EQ(screen->e_id->text(), newId);
    EXPECT_EQ(screen->query->toInt(QStringLiteral("r_id")), newId.toInt());
    EXPECT_EQ(screen->query->recordCount(), 3);
    // The first number is the message type: 1 for success here, 0 for a refusal, 3 for a database
    // error.
    EXPECT_EQ(env->messages().last(), std::make_pair(1, text("reg_saved")));

    // Changing the shown row updates it (an empty number is 0) and keeps the list on it.
    screen->e_name->setText(QStringLiteral("Cecília"));
    screen->e_code->clear();
    key(Qt::Key_F2);
    EXPECT_EQ(table()[2], (QStringList{newId, "Cecília", "0", "1"}));
    EXPECT_EQ(screen->query->str(QStringLiteral("r_name")), QStringLiteral("Cecília"));
    EXPECT_EQ(table().size(), 3);
}

TEST_F(RegisterScreenTest, DeleteAsksThenTheGuardRefusesWhileRowsReferToIt) {
    QStringList asked;
    bool answer = false;
    // The handler captures both variables by reference, so changing the answer later affects the
    // next question without installing a new handler.
    Dialogs::ScopedHandler operatorAnswers([&](const Dialogs::Request& r) {
        asked << r.text;
        return answer;
    });
    screen->query->locate(QStringLiteral("r_id"), 1);
    ASSERT_EQ(screen->e_id->text(), QStringLiteral("1"));
    // Only the second guard table gets a row, so the check must go past the empty first one to
    // find it.
    MainFormEnv::sql(QStringLiteral("INSERT INTO kvt_regref2 (rq_reg) VALUES (1);"));

    // No: nothing happens.
    key(Qt::Key_F8);
    EXPECT_EQ(asked, QStringList{text("reg_delete")});
    EXPECT_EQ(table().size(), 2);

    // Yes, but a second referencing table has rows: refused, naming that table.
    answer = true;
    key(Qt::Key_F8);
    EXPECT_EQ(table().size(), 2);
    EXPECT_EQ(env->messages().last(),
              std::make_pair(0, QStringLiteral("%1 (kvt_regref2)").arg(text("delref"))));

    // The first table in the guard's order is named first.
    MainFormEnv::sql(QStringLiteral("INSERT INTO kvt_regref1 (rr_reg) VALUES (1);"));
    key(Qt::Key_F8);
    EXPECT_EQ(env->messages().last(),
              std::make_pair(0, QStringLiteral("%1 (kvt_regref1)").arg(text("delref"))));

    // A guard table that cannot be counted is a failure with the database's text, never a delete.
    MainFormEnv::sql(
        QStringLiteral("DELETE FROM kvt_regref1; DELETE FROM kvt_regref2; DROP TABLE kvt_regref2;"));
    // The first guard table is empty again, so the check gets as far as the dropped one.
    key(Qt::Key_F8);
    EXPECT_EQ(env->messages().last().first, 3);
    EXPECT_TRUE(env->messages().last().second.contains(QLatin1String("kvt_regref2")));
    EXPECT_EQ(table().size(), 2);
    MainFormEnv::sql(
        QStringLiteral("CREATE TABLE kvt_regref2 (rq_id INT AUTO_INCREMENT PRIMARY KEY, rq_reg INT);"));

    // Nothing refers to it any more: deleted, the current row is shown again.
    key(Qt::Key_F8);
    EXPECT_EQ(table(), (QList<QStringList>{{"2", "Anna", "7", "0"}}));
    EXPECT_EQ(env->messages().last(), std::make_pair(1, text("reg_deleted")));
    EXPECT_EQ(screen->e_id->text(), QStringLiteral("2"));

    // Without an id nothing is asked.
    asked.clear();
    key(Qt::Key_F4);
    // With the edits emptied and the list closed, neither offers an id to delete.
    screen->query->close();
    key(Qt::Key_F8);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(RegisterScreenTest, AFailedWriteShowsTheDatabaseText) {
    // A name that the table already holds breaks its unique key: the database's text is shown (type 3).
    MainFormEnv::sql(QStringLiteral("ALTER TABLE kvt_reg ADD UNIQUE KEY uq_reg_name (r_name);"));
    // Emptying the edits first makes the save an insert. Anna is the current row, so saving
    // without this would update that row with its own name and break no key.
    key(Qt::Key_F4);
    screen->e_name->setText(QStringLiteral("Anna"));
    key(Qt::Key_F2);
    // Guards the calls to last() below, which need a non-empty list.
    ASSERT_FALSE(env->messages().isEmpty());
    EXPECT_EQ(env->messages().last().first, 3);
    // The server's duplicate-key error names the index, so finding it shows that the original text
    // got through.
    EXPECT_TRUE(env->messages().last().second.contains(QStringLiteral("uq_reg_name")));
    EXPECT_EQ(table().size(), 2);
}

} // namespace
